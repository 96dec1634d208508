// The pop-up at Print: the user's name and key and the account's name and
// key, asked for just before the job goes out.
#include "PopupDlg.h"
#include "output/OutputUtil.h"
#include "common/CFUtilities.h"
#include "pde/DialogButtons.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/PPD.h"

namespace {

// These ids link the rows of CMMakeCTLtable with the lookups in the other methods, so an id
// changed here must stay unique within that table.
enum : int32_t {
    kAuthenticationCheck = 13001,
    kAuthenticationGroup = 13002,
    kUserTypeList = 13003,
    kUserNameLabel = 13004,
    kUserNameEdit = 13005,
    kUserKeyLabel = 13006,
    kUserKeyEdit = 13007,
    kServerButton = 13008,
    kAccountTrackCheck = 13011,
    kAccountTrackGroup = 13012,
    kSectionNameLabel = 13013,
    kSectionNameEdit = 13014,
    kSectionKeyLabel = 13015,
    kSectionKeyEdit = 13016,
    kOK = 9201,
    kCancel = 9202,
};

// Condition lists have no count and end at the kCstTerminator entry. This one holds for a public
// user, who has no name or key to type.
constexpr ConstraintItem kPublicUser[] = {{"UserType", "Public", 1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintItem kCertSimple[] = {{"CertSimpleAuthReq", "True", -1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
#define GREY(conditions, key)                                                                                   \
    {kCstKindControl, 0, 1, conditions, 0, nullptr, {key, "", -1, kCstTerminator}, {key, "", -1, kCstTerminator}, \
     1, kGrayOut}
// Four rules grey out the user's name and key, each field once for a public user and once for
// certificate simple authentication, so either condition is enough. The kCstKindEnd row closes the
// list and must stay last.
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


// A control without a row gives an empty string rather than null, so the backups taken in
// CMWillShow are text in each case.
cf::Value textOf(PDEControlTableRef table, int32_t id) {
    std::string* text = PDEControlDataGetEditTextString(PDEControlDataGetByID(table, id));
    return cf::Value::string(text ? *text : std::string());
}

void setText(PDEControlTableRef table, int32_t id, const cf::Value& text) {
    PDEControlDataSetStringValue(PDEControlDataGetByID(table, id), text);
}

void enable(PDEControlTableRef table, int32_t id, bool on) { PDEControlDataSetEnabled(PDEControlDataGetByID(table, id), on); }

}  // namespace

// Ties ids, outlets and setting keys together and creates mCTLtableRef, through which the other
// methods find their controls; it therefore has to run before them. A null key marks a control
// that stands for no setting, and the row with id 0 ends the table.
void PopupDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {kAuthenticationCheck, oAuthenticationCheck, kControlKindCheckBox, "ZRAuthentication"},
        {kAuthenticationGroup, oAuthenticationGroup, kControlKindGroupBox, nullptr},
        {kUserTypeList, oUserTypeList, kControlKindRadioGroup, "UserType"},
        {kUserNameLabel, oUserNameLabelText, kControlKindStaticText, nullptr},
        {kUserNameEdit, oUserNameEditText, kControlKindEditText, "UserName"},
        {kUserKeyLabel, oUserKeyLabelText, kControlKindStaticText, nullptr},
        {kUserKeyEdit, oUserKeyEditText, kControlKindEditText, "UserKey"},
        {kServerButton, oServerButton, kControlKindPushButton, nullptr},
        {kAccountTrackCheck, oAccountTrackCheck, kControlKindCheckBox, "ZRSection"},
        {kAccountTrackGroup, oAccountTrackGroup, kControlKindGroupBox, nullptr},
        {kSectionNameLabel, oSectionNameLabelText, kControlKindStaticText, nullptr},
        {kSectionNameEdit, oSectionNameEditText, kControlKindEditText, "SectionName"},
        {kSectionKeyLabel, oSectionKeyLabelText, kControlKindStaticText, nullptr},
        {kSectionKeyEdit, oSectionKeyEditText, kControlKindEditText, "SectionKey"},
        {13520, oHintIcon, kControlKindIcon, nullptr},
        {13020, oHintText, kControlKindStaticText, nullptr},
        {9203, oHelpButton, kControlKindPushButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOK, kCancel);
    const std::pair<int32_t, ControlTextInfo> rules[] = {{kUserNameEdit, kUserNameRule},
                                                         {kUserKeyEdit, kUserKeyRule},
                                                         {kSectionNameEdit, kSectionNameRule},
                                                         {kSectionKeyEdit, kSectionKeyRule}};
    for (const auto& [id, rule] : rules)
        if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id)) PDEControlDataSetTextInfo(d, rule);
}

// Prepares the dialog for a given plug-in context. A null context is allowed: the session is then
// null and neither part is hidden.
void PopupDlg1M::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    DrawOutputIconArgument(session, oAuthenticationIcon, 6);
    DrawOutputIconArgument(session, oAccountTrackIcon, 7);
    const cf::Value nickname = CreateNickNameCFStringFromPPDArgument(session);
    if (const std::string* text = nickname.asString()) title = *text;
    // A part whose box the pane does not offer is not shown here either.
    if (mOutputInfo && mOutputInfo->cMainAuthCheckBox && !PDEControlDataInitEnable(mOutputInfo->cMainAuthCheckBox))
        for (int32_t id : {kAuthenticationCheck, kAuthenticationGroup})
            PDEControlDataSetHidden(PDEControlDataGetByID(mCTLtableRef, id), true);
    if (mOutputInfo && mOutputInfo->cMainAccountCheckBox && !PDEControlDataInitEnable(mOutputInfo->cMainAccountCheckBox))
        for (int32_t id : {kAccountTrackCheck, kAccountTrackGroup})
            PDEControlDataSetHidden(PDEControlDataGetByID(mCTLtableRef, id), true);
    // Offers the login name as the default for the user name field; CMPostUIUpdate puts the
    // defaults back under certificate simple authentication.
    SpCTLSetDefaultString(kUserNameEdit, cf::Value::string(UtilOutput_LoginName()));
}

