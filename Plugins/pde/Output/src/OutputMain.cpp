/*
 * Runs the Output pane: it ties control IDs to setting keys, opens the sub-dialog a choice calls
 * for, and keeps the authentication and account-track boxes in line with the session's server and
 * pop-up settings. One key table serves the pane and its sub-dialogs, and a context block carries
 * shared state such as onOKFlag between them. CMMakeCTLtable has to run before CMInitialize, which
 * looks two boxes up and publishes them in the block. A user's action goes through CMActEvent to a
 * dialog, whose answer decides whether the choice stands or is put back. Loading goes through
 * CMPreUIUpdate, which forces box values, while CMUIUpdate enables or disables the same boxes.
 */
#include "OutputMain.h"
#include "output/OutputUtil.h"
#include "common/CFUtilities.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

namespace {

// These lists feed the third column of the key table. Most hold the single ID just below the row's
// own: 1001 goes with 1002, and is the static text registered next to the method list.
constexpr int32_t kRelatedMethod[] = {1001};
constexpr int32_t kRelated5006[] = {5006};
constexpr int32_t kRelated9002[] = {9002};
constexpr int32_t kRelated9004[] = {9004};
constexpr int32_t kRelated9700[] = {9700};
constexpr int32_t kRelated9703[] = {9703};
constexpr int32_t kRelated9705[] = {9705};
constexpr int32_t kRelated9707[] = {9707};
constexpr int32_t kRelated9720[] = {9720};
constexpr int32_t kRelated18001[] = {18001};
constexpr int32_t kRelated18003[] = {18003};
constexpr int32_t kRelated18006[] = {18006};
constexpr int32_t kRelated18008[] = {18008};
constexpr int32_t kRelated18010[] = {18010};
constexpr int32_t kRelated18012[] = {18012};
constexpr int32_t kRelated17005[] = {17005};
constexpr int32_t kRelated17013[] = {17013};
constexpr int32_t kRelated17065[] = {17065};
constexpr int32_t kRelated13004[] = {13004};
constexpr int32_t kRelated13006[] = {13006};
constexpr int32_t kRelated14001[] = {14001};
constexpr int32_t kRelated14011[] = {14011};
constexpr int32_t kRelated15001[] = {15001};
// This list and the next are named after the row that uses them, not after their content. Row
// 15012 relates to 15011 and 15013 to 15018, seven IDs without its own; row 15030 has the same
// ones less 15011, which makes six.
constexpr int32_t kRelated15012[] = {15011, 15013, 15014, 15015, 15016, 15017, 15018};
constexpr int32_t kRelated15030[] = {15013, 15014, 15015, 15016, 15017, 15018};

// std::size needs the array itself, so the count is taken before ids decays to a pointer.
// kRelated15012 becomes {7, ids} and a one-entry list {1, ids}; the count follows when an ID is
// added.
#define RELATED(ids) (_ST_RELATED_ID{static_cast<int32_t>(std::size(ids)), ids})
// Named objects rather than temporaries, because the key table rows store their addresses.
constexpr _ST_RELATED_ID kMethod = RELATED(kRelatedMethod);
constexpr _ST_RELATED_ID k5006 = RELATED(kRelated5006);
constexpr _ST_RELATED_ID k9002 = RELATED(kRelated9002);
constexpr _ST_RELATED_ID k9004 = RELATED(kRelated9004);
constexpr _ST_RELATED_ID k9700 = RELATED(kRelated9700);
constexpr _ST_RELATED_ID k9703 = RELATED(kRelated9703);
constexpr _ST_RELATED_ID k9705 = RELATED(kRelated9705);
constexpr _ST_RELATED_ID k9707 = RELATED(kRelated9707);
constexpr _ST_RELATED_ID k9720 = RELATED(kRelated9720);
constexpr _ST_RELATED_ID k18001 = RELATED(kRelated18001);
constexpr _ST_RELATED_ID k18003 = RELATED(kRelated18003);
constexpr _ST_RELATED_ID k18006 = RELATED(kRelated18006);
constexpr _ST_RELATED_ID k18008 = RELATED(kRelated18008);
constexpr _ST_RELATED_ID k18010 = RELATED(kRelated18010);
constexpr _ST_RELATED_ID k18012 = RELATED(kRelated18012);
constexpr _ST_RELATED_ID k17005 = RELATED(kRelated17005);
constexpr _ST_RELATED_ID k17013 = RELATED(kRelated17013);
constexpr _ST_RELATED_ID k17065 = RELATED(kRelated17065);
constexpr _ST_RELATED_ID k13004 = RELATED(kRelated13004);
constexpr _ST_RELATED_ID k13006 = RELATED(kRelated13006);
constexpr _ST_RELATED_ID k14001 = RELATED(kRelated14001);
constexpr _ST_RELATED_ID k14011 = RELATED(kRelated14011);
constexpr _ST_RELATED_ID k15001 = RELATED(kRelated15001);
constexpr _ST_RELATED_ID k15012 = RELATED(kRelated15012);
constexpr _ST_RELATED_ID k15030 = RELATED(kRelated15030);
#undef RELATED

// Every key an Output view binds, grouped by the dialog whose IDs it uses.
constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTableOutputMain1MP[] = {
    // pane
    {"OutputMethod", 1002, &kMethod}, {"SendEMail", 1003, nullptr}, {"ZRAuthentication", 1004, nullptr},
    {"ZRSection", 1005, nullptr}, {"Offset", 1006, nullptr}, {"ZRCollate", 1007, nullptr},
    // secure print 1M
    {"SecureSaveConfig", 4005, nullptr}, {"SecureDoNotShowDialog", 4006, nullptr}, {"SecureKey", 4004, nullptr},
    // secure print 1P
    {"SecureKey", 5002, &k5006}, {"SecureHidePass", 5003, nullptr}, {"SecureSaveConfig", 5004, nullptr},
    {"SecureDoNotShowDialog", 5007, nullptr},
    // secure print 2M
    {"SecureSaveConfig", 16005, nullptr}, {"SecureKey", 16004, nullptr},
    // account track 1M
    {"SectionName", 10002, nullptr}, {"SectionKey", 10004, nullptr}, {"SectionSaveConfig", 10005, nullptr},
    {"SectionDoNotShowDialog", 10007, nullptr},
    // account track IDs 11002-11006
    {"SectionNumber", 11002, nullptr}, {"SectionSaveConfig", 11004, nullptr},
    {"SectionDoNotShowDialog", 11006, nullptr},
    // authentication 1M
    {"UserType", 9001, nullptr}, {"UserName", 9003, &k9002}, {"UserKey", 9005, &k9004},
    {"UserSaveConfig", 9006, nullptr}, {"UserDoNotShowDialog", 9008, nullptr},
    // intermediate server 1M
    {"NameServerName", 9701, &k9700}, {"NameServerPublic", 9702, nullptr}, {"NameServerUserName", 9704, &k9703},
    {"NameServerPassword", 9706, &k9705}, {"NameServerProjectCode", 9708, &k9707},
    {"NameServerProjectPassword", 9721, &k9720},
    // intermediate server 3M
    {"NameCertServerType", 18002, &k18001}, {"NameServerName", 18004, &k18003}, {"NameServerPublic", 18005, nullptr},
    {"NameServerUserName", 18007, &k18006}, {"NameServerPassword", 18009, &k18008},
    {"NameServerProjectCode", 18011, &k18010}, {"NameServerProjectPassword", 18013, &k18012},
    // job name 1P
    {"JobName", 8003, nullptr}, {"JobNameType", 8002, nullptr}, {"JobNameSaveConfig", 8004, nullptr},
    // e-mail
    {"EmailAddress", 6002, nullptr}, {"EmailSaveConfig", 6003, nullptr}, {"EmailDoNotShowDialog", 6005, nullptr},
    // user box
    {"BoxName", 7002, nullptr}, {"BoxNumber", 7004, nullptr}, {"BoxSaveConfig", 7005, nullptr},
    {"BoxDoNotShowDialog", 7006, nullptr},
    // administrator 1M
    {"PopupAuthentication", 12003, nullptr}, {"PopupAccountTrack", 12004, nullptr},
    {"PopupSecurePrint", 12005, nullptr}, {"CertSimpleAuthReq", 12007, nullptr},
    // administrator 2M
    {"PopupAuthentication", 12003, nullptr}, {"PopupAccountTrack", 12004, nullptr},
    {"CustomAESEnable", 12012, nullptr}, {"CustomAESKeyInfo", 12013, nullptr}, {"NameServerEnable", 12017, nullptr},
    {"PopupSecurePrint", 12005, nullptr}, {"CertSimpleAuthReq", 12007, nullptr},
    // administrator 3M
    {"PopupAuthentication", 12003, nullptr}, {"PopupAccountTrack", 12004, nullptr},
    {"CustomAESEnable", 12012, nullptr}, {"CustomAESKeyInfo", 12013, nullptr}, {"PopupSecurePrint", 12005, nullptr},
    {"CertSimpleAuthReq", 12007, nullptr},
    // administrator 4M
    {"PopupAuthentication", 17003, nullptr}, {"PopupAccountTrack", 17004, nullptr},
    {"NameServerEnable", 17006, &k17005}, {"PopupSecurePrint", 17012, nullptr}, {"PopupSecureMode", 17014, &k17013},
    {"CustomAESEnable", 17022, nullptr}, {"CustomAESKeyInfo", 17023, nullptr}, {"CertSimpleAuthReq", 17007, nullptr},
    // administrator 5M
    {"PopupAuthentication", 17053, nullptr}, {"PopupAccountTrack", 17054, nullptr},
    {"NameServerEnable", 17062, &k17065}, {"CustomAESEnable", 17057, nullptr}, {"CustomAESKeyInfo", 17058, nullptr},
    {"CertSimpleAuthReq", 17055, nullptr},
    // print-time pop-up
    {"UserType", 13003, nullptr}, {"UserName", 13005, &k13004}, {"UserKey", 13007, &k13006},
    {"SectionName", 13014, nullptr}, {"SectionKey", 13016, nullptr},
    // server set 1M
    {"CertServerType", 14002, &k14001}, {"CertServerNum", 14012, &k14011},
    // server-set IDs 15001-15030
    {"CertServerType", 15002, &k15001}, {"CertServerNum", 15012, &k15012}, {"CertServerNames", 15030, &k15030},
    {"", 0, nullptr},
};

// Counts the rows up to and including the terminator, which is the first row whose controlID is 0.
// A table without that row has no valid count.
constexpr int32_t rowCount(const _KEYTABLE_UICST_PPD* table) {
    // Starting at one makes the terminator part of the result: a table holding nothing else gives
    // 1, and 91 keys plus the terminator give 92.
    int32_t n = 1;
    while (table[n - 1].controlID != 0) ++n;
    return n;
}
// Adding or dropping a row means changing this number. As rowCount runs at compile time here, a
// lost terminator also stops the build, since reading past the array is not a constant expression.
static_assert(rowCount(SetupPPDKeyTableOutputMain1MP) == 92);

// The pane's controls; an icon shares the ID of its control.
enum : int32_t {
    // The key table spells 1002 to 1007 as plain numbers, so a change here has to be made there
    // too.
    kMethodList = 1002,
    kSendEmailBox = 1003,
    kAuthenticationBox = 1004,
    kAccountTrackBox = 1005,
    kOffsetBox = 1006,
    kCollateBox = 1007,
    kJobNameLine = 1099,  // a summary line only: the job-name dialog's
    // Has no row in the key table; CMActEvent only uses it to open the detail dialog.
    kDetailSetButton = 1201,
};

// A zero ID ends the table. The four rows with 1 in the last column are the ones for which
// CMSummary has a case that can add a sub-dialog's lines.
constexpr _SummaryKeyTable kOutputSummaryTable[] = {
    {kCollateBox, "Output_Collate", 0},
    {kOffsetBox, "Output_Offset", 0},
    {kMethodList, "Output_OutputMethod", 1},
    {kSendEmailBox, "Output_Email", 0},
    {kAuthenticationBox, "Output_Authentication", 1},
    {kAccountTrackBox, "Output_AccountTrack", 1},
    {kJobNameLine, "JobName1P_JobName", 1},
    {0, nullptr, 0},
};

// With the intermediate server on, authentication is on and account track off.
constexpr ConstraintItem kNameServerOn[] = {
    {"NameServerEnable", "True", 1, kCstOpEqual},
    {"", "", -1, kCstTerminator},
};
// Shared by both rules below, so the forced boxes are also greyed out.
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
// Two rules and an end row. When NameServerEnable is True, the first sets ZRAuthentication to True
// and the second sets ZRSection to False. CMPreUIUpdate and CMUIUpdate apply the same policy in
// code, so change them together.
#define OUTPUT_MAIN_RULES                                                                                          \
    {kCstKindControl, 0, 1, kNameServerOn, 0, nullptr, {"ZRAuthentication", "True", 1, kCstOpSetValue},            \
     {"ZRAuthentication", "True", 1, kCstOpSetValue}, 1, kGrayOut},                                                \
        {kCstKindControl, 0, 1, kNameServerOn, 0, nullptr, {"ZRSection", "False", 0, kCstOpSetValue},              \
         {"ZRSection", "False", 0, kCstOpSetValue}, 1, kGrayOut},                                                  \
    {                                                                                                              \
        kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator}, {"", "", -1, kCstTerminator}, 0,     \
            nullptr                                                                                                \
    }
