// The pop-up at Print: the user's name and key and the account's name and
// key, asked for just before the job goes out.
#include "PopupDlg.h"
#include "output/OutputUtil.h"
#include "common/CFUtilities.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/PPD.h"

namespace {

constexpr ConstraintItem kPublicUser[] = {{"UserType", "Public", 1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintItem kCertSimple[] = {{"CertSimpleAuthReq", "True", -1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
#define GREY(conditions, key)                                                                                   \
    {kCstKindControl, 0, 1, conditions, 0, nullptr, {key, "", -1, kCstTerminator}, {key, "", -1, kCstTerminator}, \
     1, kGrayOut}
constexpr ConstraintRule cstDefinitionPopup1M[] = {
    GREY(kPublicUser, "UserName"),
    GREY(kPublicUser, "UserKey"),
    GREY(kCertSimple, "UserName"),
    GREY(kCertSimple, "UserKey"),
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator}, {"", "", -1, kCstTerminator}, 0, nullptr},
};
#undef GREY

constexpr ControlTextInfo kUserNameRule = {kTextRuleASCII, 1, 64};
constexpr ControlTextInfo kUserKeyRule = {kTextRuleASCII, 1, 64};
constexpr ControlTextInfo kSectionNameRule = {kTextRuleASCII, 1, 8};
constexpr ControlTextInfo kSectionKeyRule = {kTextRuleDigits, 1, 8};


cf::Value textOf(PDEControlTableRef table, int32_t id) {
    std::string* text = PDEControlDataGetEditTextString(PDEControlDataGetByID(table, id));
    return cf::Value::string(text ? *text : std::string());
}

void setText(PDEControlTableRef table, int32_t id, const cf::Value& text) {
    PDEControlDataSetStringValue(PDEControlDataGetByID(table, id), text);
}

void enable(PDEControlTableRef table, int32_t id, bool on) { PDEControlDataSetEnabled(PDEControlDataGetByID(table, id), on); }

}  // namespace

void PopupDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {13001, oAuthenticationCheck, kControlKindCheckBox, "ZRAuthentication"},
        {13002, oAuthenticationGroup, kControlKindGroupBox, nullptr},
        {13003, oUserTypeList, kControlKindRadioGroup, "UserType"},
        {13004, oUserNameLabelText, kControlKindStaticText, nullptr},
        {13005, oUserNameEditText, kControlKindEditText, "UserName"},
        {13006, oUserKeyLabelText, kControlKindStaticText, nullptr},
        {13007, oUserKeyEditText, kControlKindEditText, "UserKey"},
        {13008, oServerButton, kControlKindPushButton, nullptr},
        {13011, oAccountTrackCheck, kControlKindCheckBox, "ZRSection"},
        {13012, oAccountTrackGroup, kControlKindGroupBox, nullptr},
        {13013, oSectionNameLabelText, kControlKindStaticText, nullptr},
        {13014, oSectionNameEditText, kControlKindEditText, "SectionName"},
        {13015, oSectionKeyLabelText, kControlKindStaticText, nullptr},
        {13016, oSectionKeyEditText, kControlKindEditText, "SectionKey"},
        {13520, oHintIcon, kControlKindIcon, nullptr},
        {13020, oHintText, kControlKindStaticText, nullptr},
        {9203, oHelpButton, kControlKindPushButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {9202, oCancelButton, kControlKindPushButton, nullptr},
        {9201, oOKButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, 9201, 9202);
    const std::pair<int32_t, ControlTextInfo> rules[] = {
        {13005, kUserNameRule}, {13007, kUserKeyRule}, {13014, kSectionNameRule}, {13016, kSectionKeyRule}};
    for (const auto& [id, rule] : rules)
        if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id)) PDEControlDataSetTextInfo(d, rule);
}

