// The user-authentication dialog and the authentication-server dialog.
#include "AuthenticationDlg.h"
#include "common/CFUtilities.h"
#include "pde/DialogButtons.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"

namespace {

// Both dialogs in this file use these ids. The ones named here are those the methods refer to
// outside the control tables; the other controls appear in the tables as bare numbers.
enum : int32_t {
    kUserNameEdit = 9003,
    kUserKeyLabel = 9004,
    kUserKeyEdit = 9005,
    kSaveConfig = 9006,
    kDoNotShowDialog = 9008,
    kServerButton = 9100,
    kOK = 9201,
    kCancel = 9202,
    kReset = 9204,
    kServerSaveSetting = 14021,
};

constexpr ConstraintItem kPublicUser[] = {{"UserType", "Public", 1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
// Holds while the save box is unticked. As in the other condition lists, the entry with the empty
// key ends the list.
constexpr ConstraintItem kSaveOff[] = {{"UserSaveConfig", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintItem kCertSimple[] = {{"CertSimpleAuthReq", "True", -1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
// Both value slots hold only a terminator, so a rule made with GREY greys the control out and
// leaves its value alone.
#define GREY(conditions, key)                                                                                   \
    {kCstKindControl, 0, 1, conditions, 0, nullptr, {key, "", -1, kCstTerminator}, {key, "", -1, kCstTerminator}, \
     1, kGrayOut}
// The user name and key are greyed out for a public user and again under certificate simple
// authentication. The rule written out in full does more than grey: with the save box unticked it
// also sets UserDoNotShowDialog to UnChecked, so that choice can't stay on without saved settings.
// The kCstKindEnd row closes the table and must stay last.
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

// A single row without a key, shared by both dialogs. Their CMSummary methods ignore the row they
// are handed and write all their lines themselves, so a second row would risk printing the same
// lines twice.
constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};

// The device takes user names of up to 64 characters and keys of up to 64.
constexpr ControlTextInfo kUserNameRule = {kTextRuleASCII, 1, 64};
// The minimum of 0 lets an empty key pass these limits, while the user name needs at least one
// character.
constexpr ControlTextInfo kUserKeyRule = {kTextRuleASCII, 0, 64};


// Adds one summary line: the localised label, indented by 4 or 0, and its value.
void addLine(ZRSession session, cf::MutableArray* labels, cf::MutableArray* values, const char* labelKey,
             const cf::Value& value, bool indent) {
    cf::Value label = ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(labelKey), "Localizable", nullptr);
    // Everything is checked before either array is touched. Labels and values are matched by
    // position, so adding one without the other would shift every later line.
    if (label.isNull() || value.isNull() || !labels || !values) return;
    MakeSummaryLabelWithIndent(labels, label, indent ? 4 : 0);
    values->append(value);
}

cf::Value localized(ZRSession session, const char* key) {
    return ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(key), "Localizable", nullptr);
}

}  // namespace

// Builds the control table and ties the settings to it. The text limits and mSubWindowData both
// need mCTLtableRef, so SpInitControls has to come first.
void Authentication1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {9001, oUserTypeList, kControlKindRadioGroup, "UserType"},
        {9002, oUserNameLabelText, kControlKindStaticText, nullptr},
        {kUserNameEdit, oUserNameEditText, kControlKindEditText, "UserName"},
        {kUserKeyLabel, oUserKeyLabelText, kControlKindStaticText, nullptr},
        {kUserKeyEdit, oUserKeyEditText, kControlKindEditText, "UserKey"},
        {kSaveConfig, oSaveConfigCheckBox, kControlKindCheckBox, "UserSaveConfig"},
        {kDoNotShowDialog, oDoNotShowDialogCheckBox, kControlKindCheckBox, "UserDoNotShowDialog"},
        {kServerButton, oServerButton, kControlKindPushButton, nullptr},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindRoundButton, nullptr},
        {kReset, oResetButton, kControlKindPushButton, nullptr},
        {9500, oDialogIcon, kControlKindIcon, nullptr},
        {9502, oUserNameLabelIcon, kControlKindIcon, nullptr},
        {9503, oUserNameEditIcon, kControlKindIcon, nullptr},
        {9504, oUserKeyLabelIcon, kControlKindIcon, nullptr},
        {9505, oUserKeyEditIcon, kControlKindIcon, nullptr},
        {9507, oSetDefaultIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The table reference is kept because the later methods find their controls through it by id.
    mCTLtableRef = SpInitControls(table, kOK, kCancel);
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, kUserNameEdit))
        PDEControlDataSetTextInfo(d, kUserNameRule);
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, kUserKeyEdit))
        PDEControlDataSetTextInfo(d, kUserKeyRule);
    // Pairs the two check boxes and the two text fields with their settings keys. The save and
    // load methods below work from this record and not from the outlets, so a renamed key must
    // change here and in the table above.
    UtilOutput_SubWindowTypePW(mCTLtableRef, {oSaveConfigCheckBox, "UserSaveConfig"},
                               {oDoNotShowDialogCheckBox, "UserDoNotShowDialog"}, {oUserNameEditText, "UserName"},
                               {oUserKeyEditText, "UserKey"}, &mSubWindowData);
    DrawOutputIconArgument(mZRSession, oDialogIcon, 6);
}

