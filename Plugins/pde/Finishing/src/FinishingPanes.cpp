/*
 * Describes the 1M, 1P and 2M main panes by static tables and runs them through one shared set of
 * FinishingMain1M methods. CMMakeCTLtable turns the PaneRow tables into the control table behind
 * mCTLtableRef, which the event and summary methods search by control ID, so it has to run before
 * them. A click goes through CMActEvent: the job gets the new value, then a box may open its
 * sub-dialog, after which the detail view is read again. The 1P and 2M overrides mainly swap
 * tables and the answer of ids(), so shared code must take its IDs from there and not write
 * numbers.
 */
#include "finishing/Finishing.h"
#include "KeyRows.h"
#include "pde/SettingsFiles.h"

// One row of a pane's control table, with the control named by its outlet.
struct PaneRow {
    // Must be unique within a pane, since the control is looked up by this number later; 0 is kept
    // for the closing row.
    int16_t id;
    // Resolved by name at run time in registerRows, so a misspelt name still compiles and yields a
    // row without a control.
    const char* outlet;
    uint32_t kind;
    // Null for captions, icons and other controls that carry no setting of their own; CMActEvent
    // writes the job just for rows with a key.
    const char* key;
};

using finishing::Group;
using finishing::Related;

namespace {

constexpr uint32_t kStxt = kControlKindStaticText, kPopb = kControlKindPopupButton, kCbox = kControlKindCheckBox,
                   kIcon = kControlKindIcon, kPush = kControlKindPushButton;

// Shared by 1M and 2M, so a change here reaches both panes. An icon's ID is the ID of its control
// plus 400: the popup 1006 goes with the icon 1406.
constexpr PaneRow kLayoutRows1M[] = {
    {1005, "oPrintTypeStaticText", kStxt, nullptr},  {1006, "oPrintTypeChoiceList", kPopb, "ZRDuplex"},
    {1007, "oBindPosStaticText", kStxt, nullptr},    {1008, "oBindPosChoiceList", kPopb, "Binding"},
    {1002, "oCombinationStaticText", kStxt, nullptr}, {1003, "oCombinationChoiceList", kPopb, "Combination"},
    {1004, "oBorderCheckBox", kCbox, "ZRBorderLine"}, {1010, "oRotate180CheckBox", kCbox, "Rotate180"},
    {1011, "oImageShiftCheckBox", kCbox, "ImageShift"}, {1012, "oChapterCheckBox", kCbox, "Chapter"},
    {1405, "oPrintTypeTextIcon", kIcon, nullptr},    {1406, "oPrintTypeListIcon", kIcon, nullptr},
    {1407, "oBindPosTextIcon", kIcon, nullptr},      {1408, "oBindPosListIcon", kIcon, nullptr},
    {1402, "oCombinationTextIcon", kIcon, nullptr},  {1403, "oCombinationListIcon", kIcon, nullptr},
    {1404, "oBorderIcon", kIcon, nullptr},           {1410, "oRotate180Icon", kIcon, nullptr},
    {1411, "oImageShiftIcon", kIcon, nullptr},       {1412, "oChapterIcon", kIcon, nullptr},
    {1101, "oLayoutDetailSetButton", kPush, nullptr},
};

// Here the icons lie 300 above their controls, so the box 1202 has the icon 1502. The
// divide-output box 1211 and the edge-matching pair 1212 and 1213 have other meanings in the 2M
// table.
constexpr PaneRow kFinishingRows1M[] = {
    {1202, "oStapleCheckBox", kCbox, "StapleSet"},        {1203, "oStapleChoiceList", kPopb, "StapleOption"},
    {1204, "oHolePunchCheckBox", kCbox, "PunchSet"},      {1205, "oHolePunchChoiceList", kPopb, "PunchOption"},
    {1206, "oCenterSFStaticText", kStxt, nullptr},        {1207, "oCenterSFChoiceList", kPopb, "Fold"},
    {1210, "oCenterEraceCheckBox", kCbox, "CenterErase"}, {1212, "oEdgeMatchingStaticText", kStxt, nullptr},
    {1213, "oEdgeMatchingChoiceList", kPopb, "EdgeMatching"},
    {1209, "oAdhesiveBindingCheckBox", kCbox, "AdhesiveBinding"},
    {1208, "oTrimCheckBox", kCbox, "Trim"},               {1211, "oDivideOutputCheckBox", kCbox, "DivideOutput"},
    {1502, "oStapleBoxIcon", kIcon, nullptr},             {1503, "oStapleListIcon", kIcon, nullptr},
    {1504, "oHolePunchBoxIcon", kIcon, nullptr},          {1505, "oHolePunchListIcon", kIcon, nullptr},
    {1506, "oCenterSFBoxIcon", kIcon, nullptr},           {1507, "oCenterSFListIcon", kIcon, nullptr},
    {1510, "oCenterEraceIcon", kIcon, nullptr},           {1512, "oEdgeMatchingTextIcon", kIcon, nullptr},
    {1513, "oEdgeMatchingListIcon", kIcon, nullptr},      {1509, "oAdhesiveBindingIcon", kIcon, nullptr},
    {1508, "oTrimIcon", kIcon, nullptr},                  {1511, "oDivideOutputIcon", kIcon, nullptr},
    {1301, "oFinishingDetailSetButton", kPush, "DetailSettings"},
};

// The fold page takes 1211 and 1212, which pushes edge matching to 1213 and 1214. The same number
// thus names different controls in 1M and 2M: 1211 is a check box there and a caption here.
constexpr PaneRow kFinishingRows2M[] = {
    {1202, "oStapleCheckBox", kCbox, "StapleSet"},        {1203, "oStapleChoiceList", kPopb, "StapleOption"},
    {1204, "oHolePunchCheckBox", kCbox, "PunchSet"},      {1205, "oHolePunchChoiceList", kPopb, "PunchOption"},
    {1206, "oCenterSFStaticText", kStxt, nullptr},        {1207, "oCenterSFChoiceList", kPopb, "Fold"},
    {1210, "oCenterEraceCheckBox", kCbox, "CenterErase"}, {1211, "oFoldPageStaticText", kStxt, nullptr},
    {1212, "oFoldPageChoiceList", kPopb, "FDPage"},       {1213, "oEdgeMatchingStaticText", kStxt, nullptr},
    {1214, "oEdgeMatchingChoiceList", kPopb, "EdgeMatching"},
    {1502, "oStapleBoxIcon", kIcon, nullptr},             {1503, "oStapleListIcon", kIcon, nullptr},
    {1504, "oHolePunchBoxIcon", kIcon, nullptr},          {1505, "oHolePunchListIcon", kIcon, nullptr},
    {1506, "oCenterSFBoxIcon", kIcon, nullptr},           {1507, "oCenterSFListIcon", kIcon, nullptr},
    {1510, "oCenterEraceIcon", kIcon, nullptr},           {1511, "oFoldPageTextIcon", kIcon, nullptr},
    {1512, "oFoldPageListIcon", kIcon, nullptr},          {1513, "oEdgeMatchingTextIcon", kIcon, nullptr},
    {1514, "oEdgeMatchingListIcon", kIcon, nullptr},
    {1301, "oFinishingDetailSetButton", kPush, "DetailSettings"},
};

// The controls have their own numbers in the 2000s, while the icons keep the 1400s of the 1M
// layout. The IDs follow no order of rows: the combination caption is 2012 and its popup 2002.
constexpr PaneRow kRows1P[] = {
    {2004, "oPrintTypeStaticText", kStxt, nullptr},  {2005, "oPrintTypeChoiceList", kPopb, "ZRDuplex"},
    {2006, "oBindPosStaticText", kStxt, nullptr},    {2007, "oBindPosChoiceList", kPopb, "Binding"},
    {2012, "oCombinationStaticText", kStxt, nullptr}, {2002, "oCombinationChoiceList", kPopb, "Combination"},
    {2003, "oBorderCheckBox", kCbox, "ZRBorderLine"}, {2010, "oRotate180CheckBox", kCbox, "Rotate180"},
    {2009, "oImageShiftCheckBox", kCbox, "ImageShift"}, {2011, "oChapterCheckBox", kCbox, "Chapter"},
    {1405, "oPrintTypeTextIcon", kIcon, nullptr},    {1406, "oPrintTypeListIcon", kIcon, nullptr},
    {1407, "oBindPosTextIcon", kIcon, nullptr},      {1408, "oBindPosListIcon", kIcon, nullptr},
    {1402, "oCombinationTextIcon", kIcon, nullptr},  {1403, "oCombinationListIcon", kIcon, nullptr},
    {1404, "oBorderIcon", kIcon, nullptr},           {1410, "oRotate180Icon", kIcon, nullptr},
    {1411, "oImageShiftIcon", kIcon, nullptr},       {1412, "oChapterIcon", kIcon, nullptr},
    {2101, "oLayoutDetailSetButton", kPush, "DetailSettings"},
};

// Ties each setting key to the control that shows it. A popup with a caption of its own names that
// caption through Related, as 1006 does with 1005; the staple and punch popups have a check box
// beside them instead and pass nullptr. The macros add the rows of the sub-dialogs.
constexpr _KEYTABLE_UICST_PPD kKeyTable1M[] = {
    {"ZRDuplex", 1006, &Related<1005>::list},     {"Binding", 1008, &Related<1007>::list},
    {"Combination", 1003, &Related<1002>::list},  {"ZRBorderLine", 1004, nullptr},
    {"Rotate180", 1010, nullptr},                 {"ImageShift", 1011, nullptr},
    {"Chapter", 1012, nullptr},                   {"StapleSet", 1202, nullptr},
    {"StapleOption", 1203, nullptr},              {"PunchSet", 1204, nullptr},
    {"PunchOption", 1205, nullptr},               {"Fold", 1207, &Related<1206>::list},
    {"CenterErase", 1210, nullptr},               {"EdgeMatching", 1213, &Related<1212>::list},
    {"AdhesiveBinding", 1209, nullptr},           {"Trim", 1208, nullptr},
    {"DivideOutput", 1211, nullptr},              IMAGE_SHIFT_1M_ROWS,
    IMAGE_SHIFT_2M_ROWS,                          IMAGE_SHIFT_3M_ROWS,
    CHAPTER_ROWS,                                 DIVIDE_OUTPUT_ROWS,
    PRINT_POSITION_AND_END_ROWS,
};

// The IDs must be those of kRows1P. There are no finishing keys here, and DIVIDE_OUTPUT_ROWS is
// left out because this pane has no such box.
constexpr _KEYTABLE_UICST_PPD kKeyTable1P[] = {
    {"ZRDuplex", 2005, &Related<2004>::list},    {"Binding", 2007, &Related<2006>::list},
    {"Combination", 2002, &Related<2012>::list}, {"ZRBorderLine", 2003, nullptr},
    {"Rotate180", 2010, nullptr},                {"ImageShift", 2009, nullptr},
    {"Chapter", 2011, nullptr},                  IMAGE_SHIFT_1M_ROWS,
    IMAGE_SHIFT_2M_ROWS,                         IMAGE_SHIFT_3M_ROWS,
    CHAPTER_ROWS,                                PRINT_POSITION_AND_END_ROWS,
};

// Differs from 1M by the FDPage row, by edge matching at 1214 and by having no adhesive binding,
// trim or divide-output rows.
constexpr _KEYTABLE_UICST_PPD kKeyTable2M[] = {
    {"ZRDuplex", 1006, &Related<1005>::list},    {"Binding", 1008, &Related<1007>::list},
    {"Combination", 1003, &Related<1002>::list}, {"ZRBorderLine", 1004, nullptr},
    {"Rotate180", 1010, nullptr},                {"ImageShift", 1011, nullptr},
    {"Chapter", 1012, nullptr},                  {"StapleSet", 1202, nullptr},
    {"StapleOption", 1203, nullptr},             {"PunchSet", 1204, nullptr},
    {"PunchOption", 1205, nullptr},              {"Fold", 1207, &Related<1206>::list},
    {"CenterErase", 1210, nullptr},              {"FDPage", 1212, &Related<1211>::list},
    {"EdgeMatching", 1214, &Related<1213>::list}, IMAGE_SHIFT_1M_ROWS,
    IMAGE_SHIFT_2M_ROWS,                         IMAGE_SHIFT_3M_ROWS,
    CHAPTER_ROWS,                                PRINT_POSITION_AND_END_ROWS,
};

// Pairs a control with the text key of its summary label. Staple and punch are listed by their
// popups, 1203 and 1205, and not by their check boxes. The closing row with ID 0 is more than an
// end mark: CMSummary answers it with the print-position lines.
constexpr _SummaryKeyTable kSummary1M[] = {
    {1006, "LayoutMP_PrintType", 0},        {1008, "LayoutMP_BindingPosition", 0},
    {1003, "LayoutMP_Combination", 0},      {1004, "LayoutMP_Border", 0},
    {1010, "LayoutMP_Rotate180", 0},        {1011, "LayoutMP_ImageShift", 1},
    {1012, "LayoutMP_Chapter", 1},          {1203, "FinishingM_StapleOption", 0},
    {1205, "FinishingM_HolePunchOption", 0}, {1207, "FinishingM_CenterSF", 0},
    {1210, "FinishingM_CenterErace", 0},    {1213, "FinishingM_EdgeMatching", 0},
    {1209, "FinishingM_AdhesiveBinding", 0}, {1208, "FinishingM_Trim", 0},
    {1211, "FinishingM_DivideOutput", 0},   {0, nullptr, 1},
};

// The label keys have 2M prefixes of their own, so a text changed for 1M does not change here.
// Fold page is 1212 and edge matching 1214, as in kFinishingRows2M.
constexpr _SummaryKeyTable kSummary2M[] = {
    {1006, "Layout2M_PrintType", 0},         {1008, "Layout2M_BindingPosition", 0},
    {1003, "Layout2M_Combination", 0},       {1004, "Layout2M_Border", 0},
    {1010, "Layout2M_Rotate180", 0},         {1011, "Layout2M_ImageShift", 1},
    {1012, "Layout2M_Chapter", 1},           {1203, "Finishing2M_StapleOption", 0},
    {1205, "Finishing2M_HolePunchOption", 0}, {1207, "Finishing2M_CenterSF", 0},
    {1210, "Finishing2M_CenterErace", 0},    {1212, "Finishing2M_FoldPage", 0},
    {1214, "Finishing2M_EdgeMatching", 0},   {0, nullptr, 1},
};

// Uses the same LayoutMP_ label keys as 1M with the control IDs of 1P, so both panes share these
// texts.
constexpr _SummaryKeyTable kSummary1P[] = {
    {2005, "LayoutMP_PrintType", 0},   {2007, "LayoutMP_BindingPosition", 0}, {2002, "LayoutMP_Combination", 0},
    {2003, "LayoutMP_Border", 0},      {2010, "LayoutMP_Rotate180", 0},       {2009, "LayoutMP_ImageShift", 1},
    {2011, "LayoutMP_Chapter", 1},     {0, nullptr, 1},
};

// The order is image-shift box, chapter box, divide-output box, then the buttons that open the
// detail window. A 0 means that the pane has no such control.
constexpr FinishingPaneIDs kIDs1M = {1011, 1012, 1211, {1101, 1301}};
// The third ID must stay 0: 1211 is the fold-page caption in this pane, not a divide-output box.
constexpr FinishingPaneIDs kIDs2M = {1011, 1012, 0, {1101, 1301}};
constexpr FinishingPaneIDs kIDs1P = {2009, 2011, 0, {2101, 0}};

// Takes the table by reference so that N comes from the array itself; the count handed out cannot
// drift from the rows when a table is edited.
template <size_t N>
const _KEYTABLE_UICST_PPD* answer(const _KEYTABLE_UICST_PPD (&table)[N], int32_t* count) {
    // The count is optional, a null pointer just skips it.
    if (count) *count = static_cast<int32_t>(N);
    return table;
}

}  // namespace

