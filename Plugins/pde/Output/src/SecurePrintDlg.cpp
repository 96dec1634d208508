// The secure-print dialog: the ID and password the device holds the job under.
#include "SecurePrintDlg.h"
#include "common/CFUtilities.h"
#include "pde/DialogButtons.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Text.h"

namespace {

// Runs the secure-print dialog in three variants: ID with password, password alone, and ID with a
// password that may be asked at Print. CMMakeCTLtable binds controls to IDs and job keys and must
// come first, since the other methods find their fields through mCTLtableRef. CMWillShow then fits
// the minimum lengths to the secure-print mode, and CMUIUpdate decides which fields show. Button
// events go through pde::ActOnDialogButton to an OK/Cancel method, which validates the fields and
// reports through the shared mOutputInfo. Load and save go through mSubWindowData.
enum : int32_t {
    kID1M = 4002,
    kKey1M = 4004,
    kSaveConfig1M = 4005,
    kDoNotShowDialog1M = 4006,
    kEasyID1M = 4007,
    kEasyKey1M = 4008,
    kOK1M = 4201,
    kCancel1M = 4202,
    kReset1M = 4204,
    kPlainPassword = 5002,
    kHideBox = 5003,
    kSaveConfig1P = 5004,
    kMaskedPassword = 5006,
    kDoNotShowDialog1P = 5007,
    kOK1P = 5201,
    kCancel1P = 5202,
    kReset1P = 5204,
    kID2M = 16002,
    kKeyLabel2M = 16003,
    kKey2M = 16004,
    kSaveConfig2M = 16005,
    kEasyID2M = 16007,
    kEasyKey2M = 16008,
    kExplanationText2M = 16101,
    kOK2M = 16201,
    kCancel2M = 16202,
    kReset2M = 16204,
    kExplanationIcon2M = 16506,
};

// One condition, closed by a terminator entry. A further condition has to go before the
// terminator, and its index into the list below.
constexpr ConstraintItem kSaveOff[] = {{"SecureSaveConfig", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr int32_t kFirstCondition[] = {0, kCstTerminator};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
// While SecureSaveConfig is unchecked, SecureDoNotShowDialog is forced to UnChecked and its
// control is grayed out. Otherwise the dialog could be suppressed although no values were saved to
// print with. The kCstKindEnd row closes the table.
constexpr ConstraintRule cstDefinitionSecurePrint1M[] = {
    {kCstKindControl, 0, 1, kSaveOff, 1, kFirstCondition, {"SecureDoNotShowDialog", "UnChecked", 0, kCstOpSetValue},
     {"SecureDoNotShowDialog", "UnChecked", 0, kCstOpSetValue}, 1, kGrayOut},
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator}, {"", "", -1, kCstTerminator}, 0, nullptr},
};

// The row with ID 0 and a null label ends the table. CMSummary recognises the password row by its
// control ID, so the IDs here must stay those of the control table.
constexpr _SummaryKeyTable kSecurePrint1MSummary[] = {
    {kID1M, "Secure1M_SecurePrintID", 0}, {kKey1M, "Secure1M_SecurePrintKey", 1}, {0, nullptr, 0}};

// The device takes an ID of up to 16 characters and a password of up to 16 letters and digits.
constexpr ControlTextInfo kSecureIDRule = {kTextRuleASCII, 1, 16};
// The minimum is 0 because a password is compulsory only in some modes; mModifyPasswordMinLength
// raises it to 1 where it is.
constexpr ControlTextInfo kSecureKeyRule = {kTextRuleAlphanumeric, 0, 16};


// An ID that has no entry in the table is skipped.
void setRule(PDEControlTableRef table, int32_t controlID, const ControlTextInfo& rule) {
    if (PDEControlDataRef d = PDEControlDataGetByID(table, controlID)) PDEControlDataSetTextInfo(d, rule);
}

// Hiding also disables, so a hidden field does not stay enabled. The reverse holds too: showing a
// field enables it, so a caller that wants a visible but disabled field must disable it after this
// call.
void showField(PDEControlTableRef table, int32_t controlID, bool shown) {
    PDEControlDataRef d = PDEControlDataGetByID(table, controlID);
    if (!d) return;
    PDEControlDataSetHidden(d, !shown);
    PDEControlDataSetEnabled(d, shown);
}

// A control without a text rule counts as having minimum 0.
int16_t minimumOf(PDEControlTableRef table, int32_t controlID) {
    const ControlTextInfo* rule = PDEControlDataTextInfo(PDEControlDataGetByID(table, controlID));
    return rule ? rule->minLength : 0;
}

// Copies the current rule and changes only the minimum, so the character kind and the maximum
// survive: an alphanumeric rule of 0 to 16 with minimum 1 becomes alphanumeric 1 to 16. A field
// without a rule is left without one.
void setMinimum(PDEControlTableRef table, int32_t controlID, int16_t minimum) {
    PDEControlDataRef d = PDEControlDataGetByID(table, controlID);
    const ControlTextInfo* rule = PDEControlDataTextInfo(d);
    if (!rule) return;
    ControlTextInfo changed = *rule;
    changed.minLength = minimum;
    PDEControlDataSetTextInfo(d, changed);
}


}  // namespace

void SecurePrintDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {4001, oSecureIDLabelText, kControlKindStaticText, nullptr},
        {kID1M, oSecureIdEditText, kControlKindEditText, "SecureName"},
        {4003, oSecureKeyLabelText, kControlKindStaticText, nullptr},
        {kKey1M, oSecureKeyEditText, kControlKindEditText, "SecureKey"},
        {kSaveConfig1M, oSaveConfigCheckBox, kControlKindCheckBox, "SecureSaveConfig"},
        {kDoNotShowDialog1M, oDoNotShowDialogCheckBox, kControlKindCheckBox, "SecureDoNotShowDialog"},
        {4101, oExplanationText, kControlKindStaticText, nullptr},
        {kEasyID1M, oEasySecureIdEditText, kControlKindEditText, "EasySecureName"},
        {kEasyKey1M, oEasySecureKeyEditText, kControlKindEditText, "EasySecureKey"},
        {kOK1M, oOKButton, kControlKindPushButton, nullptr},
        {kCancel1M, oCancelButton, kControlKindPushButton, nullptr},
        {4203, oHelpButton, kControlKindPushButton, nullptr},
        {kReset1M, oResetButton, kControlKindPushButton, nullptr},
        {4500, oDialogIcon, kControlKindIcon, nullptr},
        {4501, oSecureIdLabelIcon, kControlKindIcon, nullptr},
        {4502, oSecureIdEditIcon, kControlKindIcon, nullptr},
        {4503, oSecureKeyLabelIcon, kControlKindIcon, nullptr},
        {4504, oSecureKeyEditIcon, kControlKindIcon, nullptr},
        {4505, oSaveConfigIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The rows above give a job key only to controls that carry a value; labels, buttons and icons
    // have a null key. The rules and bindings below look controls up in this table, so they have
    // to follow it.
    mCTLtableRef = SpInitControls(table, kOK1M, kCancel1M);
    // Both pairs get their rules now, whichever is visible, because CMUIUpdate can switch between
    // them later without setting rules again.
    for (const SecureFields& f : {plainFields(), easyFields()}) {
        setRule(mCTLtableRef, f.id, kSecureIDRule);
        setRule(mCTLtableRef, f.key, kSecureKeyRule);
    }
    bindFields();
    DrawOutputIconArgument(mZRSession, oDialogIcon, 1);
}

// Records in mSubWindowData which checkboxes and which ID and password fields the load, save and
// preference helpers work on. It has to run again whenever easy mode changes, or those helpers
// would go on using the pair that is now hidden.
void SecurePrintDlg1M::bindFields() {
    const bool easy = easyMode();
    UtilOutput_SubWindowTypePW(mCTLtableRef, {oSaveConfigCheckBox, "SecureSaveConfig"},
                               {oDoNotShowDialogCheckBox, "SecureDoNotShowDialog"},
                               easy ? SubWindowPair{oEasySecureIdEditText, "EasySecureName"}
                                    : SubWindowPair{oSecureIdEditText, "SecureName"},
                               easy ? SubWindowPair{oEasySecureKeyEditText, "EasySecureKey"}
                                    : SubWindowPair{oSecureKeyEditText, "SecureKey"},
                               &mSubWindowData);
}

void SecurePrintDlg1M::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    // A negative value means "not remembered yet". mModifyPasswordMinLength replaces it with the
    // table's minimum on its first run, so 0 could not serve as the mark: it is a valid minimum.
    mBakIDMinLength = -1;
    mBakPWMinLength = -1;
    mEnableEasySecurePrint = 0;
    mEasySecurePrint = 0;
}

// A failed read or a value that is not a string leaves both flags as they are. Any string marks
// the feature as present, and only "True" also switches it on: "False" gives
// mEnableEasySecurePrint 1 and leaves mEasySecurePrint alone. The flags are only raised here;
// CMInitialize sets them to 0.
void SecurePrintDlg1M::readEasySecurePrint() {
    cf::Value easy;
    if (PDECustomGetJobTicketPPDDict(mZRSession, "EasySecurePrint", &easy) != 0 || !easy.asString()) return;
    mEnableEasySecurePrint = 1;
    if (CFStringEqualTo(easy, cf::Value::string("True"), 0)) mEasySecurePrint = 1;
}

void SecurePrintDlg1M::CMWillShow() { mModifyPasswordMinLength(); }