// Takes the session from the output context, or null when there is no context, and fills in the
// login name. The field is looked up in mCTLtableRef, which CMMakeCTLtable sets.
void Authentication1M::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    const cf::Value login = cf::Value::string(UtilOutput_LoginName());
    // The login name becomes the default as well as the current text, since CMPostUIUpdate can
    // later send the field back to its default.
    SpCTLSetDefaultString(kUserNameEdit, login);
    PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, kUserNameEdit), login);
}

// Other kinds are ignored. Until a "ServerSet" window arrives, the server button does nothing and
// the summary has no server lines.
void Authentication1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "ServerSet") oServerSetDlg = window;
}

// When the key is asked at Print, the field is shown empty and its text is put aside for Cancel to
// bring back.
void Authentication1M::CMWillShow() {
    // Cleared even when nothing is put aside this time, so that Cancel can't bring back a key from
    // an earlier showing.
    mUserKeyEditText = cf::Value();
    if (!IsPopupAuthenticationEnableArgument(mZRSession)) return;
    PDEControlDataRef key = PDEControlDataGetByID(mCTLtableRef, kUserKeyEdit);
    if (std::string* text = PDEControlDataGetEditTextString(key)) {
        // The text has to be taken before the next line empties the field it came from.
        mUserKeyEditText = cf::Value::string(*text);
        PDEControlDataSetStringValue(key, cf::Value::string(""));
    }
}

// Greys out the key's label and field while the key is asked at Print. This depends on the
// session, not on another control's value, so it is done here and not in the constraint table.
void Authentication1M::CMUIUpdate(bool) {
    if (!IsPopupAuthenticationEnableArgument(mZRSession)) return;
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, kUserKeyLabel), false);
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, kUserKeyEdit), false);
}

// Certificate simple authentication: the device knows the user, the fields keep their defaults.
void Authentication1M::CMPostUIUpdate() {
    if (!IsCertSimpleAuthReqEnableArgument(mZRSession)) return;
    for (int32_t id : {kUserNameEdit, kUserKeyEdit}) PDEControlDataSetDefault(PDEControlDataGetByID(mCTLtableRef, id));
}

// The shared helper gets the first look at OK, Cancel and Reset; only an event it doesn't handle
// goes on to the server button. The OK handler passes on the result of mEventOK_Cancel, so a
// refused field can hold the dialog open.
void Authentication1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (pde::ActOnDialogButton(
            *this, controlID, {kOK, kCancel, kReset}, [this] { return mEventOK_Cancel(true); },
            [this] { mEventOK_Cancel(false); }))
        return;
    if (controlID == kServerButton && oServerSetDlg) oServerSetDlg->willShow(this, false);
}

