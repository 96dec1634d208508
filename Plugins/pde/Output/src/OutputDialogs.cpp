// The user-box, e-mail notice and job-name dialogs.
#include "OutputDialogs.h"
#include "common/CFUtilities.h"
#include "pde/DialogButtons.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"

namespace {

// Each dialog has its own thousand: 6 for e-mail, 7 for the user box, 8 for the job name. The same
// IDs tie together the control tables, text rules, summary tables and button handling, so a
// changed number must match the control it belongs to.
enum : int32_t {
    kEmailAddressEdit = 6002,
    kEmailSaveConfig = 6003,
    kEmailDoNotShowDialog = 6005,
    kEmailOK = 6201,
    kEmailCancel = 6202,
    kEmailReset = 6204,
    kBoxFileNameEdit = 7002,
    kBoxNumberEdit = 7004,
    kBoxSaveConfig = 7005,
    kBoxDoNotShowDialog = 7006,
    kBoxOK = 7201,
    kBoxCancel = 7202,
    kBoxReset = 7204,
    kJobNameEdit = 8003,
    kJobNameSaveConfig = 8004,
    kJobNameOK = 8201,
    kJobNameCancel = 8202,
    kJobNameReset = 8204,
};

constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
// A list of condition indexes closed by the terminator: it names condition 0, the only one each
// rule below has.
constexpr int32_t kFirstCondition[] = {0, kCstTerminator};

// While the save box is off, the do-not-show box is off and greyed out.
#define SAVE_OFF_GREYS_DONT_SHOW(conditions, dontShowKey)                                                       \
    {kCstKindControl, 0, 1, conditions, 1, kFirstCondition, {dontShowKey, "UnChecked", 0, kCstOpSetValue},     \
     {dontShowKey, "UnChecked", 0, kCstOpSetValue}, 1, kGrayOut}
#define END_RULE                                                                                                \
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {"", "", -1, kCstTerminator}, {"", "", -1, kCstTerminator}, 0, nullptr}

