// User authentication and the authentication server.
#pragma once

#include <cstdint>
#include <string>

#include "output/OutputContext.h"
#include "output/OutputUtil.h"

// Holds what the user-authentication dialog keeps between calls. Authentication1M fills these
// members as the dialog is set up, and the save, load and summary methods read them later.
class Authentication : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    // Set by CMSetSubWindow and null until then, so it is tested before each use. The class
    // doesn't delete it.
    ZRSubWindow* oServerSetDlg = nullptr;
    // Comes from the context given to CMInitialize and may be null. The dialog reports OK or
    // Cancel through its onOKFlag.
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    // Copied from mOutputInfo in CMInitialize, and null when there was no context.
    ZRSession mZRSession = nullptr;
    // Filled by CMMakeCTLtable, which must run before anything is saved or loaded.
    SubWindowData mSubWindowData;
    // Null means that nothing was put aside, and Cancel then leaves the field alone.
    cf::Value mUserKeyEditText;  // the key put aside while it is asked at Print
};

// The controls are built by CMMakeCTLtable and given the session and login name by CMInitialize.
// For each showing CMWillShow may put the key aside, and mEventOK_Cancel settles it when the
// dialog closes.
class Authentication1M : public Authentication {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    // False holds back the save for a printed job with an authentication prompt.
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    // May swap the stored name and key into the fields for a moment, and puts the screen texts
    // back before it returns.
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool mIsPopup();
    // OK checks the fields, Cancel puts the key back; false keeps the dialog open.
    bool mEventOK_Cancel(bool ok);

    pde::Outlet<pde::Control> oUserTypeList{this, "oUserTypeList"};
    pde::Outlet<pde::Control> oUserNameLabelText{this, "oUserNameLabelText"};
    pde::Outlet<pde::Control> oUserNameEditText{this, "oUserNameEditText"};
    pde::Outlet<pde::Control> oUserKeyLabelText{this, "oUserKeyLabelText"};
    pde::Outlet<pde::Control> oUserKeyEditText{this, "oUserKeyEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    // Unticked and greyed out by the constraint table while oSaveConfigCheckBox is off.
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oServerButton{this, "oServerButton"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oUserNameLabelIcon{this, "oUserNameLabelIcon"};
    pde::Outlet<pde::Control> oUserNameEditIcon{this, "oUserNameEditIcon"};
    pde::Outlet<pde::Control> oUserKeyLabelIcon{this, "oUserKeyLabelIcon"};
    pde::Outlet<pde::Control> oUserKeyEditIcon{this, "oUserKeyEditIcon"};
    pde::Outlet<pde::Control> oSetDefaultIcon{this, "oSetDefaultIcon"};

private:
    // Set by CMMakeCTLtable. The lookups by id in the other methods go through it.
    PDEControlTableRef mCTLtableRef = nullptr;
};

// Keeps the same context and session pair as Authentication, but needs no SubWindowData: its save
// choice is read straight from the check box and the settings.
class ServerSetDlg : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
};

// Opened from the server button of Authentication1M, which also asks it for its summary lines. OK
// and Cancel differ only in the flag they leave in the output context.
class ServerSetDlg1M : public ServerSetDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    // Writes no values itself; it only drops the save choice from a job ticket, and returns 0.
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;

    pde::Outlet<pde::Control> oServerTypeLabel{this, "oServerTypeLabel"};
    pde::Outlet<pde::Control> oServerTypeList{this, "oServerTypeList"};
    pde::Outlet<pde::Control> oServerNumLabel{this, "oServerNumLabel"};
    pde::Outlet<pde::Control> oServerNumList{this, "oServerNumList"};
    // Its state decides CMIsSavePreference. A missing control counts as unticked.
    pde::Outlet<pde::Control> oSaveSettingCheckBox{this, "oSaveSettingCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
};
