// The administrator settings dialogs 2M, 4M and 5M: besides what pops up at
// Print and the custom key, whether the intermediate server is used; 2M
// asks the device's web service for its server type and encryption
// setting, and keeps the intermediate server's screen description.
#include "AdminDlg2M.h"

#include <cstring>

#include "AdminDlgShared.h"
#include "OutputQuillet.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/Objects.h"
#include "pde/Text.h"
#include "pde/Waiting.h"
#include "quillet/QLTText.h"
#include "quillet/QLTTypes.h"

namespace {

// Runs the 2M, 4M and 5M administrator dialogs, which share the key handling and the rule that
// ties the account-track box to the intermediate server. keyControls tells the shared code which
// IDs a variant uses. On OK the key is checked first, then 2M may refresh the cached screen
// description from the device, and only then is the file written; a failure at any step keeps the
// dialog open. The key from the opening and the one from the device are remembered until a
// successful close, so that neither is held to the limits for typed keys. Summaries are driven by
// one row table per variant.
enum : int32_t {
    kNameServerList2M = 12017,
    kNameServerHintIcon2M = 12018,
    kNameServerHintText2M = 12019,
    kNameServerLabel2M = 12020,
    kAcquireInfoButton2M = 12030,
    kShowPopupLabel4M = 17002,
    kAuthenticationBox4M = 17003,
    kAccountTrackBox4M = 17004,
    kNameServerLabel4M = 17005,
    kNameServerList4M = 17006,
    kCertSimpleAuthBox4M = 17007,
    kSecurePrintBox4M = 17012,
    kSecurePrintModeLabel4M = 17013,
    kSecurePrintModeRadio4M = 17014,
    kCustomKeyBox4M = 17022,
    kCustomKeyField4M = 17023,
    kShowPopupLabel5M = 17052,
    kAuthenticationBox5M = 17053,
    kAccountTrackBox5M = 17054,
    kCertSimpleAuthBox5M = 17055,
    kCustomKeyBox5M = 17057,
    kCustomKeyField5M = 17058,
    kNameServerList5M = 17062,
    kNameServerLabel5M = 17065,
};

// While the intermediate server is on, the account-track pop-up is off and greyed out.
constexpr ConstraintItem kNameServerOn[] = {{"NameServerEnable", "True", 1, kCstOpEqual},
                                            {"NameServerEnable", "NameServer", 1, kCstOpEqual},
                                            {"NameServerEnable", "DeviceName", 1, kCstOpEqual},
                                            {"", "", -1, kCstTerminator}};
// The condition in postfix order over the indexes of kNameServerOn: (0 or 1) or 2. With
// "DeviceName", items 0 and 1 are false and give false, then item 2 is true and the whole is true.
constexpr int32_t kAnyOfThree[] = {0, 1, kCstTokenOr, 2, kCstTokenOr, kCstTerminator};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
// The numbers 3, 5 and 1 count the conditions, the tokens and the actions, terminators left out.
// They have to be changed along with the arrays they describe.
constexpr ConstraintRule kNameServerRule = {kCstKindControl, 0, 3, kNameServerOn, 5, kAnyOfThree,
                                            {"PopupAccountTrack", "False", 0, kCstOpSetValue},
                                            {"PopupAccountTrack", "False", 0, kCstOpSetValue}, 1, kGrayOut};
constexpr ConstraintRule kEndRule = {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator},
                                     {"", "", -1, kCstTerminator}, 0, nullptr};
// The rules name ticket keys and not control IDs, so one table serves all three variants although
// their IDs differ. kEndRule has to stay last.
constexpr ConstraintRule cstDefinitionAdminNameServer[] = {kAdminCustomKeyRule, kNameServerRule, kEndRule};

// A single row, because CMSummary ignores the row it gets and writes all lines from the variant's
// own table.
constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};

constexpr uint32_t kCautionIcon = FourCharCode("caut");

// One summary line: what it shows, its label key, the control it needs and the level.
enum class Line { Heading, Box, NameServer, CustomKeyOn, CustomKeyText, SecureMode };
// Rows are written in table order. Fields a kind of line does not read are left 0 or null: a
// heading has no control, and the key text has no ticket key because it is read from the field.
struct SummaryRow {
    Line line;
    const char* labelKey;
    int32_t controlID;  // the box, pop-up or field the line reads
    const char* ticketKey;
    bool title;  // title level, else item level
};

