// The account-track dialog: the section name and key the device counts the job under.
#include "AccountTrackDlg.h"
#include "pde/DialogButtons.h"
#include "pde/Focus.h"
#include "pde/Text.h"

namespace {

// The controls that the handlers and tables below refer to by name; the others appear as plain
// numbers in CMMakeCTLtable.
enum : int32_t {
    kSectionNameEdit = 10002,
    kSectionKeyLabel = 10003,
    kSectionKeyEdit = 10004,
    kSaveConfig = 10005,
    kDoNotShowDialog = 10007,
    kOK = 10201,
    kCancel = 10202,
    kReset = 10204,
};

// The second entry ends the list; kFirstCondition picks the first one by its index, 0.
constexpr ConstraintItem kSaveOff[] = {{"SectionSaveConfig", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr int32_t kFirstCondition[] = {0, kCstTerminator};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
// While SectionSaveConfig is UnChecked, SectionDoNotShowDialog is set to UnChecked and grayed out.
// The kCstKindEnd row closes the table.
constexpr ConstraintRule cstDefinitionAcc1M[] = {
    {kCstKindControl, 0, 1, kSaveOff, 1, kFirstCondition, {"SectionDoNotShowDialog", "UnChecked", 0, kCstOpSetValue},
     {"SectionDoNotShowDialog", "UnChecked", 0, kCstOpSetValue}, 1, kGrayOut},
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator}, {"", "", -1, kCstTerminator}, 0, nullptr},
};

// Ties the two edit fields to their summary texts; the row with the null key ends the table.
// CMSummary changes the value for the key's row.
constexpr _SummaryKeyTable kAccount1MSummary[] = {
    {kSectionNameEdit, "Account1M_SectionName", 0}, {kSectionKeyEdit, "Account1M_SectionKey", 1}, {0, nullptr, 0}};

// The device takes names of up to 8 characters and keys of up to 8 digits.
constexpr ControlTextInfo kSectionNameRule = {kTextRuleASCII, 1, 8};
constexpr ControlTextInfo kSectionKeyRule = {kTextRuleDigits, 0, 8};

}  // namespace

const _KEYTABLE_UICST_PPD* AccountTrackDlg::CMPPDKeyTable(int32_t* count) { return OutputPPDKeyTable(count); }

// The strings in the last column name the settings. They have to match the names in the constraint
// tables above and in the UtilOutput_SubWindowTypePW call below, so a rename must be made in all
// of them. The zero row ends the table.
void AccountTrackDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {10001, oSectionNameLabelText, kControlKindStaticText, nullptr},
        {kSectionNameEdit, oSectionNameEditText, kControlKindEditText, "SectionName"},
        {kSectionKeyLabel, oSectionKeyLabelText, kControlKindStaticText, nullptr},
        {kSectionKeyEdit, oSectionKeyEditText, kControlKindEditText, "SectionKey"},
        {kSaveConfig, oSaveConfigCheckBox, kControlKindCheckBox, "SectionSaveConfig"},
        {kDoNotShowDialog, oDoNotShowDialogCheckBox, kControlKindCheckBox, "SectionDoNotShowDialog"},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {10203, oHelpButton, kControlKindRoundButton, nullptr},
        {kReset, oResetButton, kControlKindPushButton, nullptr},
        {10500, oDialogIcon, kControlKindIcon, nullptr},
        {10501, oSectionNameLabelIcon, kControlKindIcon, nullptr},
        {10502, oSectionNameEditIcon, kControlKindIcon, nullptr},
        {10503, oSectionKeyLabelIcon, kControlKindIcon, nullptr},
        {10504, oSectionKeyEditIcon, kControlKindIcon, nullptr},
        {10505, oSaveConfigIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOK, kCancel);
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, kSectionNameEdit))
        PDEControlDataSetTextInfo(d, kSectionNameRule);
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, kSectionKeyEdit))
        PDEControlDataSetTextInfo(d, kSectionKeyRule);
    // The save and load methods further down pass this same mSubWindowData on, so it has to be set
    // up here before they are used.
    UtilOutput_SubWindowTypePW(mCTLtableRef, {oSaveConfigCheckBox, "SectionSaveConfig"},
                               {oDoNotShowDialogCheckBox, "SectionDoNotShowDialog"},
                               {oSectionNameEditText, "SectionName"}, {oSectionKeyEditText, "SectionKey"},
                               &mSubWindowData);
    // Uses the session that CMInitialize stores.
    DrawOutputIconArgument(mZRSession, oDialogIcon, 7);
}

// Keeps the pointer and not a copy, so the context must outlive its use by the dialog. A null
// context leaves the session null too, and mEventOK_Cancel then skips its result flag.
void AccountTrackDlg1M::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
}

