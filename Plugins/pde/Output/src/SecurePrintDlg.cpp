// The secure-print dialog: the ID and password the device holds the job under.
#include "Output.h"
#include "common/CFUtilities.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Text.h"

namespace {

constexpr ConstraintItem kSaveOff[] = {{"SecureSaveConfig", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr int32_t kFirstCondition[] = {0, kCstTerminator};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
constexpr ConstraintRule cstDefinitionSecurePrint1M[] = {
    {kCstKindControl, 0, 1, kSaveOff, 1, kFirstCondition, {"SecureDoNotShowDialog", "UnChecked", 0, kCstOpSetValue},
     {"SecureDoNotShowDialog", "UnChecked", 0, kCstOpSetValue}, 1, kGrayOut},
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator}, {"", "", -1, kCstTerminator}, 0, nullptr},
};

constexpr _SummaryKeyTable kSecurePrint1MSummary[] = {
    {4002, "Secure1M_SecurePrintID", 0}, {4004, "Secure1M_SecurePrintKey", 1}, {0, nullptr, 0}};

// The device takes an ID of up to 16 characters and a password of up to 16 letters and digits.
constexpr ControlTextInfo kSecureIDRule = {kTextRuleASCII, 1, 16};
constexpr ControlTextInfo kSecureKeyRule = {kTextRuleAlphanumeric, 0, 16};

struct SecureFields {
    int32_t id, key;
};
constexpr SecureFields kPlainFields = {4002, 4004};
constexpr SecureFields kEasyFields = {4007, 4008};

void setRule(PDEControlTableRef table, int32_t controlID, const ControlTextInfo& rule) {
    if (PDEControlDataRef d = PDEControlDataGetByID(table, controlID)) PDEControlDataSetTextInfo(d, rule);
}

void showField(PDEControlTableRef table, int32_t controlID, bool shown) {
    PDEControlDataRef d = PDEControlDataGetByID(table, controlID);
    if (!d) return;
    PDEControlDataSetHidden(d, !shown);
    PDEControlDataSetEnabled(d, shown);
}

int16_t minimumOf(PDEControlTableRef table, int32_t controlID) {
    const ControlTextInfo* rule = PDEControlDataTextInfo(PDEControlDataGetByID(table, controlID));
    return rule ? rule->minLength : 0;
}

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
        {4002, oSecureIdEditText, kControlKindEditText, "SecureName"},
        {4003, oSecureKeyLabelText, kControlKindStaticText, nullptr},
        {4004, oSecureKeyEditText, kControlKindEditText, "SecureKey"},
        {4005, oSaveConfigCheckBox, kControlKindCheckBox, "SecureSaveConfig"},
        {4006, oDoNotShowDialogCheckBox, kControlKindCheckBox, "SecureDoNotShowDialog"},
        {4101, oExplanationText, kControlKindStaticText, nullptr},
        {4007, oEasySecureIdEditText, kControlKindEditText, "EasySecureName"},
        {4008, oEasySecureKeyEditText, kControlKindEditText, "EasySecureKey"},
        {4201, oOKButton, kControlKindPushButton, nullptr},
        {4202, oCancelButton, kControlKindPushButton, nullptr},
        {4203, oHelpButton, kControlKindPushButton, nullptr},
        {4204, oResetButton, kControlKindPushButton, nullptr},
        {4500, oDialogIcon, kControlKindIcon, nullptr},
        {4501, oSecureIdLabelIcon, kControlKindIcon, nullptr},
        {4502, oSecureIdEditIcon, kControlKindIcon, nullptr},
        {4503, oSecureKeyLabelIcon, kControlKindIcon, nullptr},
        {4504, oSecureKeyEditIcon, kControlKindIcon, nullptr},
        {4505, oSaveConfigIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, 4201, 4202);
    for (const SecureFields& f : {kPlainFields, kEasyFields}) {
        setRule(mCTLtableRef, f.id, kSecureIDRule);
        setRule(mCTLtableRef, f.key, kSecureKeyRule);
    }
    bindFields();
    DrawOutputIconArgument(mZRSession, oDialogIcon, 1);
}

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
    mZRSession = mOutputInfo ? mOutputInfo->session : nullptr;
    mBakIDMinLength = -1;
    mBakPWMinLength = -1;
    mEnableEasySecurePrint = 0;
    mEasySecurePrint = 0;
}

void SecurePrintDlg1M::readEasySecurePrint() {
    cf::Value easy;
    if (PDECustomGetJobTicketPPDDict(mZRSession, "EasySecurePrint", &easy) != 0 || !easy.asString()) return;
    mEnableEasySecurePrint = 1;
    if (CFStringEqualTo(easy, cf::Value::string("True"), 0)) mEasySecurePrint = 1;
}

void SecurePrintDlg1M::CMWillShow() { mModifyPasswordMinLength(); }