constexpr SummaryRow kSummary2M[] = {
    {Line::Heading, "Admin2M_Popup", 0, nullptr, true},
    {Line::Box, "Admin2M_Authentication", kAdminAuthenticationBox, "PopupAuthentication", false},
    {Line::Box, "Admin2M_AccountTrack", kAdminAccountTrackBox, "PopupAccountTrack", false},
    {Line::Box, "Admin2M_SecurePrint", kAdminSecurePrintBox, "PopupSecurePrint", false},
    {Line::NameServer, "Admin2M_IntermediateServer", kNameServerList2M, "NameServerEnable", true},
    {Line::Box, "Admin2M_CertSimpleAuthentication", kAdminCertSimpleAuthBox, "CertSimpleAuthReq", true},
    {Line::CustomKeyOn, "Admin2M_CustomAES", kAdminCustomKeyBox, "CustomAESEnable", true},
    {Line::CustomKeyText, "Admin2M_CustomAESKey", kAdminCustomKeyField, nullptr, false},
};

// Secure print is a title of its own here, with the mode as its item, where 2M lists it among the
// pop-up items.
constexpr SummaryRow kSummary4M[] = {
    {Line::Heading, "Admin4M_Popup", 0, nullptr, true},
    {Line::Box, "Admin4M_Authentication", kAuthenticationBox4M, "PopupAuthentication", false},
    {Line::Box, "Admin4M_AccountTrack", kAccountTrackBox4M, "PopupAccountTrack", false},
    {Line::NameServer, "Admin4M_IntermediateServer", kNameServerList4M, "NameServerEnable", true},
    {Line::Box, "Admin4M_CertSimpleAuthentication", kCertSimpleAuthBox4M, "CertSimpleAuthReq", true},
    {Line::Box, "Admin4M_SecurePrint", kSecurePrintBox4M, "PopupSecurePrint", true},
    {Line::SecureMode, "Admin4M_SecurePrintMode", kSecurePrintModeRadio4M, "PopupSecureMode", false},
    {Line::CustomKeyOn, "Admin4M_CustomAES", kCustomKeyBox4M, "CustomAESEnable", true},
    {Line::CustomKeyText, "Admin4M_CustomAESKey", kCustomKeyField4M, nullptr, false},
};

// The label keys are those of 4M on purpose of sharing the texts, while the control IDs are 5M's
// own; the two must not be mixed up when a row is copied.
constexpr SummaryRow kSummary5M[] = {
    {Line::Heading, "Admin4M_Popup", 0, nullptr, true},
    {Line::Box, "Admin4M_Authentication", kAuthenticationBox5M, "PopupAuthentication", false},
    {Line::Box, "Admin4M_AccountTrack", kAccountTrackBox5M, "PopupAccountTrack", false},
    {Line::NameServer, "Admin4M_IntermediateServer", kNameServerList5M, "NameServerEnable", true},
    {Line::Box, "Admin4M_CertSimpleAuthentication", kCertSimpleAuthBox5M, "CertSimpleAuthReq", true},
    {Line::CustomKeyOn, "Admin4M_CustomAES", kCustomKeyBox5M, "CustomAESEnable", true},
    {Line::CustomKeyText, "Admin4M_CustomAESKey", kCustomKeyField5M, nullptr, false},
};

cf::Value localized(ZRSession session, const char* key) {
    return ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(key), "Localizable", nullptr);
}

bool ticketIs(ZRSession session, const char* key, const char* value) {
    return CoreJobTicketValueCompareArgument(key, cf::Value::string(value), session);
}

// "On" and "Off" for the plain choices, else the choice's display name.
cf::Value nameServerValue(pde::PDEView* view, ZRSession session, const SummaryRow& row) {
    // The two plain values are tested first; what is left, such as "NameServer" or "DeviceName",
    // is shown with the text of the pop-up's choice.
    if (ticketIs(session, row.ticketKey, "True")) return localized(session, "On");
    if (ticketIs(session, row.ticketKey, "False")) return localized(session, "Off");
    return view->SpCTLKeyValue(row.controlID, true);
}