// Both variants expand the same macro and so have equal rules. A rule for one variant only must
// stand before the macro in its array, because the macro closes with the end row.
constexpr ConstraintRule cstDefinitionOutputMain1M[] = {OUTPUT_MAIN_RULES};
constexpr ConstraintRule cstDefinitionOutputMain1P[] = {OUTPUT_MAIN_RULES};
#undef OUTPUT_MAIN_RULES

// Asks the session's job ticket, whereas the event handlers ask SpCTLKeyValue for the control's
// value. The two can differ while a choice is still pending in a dialog.
bool ticketIs(ZRSession session, const char* key, const char* value) {
    return CoreJobTicketValueCompareArgument(key, cf::Value::string(value), session);
}

// Reads a yes/no setting from the user's plist. The owner stays in scope for the whole read, so
// the dictionary is held while its value is looked up.
bool userPListFlag(ZRSession session, const char* key) {
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    std::optional<bool> b = ZRDictionaryGetValue(user.get(), key).asBoolean();
    // An empty optional counts as false, just like a stored false, and it must be tested before it
    // is dereferenced.
    return b && *b;
}

// A value that holds no string is unequal; the asString test keeps such a value from reaching
// CFStringEqualTo.
bool equalsIgnoringCase(const cf::Value& value, const char* text) {
    return value.asString() && CFStringEqualTo(value, cf::Value::string(text), 0);
}

}  // namespace

