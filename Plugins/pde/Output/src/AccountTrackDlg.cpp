// The account-track dialog: the section name and key the device counts the job under.
#include "AccountTrackDlg.h"
#include "pde/Focus.h"
#include "pde/Text.h"

namespace {

constexpr ConstraintItem kSaveOff[] = {{"SectionSaveConfig", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr int32_t kFirstCondition[] = {0, kCstTerminator};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
constexpr ConstraintRule cstDefinitionAcc1M[] = {
    {kCstKindControl, 0, 1, kSaveOff, 1, kFirstCondition, {"SectionDoNotShowDialog", "UnChecked", 0, kCstOpSetValue},
     {"SectionDoNotShowDialog", "UnChecked", 0, kCstOpSetValue}, 1, kGrayOut},
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator}, {"", "", -1, kCstTerminator}, 0, nullptr},
};

constexpr _SummaryKeyTable kAccount1MSummary[] = {
    {10002, "Account1M_SectionName", 0}, {10004, "Account1M_SectionKey", 1}, {0, nullptr, 0}};

// The device takes names of up to 8 characters and keys of up to 8 digits.
constexpr ControlTextInfo kSectionNameRule = {kTextRuleASCII, 1, 8};
constexpr ControlTextInfo kSectionKeyRule = {kTextRuleDigits, 0, 8};

}  // namespace

const _KEYTABLE_UICST_PPD* AccountTrackDlg::CMPPDKeyTable(int32_t* count) { return OutputPPDKeyTable(count); }

void AccountTrackDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {10001, oSectionNameLabelText, kControlKindStaticText, nullptr},
        {10002, oSectionNameEditText, kControlKindEditText, "SectionName"},
        {10003, oSectionKeyLabelText, kControlKindStaticText, nullptr},
        {10004, oSectionKeyEditText, kControlKindEditText, "SectionKey"},
        {10005, oSaveConfigCheckBox, kControlKindCheckBox, "SectionSaveConfig"},
        {10007, oDoNotShowDialogCheckBox, kControlKindCheckBox, "SectionDoNotShowDialog"},
        {10201, oOKButton, kControlKindPushButton, nullptr},
        {10202, oCancelButton, kControlKindPushButton, nullptr},
        {10203, oHelpButton, kControlKindRoundButton, nullptr},
        {10204, oResetButton, kControlKindPushButton, nullptr},
        {10500, oDialogIcon, kControlKindIcon, nullptr},
        {10501, oSectionNameLabelIcon, kControlKindIcon, nullptr},
        {10502, oSectionNameEditIcon, kControlKindIcon, nullptr},
        {10503, oSectionKeyLabelIcon, kControlKindIcon, nullptr},
        {10504, oSectionKeyEditIcon, kControlKindIcon, nullptr},
        {10505, oSaveConfigIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, 10201, 10202);
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, 10002)) PDEControlDataSetTextInfo(d, kSectionNameRule);
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, 10004)) PDEControlDataSetTextInfo(d, kSectionKeyRule);
    UtilOutput_SubWindowTypePW(mCTLtableRef, {oSaveConfigCheckBox, "SectionSaveConfig"},
                               {oDoNotShowDialogCheckBox, "SectionDoNotShowDialog"},
                               {oSectionNameEditText, "SectionName"}, {oSectionKeyEditText, "SectionKey"},
                               &mSubWindowData);
    DrawOutputIconArgument(mZRSession, oDialogIcon, 7);
}

void AccountTrackDlg1M::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
}

// The key is asked for at Print when the administrator wants it so: put it aside meanwhile.
void AccountTrackDlg1M::CMWillShow() {
    mSectionKeyEditText = cf::Value();
    if (!IsPopupAccountTrackEnableArgument(mZRSession)) return;
    PDEControlDataRef key = PDEControlDataGetByID(mCTLtableRef, 10004);
    if (std::string* text = PDEControlDataGetEditTextString(key)) {
        mSectionKeyEditText = cf::Value::string(*text);
        PDEControlDataSetStringValue(key, cf::Value::string(""));
    }
}

void AccountTrackDlg1M::CMUIUpdate(bool) {
    if (!IsPopupAccountTrackEnableArgument(mZRSession)) return;
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, 10003), false);
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, 10004), false);
}

void AccountTrackDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == 10201 || controlID == 10202) mEventOK_Cancel(controlID);
    else if (controlID == 10204) SpSetDefault();
}

void AccountTrackDlg1M::mEventOK_Cancel(int32_t controlID) {
    const bool ok = controlID == 10201;
    SpClearFirstResponder(this);
    if (ok) {
        if (!SpValidateEdit(10002, cf::Value::string("Account1M_SectionName"), cf::Value())) {
            SpMakeFirstResponder(this, 10002);
            return;
        }
        if (IsPopupAccountTrackEnableArgument(mZRSession) &&
            !SpValidateEdit(10004, cf::Value::string("Account1M_SectionKey"), cf::Value())) {
            SpMakeFirstResponder(this, 10004);
            return;
        }
    } else if (!mSectionKeyEditText.isNull()) {
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, 10004), mSectionKeyEditText);
    }
    mSectionKeyEditText = cf::Value();
    if (mOutputInfo) mOutputInfo->onOKFlag = ok ? 1 : 0;
    SpCloseWindow(ok);
}

const _SummaryKeyTable* AccountTrackDlg1M::CMSummaryTable() { return kAccount1MSummary; }

void AccountTrackDlg1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    if (row.controlID != 10004 || !values || values->count() == 0) return;
    cf::Value shown = IsPopupAccountTrackEnableArgument(mZRSession)
                          ? SpLocalizedString(cf::Value::string("NoSetting"))
                          : ZRChangePasswordMaskString(cf::Value::string(oSectionKeyEditText ? oSectionKeyEditText->text : ""));
    values->set(values->count() - 1, shown);
}

const ConstraintRule* AccountTrackDlg1M::CMCstTableSOLID() { return cstDefinitionAcc1M; }

bool AccountTrackDlg1M::mIsPopup() {
    return IsPopupAccountTrackEnableArgument(mZRSession) || IsMainAccountTrackEnableArgument(mZRSession);
}

bool AccountTrackDlg1M::CMPreSaveValues(int32_t) { return !PDECoreIsPrintedArgument(mZRSession) || !mIsPopup(); }
bool AccountTrackDlg1M::CMIsSavePreference(uint8_t*) { return UtilOutput_isSavePreference(&mSubWindowData); }
bool AccountTrackDlg1M::CMIsLoadPreference(PMPrintSettings settings) {
    return UtilOutput_isLoadPreference(settings, &mSubWindowData);
}
int32_t AccountTrackDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, mIsPopup());
    return 0;
}
int32_t AccountTrackDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, false);
    return 0;
}
void AccountTrackDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = 10005;
    if (dontShowControlID) *dontShowControlID = 10007;
}