// The condition holds while BoxSaveConfig equals "UnChecked"; the second entry, with empty names
// and -1, only ends the list.
constexpr ConstraintItem kBoxSaveOff[] = {{"BoxSaveConfig", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
// The table is handed out as a bare pointer without a length, so END_RULE has to stay last.
constexpr ConstraintRule cstDefinitionStoreInBox1M[] = {
    SAVE_OFF_GREYS_DONT_SHOW(kBoxSaveOff, "BoxDoNotShowDialog"),
    END_RULE,
};

constexpr ConstraintItem kEmailSaveOff[] = {{"EmailSaveConfig", "UnChecked", 0, kCstOpEqual},
                                            {"", "", -1, kCstTerminator}};
constexpr ConstraintRule cstDefinitionSendEmail[] = {
    SAVE_OFF_GREYS_DONT_SHOW(kEmailSaveOff, "EmailDoNotShowDialog"),
    END_RULE,
};

// The automatic job name leaves nothing to type.
constexpr ConstraintItem kJobNameAuto[] = {{"JobNameType", "Auto", 1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
// Unlike the rules above, this one has the terminator where they set a value: the name field is
// greyed out but its text is kept, and is there again when the user leaves the automatic name.
constexpr ConstraintRule cstDefinitionJobName1P[] = {
    {kCstKindControl, 0, 1, kJobNameAuto, 1, kFirstCondition, {"JobName", "", -1, kCstTerminator},
     {"JobName", "", -1, kCstTerminator}, 1, kGrayOut},
    END_RULE,
};
#undef SAVE_OFF_GREYS_DONT_SHOW
#undef END_RULE

// Lists the controls whose labels and values make up the dialog's summary: file name first, then
// box number. The row with ID 0 ends the table.
constexpr _SummaryKeyTable kStoreInBoxSummary[] = {
    {kBoxFileNameEdit, "Box1M_FileName", 0}, {kBoxNumberEdit, "Box1M_BoxNumber", 0}, {0, nullptr, 0}};
// The e-mail and job-name rows carry 1 in the last field, and those two dialogs have a CMSummary
// below that replaces the value shown.
constexpr _SummaryKeyTable kSendEmailSummary[] = {{kEmailAddressEdit, "Email1_Address", 1}, {0, nullptr, 0}};
constexpr _SummaryKeyTable kJobNameSummary[] = {{kJobNameEdit, "JobName1P_JobName", 1}, {0, nullptr, 0}};

// What each field takes; the device refuses longer texts.
constexpr ControlTextInfo kBoxNameRule = {kTextRuleAny, 0, 64};
// A box number takes one to nine digits and cannot be empty, while the box name above may be, as
// its minimum is 0.
constexpr ControlTextInfo kBoxNumberRule = {kTextRuleDigits, 1, 9};
// At least three characters, so "a@b" is just long enough; the form of the address is not part of
// this rule.
constexpr ControlTextInfo kEmailRule = {kTextRuleASCII, 3, 128};
// An empty job name breaks the minimum of 1, which is why the OK handler skips the check while the
// name is automatic.
constexpr ControlTextInfo kJobNameRule = {kTextRuleAny, 1, 80};

// A control that is not in the table is passed over, and no rule is set.
void setRule(PDEControlTableRef table, int32_t controlID, const ControlTextInfo& rule) {
    if (PDEControlDataRef d = PDEControlDataGetByID(table, controlID)) PDEControlDataSetTextInfo(d, rule);
}

// The cast is unchecked: the caller must pass the plug-in's context block or null, and null stays
// null.
_OutputPluginContextBlock* contextOf(void* context) { return static_cast<_OutputPluginContextBlock*>(context); }

// Overwrites the value most recently added, so it fits only while the current row's value is the
// last in the array. The empty test matters because count() - 1 would wrap round to a huge index.
void replaceLastValue(cf::MutableArray* values, const cf::Value& value) {
    if (!values || values->count() == 0) return;
    values->set(values->count() - 1, value);
}

// OK checks the fields in order and keeps the dialog open on the first it refuses.
bool fieldsAccepted(ZRSubWindow* dialog, std::initializer_list<std::pair<int32_t, const char*>> fields) {
    // Focus is taken away before any check, so no field is still being edited while the texts are
    // validated.
    SpClearFirstResponder(dialog);
    for (const auto& [controlID, label] : fields) {
        // Fields are checked in the order given and the loop ends at the first refusal; later
        // fields wait for the next press of OK.
        if (dialog->SpValidateEdit(controlID, cf::Value::string(label), cf::Value())) continue;
        // Puts the user straight into the field that was refused.
        SpMakeFirstResponder(dialog, controlID);
        return false;
    }
    return true;
}

// The dialog closes: the pane hears whether with OK.
bool tellPane(_OutputPluginContextBlock* context, bool ok) {
    // The flag is written only when the dialog really closes: a refused OK returns earlier and
    // leaves it as it was.
    if (context) context->onOKFlag = ok ? 1 : 0;
    // True means "may close", for Cancel as well as OK, so callers can return it directly.
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// User box

void StoreInBoxDlg1M::CMMakeCTLtable() {
    // The last column names the setting a control is bound to; the constraint rules above use the
    // same names, so they must be spelled alike. Labels, buttons and icons have none.
    const ControlTableEntry table[] = {
        {7001, oFileNameLabelText, kControlKindStaticText, nullptr},
        {kBoxFileNameEdit, oFileNameEditText, kControlKindEditText, "BoxName"},
        {7003, oBoxNumberLabelText, kControlKindStaticText, nullptr},
        {kBoxNumberEdit, oBoxNumberEditText, kControlKindEditText, "BoxNumber"},
        {kBoxSaveConfig, oSaveConfigCheckBox, kControlKindCheckBox, "BoxSaveConfig"},
        {kBoxDoNotShowDialog, oDoNotShowDialogCheckBox, kControlKindCheckBox, "BoxDoNotShowDialog"},
        {7101, oExplanationText, kControlKindStaticText, nullptr},
        {kBoxOK, oOKButton, kControlKindPushButton, nullptr},
        {kBoxCancel, oCancelButton, kControlKindPushButton, nullptr},
        {7203, oHelpButton, kControlKindRoundButton, nullptr},
        {kBoxReset, oResetButton, kControlKindPushButton, nullptr},
        {7500, oDialogIcon, kControlKindIcon, nullptr},
        {7501, oFileNameLabelIcon, kControlKindIcon, nullptr},
        {7502, oFileNameEditIcon, kControlKindIcon, nullptr},
        {7503, oBoxNumberLabelIcon, kControlKindIcon, nullptr},
        {7504, oBoxNumberEditIcon, kControlKindIcon, nullptr},
        {7505, oSaveConfigIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The table has to be set up before the rules, because setRule finds each control by its ID in
    // the returned table.
    PDEControlTableRef ref = SpInitControls(table, kBoxOK, kBoxCancel);
    setRule(ref, kBoxFileNameEdit, kBoxNameRule);
    setRule(ref, kBoxNumberEdit, kBoxNumberRule);
    // Records the two check boxes and the two text fields, each with its key, in mSubWindowData.
    // The save and load methods below work from that record, so this must have run before them.
    UtilOutput_SubWindowTypePW(ref, {oSaveConfigCheckBox, "BoxSaveConfig"},
                               {oDoNotShowDialogCheckBox, "BoxDoNotShowDialog"}, {oFileNameEditText, "BoxName"},
                               {oBoxNumberEditText, "BoxNumber"}, &mSubWindowData);
    // Uses the session stored by CMInitialize.
    DrawOutputIconArgument(mZRSession, oDialogIcon, 2);
}

// A missing context leaves both members null, and the session always follows from the context.
void StoreInBoxDlg1M::CMInitialize(void* context) {
    mOutputInfo = contextOf(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
}

// The shared helper gets the three button IDs and what to do for OK and Cancel. The OK callback
// returns whether the dialog may close; Reset has no callback here.
void StoreInBoxDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    pde::ActOnDialogButton(
        *this, controlID, {kBoxOK, kBoxCancel, kBoxReset}, [this] { return mEventOK_Cancel(kBoxOK); },
        [this] { mEventOK_Cancel(kBoxCancel); });
}

// Only OK checks the fields, file name before box number. Cancel skips the checks, so a bad entry
// cannot keep the user in the dialog.
bool StoreInBoxDlg1M::mEventOK_Cancel(int32_t controlID) {
    bool ok = controlID == kBoxOK;
    if (ok && !fieldsAccepted(this, {{kBoxFileNameEdit, "Box1M_FileName"}, {kBoxNumberEdit, "Box1M_BoxNumber"}}))
        return false;
    return tellPane(mOutputInfo, ok);
}

const _SummaryKeyTable* StoreInBoxDlg1M::CMSummaryTable() { return kStoreInBoxSummary; }
const ConstraintRule* StoreInBoxDlg1M::CMCstTableSOLID() { return cstDefinitionStoreInBox1M; }
// Refuses the save in one case only: the session counts as printed and the dialog is shown as a
// popup. Either condition alone still lets the values be saved.
bool StoreInBoxDlg1M::CMPreSaveValues(int32_t) { return !(PDECoreIsPrintedArgument(mZRSession) && mIsPopup()); }
// The answer comes from the controls recorded in mSubWindowData; the pointer argument is not used.
bool StoreInBoxDlg1M::CMIsSavePreference(uint8_t*) { return UtilOutput_isSavePreference(&mSubWindowData); }
bool StoreInBoxDlg1M::CMIsLoadPreference(PMPrintSettings settings) {
    return UtilOutput_isLoadPreference(settings, &mSubWindowData);
}
// Saving and loading pass the same record and session to shared helpers, so both handle the same
// controls and keys. The flag given to CMLoadValues is ignored, and false is passed on.
int32_t StoreInBoxDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    return UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, false);
}
int32_t StoreInBoxDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    return UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, false);
}
// Either pointer may be null when the caller wants only the other ID.
void StoreInBoxDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kBoxSaveConfig;
    if (dontShowControlID) *dontShowControlID = kBoxDoNotShowDialog;
}

// ---------------------------------------------------------------------------
// E-mail notice

void SendEmailDlg1MP::CMMakeCTLtable() {
    // The outlets named after a secure key hold the e-mail address here: the edit field is bound
    // to "EmailAddress".
    const ControlTableEntry table[] = {
        {6001, oSecureKeyLabelText, kControlKindStaticText, nullptr},
        {kEmailAddressEdit, oSecureKeyEditText, kControlKindEditText, "EmailAddress"},
        {kEmailSaveConfig, oSaveConfigCheckBox, kControlKindCheckBox, "EmailSaveConfig"},
        {kEmailDoNotShowDialog, oDoNotShowDialogCheckBox, kControlKindCheckBox, "EmailDoNotShowDialog"},
        {kEmailOK, oOKButton, kControlKindPushButton, nullptr},
        {kEmailCancel, oCancelButton, kControlKindPushButton, nullptr},
        {6203, oHelpButton, kControlKindRoundButton, nullptr},
        {kEmailReset, oResetButton, kControlKindPushButton, nullptr},
        {6500, oDialogIcon, kControlKindIcon, nullptr},
        {6501, oSecureIdLabelIcon, kControlKindIcon, nullptr},
        {6502, oSecureKeyEditIcon, kControlKindIcon, nullptr},
        {6503, oSaveConfigIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kEmailOK, kEmailCancel);
    setRule(mCTLtableRef, kEmailAddressEdit, kEmailRule);
    // The empty last argument stands for the second text field, which the user box has and this
    // dialog does not.
    UtilOutput_SubWindowTypePW(mCTLtableRef, {oSaveConfigCheckBox, "EmailSaveConfig"},
                               {oDoNotShowDialogCheckBox, "EmailDoNotShowDialog"},
                               {oSecureKeyEditText, "EmailAddress"}, {}, &mSubWindowData);
}

void SendEmailDlg1MP::CMInitialize(void* context) {
    mOutputInfo = contextOf(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
}

// The dialog opens with no field in focus.
void SendEmailDlg1MP::CMWillShow() { SpClearFirstResponder(this); }

void SendEmailDlg1MP::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    pde::ActOnDialogButton(
        *this, controlID, {kEmailOK, kEmailCancel, kEmailReset}, [this] { return mEventOK_Cancel(kEmailOK); },
        [this] { mEventOK_Cancel(kEmailCancel); });
}

// One field to check, and again on OK only; Cancel closes whatever the address looks like.
bool SendEmailDlg1MP::mEventOK_Cancel(int32_t controlID) {
    bool ok = controlID == kEmailOK;
    if (ok && !fieldsAccepted(this, {{kEmailAddressEdit, "Email1_Address"}})) return false;
    return tellPane(mOutputInfo, ok);
}

const _SummaryKeyTable* SendEmailDlg1MP::CMSummaryTable() { return kSendEmailSummary; }

// Steps in for the address row when the field is empty, putting the localized "NoSetting" text in
// place of the blank value. An address that was typed stays as the summary already holds it.
void SendEmailDlg1MP::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    if (row.controlID != kEmailAddressEdit || !oSecureKeyEditText || !oSecureKeyEditText->text.empty()) return;
    replaceLastValue(values, SpLocalizedString(cf::Value::string("NoSetting")));
}

const ConstraintRule* SendEmailDlg1MP::CMCstTableSOLID() { return cstDefinitionSendEmail; }
// As in the user box, only a popup in a session that counts as printed is kept from saving.
bool SendEmailDlg1MP::CMPreSaveValues(int32_t) { return !(PDECoreIsPrintedArgument(mZRSession) && mIsPopup()); }
bool SendEmailDlg1MP::CMIsSavePreference(uint8_t*) { return UtilOutput_isSavePreference(&mSubWindowData); }
bool SendEmailDlg1MP::CMIsLoadPreference(PMPrintSettings settings) {
    return UtilOutput_isLoadPreference(settings, &mSubWindowData);
}
// Uses the record made in CMMakeCTLtable, so the check boxes and the address are saved and loaded
// through the same keys.
int32_t SendEmailDlg1MP::CMSaveValues(PMPrintSettings settings, int32_t container) {
    return UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, false);
}
int32_t SendEmailDlg1MP::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    return UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, false);
}
void SendEmailDlg1MP::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kEmailSaveConfig;
    if (dontShowControlID) *dontShowControlID = kEmailDoNotShowDialog;
}

