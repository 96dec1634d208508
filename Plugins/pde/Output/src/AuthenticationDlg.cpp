// The user-authentication dialog and the authentication-server dialog.
#include "AuthenticationDlg.h"
#include "common/CFUtilities.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"

namespace {

constexpr ConstraintItem kPublicUser[] = {{"UserType", "Public", 1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintItem kSaveOff[] = {{"UserSaveConfig", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintItem kCertSimple[] = {{"CertSimpleAuthReq", "True", -1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
#define GREY(conditions, key)                                                                                   \
    {kCstKindControl, 0, 1, conditions, 0, nullptr, {key, "", -1, kCstTerminator}, {key, "", -1, kCstTerminator}, \
     1, kGrayOut}
constexpr ConstraintRule cstDefinition1M[] = {
    GREY(kPublicUser, "UserName"),
    GREY(kPublicUser, "UserKey"),
    {kCstKindControl, 0, 1, kSaveOff, 0, nullptr, {"UserDoNotShowDialog", "UnChecked", 0, kCstOpSetValue},
     {"UserDoNotShowDialog", "UnChecked", 0, kCstOpSetValue}, 1, kGrayOut},
    GREY(kCertSimple, "UserName"),
    GREY(kCertSimple, "UserKey"),
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator}, {"", "", -1, kCstTerminator}, 0, nullptr},
};
#undef GREY

constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};

// The device takes user names of up to 64 characters and keys of up to 64.
constexpr ControlTextInfo kUserNameRule = {kTextRuleASCII, 1, 64};
constexpr ControlTextInfo kUserKeyRule = {kTextRuleASCII, 0, 64};


void addLine(ZRSession session, cf::MutableArray* labels, cf::MutableArray* values, const char* labelKey,
             const cf::Value& value, bool indent) {
    cf::Value label = ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(labelKey), "Localizable", nullptr);
    if (label.isNull() || value.isNull() || !labels || !values) return;
    MakeSummaryLabelWithIndent(labels, label, indent ? 4 : 0);
    values->append(value);
}

cf::Value localized(ZRSession session, const char* key) {
    return ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(key), "Localizable", nullptr);
}

}  // namespace

void Authentication1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {9001, oUserTypeList, kControlKindRadioGroup, "UserType"},
        {9002, oUserNameLabelText, kControlKindStaticText, nullptr},
        {9003, oUserNameEditText, kControlKindEditText, "UserName"},
        {9004, oUserKeyLabelText, kControlKindStaticText, nullptr},
        {9005, oUserKeyEditText, kControlKindEditText, "UserKey"},
        {9006, oSaveConfigCheckBox, kControlKindCheckBox, "UserSaveConfig"},
        {9008, oDoNotShowDialogCheckBox, kControlKindCheckBox, "UserDoNotShowDialog"},
        {9100, oServerButton, kControlKindPushButton, nullptr},
        {9201, oOKButton, kControlKindPushButton, nullptr},
        {9202, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindRoundButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {9500, oDialogIcon, kControlKindIcon, nullptr},
        {9502, oUserNameLabelIcon, kControlKindIcon, nullptr},
        {9503, oUserNameEditIcon, kControlKindIcon, nullptr},
        {9504, oUserKeyLabelIcon, kControlKindIcon, nullptr},
        {9505, oUserKeyEditIcon, kControlKindIcon, nullptr},
        {9507, oSetDefaultIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, 9201, 9202);
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, 9003)) PDEControlDataSetTextInfo(d, kUserNameRule);
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, 9005)) PDEControlDataSetTextInfo(d, kUserKeyRule);
    UtilOutput_SubWindowTypePW(mCTLtableRef, {oSaveConfigCheckBox, "UserSaveConfig"},
                               {oDoNotShowDialogCheckBox, "UserDoNotShowDialog"}, {oUserNameEditText, "UserName"},
                               {oUserKeyEditText, "UserKey"}, &mSubWindowData);
    DrawOutputIconArgument(mZRSession, oDialogIcon, 6);
}

void Authentication1M::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    const cf::Value login = cf::Value::string(UtilOutput_LoginName());
    SpCTLSetDefaultString(9003, login);
    PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, 9003), login);
}

