// The administrator settings dialogs: what is asked at Print, certificate
// simple authentication, and (3M) the custom key of the stored texts.
#include "output/AdminDlg.h"
#include "AdminDlgShared.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Alerts.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"

void AdminSummaryLine(ZRSession session, cf::MutableArray* labels, cf::MutableArray* values,
                      const std::string& labelKey, const cf::Value& value, int32_t level) {
    if (!labels || !values || value.isNull()) return;
    MakeSummaryLabelWithIndent(labels, ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(labelKey),
                                                                              "Localizable", nullptr),
                               level);
    values->append(value);
}

cf::Value AdminOnOff(ZRSession session, const char* ticketKey) {
    bool on = CoreJobTicketValueCompareArgument(ticketKey, cf::Value::string("True"), session);
    return ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(on ? "On" : "Off"), "Localizable", nullptr);
}

namespace {

constexpr ConstraintRule kEndRule = {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator},
                                     {"", "", -1, kCstTerminator}, 0, nullptr};
constexpr ConstraintRule cstDefinitionAdmin[] = {kAdminCustomKeyRule, kEndRule};

constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};

std::string key(const char* prefix, const char* name) { return std::string(prefix) + name; }

constexpr auto addLine = AdminSummaryLine;
constexpr auto onOff = AdminOnOff;

// The lines both variants share: the pop-up boxes and certificate simple authentication.
void popupLines(ZRSession session, PDEControlTableRef table, const char* prefix, cf::MutableArray* labels,
                cf::MutableArray* values, bool indent) {
    const int32_t title = indent ? 4 : 0, item = indent ? 8 : 4;
    addLine(session, labels, values, key(prefix, "Popup"), cf::Value::string(""), title);
    const std::tuple<int32_t, const char*, const char*, int32_t> boxes[] = {
        {12003, "Authentication", "PopupAuthentication", item},
        {12004, "AccountTrack", "PopupAccountTrack", item},
        {12005, "SecurePrint", "PopupSecurePrint", item},
        {12007, "CertSimpleAuthentication", "CertSimpleAuthReq", title}};
    for (const auto& [id, name, ticketKey, level] : boxes) {
        PDEControlDataRef d = PDEControlDataGetByID(table, id);
        if (!d || !PDEControlDataInitEnable(d)) continue;
        addLine(session, labels, values, key(prefix, name), onOff(session, ticketKey), level);
    }
}

}  // namespace

void AdminDlg1M::registerTable(const ControlTableEntry* table, std::initializer_list<int32_t> plistIDs) {
    mCTLtableRef = SpInitControls(table, 9201, 9202);
    mPlistIDs.assign(plistIDs);
    mPlistIDCount = static_cast<int32_t>(mPlistIDs.size());
}

void AdminDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {12001, oShowPopupGroup, kControlKindGroupBox, nullptr},
        {12002, oShowPopupLabelText, kControlKindStaticText, nullptr},
        {12003, oAuthenticationCheckBox, kControlKindCheckBox, "PopupAuthentication"},
        {12004, oAccountTrackCheckBox, kControlKindCheckBox, "PopupAccountTrack"},
        {12005, oSecurePrintCheckBox, kControlKindCheckBox, "PopupSecurePrint"},
        {12007, oCertSimpleAuthReqCheckBox, kControlKindCheckBox, "CertSimpleAuthReq"},
        {9201, oOKButton, kControlKindPushButton, nullptr},
        {9202, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindRoundButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    registerTable(table, {12003, 12004, 12005, 12007});
}

void AdminDlg1M::CMInitialize(void* context) {
    mPluginContext = context;
    mZRSession = this->context() ? this->context()->ZRSession : nullptr;
    CMLoadValues(PDECoreGetPrintSettingZRDictionary(mZRSession), kContainerJobTicket, false);
}

void AdminDlg1M::CMWillShow() { mIsAdmin = IsAdminPListWritableArgument(mZRSession) ? 1 : 0; }

void AdminDlg1M::disableSettings(std::initializer_list<int32_t> ids) {
    if (mIsAdmin) return;
    for (int32_t id : ids) PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, id), false);
}

void AdminDlg1M::CMPostUIUpdate() { disableSettings({12002, 12003, 12004, 12005, 12007}); }

void AdminDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == 9201 || controlID == 9202) mEventOK_Cancel(controlID == 9201);
}

bool AdminDlg1M::saveAndClose(bool ok) {
    // A user who may not write the file closes without writing; a failed write keeps the dialog open.
    if (ok && mIsAdmin && UtilOutput_AdminSaveToAdminPlist(this, mZRSession) != 0) return false;
    // A file that is there but cannot be used (a folder, a FIFO, a link) keeps nothing: the administrator hears it.
    if (ok && !mIsAdmin && !CreateAdminPlistZRDictionary(mZRSession))
        MyShowSimpleAlertArgument(0, cf::Value::string("Output_AdminSaveFailed"), 0, mZRSession);
    if (context()) context()->onOKFlag = ok ? 1 : 0;
    SpCloseWindow(ok);
    return true;
}

void AdminDlg1M::mEventOK_Cancel(bool ok) { saveAndClose(ok); }