// Raises the minimum lengths to what the secure-print mode demands. Mode 0 needs an ID, mode 1 an
// ID and a password, and other modes keep the remembered minimums. With remembered minimums of 1
// and 0, mode 1 gives 1 and 1, and a later change to mode 0 gives 1 and 0 again.
void SecurePrintDlg1M::mModifyPasswordMinLength() {
    const SecureFields f = easyMode() ? easyFields() : plainFields();
    // Remembered once only. Reading the minimum anew on each call would pick up a value raised by
    // an earlier call, and the password would stay compulsory after the mode changed.
    if (mBakIDMinLength < 0) mBakIDMinLength = minimumOf(mCTLtableRef, f.id);
    if (mBakPWMinLength < 0) mBakPWMinLength = minimumOf(mCTLtableRef, f.key);
    int16_t idMinimum = mBakIDMinLength, keyMinimum = mBakPWMinLength;
    switch (UtilOutput_IsSecurePrintMode(mZRSession)) {
    case 0:
        // std::max keeps a stricter minimum from the table, so this can raise the limit but not
        // lower it.
        idMinimum = std::max<int16_t>(idMinimum, 1);
        break;
    case 1:
        idMinimum = std::max<int16_t>(idMinimum, 1);
        keyMinimum = std::max<int16_t>(keyMinimum, 1);
        break;
    default:
        break;
    }
    setMinimum(mCTLtableRef, f.id, idMinimum);
    setMinimum(mCTLtableRef, f.key, keyMinimum);
}

void SecurePrintDlg1M::CMUIUpdate(bool) {
    // The job ticket is read before easyMode() is asked, so that the binding and the visible pair
    // follow the job's present setting.
    readEasySecurePrint();
    const bool easy = easyMode();
    bindFields();
    for (int32_t id : {plainFields().id, plainFields().key}) showField(mCTLtableRef, id, !easy);
    for (int32_t id : {easyFields().id, easyFields().key}) showField(mCTLtableRef, id, easy);
}

// Offers the login name as the ID in easy mode. Only an empty field is filled, so a loaded or
// typed ID stays. The ticket is read here as well because this runs from loading, without waiting
// for a CMUIUpdate.
void SecurePrintDlg1M::fillEmptyEasyID() {
    readEasySecurePrint();
    if (!easyMode()) return;
    PDEControlDataRef id = PDEControlDataGetByID(mCTLtableRef, easyFields().id);
    std::string* text = PDEControlDataGetEditTextString(id);
    if (text && text->empty()) PDEControlDataSetStringValue(id, cf::Value::string(UtilOutput_LoginName()));
}

// The base methods ask for the field pair here instead of naming IDs; 2M defines its own versions
// with the IDs of its own table.
SecureFields SecurePrintDlg1M::plainFields() const { return {kID1M, kKey1M}; }
SecureFields SecurePrintDlg1M::easyFields() const { return {kEasyID1M, kEasyKey1M}; }

void SecurePrintDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (!pde::ActOnDialogButton(
            *this, controlID, {kOK1M, kCancel1M, kReset1M}, [this] { return mEventOK_Cancel(kOK1M); },
            [this] { mEventOK_Cancel(kCancel1M); }))
        return;
    // Reset can leave the easy ID empty, so the login name is offered again. This is reached only
    // when ActOnDialogButton returned true.
    if (controlID == kReset1M) fillEmptyEasyID();
}

// OK validates and may refuse; Cancel skips the checks and always returns true. A refusal returns
// before onOKFlag is written, so the flag changes only when the dialog is accepted or cancelled.
bool SecurePrintDlg1M::mEventOK_Cancel(int32_t controlID) {
    const bool ok = controlID == kOK1M;
    if (ok) {
        const SecureFields f = easyMode() ? easyFields() : plainFields();
        // Ends the edit in progress first, so that the check sees the text as typed.
        SpClearFirstResponder(this);
        // The ID is checked before the password, and the loop stops at the first failure, so the
        // focus lands on the topmost field that needs correcting.
        for (const auto& [id, label] : {std::pair{f.id, "Secure1M_SecurePrintID"}, std::pair{f.key, "Secure1M_SecurePrintKey"}}) {
            if (SpValidateEdit(id, cf::Value::string(label), cf::Value())) continue;
            SpMakeFirstResponder(this, id);
            return false;
        }
    }
    if (mOutputInfo) mOutputInfo->onOKFlag = ok ? 1 : 0;
    return true;
}

const _SummaryKeyTable* SecurePrintDlg1M::CMSummaryTable() { return kSecurePrint1MSummary; }

// The password is never shown: a mask that tells nothing of its length, or "not set".
void SecurePrintDlg1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    // Only the password row is altered, and only if there is a value to replace: with an empty
    // list, count() - 1 below would be no valid index.
    if (row.controlID != kKey1M || !values || values->count() == 0) return;
    cf::Value shown;
    // When the job is limited to secure print and the password is asked in a pop-up, the row reads
    // "NoSetting" whatever the field holds.
    if (CoreJobTicketValueCompareArgument("SecurePrintOnly", cf::Value::string("True"), mZRSession) &&
        IsPopupSecurePrintEnableArgument(mZRSession))
        shown = SpLocalizedString(cf::Value::string("NoSetting"));
    else
        shown = ZRChangePasswordMaskString(cf::Value::string(oSecureKeyEditText ? oSecureKeyEditText->text : ""));
    // The value for this row is the last one in the list, so with three values index 2 is
    // overwritten and the earlier rows stay.
    values->set(values->count() - 1, shown);
}