void Authentication1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "ServerSet") oServerSetDlg = window;
}

void Authentication1M::CMWillShow() {
    mUserKeyEditText = cf::Value();
    if (!IsPopupAuthenticationEnableArgument(mZRSession)) return;
    PDEControlDataRef key = PDEControlDataGetByID(mCTLtableRef, 9005);
    if (std::string* text = PDEControlDataGetEditTextString(key)) {
        mUserKeyEditText = cf::Value::string(*text);
        PDEControlDataSetStringValue(key, cf::Value::string(""));
    }
}

void Authentication1M::CMUIUpdate(bool) {
    if (!IsPopupAuthenticationEnableArgument(mZRSession)) return;
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, 9004), false);
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, 9005), false);
}

// Certificate simple authentication: the device knows the user, the fields keep their defaults.
void Authentication1M::CMPostUIUpdate() {
    if (!IsCertSimpleAuthReqEnableArgument(mZRSession)) return;
    for (int32_t id : {9003, 9005}) PDEControlDataSetDefault(PDEControlDataGetByID(mCTLtableRef, id));
}

void Authentication1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    switch (controlID) {
    case 9201:
    case 9202:
        mEventOK_Cancel(controlID == 9201);
        break;
    case 9204:
        SpSetDefault();
        break;
    case 9100:
        if (oServerSetDlg) oServerSetDlg->willShow(this, false);
        break;
    default:
        break;
    }
}

void Authentication1M::mEventOK_Cancel(bool ok) {
    SpClearFirstResponder(this);
    if (ok) {
        const bool recipient = oUserTypeList && oUserTypeList->state == 1;
        if (recipient && !SpValidateEdit(9003, cf::Value::string("Authentic1M_UserName"), cf::Value())) {
            SpMakeFirstResponder(this, 9003);
            return;
        }
        if (recipient && IsPopupAuthenticationEnableArgument(mZRSession) &&
            !SpValidateEdit(9005, cf::Value::string("Authentic1M_UserKey"), cf::Value())) {
            SpMakeFirstResponder(this, 9005);
            return;
        }
    } else if (!mUserKeyEditText.isNull()) {
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, 9005), mUserKeyEditText);
    }
    mUserKeyEditText = cf::Value();
    if (mOutputInfo) mOutputInfo->onOKFlag = ok ? 1 : 0;
    SpCloseWindow(ok);
}

const _SummaryKeyTable* Authentication1M::CMSummaryTable() { return kOwnSummary; }

void Authentication1M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values,
                                 bool indent) {
    if (IsNameServerEnableArgument(mZRSession)) return;
    const bool isPublic = CoreJobTicketValueCompareArgument("UserType", cf::Value::string("Public"), mZRSession);
    addLine(mZRSession, labels, values, "Authentic1M_UserType",
            localized(mZRSession, isPublic ? "Authentic1M_PublicUser" : "Authentic1M_PrivateUser"), indent);
    if (!isPublic) {
        addLine(mZRSession, labels, values, "Authentic1M_UserName",
                cf::Value::string(oUserNameEditText ? oUserNameEditText->text : ""), indent);
        cf::Value key = IsPopupAuthenticationEnableArgument(mZRSession)
                            ? localized(mZRSession, "NoSetting")
                            : ZRChangePasswordMaskString(cf::Value::string(oUserKeyEditText ? oUserKeyEditText->text : ""));
        addLine(mZRSession, labels, values, "Authentic1M_UserKey", key, indent);
    }
    if (oServerSetDlg) oServerSetDlg->summary(labels, values, indent);
}

const ConstraintRule* Authentication1M::CMCstTableSOLID() { return cstDefinition1M; }

bool Authentication1M::mIsPopup() {
    return IsPopupAuthenticationEnableArgument(mZRSession) || IsMainAuthenticationEnableArgument(mZRSession);
}

bool Authentication1M::CMPreSaveValues(int32_t) { return !PDECoreIsPrintedArgument(mZRSession) || !mIsPopup(); }
bool Authentication1M::CMIsSavePreference(uint8_t*) { return UtilOutput_isSavePreference(&mSubWindowData); }
bool Authentication1M::CMIsLoadPreference(PMPrintSettings settings) {
    return UtilOutput_isLoadPreference(settings, &mSubWindowData);
}

