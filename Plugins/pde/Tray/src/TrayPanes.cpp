/*
 * Ties the print dialog's paper controls to PPD keys through static tables, and keeps the pop-ups,
 * the job ticket and a tray model with a paper type per source in step. TrayMain holds the shared
 * part, above all mTrayContext, which CMInitialize must set before the model can be used. In
 * TrayMain1M, CMLoadValues fills the model, the two UI update methods reconcile it with pop-up and
 * ticket, and CMSaveValues writes it out. trayMode() decides which side wins: in tray mode a named
 * tray imposes its stored type, otherwise the pop-up's choice goes into the model.
 */
#include <strings.h>

#include "TrayPane.h"
#include "CarbonCopyDlg.h"
#include "TrayListDlg.h"
#include "pde/JobConstraints.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

namespace {

// Each array lists the controls that go with a keyed control, such as the title beside a pop-up.
// The _ST_RELATED_ID constants below pair the arrays with lengths typed by hand, so a new ID here
// needs its count raised there too.
constexpr int32_t kInputSlotRelated[] = {kTrayMainInputSlotTitleID};
constexpr int32_t kMediaTypeRelated[] = {kTrayMainMediaTypeTitleID};
constexpr int32_t kOutputBinRelated[] = {kTrayMainOutputBinTitleID};
constexpr int32_t kOutFaceupRelated[] = {kTrayMainOutFaceupTitleID};
constexpr int32_t kCarbonCopySetRelated[] = {kTrayMainCarbonCopySetButtonID};
constexpr int32_t kBobyRelated[] = {kCarbonCopyBobyLabelTextID};
constexpr int32_t kHintMessageRelated[] = {kCarbonCopyHintIconID};
// Two entries, matching the 2 in kRelOrder; with a 1 there, the group title would fall outside the
// counted range.
constexpr int32_t kOrderRelated[] = {kCarbonCopyOrderGroupID, kCarbonCopyOrderGroupTitleID};
constexpr int32_t kCopyTrayRelated[] = {kCarbonCopyTrayGroupID};
constexpr _ST_RELATED_ID kRelInputSlot{1, kInputSlotRelated};
constexpr _ST_RELATED_ID kRelMediaType{1, kMediaTypeRelated};
constexpr _ST_RELATED_ID kRelOutputBin{1, kOutputBinRelated};
constexpr _ST_RELATED_ID kRelOutFaceup{1, kOutFaceupRelated};
constexpr _ST_RELATED_ID kRelCarbonCopySet{1, kCarbonCopySetRelated};
constexpr _ST_RELATED_ID kRelBoby{1, kBobyRelated};
constexpr _ST_RELATED_ID kRelHintMessage{1, kHintMessageRelated};
constexpr _ST_RELATED_ID kRelOrder{2, kOrderRelated};
// Shared by the seven CarbonCopyTray rows, because those check boxes belong to one group.
constexpr _ST_RELATED_ID kRelCopyTray{1, kCopyTrayRelated};

// Covers the per-tray and carbon-copy dialogs' controls too.
constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTableTrayMain1M[] = {
    {"ZRInputSlot", kTrayMainInputSlotMenuID, &kRelInputSlot},
    {"MediaType", kTrayMainMediaTypeMenuID, &kRelMediaType},
    {"OutputBin", kTrayMainOutputBinMenuID, &kRelOutputBin},
    {"OutputFaceup", kTrayMainOutFaceupMenuID, &kRelOutFaceup},
    {"CarbonCopySet", kTrayMainCarbonCopyCheckBoxID, &kRelCarbonCopySet},
    {"SupportPageSize", kTrayMainSupportPSizePopupID, nullptr},
    {"MediaType", kTrayListPaperTypePopupID, nullptr},
    {"CarbonCopyBoby", kCarbonCopyBobyEditTextID, &kRelBoby},
    {"CarbonCopyHintMessage", kCarbonCopyHintTextID, &kRelHintMessage},
    {"CarbonCopyOrder", kCarbonCopyOrderRadioID, &kRelOrder},
    {"CarbonCopyTray1", kCarbonCopyTray1CheckBoxID, &kRelCopyTray},
    {"CarbonCopyTray2", kCarbonCopyTray2CheckBoxID, &kRelCopyTray},
    {"CarbonCopyTray3", kCarbonCopyTray3CheckBoxID, &kRelCopyTray},
    {"CarbonCopyTray4", kCarbonCopyTray4CheckBoxID, &kRelCopyTray},
    {"CarbonCopyTray5", kCarbonCopyTray5CheckBoxID, &kRelCopyTray},
    {"CarbonCopyTray6", kCarbonCopyTray6CheckBoxID, &kRelCopyTray},
    {"CarbonCopyTray7", kCarbonCopyTray7CheckBoxID, &kRelCopyTray},
    {"CarbonCopySaveSettings", kCarbonCopySaveConfigCheckBoxID, nullptr},
    {"CarbonCopyDoNotShowDialog", kCarbonCopyDoNotShowDialogCheckBoxID, nullptr},
    {"", 0, nullptr},
};

// The paper type is keyed as ZRMediaTypeButton here, not as MediaType. The constraint rule for
// this variant acts on that same key, so the two must change together.
constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTableTrayMain2M[] = {
    {"ZRInputSlot", kTrayMainInputSlotMenuID, &kRelInputSlot},
    {"ZRMediaTypeButton", kTrayMainMediaTypeButtonID, nullptr},
    {"OutputBin", kTrayMainOutputBinMenuID, &kRelOutputBin},
    {"OutputFaceup", kTrayMainOutFaceupMenuID, &kRelOutFaceup},
    {"PileMode", kTrayMainPileModeID, nullptr},
    {"Tandem", kTrayMainTandemID, nullptr},
    {"", 0, nullptr},
};

constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTableTrayMain1P[] = {
    {"ZRInputSlot", kTrayMainInputSlotMenuID, &kRelInputSlot},
    {"MediaType", kTrayMainMediaTypeMenuID, &kRelMediaType},
    {"PrintBackside", kTrayMainPrintOnBacksideID, nullptr},
    {"TrayChain", kTrayMainTrayChainID, nullptr},
    {"OutputBin", kTrayMainOutputBinMenuID, &kRelOutputBin},
    {"OutputFaceup", kTrayMainOutFaceupMenuID, &kRelOutFaceup},
    {"", 0, nullptr},
};

// The last column is 1 for the source and carbon-copy rows, the two that TrayMain1M::CMSummary
// answers with lines of its own.
constexpr _SummaryKeyTable kSummaryTrayMain1M[] = {
    {kTrayMainInputSlotMenuID, "InputSlot", 1},
    {kTrayMainOutputBinMenuID, "OutputBin", 0},
    {kTrayMainOutFaceupMenuID, "OutputFaceup", 0},
    {kTrayMainCarbonCopyCheckBoxID, "CarbonCopy", 1},
    {0, nullptr, 0},
};
constexpr _SummaryKeyTable kSummaryTrayMain2M[] = {
    {kTrayMainInputSlotMenuID, "InputSlot", 0}, {kTrayMainOutputBinMenuID, "OutputBin", 0},
    {kTrayMainOutFaceupMenuID, "OutputFaceup", 0}, {kTrayMainPileModeID, "PileMode", 0},
    {kTrayMainTandemID, "Tandem", 0}, {0, nullptr, 0},
};
constexpr _SummaryKeyTable kSummaryTrayMain1P[] = {
    {kTrayMainInputSlotMenuID, "InputSlot", 0}, {kTrayMainMediaTypeMenuID, "MediaType", 0},
    {kTrayMainPrintOnBacksideID, "PrintBackside", 0}, {kTrayMainTrayChainID, "TrayChain", 0},
    {0, nullptr, 0},
};

// Closes a rule table. For 1M and 1P it is the whole table, so these variants have no declarative
// rules; their media-type constraints are applied in code by CMShouldHideConstraints.
constexpr ConstraintRule kEndRule{kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr};
constexpr ConstraintRule cstDefinitionTrayMain1M[] = {kEndRule};
constexpr ConstraintRule cstDefinitionTrayMain1P[] = {kEndRule};

// A tray or the manual feed as the paper source puts the media-type button at its first position, greyed.
constexpr ConstraintItem kTrayMain2MConditions[] = {
    {"ZRInputSlot", "Tray1", 2, kCstOpEqual}, {"ZRInputSlot", "Tray2", 3, kCstOpEqual},
    {"ZRInputSlot", "Tray3", 4, kCstOpEqual}, {"ZRInputSlot", "Tray4", 5, kCstOpEqual},
    {"ZRInputSlot", "Tray5", 6, kCstOpEqual}, {"ZRInputSlot", "Manual", 7, kCstOpEqual},
    {"", "", -1, kCstTerminator},
};
// A postfix expression over the indices of kTrayMain2MConditions: 0 and 1 are ORed, then 2 to 5
// are ORed in one by one. With Tray3 selected just condition 2 holds, so the second OR turns the
// result true and the remaining three keep it true.
constexpr int32_t kTrayMain2MTokens[] = {0, 1, kCstTokenOr, 2, kCstTokenOr, 3, kCstTokenOr,
                                         4, kCstTokenOr, 5, kCstTokenOr, kCstTerminator};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
// The counts are kept by hand. The 6 leaves out the terminator row of the conditions, while the 12
// includes the closing token: six indices, five ORs and the end mark. One more source needs a
// condition, an index and an OR, which raises 6 to 7 and 12 to 14.
constexpr ConstraintRule cstDefinitionTrayMain2M[] = {
    {kCstKindControl, 0, 6, kTrayMain2MConditions, 12, kTrayMain2MTokens,
     {"ZRMediaTypeButton", "", 0, kCstOpSetValue}, {"ZRMediaTypeButton", "", 0, kCstOpSetValue}, 1, kGrayOut},
    kEndRule,
};

// Counts up to and including the first row whose controlID is 0, so the terminator is part of the
// result: the 2M table has six keyed rows and gives 7. Without that row the loop would run past
// the end of the table.
constexpr int32_t rowCount(const _KEYTABLE_UICST_PPD* table) {
    int32_t n = 1;
    while (table[n - 1].controlID != 0) ++n;
    return n;
}

// A value that holds no string counts as unequal and never reaches strcasecmp, which needs a valid
// pointer.
bool equalsIgnoringCase(const cf::Value& v, const char* text) {
    const std::string* s = v.asString();
    return s && strcasecmp(s->c_str(), text) == 0;
}

// The match is case-sensitive, unlike equalsIgnoringCase, and a value that holds no string is not
// automatic.
bool isAuto(const cf::Value& key) { return key.asString() && *key.asString() == "Auto"; }

// One summary line: the text to localise as its label, and the property code that finds its value
// in the tray model.
struct SummaryProperty {
    const char* label;
    uint32_t code;
};
// The order of these rows is the order of the lines in the summary.
constexpr SummaryProperty kTraySummary[] = {
    {"MediaType", kTrPropType}, {"MediaColor", kTrPropColor}, {"Prepunched", kTrPropPunch}, {"MediaWeight", kTrPropWeight},
};

}  // namespace

