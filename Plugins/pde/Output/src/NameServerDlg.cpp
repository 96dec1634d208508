// The intermediate-server credentials dialogs with fixed fields (1M, 3M).
#include "NameServerDlg.h"

#include <pwd.h>
#include <unistd.h>

#include <string>

#include "common/CFUtilities.h"
#include "pde/DialogButtons.h"
#include "pde/Encoding.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/Object.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"

namespace {

// Runs two dialogs that take the user name, passwords, project code and server name for an
// intermediate server, and moves them between controls, job settings and the user's saved
// settings. CMMakeCTLtable binds controls to IDs and settings keys, and registerTable must have
// run before row() can find anything. The 1M methods take their IDs from the virtual layout(),
// which is how 3M reuses them with other numbers. Constraint tables say which rows go grey, and
// the OK check skips those rows. CMLoadValues decodes stored text into the fields; CMSaveValues
// writes it back through saveRows.
constexpr NameServerLayout k1M = {.serverName = 9701,
                                  .publicUser = 9702,
                                  .userName = 9704,
                                  .password = 9706,
                                  .projectCode = 9708,
                                  .projectPassword = 9721,
                                  .saveBox = 9710,
                                  .dontShowBox = 9715,
                                  .dontShowGroup = 9716,
                                  .ok = 9711,
                                  .cancel = 9712,
                                  .reset = 9714,
                                  .passwordLabel = 9705,
                                  .projectPasswordLabel = 9720,
                                  .labelPrefix = "NameServer1M_"};
// These numbers have to match the ones in NameServerDlg3M::CMMakeCTLtable, because row() finds a
// control by its ID. With 18012 instead of 18013 for projectPassword, the label would be handled
// as the text field.
constexpr NameServerLayout k3M = {.serverName = 18004,
                                  .publicUser = 18005,
                                  .userName = 18007,
                                  .password = 18009,
                                  .projectCode = 18011,
                                  .projectPassword = 18013,
                                  .saveBox = 18014,
                                  .dontShowBox = 18019,
                                  .dontShowGroup = 18020,
                                  .ok = 18015,
                                  .cancel = 18016,
                                  .reset = 18018,
                                  .passwordLabel = 18008,
                                  .projectPasswordLabel = 18012,
                                  .labelPrefix = "NameServer3M_"};
// The authentication-server type of 3M, above the rows.
constexpr int32_t kCertServerTypeList3M = 18002;

// The one action the rules carry. GREY passes a count of 1 with it, so a second entry here would
// need that count raised.
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
// Ends a list of conditions, and fills both target slots of the closing rule, which has no target.
constexpr ConstraintItem kNone = {"", "", -1, kCstTerminator};
// Makes a list of one condition and its terminator. GREY_ROW and GREY_ITEM pass a count of 1,
// which leaves the terminator out.
#define ITEM(key, value, index, op) {{key, value, index, op}, kNone}
#define GREY(kind, n, conditions, nTokens, tokens, key, value) \
    {kind, 0, n, conditions, nTokens, tokens, {key, value, -1, kCstTerminator}, {key, value, -1, kCstTerminator}, 1, kGrayOut}
// The target is a whole control, so its value part stays empty. A single condition needs no token
// list to combine it.
#define GREY_ROW(conditions, key) GREY(kCstKindControl, 1, conditions, 0, nullptr, key, "")
// The target is one item of the server-type pop-up. Its keyword goes in the value part, where
// CMPostUpdateUIConstraintsPLISTArgument looks for it.
#define GREY_ITEM(conditions, item) GREY(kCstKindPopupItem, 1, conditions, 0, nullptr, "NameCertServerType", item)
constexpr ConstraintRule kEnd = {kCstKindEnd, 0, 0, nullptr, 0, nullptr, kNone, kNone, 0, nullptr};

// A check box compares as "Checked" or "UnChecked".
constexpr ConstraintItem kNotPublic[] = ITEM("NameServerPublic", "UnChecked", 0, kCstOpNotEqual);
// Both tables use this to grey the user name and password. CMPostUIUpdate tests the same key to
// put those two rows back to their defaults.
constexpr ConstraintItem kCertSimple[] = ITEM("CertSimpleAuthReq", "True", -1, kCstOpEqual);

// kNotPublic holds when the box is anything but UnChecked, so ticking public user greys all five
// text rows. Certificate simple authentication greys the user name and password alone and leaves
// the project rows and server name open.
constexpr ConstraintRule cstDefinitionNameServer1M[] = {
    GREY_ROW(kNotPublic, "NameServerUserName"),    GREY_ROW(kNotPublic, "NameServerPassword"),
    GREY_ROW(kNotPublic, "NameServerProjectCode"), GREY_ROW(kNotPublic, "NameServerName"),
    GREY_ROW(kNotPublic, "NameServerProjectPassword"),
    GREY_ROW(kCertSimple, "NameServerUserName"),   GREY_ROW(kCertSimple, "NameServerPassword"),
    kEnd,
};

// With None, the three real server types go grey and None is the one choice left.
constexpr ConstraintItem kEnableNone[] = ITEM("NameServerEnable", "None", -1, kCstOpEqual);
// NameServer greys None, Device and DeviceSection, which leaves itself as the one choice.
constexpr ConstraintItem kEnableNameServer[] = ITEM("NameServerEnable", "NameServer", -1, kCstOpEqual);
// DeviceName is less strict: it greys None and leaves the other three types open.
constexpr ConstraintItem kEnableDeviceName[] = ITEM("NameServerEnable", "DeviceName", -1, kCstOpEqual);
// Greys project code, project password and server name whatever the public-user box says. User
// name and password stay open unless another rule greys them.
constexpr ConstraintItem kTypeDevice[] = ITEM("NameCertServerType", "Device", -1, kCstOpEqual);
// Greys the server name alone, so unlike with Device the project code and project password stay
// usable.
constexpr ConstraintItem kTypeDeviceSection[] = ITEM("NameCertServerType", "DeviceSection", -1, kCstOpEqual);
// The token list refers to these entries by position: 0 and 1 are the two types, 2 is the
// public-user box. Reordering them changes what the tokens mean.
constexpr ConstraintItem kServerOrDeviceAndPublic[] = {{"NameCertServerType", "NameServer", -1, kCstOpEqual},
                                                       {"NameCertServerType", "Device", -1, kCstOpEqual},
                                                       {"NameServerPublic", "Checked", 1, kCstOpEqual},
                                                       kNone};
// Reads as (0 or 1) and 2. With type Device and the box ticked, 0 is false and 1 is true, so the
// first part holds; 2 holds as well and the row goes grey. With the box clear, 2 fails and the
// rule does not apply.
constexpr int32_t kServerOrDeviceAndPublicTokens[] = {0, 1, kCstTokenOr, kCstTokenPush, 2, kCstTokenPop, kCstTokenAnd,
                                                      kCstTerminator};
// Kept apart from the list above because a public user under DeviceSection loses fewer rows:
// project code and project password stay open.
constexpr ConstraintItem kDeviceSectionAndPublic[] = {{"NameCertServerType", "DeviceSection", -1, kCstOpEqual},
                                                      {"NameServerPublic", "Checked", 1, kCstOpEqual},
                                                      kNone};
// Entry 0 and entry 1 must both hold.
constexpr int32_t kAndTokens[] = {0, 1, kCstTokenAnd, kCstTerminator};
// 3 and 7 are the lengths of the condition and token lists without their terminators. They have to
// change together with those lists.
#define GREY_PUBLIC(conditions, tokens, key) GREY(kCstKindControl, 3, conditions, 7, tokens, key, "")
// Here the lengths are 2 conditions and 3 tokens, again without terminators.
#define GREY_SECTION(key) GREY(kCstKindControl, 2, kDeviceSectionAndPublic, 3, kAndTokens, key, "")

// CMPostUpdateUIConstraintsPLISTArgument also walks this table. It takes the first condition's
// value of a pop-up item rule as a NameServerEnable value without checking the key, so such a rule
// must start with a NameServerEnable condition. That walk has no count and stops at kEnd, which
// must stay last.
constexpr ConstraintRule cstDefinitionNameServer3M[] = {
    GREY_ITEM(kEnableNone, "NameServer"),
    GREY_ITEM(kEnableNone, "Device"),
    GREY_ITEM(kEnableNone, "DeviceSection"),
    GREY_ITEM(kEnableNameServer, "None"),
    GREY_ITEM(kEnableNameServer, "Device"),
    GREY_ITEM(kEnableNameServer, "DeviceSection"),
    GREY_ITEM(kEnableDeviceName, "None"),
    GREY_ROW(kTypeDevice, "NameServerProjectCode"),
    GREY_ROW(kTypeDevice, "NameServerProjectPassword"),
    GREY_ROW(kTypeDevice, "NameServerName"),
    GREY_ROW(kTypeDeviceSection, "NameServerName"),
    GREY_PUBLIC(kServerOrDeviceAndPublic, kServerOrDeviceAndPublicTokens, "NameServerUserName"),
    GREY_PUBLIC(kServerOrDeviceAndPublic, kServerOrDeviceAndPublicTokens, "NameServerPassword"),
    GREY_PUBLIC(kServerOrDeviceAndPublic, kServerOrDeviceAndPublicTokens, "NameServerProjectCode"),
    GREY_PUBLIC(kServerOrDeviceAndPublic, kServerOrDeviceAndPublicTokens, "NameServerProjectPassword"),
    GREY_PUBLIC(kServerOrDeviceAndPublic, kServerOrDeviceAndPublicTokens, "NameServerName"),
    GREY_SECTION("NameServerUserName"),
    GREY_SECTION("NameServerPassword"),
    GREY_SECTION("NameServerName"),
    GREY_ROW(kCertSimple, "NameServerUserName"),
    GREY_ROW(kCertSimple, "NameServerPassword"),
    kEnd,
};
#undef GREY_SECTION
#undef GREY_PUBLIC
#undef GREY_ITEM
#undef GREY_ROW
#undef GREY
#undef ITEM

// A single entry without a key. CMSummary ignores the row it is handed and builds its lines from
// the controls and the job.
constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};

