// The administrator settings dialogs: what is asked at Print, certificate
// simple authentication, and (3M) the custom key of the stored texts.
#include "output/AdminDlg.h"
#include "AdminDlgShared.h"
#include "pde/DialogButtons.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Alerts.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"

// Runs the 1M and 3M administrator settings dialogs and supplies the summary helpers the other
// variants also use. CMMakeCTLtable has to run before CMInitialize, because the load works through
// mCTLtableRef and the ID list set there. Each showing asks once whether the user may write the
// administrator's file, and that one answer both greys out the settings and decides whether OK
// writes. 3M puts a key check in front of the common save. A summary line with a null value is
// dropped whole, so labels and values stay paired.
void AdminSummaryLine(ZRSession session, cf::MutableArray* labels, cf::MutableArray* values,
                      const std::string& labelKey, const cf::Value& value, int32_t level) {
    if (!labels || !values || value.isNull()) return;
    MakeSummaryLabelWithIndent(labels, ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(labelKey),
                                                                              "Localizable", nullptr),
                               level);
    values->append(value);
}

// Reads the job ticket, not the box on screen. A ticket value other than "True" gives the text for
// "Off".
cf::Value AdminOnOff(ZRSession session, const char* ticketKey) {
    bool on = CoreJobTicketValueCompareArgument(ticketKey, cf::Value::string("True"), session);
    return ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(on ? "On" : "Off"), "Localizable", nullptr);
}

namespace {

// The rule table carries no length of its own, so this entry has to stay last in it.
constexpr ConstraintRule kEndRule = {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator},
                                     {"", "", -1, kCstTerminator}, 0, nullptr};
constexpr ConstraintRule cstDefinitionAdmin[] = {kAdminCustomKeyRule, kEndRule};

// One row is enough: CMSummary ignores the row it is handed and writes all the dialog's lines in
// one call.
constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};

// Joins the variant's prefix to a line name, so "Admin1M_" and "Popup" give the label key
// "Admin1M_Popup".
std::string key(const char* prefix, const char* name) { return std::string(prefix) + name; }

constexpr auto addLine = AdminSummaryLine;
constexpr auto onOff = AdminOnOff;

// The lines both variants share: the pop-up boxes and certificate simple authentication.
void popupLines(ZRSession session, PDEControlTableRef table, const char* prefix, cf::MutableArray* labels,
                cf::MutableArray* values, bool indent) {
    // Items sit one step of 4 below their title: 0 and 4 without indent, 4 and 8 with it.
    const int32_t title = indent ? 4 : 0, item = indent ? 8 : 4;
    addLine(session, labels, values, key(prefix, "Popup"), cf::Value::string(""), title);
    // The label name and the ticket key are separate because they differ: "SecurePrint" is
    // labelled from one and read through "PopupSecurePrint". The last entry is no pop-up setting,
    // so it stands at title level instead of under the heading.
    const std::tuple<int32_t, const char*, const char*, int32_t> boxes[] = {
        {kAdminAuthenticationBox, "Authentication", "PopupAuthentication", item},
        {kAdminAccountTrackBox, "AccountTrack", "PopupAccountTrack", item},
        {kAdminSecurePrintBox, "SecurePrint", "PopupSecurePrint", item},
        {kAdminCertSimpleAuthBox, "CertSimpleAuthentication", "CertSimpleAuthReq", title}};
    for (const auto& [id, name, ticketKey, level] : boxes) {
        PDEControlDataRef d = PDEControlDataGetByID(table, id);
        // A box that is not in this dialog's table, or that is not enabled by its initial state,
        // gets no line at all rather than "Off".
        if (!d || !PDEControlDataInitEnable(d)) continue;
        addLine(session, labels, values, key(prefix, name), onOff(session, ticketKey), level);
    }
}

}  // namespace