const ConstraintRule* SecurePrintDlg1M::CMCstTableSOLID() { return cstDefinitionSecurePrint1M; }
// False only when both hold: the job has been printed and the pop-up is on. Either one alone still
// lets the values be saved.
bool SecurePrintDlg1M::CMPreSaveValues(int32_t) { return !(PDECoreIsPrintedArgument(mZRSession) && mIsPopup()); }
bool SecurePrintDlg1M::CMIsSavePreference(uint8_t*) { return UtilOutput_isSavePreference(&mSubWindowData); }
bool SecurePrintDlg1M::CMIsLoadPreference(PMPrintSettings settings) {
    return UtilOutput_isLoadPreference(settings, &mSubWindowData);
}
int32_t SecurePrintDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    return UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, mIsPopup());
}
// The login name is filled in after the load, so a stored ID takes precedence and the name serves
// only when the load left the field empty.
int32_t SecurePrintDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, mIsPopup());
    fillEmptyEasyID();
    return 0;
}
// Either pointer may be null, and then only the other ID is delivered.
void SecurePrintDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kSaveConfig1M;
    if (dontShowControlID) *dontShowControlID = kDoNotShowDialog1M;
}

// True when the job is a secure one, is set to ask for ID and password, and has no password yet. A
// password field that is not connected counts as empty, so the dialog is offered rather than
// skipped.
bool SecurePrintDlg1M::isDialogPopupable() {
    const bool secure = CoreJobTicketValueCompareArgument("OutputMethod", cf::Value::string("Secure"), mZRSession);
    const bool idAndPassword = CoreJobTicketValueCompareArgument("PopupSecureMode", cf::Value::string("IDPW"), mZRSession);
    const bool noPassword = !oSecureKeyEditText || oSecureKeyEditText->text.empty();
    return secure && idAndPassword && noPassword;
}

// ---------------------------------------------------------------------------
// 1P: the password alone, in a masked and a plain field kept equal

namespace {

constexpr _SummaryKeyTable kSecurePrint1PSummary[] = {{kPlainPassword, "Secure1P_Password", 1}, {0, nullptr, 0}};
// While the password is hidden its line stands on the masked field (hidden controls have no line).
constexpr _SummaryKeyTable kSecurePrint1PHiddenSummary[] = {{kMaskedPassword, "Secure1P_Password", 1}, {0, nullptr, 0}};

}  // namespace

void SecurePrintDlg1P::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {5001, oPasswordLabelText, kControlKindStaticText, nullptr},
        {kPlainPassword, oNormalPassEditText, kControlKindEditText, "SecureKey"},
        {kHideBox, oHidingKeyCheckBox, kControlKindCheckBox, "SecureHidePass"},
        {kSaveConfig1P, oSaveConfigCheckBox, kControlKindCheckBox, "SecureSaveConfig"},
        {kDoNotShowDialog1P, oDoNotShowDialogCheckBox, kControlKindCheckBox, "SecureDoNotShowDialog"},
        {5005, oSecureKeyRangeText, kControlKindStaticText, nullptr},
        {kMaskedPassword, oMaskedPassEditText, kControlKindEditText, "SecureKey"},
        {5101, oExplanationText, kControlKindStaticText, nullptr},
        {kOK1P, oOKButton, kControlKindPushButton, nullptr},
        {kCancel1P, oCancelButton, kControlKindPushButton, nullptr},
        {5203, oHelpButton, kControlKindPushButton, nullptr},
        {kReset1P, oResetButton, kControlKindPushButton, nullptr},
        {5500, oDialogIcon, kControlKindIcon, nullptr},
        {5501, oSecureIdLabelIcon, kControlKindIcon, nullptr},
        {5502, oSecureKeyEditIcon, kControlKindIcon, nullptr},
        {5503, oHidingKeyIcon, kControlKindIcon, nullptr},
        {5504, oSaveConfigIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // Both password fields above carry the key SecureKey, so they stand for one job value and get
    // the same rule below.
    mCTLtableRef = SpInitControls(table, kOK1P, kCancel1P);
    for (int32_t id : {kPlainPassword, kMaskedPassword}) setRule(mCTLtableRef, id, kSecureKeyRule);
    // This variant has no ID, so the plain field takes the place of the ID field and the masked
    // one that of the password field. Both pairs name SecureKey, which is why the two texts have
    // to be kept equal.
    UtilOutput_SubWindowTypePW(mCTLtableRef, {oSaveConfigCheckBox, "SecureSaveConfig"},
                               {oDoNotShowDialogCheckBox, "SecureDoNotShowDialog"},
                               {oNormalPassEditText, "SecureKey"}, {oMaskedPassEditText, "SecureKey"},
                               &mSubWindowData);
    DrawOutputIconArgument(mZRSession, oDialogIcon, 1);
}

