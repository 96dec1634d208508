// The carbon-copy dialog, the paper type dialog and the carbon-copy PJL value.
#include "CarbonCopyDlg.h"
#include "PaperTypeDlg.h"
#include "pde/DialogButtons.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"

namespace {

// mIsCarbonCopyTrayDeselectAll walks this list to find a chosen tray, so a check box left out of
// it would not count as a choice when OK is pressed.
constexpr int32_t kCopyTrayIds[] = {kCarbonCopyTray1CheckBoxID, kCarbonCopyTray2CheckBoxID, kCarbonCopyTray3CheckBoxID,
                                    kCarbonCopyTray4CheckBoxID, kCarbonCopyTray5CheckBoxID, kCarbonCopyTray6CheckBoxID,
                                    kCarbonCopyTray7CheckBoxID};
// The settings keys of the copy trays, the same strings as in the check box rows of
// CarbonCopyDlg1M::CMMakeCTLtable. SetCarbonCopyPpdToPjlArgument walks them in this order, so the
// order here is also the order of the parts in the PJL value.
constexpr const char* kCopyTrayKeys[] = {"CarbonCopyTray1", "CarbonCopyTray2", "CarbonCopyTray3", "CarbonCopyTray4",
                                         "CarbonCopyTray5", "CarbonCopyTray6", "CarbonCopyTray7"};

// While the save box is off, the do-not-show-again box is off and greyed out.
constexpr ConstraintItem kSaveOffCondition[] = {
    {"CarbonCopySaveSettings", "UnChecked", 0, kCstOpEqual},
    {"", "", -1, kCstTerminator},
};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
// CMCstTableSOLID hands this table out as a bare pointer without a length, so the kCstKindEnd row
// has to stay last.
constexpr ConstraintRule cstDefinitionCarbonCopy1M[] = {
    {kCstKindControl, 0, 1, kSaveOffCondition, 0, nullptr,
     {"CarbonCopyDoNotShowDialog", "UnChecked", 0, kCstOpSetValue},
     {"CarbonCopyDoNotShowDialog", "UnChecked", 0, kCstOpSetValue}, 1, kGrayOut},
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr},
};
// The paper type dialog has no rules of its own. The end row alone still gives CMCstTableSOLID a
// valid, empty table to return.
constexpr ConstraintRule cstDefinitionPaperType2M[] = {
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr},
};

// CMSummaryTable returns this without a length, so the row with ID 0 and a null name ends it.
// CMSummary replaces the value of the kCarbonCopyBobyEditTextID row and leaves those of the other
// rows alone.
constexpr _SummaryKeyTable kSummaryCarbonCopy1M[] = {
    {kCarbonCopyBobyEditTextID, "CarbonCopy1M_Boby", 1},   {kCarbonCopyOrderRadioID, "CarbonCopy1M_Order", 0},
    {kCarbonCopyTray1CheckBoxID, "CarbonCopy1M_Tray1", 0}, {kCarbonCopyTray2CheckBoxID, "CarbonCopy1M_Tray2", 0},
    {kCarbonCopyTray3CheckBoxID, "CarbonCopy1M_Tray3", 0}, {kCarbonCopyTray4CheckBoxID, "CarbonCopy1M_Tray4", 0},
    {kCarbonCopyTray5CheckBoxID, "CarbonCopy1M_Tray5", 0}, {kCarbonCopyTray6CheckBoxID, "CarbonCopy1M_Tray6", 0},
    {kCarbonCopyTray7CheckBoxID, "CarbonCopy1M_Tray7", 0},
    {0, nullptr, 0},
};

// Reads a flag from the user's stored settings, not from a control. The result is false without a
// settings dictionary, and also when the key yields no boolean.
bool userFlag(ZRSession session, const char* key) {
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    return user && user->get(key).asBoolean().value_or(false);
}

}  // namespace