// The same limits as the device's own user authentication: a user name is required.
constexpr ControlTextInfo kRequiredText = {kTextRuleASCII, 1, 64};
// The lower bound of 0 lets server name, passwords and project code stay empty, where the user
// name needs at least one character.
constexpr ControlTextInfo kOptionalText = {kTextRuleASCII, 0, 64};

// Looks up the account of the process's real user ID. The returned record is static storage that a
// later lookup may overwrite, so the name is copied into a string at once. No account entry gives
// an empty string.
std::string loginName() {
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_name ? pw->pw_name : "";
}

// Job values are text, so the flag is compared with the string "True" and not with a boolean.
bool ticketIsTrue(ZRSession session, const char* key) {
    return CoreJobTicketValueCompareArgument(key, cf::Value::string("True"), session);
}

// A control that is not connected reads as an empty field, so callers need no null check of their
// own.
std::string fieldText(const pde::Control* field) { return field ? field->text : std::string(); }

}  // namespace

// The shared methods call layout() instead of naming k1M, so the object's real class decides which
// IDs they use.
const NameServerLayout& NameServerDlg1M::layout() const { return k1M; }
const NameServerLayout& NameServerDlg3M::layout() const { return k3M; }

// The tail of both CMMakeCTLtable versions. It picks rows by layout(), so the table passed in must
// use the IDs of the same variant.
void NameServerDlg1M::registerTable(const ControlTableEntry* table) {
    const NameServerLayout& l = layout();
    // Has to come first, because row() searches mCTLtableRef.
    mCTLtableRef = SpInitControls(table, l.ok, l.cancel);
    // A row that is not in the table is passed over, so its limits are simply not set.
    for (int32_t id : {l.serverName, l.password, l.projectCode, l.projectPassword})
        if (PDEControlDataRef d = row(id)) PDEControlDataSetTextInfo(d, kOptionalText);
    if (PDEControlDataRef d = row(l.userName)) PDEControlDataSetTextInfo(d, kRequiredText);
    // Ties the two check boxes to mSubWindowData, which the save and load methods ask whether the
    // user wants the settings kept.
    UtilOutput_SubWindowTypePW(mCTLtableRef, {oSaveConfigCheckBox, "NameServerSaveConfig"},
                               {oDontShowCheckBox, "NameServerPopupDontShow"}, {}, {}, &mSubWindowData);
}