// The one source of the table for the pane and its dialogs. The optional count includes the
// terminator, so it is 92. A key may occur under several IDs, as SecureKey does under 4004, 5002
// and 16004, so a key alone does not identify a control; an ID that is repeated, such as 12003,
// has the same key each time.
const _KEYTABLE_UICST_PPD* OutputPPDKeyTable(int32_t* count) {
    if (count) *count = rowCount(SetupPPDKeyTableOutputMain1MP);
    return SetupPPDKeyTableOutputMain1MP;
}

cf::Value OutputMain1MP::CMPanelName_UnLocalizedKey() { return cf::Value::string("Output_Title"); }

const _KEYTABLE_UICST_PPD* OutputMain1MP::CMPPDKeyTable(int32_t* count) { return OutputPPDKeyTable(count); }

// The printer type is asked for on each call and not cached. True selects the 1P table, false the
// 1M table.
const ConstraintRule* OutputMain1MP::CMCstTableSOLID() {
    return bJudgementPrinterTypeByAccountTrackArgument(mZRSession) ? cstDefinitionOutputMain1P
                                                                  : cstDefinitionOutputMain1M;
}

const _SummaryKeyTable* OutputMain1MP::CMSummaryTable() { return kOutputSummaryTable; }

// Where two rows share an ID, the control comes first and carries the setting key, and its icon
// follows with a null key. The zero ID ends the list.
void OutputMain1MP::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {kMethodList, oOutMethodChoiceList, kControlKindPopupButton, "OutputMethod"},
        {kMethodList, oOutMethodChoiceIcon, kControlKindIcon, nullptr},
        {1001, oOutMethodCheckBox, kControlKindStaticText, nullptr},
        {1501, oOutMethodIcon, kControlKindIcon, nullptr},
        {kSendEmailBox, oSendEmailCheckBox, kControlKindCheckBox, "SendEMail"},
        {kSendEmailBox, oSendEmailIcon, kControlKindIcon, nullptr},
        {kAuthenticationBox, oAuthenticateCheckBox, kControlKindCheckBox, "ZRAuthentication"},
        {kAuthenticationBox, oAuthenticateIcon, kControlKindIcon, nullptr},
        {kAccountTrackBox, oAccountTrackCheckBox, kControlKindCheckBox, "ZRSection"},
        {kAccountTrackBox, oAccountTrackIcon, kControlKindIcon, nullptr},
        {kOffsetBox, oOffsetCheckBox, kControlKindCheckBox, "Offset"},
        {kOffsetBox, oOffsetIcon, kControlKindIcon, nullptr},
        {kCollateBox, oCollateCheckBox, kControlKindCheckBox, "ZRCollate"},
        {kCollateBox, oCollateIcon, kControlKindIcon, nullptr},
        {kDetailSetButton, oDetailSetButton, kControlKindPushButton, "DetailSettings"},
        {0, nullptr, 0, nullptr},
    };
    // The array above is local, so this result is what remains. Lookups by ID and the row search
    // in mEventCheckBox depend on it.
    mCTLtableRef = SpInitControls(table);
}