void CarbonCopyDlg1M::CMMakeCTLtable() {
    // Each row ties a control ID to its outlet, its kind and, where there is one, a string key.
    // The row with ID 0 ends the table, which is passed on without a count.
    const ControlTableEntry table[] = {
        {kCarbonCopyBobyLabelTextID, oBobyLabelText, kControlKindStaticText, nullptr},
        {kCarbonCopyBobyEditTextID, oBobyEditText, kControlKindEditText, "CarbonCopyBoby"},
        {kCarbonCopyHintIconID, oHintIcon, kControlKindIcon, nullptr},
        {kCarbonCopyHintTextID, oHintText, kControlKindStaticText, "CarbonCopyHintMessage"},
        {kCarbonCopyTrayGroupTitleID, oTrayGroupTitle, kControlKindStaticText, nullptr},
        {kCarbonCopyTrayGroupID, oTrayGroup, kControlKindGroupBox, nullptr},
        {kCarbonCopyTray1CheckBoxID, oTray1CheckBox, kControlKindCheckBox, "CarbonCopyTray1"},
        {kCarbonCopyTray2CheckBoxID, oTray2CheckBox, kControlKindCheckBox, "CarbonCopyTray2"},
        {kCarbonCopyTray3CheckBoxID, oTray3CheckBox, kControlKindCheckBox, "CarbonCopyTray3"},
        {kCarbonCopyTray4CheckBoxID, oTray4CheckBox, kControlKindCheckBox, "CarbonCopyTray4"},
        {kCarbonCopyTray5CheckBoxID, oTray5CheckBox, kControlKindCheckBox, "CarbonCopyTray5"},
        {kCarbonCopyTray6CheckBoxID, oTray6CheckBox, kControlKindCheckBox, "CarbonCopyTray6"},
        {kCarbonCopyTray7CheckBoxID, oTray7CheckBox, kControlKindCheckBox, "CarbonCopyTray7"},
        {kCarbonCopyOrderGroupTitleID, oOrderGroupTitle, kControlKindStaticText, nullptr},
        {kCarbonCopyOrderGroupID, oOrderGroup, kControlKindGroupBox, nullptr},
        {kCarbonCopyOrderRadioID, oOrderRadio, kControlKindRadioGroup, "CarbonCopyOrder"},
        {kCarbonCopyConfigGroupID, oConfigGroup, kControlKindGroupBox, nullptr},
        {kCarbonCopySaveConfigCheckBoxID, oSaveConfigCheckBox, kControlKindCheckBox, "CarbonCopySaveSettings"},
        {kCarbonCopySetDefaultIconID, oSetDefaultIcon, kControlKindIcon, nullptr},
        {kCarbonCopyDoNotShowDialogCheckBoxID, oDoNotShowDialogCheckBox, kControlKindCheckBox,
         "CarbonCopyDoNotShowDialog"},
        {kCarbonCopyHelpButtonID, oHelpButton, kControlKindRoundButton, nullptr},
        {kCarbonCopyResetButtonID, oResetButton, kControlKindPushButton, nullptr},
        {kCarbonCopyCancelButtonID, oCancelButton, kControlKindPushButton, nullptr},
        {kCarbonCopyOKButtonID, oOKButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The other methods look their controls up through mCTLtableRef, so this has to run before any
    // of them is called.
    mCTLtableRef = SpInitControls(table, kCarbonCopyOKButtonID, kCarbonCopyCancelButtonID);
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kCarbonCopyHelpButtonID, true);
}

// Keeps the address only, so the block must outlive the dialog's use of it. The cast is unchecked:
// the caller must pass a _TrayPluginContextBlock. A null context is tolerated, as the methods that
// need a session then pass on a null one.
void CarbonCopyDlg1M::CMInitialize(void* context) { mPluginContext = static_cast<_TrayPluginContextBlock*>(context); }

// Shows the alias of the job's ZRInputSlot choice in the paper source field. When the job gives no
// alias, the field keeps the text it has. It runs before the dialog is shown and again after a
// reset.
void CarbonCopyDlg1M::mSetCurrentTray() {
    ZRSession session = mPluginContext ? mPluginContext->ZRSession : nullptr;
    cf::Value tray = CoreJobTicketGetPpdAliasArgument("ZRInputSlot", session);
    PDEControlDataRef field = PDEControlDataGetByID(mCTLtableRef, kCarbonCopyBobyEditTextID);
    if (field && !tray.isNull()) PDEControlDataSetStringValue(field, tray);
}

// True when no copy tray box has the value 1. The loop stops at the first one that does: with just
// tray 3 checked, it returns false on the third ID. A box missing from the control table counts as
// not chosen.
bool CarbonCopyDlg1M::mIsCarbonCopyTrayDeselectAll() {
    for (int32_t id : kCopyTrayIds) {
        PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, id);
        if (box && PDEControlDataGetIntValue(box, 1) == 1) return false;
    }
    return true;
}

// Fills in what the control table does not supply: the current paper source, the hint icon and the
// localized hint text. A control that is not found is skipped.
void CarbonCopyDlg1M::CMWillShow() {
    mSetCurrentTray();
    if (PDEControlDataRef icon = PDEControlDataGetByID(mCTLtableRef, kCarbonCopyHintIconID))
        PDEControlDataSetIcon(icon, GetIconRefArgument("Hint", nullptr, nullptr, FourCharCode("ICNC")));
    if (PDEControlDataRef hint = PDEControlDataGetByID(mCTLtableRef, kCarbonCopyHintTextID))
        PDEControlDataSetStringValue(hint, SpLocalizedString(cf::Value::string("CarbonCopy1M_HintMessage")));
}

void CarbonCopyDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    const pde::DialogButtonIDs buttons{kCarbonCopyOKButtonID, kCarbonCopyCancelButtonID, kCarbonCopyResetButtonID};
    // The OK condition is handed over as a callback, so someCopyTrayChosen, and with it the alert,
    // runs only if the shared handler asks for it.
    if (!pde::ActOnDialogButton(*this, controlID, buttons, [this] { return someCopyTrayChosen(); })) return;
    // Done after the shared handler, so that the job's paper source is the last thing written to
    // the field on a reset.
    if (controlID == kCarbonCopyResetButtonID) mSetCurrentTray();
}

// OK closes only with a copy tray chosen; without one the user is told and the dialog stays.
bool CarbonCopyDlg1M::someCopyTrayChosen() {
    if (!mIsCarbonCopyTrayDeselectAll()) return true;
    SpShowAlertAndSetAppDelegate(cf::Value(), SpLocalizedString(cf::Value::string("CarbonCopy1M_AllTrayOffAlert")),
                                 cf::Value());
    return false;
}

// The paper source line shows the job's source, not the field's stored text.
void CarbonCopyDlg1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    // The empty check also protects the index below, which would be -1 with no values.
    if (row.controlID != kCarbonCopyBobyEditTextID || !values || values->count() == 0) return;
    cf::Value tray = CoreJobTicketGetPpdAliasArgument("ZRInputSlot", mPluginContext ? mPluginContext->ZRSession : nullptr);
    if (tray.isNull()) return;
    // The row's own value is taken to be the last one in the array. It is replaced, not appended,
    // so the count stays the same: with three values, index 2 is overwritten.
    values->set(values->count() - 1, tray);
}

// Saving follows the check box as it stands now, whereas CMIsLoadPreference goes by the flag
// stored in the user's settings. Without the box the answer is false.
bool CarbonCopyDlg1M::CMIsSavePreference(uint8_t*) {
    PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, kCarbonCopySaveConfigCheckBoxID);
    return box && PDEControlDataGetIntValue(box, 0) == 1;
}

bool CarbonCopyDlg1M::CMIsLoadPreference(PMPrintSettings) {
    return userFlag(mPluginContext ? mPluginContext->ZRSession : nullptr, "CarbonCopySaveSettings");
}

// Either pointer may be null when the caller wants just one of the IDs.
void CarbonCopyDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kCarbonCopySaveConfigCheckBoxID;
    if (dontShowControlID) *dontShowControlID = kCarbonCopyDoNotShowDialogCheckBoxID;
}

// Stores nothing and reports 0 whatever the arguments; CMLoadValues does the same for reading.
int32_t CarbonCopyDlg1M::CMSaveValues(PMPrintSettings, int32_t) { return 0; }
int32_t CarbonCopyDlg1M::CMLoadValues(PMPrintSettings, int32_t, bool) { return 0; }
const ConstraintRule* CarbonCopyDlg1M::CMCstTableSOLID() { return cstDefinitionCarbonCopy1M; }
const _SummaryKeyTable* CarbonCopyDlg1M::CMSummaryTable() { return kSummaryCarbonCopy1M; }

// ---------------------------------------------------------------------------