// The last column is the settings key. Rows without one, such as labels and buttons, are skipped
// by saveRows and CMLoadValues. The IDs must agree with k1M, and the zero row ends the table.
void NameServerDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {9700, oNameServerSrvNameLabelText, kControlKindStaticText, nullptr},
        {9701, oNameServerSrvNameEditText, kControlKindEditText, "NameServerName"},
        {9702, oNameServerPublicUserCheckBox, kControlKindCheckBox, "NameServerPublic"},
        {9703, oNameServerUserNameLabelText, kControlKindStaticText, nullptr},
        {9704, oNameServerUserNameEditText, kControlKindEditText, "NameServerUserName"},
        {9705, oNameServerPasswordLabelText, kControlKindStaticText, nullptr},
        {9706, oNameServerPasswordEditText, kControlKindEditText, "NameServerPassword"},
        {9707, oNameServerProjectCodeLabelText, kControlKindStaticText, nullptr},
        {9708, oNameServerProjectCodeEditText, kControlKindEditText, "NameServerProjectCode"},
        {9720, oNameServerProjectPasswordLabelText, kControlKindStaticText, nullptr},
        {9721, oNameServerProjectPasswordEditText, kControlKindEditText, "NameServerProjectPassword"},
        {9710, oSaveConfigCheckBox, kControlKindCheckBox, "NameServerSaveConfig"},
        {9715, oDontShowCheckBox, kControlKindCheckBox, "NameServerPopupDontShow"},
        {9716, oDontGroupBox, kControlKindGroupBox, "NameServerPopupDontGroup"},
        {9711, oOKButton, kControlKindPushButton, nullptr},
        {9712, oCancelButton, kControlKindPushButton, nullptr},
        {9713, oHelpButton, kControlKindPushButton, nullptr},
        {9714, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    registerTable(table);
}