// Accepts a null context: the session is then null as well and nothing is published.
void OutputMain1MP::CMInitialize(void* context) {
    mOutputInfo = static_cast<_OutputPluginContextBlock*>(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    if (!mOutputInfo) return;
    // Published so that code holding only the context block can reach the two boxes. The lookups
    // go through mCTLtableRef, hence the need for CMMakeCTLtable first.
    mOutputInfo->cMainAuthCheckBox = PDEControlDataGetByID(mCTLtableRef, kAuthenticationBox);
    mOutputInfo->cMainAccountCheckBox = PDEControlDataGetByID(mCTLtableRef, kAccountTrackBox);
}

// Stores a sub-dialog by its kind; an unknown kind is ignored and a null window clears the entry.
// Call it after CMInitialize, because the copies for the context block are skipped while
// mOutputInfo is null.
void OutputMain1MP::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "SecurePrint") {
        oSecurePrintDlg = window;
        if (mOutputInfo) mOutputInfo->oSecurePrint = window;
    } else if (kind == "StoreInBox") {
        oStoreInBoxDlg = window;
    } else if (kind == "SendEmail") {
        oSendEmailDlg = window;
    } else if (kind == "Authentication") {
        oAuthenticationDlg = window;
    } else if (kind == "ServerSet") {
        oServerSetDlg = window;
    } else if (kind == "AccountTrack") {
        oAccountTrackDlg = window;
    } else if (kind == "Admin") {
        oAdminDlg = window;
    } else if (kind == "JobName") {
        oJobNameDlg = window;
    } else if (kind == "DetailSet") {
        oOutputDetailSetDlg = window;
    } else if (kind == "NameServer") {
        oNameServerDlg = window;
        if (mOutputInfo) {
            mOutputInfo->oIntermediate = window;
            // Raises the flag when the window is the one the block holds as oIntermediate2M. The
            // null test keeps a null window from matching an oIntermediate2M that is null too.
            if (window && window == mOutputInfo->oIntermediate2M) mOutputInfo->isDinamicMidSrv = 1;
        }
    } else if (kind == "Popup") {
        // The pane has no member for this kind, so the context block is the only place it is kept.
        if (mOutputInfo) mOutputInfo->oPopup = window;
    }
}