void SecurePrintDlg1M::mModifyPasswordMinLength() {
    const SecureFields f = easyMode() ? kEasyFields : kPlainFields;
    if (mBakIDMinLength < 0) mBakIDMinLength = minimumOf(mCTLtableRef, f.id);
    if (mBakPWMinLength < 0) mBakPWMinLength = minimumOf(mCTLtableRef, f.key);
    int16_t idMinimum = mBakIDMinLength, keyMinimum = mBakPWMinLength;
    switch (UtilOutput_IsSecurePrintMode(mZRSession)) {
    case 0:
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
    readEasySecurePrint();
    const bool easy = easyMode();
    bindFields();
    for (int32_t id : {kPlainFields.id, kPlainFields.key}) showField(mCTLtableRef, id, !easy);
    for (int32_t id : {kEasyFields.id, kEasyFields.key}) showField(mCTLtableRef, id, easy);
}

void SecurePrintDlg1M::fillEmptyEasyID() {
    readEasySecurePrint();
    if (!easyMode()) return;
    PDEControlDataRef id = PDEControlDataGetByID(mCTLtableRef, kEasyFields.id);
    std::string* text = PDEControlDataGetEditTextString(id);
    if (text && text->empty()) PDEControlDataSetStringValue(id, cf::Value::string(UtilOutput_LoginName()));
}

void SecurePrintDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == 4201 || controlID == 4202) {
        mEventOK_Cancel(controlID);
    } else if (controlID == 4204) {
        SpSetDefault();
        fillEmptyEasyID();
    }
}

void SecurePrintDlg1M::mEventOK_Cancel(int32_t controlID) {
    const bool ok = controlID == 4201;
    if (ok) {
        const SecureFields f = easyMode() ? kEasyFields : kPlainFields;
        SpClearFirstResponder(this);
        for (const auto& [id, label] : {std::pair{f.id, "Secure1M_SecurePrintID"}, std::pair{f.key, "Secure1M_SecurePrintKey"}}) {
            if (SpValidateEdit(id, cf::Value::string(label), cf::Value())) continue;
            SpMakeFirstResponder(this, id);
            return;
        }
    }
    if (mOutputInfo) mOutputInfo->onOKFlag = ok ? 1 : 0;
    SpCloseWindow(ok);
}

const _SummaryKeyTable* SecurePrintDlg1M::CMSummaryTable() { return kSecurePrint1MSummary; }

// The password is never shown: a mask that tells nothing of its length, or "not set".
void SecurePrintDlg1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    if (row.controlID != 4004 || !values || values->count() == 0) return;
    cf::Value shown;
    if (CoreJobTicketValueCompareArgument("SecurePrintOnly", cf::Value::string("True"), mZRSession) &&
        IsPopupSecurePrintEnableArgument(mZRSession))
        shown = SpLocalizedString(cf::Value::string("NoSetting"));
    else
        shown = ZRChangePasswordMaskString(cf::Value::string(oSecureKeyEditText ? oSecureKeyEditText->text : ""));
    values->set(values->count() - 1, shown);
}

const ConstraintRule* SecurePrintDlg1M::CMCstTableSOLID() { return cstDefinitionSecurePrint1M; }
bool SecurePrintDlg1M::CMPreSaveValues(int32_t) { return !(PDECoreIsPrintedArgument(mZRSession) && mIsPopup()); }
bool SecurePrintDlg1M::CMIsSavePreference(uint8_t*) { return UtilOutput_isSavePreference(&mSubWindowData); }
bool SecurePrintDlg1M::CMIsLoadPreference(PMPrintSettings settings) {
    return UtilOutput_isLoadPreference(settings, &mSubWindowData);
}
int32_t SecurePrintDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    return UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, mIsPopup());
}
int32_t SecurePrintDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, mIsPopup());
    fillEmptyEasyID();
    return 0;
}
void SecurePrintDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = 4005;
    if (dontShowControlID) *dontShowControlID = 4006;
}

bool SecurePrintDlg1M::isDialogPopupable() {
    const bool secure = CoreJobTicketValueCompareArgument("OutputMethod", cf::Value::string("Secure"), mZRSession);
    const bool idAndPassword = CoreJobTicketValueCompareArgument("PopupSecureMode", cf::Value::string("IDPW"), mZRSession);
    const bool noPassword = !oSecureKeyEditText || oSecureKeyEditText->text.empty();
    return secure && idAndPassword && noPassword;
}

// ---------------------------------------------------------------------------
// 1P: the password alone, in a masked and a plain field kept equal

namespace {

constexpr _SummaryKeyTable kSecurePrint1PSummary[] = {{5002, "Secure1P_Password", 1}, {0, nullptr, 0}};
// While the password is hidden its line stands on the masked field (hidden controls have no line).
constexpr _SummaryKeyTable kSecurePrint1PHiddenSummary[] = {{5006, "Secure1P_Password", 1}, {0, nullptr, 0}};
constexpr int32_t kPlainPassword = 5002, kMaskedPassword = 5006, kHideBox = 5003;

}  // namespace

