// The account-track dialogs.
#pragma once

#include <cstdint>

#include "output/OutputContext.h"
#include "output/OutputUtil.h"

// The account-track dialogs: the section (account) name and key the device counts the job under.
class AccountTrackDlg : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
    cf::Value mSectionKeyEditText;  // the key put aside while it is asked at Print
};

class AccountTrackDlg1M : public AccountTrackDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool mIsPopup();
    // OK checks the fields, Cancel puts the key back; false keeps the dialog open.
    bool mEventOK_Cancel(int32_t controlID);

    pde::Outlet<pde::Control> oSectionNameLabelText{this, "oSectionNameLabelText"};
    pde::Outlet<pde::Control> oSectionNameEditText{this, "oSectionNameEditText"};
    pde::Outlet<pde::Control> oSectionKeyLabelText{this, "oSectionKeyLabelText"};
    pde::Outlet<pde::Control> oSectionKeyEditText{this, "oSectionKeyEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oSectionNameLabelIcon{this, "oSectionNameLabelIcon"};
    pde::Outlet<pde::Control> oSectionNameEditIcon{this, "oSectionNameEditIcon"};
    pde::Outlet<pde::Control> oSectionKeyLabelIcon{this, "oSectionKeyLabelIcon"};
    pde::Outlet<pde::Control> oSectionKeyEditIcon{this, "oSectionKeyEditIcon"};
    pde::Outlet<pde::Control> oSaveConfigIcon{this, "oSaveConfigIcon"};

private:
    PDEControlTableRef mCTLtableRef = nullptr;
};

// The account-track dialog of the printers that count by account number: its
// outlets only; what it shows and keeps is the framework's own.
class AccountTrackDlg1P : public AccountTrackDlg {
public:
    pde::Outlet<pde::Control> oSectionNumberLabelText{this, "oSectionNumberLabelText"};
    pde::Outlet<pde::Control> oSectionNumberEditText{this, "oSectionNumberEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
};
