// Small sub-dialogs: user box, e-mail notice, job name.
#pragma once

#include <cstdint>

#include "output/OutputContext.h"
#include "output/OutputUtil.h"

// Common base of the user-box dialogs. It holds the shared context, the session and the window
// data, and leaves controls and events to the derived class. Unlike the two other bases here, it
// declares no mCTLtableRef.
class StoreInBoxDlg : public ZRSubWindow {
public:
    // Hands out the pane's whole key table, not a box-only one, so a control ID used here must not
    // collide with those of the pane or the other dialogs. The box rows are 7002, 7004, 7005 and
    // 7006.
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    // Null until set. The pane writes StoreInBoxDlgType = 0 into its context block before it opens
    // the box dialog and reads onOKFlag from it afterwards, so both sides need the same block.
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
};

class StoreInBoxDlg1M : public StoreInBoxDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // This dialog overrides neither CMSummary nor CMWillShow, unlike the two further down, so the
    // inherited versions apply to it.
    const _SummaryKeyTable* CMSummaryTable() override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool mIsPopup() const { return false; }
    bool mEventOK_Cancel(int32_t controlID);  // false: a field was refused, the dialog stays open

    // Each outlet takes this dialog and a string equal to its member name. Renaming a member does
    // not change the string, so keep the two in step.
    pde::Outlet<pde::Control> oFileNameLabelText{this, "oFileNameLabelText"};
    pde::Outlet<pde::Control> oFileNameEditText{this, "oFileNameEditText"};
    pde::Outlet<pde::Control> oBoxNumberLabelText{this, "oBoxNumberLabelText"};
    pde::Outlet<pde::Control> oBoxNumberEditText{this, "oBoxNumberEditText"};
    // The pane reads the user's BoxSaveConfig flag too: with the method Store or StorePrint,
    // CMLoadValueIfPresetFromID answers true only if that flag is true.
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oExplanationText{this, "oExplanationText"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oFileNameLabelIcon{this, "oFileNameLabelIcon"};
    pde::Outlet<pde::Control> oFileNameEditIcon{this, "oFileNameEditIcon"};
    pde::Outlet<pde::Control> oBoxNumberLabelIcon{this, "oBoxNumberLabelIcon"};
    pde::Outlet<pde::Control> oBoxNumberEditIcon{this, "oBoxNumberEditIcon"};
    pde::Outlet<pde::Control> oSaveConfigIcon{this, "oSaveConfigIcon"};
    // Connected by the nib; no table names it.
    pde::Outlet<pde::Control> oSaveGroupBox{this, "oSaveGroupBox"};
};

// Common base of the e-mail dialogs, with a control table reference in addition to what
// StoreInBoxDlg holds. The pane opens its e-mail dialog when the e-mail box is ticked, and unticks
// the box if willShow returns 2.
class SendEmailDlg : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
    PDEControlTableRef mCTLtableRef = nullptr;
};

class SendEmailDlg1MP : public SendEmailDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    // The pane's CMSummary has no case for the e-mail box, so this dialog's lines are not added
    // from there.
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    const ConstraintRule* CMCstTableSOLID() override;
    bool CMPreSaveValues(int32_t container) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool mIsPopup() const { return false; }
    bool mEventOK_Cancel(int32_t controlID);  // false: a field was refused, the dialog stays open

    // The SecureKey and SecureId outlets belong to this e-mail dialog. The keys listed for e-mail
    // are EmailAddress, EmailSaveConfig and EmailDoNotShowDialog, at 6002, 6003 and 6005;
    // SecureKey as a key belongs to the secure print rows.
    pde::Outlet<pde::Control> oSecureKeyLabelText{this, "oSecureKeyLabelText"};
    pde::Outlet<pde::Control> oSecureKeyEditText{this, "oSecureKeyEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oSecureIdLabelIcon{this, "oSecureIdLabelIcon"};
    pde::Outlet<pde::Control> oSecureKeyEditIcon{this, "oSecureKeyEditIcon"};
    pde::Outlet<pde::Control> oSaveConfigIcon{this, "oSaveConfigIcon"};
};

// Common base of the job-name dialogs. The pane asks its job-name dialog for summary lines without
// testing the ticket first, but the pane's CMActEvent does not open it.
class JobNameDlg : public ZRSubWindow {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
    PDEControlTableRef mCTLtableRef = nullptr;
};

class JobNameDlg1P : public JobNameDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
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
    // The key table has JobNameSaveConfig at 8004 but no do-not-show key for the job name, and
    // this class has no such check box, though the signature still carries dontShowControlID.
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool mIsPopup() const { return false; }
    bool mEventOK_Cancel(int32_t controlID);  // false: a field was refused, the dialog stays open

    pde::Outlet<pde::Control> oJobNameLabelText{this, "oJobNameLabelText"};
    pde::Outlet<pde::Control> oJobNameTypeList{this, "oJobNameTypeList"};
    pde::Outlet<pde::Control> oJobNameEditText{this, "oJobNameEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oJobNameLabelIcon{this, "oJobNameLabelIcon"};
    pde::Outlet<pde::Control> oJobNameEditIcon{this, "oJobNameEditIcon"};
};