// Uses the same settings keys as 1M for the shared fields, so the inherited load and save code
// works unchanged. The server-type pop-up is the one extra keyed row; CMLoadValues passes over it
// because it restores text fields only.
void NameServerDlg3M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {18001, oNameServerCertServerTypeLabel, kControlKindStaticText, nullptr},
        {18002, oNameServerCertServerTypeList, kControlKindPopupButton, "NameCertServerType"},
        {18003, oNameServerSrvNameLabelText, kControlKindStaticText, nullptr},
        {18004, oNameServerSrvNameEditText, kControlKindEditText, "NameServerName"},
        {18005, oNameServerPublicUserCheckBox, kControlKindCheckBox, "NameServerPublic"},
        {18006, oNameServerUserNameLabelText, kControlKindStaticText, nullptr},
        {18007, oNameServerUserNameEditText, kControlKindEditText, "NameServerUserName"},
        {18008, oNameServerPasswordLabelText, kControlKindStaticText, nullptr},
        {18009, oNameServerPasswordEditText, kControlKindEditText, "NameServerPassword"},
        {18010, oNameServerProjectCodeLabelText, kControlKindStaticText, nullptr},
        {18011, oNameServerProjectCodeEditText, kControlKindEditText, "NameServerProjectCode"},
        {18012, oNameServerProjectPasswordLabelText, kControlKindStaticText, nullptr},
        {18013, oNameServerProjectPasswordEditText, kControlKindEditText, "NameServerProjectPassword"},
        {18014, oSaveConfigCheckBox, kControlKindCheckBox, "NameServerSaveConfig"},
        {18019, oDontShowCheckBox, kControlKindCheckBox, "NameServerPopupDontShow"},
        {18020, oDontGroupBox, kControlKindGroupBox, "NameServerPopupDontGroup"},
        {18015, oOKButton, kControlKindPushButton, nullptr},
        {18016, oCancelButton, kControlKindPushButton, nullptr},
        {18017, oHelpButton, kControlKindPushButton, nullptr},
        {18018, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    registerTable(table);
}

// session() gives null until the context is stored here, so this has to run before the methods
// that ask the job. The login name becomes the default of the user name row.
void NameServerDlg1M::CMInitialize(void* ctx) {
    mIsPopup = 0;
    mPluginContext = ctx;
    SpCTLSetDefaultString(layout().userName, cf::Value::string(loginName()));
}

// Other kinds of window are ignored. The pointer is borrowed to read its title later.
void NameServerDlg1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "Authentication") mWindAuthentication = window;
}

// The dialog carries the title of the authentication window. Until that window has been handed
// over, the result is a null value.
cf::Value NameServerDlg1M::CMWindowTitle() {
    return mWindAuthentication ? cf::Value::string(mWindAuthentication->title) : cf::Value();
}