void PopupDlg1M::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    DrawOutputIconArgument(session, oAuthenticationIcon, 6);
    DrawOutputIconArgument(session, oAccountTrackIcon, 7);
    const cf::Value nickname = CreateNickNameCFStringFromPPDArgument(session);
    if (const std::string* text = nickname.asString()) title = *text;
    // A part whose box the pane does not offer is not shown here either.
    if (mOutputInfo && mOutputInfo->cMainAuthCheckBox && !PDEControlDataInitEnable(mOutputInfo->cMainAuthCheckBox))
        for (int32_t id : {13001, 13002}) PDEControlDataSetHidden(PDEControlDataGetByID(mCTLtableRef, id), true);
    if (mOutputInfo && mOutputInfo->cMainAccountCheckBox && !PDEControlDataInitEnable(mOutputInfo->cMainAccountCheckBox))
        for (int32_t id : {13011, 13012}) PDEControlDataSetHidden(PDEControlDataGetByID(mCTLtableRef, id), true);
    SpCTLSetDefaultString(13005, cf::Value::string(UtilOutput_LoginName()));
}

void PopupDlg1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "ServerSet") oServerSetDlg = window;
}

void PopupDlg1M::removeFromTicket(const char* key) {
    PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(mOutputInfo ? mOutputInfo->ZRSession : nullptr);
    cf::Value value;
    if (!ZRDictionaryGetValueIfPresent(ticket, key, &value)) return;
    mRemovedTicketValues.emplace_back(key, value);
    ZRDictionaryRemoveValue(ticket, key);
}

void PopupDlg1M::CMWillShow() {
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    mRemovedTicketValues.clear();
    mUserNameEditText_BK = textOf(mCTLtableRef, 13005);
    mSectionNameEditText_BK = textOf(mCTLtableRef, 13014);
    mUserKeyEditText_BK = textOf(mCTLtableRef, 13007);
    mSectionKeyEditText_BK = textOf(mCTLtableRef, 13016);
    const bool popupAuth = IsPopupAuthenticationEnableArgument(session);
    const bool popupAccount = IsPopupAccountTrackEnableArgument(session);
    PDEControlDataRef authBox = PDEControlDataGetByID(mCTLtableRef, 13001);
    PDEControlDataRef accountBox = PDEControlDataGetByID(mCTLtableRef, 13011);
    if (popupAuth) PDEControlDataSetIntValue(authBox, 1, 0);
    if (popupAccount) PDEControlDataSetIntValue(accountBox, 1, 0);

    const bool authOn = PDEControlDataGetIntValue(authBox, 1) == 1;
    if (authOn && popupAuth) {
        removeFromTicket("UserKey");
        setText(mCTLtableRef, 13007, cf::Value::string(""));
    } else if (!authOn) {
        for (const char* key : {"UserType", "UserName", "UserKey"}) removeFromTicket(key);
        PDEControlDataSetIntValue(PDEControlDataGetByID(mCTLtableRef, 13003), 0, 0);
        setText(mCTLtableRef, 13005, cf::Value::string(""));
        setText(mCTLtableRef, 13007, cf::Value::string(""));
    }
    DrawOutputIconArgument(session, oAuthenticationIcon, authOn ? 6 : 8);

    const bool accountOn = PDEControlDataGetIntValue(accountBox, 1) == 1;
    if (accountOn && popupAccount) {
        removeFromTicket("SectionKey");
        setText(mCTLtableRef, 13016, cf::Value::string(""));
    } else if (!accountOn) {
        for (const char* key : {"SectionName", "SectionKey"}) removeFromTicket(key);
        setText(mCTLtableRef, 13014, cf::Value::string(""));
        setText(mCTLtableRef, 13016, cf::Value::string(""));
    }
    DrawOutputIconArgument(session, oAccountTrackIcon, accountOn ? 7 : 9);

    if (popupAuth && oUserTypeList && oUserTypeList->state == 1)
        SpMakeFirstResponder(this, 13007);
    else if (popupAccount)
        SpMakeFirstResponder(this, 13016);
}

void PopupDlg1M::CMPostUIUpdate() {
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    enable(mCTLtableRef, 13001, false);
    if (PDEControlDataGetIntValue(PDEControlDataGetByID(mCTLtableRef, 13001), 1) != 1)
        for (int32_t id : {13003, 13004, 13005, 13006, 13007, 13008}) enable(mCTLtableRef, id, false);
    enable(mCTLtableRef, 13011, false);
    if (PDEControlDataGetIntValue(PDEControlDataGetByID(mCTLtableRef, 13011), 1) != 1)
        for (int32_t id : {13013, 13014, 13015, 13016}) enable(mCTLtableRef, id, false);
    if (!IsCertSimpleAuthReqEnableArgument(session)) return;
    for (int32_t id : {13005, 13007}) {
        PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id);
        bool wasEnabled = PDEControlDataIsEnabled(d);
        PDEControlDataSetEnabled(d, true);
        PDEControlDataSetDefault(d);
        PDEControlDataSetEnabled(d, wasEnabled);
    }
}

void PopupDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == 9201 || controlID == 9202) mEventOK_Cancel(controlID == 9201);
    else if (controlID == 13008 && oServerSetDlg) oServerSetDlg->willShow(this, false);
}

void PopupDlg1M::mEventOK_Cancel(bool ok) {
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    SpClearFirstResponder(this);
    if (ok) {
        auto refused = [this](int32_t id, const char* label) {
            PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id);
            if (!d) return true;
            PDEControlDataUpdateSetting(d);
            if (SpValidateEdit(id, cf::Value::string(label), cf::Value())) return false;
            SpMakeFirstResponder(this, id);
            return true;
        };
        if (IsMainAuthenticationEnableArgument(session)) {
            cf::Value type = SpCTLKeyValue(13003, false);
            if (type.isNull()) return;
            if (CFStringEqualTo(type, cf::Value::string("Private"), 0) &&
                (refused(13005, "Authentic1M_UserName") || refused(13007, "Authentic1M_UserKey")))
                return;
        }
        if (IsMainAccountTrackEnableArgument(session) &&
            (refused(13014, "Account1M_SectionName") || refused(13016, "Account1M_SectionKey")))
            return;
    } else {
        setText(mCTLtableRef, 13005, mUserNameEditText_BK);
        setText(mCTLtableRef, 13014, mSectionNameEditText_BK);
        setText(mCTLtableRef, 13007, mUserKeyEditText_BK);
        setText(mCTLtableRef, 13016, mSectionKeyEditText_BK);
        // What the opening took out of the job comes back with the fields.
        PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(session);
        for (const auto& [key, value] : mRemovedTicketValues) ZRDictionarySetValue(ticket, key, value);
    }
    mRemovedTicketValues.clear();
    if (mOutputInfo) mOutputInfo->popResult = ok ? 1 : 0;
    SpCloseWindow(ok);
}

const ConstraintRule* PopupDlg1M::CMCstTableSOLID() { return cstDefinitionPopup1M; }

bool PopupDlg1M::CMIsSavePreference(uint8_t* flag) {
    if (flag) *flag = 0;
    return false;
}

bool PopupDlg1M::CMIsLoadJobTicket(PMPrintSettings, bool preset) { return !preset; }

bool PopupDlg1M::CMIsCommomSaveJobTicket() { return mOutputInfo && mOutputInfo->popResult; }

int32_t PopupDlg1M::CMLoadValues(PMPrintSettings settings, int32_t, bool) {
    for (const auto& [id, key] : {std::pair{13005, "UserName"}, std::pair{13007, "UserKey"},
                                  std::pair{13014, "SectionName"}, std::pair{13016, "SectionKey"}}) {
        PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id);
        UtilOutput_loadDictEditText(this, settings, {d ? d->control : nullptr, key, d});
    }
    return 0;
}

int32_t PopupDlg1M::CMSaveValues(PMPrintSettings, int32_t) {
    if (!mOutputInfo || mOutputInfo->popResult == 0) return 0;
    ZRSession session = mOutputInfo->ZRSession;
    if (PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(session)) {
        auto store = [&](const char* key, int32_t id) {
            MyTicketSetKeyValueArgument(ticket, kContainerJobTicket, key, textOf(mCTLtableRef, id), true, session);
        };
        if (IsPopupAuthenticationEnableArgument(session) || IsMainAuthenticationEnableArgument(session)) {
            store("UserName", 13005);
            store("UserKey", 13007);
        }
        if (IsPopupAccountTrackEnableArgument(session) || IsMainAccountTrackEnableArgument(session)) {
            store("SectionName", 13014);
            store("SectionKey", 13016);
        }
    }
    mOutputInfo->popResult = 0;
    return 0;
}