int32_t Authentication1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    // With certificate simple authentication the credentials saved before stay as they are.
    const bool keep = IsKeepUserPassInfoFromUserPlist(mZRSession, container);
    cf::Value name, key;
    if (keep) {
        ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(mZRSession);
        if (!user || !ZRDictionaryContainsKey(user.get(), "UserName")) return 0;
        name = cf::Value::string(oUserNameEditText ? oUserNameEditText->text : "");
        key = cf::Value::string(oUserKeyEditText ? oUserKeyEditText->text : "");
        UtilOutput_loadDictEditText(this, user.get(), mSubWindowData.IDText);
        UtilOutput_loadDictEditText(this, user.get(), mSubWindowData.PasswordText);
    }
    int32_t result = UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, mIsPopup());
    if (keep) {
        PDEControlDataSetStringValue(mSubWindowData.IDText.data, name);
        PDEControlDataSetStringValue(mSubWindowData.PasswordText.data, key);
    }
    return result;
}

int32_t Authentication1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (IsKeepUserPassInfoFromUserPlist(mZRSession, container)) return 0;
    UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, false);
    PDEControlDataRef name = PDEControlDataGetByID(mCTLtableRef, 9003);
    std::string* text = PDEControlDataGetEditTextString(name);
    if (container == kContainerUserPList && text && text->empty())
        PDEControlDataSetStringValue(name, cf::Value::string(UtilOutput_LoginName()));
    return 0;
}

void Authentication1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = 9006;
    if (dontShowControlID) *dontShowControlID = 9008;
}

// ---------------------------------------------------------------------------
// The authentication server

void ServerSetDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {14001, oServerTypeLabel, kControlKindStaticText, nullptr},
        {14002, oServerTypeList, kControlKindPopupButton, "CertServerType"},
        {14011, oServerNumLabel, kControlKindStaticText, nullptr},
        {14012, oServerNumList, kControlKindPopupButton, "CertServerNum"},
        {14021, oSaveSettingCheckBox, kControlKindCheckBox, "ServerSaveConfig"},
        {9201, oOKButton, kControlKindPushButton, nullptr},
        {9202, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindRoundButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    SpInitControls(table, 9201, 9202);
}

void ServerSetDlg1M::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
}

const _SummaryKeyTable* ServerSetDlg1M::CMSummaryTable() { return kOwnSummary; }

void ServerSetDlg1M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values,
                               bool indent) {
    addLine(mZRSession, labels, values, "ServerSet1M_ServerType",
            CoreJobTicketGetPpdAliasArgument("CertServerType", mZRSession), indent);
    cf::Value type;
    PDECustomGetJobTicketPPDDict(mZRSession, "CertServerType", &type);
    if (type.asString() && CFStringEqualTo(type, cf::Value::string("None"), 0)) return;
    addLine(mZRSession, labels, values, "ServerSet1M_ServerNum",
            CoreJobTicketGetPpdAliasArgument("CertServerNum", mZRSession), indent);
}

void ServerSetDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == 9201 || controlID == 9202) {
        const bool ok = controlID == 9201;
        if (mOutputInfo) mOutputInfo->onOKFlag = ok ? 1 : 0;
        SpCloseWindow(ok);
    } else if (controlID == 9204) {
        SpSetDefault();
    }
}

bool ServerSetDlg1M::CMIsSavePreference(uint8_t*) { return oSaveSettingCheckBox && oSaveSettingCheckBox->state == 1; }

bool ServerSetDlg1M::CMIsLoadPreference(PMPrintSettings settings) {
    std::optional<bool> saved = ZRDictionaryGetValue(settings, "ServerSaveConfig").asBoolean();
    return saved && *saved;
}

int32_t ServerSetDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (container == kContainerJobTicket) ZRDictionaryRemoveValue(settings, "ServerSaveConfig");
    return 0;
}

void ServerSetDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = 14021;
    if (dontShowControlID) *dontShowControlID = 0;
}