// The do-not-show group at Print: hidden while the administrator asks every time.
void NameServerDlg1M::setDontShowGroupForPrintTime(bool fromUserPList) {
    // Called with true just before the dialog pops up at Print, and with false when it opens from
    // the pane. A group that was not enabled at the start is left as it is.
    const NameServerLayout& l = layout();
    PDEControlDataRef group = row(l.dontShowGroup);
    if (!group || !PDEControlDataInitEnable(group)) return;
    PDEControlDataRef box = row(l.dontShowBox);
    // The box is cleared as well as hidden, so a tick from earlier does not stay set where the
    // user cannot see it.
    if (IsPopupAuthenticationEnableArgument(session())) {
        PDEControlDataSetHidden(group, true);
        if (box) PDEControlDataSetIntValue(box, 0, 0);
        return;
    }
    PDEControlDataSetHidden(group, false);
    // At Print the user's stored choice is read again. From the pane the box keeps the value it
    // already has.
    if (!fromUserPList) return;
    if (ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session()))
        UtilOutput_loadDictBoolean(user.get(), mSubWindowData.showSetting);
}

// beforeAsPopupDlg must have set mIsPopup by now when the dialog is shown at Print, or the pane
// steps would run there too.
void NameServerDlg1M::CMWillShow() {
    const NameServerLayout& l = layout();
    if (!mIsPopup) {
        PDEControlDataRef save = row(l.saveBox);
        // Opened from the pane, a save box that reads 0 is switched on.
        if (save && PDEControlDataGetIntValue(save, 1) == 0) PDEControlDataSetIntValue(save, 1, 0);
        setDontShowGroupForPrintTime(false);
    }
    // Both passwords start blank in the pane and at Print while the administrator asks every time,
    // so one typed earlier is not offered again.
    if (IsPopupAuthenticationEnableArgument(session()))
        for (int32_t id : {l.password, l.projectPassword}) PDEControlDataSetStringValue(row(id), cf::Value::string(""));
}

// From the pane the passwords are asked at Print, not here.
void NameServerDlg1M::CMUIUpdate(bool) {
    // Two cases leave the rows alone: the administrator does not ask every time, or the job is
    // already being printed and this is where the passwords are needed.
    if (!IsPopupAuthenticationEnableArgument(session()) || PDECoreIsPrintedArgument(session())) return;
    const NameServerLayout& l = layout();
    // The labels are disabled with their fields so that each pair looks the same.
    for (int32_t id : {l.passwordLabel, l.password, l.projectPasswordLabel, l.projectPassword})
        PDEControlDataSetEnabled(row(id), false);
}

// Certificate simple authentication: the device knows the user.
void NameServerDlg1M::CMPostUIUpdate() {
    // The rule tables grey these two rows on the same flag. Here their contents go back to the
    // defaults as well, so typed credentials do not linger in greyed fields.
    if (!ticketIsTrue(session(), "CertSimpleAuthReq")) return;
    for (int32_t id : {layout().userName, layout().password}) PDEControlDataSetDefault(row(id));
}

// The OK action passes on the result of the checks, so a refused field can keep the dialog open.
// Cancel runs the same method with false, which skips the checks.
void NameServerDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    const NameServerLayout& l = layout();
    pde::ActOnDialogButton(
        *this, controlID, {l.ok, l.cancel, l.reset}, [this] { return mEventOK_Cancel(true); },
        [this] { mEventOK_Cancel(false); });
}

// Checks the text fields one by one and stops at the first that is refused. Cancel gets true
// without any check.
bool NameServerDlg1M::mEventOK_Cancel(bool ok) {
    SpClearFirstResponder(this);
    if (ok) {
        const NameServerLayout& l = layout();
        const std::string prefix = l.labelPrefix;
        const std::pair<int32_t, const char*> fields[] = {{l.serverName, "ServerName"}, {l.userName, "UserName"},
                                                          {l.password, "Password"},     {l.projectCode, "ProjectCode"},
                                                          {l.projectPassword, "ProjectPassword"}};
        // This order decides which field is reported first when several are wrong: server name,
        // user name, password, project code, project password.
        for (const auto& [id, label] : fields) {
            PDEControlDataRef d = row(id);
            // A greyed field cannot be corrected, so it is not checked. With public user ticked in
            // 1M all five rows are grey, and OK goes through even though the required user name is
            // empty.
            if (!d || !PDEControlDataInitEnable(d) || !PDEControlDataIsEnabled(d)) continue;
            // The label key names the field to the check, for example "NameServer1M_UserName".
            if (SpValidateEdit(id, cf::Value::string(prefix + label), cf::Value())) continue;
            // Puts the cursor in the refused field, so the user sees which one to correct.
            SpMakeFirstResponder(this, id);
            return false;
        }
    }
    return true;
}