// ---------------------------------------------------------------------------
// Shared by the panes

void TrayMain::CMInitialize(void* context) {
    // The cast from void* is unchecked, so context must really be a _TrayPluginContextBlock. The
    // panes borrow it; the block and its tray model belong to the plugin. A null context leaves
    // mTrayContext null as well, which loadTrayModel, appendTraySummary and the UI update methods
    // test before they touch the model.
    mPluginContext = static_cast<_TrayPluginContextBlock*>(context);
    mTrayContext = mPluginContext ? &mPluginContext->trayContext : nullptr;
}

// Works as a chain: the first call applies the effect of MediaType on OHPInterleave and reports
// whether it hit. The other two depend on OHPInterleave, so without a hit there is nothing to pass
// on. Nothing hangs on their own results, which are dropped.
void TrayMain::CMShouldHideConstraints() {
    bool hit = false;
    UpdateConstraintsPPDArgument(mCTLtableRef, session(), "MediaType", "OHPInterleave", 1, &hit);
    if (!hit) return;
    bool ignored = false;
    UpdateConstraintsPPDArgument(mCTLtableRef, session(), "OHPInterleave", "OHPInterOption", 0, &ignored);
    UpdateConstraintsPPDArgument(mCTLtableRef, session(), "OHPInterleave", "OHPOpTray", 0, &ignored);
}