// Keeps the window for the server button. Other kinds are ignored, and without a window the button
// does nothing.
void PopupDlg1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "ServerSet") oServerSetDlg = window;
}

// Takes a value out of the job and remembers it, so that Cancel can put it back. A key the ticket
// does not hold is not recorded, and Cancel will not create it.
void PopupDlg1M::removeFromTicket(const char* key) {
    PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(mOutputInfo ? mOutputInfo->ZRSession : nullptr);
    cf::Value value;
    if (!ZRDictionaryGetValueIfPresent(ticket, key, &value)) return;
    mRemovedTicketValues.emplace_back(key, value);
    ZRDictionaryRemoveValue(ticket, key);
}

// Decides what the user has to type this time. A part that is off loses its values in fields and
// ticket; a part with its pop-up on keeps the name but must have the key typed again; a part that
// is on without a pop-up keeps both.
void PopupDlg1M::CMWillShow() {
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    // Drops what an earlier showing may have left, so Cancel restores only what this opening
    // removes.
    mRemovedTicketValues.clear();
    // The copies must be taken before the clearing below, or Cancel would restore empty fields.
    mUserNameEditText_BK = textOf(mCTLtableRef, kUserNameEdit);
    mSectionNameEditText_BK = textOf(mCTLtableRef, kSectionNameEdit);
    mUserKeyEditText_BK = textOf(mCTLtableRef, kUserKeyEdit);
    mSectionKeyEditText_BK = textOf(mCTLtableRef, kSectionKeyEdit);
    const bool popupAuth = IsPopupAuthenticationEnableArgument(session);
    const bool popupAccount = IsPopupAccountTrackEnableArgument(session);
    PDEControlDataRef authBox = PDEControlDataGetByID(mCTLtableRef, kAuthenticationCheck);
    PDEControlDataRef accountBox = PDEControlDataGetByID(mCTLtableRef, kAccountTrackCheck);
    // The administrator's pop-up setting ticks the box itself. This has to come before authOn and
    // accountOn are read, since both are taken from the boxes.
    if (popupAuth) PDEControlDataSetIntValue(authBox, 1, 0);
    if (popupAccount) PDEControlDataSetIntValue(accountBox, 1, 0);

    const bool authOn = PDEControlDataGetIntValue(authBox, 1) == 1;
    if (authOn && popupAuth) {
        removeFromTicket("UserKey");
        setText(mCTLtableRef, kUserKeyEdit, cf::Value::string(""));
    } else if (!authOn) {
        for (const char* key : {"UserType", "UserName", "UserKey"}) removeFromTicket(key);
        PDEControlDataSetIntValue(PDEControlDataGetByID(mCTLtableRef, kUserTypeList), 0, 0);
        setText(mCTLtableRef, kUserNameEdit, cf::Value::string(""));
        setText(mCTLtableRef, kUserKeyEdit, cf::Value::string(""));
    }
    DrawOutputIconArgument(session, oAuthenticationIcon, authOn ? 6 : 8);

    const bool accountOn = PDEControlDataGetIntValue(accountBox, 1) == 1;
    if (accountOn && popupAccount) {
        removeFromTicket("SectionKey");
        setText(mCTLtableRef, kSectionKeyEdit, cf::Value::string(""));
    } else if (!accountOn) {
        for (const char* key : {"SectionName", "SectionKey"}) removeFromTicket(key);
        setText(mCTLtableRef, kSectionNameEdit, cf::Value::string(""));
        setText(mCTLtableRef, kSectionKeyEdit, cf::Value::string(""));
    }
    DrawOutputIconArgument(session, oAccountTrackIcon, accountOn ? 7 : 9);

    // At most one field gets the focus. The user key comes first; the section key is considered
    // only when that test fails, so with both pop-ups on the cursor starts in the user key if the
    // user type's state is 1.
    if (popupAuth && oUserTypeList && oUserTypeList->state == 1)
        SpMakeFirstResponder(this, kUserKeyEdit);
    else if (popupAccount)
        SpMakeFirstResponder(this, kSectionKeyEdit);
}