void PaperTypeDlg2M::CMMakeCTLtable() {
    // The four keys are the PPD option names that kTrProperties lists for paper type, colour,
    // pre-punched and weight, so a renamed option has to change in both places.
    const ControlTableEntry table[] = {
        {kPaperTypePaperTypePopupID, oPopPaperType, kControlKindPopupButton, "MediaType"},
        {kPaperTypeColorPopupID, oPopColor, kControlKindPopupButton, "ZRMediaColor"},
        {kPaperTypePrePunchedID, oBtnPrePunched, kControlKindCheckBox, "Prepunched"},
        {kPaperTypeWeightPopupID, oPopWeight, kControlKindPopupButton, "ZRMediaWeight"},
        {kPaperTypeTitleID, oTxtTitle, kControlKindStaticText, nullptr},
        {kPaperTypePaperTypeTitleID, oTxtPaperTypeTitle, kControlKindStaticText, nullptr},
        {kPaperTypeColorTitleID, oTxtColorTitle, kControlKindStaticText, nullptr},
        {kPaperTypeWeightTitleID, oTxtWeightTitle, kControlKindStaticText, nullptr},
        {kPaperTypeOKButtonID, oBtnOK, kControlKindPushButton, nullptr},
        {kPaperTypeCancelButtonID, oBtnCancel, kControlKindPushButton, nullptr},
        {kPaperTypeDefaultButtonID, oBtnDefault, kControlKindPushButton, nullptr},
        {kPaperTypeHelpButtonID, oBtnHelp, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The table reference is needed only to hide the help button, so it stays local here.
    PDEControlTableRef ref = SpInitControls(table, kPaperTypeOKButtonID, kPaperTypeCancelButtonID);
    PDEControlDataSetHiddenByTblID(ref, kPaperTypeHelpButtonID, true);
    // The pictures are not part of the table; they stay out of sight.
    for (pde::Control* picture : {oImgPaperType.get(), oImgPaperTypeTitle.get(), oImgColor.get(), oImgColorTitle.get(),
                                  oImgWeight.get(), oImgWeightTitle.get()})
        if (picture) picture->hidden = true;
}

// Its default button does nothing.
void PaperTypeDlg2M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    // No OK condition is passed, unlike in the carbon-copy dialog, and the result is ignored
    // because nothing follows the shared handling.
    pde::ActOnDialogButton(*this, controlID, {kPaperTypeOKButtonID, kPaperTypeCancelButtonID});
}

bool PaperTypeDlg2M::CMIsPlistConstraint() { return false; }
const ConstraintRule* PaperTypeDlg2M::CMCstTableSOLID() { return cstDefinitionPaperType2M; }

// ---------------------------------------------------------------------------
// The carbon-copy PJL value

int IsCarbonCopySetArgument(ZRSession session) {
    cf::Value set;
    // The comparison is exact: "true" in lower case or a value that is not a string gives 0. The
    // string test must come before the dereference, which would otherwise go through a null
    // pointer.
    return PDECustomGetJobTicketPPDDict(session, "CarbonCopySet", &set) == 0 && set.asString() &&
                   *set.asString() == "True"
               ? 1
               : 0;
}

// Looks a choice up in the product's custom dictionary by the path PjlArgument, then key, then
// choice. For the key CarbonCopyTray2 it reads the entry of that name and takes the string stored
// under the choice. It returns 1 with the string in result, or 0 with result untouched when value
// is not a string, result is null or a step of the path fails.
int TrayPpdToPjlArgument(const std::string& key, const cf::Value& value, cf::Value* result, ZRSession session) {
    const std::string* choice = value.asString();
    if (!choice || !result) return 0;
    cf::Value entry = MyEntryPListCreateCustomDictionaryArgument(PDECoreGetPPDProductNameArgument(session), session);
    cf::Value table = entry.get("PjlArgument");
    // Each level is checked to be a dictionary before it is searched. A missing or wrongly typed
    // level becomes a null value that falls through to the string test below.
    cf::Value values = table.is(cf::Type::Dictionary) ? table.get(key) : cf::Value();
    cf::Value text = values.is(cf::Type::Dictionary) ? values.get(*choice) : cf::Value();
    if (!text.is(cf::Type::String)) return 0;
    *result = text;
    return 1;
}

// Joins the PJL strings of the copy trays into CarbonCopyTrayPJL. It returns -1 when no tray
// yields text, and 0 when the value was written but also when there are no print settings, so 0
// alone does not prove that a value exists.
int SetCarbonCopyPpdToPjlArgument(ZRSession session) {
    PMPrintSettings settings = PDECoreGetPrintSettingZRDictionary(session);
    if (!settings) return 0;
    std::string text;
    for (const char* key : kCopyTrayKeys) {
        cf::Value value, pjl;
        // A tray without a stored setting is passed over and adds nothing to the text.
        if (!ZRDictionaryGetValueIfPresent(settings, key, &value)) continue;
        // An empty string counts as found in TrayPpdToPjlArgument, so it is filtered here;
        // otherwise it would leave a stray comma. The dereference is reached only after a result
        // of 1, which guarantees a string.
        if (!TrayPpdToPjlArgument(key, value, &pjl, session) || pjl.asString()->empty()) continue;
        // The comma goes in front of every part but the first. If trays 1 and 3 give "A" and "C"
        // and the others nothing, the text is "A,C".
        if (!text.empty()) text += ",";
        text += *pjl.asString();
    }
    if (text.empty()) {
        ZRDictionaryRemoveValue(settings, "CarbonCopyTrayPJL");  // no stale trays from an earlier job
        return -1;
    }
    ZRDictionarySetValue(settings, "CarbonCopyTrayPJL", cf::Value::string(text));
    return 0;
}