// Lists the paper properties of the model's current tray, the index that CMPostUIUpdate and the
// per-tray button take from the source pop-up. Labels and values are matched by position, so a
// property that lacks either text is left out of both arrays: if Prepunched has no alias,
// MediaWeight follows directly after MediaColor.
void TrayMain::appendTraySummary(cf::MutableArray* labels, cf::MutableArray* values) {
    if (!labels || !values || !mTrayContext) return;
    int64_t current = TrUtilGetCurrentIndex(mTrayContext);
    for (const SummaryProperty& line : kTraySummary) {
        cf::Value label = SpLocalizedString(cf::Value::string(line.label));
        cf::Value alias = TrUtilGetTrayAlias(session(), mTrayContext, current, line.code);
        if (label.isNull() || alias.isNull()) continue;
        labels->append(label);
        values->append(alias);
    }
}

// When a preset may be loading and the settings lack IsPresetCustom, the model is reset first, so
// that values from earlier settings do not linger where the new ones say nothing. The reset has to
// come before the load, or it would wipe what was just read.
void TrayMain::loadTrayModel(PMPrintSettings settings, int32_t container, bool couldBePreset) {
    if (!mTrayContext) return;
    if (couldBePreset && !ZRDictionaryContainsKey(settings, "IsPresetCustom")) TrUtilResetContext(mTrayContext, true);
    TrUtilLoadContext(mTrayContext, settings, container, session());
}