// Common end of each variant's CMMakeCTLtable: sets the table reference the other methods look
// controls up in, and the IDs whose values go to and from the administrator's file. The IDs are
// copied into a vector because the array behind an initializer_list does not outlive the call.
void AdminDlg1M::registerTable(const ControlTableEntry* table, std::initializer_list<int32_t> plistIDs) {
    mCTLtableRef = SpInitControls(table, kAdminOK, kAdminCancel);
    mPlistIDs.assign(plistIDs);
    // The load and save helpers take a pointer and a count, so the count must change whenever the
    // vector does.
    mPlistIDCount = static_cast<int32_t>(mPlistIDs.size());
}

void AdminDlg1M::CMMakeCTLtable() {
    // Each row ties a control ID to its outlet, its kind and, for a setting, its ticket key; the
    // zero row ends the table.
    const ControlTableEntry table[] = {
        {12001, oShowPopupGroup, kControlKindGroupBox, nullptr},
        {kAdminShowPopupLabel, oShowPopupLabelText, kControlKindStaticText, nullptr},
        {kAdminAuthenticationBox, oAuthenticationCheckBox, kControlKindCheckBox, "PopupAuthentication"},
        {kAdminAccountTrackBox, oAccountTrackCheckBox, kControlKindCheckBox, "PopupAccountTrack"},
        {kAdminSecurePrintBox, oSecurePrintCheckBox, kControlKindCheckBox, "PopupSecurePrint"},
        {kAdminCertSimpleAuthBox, oCertSimpleAuthReqCheckBox, kControlKindCheckBox, "CertSimpleAuthReq"},
        {kAdminOK, oOKButton, kControlKindPushButton, nullptr},
        {kAdminCancel, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindRoundButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // These are the rows that have a ticket key. A setting added to the table but not here would
    // be neither loaded from nor saved to the administrator's file.
    registerTable(table,
                  {kAdminAuthenticationBox, kAdminAccountTrackBox, kAdminSecurePrintBox, kAdminCertSimpleAuthBox});
}

void AdminDlg1M::CMInitialize(void* context) {
    mPluginContext = context;
    // The parameter hides the member function of the same name, hence this->. The session has to
    // be set before the load below, which uses it twice.
    mZRSession = this->context() ? this->context()->ZRSession : nullptr;
    CMLoadValues(PDECoreGetPrintSettingZRDictionary(mZRSession), kContainerJobTicket, false);
}

// The answer is kept for the whole showing, so disableSettings and saved cannot disagree about the
// user's rights.
void AdminDlg1M::CMWillShow() { mIsAdmin = IsAdminPListWritableArgument(mZRSession) ? 1 : 0; }

// Only ever disables: for an administrator it returns at once and leaves the enabled states as
// they are.
void AdminDlg1M::disableSettings(std::initializer_list<int32_t> ids) {
    if (mIsAdmin) return;
    for (int32_t id : ids) PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, id), false);
}

// OK and Cancel are not in the list, so a user without write access can still close the dialog.
void AdminDlg1M::CMPostUIUpdate() {
    disableSettings({kAdminShowPopupLabel, kAdminAuthenticationBox, kAdminAccountTrackBox, kAdminSecurePrintBox,
                     kAdminCertSimpleAuthBox});
}

// The result of OK goes back to ActOnDialogButton, where false keeps the dialog open. Cancel's
// result is dropped, as saved(false) writes nothing and returns true.
void AdminDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    pde::ActOnDialogButton(
        *this, controlID, {kAdminOK, kAdminCancel}, [this] { return mEventOK_Cancel(true); },
        [this] { mEventOK_Cancel(false); });
}

