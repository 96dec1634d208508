// Secure print: the ID and password under which the device holds the job.
#pragma once

#include <cstdint>

#include "output/OutputContext.h"
#include "output/OutputUtil.h"

// The control IDs of an ID field and its password field.
struct SecureFields {
    // Both members have the same type, so swapping them in a braced initializer such as {id, key}
    // still compiles; the ID field has to come first.
    int32_t id, key;
};

// Holds the state that the 1M, 2M and 1P dialogs share, with no controls of its own. The pointers
// stay null and the two flags 0 until an instance is set up, so code that runs before then has to
// allow for null.
class SecurePrintDlg : public ZRSubWindow, public OutputPopupDialog {
public:
    // Hands back the table from OutputPPDKeyTable and passes count through for its length. The
    // dialogs below inherit this, so they work from the same table.
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    ZRSession mZRSession = nullptr;
    SubWindowData mSubWindowData;
    PDEControlTableRef mCTLtableRef = nullptr;
    int16_t mBakIDMinLength = -1;  // the fields' own minimum lengths; -1 until read
    int16_t mBakPWMinLength = -1;
    // These two flags are only meaningful together: easyMode() needs both to be nonzero.
    unsigned char mEnableEasySecurePrint = 0;
    unsigned char mEasySecurePrint = 0;
};

// The ID-and-password dialog, and also the base of 2M and 1P. A change to a method here reaches
// the variants that do not override it: CMInitialize, CMSaveValues and CMLoadValues still serve
// 1P, and CMCstTableSOLID serves both.
class SecurePrintDlg1M : public SecurePrintDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // CMSummaryTable supplies the rows and CMSummary takes one of them at a time. 2M and 1P
    // override the two as a pair, so a row is handled by the class whose table it came from; keep
    // them paired in a new variant.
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
    bool isDialogPopupable() override;
    // Only 2M overrides this, so a 1P dialog answers false as well.
    virtual bool mIsPopup() { return false; }
    // Not virtual, and 2M and 1P have handlers under names of their own. A call to this one runs
    // the 1M code even on a derived object, so each variant's CMActEvent has to pick its own
    // handler.
    bool mEventOK_Cancel(int32_t controlID);  // false: a field was refused, the dialog stays open
    virtual void mModifyPasswordMinLength();

    // Each outlet gets its owner and a name string equal to the member's name; rename the two
    // together. The owner is still under construction at this point, so its derived part does not
    // exist yet.
    pde::Outlet<pde::Control> oSecureIDLabelText{this, "oSecureIDLabelText"};
    pde::Outlet<pde::Control> oSecureIdEditText{this, "oSecureIdEditText"};
    pde::Outlet<pde::Control> oSecureKeyLabelText{this, "oSecureKeyLabelText"};
    pde::Outlet<pde::Control> oSecureKeyEditText{this, "oSecureKeyEditText"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oExplanationText{this, "oExplanationText"};
    pde::Outlet<pde::Control> oEasySecureIdEditText{this, "oEasySecureIdEditText"};
    pde::Outlet<pde::Control> oEasySecureKeyEditText{this, "oEasySecureKeyEditText"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oDialogIcon{this, "oDialogIcon"};
    pde::Outlet<pde::Control> oSecureIdLabelIcon{this, "oSecureIdLabelIcon"};
    pde::Outlet<pde::Control> oSecureIdEditIcon{this, "oSecureIdEditIcon"};
    pde::Outlet<pde::Control> oSecureKeyLabelIcon{this, "oSecureKeyLabelIcon"};
    pde::Outlet<pde::Control> oSecureKeyEditIcon{this, "oSecureKeyEditIcon"};
    pde::Outlet<pde::Control> oSaveConfigIcon{this, "oSaveConfigIcon"};

protected:
    // Virtual so that shared 1M code gets the control IDs of the actual dialog. 2M replaces both
    // pairs, while 1P keeps the ones given here.
    virtual SecureFields plainFields() const;
    virtual SecureFields easyFields() const;
    // With mEnableEasySecurePrint 1 and mEasySecurePrint 0 the result is false, and likewise the
    // other way round; 1 and 1 gives true.
    bool easyMode() const { return mEnableEasySecurePrint && mEasySecurePrint; }
    void readEasySecurePrint();
    void bindFields();
    void fillEmptyEasyID();
};

// 2M: with the administrator's secure-print question at Print.
class SecurePrintDlg2M : public SecurePrintDlg1M {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    bool CMPreSaveValues(int32_t container) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    void mModifyPasswordMinLength() override;
    bool isDialogPopupable() override;
    bool mIsPopup() override;
    bool mIsSave();
    int32_t mIsDialogMode();
    void mGetPopupHintEnable();
    // Takes the decision itself, true for OK, where the 1M and 1P handlers take the ID of a
    // control.
    bool mEventOK_Cancel2M(bool ok);  // false: a field was refused, the dialog stays open

    pde::Outlet<pde::Control> oExplanationIcon{this, "oExplanationIcon"};
    // A value, not a control: only the prefix sets it apart from the inherited outlet
    // oSecureKeyEditText.
    cf::Value mSecureKeyEditText;  // the password put aside
    int32_t mDialogMode = 0;
    // Both hints start at 1, unlike the other flags of these dialogs, which start at 0.
    unsigned char mPopupUseSaveHint = 1;
    unsigned char mPopupHideSaveHint = 1;
    unsigned char mMakedFirstResponderFlg = 0;

protected:
    SecureFields plainFields() const override;
    SecureFields easyFields() const override;
};

// 1P: a password only, shown masked or plain.
class SecurePrintDlg1P : public SecurePrintDlg1M {
public:
    // 1P overrides the table, display, event and summary methods but no load or save method, so
    // its values go through the 1M versions of CMPreSaveValues, CMSaveValues and CMLoadValues.
    void CMMakeCTLtable() override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    void mModifyPasswordMinLength() override;
    bool isDialogPopupable() override;
    void mPassEditTextCopy(int32_t controlID);
    bool mEventOK_Cancel1P(int32_t controlID);  // false: the password was refused

    pde::Outlet<pde::Control> oPasswordLabelText{this, "oPasswordLabelText"};
    pde::Outlet<pde::Control> oNormalPassEditText{this, "oNormalPassEditText"};
    pde::Outlet<pde::Control> oHidingKeyCheckBox{this, "oHidingKeyCheckBox"};
    pde::Outlet<pde::Control> oSecureKeyRangeText{this, "oSecureKeyRangeText"};
    pde::Outlet<pde::Control> oMaskedPassEditText{this, "oMaskedPassEditText"};
    pde::Outlet<pde::Control> oHidingKeyIcon{this, "oHidingKeyIcon"};
};