// ---------------------------------------------------------------------------
// The paper pane

void TrayMain1M::CMMakeCTLtable() {
    // A row gives ID, outlet, kind and PPD key; the key is null for titles, icons and push
    // buttons. SpInitControls is given no length, so the row with ID 0 must stay last. Where an ID
    // also appears in SetupPPDKeyTableTrayMain1M, both tables name the same key and should be
    // changed together.
    const ControlTableEntry table[] = {
        {kTrayMainInputSlotTitleID, oInputSlotTitle, kControlKindStaticText, nullptr},
        {kTrayMainInputSlotMenuID, oInputSlotMenu, kControlKindPopupButton, "ZRInputSlot"},
        {kTrayMainMediaTypeTitleID, oMediaTypeTitle, kControlKindStaticText, nullptr},
        {kTrayMainMediaTypeMenuID, oMediaTypeMenu, kControlKindPopupButton, "MediaType"},
        {kTrayMainEachTraySetButtonID, oEachTraySetButton, kControlKindPushButton, nullptr},
        {kTrayMainAreaSeparatorID, oAreaSeparator, kControlKindSeparator, "AreaSeparator"},
        {kTrayMainOutputBinTitleID, oOutputBinTitle, kControlKindStaticText, nullptr},
        {kTrayMainOutputBinMenuID, oOutputBinMenu, kControlKindPopupButton, "OutputBin"},
        {kTrayMainOutFaceupTitleID, oOutFaceupTitle, kControlKindStaticText, nullptr},
        {kTrayMainOutFaceupMenuID, oOutFaceupMenu, kControlKindPopupButton, "OutputFaceup"},
        {kTrayMainCarbonCopyCheckBoxID, oCarbonCopyCheckBox, kControlKindCheckBox, "CarbonCopySet"},
        {kTrayMainCarbonCopySetButtonID, oCarbonCopySetButton, kControlKindPushButton, nullptr},
        {kTrayMainInputSlotTitleIconID, oInputSlotTitleIcon, kControlKindIcon, nullptr},
        {kTrayMainInputSlotMenuIconID, oInputSlotMenuIcon, kControlKindIcon, nullptr},
        {kTrayMainMediaTypeTitleIconID, oMediaTypeTitleIcon, kControlKindIcon, nullptr},
        {kTrayMainMediaTypeMenuIconID, oMediaTypeMenuIcon, kControlKindIcon, nullptr},
        {kTrayMainOutputBinTitleIconID, oOutputBinTitleIcon, kControlKindIcon, nullptr},
        {kTrayMainOutputBinMenuIconID, oOutputBinMenuIcon, kControlKindIcon, nullptr},
        {kTrayMainOutFaceupTitleIconID, oOutFaceupTitleIcon, kControlKindIcon, nullptr},
        {kTrayMainOutFaceupMenuIconID, oOutFaceupMenuIcon, kControlKindIcon, nullptr},
        {kTrayMainSupportPSizePopupID, oSupportPSizePopupList, kControlKindPopupButton, "SupportPageSize"},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

void TrayMain1M::CMInitialize(void* context) {
    TrayMain::CMInitialize(context);
    // readSimplifiedPaperType can raise this flag but not lower it, so it goes back to 0 here.
    mSimplifiedPaperType = 0;
}

cf::Value TrayMain1M::CMPanelName_UnLocalizedKey() { return cf::Value::string("Tray1M_Title"); }

// Keeps the first window offered for each kind and ignores later ones and other kinds. Either
// pointer may stay null, which is why the code that opens the dialogs tests it.
void TrayMain1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "TrayList" && !oPaperSetWindow) oPaperSetWindow = window;
    if (kind == "CarbonCopy" && !oCarbonCopyWindow) oCarbonCopyWindow = window;
}