// ---------------------------------------------------------------------------
// Job name

void JobNameDlg1P::CMMakeCTLtable() {
    // The radio group is bound to "JobNameType", the setting the constraint rule watches to grey
    // out the name field.
    const ControlTableEntry table[] = {
        {8001, oJobNameLabelText, kControlKindStaticText, nullptr},
        {8002, oJobNameTypeList, kControlKindRadioGroup, "JobNameType"},
        {kJobNameEdit, oJobNameEditText, kControlKindEditText, "JobName"},
        {kJobNameSaveConfig, oSaveConfigCheckBox, kControlKindCheckBox, "JobNameSaveConfig"},
        {kJobNameOK, oOKButton, kControlKindPushButton, nullptr},
        {kJobNameCancel, oCancelButton, kControlKindPushButton, nullptr},
        {8203, oHelpButton, kControlKindRoundButton, nullptr},
        {kJobNameReset, oResetButton, kControlKindPushButton, nullptr},
        {8501, oJobNameLabelIcon, kControlKindIcon, nullptr},
        {8502, oJobNameEditIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The table reference is kept in a member because mEventOK_Cancel looks up the name field in
    // it later.
    mCTLtableRef = SpInitControls(table, kJobNameOK, kJobNameCancel);
    setRule(mCTLtableRef, kJobNameEdit, kJobNameRule);
    // The first empty argument is the place of the do-not-show box, which this dialog lacks; the
    // last is the unused second text field.
    UtilOutput_SubWindowTypePW(mCTLtableRef, {oSaveConfigCheckBox, "JobNameSaveConfig"}, {},
                               {oJobNameEditText, "JobName"}, {}, &mSubWindowData);
}

void JobNameDlg1P::CMInitialize(void* context) {
    mOutputInfo = contextOf(context);
    mZRSession = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
}

void JobNameDlg1P::CMWillShow() { SpClearFirstResponder(this); }

// Works like the other two dialogs: OK may be refused by mEventOK_Cancel, while Cancel's result is
// not looked at.
void JobNameDlg1P::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    pde::ActOnDialogButton(
        *this, controlID, {kJobNameOK, kJobNameCancel, kJobNameReset}, [this] { return mEventOK_Cancel(kJobNameOK); },
        [this] { mEventOK_Cancel(kJobNameCancel); });
}

bool JobNameDlg1P::mEventOK_Cancel(int32_t controlID) {
    bool ok = controlID == kJobNameOK;
    PDEControlDataRef field = PDEControlDataGetByID(mCTLtableRef, kJobNameEdit);
    // The name counts as typed only if its field exists and is enabled; the constraint rule
    // disables it for the automatic name.
    bool typed = field && PDEControlDataIsEnabled(field);
    // With "Auto" chosen and an empty field, typed is false, the check is skipped and OK closes
    // the dialog. With a typed name the same empty field would break the minimum of one character
    // and keep it open.
    if (ok && typed && !fieldsAccepted(this, {{kJobNameEdit, "JobName1P_JobName"}})) return false;
    return tellPane(mOutputInfo, ok);
}

const _SummaryKeyTable* JobNameDlg1P::CMSummaryTable() { return kJobNameSummary; }

// Replaces the value of the name row according to the name type, because the field can hold an old
// text while the automatic name is in force.
void JobNameDlg1P::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    if (row.controlID != kJobNameEdit) return;
    cf::Value type;
    // The type is read from the job ticket, not from the radio group; if it cannot be read as a
    // string, the value already in the summary stays.
    if (PDECustomGetJobTicketPPDDict(mZRSession, "JobNameType", &type) != 0 || !type.asString()) return;
    // "Auto" shows a localized text and ignores the field. Any other type shows the field's own
    // text, or an empty one if the outlet is not connected.
    if (CFStringEqualTo(type, cf::Value::string("Auto"), 0))
        replaceLastValue(values, SpLocalizedString(cf::Value::string("JobName1P_Auto")));
    else
        replaceLastValue(values, cf::Value::string(oJobNameEditText ? oJobNameEditText->text : std::string()));
}