// Works out the value for one row. A null result is not an error: AdminSummaryLine then leaves out
// both the label and the value.
cf::Value lineValue(pde::PDEView* view, ZRSession session, PDEControlTableRef table, const SummaryRow& row) {
    switch (row.line) {
    case Line::Heading: return cf::Value::string("");
    case Line::Box: {
        PDEControlDataRef d = PDEControlDataGetByID(table, row.controlID);
        // The control only decides whether the line appears; On or Off comes from the job ticket.
        return d && PDEControlDataInitEnable(d) ? AdminOnOff(session, row.ticketKey) : cf::Value();
    }
    case Line::NameServer: return nameServerValue(view, session, row);
    case Line::CustomKeyOn: return AdminOnOff(session, row.ticketKey);
    case Line::CustomKeyText: {
        std::string* text = PDEControlDataGetEditTextString(PDEControlDataGetByID(table, row.controlID));
        // Masked, so the key itself does not reach the summary; a missing string is treated as an
        // empty one.
        return ZRChangePasswordMaskString(cf::Value::string(text ? *text : ""));
    }
    case Line::SecureMode:
        // Only "ID" selects the first text; any other ticket value is shown as the ID and password
        // mode.
        return localized(session, ticketIs(session, row.ticketKey, "ID") ? "Admin4M_SecurePrintModeID"
                                                                         : "Admin4M_SecurePrintModeIDPW");
    }
    // Every kind of line returns above, so this covers only a value outside the enum, and its null
    // drops the line.
    return cf::Value();
}

// The row count N is deduced from the array, so the summary tables need no terminator and a new
// row is picked up by itself.
template <size_t N>
void writeSummary(pde::PDEView* view, ZRSession session, PDEControlTableRef table, const SummaryRow (&rows)[N],
                  cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    // With indent, titles stand at 4 and items at 8; without it, at 0 and 4.
    const int32_t title = indent ? 4 : 0, item = indent ? 8 : 4;
    for (const SummaryRow& row : rows)
        AdminSummaryLine(session, labels, values, row.labelKey, lineValue(view, session, table, row),
                         row.title ? title : item);
}

// A result code as a scope: the wait message stands while the device is asked.
class DeviceQuestion {
public:
    // The context may be null, and then the wait message gets no window.
    DeviceQuestion(pde::PDEView* view, _OutputPluginContextBlock* context, int32_t flags, pde::Control* button)
        : wait_(WaitMessageStart(view, context ? context->waitWindow : nullptr, flags, button)) {}
    // Ending the wait here covers each way out of the scope, including the early returns after a
    // failed question.
    ~DeviceQuestion() { WaitMessageEnd(wait_); }
    // A copy would end the same wait a second time, so copying is ruled out.
    DeviceQuestion(const DeviceQuestion&) = delete;
    DeviceQuestion& operator=(const DeviceQuestion&) = delete;

private:
    WaitMessageRef wait_;
};

}  // namespace

// ---------------------------------------------------------------------------
// 2M