// Does nothing when there is no context block or no detail view in it.
void OutputMain1MP::reloadDetailView() {
    if (mOutputInfo && mOutputInfo->ViewInfo.DetailView) mOutputInfo->ViewInfo.DetailView->CMReloadView();
}

void OutputMain1MP::CMWillShow() { reloadDetailView(); }

// Forces a box and carries the value into the ticket. If the control is not in the table, the
// ticket is left alone as well.
void OutputMain1MP::setBoxAndTicket(int32_t controlID, bool on) {
    PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, controlID);
    if (!box) return;
    // The control comes first: SpCTLUpdateTicket gets only the ID, so the new value has to be in
    // the control by then.
    PDEControlDataSetIntValue(box, on ? 1 : 0, 0);
    SpCTLUpdateTicket(controlID);
}

// Forces the boxes that the settings dictate. The server setting wins over both pop-up settings;
// without it, a pop-up setting can only switch its box on, and a setting that is off leaves the
// user's choice as it was.
void OutputMain1MP::CMPreUIUpdate() {
    if (IsNameServerEnableArgument(mZRSession)) {
        setBoxAndTicket(kAuthenticationBox, true);
        setBoxAndTicket(kAccountTrackBox, false);
        // Without this return, an enabled account-track pop-up would tick the box that was just
        // cleared, against the rule that the server switches account track off.
        return;
    }
    if (IsPopupAuthenticationEnableArgument(mZRSession)) setBoxAndTicket(kAuthenticationBox, true);
    if (IsPopupAccountTrackEnableArgument(mZRSession)) setBoxAndTicket(kAccountTrackBox, true);
}