void SecurePrintDlg1P::CMWillShow() {
    SpClearFirstResponder(this);
    mModifyPasswordMinLength();
}

// Here mBakIDMinLength holds the minimum of the plain field, not that of an ID. Only mode 1 makes
// the password compulsory: a remembered 0 becomes 1 in both fields, and in any other mode both
// return to 0. Both are set because either can be the visible one when OK is pressed.
void SecurePrintDlg1P::mModifyPasswordMinLength() {
    if (mBakIDMinLength < 0) mBakIDMinLength = minimumOf(mCTLtableRef, kPlainPassword);
    if (mBakPWMinLength < 0) mBakPWMinLength = minimumOf(mCTLtableRef, kMaskedPassword);
    const bool needed = UtilOutput_IsSecurePrintMode(mZRSession) == 1;
    setMinimum(mCTLtableRef, kPlainPassword, needed ? std::max<int16_t>(mBakIDMinLength, 1) : mBakIDMinLength);
    setMinimum(mCTLtableRef, kMaskedPassword, needed ? std::max<int16_t>(mBakPWMinLength, 1) : mBakPWMinLength);
}

void SecurePrintDlg1P::CMUIUpdate(bool) {
    const bool hide = oHidingKeyCheckBox && oHidingKeyCheckBox->state == 1;
    const int32_t shown = hide ? kMaskedPassword : kPlainPassword, hidden = hide ? kPlainPassword : kMaskedPassword;
    PDEControlDataRef hiddenField = PDEControlDataGetByID(mCTLtableRef, hidden);
    // Asked before the fields are switched, while the field about to be hidden can still hold the
    // focus. Without this the user would lose the insertion point on toggling the box in
    // mid-typing.
    const bool wasEditing = hiddenField && SpFirstResponder(this) == hiddenField->control;
    showField(mCTLtableRef, shown, true);
    showField(mCTLtableRef, hidden, false);
    if (wasEditing) SpMakeFirstResponder(this, shown);
}

// The field typed in gives its text to the other one.
void SecurePrintDlg1P::mPassEditTextCopy(int32_t controlID) {
    // Picks the source in three cases. A password field that sent the event is the source itself.
    // For the hide box the state is already the new one, so the source is the field visible until
    // now: state 1 means the plain field was showing, and its text goes to the masked one. For any
    // other control the source is the field visible at present.
    int32_t from;
    if (controlID == kMaskedPassword || controlID == kPlainPassword)
        from = controlID;
    else if (controlID == kHideBox)
        from = oHidingKeyCheckBox && oHidingKeyCheckBox->state == 1 ? kPlainPassword : kMaskedPassword;
    else
        from = oHidingKeyCheckBox && oHidingKeyCheckBox->state == 1 ? kMaskedPassword : kPlainPassword;
    const int32_t to = from == kMaskedPassword ? kPlainPassword : kMaskedPassword;
    // If the source has no edit text, the other field keeps its content instead of being emptied.
    std::string* text = PDEControlDataGetEditTextString(PDEControlDataGetByID(mCTLtableRef, from));
    if (text) PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, to), cf::Value::string(*text));
}

void SecurePrintDlg1P::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    // Copies before the button is handled, so that OK finds the same password in both fields,
    // whichever was typed in.
    mPassEditTextCopy(controlID);
    pde::ActOnDialogButton(
        *this, controlID, {kOK1P, kCancel1P, kReset1P}, [this] { return mEventOK_Cancel1P(kOK1P); },
        [this] { mEventOK_Cancel1P(kCancel1P); });
}

bool SecurePrintDlg1P::mEventOK_Cancel1P(int32_t controlID) {
    const bool ok = controlID == kOK1P;
    if (ok) {
        SpClearFirstResponder(this);
        // Checking the visible field is enough, since CMActEvent has just copied its text to the
        // hidden one. It is also the field that can take the focus after a failure.
        const int32_t visible = oHidingKeyCheckBox && oHidingKeyCheckBox->state == 1 ? kMaskedPassword : kPlainPassword;
        if (!SpValidateEdit(visible, cf::Value::string("Secure1P_Password"), cf::Value())) {
            SpMakeFirstResponder(this, visible);
            return false;
        }
    }
    if (mOutputInfo) mOutputInfo->onOKFlag = ok ? 1 : 0;
    return true;
}

const _SummaryKeyTable* SecurePrintDlg1P::CMSummaryTable() {
    // If the plain field has no entry in the table, the normal summary is used.
    PDEControlDataRef plain = PDEControlDataGetByID(mCTLtableRef, kPlainPassword);
    return plain && PDEControlDataIsHidden(plain) ? kSecurePrint1PHiddenSummary : kSecurePrint1PSummary;
}

void SecurePrintDlg1P::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    // Either password ID is accepted, because CMSummaryTable can return a row for the plain or for
    // the masked field.
    if ((row.controlID != kPlainPassword && row.controlID != kMaskedPassword) || !values || values->count() == 0) return;
    // The plain field is read for both rows, relying on the two texts being equal. An empty
    // password becomes "NoSetting" instead of a mask, so the summary does not suggest that one was
    // entered.
    const std::string text = oNormalPassEditText ? oNormalPassEditText->text : "";
    values->set(values->count() - 1, text.empty() ? SpLocalizedString(cf::Value::string("NoSetting"))
                                                  : ZRChangePasswordMaskString(cf::Value::string(text)));
}