// Guards the row counts, since most rows come from the macros. 1M writes 17 rows itself, 1P 7 and
// 2M 15; the macros common to them add 44, giving 51 and 59, and 1M gets 3 more from
// DIVIDE_OUTPUT_ROWS, giving 64. Whoever adds a key must change the number here too.
static_assert(std::size(kKeyTable1M) == 64 && std::size(kKeyTable1P) == 51 && std::size(kKeyTable2M) == 59);

// ---------------------------------------------------------------------------
// 1M, the base of the others

void FinishingMain1M::registerRows(const PaneRow* rows, size_t count) {
    // Builds the framework's table from the static rows by finding each control through its outlet
    // name. The whole pane has to come in one call, because each call replaces mCTLtableRef.
    std::vector<ControlTableEntry> table;
    // One more than the rows, for the closing entry.
    table.reserve(count + 1);
    for (size_t i = 0; i < count; ++i) {
        pde::OutletBase* outlet = FindOutlet(rows[i].outlet);
        // Null when the outlet is unknown, is not connected or holds something other than a
        // control. The row is added all the same, with a null control.
        auto* control = outlet ? dynamic_cast<pde::Control*>(outlet->Target()) : nullptr;
        table.push_back({rows[i].id, control, rows[i].kind, rows[i].key});
    }
    // SpInitControls gets a bare pointer without a count, so this zero entry is what marks the
    // end.
    table.push_back({0, nullptr, 0, nullptr});
    mCTLtableRef = SpInitControls(table.data());
}