void AdminDlg2M::CMMakeCTLtable() {
    // The shared settings keep the kAdmin IDs of 1M and 3M; the server list, its hint and the
    // acquire button have IDs of their own. The zero row ends the table.
    const ControlTableEntry table[] = {
        {12016, oNameServerGroup, kControlKindGroupBox, nullptr},
        {kNameServerList2M, oNameServerChoiceList, kControlKindPopupButton, "NameServerEnable"},
        {kNameServerHintIcon2M, oNameServerHintIcon, kControlKindIcon, nullptr},
        {kNameServerHintText2M, oNameServerHintText, kControlKindStaticText, nullptr},
        {kNameServerLabel2M, oNameServerLabelText, kControlKindStaticText, nullptr},
        {kAdminCertSimpleAuthBox, oCertSimpleAuthReqCheckBox, kControlKindCheckBox, "CertSimpleAuthReq"},
        {12001, oShowPopupGroup, kControlKindGroupBox, nullptr},
        {kAdminShowPopupLabel, oShowPopupLabelText, kControlKindStaticText, nullptr},
        {kAdminAuthenticationBox, oAuthenticationCheckBox, kControlKindCheckBox, "PopupAuthentication"},
        {kAdminAccountTrackBox, oAccountTrackCheckBox, kControlKindCheckBox, "PopupAccountTrack"},
        {kAdminSecurePrintBox, oSecurePrintCheckBox, kControlKindCheckBox, "PopupSecurePrint"},
        {12011, oEncPasswordGroup, kControlKindGroupBox, nullptr},
        {kAdminCustomKeyBox, oEncPasswordCheckBox, kControlKindCheckBox, "CustomAESEnable"},
        {kAdminCustomKeyField, oEncPasswordEditText, kControlKindEditText, "CustomAESKeyInfo"},
        {12014, oEncPasswordHintIcon, kControlKindIcon, nullptr},
        {12015, oEncPasswordHintText, kControlKindStaticText, nullptr},
        {kAcquireInfoButton2M, oAcquireInfoButton, kControlKindPushButton, "AcquireInfo"},
        {kAdminOK, oOKButton, kControlKindPushButton, nullptr},
        {kAdminCancel, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindPushButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The acquire button has a ticket key but is not listed, since it is an action and holds no
    // setting for the administrator's file.
    registerTable(table, {kNameServerList2M, kAdminCertSimpleAuthBox, kAdminAuthenticationBox, kAdminAccountTrackBox,
                          kAdminSecurePrintBox, kAdminCustomKeyBox, kAdminCustomKeyField});
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, kAdminCustomKeyField))
        PDEControlDataSetTextInfo(d, kAdminCustomKeyText);
}

// Remembers the key the dialog opens with, for keyAccepted to compare against. It has to run
// before the user can edit the field, and finds the field through keyControls so that 4M can use
// it too.
void AdminDlg2M::keepKeyText() {
    std::string* keyText = PDEControlDataGetEditTextString(PDEControlDataGetByID(mCTLtableRef, keyControls().field));
    tmpCustomAESKey = keyText ? cf::Value::string(*keyText) : cf::Value();
}

// A button that is not in the table counts as not visible.
bool AdminDlg2M::acquireButtonVisible() {
    PDEControlDataRef button = PDEControlDataGetByID(mCTLtableRef, kAcquireInfoButton2M);
    return button && !PDEControlDataIsHidden(button);
}

void AdminDlg2M::CMWillShow() {
    keepKeyText();
    // A key fetched in an earlier showing must not count as the device's key in this one.
    mDeviceKey = cf::Value();
    // The hint starts hidden; CMPostUIUpdate shows it when the device cannot be reached and the
    // server is chosen.
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kNameServerHintIcon2M, true);
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kNameServerHintText2M, true);
    // Without the button nothing can be fetched by hand, so the device is not asked and the user
    // is spared the wait.
    if (acquireButtonVisible()) {
        QLTFrontEndContext quillet = OutputQuilletContext(mZRSession, this);
        // Starts at 0 because the result code below is not looked at: if the question leaves it
        // untouched, the device counts as not usable.
        uint8_t usable = 0;
        DeviceQuestion wait(this, context(), 1, oOKButton);
        MyQLTGetInformartion(quillet, kQLTInfoServiceUsable, &usable);
        bQuilletConnect = usable ? 1 : 0;
    }
    AdminDlg1M::CMWillShow();
}

// First greys out everything for a user without write access, then handles the case of a device
// that does not answer. It can run again after each change, so the hint is both shown and hidden
// here.
void AdminDlg2M::CMPostUIUpdate() {
    disableSettings({kAdminShowPopupLabel, kAdminAuthenticationBox, kAdminAccountTrackBox, kAdminSecurePrintBox,
                     kAdminCertSimpleAuthBox, kNameServerLabel2M, kNameServerList2M, kAdminCustomKeyBox,
                     kAdminCustomKeyField, kAcquireInfoButton2M});
    // With a usable device, or no button to press, there is nothing to warn about.
    if (bQuilletConnect || !acquireButtonVisible()) return;
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, kAcquireInfoButton2M), false);
    // Without the device, choosing the intermediate server needs a word of caution.
    const bool serverChosen = PDEControlDataGetIntValue(PDEControlDataGetByID(mCTLtableRef, kNameServerList2M), 1) == 1;
    if (serverChosen) {
        PDEControlDataSetIcon(PDEControlDataGetByID(mCTLtableRef, kNameServerHintIcon2M),
                              GetSystemIconRefArgument(kCautionIcon));
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, kNameServerHintText2M),
                                     SpLocalizedString(cf::Value::string("NameServer2M_ConnectAlert")));
    }
    // Both parts of the hint follow the choice: choice 1 gives hidden = false, and going back to
    // choice 0 hides them again.
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kNameServerHintIcon2M, !serverChosen);
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kNameServerHintText2M, !serverChosen);
}