// The flag makes CMWillShow skip its pane steps, which would otherwise switch the save box on at
// Print.
void NameServerDlg1M::beforeAsPopupDlg() {
    mIsPopup = 1;
    setDontShowGroupForPrintTime(true);
}

// Undoes the hiding done for Print, so that the group is visible again when the dialog is next
// opened from the pane.
void NameServerDlg1M::afterAsPopupDlg() {
    mIsPopup = 0;
    PDEControlDataRef group = row(layout().dontShowGroup);
    if (group && PDEControlDataInitEnable(group)) PDEControlDataSetHidden(group, false);
}

const _SummaryKeyTable* NameServerDlg1M::CMSummaryTable() { return kOwnSummary; }

// Adds a label and its value together so that the two arrays stay in step. If either is missing,
// nothing is added to either array.
void NameServerDlg1M::summaryLine(cf::MutableArray* labels, cf::MutableArray* values, const char* labelKey,
                                  const cf::Value& value, bool indent) {
    cf::Value label = ZRCopyLocalizedStringFromTableInBundle(session(), cf::Value::string(labelKey), "Localizable",
                                                             nullptr);
    if (label.isNull() || value.isNull() || !labels || !values) return;
    // The label is indented by 4 or by 0; the value is not indented.
    MakeSummaryLabelWithIndent(labels, label, indent ? 4 : 0);
    values->append(value);
}

// Public-user line, then the credentials unless the user is public; secrets only masked.
void NameServerDlg1M::fieldLines(cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    const NameServerLayout& l = layout();
    const std::string prefix = l.labelPrefix;
    // The public-user state comes from the job and not from the box, which may be out of date. The
    // box is set from it first, because the summary line below reads its text from the control.
    const bool isPublic = IsNameServerPublicUserArgument(session());
    PDEControlDataSetIntValue(row(l.publicUser), isPublic ? 1 : 0, 0);
    summaryLine(labels, values, (prefix + "PublicUser").c_str(), SpCTLKeyValue(l.publicUser, true), indent);
    if (isPublic) return;
    auto clear = [](const pde::Control* f) { return cf::Value::string(fieldText(f)); };
    auto masked = [](const pde::Control* f) { return ZRChangePasswordMaskString(cf::Value::string(fieldText(f))); };
    // Project code and server name are shown as typed. When empty they go through the mask
    // function, so the line gets whatever that returns for an empty string.
    auto clearOrMasked = [&](const pde::Control* f) { return fieldText(f).empty() ? masked(f) : clear(f); };
    summaryLine(labels, values, (prefix + "UserName").c_str(), clear(oNameServerUserNameEditText), indent);
    summaryLine(labels, values, (prefix + "Password").c_str(), masked(oNameServerPasswordEditText), indent);
    summaryLine(labels, values, (prefix + "ProjectCode").c_str(), clearOrMasked(oNameServerProjectCodeEditText),
                indent);
    summaryLine(labels, values, (prefix + "ProjectPassword").c_str(), masked(oNameServerProjectPasswordEditText),
                indent);
    summaryLine(labels, values, (prefix + "ServerName").c_str(), clearOrMasked(oNameServerSrvNameEditText), indent);
}

// Adds no lines at all while the job does not use an intermediate server.
void NameServerDlg1M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values,
                                bool indent) {
    if (!IsNameServerEnableArgument(session())) return;
    fieldLines(labels, values, indent);
}

// Puts the server type above the shared lines, as in the dialog. The test comes first here too, so
// a disabled server leaves no stray type line.
void NameServerDlg3M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values,
                                bool indent) {
    if (!IsNameServerEnableArgument(session())) return;
    summaryLine(labels, values, "NameServer3M_ServerType",
                CoreJobTicketGetPpdAliasArgument("NameCertServerType", session()), indent);
    fieldLines(labels, values, indent);
}