// The count includes the terminating row: 19 keyed rows are reported as 20. A caller that does not
// want it may pass null.
const _KEYTABLE_UICST_PPD* TrayMain1M::CMPPDKeyTable(int32_t* count) {
    if (count) *count = rowCount(SetupPPDKeyTableTrayMain1M);
    return SetupPPDKeyTableTrayMain1M;
}
const _SummaryKeyTable* TrayMain1M::CMSummaryTable() { return kSummaryTrayMain1M; }
const ConstraintRule* TrayMain1M::CMCstTableSOLID() { return cstDefinitionTrayMain1M; }

// Writes the model, not the controls. The pop-up's choice must therefore be in the model already,
// which is the work of CMLoadValues and the two UI update methods.
int32_t TrayMain1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    TrUtilSaveContext(mTrayContext, settings, container, session());
    return 0;
}

// Loads the model, then settles the type pop-up for the current tray. At index 0 the pop-up's
// value is copied into the model; at another index, say 2, the type stored for tray 2 is put into
// the pop-up. The result is 0 even when the control or the model is absent.
int32_t TrayMain1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) {
    loadTrayModel(settings, container, couldBePreset);
    PDEControlDataRef type = control(kTrayMainMediaTypeMenuID);
    if (!type || !mTrayContext) return 0;
    int64_t current = TrUtilGetCurrentIndex(mTrayContext);
    if (current == 0)
        TrUtilSetTrayKey(mTrayContext, 0, kTrPropType, PDEControlDataGetPPDValueString(session(), type, 0));
    else
        PDEControlDataSetPPDValueString(type, TrUtilGetTrayKey(session(), mTrayContext, current, kTrPropType));
    return 0;
}

// The flag runs opposite to the ticket value: "False", in upper or lower case, sets it to 1. A
// failed lookup or another text leaves it as it was.
void TrayMain1M::readSimplifiedPaperType() {
    cf::Value value;
    if (PDECustomGetJobTicketPPDDict(session(), "SimplifiedPaperType", &value) == 0 && equalsIgnoringCase(value, "False"))
        mSimplifiedPaperType = 1;
}

// Answers whether a preset's value may be loaded into the given control, with yes as the default.
// The simplified-type flag is refreshed first, so that happens even when ifLoad is null and no
// answer can be given.
void TrayMain1M::CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) {
    readSimplifiedPaperType();
    if (!ifLoad) return;
    *ifLoad = true;
    if (controlID == kTrayMainCarbonCopyCheckBoxID) {
        // The carbon-copy box follows the user's own saved choice. If the settings cannot be
        // opened, or the entry is absent or not a boolean, the answer is no.
        ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session());
        *ifLoad = user && user->get("CarbonCopySaveSettings").asBoolean().value_or(false);
    } else if (controlID == kTrayMainMediaTypeMenuID) {
        if (!CoreJobTicketValueCompareArgument("ZRInputSlot", cf::Value::string("Auto"), session()) && trayMode())
            *ifLoad = false;  // in tray mode a tray's type is the tray's, not the preset's
    }
}

// The position in the source pop-up doubles as the tray's index in the model. A missing control
// gives -1, and the UI update methods stop on a negative value.
int32_t TrayMain1M::selectedSlot() {
    PDEControlDataRef slot = control(kTrayMainInputSlotMenuID);
    return slot ? PDEControlDataGetIntValue(slot, 1) : -1;
}