// Joins the two tabs before registering them: 21 layout rows and 25 finishing rows make one table
// of 46, plus the closing entry.
void FinishingMain1M::CMMakeCTLtable() {
    std::vector<PaneRow> rows(std::begin(kLayoutRows1M), std::end(kLayoutRows1M));
    rows.insert(rows.end(), std::begin(kFinishingRows1M), std::end(kFinishingRows1M));
    registerRows(rows.data(), rows.size());
}

// The cast is unchecked, so the caller must pass a _FinishingPluginContextBlock. The pane keeps
// the pointer and does not own the block, which has to outlive its use here.
void FinishingMain1M::CMInitialize(void* context) {
    mDialogData = static_cast<_FinishingPluginContextBlock*>(context);
    if (oMainMTab) oMainMTab->state = 0;  // the first tab
}

// Stores a sub-dialog in the slot for its kind. The names must match those that
// FinishingPlugin::CMDefinePaneKind gives its sub-window rows; an unknown kind is ignored without
// a message.
void FinishingMain1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    // Pointers to members let one loop serve the five slots; a new kind of window needs just a row
    // here and its member.
    static const std::pair<const char*, ZRSubWindow* FinishingMain::*> kSlots[] = {
        {"Chapter", &FinishingMain::oChapterWindow},
        {"ImageShift", &FinishingMain::oImageShiftWindow},
        {"DetailSet", &FinishingMain::oDetailViewWindow},
        {"DivideOutput", &FinishingMain::oDivideOutputWindow},
        {"PrintPosition", &FinishingMain::oPrintPositionWindow},
    };
    for (const auto& [name, slot] : kSlots) {
        if (kind == name && !(this->*slot)) this->*slot = window;  // the first window of a kind wins
    }
}