// The administrator's server choice lives in AdminPList, which the job's rules
// do not read: its item rules of the table are applied from there.
void NameServerDlg3M::CMPostUpdateUIConstraintsPLISTArgument(PDEControlTableRef, const _KEYTABLE_UICST_PPD*, int32_t,
                                                             ZRSession, ConstraintHelpRecord*, bool) {
    // Without administrator settings, or without a text value for NameServerEnable, nothing is
    // changed.
    ZRSettingsOwner admin = CreateAdminPlistZRDictionary(session());
    const cf::Value enable = admin ? ZRDictionaryGetValue(admin.get(), "NameServerEnable") : cf::Value();
    PDEControlDataRef list = row(kCertServerTypeList3M);
    pde::Control* control = PDEControlDataControl(list);
    if (!enable.asString() || !control) return;
    for (const ConstraintRule* rule = cstDefinitionNameServer3M; rule->kind != kCstKindEnd; ++rule) {
        // Rows are left to the job's own rules; pop-up item rules are picked by comparing the
        // administrator's value with the first condition. With "DeviceName" the one match is the
        // rule for None.
        if (rule->kind != kCstKindPopupItem || *enable.asString() != rule->conditions[0].value) continue;
        // Finds the item by keyword, since its position may differ from the order of the rules.
        // Items are disabled here but not enabled again.
        for (size_t i = 0; i < control->items.size(); ++i)
            if (control->items[i].keyword == rule->target.value)
                PDEControlDataItemSetEnabled(list, static_cast<int32_t>(i), false);
    }
}

const ConstraintRule* NameServerDlg1M::CMCstTableSOLID() { return cstDefinitionNameServer1M; }
const ConstraintRule* NameServerDlg3M::CMCstTableSOLID() { return cstDefinitionNameServer3M; }

// Settings are saved when the user's save choice is on and the job is not being printed. The flag
// is cleared when nothing is to be saved and left untouched otherwise.
bool NameServerDlg1M::CMIsSavePreference(uint8_t* flag) {
    const bool save = UtilOutput_isSavePreference(&mSubWindowData) && !PDECoreIsPrintedArgument(session());
    if (!save && flag) *flag = 0;
    return save;
}

// Settings the user never saved must not replace the job's credentials.
bool NameServerDlg1M::CMIsLoadPreference(PMPrintSettings settings) {
    // A job already being printed brings its own credentials, so the user's saved ones are not
    // loaded over them.
    return !PDECoreIsPrintedArgument(session()) && UtilOutput_isLoadPreference(settings, &mSubWindowData);
}

void NameServerDlg::saveRows(PMPrintSettings settings, int32_t container) {
    for (int32_t i = 0, n = PDEControlDataTblGetCount(mCTLtableRef); i < n; ++i) {
        PDEControlDataRef d = PDEControlDataGetByIndex(mCTLtableRef, i);
        cf::Value key = PDEControlDataKey(d);
        // Tests whether the row was enabled at the start, not whether it is now. A field greyed by
        // the public-user box is therefore still written with its current text.
        if (!key.asString() || !PDEControlDataInitEnable(d)) continue;
        if (container == kContainerJobTicket &&
            (*key.asString() == "NameServerSaveConfig" || *key.asString() == "NameServerPopupDontShow"))
            continue;  // the framework keeps these two in UserPList only
        cf::Value value = PDEControlDataGetPPDValueString(session(), d, 0);
        // A row without a value leaves whatever the settings already hold under its key.
        if (value.isNull()) continue;
        // The flag is true for text fields, the form that CMLoadValues later decodes. Check boxes
        // and pop-ups are written as plain values.
        MyTicketSetKeyValueArgument(settings, container, *key.asString(), value,
                                    PDEControlDataKind(d) == kControlKindEditText, session());
    }
}

// Serves both containers. For the job it always goes on to write; for the user's settings it
// writes nothing while the save choice is off.
int32_t NameServerDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (container == kContainerJobTicket) {
        // The settings passed in may already hold the two dialog flags. saveRows would skip them
        // but not delete them, so they are removed here.
        ZRDictionaryRemoveValue(settings, "NameServerSaveConfig");
        ZRDictionaryRemoveValue(settings, "NameServerPopupDontShow");
    } else if (!UtilOutput_isSavePreference(&mSubWindowData)) {
        return 0;
    }
    const NameServerLayout& l = layout();
    // With certificate simple authentication the credentials saved before stay as they are.
    const bool keep = IsKeepUserPassInfoFromUserPlist(session(), container);
    cf::Value name, password;
    if (keep) {
        ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session());
        // With no earlier credentials there is nothing to keep. Returning here means the other
        // rows are not written either.
        if (!user || !ZRDictionaryContainsKey(user.get(), "NameServerUserName")) return 0;
        // saveRows reads straight from the controls, so the texts on screen are set aside, the
        // stored credentials are put in the fields for the write, and the texts are restored
        // afterwards.
        name = cf::Value::string(fieldText(oNameServerUserNameEditText));
        password = cf::Value::string(fieldText(oNameServerPasswordEditText));
        UtilOutput_loadDictEditText(this, user.get(), {oNameServerUserNameEditText, "NameServerUserName", row(l.userName)});
        UtilOutput_loadDictEditText(this, user.get(), {oNameServerPasswordEditText, "NameServerPassword", row(l.password)});
    }
    saveRows(settings, container);
    // Without this the user would see the stored credentials appear in the dialog after a save.
    if (keep) {
        PDEControlDataSetStringValue(row(l.userName), name);
        PDEControlDataSetStringValue(row(l.password), password);
    }
    return 0;
}