void SecurePrintDlg1P::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kSaveConfig1P;
    if (dontShowControlID) *dontShowControlID = kDoNotShowDialog1P;
}

// Its own password field decides: 1P has no field of 1M's to look at.
bool SecurePrintDlg1P::isDialogPopupable() {
    const bool secure = CoreJobTicketValueCompareArgument("OutputMethod", cf::Value::string("Secure"), mZRSession);
    const bool idAndPassword = CoreJobTicketValueCompareArgument("PopupSecureMode", cf::Value::string("IDPW"), mZRSession);
    // An unconnected password field counts as empty here too.
    return secure && idAndPassword && (!oNormalPassEditText || oNormalPassEditText->text.empty());
}

// ---------------------------------------------------------------------------
// 2M: the administrator may have the password asked at Print

namespace {

constexpr _SummaryKeyTable kSecurePrint2MSummary[] = {
    {kID2M, "Secure2M_SecurePrintID", 0}, {kKey2M, "Secure2M_SecurePrintKey", 1}, {0, nullptr, 0}};

// True only if the entry is a dictionary whose "Enable" is true. A missing entry and a disabled
// one both give false, so a caller that has a different default must test for presence first.
bool enabledIn(const cf::Value& dict, const char* name) {
    cf::Value entry = CFDictionaryGetValueWithType(dict, name, kZRTypeDictionary);
    return !entry.isNull() && CFDictionaryGetBoolean(entry, "Enable");
}

}  // namespace

void SecurePrintDlg2M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {16001, oSecureIDLabelText, kControlKindStaticText, nullptr},
        {kID2M, oSecureIdEditText, kControlKindEditText, "SecureName"},
        {kKeyLabel2M, oSecureKeyLabelText, kControlKindStaticText, nullptr},
        {kKey2M, oSecureKeyEditText, kControlKindEditText, "SecureKey"},
        {kSaveConfig2M, oSaveConfigCheckBox, kControlKindCheckBox, "SecureSaveConfig"},
        {kExplanationText2M, oExplanationText, kControlKindStaticText, nullptr},
        {kEasyID2M, oEasySecureIdEditText, kControlKindEditText, "EasySecureName"},
        {kEasyKey2M, oEasySecureKeyEditText, kControlKindEditText, "EasySecureKey"},
        {kOK2M, oOKButton, kControlKindPushButton, nullptr},
        {kCancel2M, oCancelButton, kControlKindPushButton, nullptr},
        {16203, oHelpButton, kControlKindPushButton, nullptr},
        {kReset2M, oResetButton, kControlKindPushButton, nullptr},
        {16500, oDialogIcon, kControlKindIcon, nullptr},
        {16501, oSecureIdLabelIcon, kControlKindIcon, nullptr},
        {16502, oSecureIdEditIcon, kControlKindIcon, nullptr},
        {16503, oSecureKeyLabelIcon, kControlKindIcon, nullptr},
        {16504, oSecureKeyEditIcon, kControlKindIcon, nullptr},
        {16505, oSaveConfigIcon, kControlKindIcon, nullptr},
        {kExplanationIcon2M, oExplanationIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOK2M, kCancel2M);
    // Both pairs get rules, as easy mode can change after the table is built.
    for (const SecureFields& f : {plainFields(), easyFields()}) {
        setRule(mCTLtableRef, f.id, kSecureIDRule);
        setRule(mCTLtableRef, f.key, kSecureKeyRule);
    }
    bindFields();
    DrawOutputIconArgument(mZRSession, oDialogIcon, 1);
}

void SecurePrintDlg2M::CMInitialize(void* context) {
    SecurePrintDlg1M::CMInitialize(context);
    // Both hints are on unless the plist says otherwise, so these defaults must be set before
    // mGetPopupHintEnable reads it.
    mPopupUseSaveHint = 1;
    mPopupHideSaveHint = 1;
    mMakedFirstResponderFlg = 0;
    mGetPopupHintEnable();
}

// Each hint flag is overwritten only when its entry exists. With no plist dictionary, or no entry
// in it, the default of 1 from CMInitialize stands; an entry with "Enable" false turns that hint
// off.
void SecurePrintDlg2M::mGetPopupHintEnable() {
    cf::Value dict = SpGetDialogDictOfPlist();
    if (dict.isNull()) return;
    if (!CFDictionaryGetValueWithType(dict, "Secure2M_PopupUseSaveHint", kZRTypeDictionary).isNull())
        mPopupUseSaveHint = enabledIn(dict, "Secure2M_PopupUseSaveHint");
    if (!CFDictionaryGetValueWithType(dict, "Secure2M_PopupHideSaveHint", kZRTypeDictionary).isNull())
        mPopupHideSaveHint = enabledIn(dict, "Secure2M_PopupHideSaveHint");
}