bool Authentication1M::mEventOK_Cancel(bool ok) {
    SpClearFirstResponder(this);
    if (ok) {
        const bool recipient = oUserTypeList && oUserTypeList->state == 1;
        if (recipient && !SpValidateEdit(kUserNameEdit, cf::Value::string("Authentic1M_UserName"), cf::Value())) {
            SpMakeFirstResponder(this, kUserNameEdit);
            // Leaves before mUserKeyEditText is cleared and before onOKFlag is written, so the
            // user can still correct the name or cancel and get the old key back.
            return false;
        }
        if (recipient && IsPopupAuthenticationEnableArgument(mZRSession) &&
            !SpValidateEdit(kUserKeyEdit, cf::Value::string("Authentic1M_UserKey"), cf::Value())) {
            SpMakeFirstResponder(this, kUserKeyEdit);
            return false;
        }
    } else if (!mUserKeyEditText.isNull()) {
        // Only Cancel restores the key put aside by CMWillShow. After OK the field keeps what it
        // holds now.
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, kUserKeyEdit), mUserKeyEditText);
    }
    mUserKeyEditText = cf::Value();
    // The output context learns here which button closed the dialog. Cancel has no check that
    // could fail, so it reaches this point each time and returns true.
    if (mOutputInfo) mOutputInfo->onOKFlag = ok ? 1 : 0;
    return true;
}

const _SummaryKeyTable* Authentication1M::CMSummaryTable() { return kOwnSummary; }

// Writes nothing while the name server is in use. A public user gets the user type line alone;
// otherwise the name and key lines follow it. The server dialog's lines come last in both cases.
void Authentication1M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values,
                                 bool indent) {
    if (IsNameServerEnableArgument(mZRSession)) return;
    const bool isPublic = CoreJobTicketValueCompareArgument("UserType", cf::Value::string("Public"), mZRSession);
    addLine(mZRSession, labels, values, "Authentic1M_UserType",
            localized(mZRSession, isPublic ? "Authentic1M_PublicUser" : "Authentic1M_PrivateUser"), indent);
    if (!isPublic) {
        addLine(mZRSession, labels, values, "Authentic1M_UserName",
                cf::Value::string(oUserNameEditText ? oUserNameEditText->text : ""), indent);
        // The key never goes into the summary as typed: it is masked, or replaced by the
        // "NoSetting" text when it is asked at Print.
        cf::Value key = IsPopupAuthenticationEnableArgument(mZRSession)
                            ? localized(mZRSession, "NoSetting")
                            : ZRChangePasswordMaskString(cf::Value::string(oUserKeyEditText ? oUserKeyEditText->text : ""));
        addLine(mZRSession, labels, values, "Authentic1M_UserKey", key, indent);
    }
    if (oServerSetDlg) oServerSetDlg->summary(labels, values, indent);
}

const ConstraintRule* Authentication1M::CMCstTableSOLID() { return cstDefinition1M; }

// True when either kind of authentication prompt is enabled. CMPreSaveValues and CMSaveValues both
// rely on this one answer.
bool Authentication1M::mIsPopup() {
    return IsPopupAuthenticationEnableArgument(mZRSession) || IsMainAuthenticationEnableArgument(mZRSession);
}

// False only when the job is printed and a prompt is enabled. Not printed gives true whatever the
// prompt; printed without a prompt gives true as well.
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
        // With no user name stored before there is nothing to keep, so the method ends here and
        // the save helper isn't called at all.
        if (!user || !ZRDictionaryContainsKey(user.get(), "UserName")) return 0;
        // The texts on screen are remembered, then the stored ones are loaded into the fields for
        // the length of the save. For example, with "anna" stored and "guest" on screen, the field
        // holds "anna" during the save and "guest" again afterwards.
        name = cf::Value::string(oUserNameEditText ? oUserNameEditText->text : "");
        key = cf::Value::string(oUserKeyEditText ? oUserKeyEditText->text : "");
        UtilOutput_loadDictEditText(this, user.get(), mSubWindowData.IDText);
        UtilOutput_loadDictEditText(this, user.get(), mSubWindowData.PasswordText);
    }
    int32_t result = UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, mIsPopup());
    // Puts the screen texts back before returning, whatever the result of the save, so the swap
    // doesn't stay in the dialog.
    if (keep) {
        PDEControlDataSetStringValue(mSubWindowData.IDText.data, name);
        PDEControlDataSetStringValue(mSubWindowData.PasswordText.data, key);
    }
    return result;
}