// Locks the boxes that CMPreUIUpdate forces, without touching their values. With the server on,
// both are disabled; otherwise each stays enabled unless its own pop-up setting is on. For
// example, with only the authentication pop-up on, authentication is locked and account track
// stays free.
void OutputMain1MP::CMUIUpdate(bool) {
    PDEControlDataRef auth = PDEControlDataGetByID(mCTLtableRef, kAuthenticationBox);
    PDEControlDataRef account = PDEControlDataGetByID(mCTLtableRef, kAccountTrackBox);
    if (IsNameServerEnableArgument(mZRSession)) {
        PDEControlDataSetEnabled(auth, false);
        PDEControlDataSetEnabled(account, false);
        return;
    }
    PDEControlDataSetEnabled(auth, !IsPopupAuthenticationEnableArgument(mZRSession));
    PDEControlDataSetEnabled(account, !IsPopupAccountTrackEnableArgument(mZRSession));
}

// Reads nothing from its arguments; it applies the forced boxes again and reports 0.
int32_t OutputMain1MP::CMLoadValues(PMPrintSettings, int32_t, bool) {
    CMPreUIUpdate();
    return 0;
}

// Writes the fixed value Public for UserPublicKey, and only into the job ticket. Other containers
// get nothing, and the return value is 0 in both cases.
int32_t OutputMain1MP::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (container == kContainerJobTicket)
        MyTicketSetKeyValueArgument(settings, container, "UserPublicKey", cf::Value::string("Public"), true,
                                    mZRSession);
    return 0;
}

// Tells whether a control's value may be loaded from a preset. Past the null test every path
// writes *ifLoad. Authentication and account track follow the user's own save flags, and controls
// not named here are always allowed.
void OutputMain1MP::CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) {
    if (!ifLoad) return;
    switch (controlID) {
    case kAccountTrackBox:
        *ifLoad = userPListFlag(mZRSession, "SectionSaveConfig");
        return;
    case kAuthenticationBox:
        *ifLoad = userPListFlag(mZRSession, "UserSaveConfig");
        return;
    // The flag depends on the method the ticket holds now. With Secure and SecureSaveConfig
    // missing or false, the answer is false; Store and StorePrint share BoxSaveConfig, and other
    // methods have no dialog data to hold back.
    case kMethodList:
        if (ticketIs(mZRSession, "OutputMethod", "Secure"))
            *ifLoad = userPListFlag(mZRSession, "SecureSaveConfig");
        else if (ticketIs(mZRSession, "OutputMethod", "Store") || ticketIs(mZRSession, "OutputMethod", "StorePrint"))
            *ifLoad = userPListFlag(mZRSession, "BoxSaveConfig");
        else
            *ifLoad = true;
        return;
    default:
        *ifLoad = true;
    }
}

// Sends an event to the dialog that belongs to the control. Offset and collate have no dialog, so
// they take the default branch and return without a reload of the detail view.
void OutputMain1MP::CMActEvent(pde::Control* sender, int32_t controlID, bool*) {
    switch (controlID) {
    case kMethodList:
        mEventMethodChoiceList(sender);
        break;
    case kSendEmailBox:
        mEventCheckBox(oSendEmailCheckBox, oSendEmailDlg);
        break;
    case kAuthenticationBox:
        mEventCheckBox(oAuthenticateCheckBox, oAuthenticationDlg);
        break;
    case kAccountTrackBox:
        mEventCheckBox(oAccountTrackCheckBox, oAccountTrackDlg);
        break;
    case kDetailSetButton:
        // The result is not used: this dialog has no choice on the pane to put back.
        if (oOutputDetailSetDlg) oOutputDetailSetDlg->willShow(nullptr, false);
        break;
    default:
        return;
    }
    // Comes after the dialog call has returned, whether the dialog was accepted or cancelled.
    reloadDetailView();
}