bool AdminDlg1M::saved(bool ok) {
    // A user who may not write the file closes without writing; a failed write keeps the dialog open.
    if (ok && mIsAdmin && UtilOutput_AdminSaveToAdminPlist(this, mZRSession) != 0) return false;
    // A file that is there but cannot be used (a folder, a FIFO, a link) keeps nothing: the administrator hears it.
    if (ok && !mIsAdmin && !CreateAdminPlistZRDictionary(mZRSession))
        MyShowSimpleAlertArgument(0, cf::Value::string("Output_AdminSaveFailed"), 0, mZRSession);
    // Reached only when no write was needed or the write succeeded, so a failed save leaves the
    // flag as it was.
    if (context()) context()->onOKFlag = ok ? 1 : 0;
    return true;
}

// This variant has no text to check, so OK goes straight to the save; 3M puts its key check here.
bool AdminDlg1M::mEventOK_Cancel(bool ok) { return saved(ok); }

const _SummaryKeyTable* AdminDlg1M::CMSummaryTable() { return kOwnSummary; }

void AdminDlg1M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    popupLines(mZRSession, mCTLtableRef, "Admin1M_", labels, values, indent);
}

const ConstraintRule* AdminDlg1M::CMCstTableSOLID() { return cstDefinitionAdmin; }
// The user's preferences are kept out on both sides, saving and loading: these settings belong to
// the administrator's file.
bool AdminDlg1M::CMIsSavePreference(uint8_t*) { return false; }
bool AdminDlg1M::CMIsLoadPreference(PMPrintSettings) { return false; }
bool AdminDlg1M::CMSubWindowIsAdminDlg() { return true; }

int32_t AdminDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (container != kContainerUserPList)
        UtilOutput_AdminSaveValues(settings, container, mCTLtableRef, mPlistIDs.data(), mPlistIDCount, mZRSession);
    return 0;
}

// The settings argument is ignored: for a container other than the user's plist the values come
// from the administrator's file, whatever settings the caller passes.
int32_t AdminDlg1M::CMLoadValues(PMPrintSettings, int32_t container, bool) {
    if (container != kContainerUserPList)
        UtilOutput_AdminLoadFromAdminPlist(mCTLtableRef, mPlistIDs.data(), mPlistIDCount, mZRSession);
    return 0;
}

// Clears the list and its count together, so that a later call cannot pass a count larger than the
// list.
void AdminDlg1M::CMTerminate() {
    mPlistIDs.clear();
    mPlistIDCount = 0;
}

// Gives 1 only for a ticked box; a missing outlet or another state gives 0.
int32_t AdminDlg1M::isCertSimpleAuthReqState() { return oCertSimpleAuthReqCheckBox && oCertSimpleAuthReqCheckBox->state == 1; }

// ---------------------------------------------------------------------------
// 3M: with the custom key

void AdminDlg3M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {12001, oShowPopupGroup, kControlKindGroupBox, nullptr},
        {kAdminShowPopupLabel, oShowPopupLabelText, kControlKindStaticText, nullptr},
        {kAdminAuthenticationBox, oAuthenticationCheckBox, kControlKindCheckBox, "PopupAuthentication"},
        {kAdminAccountTrackBox, oAccountTrackCheckBox, kControlKindCheckBox, "PopupAccountTrack"},
        {kAdminSecurePrintBox, oSecurePrintCheckBox, kControlKindCheckBox, "PopupSecurePrint"},
        {kAdminCertSimpleAuthBox, oCertSimpleAuthReqCheckBox, kControlKindCheckBox, "CertSimpleAuthReq"},
        {12011, oEncPasswordGroup, kControlKindGroupBox, nullptr},
        {kAdminCustomKeyBox, oEncPasswordCheckBox, kControlKindCheckBox, "CustomAESEnable"},
        {kAdminCustomKeyField, oEncPasswordEditText, kControlKindEditText, "CustomAESKeyInfo"},
        {12014, oEncPasswordHintIcon, kControlKindIcon, nullptr},
        {12015, oEncPasswordHintText, kControlKindStaticText, nullptr},
        {kAdminOK, oOKButton, kControlKindPushButton, nullptr},
        {kAdminCancel, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindRoundButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The same four settings as 1M, plus the key's box and its field.
    registerTable(table, {kAdminAuthenticationBox, kAdminAccountTrackBox, kAdminSecurePrintBox, kAdminCertSimpleAuthBox,
                          kAdminCustomKeyBox, kAdminCustomKeyField});
    // The field can be looked up only once registerTable has set mCTLtableRef.
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, kAdminCustomKeyField))
        PDEControlDataSetTextInfo(d, kAdminCustomKeyText);
}