// The key is asked for at Print when the administrator wants it so: put it aside meanwhile.
void AccountTrackDlg1M::CMWillShow() {
    // Cleared before the early return, so that Cancel cannot put back a key left from an earlier
    // showing.
    mSectionKeyEditText = cf::Value();
    if (!IsPopupAccountTrackEnableArgument(mZRSession)) return;
    PDEControlDataRef key = PDEControlDataGetByID(mCTLtableRef, kSectionKeyEdit);
    // The text is taken before the field is emptied. With "1234" in the field, the user sees it
    // blank; Cancel puts "1234" back, while OK leaves it blank and drops the stored key.
    if (std::string* text = PDEControlDataGetEditTextString(key)) {
        mSectionKeyEditText = cf::Value::string(*text);
        PDEControlDataSetStringValue(key, cf::Value::string(""));
    }
}

// Grays the key's label and field while the key is asked for at Print. Nothing here enables them
// again in the other case.
void AccountTrackDlg1M::CMUIUpdate(bool) {
    if (!IsPopupAccountTrackEnableArgument(mZRSession)) return;
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, kSectionKeyLabel), false);
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, kSectionKeyEdit), false);
}

// OK hands on the result, which is false when a field was refused. Cancel has no result to hand
// on, since that path always returns true. Reset has no callback here; its ID goes to
// ActOnDialogButton.
void AccountTrackDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    pde::ActOnDialogButton(
        *this, controlID, {kOK, kCancel, kReset}, [this] { return mEventOK_Cancel(kOK); },
        [this] { mEventOK_Cancel(kCancel); });
}

// Finishes the dialog for OK or Cancel. A refused field returns false early, with the focus on
// that field, and leaves both the stored key and onOKFlag untouched, so a later Cancel can still
// restore the key.
bool AccountTrackDlg1M::mEventOK_Cancel(int32_t controlID) {
    const bool ok = controlID == kOK;
    SpClearFirstResponder(this);
    if (ok) {
        if (!SpValidateEdit(kSectionNameEdit, cf::Value::string("Account1M_SectionName"), cf::Value())) {
            SpMakeFirstResponder(this, kSectionNameEdit);
            return false;
        }
        if (IsPopupAccountTrackEnableArgument(mZRSession) &&
            !SpValidateEdit(kSectionKeyEdit, cf::Value::string("Account1M_SectionKey"), cf::Value())) {
            SpMakeFirstResponder(this, kSectionKeyEdit);
            return false;
        }
    } else if (!mSectionKeyEditText.isNull()) {
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, kSectionKeyEdit), mSectionKeyEditText);
    }
    mSectionKeyEditText = cf::Value();
    // Written only once the dialog is really done: 1 for OK, 0 for Cancel.
    if (mOutputInfo) mOutputInfo->onOKFlag = ok ? 1 : 0;
    return true;
}

const _SummaryKeyTable* AccountTrackDlg1M::CMSummaryTable() { return kAccount1MSummary; }

// Replaces the last entry of values, so the key's own entry must already be there: with three
// values, index 2 is overwritten. This puts a localized "NoSetting", or the result of
// ZRChangePasswordMaskString, in place of the key. Other rows and an empty list are left alone.
void AccountTrackDlg1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    if (row.controlID != kSectionKeyEdit || !values || values->count() == 0) return;
    cf::Value shown = IsPopupAccountTrackEnableArgument(mZRSession)
                          ? SpLocalizedString(cf::Value::string("NoSetting"))
                          : ZRChangePasswordMaskString(cf::Value::string(oSectionKeyEditText ? oSectionKeyEditText->text : ""));
    values->set(values->count() - 1, shown);
}

const ConstraintRule* AccountTrackDlg1M::CMCstTableSOLID() { return cstDefinitionAcc1M; }

// True when either the popup or the main account-track setting is on for the session.
bool AccountTrackDlg1M::mIsPopup() {
    return IsPopupAccountTrackEnableArgument(mZRSession) || IsMainAccountTrackEnableArgument(mZRSession);
}

// False in just one case: the job is printed and mIsPopup() is true. A printed job without either
// setting still gives true.
bool AccountTrackDlg1M::CMPreSaveValues(int32_t) { return !PDECoreIsPrintedArgument(mZRSession) || !mIsPopup(); }
bool AccountTrackDlg1M::CMIsSavePreference(uint8_t*) { return UtilOutput_isSavePreference(&mSubWindowData); }
bool AccountTrackDlg1M::CMIsLoadPreference(PMPrintSettings settings) {
    return UtilOutput_isLoadPreference(settings, &mSubWindowData);
}
// The last argument tells the helper whether account track is asked for; loading passes a fixed
// false in its last place. Both methods return 0 whatever the helper does.
int32_t AccountTrackDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, mIsPopup());
    return 0;
}
int32_t AccountTrackDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, false);
    return 0;
}
// Either pointer may be null when the caller wants just one of the IDs.
void AccountTrackDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kSaveConfig;
    if (dontShowControlID) *dontShowControlID = kDoNotShowDialog;
}