// Opens the dialog a newly chosen method needs and undoes the choice if that dialog is cancelled.
// The choice is read from the control by ID, not from the sender.
void OutputMain1MP::mEventMethodChoiceList(pde::Control*) {
    cf::Value choice = SpCTLKeyValue(kMethodList, false);
    if (equalsIgnoringCase(choice, "Secure")) {
        mEventPopup(oSecurePrintDlg);
    } else if (equalsIgnoringCase(choice, "Store") || equalsIgnoringCase(choice, "StorePrint")) {
        // Set before the dialog opens, because the block is the only way this call passes it on.
        if (mOutputInfo) mOutputInfo->StoreInBoxDlgType = 0;
        mEventPopup(oStoreInBoxDlg);
    } else {
        // Returns ahead of the flag test, since a 0 left by an earlier dialog would otherwise undo
        // a method that needs no dialog.
        return;
    }
    // A flag of 0 means cancelled, and the list goes back to what the ticket holds. If the ticket
    // has Store and the user picks Secure and cancels, the list shows Store again.
    if (mOutputInfo && mOutputInfo->onOKFlag == 0) {
        cf::Value stored;
        PDECustomGetJobTicketPPDDict(mZRSession, "OutputMethod", &stored);
        SpCTLSetKeyValue(kMethodList, stored);
    }
}

// Shows a dialog and leaves the outcome in onOKFlag for the caller. Without a context block there
// is nowhere to put it, so the dialog is not shown at all.
void OutputMain1MP::mEventPopup(ZRSubWindow* dialog) {
    if (!mOutputInfo) return;
    // No dialog of the kind: nothing was cancelled, and the last dialog's answer must not count.
    if (!dialog) {
        mOutputInfo->onOKFlag = 1;
        return;
    }
    // A result of 0 sets the flag here; after another result the flag keeps the value it has when
    // willShow returns.
    if (dialog->willShow(nullptr, true) == 0) mOutputInfo->onOKFlag = 1;
}

// Acts only when the box has just been ticked; unticking opens nothing. The answer is the return
// value of willShow, not onOKFlag, and a result other than 2 leaves the box ticked.
void OutputMain1MP::mEventCheckBox(pde::Control* box, ZRSubWindow* dialog) {
    if (!dialog || !box || box->state != 1) return;
    if (dialog->willShow(nullptr, true) != 2) return;
    if (!mCTLtableRef) return;
    // The caller passes a control and not an ID, so the row is found by its pointer. An icon
    // shares the box's ID but is a different control, and so is not matched.
    for (auto& row : mCTLtableRef->rows) {
        if (row->control == box) PDEControlDataSetIntValue(row.get(), 0, 0);
    }
}

// Looks at the choice in the control, not at the ticket. A value without a string gives false
// before it is dereferenced.
bool OutputMain1MP::isOutputMethodSecurePrint() {
    cf::Value choice = SpCTLKeyValue(kMethodList, false);
    return choice.asString() && *choice.asString() == "Secure";
}

// Adds a sub-dialog's lines to its row when the ticket, not the control, says the feature is in
// use. A dialog that was not set adds nothing.
void OutputMain1MP::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                              bool) {
    switch (row.controlID) {
    case kMethodList:
        if (ticketIs(mZRSession, "OutputMethod", "Secure")) {
            if (oSecurePrintDlg) oSecurePrintDlg->summary(labels, values, true);
        } else if (ticketIs(mZRSession, "OutputMethod", "Store") ||
                   ticketIs(mZRSession, "OutputMethod", "StorePrint")) {
            if (oStoreInBoxDlg) oStoreInBoxDlg->summary(labels, values, true);
        }
        return;
    case kAuthenticationBox:
        if (!ticketIs(mZRSession, "ZRAuthentication", "True")) return;
        // With the server on, its dialog replaces the authentication dialog. If that one is null,
        // nothing is added; there is no fallback to the other.
        if (ZRSubWindow* dialog = IsNameServerEnableArgument(mZRSession) ? oNameServerDlg : oAuthenticationDlg)
            dialog->summary(labels, values, true);
        return;
    case kAccountTrackBox:
        if (ticketIs(mZRSession, "ZRSection", "True") && oAccountTrackDlg)
            oAccountTrackDlg->summary(labels, values, true);
        return;
    case kJobNameLine:
        // No ticket test here, and the last argument is false where the other dialogs get true:
        // this row stands for no control of the pane.
        if (oJobNameDlg) oJobNameDlg->summary(labels, values, false);
        return;
    default:
        return;
    }
}

// Nothing is released here: the sub-dialogs and the context block are plain pointers that the pane
// does not delete.
void OutputMain1MP::CMTerminate() {}