cf::Value FinishingMain1M::CMPanelName_UnLocalizedKey() { return cf::Value::string("Finishing_Title"); }
const _KEYTABLE_UICST_PPD* FinishingMain1M::CMPPDKeyTable(int32_t* count) { return answer(kKeyTable1M, count); }
const _SummaryKeyTable* FinishingMain1M::CMSummaryTable() { return kSummary1M; }
const FinishingPaneIDs& FinishingMain1M::ids() const { return kIDs1M; }

// Does nothing until the context block is set and has a detail view, so it may be called early.
void FinishingMain1M::reloadDetailView() {
    if (mDialogData && mDialogData->DetailView) mDialogData->DetailView->CMReloadView();
}

void FinishingMain1M::CMWillShow() { reloadDetailView(); }
void FinishingMain1M::CMPostUIUpdate() { reloadDetailView(); }

// Passes the update on to the image-shift dialog, whose back side can depend on settings made in
// this pane.
void FinishingMain1M::CMUIUpdate(bool update) {
    if (oImageShiftWindow) oImageShiftWindow->UIUpdate(update);
}

// Adds nothing to the settings and reports success; CMActEvent has already sent changed values to
// the job.
int32_t FinishingMain1M::CMSaveValues(PMPrintSettings, int32_t) { return 0; }