// Returns at once when the stored credentials are to be kept, leaving the fields untouched. The
// result is 0 on both paths.
int32_t Authentication1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (IsKeepUserPassInfoFromUserPlist(mZRSession, container)) return 0;
    UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, false);
    PDEControlDataRef name = PDEControlDataGetByID(mCTLtableRef, kUserNameEdit);
    // Fetched after the load, so the test below sees the loaded name and not the one before it.
    std::string* text = PDEControlDataGetEditTextString(name);
    // An empty name is replaced by the login name only when it comes from the user's own settings.
    // From another container an empty name stays empty.
    if (container == kContainerUserPList && text && text->empty())
        PDEControlDataSetStringValue(name, cf::Value::string(UtilOutput_LoginName()));
    return 0;
}

void Authentication1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kSaveConfig;
    if (dontShowControlID) *dontShowControlID = kDoNotShowDialog;
}

// ---------------------------------------------------------------------------
// The authentication server

void ServerSetDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {14001, oServerTypeLabel, kControlKindStaticText, nullptr},
        {14002, oServerTypeList, kControlKindPopupButton, "CertServerType"},
        {14011, oServerNumLabel, kControlKindStaticText, nullptr},
        {14012, oServerNumList, kControlKindPopupButton, "CertServerNum"},
        {kServerSaveSetting, oSaveSettingCheckBox, kControlKindCheckBox, "ServerSaveConfig"},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindRoundButton, nullptr},
        {kReset, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The returned table isn't kept, because no method of this dialog looks up a control by id
    // later.
    SpInitControls(table, kOK, kCancel);
}

void ServerSetDlg1M::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
}

const _SummaryKeyTable* ServerSetDlg1M::CMSummaryTable() { return kOwnSummary; }

// Lists the server type and, unless that type is "None", the server number.
void ServerSetDlg1M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values,
                               bool indent) {
    addLine(mZRSession, labels, values, "ServerSet1M_ServerType",
            CoreJobTicketGetPpdAliasArgument("CertServerType", mZRSession), indent);
    cf::Value type;
    PDECustomGetJobTicketPPDDict(mZRSession, "CertServerType", &type);
    // The test uses the raw PPD value and not the alias shown above, so it doesn't depend on the
    // wording displayed. A type that isn't a string counts as not "None", and the number line is
    // still tried.
    if (type.asString() && CFStringEqualTo(type, cf::Value::string("None"), 0)) return;
    addLine(mZRSession, labels, values, "ServerSet1M_ServerNum",
            CoreJobTicketGetPpdAliasArgument("CertServerNum", mZRSession), indent);
}

// Unlike the user dialog, OK checks no field here: it sets the flag and closes. Cancel only clears
// the flag.
void ServerSetDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    pde::ActOnDialogButton(
        *this, controlID, {kOK, kCancel, kReset},
        [this] {
            if (mOutputInfo) mOutputInfo->onOKFlag = 1;
            return true;
        },
        [this] {
            if (mOutputInfo) mOutputInfo->onOKFlag = 0;
        });
}

bool ServerSetDlg1M::CMIsSavePreference(uint8_t*) { return oSaveSettingCheckBox && oSaveSettingCheckBox->state == 1; }

bool ServerSetDlg1M::CMIsLoadPreference(PMPrintSettings settings) {
    // A missing entry, or one that isn't a boolean, gives no value here and so counts as not
    // saved.
    std::optional<bool> saved = ZRDictionaryGetValue(settings, "ServerSaveConfig").asBoolean();
    return saved && *saved;
}

int32_t ServerSetDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    // The save choice belongs to the dialog and not to the job, so it is taken out of the job
    // ticket. Other containers keep it.
    if (container == kContainerJobTicket) ZRDictionaryRemoveValue(settings, "ServerSaveConfig");
    return 0;
}

void ServerSetDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kServerSaveSetting;
    // This dialog has no "do not show" box, so 0 is given in place of an id.
    if (dontShowControlID) *dontShowControlID = 0;
}