// The box, the field, the label key for messages and the server list of this variant. The shared
// key methods go through this instead of fixed IDs.
AdminDlg2M::KeyControls AdminDlg2M::keyControls() const {
    return {kAdminCustomKeyBox, kAdminCustomKeyField, "Admin2M_CustomAESKey", kNameServerList2M};
}
AdminDlg2M::KeyControls AdminDlg4M::keyControls() const {
    return {kCustomKeyBox4M, kCustomKeyField4M, "Admin4M_CustomAESKey", kNameServerList4M};
}
// The label key is 4M's, as in the 5M summary; only the control IDs differ.
AdminDlg2M::KeyControls AdminDlg5M::keyControls() const {
    return {kCustomKeyBox5M, kCustomKeyField5M, "Admin4M_CustomAESKey", kNameServerList5M};
}

// Does nothing for events from other controls. When the key box has just been unticked, the field
// is emptied so that the old key does not stay behind it.
void AdminDlg2M::emptyKeyWhenUnticked(int32_t controlID) {
    const KeyControls k = keyControls();
    if (controlID != k.box) return;
    if (PDEControlDataGetIntValue(PDEControlDataGetByID(mCTLtableRef, k.box), 1) == 0)
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, k.field), cf::Value::string(""));
}

// The variant's own work comes first; the base class then sees the event and acts on OK and
// Cancel.
void AdminDlg2M::CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) {
    emptyKeyWhenUnticked(controlID);
    if (controlID == kAcquireInfoButton2M) mEventAcquireInfoButton();
    AdminDlg1M::CMActEvent(sender, controlID, outDoUpdate);
}

// The limits are for keys the administrator types: a key the device gave, or
// the one the dialog opened with, is taken as it is.
bool AdminDlg2M::keyAccepted() {
    const KeyControls k = keyControls();
    // Focus leaves the field before its text is read, and line by line the checks below work on
    // that text.
    SpClearFirstResponder(this);
    PDEControlDataRef field = PDEControlDataGetByID(mCTLtableRef, k.field);
    // A disabled field cannot have been edited, so OK goes on without a check.
    if (!PDEControlDataIsEnabled(field)) return true;
    const std::string* text = PDEControlDataGetEditTextString(field);
    // Empty text skips the comparison and goes to the validation, so it cannot pass merely by
    // matching an empty remembered key.
    if (text && !text->empty()) {
        const cf::Value now = cf::Value::string(*text);
        // If the dialog opened with a key and the text is unchanged, it passes here even if it
        // would break the limits below; change one character and it has to meet them.
        if (now == mDeviceKey || now == tmpCustomAESKey) return true;
    }
    if (SpValidateEdit(k.field, cf::Value::string(k.labelKey), cf::Value())) return true;
    // Puts the user back in the field that has to be corrected.
    SpMakeFirstResponder(this, k.field);
    return false;
}

// Common end of OK and Cancel for these variants. When the save fails, both remembered keys are
// kept, so a second OK still recognises them.
bool AdminDlg2M::savedWithKey(bool ok) {
    // The stored texts change key inside the save, once the file is written.
    if (!saved(ok)) return false;
    tmpCustomAESKey = cf::Value();
    mDeviceKey = cf::Value();
    return true;
}

bool AdminDlg2M::mEventOK_Cancel(bool ok) {
    // The key check needs no device, so it comes before the question that may make the user wait.
    // Cancel skips both checks.
    if (ok && !keyAccepted()) return false;
    if (ok && !mMiddleServierInformation()) return false;
    return savedWithKey(ok);
}