// An ID of 0, a control missing from the table and a value other than 1 all count as not checked.
bool FinishingMain1M::isChecked(int32_t controlID) {
    PDEControlDataRef d = controlID ? PDEControlDataGetByID(mCTLtableRef, controlID) : nullptr;
    return d && PDEControlDataGetIntValue(d, 0) == 1;
}

// Handles a check box that owns a sub-dialog. Ticking it opens the dialog, and an answer of 2
// takes the tick back; unticking it opens nothing. In both cases the box's final state goes to the
// job.
void FinishingMain1M::openForBox(int32_t controlID, ZRSubWindow* window, bool* outDoUpdate) {
    PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, controlID);
    // The order of the tests matters: willShow opens the dialog, so it must come last, after the
    // box is known to be on. Without a window the tick simply stays.
    if (box && window && PDEControlDataGetIntValue(box, 1) == 1 && window->willShow(nullptr, true) == 2) {
        // CMActEvent has already written the box as on, so the second ticket update below is what
        // carries this 0 to the job.
        PDEControlDataSetIntValue(box, 0, 0);
        if (outDoUpdate) *outDoUpdate = false;
    }
    // The detail view reads the job: it shows the dialog's lines as soon as the box is on.
    SpCTLUpdateTicket(controlID);
    reloadDetailView();
}