// Brings model, type pop-up and ticket into agreement for the selected source. For a named tray in
// tray mode, the type flows from the model to the pop-up and on to the ticket. Otherwise the
// pop-up's position is turned into a paper type key and stored in the model, and in direct mode it
// continues to the ticket.
void TrayMain1M::CMPreUIUpdate() {
    PDEControlDataRef pageSize = control(kTrayMainSupportPSizePopupID);
    cf::Value supported;
    if (pageSize && PDECustomGetJobTicketPPDDict(session(), "SupportPageSize", &supported) == 0)
        PDEControlDataSetPPDValueString(pageSize, supported);
    int32_t slot = selectedSlot();
    PDEControlDataRef type = control(kTrayMainMediaTypeMenuID);
    if (slot < 0 || !type || !mTrayContext) return;
    cf::Value tray = TrUtilGetTrayKey(session(), mTrayContext, slot, kTrPropName);
    if (tray.isNull()) return;
    if (!isAuto(tray) && trayMode()) {
        // The pop-up is set first because SpCTLUpdateTicket receives just the control's ID and has
        // to find the value in the control.
        PDEControlDataSetPPDValueString(type, TrUtilGetTrayKey(session(), mTrayContext, slot, kTrPropType));
        SpCTLUpdateTicket(kTrayMainMediaTypeMenuID);
        return;
    }
    cf::Value chosen = TrUtilGetTraySpecKey(session(), mTrayContext, kTrPropType, PDEControlDataGetIntValue(type, 1));
    TrUtilSetTrayKey(mTrayContext, slot, kTrPropType, chosen);
    // In tray mode this point is reached for the automatic source: the model now has the choice,
    // and pop-up and ticket are left alone. A null choice ends here too, so it is not written to
    // the ticket.
    if (chosen.isNull() || trayMode()) return;
    PDEControlDataSetPPDValueString(type, chosen);
    UpdateTicketWithPDEControl(type, session());
    // Direct mode also records the type under a key of its own per source: with Tray2 selected,
    // the key is MediaType-Tray2.
    PDECustomSetJobTicketPPDDict(session(), "MediaType-" + *tray.asString(), chosen);
}

// Enables or greys the type controls to suit the selected source, settles which type applies, and
// then stores the source and the model in the job ticket.
void TrayMain1M::CMPostUIUpdate() {
    int32_t slot = selectedSlot();
    PDEControlDataRef type = control(kTrayMainMediaTypeMenuID);
    if (slot < 0 || !type || !mTrayContext) return;
    cf::Value tray = TrUtilGetTrayKey(session(), mTrayContext, slot, kTrPropName);
    if (tray.isNull()) return;
    PDEControlDataRef title = control(kTrayMainMediaTypeTitleID);
    if (trayMode() && !equalsIgnoringCase(tray, "Auto")) {
        // The tray dictates the type here, so the pop-up is greyed but still shows the tray's
        // stored type.
        if (title) PDEControlDataSetEnabled(title, false);
        PDEControlDataSetEnabled(type, false);
        PDEControlDataSetPPDValueString(type, TrUtilGetTrayKey(session(), mTrayContext, slot, kTrPropType));
        SpCTLUpdateTicket(kTrayMainMediaTypeMenuID);
    } else {
        // The automatic source, or any source in direct mode, takes its type from the pop-up.
        if (PDEControlDataInitEnable(type)) {
            // Reached when PDEControlDataInitEnable holds for the pop-up; otherwise its state is
            // left alone, so this method does not override a control that is meant to stay off.
            PDEControlDataSetEnabled(type, true);
            if (title) PDEControlDataSetEnabled(title, true);
        }
        // Direct mode takes the type from the pop-up, which leaves the per-tray dialog without a
        // purpose.
        if (!trayMode()) {
            if (PDEControlDataRef button = control(kTrayMainEachTraySetButtonID))
                PDEControlDataSetEnabled(button, false);
        }
        // The opposite direction to the branch above: the pop-up's value becomes the type stored
        // for this source.
        TrUtilSetTrayKey(mTrayContext, slot, kTrPropType, PDEControlDataGetPPDValueString(session(), type, 0));
    }
    // The index and the type are both in the model before it is saved, so the ticket receives the
    // state just settled. appendTraySummary later uses this index to pick its tray.
    TrUtilSetCurrentIndex(mTrayContext, slot);
    TrUtilSaveContext(mTrayContext, PDECoreGetPrintSettingZRDictionary(session()), kContainerJobTicket, session());
}