// The device's renewal flag against the cached one; a new screen description
// when they differ or nothing is cached yet.
bool AdminDlg2M::refreshScreenDescription(const QLTFrontEndContext& quillet) {
    int32_t deviceFlag = 0;
    // The renewal flag is asked first because it decides whether the whole description has to be
    // fetched.
    if (MyQLTGetInformartion(quillet, kQLTInfoRenewalFlag, &deviceFlag) != kQLTNoErr) return false;
    int32_t cachedFlag = 0;
    // The cached flag counts only when the load returns 1. With device flag 5 and cached flag 5
    // nothing is fetched; with device flag 6 the description is fetched, and 6 is cached after it
    // is stored.
    if (LoadCustomQuilletFlag(quillet, &cachedFlag) == 1 && cachedFlag == deviceFlag) return true;
    // The unique_ptr owns the description, so it is released on each return.
    std::unique_ptr<_MiddleServerSetting> record;
    if (MyQLTGetInformartion(quillet, kQLTInfoMiddleServerSetting, &record) != kQLTNoErr) return false;
    // The flag is kept only with the description it came with.
    if (record && SaveCustomQuilletStruct(quillet, record.get()) == 1) SaveCustomQuilletFlag(quillet, deviceFlag);
    // Also reached when no description came or it could not be stored. The flag is then not
    // updated, so a later OK that still finds a difference fetches again.
    return true;
}

// True means the save may go on, which includes the cases where there is nothing to ask: no usable
// device, no write access, no context, or a context without isDinamicMidSrv.
bool AdminDlg2M::mMiddleServierInformation() {
    _OutputPluginContextBlock* block = context();
    if (!bQuilletConnect || !mIsAdmin || !block || !block->isDinamicMidSrv) return true;
    // Choice 0 does not use the intermediate server, so its screen description is not needed.
    if (PDEControlDataGetIntValue(PDEControlDataGetByID(mCTLtableRef, kNameServerList2M), 1) == 0) return true;
    QLTFrontEndContext quillet = OutputQuilletContext(mZRSession, this);
    DeviceQuestion wait(this, block, 0, oOKButton);
    if (refreshScreenDescription(quillet)) return true;
    // After a failed refresh the cached data is cleared, so that an outdated description is not
    // used later.
    ClearCustomQuilletSaveData(quillet);
    SpShowAlertAndSetAppDelegate(SpLocalizedString(cf::Value::string("Admin2M_AcquireInfoFailed")),
                                 SpLocalizedString(cf::Value::string("NameServer2M_PublicCheckAlert")), cf::Value());
    // Stops mEventOK_Cancel before the write, so the dialog stays open and the choice can be
    // changed or tried again.
    return false;
}

// Fills the dialog from the device in two questions, server type and then encryption. Nothing is
// written to the administrator's file here; that waits for OK.
void AdminDlg2M::mEventAcquireInfoButton() {
    QLTFrontEndContext quillet = OutputQuilletContext(mZRSession, this);
    DeviceQuestion wait(this, context(), 0, oOKButton);
    int16_t serverType = kQLTServerNone;
    int result = MyQLTGetInformartion(quillet, kQLTInfoServerType, &serverType);
    if (result != kQLTNoErr) {
        mQLTErrorProc(result);
        // The device now counts as out of reach, so the next CMPostUIUpdate greys out the button
        // and can show the hint.
        bQuilletConnect = 0;
        return;
    }
    // Only kQLTServerMiddleServer selects choice 1; any other type the device reports selects
    // choice 0.
    PDEControlDataSetIntValue(PDEControlDataGetByID(mCTLtableRef, kNameServerList2M),
                              serverType == kQLTServerMiddleServer ? 1 : 0, 0);
    PrinterEncryptionSetting encryption{};
    result = MyQLTGetInformartion(quillet, kQLTInfoEncryptionSetting, &encryption);
    // The server choice set above stays, and bQuilletConnect is left alone, since the device did
    // answer the first question.
    if (result != kQLTNoErr) {
        mQLTErrorProc(result);
        return;
    }
    std::string word(QLTFieldText(encryption.EncryptionWord));
    // The key is taken over only if the device has a user-defined one in plain ASCII. Otherwise
    // the box and the field keep what they had.
    if (QLTFieldText(encryption.Type) == "UserDefined" && QLTIsASCII(word)) {
        // Remembered so that keyAccepted takes this text as it is, even if it would not meet the
        // limits for typed keys.
        mDeviceKey = cf::Value::string(word);
        PDEControlDataSetIntValue(PDEControlDataGetByID(mCTLtableRef, kAdminCustomKeyBox), 1, 0);
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, kAdminCustomKeyField), mDeviceKey);
    }
    // Wipes the key from the local buffers once the field and mDeviceKey have it. explicit_bzero
    // is used because a plain memset on memory that is about to go out of use may be optimised
    // away.
    explicit_bzero(&encryption, sizeof encryption);
    explicit_bzero(word.data(), word.size());
}