void FinishingMain1M::CMActEvent(pde::Control*, int32_t controlID, bool* outDoUpdate) {
    // The job follows the pane at once: the sub-dialogs read the binding from it.
    PDEControlDataRef changed = PDEControlDataGetByID(mCTLtableRef, controlID);
    // Buttons, captions and icons are passed over, as they have no key or no value to store.
    if (changed && !changed->key.empty() && ControlKindHasValue(changed->kind)) SpCTLUpdateTicket(controlID);
    const FinishingPaneIDs& v = ids();
    // The sub-dialog boxes return at once, because openForBox updates the ticket and the detail
    // view itself.
    if (controlID == v.imageShiftBox) return openForBox(controlID, oImageShiftWindow, outDoUpdate);
    if (controlID == v.chapterBox) return openForBox(controlID, oChapterWindow, outDoUpdate);
    // The test for 0 keeps a pane without this box from matching an event whose control ID is 0.
    if (v.divideOutputBox && controlID == v.divideOutputBox)
        return openForBox(controlID, oDivideOutputWindow, outDoUpdate);
    // 1P fills one of the two places, so a 0 has to be skipped.
    for (int32_t button : v.detailButtons) {
        if (!button || controlID != button) continue;
        if (oDetailViewWindow) oDetailViewWindow->willShow(nullptr, false);
        // Puts the button's value back to 0 after the click; the detail view is then reloaded to
        // show what the window may have changed.
        if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, controlID)) PDEControlDataSetIntValue(d, 0, 0);
        reloadDetailView();
        return;
    }
}