const _SummaryKeyTable* AdminDlg1M::CMSummaryTable() { return kOwnSummary; }

void AdminDlg1M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    popupLines(mZRSession, mCTLtableRef, "Admin1M_", labels, values, indent);
}

const ConstraintRule* AdminDlg1M::CMCstTableSOLID() { return cstDefinitionAdmin; }
bool AdminDlg1M::CMIsSavePreference(uint8_t*) { return false; }
bool AdminDlg1M::CMIsLoadPreference(PMPrintSettings) { return false; }
bool AdminDlg1M::CMSubWindowIsAdminDlg() { return true; }

int32_t AdminDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (container != kContainerUserPList)
        UtilOutput_AdminSaveValues(settings, container, mCTLtableRef, mPlistIDs.data(), mPlistIDCount, mZRSession);
    return 0;
}

int32_t AdminDlg1M::CMLoadValues(PMPrintSettings, int32_t container, bool) {
    if (container != kContainerUserPList)
        UtilOutput_AdminLoadFromAdminPlist(mCTLtableRef, mPlistIDs.data(), mPlistIDCount, mZRSession);
    return 0;
}

void AdminDlg1M::CMTerminate() {
    mPlistIDs.clear();
    mPlistIDCount = 0;
}

int32_t AdminDlg1M::isCertSimpleAuthReqState() { return oCertSimpleAuthReqCheckBox && oCertSimpleAuthReqCheckBox->state == 1; }

// ---------------------------------------------------------------------------
// 3M: with the custom key

void AdminDlg3M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {12001, oShowPopupGroup, kControlKindGroupBox, nullptr},
        {12002, oShowPopupLabelText, kControlKindStaticText, nullptr},
        {12003, oAuthenticationCheckBox, kControlKindCheckBox, "PopupAuthentication"},
        {12004, oAccountTrackCheckBox, kControlKindCheckBox, "PopupAccountTrack"},
        {12005, oSecurePrintCheckBox, kControlKindCheckBox, "PopupSecurePrint"},
        {12007, oCertSimpleAuthReqCheckBox, kControlKindCheckBox, "CertSimpleAuthReq"},
        {12011, oEncPasswordGroup, kControlKindGroupBox, nullptr},
        {12012, oEncPasswordCheckBox, kControlKindCheckBox, "CustomAESEnable"},
        {12013, oEncPasswordEditText, kControlKindEditText, "CustomAESKeyInfo"},
        {12014, oEncPasswordHintIcon, kControlKindIcon, nullptr},
        {12015, oEncPasswordHintText, kControlKindStaticText, nullptr},
        {9201, oOKButton, kControlKindPushButton, nullptr},
        {9202, oCancelButton, kControlKindPushButton, nullptr},
        {9203, oHelpButton, kControlKindRoundButton, nullptr},
        {9204, oResetButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    registerTable(table, {12003, 12004, 12005, 12007, 12012, 12013});
    if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, 12013)) PDEControlDataSetTextInfo(d, kAdminCustomKeyText);
}

void AdminDlg3M::CMWillShow() {
    std::string* keyText = PDEControlDataGetEditTextString(PDEControlDataGetByID(mCTLtableRef, 12013));
    tmpCustomAESKey = keyText ? cf::Value::string(*keyText) : cf::Value();
    AdminDlg1M::CMWillShow();
}

void AdminDlg3M::CMPostUIUpdate() { disableSettings({12002, 12003, 12004, 12005, 12007, 12012, 12013}); }

void AdminDlg3M::CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) {
    if (controlID == 12012 && oEncPasswordCheckBox && oEncPasswordCheckBox->state == 0)
        PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, 12013), cf::Value::string(""));
    AdminDlg1M::CMActEvent(sender, controlID, outDoUpdate);
}

void AdminDlg3M::mEventOK_Cancel(bool ok) {
    PDEControlDataRef field = PDEControlDataGetByID(mCTLtableRef, 12013);
    SpClearFirstResponder(this);
    if (ok && PDEControlDataIsEnabled(field) &&
        !SpValidateEdit(12013, cf::Value::string("Admin3M_CustomAESKey"), cf::Value())) {
        SpMakeFirstResponder(this, 12013);
        return;
    }
    // The stored texts change key inside the save, once the file is written.
    if (saveAndClose(ok)) tmpCustomAESKey = cf::Value();
}

void AdminDlg3M::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    popupLines(mZRSession, mCTLtableRef, "Admin3M_", labels, values, indent);
    const int32_t title = indent ? 4 : 0, item = indent ? 8 : 4;
    addLine(mZRSession, labels, values, "Admin3M_CustomAES", onOff(mZRSession, "CustomAESEnable"), title);
    std::string* keyText = PDEControlDataGetEditTextString(PDEControlDataGetByID(mCTLtableRef, 12013));
    addLine(mZRSession, labels, values, "Admin3M_CustomAESKey",
            ZRChangePasswordMaskString(cf::Value::string(keyText ? *keyText : "")), item);
}

const ConstraintRule* AdminDlg3M::CMCstTableSOLID() { return cstDefinitionAdmin; }