// The two check boxes show what applies but cannot be changed here, so both are disabled on each
// update. The fields below a box that is off are disabled too. Apart from the certificate case
// nothing is enabled here, so greying set elsewhere stays in force.
void PopupDlg1M::CMPostUIUpdate() {
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    enable(mCTLtableRef, kAuthenticationCheck, false);
    if (PDEControlDataGetIntValue(PDEControlDataGetByID(mCTLtableRef, kAuthenticationCheck), 1) != 1)
        for (int32_t id : {kUserTypeList, kUserNameLabel, kUserNameEdit, kUserKeyLabel, kUserKeyEdit, kServerButton})
            enable(mCTLtableRef, id, false);
    enable(mCTLtableRef, kAccountTrackCheck, false);
    if (PDEControlDataGetIntValue(PDEControlDataGetByID(mCTLtableRef, kAccountTrackCheck), 1) != 1)
        for (int32_t id : {kSectionNameLabel, kSectionNameEdit, kSectionKeyLabel, kSectionKeyEdit})
            enable(mCTLtableRef, id, false);
    if (!IsCertSimpleAuthReqEnableArgument(session)) return;
    for (int32_t id : {kUserNameEdit, kUserKeyEdit}) {
        PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id);
        // The field is enabled just while its default is set and then returns to its earlier
        // state, so a greyed field stays grey.
        bool wasEnabled = PDEControlDataIsEnabled(d);
        PDEControlDataSetEnabled(d, true);
        PDEControlDataSetDefault(d);
        PDEControlDataSetEnabled(d, wasEnabled);
    }
}

// OK and Cancel are handled by the shared helper, which passes on the answer of mEventOK_Cancel
// for OK; the server button is reached only when the helper did not take the event.
void PopupDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (pde::ActOnDialogButton(
            *this, controlID, {kOK, kCancel}, [this] { return mEventOK_Cancel(true); },
            [this] { mEventOK_Cancel(false); }))
        return;
    if (controlID == kServerButton && oServerSetDlg) oServerSetDlg->willShow(this, false);
}