void TrayMain1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    switch (controlID) {
    case kTrayMainInputSlotMenuID:
        // The UI update methods copy the pop-up into the selected source's slot in direct mode.
        // The pop-up must therefore show the new source's own type first, or the previous source's
        // type would overwrite it.
        if (!trayMode() && control(kTrayMainMediaTypeMenuID)) {
            PDEControlDataSetPPDValueString(control(kTrayMainMediaTypeMenuID),
                                            TrUtilGetTrayKey(session(), mTrayContext, selectedSlot(), kTrPropType));
            SpCTLUpdateTicket(kTrayMainMediaTypeMenuID);
        }
        break;
    case kTrayMainEachTraySetButtonID: {
        // Set before the dialog opens, so that the model's current tray is the selected source by
        // then.
        TrUtilSetCurrentIndex(mTrayContext, selectedSlot());
        if (!oPaperSetWindow) break;
        oPaperSetWindow->willShow(nullptr, false);
        PDEControlDataRef type = control(kTrayMainMediaTypeMenuID);
        if (!type) break;
        // Read before the refresh, so that the selection can be put back afterwards. It is
        // restored by position, not by name.
        int32_t position = PDEControlDataGetIntValue(type, 1);
        SpCTLRefreshPPDAndPopup(kTrayMainMediaTypeMenuID);  // the dialog may have renamed paper types
        // The old position may not fit the refreshed list. With position 6 and five items left, 6
        // is past the end and the default is taken; a negative position or a disabled item ends
        // the same way.
        if (position < 0 || position >= PDEControlDataItemGetCount(type) || !PDEControlDataItemIsEnabled(type, position))
            position = PDEControlDataDefValue(type);
        PDEControlDataSetIntValue(type, position, 0);
        break;
    }
    case kTrayMainCarbonCopyCheckBoxID: {
        PDEControlDataRef box = control(kTrayMainCarbonCopyCheckBoxID);
        // The dialog opens when the box is ticked, not when it is cleared. A result of 2 takes the
        // tick away again.
        if (!box || !oCarbonCopyWindow || PDEControlDataGetIntValue(box, 0) != 1) break;
        if (oCarbonCopyWindow->willShow(nullptr, true) == 2) PDEControlDataSetIntValue(box, 0, 0);
        break;
    }
    case kTrayMainCarbonCopySetButtonID:
        // Opened from the button, the dialog gets false as its second argument and its result is
        // ignored, so this branch leaves the check box alone.
        if (oCarbonCopyWindow) oCarbonCopyWindow->willShow(nullptr, false);
        break;
    default:
        break;
    }
}

// The carbon-copy lines come from the dialog's own window, and just while the box is ticked. The
// source row expands into the paper properties of the current tray; other rows add nothing here.
void TrayMain1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values, bool) {
    if (row.controlID == kTrayMainCarbonCopyCheckBoxID) {
        PDEControlDataRef box = control(kTrayMainCarbonCopyCheckBoxID);
        if (box && PDEControlDataGetIntValue(box, 0) == 1 && oCarbonCopyWindow)
            oCarbonCopyWindow->summary(labels, values, true);
    } else if (row.controlID == kTrayMainInputSlotMenuID) {
        appendTraySummary(labels, values);
    }
}

void TrayMain1M::CMUpdateDestinationSheet() { UIUpdate(true); }

void TrayMain1M::CMResetPane() {
    SpSetDefault();
    UpdateSupportPageSize(session());
}

// The call matters for its side effect: the constraints are applied, and the answer is true
// whatever they report.
bool TrayMain1M::CMShouldHide() {
    CMShouldHideConstraints();
    return true;
}

// The media-type check alone decides the answer, with 0 letting the job go on. The carbon-copy
// entries are settled before the return in either case, so a refused print can change the print
// settings too.
bool TrayMain1M::CMShouldPrint() {
    int32_t check = mTrayMainCheckAlertMediaType();
    PDEControlDataRef box = control(kTrayMainCarbonCopyCheckBoxID);
    if (box && PDEControlDataInitEnable(box) && IsCarbonCopySetArgument(session()))
        SetCarbonCopyPpdToPjlArgument(session());
    else  // no stale copy trays from an earlier job
        ZRDictionaryRemoveValue(PDECoreGetPrintSettingZRDictionary(session()), "CarbonCopyTrayPJL");
    return check == 0;
}

// ---------------------------------------------------------------------------
// Variant 2M: tables and the tray model only

const _KEYTABLE_UICST_PPD* TrayMain2M::CMPPDKeyTable(int32_t* count) {
    if (count) *count = rowCount(SetupPPDKeyTableTrayMain2M);
    return SetupPPDKeyTableTrayMain2M;
}
const ConstraintRule* TrayMain2M::CMCstTableSOLID() { return cstDefinitionTrayMain2M; }
const _SummaryKeyTable* TrayMain2M::CMSummaryTable() { return kSummaryTrayMain2M; }