// A question the device could not answer: the administrator is told why.
void AdminDlg2M::mQLTErrorProc(int code) { CustomQuilletErrCheck(OutputQuilletContext(mZRSession, this), code); }

const _SummaryKeyTable* AdminDlg2M::CMSummaryTable() { return kOwnSummary; }

void AdminDlg2M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    writeSummary(this, mZRSession, mCTLtableRef, kSummary2M, labels, values, indent);
}

const ConstraintRule* AdminDlg2M::CMCstTableSOLID() { return cstDefinitionAdminNameServer; }

// ---------------------------------------------------------------------------
// 4M: with the secure-print mode, without the device

void AdminDlg4M::CMMakeCTLtable() {
    // Settings and ticket keys match those of 2M, plus the secure-print mode, but all except the
    // dialog buttons have IDs from 4M's own range. There is no acquire button and no hint.
    const ControlTableEntry table[] = {
        {17001, oShowPopupGroup, kControlKindGroupBox, nullptr},
        {kShowPopupLabel4M, oShowPopupLabelText, kControlKindStaticText, nullptr},
        {kAuthenticationBox4M, oAuthenticationCheckBox, kControlKindCheckBox, "PopupAuthentication"},
        {kAccountTrackBox4M, oAccountTrackCheckBox, kControlKindCheckBox, "PopupAccountTrack"},
        {kNameServerLabel4M, oNameServerLabelText, kControlKindStaticText, nullptr},
        {kNameServerList4M, oNameServerChoiceList, kControlKindPopupButton, "NameServerEnable"},
        {kCertSimpleAuthBox4M, oCertSimpleAuthReqCheckBox, kControlKindCheckBox, "CertSimpleAuthReq"},
        {17011, oSecurePrintGroupBox, kControlKindGroupBox, nullptr},
        {kSecurePrintBox4M, oSecurePrintCheckBox, kControlKindCheckBox, "PopupSecurePrint"},
        {kSecurePrintModeLabel4M, oSecurePrintModeLabelText, kControlKindStaticText, nullptr},
        {kSecurePrintModeRadio4M, oSecurePrintModeRadio, kControlKindRadioGroup, "PopupSecureMode"},
        {17021, oEncPasswordGroup, kControlKindGroupBox, nullptr},
        {kCustomKeyBox4M, oEncPasswordCheckBox, kControlKindCheckBox, "CustomAESEnable"},
        {kCustomKeyField4M, oEncPasswordEditText, kControlKindEditText, "CustomAESKeyInfo"},
        {kAdminOK, oOKButton, kControlKindPushButton, nullptr},
        {kAdminCancel, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindPushButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // Every setting with a ticket key has to be listed, the mode radio included, or it would not
    // be loaded and saved.
    registerTable(table, {kNameServerList4M, kCertSimpleAuthBox4M, kAuthenticationBox4M, kAccountTrackBox4M,
                          kSecurePrintBox4M, kSecurePrintModeRadio4M, kCustomKeyBox4M, kCustomKeyField4M});
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, kCustomKeyField4M))
        PDEControlDataSetTextInfo(d, kAdminCustomKeyText);
}

// Only the opening key is kept; the device is not asked, so no wait message appears.
void AdminDlg4M::CMWillShow() {
    keepKeyText();
    AdminDlg1M::CMWillShow();
}

// The labels are listed along with their controls, so that a greyed-out list or radio group does
// not keep an active label.
void AdminDlg4M::CMPostUIUpdate() {
    disableSettings({kShowPopupLabel4M, kAuthenticationBox4M, kAccountTrackBox4M, kNameServerLabel4M, kNameServerList4M,
                     kCertSimpleAuthBox4M, kSecurePrintBox4M, kSecurePrintModeLabel4M, kSecurePrintModeRadio4M,
                     kCustomKeyBox4M, kCustomKeyField4M});
}