// Returns false when OK is refused because a field or the user type is not acceptable; nothing is
// recorded then and the removed ticket values stay remembered. Cancel returns true in each case,
// after restoring fields and ticket.
bool PopupDlg1M::mEventOK_Cancel(bool ok) {
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    SpClearFirstResponder(this);
    if (ok) {
        // True means that OK must stop. The control's setting is updated before it is checked, and
        // a field that fails gets the focus. A field without a row also counts as refused. The
        // calls are joined with ||, so checking ends at the first field that fails.
        auto refused = [this](int32_t id, const char* label) {
            PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id);
            if (!d) return true;
            PDEControlDataUpdateSetting(d);
            if (SpValidateEdit(id, cf::Value::string(label), cf::Value())) return false;
            SpMakeFirstResponder(this, id);
            return true;
        };
        // The job ticket decides which parts are checked. Name and key are needed for a "Private"
        // user alone; a "Public" one passes without them, and a user type without a value refuses
        // OK.
        if (IsMainAuthenticationEnableArgument(session)) {
            cf::Value type = SpCTLKeyValue(kUserTypeList, false);
            if (type.isNull()) return false;
            if (CFStringEqualTo(type, cf::Value::string("Private"), 0) &&
                (refused(kUserNameEdit, "Authentic1M_UserName") || refused(kUserKeyEdit, "Authentic1M_UserKey")))
                return false;
        }
        if (IsMainAccountTrackEnableArgument(session) &&
            (refused(kSectionNameEdit, "Account1M_SectionName") || refused(kSectionKeyEdit, "Account1M_SectionKey")))
            return false;
    } else {
        setText(mCTLtableRef, kUserNameEdit, mUserNameEditText_BK);
        setText(mCTLtableRef, kSectionNameEdit, mSectionNameEditText_BK);
        setText(mCTLtableRef, kUserKeyEdit, mUserKeyEditText_BK);
        setText(mCTLtableRef, kSectionKeyEdit, mSectionKeyEditText_BK);
        // What the opening took out of the job comes back with the fields.
        PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(session);
        for (const auto& [key, value] : mRemovedTicketValues) ZRDictionarySetValue(ticket, key, value);
    }
    mRemovedTicketValues.clear();
    // Tells the save step how the dialog ended: after 0, CMIsCommomSaveJobTicket answers false and
    // CMSaveValues writes nothing.
    if (mOutputInfo) mOutputInfo->popResult = ok ? 1 : 0;
    return true;
}

const ConstraintRule* PopupDlg1M::CMCstTableSOLID() { return cstDefinitionPopup1M; }

// What is typed here is never kept as a preference, so the flag is cleared as well for callers
// that read it instead of the result.
bool PopupDlg1M::CMIsSavePreference(uint8_t* flag) {
    if (flag) *flag = 0;
    return false;
}

// Values come from the job ticket but not from a preset.
bool PopupDlg1M::CMIsLoadJobTicket(PMPrintSettings, bool preset) { return !preset; }

bool PopupDlg1M::CMIsCommomSaveJobTicket() { return mOutputInfo && mOutputInfo->popResult; }

// Fills the four text fields through the shared helper. A key absent from the settings leaves its
// field alone, and a field without a row passes a null outlet, which the helper skips.
int32_t PopupDlg1M::CMLoadValues(PMPrintSettings settings, int32_t, bool) {
    for (const auto& [id, key] :
         {std::pair{kUserNameEdit, "UserName"}, std::pair{kUserKeyEdit, "UserKey"},
          std::pair{kSectionNameEdit, "SectionName"}, std::pair{kSectionKeyEdit, "SectionKey"}}) {
        PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id);
        UtilOutput_loadDictEditText(this, settings, {d ? d->control : nullptr, key, d});
    }
    return 0;
}

// Ignores the dictionary and container it is given and writes to the session's own job ticket, and
// only after OK or while popResult still holds the 1 set in CMShouldPrint.
int32_t PopupDlg1M::CMSaveValues(PMPrintSettings, int32_t) {
    if (!mOutputInfo || mOutputInfo->popResult == 0) return 0;
    ZRSession session = mOutputInfo->ZRSession;
    if (PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(session)) {
        auto store = [&](const char* key, int32_t id) {
            MyTicketSetKeyValueArgument(ticket, kContainerJobTicket, key, textOf(mCTLtableRef, id), true, session);
        };
        // A part is stored when the administrator wants its pop-up or the job itself uses it. If
        // neither holds, the ticket's entries are left untouched.
        if (IsPopupAuthenticationEnableArgument(session) || IsMainAuthenticationEnableArgument(session)) {
            store("UserName", kUserNameEdit);
            store("UserKey", kUserKeyEdit);
        }
        if (IsPopupAccountTrackEnableArgument(session) || IsMainAccountTrackEnableArgument(session)) {
            store("SectionName", kSectionNameEdit);
            store("SectionKey", kSectionKeyEdit);
        }
    }
    // The answer is used up by one save: a second call finds 0 and returns at once, so the fields
    // are not written again until the dialog has been shown anew.
    mOutputInfo->popResult = 0;
    return 0;
}