void SecurePrintDlg1P::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {5001, oPasswordLabelText, kControlKindStaticText, nullptr},
        {5002, oNormalPassEditText, kControlKindEditText, "SecureKey"},
        {5003, oHidingKeyCheckBox, kControlKindCheckBox, "SecureHidePass"},
        {5004, oSaveConfigCheckBox, kControlKindCheckBox, "SecureSaveConfig"},
        {5007, oDoNotShowDialogCheckBox, kControlKindCheckBox, "SecureDoNotShowDialog"},
        {5005, oSecureKeyRangeText, kControlKindStaticText, nullptr},
        {5006, oMaskedPassEditText, kControlKindEditText, "SecureKey"},
        {5101, oExplanationText, kControlKindStaticText, nullptr},
        {5201, oOKButton, kControlKindPushButton, nullptr},
        {5202, oCancelButton, kControlKindPushButton, nullptr},
        {5203, oHelpButton, kControlKindPushButton, nullptr},
        {5204, oResetButton, kControlKindPushButton, nullptr},
        {5500, oDialogIcon, kControlKindIcon, nullptr},
        {5501, oSecureIdLabelIcon, kControlKindIcon, nullptr},
        {5502, oSecureKeyEditIcon, kControlKindIcon, nullptr},
        {5503, oHidingKeyIcon, kControlKindIcon, nullptr},
        {5504, oSaveConfigIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, 5201, 5202);
    for (int32_t id : {kPlainPassword, kMaskedPassword}) setRule(mCTLtableRef, id, kSecureKeyRule);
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
    const bool wasEditing = hiddenField && SpFirstResponder(this) == hiddenField->control;
    showField(mCTLtableRef, shown, true);
    showField(mCTLtableRef, hidden, false);
    if (wasEditing) SpMakeFirstResponder(this, shown);
}

// The field typed in gives its text to the other one.
void SecurePrintDlg1P::mPassEditTextCopy(int32_t controlID) {
    int32_t from;
    if (controlID == kMaskedPassword || controlID == kPlainPassword)
        from = controlID;
    else if (controlID == kHideBox)
        from = oHidingKeyCheckBox && oHidingKeyCheckBox->state == 1 ? kPlainPassword : kMaskedPassword;
    else
        from = oHidingKeyCheckBox && oHidingKeyCheckBox->state == 1 ? kMaskedPassword : kPlainPassword;
    const int32_t to = from == kMaskedPassword ? kPlainPassword : kMaskedPassword;
    std::string* text = PDEControlDataGetEditTextString(PDEControlDataGetByID(mCTLtableRef, from));
    if (text) PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, to), cf::Value::string(*text));
}

void SecurePrintDlg1P::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    mPassEditTextCopy(controlID);
    if (controlID == 5201 || controlID == 5202) mEventOK_Cancel1P(controlID);
    else if (controlID == 5204) SpSetDefault();
}

void SecurePrintDlg1P::mEventOK_Cancel1P(int32_t controlID) {
    const bool ok = controlID == 5201;
    if (ok) {
        SpClearFirstResponder(this);
        const int32_t visible = oHidingKeyCheckBox && oHidingKeyCheckBox->state == 1 ? kMaskedPassword : kPlainPassword;
        if (!SpValidateEdit(visible, cf::Value::string("Secure1P_Password"), cf::Value())) {
            SpMakeFirstResponder(this, visible);
            return;
        }
    }
    if (mOutputInfo) mOutputInfo->onOKFlag = ok ? 1 : 0;
    SpCloseWindow(ok);
}

const _SummaryKeyTable* SecurePrintDlg1P::CMSummaryTable() {
    PDEControlDataRef plain = PDEControlDataGetByID(mCTLtableRef, kPlainPassword);
    return plain && PDEControlDataIsHidden(plain) ? kSecurePrint1PHiddenSummary : kSecurePrint1PSummary;
}

void SecurePrintDlg1P::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    if ((row.controlID != kPlainPassword && row.controlID != kMaskedPassword) || !values || values->count() == 0) return;
    const std::string text = oNormalPassEditText ? oNormalPassEditText->text : "";
    values->set(values->count() - 1, text.empty() ? SpLocalizedString(cf::Value::string("NoSetting"))
                                                  : ZRChangePasswordMaskString(cf::Value::string(text)));
}

void SecurePrintDlg1P::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = 5004;
    if (dontShowControlID) *dontShowControlID = 5007;
}

// Its own password field decides: 1P has no field of 1M's to look at.
bool SecurePrintDlg1P::isDialogPopupable() {
    const bool secure = CoreJobTicketValueCompareArgument("OutputMethod", cf::Value::string("Secure"), mZRSession);
    const bool idAndPassword = CoreJobTicketValueCompareArgument("PopupSecureMode", cf::Value::string("IDPW"), mZRSession);
    return secure && idAndPassword && (!oNormalPassEditText || oNormalPassEditText->text.empty());
}
