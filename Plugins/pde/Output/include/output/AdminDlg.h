// Administrator settings: what pops up at Print, and the custom key.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "output/OutputContext.h"
#include "output/OutputUtil.h"

class AdminDlg1M : public AdminDlg {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    bool CMSubWindowIsAdminDlg() override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMTerminate() override;
    int32_t isCertSimpleAuthReqState() override;
    // OK checks and writes the settings; false keeps the dialog open.
    virtual bool mEventOK_Cancel(bool ok);

    pde::Outlet<pde::Control> oShowPopupGroup{this, "oShowPopupGroup"};
    pde::Outlet<pde::Control> oShowPopupLabelText{this, "oShowPopupLabelText"};
    pde::Outlet<pde::Control> oAuthenticationCheckBox{this, "oAuthenticationCheckBox"};
    pde::Outlet<pde::Control> oAccountTrackCheckBox{this, "oAccountTrackCheckBox"};
    pde::Outlet<pde::Control> oSecurePrintCheckBox{this, "oSecurePrintCheckBox"};
    pde::Outlet<pde::Control> oCertSimpleAuthReqCheckBox{this, "oCertSimpleAuthReqCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};

protected:
    _OutputPluginContextBlock* context() const { return static_cast<_OutputPluginContextBlock*>(mPluginContext); }
    void registerTable(const ControlTableEntry* table, std::initializer_list<int32_t> plistIDs);
    void disableSettings(std::initializer_list<int32_t> ids);
    // OK writes the file (a user who may not write it writes nothing); false when the write failed. The
    // pane then hears how the dialog closes.
    bool saved(bool ok);
};

class AdminDlg3M : public AdminDlg1M {
public:
    void CMMakeCTLtable() override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool mEventOK_Cancel(bool ok) override;
    // One summary line: the localised text of labelKey, indented by 4 when asked, and the value. Nothing
    // without a value or a list to add to.
    void mSummaryAdminDlg(cf::MutableArray* labels, cf::MutableArray* values, const std::string& labelKey,
                          const cf::Value& valueString, bool indent);

    pde::Outlet<pde::Control> oEncPasswordGroup{this, "oEncPasswordGroup"};
    pde::Outlet<pde::Control> oEncPasswordCheckBox{this, "oEncPasswordCheckBox"};
    pde::Outlet<pde::Control> oEncPasswordEditText{this, "oEncPasswordEditText"};
    pde::Outlet<pde::Control> oEncPasswordHintIcon{this, "oEncPasswordHintIcon"};
    pde::Outlet<pde::Control> oEncPasswordHintText{this, "oEncPasswordHintText"};
};