// Copies the key text before the user can change it, so the key the dialog opened with is still
// known at the save. It is null when the field has no text string.
void AdminDlg3M::CMWillShow() {
    std::string* keyText = PDEControlDataGetEditTextString(PDEControlDataGetByID(mCTLtableRef, kAdminCustomKeyField));
    tmpCustomAESKey = keyText ? cf::Value::string(*keyText) : cf::Value();
    AdminDlg1M::CMWillShow();
}

void AdminDlg3M::CMPostUIUpdate() {
    disableSettings({kAdminShowPopupLabel, kAdminAuthenticationBox, kAdminAccountTrackBox, kAdminSecurePrintBox,
                     kAdminCertSimpleAuthBox, kAdminCustomKeyBox, kAdminCustomKeyField});
}

void AdminDlg3M::CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) {
    // Unticking the box empties the key field, so no key stays behind a switched-off setting. The
    // base class then handles the event as usual.
    if (controlID == kAdminCustomKeyBox && oEncPasswordCheckBox && oEncPasswordCheckBox->state == 0)
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, kAdminCustomKeyField), cf::Value::string(""));
    AdminDlg1M::CMActEvent(sender, controlID, outDoUpdate);
}

// Focus leaves the field before its text is checked and returns to it when the check fails. A
// disabled field is not checked, so a user without write access, for whom CMPostUIUpdate disables
// it, can still press OK.
bool AdminDlg3M::mEventOK_Cancel(bool ok) {
    PDEControlDataRef field = PDEControlDataGetByID(mCTLtableRef, kAdminCustomKeyField);
    SpClearFirstResponder(this);
    if (ok && PDEControlDataIsEnabled(field) &&
        !SpValidateEdit(kAdminCustomKeyField, cf::Value::string("Admin3M_CustomAESKey"), cf::Value())) {
        SpMakeFirstResponder(this, kAdminCustomKeyField);
        return false;
    }
    // The stored texts change key inside the save, once the file is written.
    if (!saved(ok)) return false;
    // Dropped only after a successful close: a failed write returns earlier and keeps the old key
    // for the next try.
    tmpCustomAESKey = cf::Value();
    return true;
}

void AdminDlg3M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    popupLines(mZRSession, mCTLtableRef, "Admin3M_", labels, values, indent);
    const int32_t title = indent ? 4 : 0, item = indent ? 8 : 4;
    addLine(mZRSession, labels, values, "Admin3M_CustomAES", onOff(mZRSession, "CustomAESEnable"), title);
    std::string* keyText = PDEControlDataGetEditTextString(PDEControlDataGetByID(mCTLtableRef, kAdminCustomKeyField));
    // The key goes through the password mask, so the summary does not show the typed text.
    addLine(mZRSession, labels, values, "Admin3M_CustomAESKey",
            ZRChangePasswordMaskString(cf::Value::string(keyText ? *keyText : "")), item);
}

const ConstraintRule* AdminDlg3M::CMCstTableSOLID() { return cstDefinitionAdmin; }

// Adds one line at title level, 4 with indent and 0 without; a null value adds nothing.
void AdminDlg3M::mSummaryAdminDlg(cf::MutableArray* labels, cf::MutableArray* values, const std::string& labelKey,
                                  const cf::Value& valueString, bool indent) {
    addLine(mZRSession, labels, values, labelKey, valueString, indent ? 4 : 0);
}