const ConstraintRule* JobNameDlg1P::CMCstTableSOLID() { return cstDefinitionJobName1P; }
// The same rule as in the other two dialogs: no saving from a popup once the session counts as
// printed.
bool JobNameDlg1P::CMPreSaveValues(int32_t) { return !(PDECoreIsPrintedArgument(mZRSession) && mIsPopup()); }
bool JobNameDlg1P::CMIsSavePreference(uint8_t*) { return UtilOutput_isSavePreference(&mSubWindowData); }
bool JobNameDlg1P::CMIsLoadPreference(PMPrintSettings settings) {
    return UtilOutput_isLoadPreference(settings, &mSubWindowData);
}
// Goes through mSubWindowData, which for this dialog holds one check box and the name field. The
// radio group is not among the controls handed to that record.
int32_t JobNameDlg1P::CMSaveValues(PMPrintSettings settings, int32_t container) {
    return UtilOutput_CMSaveValues(this, settings, container, &mSubWindowData, mZRSession, false);
}
int32_t JobNameDlg1P::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    return UtilOutput_CMLoadValues(this, settings, container, &mSubWindowData, mZRSession, false);
}
void JobNameDlg1P::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kJobNameSaveConfig;
    // Zero tells the caller that there is no do-not-show box, in line with the empty argument in
    // CMMakeCTLtable.
    if (dontShowControlID) *dontShowControlID = 0;
}