// Restores the boxes first and the text fields after, because whether the fields are loaded
// depends on the save box.
int32_t NameServerDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    const NameServerLayout& l = layout();
    if (container == kContainerUserPList) {
        // The save choice must be loaded before it is asked in the next line. The do-not-show
        // choice is taken over only when saving is on.
        UtilOutput_loadDictBoolean(settings, mSubWindowData.saveSetting);
        if (UtilOutput_isSavePreference(&mSubWindowData)) UtilOutput_loadDictBoolean(settings, mSubWindowData.showSetting);
    }
    PDEControlDataRef box = row(l.dontShowBox);
    PDEControlDataRef group = row(l.dontShowGroup);
    // A box that was disabled at the start, or whose group was, is set to 1, since the user has no
    // way to tick it.
    if (box && (!PDEControlDataInitEnable(box) || (group && !PDEControlDataInitEnable(group))))
        PDEControlDataSetIntValue(box, 1, 0);
    // With saving off, user settings stop here and the text fields keep what they have.
    if (container == kContainerUserPList && !UtilOutput_isSavePreference(&mSubWindowData)) return 0;
    const bool keep = IsKeepUserPassInfoFromUserPlist(session(), container);
    for (int32_t i = 0, n = PDEControlDataTblGetCount(mCTLtableRef); i < n; ++i) {
        PDEControlDataRef d = PDEControlDataGetByIndex(mCTLtableRef, i);
        cf::Value key = PDEControlDataKey(d);
        if (!key.asString() || !PDEControlDataInitEnable(d) || PDEControlDataKind(d) != kControlKindEditText) continue;
        const std::string& name = *key.asString();
        // Under certificate simple authentication the stored user name and password are not
        // brought into the fields; project rows and server name still are.
        if (keep && (name == "NameServerUserName" || name == "NameServerPassword")) continue;
        // The settings hold the encoded form written by saveRows. An empty string is not passed to
        // the decoder, and anything that gives no plain text puts the row back to its default, so
        // a damaged entry is not shown as text.
        cf::Value stored = ZRDictionaryGetValue(settings, name.c_str());
        cf::Value plain;
        if (stored.asString() && !stored.asString()->empty())
            plain = SpDecode(key, stored);  // with the administrator's key when one is on
        if (plain.asString())
            PDEControlDataSetStringValue(d, plain);
        else
            PDEControlDataSetDefaultSetting(d);  // missing, empty or not a stored form
    }
    return 0;
}

// Either pointer may be null when the caller wants just one of the IDs.
void NameServerDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = k1M.saveBox;
    if (dontShowControlID) *dontShowControlID = k1M.dontShowBox;
}

// Needed because the 1M version names k1M directly and not layout(). Inheriting it would report
// 9710 and 9715 instead of 18014 and 18019.
void NameServerDlg3M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = k3M.saveBox;
    if (dontShowControlID) *dontShowControlID = k3M.dontShowBox;
}

// Tries all four classes even when one is refused, and joins the results so that a single failure
// makes the return value non-zero.
int RegisterNameServerClasses(pde::ClassRegistrar* registrar) {
    int failed = 0;
    failed |= registrar->Add<NameServerDlg>(OUTPUT_CLASS("NameServerDlg"));
    failed |= registrar->Add<NameServerDlg1M>(OUTPUT_CLASS("NameServerDlg1M"));
    failed |= registrar->Add<NameServerDlg2M>(OUTPUT_CLASS("NameServerDlg2M"));
    failed |= registrar->Add<NameServerDlg3M>(OUTPUT_CLASS("NameServerDlg3M"));
    return failed;
}