// As in 2M but without the acquire button; emptyKeyWhenUnticked finds 4M's box and field through
// keyControls.
void AdminDlg4M::CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) {
    emptyKeyWhenUnticked(controlID);
    AdminDlg1M::CMActEvent(sender, controlID, outDoUpdate);
}

// Key check, then save: unlike 2M there is no screen description to refresh in between.
bool AdminDlg4M::mEventOK_Cancel(bool ok) {
    if (ok && !keyAccepted()) return false;
    return savedWithKey(ok);
}

void AdminDlg4M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    writeSummary(this, mZRSession, mCTLtableRef, kSummary4M, labels, values, indent);
}

const ConstraintRule* AdminDlg4M::CMCstTableSOLID() { return cstDefinitionAdminNameServer; }

// ---------------------------------------------------------------------------
// 5M: 4M without secure print

void AdminDlg5M::CMMakeCTLtable() {
    // The same ticket keys as 4M apart from the two for secure print, under IDs of its own, which
    // kSummary5M and keyControls have to match.
    const ControlTableEntry table[] = {
        {17051, oShowPopupGroup, kControlKindGroupBox, nullptr},
        {kShowPopupLabel5M, oShowPopupLabelText, kControlKindStaticText, nullptr},
        {kAuthenticationBox5M, oAuthenticationCheckBox, kControlKindCheckBox, "PopupAuthentication"},
        {kAccountTrackBox5M, oAccountTrackCheckBox, kControlKindCheckBox, "PopupAccountTrack"},
        {kNameServerLabel5M, oNameServerLabelText, kControlKindStaticText, nullptr},
        {kNameServerList5M, oNameServerChoiceList, kControlKindPopupButton, "NameServerEnable"},
        {kCertSimpleAuthBox5M, oCertSimpleAuthReqCheckBox, kControlKindCheckBox, "CertSimpleAuthReq"},
        {17056, oEncPasswordGroup, kControlKindGroupBox, nullptr},
        {kCustomKeyBox5M, oEncPasswordCheckBox, kControlKindCheckBox, "CustomAESEnable"},
        {kCustomKeyField5M, oEncPasswordEditText, kControlKindEditText, "CustomAESKeyInfo"},
        {kAdminOK, oOKButton, kControlKindPushButton, nullptr},
        {kAdminCancel, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindPushButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // No secure-print settings here, so a load or save through this list leaves them out.
    registerTable(table, {kNameServerList5M, kCertSimpleAuthBox5M, kAuthenticationBox5M, kAccountTrackBox5M,
                          kCustomKeyBox5M, kCustomKeyField5M});
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, kCustomKeyField5M))
        PDEControlDataSetTextInfo(d, kAdminCustomKeyText);
}

// Needs its own list because the IDs differ from 4M's; a control added to the table has to be
// added here as well.
void AdminDlg5M::CMPostUIUpdate() {
    disableSettings({kShowPopupLabel5M, kAuthenticationBox5M, kAccountTrackBox5M, kNameServerLabel5M, kNameServerList5M,
                     kCertSimpleAuthBox5M, kCustomKeyBox5M, kCustomKeyField5M});
}

void AdminDlg5M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    writeSummary(this, mZRSession, mCTLtableRef, kSummary5M, labels, values, indent);
}

const ConstraintRule* AdminDlg5M::CMCstTableSOLID() { return cstDefinitionAdminNameServer; }

// Each class is added even if an earlier one failed, because |= does not stop early. The result is
// 0 only when all three calls returned 0.
int RegisterAdminDlg2MClasses(pde::ClassRegistrar* registrar) {
    int failed = 0;
    failed |= registrar->Add<AdminDlg2M>(OUTPUT_CLASS("AdminDlg2M"));
    failed |= registrar->Add<AdminDlg4M>(OUTPUT_CLASS("AdminDlg4M"));
    failed |= registrar->Add<AdminDlg5M>(OUTPUT_CLASS("AdminDlg5M"));
    return failed;
}