bool SecurePrintDlg2M::mIsPopup() { return IsPopupSecurePrintEnableArgument(mZRSession); }
bool SecurePrintDlg2M::mIsSave() { return IsSecurePrintSaveEnableArgument(mZRSession); }

// 1 and 2 from the pane, 3 to 5 and 0 at Print, by the administrator's question and the saved values.
int32_t SecurePrintDlg2M::mIsDialogMode() {
    // The mode combines three answers. In the pane, it is 2 if the password is asked at Print and
    // 1 if not. At Print with saving disabled it is 4 with the question and 3 without; with saving
    // enabled it is 5 with the question and 0 without. So 2, 4 and 5 are the modes in which the
    // password is asked.
    const bool atPrint = mOutputInfo && mOutputInfo->isSecurePopup;
    const bool popup = mIsPopup();
    if (!atPrint) return popup ? 2 : 1;
    if (!mIsSave()) return popup ? 4 : 3;
    return popup ? 5 : 0;
}

void SecurePrintDlg2M::CMWillShow() {
    mDialogMode = 0;
    // Arms the part of CMUIUpdate that is to run once per opening.
    mMakedFirstResponderFlg = 1;
    // Has to come before the minimum lengths are set, because this class's version of that method
    // looks at mDialogMode.
    mDialogMode = mIsDialogMode();
    mModifyPasswordMinLength();
}

// In mode 2 the password is left for Print and its field is disabled, so it must not become
// compulsory here. The minimum found before the base call is put back afterwards: with 0 in the
// table and secure-print mode 1, the base raises it to 1 and the last line returns it to 0.
void SecurePrintDlg2M::mModifyPasswordMinLength() {
    const SecureFields f = easyMode() ? easyFields() : plainFields();
    const int16_t keyMinimumBefore = minimumOf(mCTLtableRef, f.key);
    SecurePrintDlg1M::mModifyPasswordMinLength();
    if (mDialogMode == 2) setMinimum(mCTLtableRef, f.key, keyMinimumBefore);
}

void SecurePrintDlg2M::CMUIUpdate(bool update) {
    // The base goes first because it enables the visible password field; the disabling for mode 2
    // below would be undone if the order were reversed.
    SecurePrintDlg1M::CMUIUpdate(update);
    const SecureFields f = easyMode() ? easyFields() : plainFields();
    const bool passwordOn = mDialogMode != 2;
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, kKeyLabel2M), passwordOn);
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, f.key), passwordOn);
    // The save box is hidden in the two modes that ask for the password at Print, 4 and 5.
    PDEControlDataSetHidden(PDEControlDataGetByID(mCTLtableRef, kSaveConfig2M), mDialogMode == 4 || mDialogMode == 5);
    if (oExplanationIcon) oExplanationIcon->icon = GetIconRefArgument("Hint", nullptr, nullptr, FourCharCode("ICNC"));
    const char* hint = nullptr;
    bool shown = false;
    // Modes 4 and 5 explain why the save box is gone, and mode 3 has a hint of its own. In the
    // others hint stays null, so the text is set to empty and hidden together with its icon. The
    // flags from the plist can hide a hint, but the text is set all the same.
    if (mDialogMode == 4 || mDialogMode == 5) {
        hint = "Secure2M_PopupHideSaveHint";
        shown = mPopupHideSaveHint;
    } else if (mDialogMode == 3) {
        hint = "Secure2M_PopupUseSaveHint";
        shown = mPopupUseSaveHint;
    }
    PDEControlDataRef text = PDEControlDataGetByID(mCTLtableRef, kExplanationText2M);
    PDEControlDataSetStringValue(text, hint ? SpLocalizedString(cf::Value::string(hint)) : cf::Value::string(""));
    PDEControlDataSetHidden(text, !shown);
    PDEControlDataSetHidden(PDEControlDataGetByID(mCTLtableRef, kExplanationIcon2M), !shown);

    // From here on the steps run once per opening. On a later update they would wipe a password
    // being typed and move the focus.
    if (!mMakedFirstResponderFlg) return;
    // Null means that nothing was set aside, and Cancel relies on this to know whether there is a
    // text to put back.
    mSecureKeyEditText = cf::Value();
    const bool asksKey = mDialogMode == 2 || mDialogMode == 4 || mDialogMode == 5;
    if (asksKey) {
        PDEControlDataRef key = PDEControlDataGetByID(mCTLtableRef, f.key);
        if (std::string* keyText = PDEControlDataGetEditTextString(key)) {
            // The old password is set aside before the field is emptied, so the user starts from a
            // blank field and Cancel can still restore it.
            mSecureKeyEditText = cf::Value::string(*keyText);
            PDEControlDataSetStringValue(key, cf::Value::string(""));
        }
    }
    // Mode 5 starts at the password, modes 1, 3 and 4 at the ID. In easy mode the ID does not get
    // the focus, since it is already offered the login name.
    if (mDialogMode == 2 || mDialogMode == 5)
        SpMakeFirstResponder(this, f.key);
    else if (!easyMode())
        SpMakeFirstResponder(this, f.id);
    mMakedFirstResponderFlg = 0;
}