void FinishingMain1M::appendWindowSummary(ZRSubWindow* window, cf::MutableArray* labels, cf::MutableArray* values) {
    if (window) window->summary(labels, values, true);
}

// Adds the lines of a sub-dialog for the rows that have one. An unchecked box, or a row of another
// control, falls through and adds nothing.
void FinishingMain1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                                bool) {
    const FinishingPaneIDs& v = ids();
    // The closing row of each summary table lands here. It must be tested first, since 0 also
    // stands for a missing box in the pane's IDs.
    if (row.controlID == 0) return appendWindowSummary(oPrintPositionWindow, labels, values);
    if (row.controlID == v.imageShiftBox && isChecked(v.imageShiftBox))
        return appendWindowSummary(oImageShiftWindow, labels, values);
    if (row.controlID == v.chapterBox && isChecked(v.chapterBox))
        return appendWindowSummary(oChapterWindow, labels, values);
    if (v.divideOutputBox && row.controlID == v.divideOutputBox && isChecked(v.divideOutputBox))
        return appendWindowSummary(oDivideOutputWindow, labels, values);
}

// Tells whether a preset may set this control. The answer is yes for all but the chapter box,
// which depends on the user's own settings.
void FinishingMain1M::CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) {
    if (!ifLoad) return;
    *ifLoad = true;
    if (controlID != ids().chapterBox) return;
    // A preset turns chapters on only for a user who keeps the chapter settings.
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(mDialogData ? mDialogData->ZRSession : nullptr);
    // Without user settings, or with a value that is not a true Boolean, the chapter box is not
    // loaded from the preset.
    cf::Value keep = user ? user->get("ChapterSaveSettings") : cf::Value();
    *ifLoad = keep.is(cf::Type::Boolean) && *keep.asBoolean();
}

// ---------------------------------------------------------------------------
// 1P: layout only

void FinishingMain1P::CMMakeCTLtable() { registerRows(kRows1P, std::size(kRows1P)); }
// Unlike 1M it selects no tab and just keeps the context.
void FinishingMain1P::CMInitialize(void* context) { mDialogData = static_cast<_FinishingPluginContextBlock*>(context); }
cf::Value FinishingMain1P::CMPanelName_UnLocalizedKey() { return cf::Value::string("FinishingP_Title"); }
const _KEYTABLE_UICST_PPD* FinishingMain1P::CMPPDKeyTable(int32_t* count) { return answer(kKeyTable1P, count); }
const _SummaryKeyTable* FinishingMain1P::CMSummaryTable() { return kSummary1P; }
const FinishingPaneIDs& FinishingMain1P::ids() const { return kIDs1P; }

// ---------------------------------------------------------------------------
// 2M: with the fold page

void FinishingMain2M::CMMakeCTLtable() {
    // The layout tab is the one of 1M, followed by 23 finishing rows of its own, 44 in all.
    std::vector<PaneRow> rows(std::begin(kLayoutRows1M), std::end(kLayoutRows1M));
    rows.insert(rows.end(), std::begin(kFinishingRows2M), std::end(kFinishingRows2M));
    registerRows(rows.data(), rows.size());
}

cf::Value FinishingMain2M::CMPanelName_UnLocalizedKey() { return cf::Value::string("Finishing2M_Title"); }
const _KEYTABLE_UICST_PPD* FinishingMain2M::CMPPDKeyTable(int32_t* count) { return answer(kKeyTable2M, count); }
const _SummaryKeyTable* FinishingMain2M::CMSummaryTable() { return kSummary2M; }
// The shared event and summary code reads the 2M control numbers through this.
const FinishingPaneIDs& FinishingMain2M::ids() const { return kIDs2M; }