// Stops after loading the model, because the paper type is a button in this variant and there is
// no pop-up to fill from the tray.
int32_t TrayMain2M::CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) {
    loadTrayModel(settings, container, couldBePreset);
    return 0;
}

// ---------------------------------------------------------------------------
// Variant 1P: a plain pane, stored by the framework through its keys

void TrayMain1P::CMMakeCTLtable() {
    // The outlets have other names than in TrayMain1M, but the controls they share carry the same
    // IDs, so code that looks controls up by ID can serve both. The row with ID 0 ends the list
    // and must stay last.
    const ControlTableEntry table[] = {
        {kTrayMainInputSlotTitleID, oTxtPaperSourceTitle, kControlKindStaticText, nullptr},
        {kTrayMainInputSlotMenuID, oPopPaperSource, kControlKindPopupButton, "ZRInputSlot"},
        {kTrayMainMediaTypeTitleID, oTxtPaperTypeTitle, kControlKindStaticText, nullptr},
        {kTrayMainMediaTypeMenuID, oPopPaperType, kControlKindPopupButton, "MediaType"},
        {kTrayMainPrintOnBacksideID, oBtnPrintOnBackside, kControlKindCheckBox, "PrintBackside"},
        {kTrayMainTrayChainID, oBtnTrayChain, kControlKindCheckBox, "TrayChain"},
        {kTrayMainAreaSeparatorID, oAreaSeparator, kControlKindSeparator, "AreaSeparator"},
        {kTrayMainOutputBinTitleID, oTxtOutputTrayTitle, kControlKindStaticText, nullptr},
        {kTrayMainOutputBinMenuID, oPopOutputTray, kControlKindPopupButton, "OutputBin"},
        {kTrayMainOutFaceupTitleID, oTxtOutputOrderTitle, kControlKindStaticText, nullptr},
        {kTrayMainOutFaceupMenuID, oPopOutputOrder, kControlKindPopupButton, "OutputFaceup"},
        {kTrayMainInputSlotTitleIconID, oImgPaperSourceTitle, kControlKindIcon, nullptr},
        {kTrayMainInputSlotMenuIconID, oImgPaperSource, kControlKindIcon, nullptr},
        {kTrayMainMediaTypeTitleIconID, oImgPaperTypeTitle, kControlKindIcon, nullptr},
        {kTrayMainMediaTypeMenuIconID, oImgPaperType, kControlKindIcon, nullptr},
        {kTrayMainPrintOnBacksideIconID, oImgPrintOnBackside, kControlKindIcon, nullptr},
        {kTrayMainTrayChainIconID, oImgTrayChain, kControlKindIcon, nullptr},
        {kTrayMainOutputBinTitleIconID, oImgOutputTrayTitle, kControlKindIcon, nullptr},
        {kTrayMainOutputBinMenuIconID, oImgOutputTray, kControlKindIcon, nullptr},
        {kTrayMainOutFaceupTitleIconID, oImgOutputOrderTitle, kControlKindIcon, nullptr},
        {kTrayMainOutFaceupMenuIconID, oImgOutputOrder, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

cf::Value TrayMain1P::CMPanelName_UnLocalizedKey() { return cf::Value::string("Tray1P_Title"); }
const _KEYTABLE_UICST_PPD* TrayMain1P::CMPPDKeyTable(int32_t* count) {
    if (count) *count = rowCount(SetupPPDKeyTableTrayMain1P);
    return SetupPPDKeyTableTrayMain1P;
}
const _SummaryKeyTable* TrayMain1P::CMSummaryTable() { return kSummaryTrayMain1P; }
const ConstraintRule* TrayMain1P::CMCstTableSOLID() { return cstDefinitionTrayMain1P; }

bool TrayMain1P::CMShouldHide() {
    CMShouldHideConstraints();
    return true;
}

void TrayMain1P::CMUpdateDestinationSheet() { UIUpdate(true); }
// Saving and loading both report 0 without touching the settings or the tray model. Code added
// here that relies on stored tray values would need loadTrayModel first.
int32_t TrayMain1P::CMSaveValues(PMPrintSettings, int32_t) { return 0; }
int32_t TrayMain1P::CMLoadValues(PMPrintSettings, int32_t, bool) { return 0; }

// Just the source row is answered, and without a tray model appendTraySummary adds nothing to it.
void TrayMain1P::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values, bool) {
    if (row.controlID == kTrayMainInputSlotMenuID) appendTraySummary(labels, values);
}