SecureFields SecurePrintDlg2M::plainFields() const { return {kID2M, kKey2M}; }
SecureFields SecurePrintDlg2M::easyFields() const { return {kEasyID2M, kEasyKey2M}; }

void SecurePrintDlg2M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (!pde::ActOnDialogButton(
            *this, controlID, {kOK2M, kCancel2M, kReset2M}, [this] { return mEventOK_Cancel2M(true); },
            [this] { mEventOK_Cancel2M(false); }))
        return;
    // As in 1M, Reset may leave the easy ID empty.
    if (controlID == kReset2M) fillEmptyEasyID();
}

// A refused OK returns early and keeps mSecureKeyEditText, so Cancel can still restore the old
// password afterwards.
bool SecurePrintDlg2M::mEventOK_Cancel2M(bool ok) {
    const SecureFields f = easyMode() ? easyFields() : plainFields();
    if (ok) {
        SpClearFirstResponder(this);
        // The ID is checked in every dialog mode, the password only in those picked below.
        if (!SpValidateEdit(f.id, cf::Value::string("Secure2M_SecurePrintID"), cf::Value())) {
            SpMakeFirstResponder(this, f.id);
            return false;
        }
        const int32_t mode = UtilOutput_IsSecurePrintMode(mZRSession);
        // With a known secure-print mode (0 or more) the password is checked except in dialog mode
        // 2, where its field is disabled. With a negative one only dialog modes 1, 3 and 4 check
        // it. So dialog mode 5 is checked when the secure-print mode is 1, but not when it is -1.
        const bool checkKey = (mode >= 0 && mDialogMode != 2) ||
                              (mode < 0 && (mDialogMode == 1 || mDialogMode == 3 || mDialogMode == 4));
        if (checkKey && !SpValidateEdit(f.key, cf::Value::string("Secure2M_SecurePrintKey"), cf::Value())) {
            SpMakeFirstResponder(this, f.key);
            return false;
        }
    } else if (!mSecureKeyEditText.isNull()) {
        // Cancel puts back the password that the opening removed. The test is for null, not for
        // empty, so a field that was empty before becomes empty again even if something was typed.
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, f.key), mSecureKeyEditText);
    }
    // Dropped after OK as well, so that a later Cancel cannot bring back a password that has been
    // replaced.
    mSecureKeyEditText = cf::Value();
    // Only the pane modes 1 and 2 report through the flag; at Print it is left as it was.
    if (mOutputInfo && (mDialogMode == 1 || mDialogMode == 2)) mOutputInfo->onOKFlag = ok ? 1 : 0;
    return true;
}

const _SummaryKeyTable* SecurePrintDlg2M::CMSummaryTable() { return kSecurePrint2MSummary; }

void SecurePrintDlg2M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    if (row.controlID != kKey2M || !values || values->count() == 0) return;
    // With the question at Print switched on, the password is still to be given, so the row says
    // "NoSetting" even if the field holds text.
    values->set(values->count() - 1,
                mIsPopup() ? SpLocalizedString(cf::Value::string("NoSetting"))
                           : ZRChangePasswordMaskString(cf::Value::string(oSecureKeyEditText ? oSecureKeyEditText->text : "")));
}

// Unlike 1M, saving goes ahead even after printing with the pop-up on.
bool SecurePrintDlg2M::CMPreSaveValues(int32_t) { return true; }
int32_t SecurePrintDlg2M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    // The last argument is a fixed false where 1M passes mIsPopup(), so the helper is not told
    // that the question at Print is on. Loading does the same, which keeps the two in step.
    return UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, false);
}
int32_t SecurePrintDlg2M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, false);
    // After the load, so that a stored ID is not replaced by the login name.
    fillEmptyEasyID();
    return 0;
}
void SecurePrintDlg2M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kSaveConfig2M;
    // This table has no "do not show" checkbox. 0 belongs to no control: it is the ID of the row
    // that ends the table.
    if (dontShowControlID) *dontShowControlID = 0;
}

bool SecurePrintDlg2M::isDialogPopupable() {
    // The question at Print is reason enough by itself, whatever the output method.
    if (mIsPopup()) return true;
    const bool secure = CoreJobTicketValueCompareArgument("OutputMethod", cf::Value::string("Secure"), mZRSession);
    // A secure job whose values may not be saved has to ask each time, even if the password field
    // holds text. Only when saving is allowed does the 1M test below decide, by whether the
    // password is empty.
    if (secure && !mIsSave()) return true;
    const bool idAndPassword = CoreJobTicketValueCompareArgument("PopupSecureMode", cf::Value::string("IDPW"), mZRSession);
    return secure && idAndPassword && (!oSecureKeyEditText || oSecureKeyEditText->text.empty());
}
