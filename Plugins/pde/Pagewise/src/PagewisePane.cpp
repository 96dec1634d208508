/*
 * Drives the pane that shows the page-range lists, lets the user order, add, edit and delete them,
 * and names one of them in the print settings. The shared context block holds the current list as
 * an index plus a name, and the table view's selection is copied there through takeSelection.
 * Loading only remembers the list chosen last; showing or restoring the pane picks the job's list,
 * and saving writes the current name once the pane has been shown. CMPostUIUpdate reloads the view
 * and works out which buttons are usable. At print, CMShouldPrint may ask about a list that is too
 * long or in conflict.
 */
#include <algorithm>

#include "pagewise/ConstraintEvaluator.h"
#include "pagewise/JobOptionWriter.h"
#include "pagewise/ListStore.h"
#include "Pagewise.h"
#include "pde/Alerts.h"
#include "pde/PPD.h"
#include "pde/SettingsFiles.h"

namespace {

constexpr int32_t kSettingBoxID = 1000;
constexpr int32_t kListViewID = 1001;
constexpr int32_t kListNameSummaryID = 1007;

constexpr int32_t kListNameRelated[] = {3000};
constexpr int32_t kPageNumberRelated[] = {3201, 3203};
constexpr int32_t kPrintTypeRelated[] = {3204};
constexpr int32_t kInputSlotRelated[] = {3206};
constexpr int32_t kPunchSetRelated[] = {3208};
constexpr int32_t kTextOnTabRelated[] = {3213};
constexpr int32_t kStapleRelated[] = {3214};
constexpr int32_t kStapleOptionRelated[] = {4000};
constexpr int32_t kPunchOptionRelated[] = {5000};
// The leading number is the length of the ID array next to it, so the two change together:
// kPageNumberRelated holds 3201 and 3203, and kRelPageNumber says 2.
constexpr _ST_RELATED_ID kRelListName{1, kListNameRelated};
constexpr _ST_RELATED_ID kRelPageNumber{2, kPageNumberRelated};
constexpr _ST_RELATED_ID kRelPrintType{1, kPrintTypeRelated};
constexpr _ST_RELATED_ID kRelInputSlot{1, kInputSlotRelated};
constexpr _ST_RELATED_ID kRelPunchSet{1, kPunchSetRelated};
constexpr _ST_RELATED_ID kRelTextOnTab{1, kTextOnTabRelated};
constexpr _ST_RELATED_ID kRelStaple{1, kStapleRelated};
constexpr _ST_RELATED_ID kRelStapleOption{1, kStapleOptionRelated};
constexpr _ST_RELATED_ID kRelPunchOption{1, kPunchOptionRelated};

// The bundle's key table: it covers the editor and the punch and staple dialogs too.
constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTablePagewiseMain1M[] = {
    {"PagewiseSetting", 1000, nullptr},
    {"PP-PunchOption", 1200, nullptr},
    {"PP-StapleOption", 1201, nullptr},
    {"PP-ListName", 3001, &kRelListName},
    {"PP-PageNumber", 3202, &kRelPageNumber},
    {"PP-PrintType", 3205, &kRelPrintType},
    {"PP-InputSlot", 3207, &kRelInputSlot},
    {"PP-PunchSet", 3209, &kRelPunchSet},
    {"PP-IndexPrint", 3210, nullptr},
    {"PP-TabPosition", 3211, nullptr},
    {"PP-TextOnTab", 3212, &kRelTextOnTab},
    {"PP-StapleSet", 3215, &kRelStaple},
    {"PP-FinishStapling", 3216, &kRelStaple},
    {"PP-StapleOption", 4001, &kRelStapleOption},
    {"PP-StapleOptOff", 4005, nullptr},
    {"PP-PunchOption", 5001, &kRelPunchOption},
    {"PP-PunchOptOff", 5005, nullptr},
    {"", 0, nullptr},
};
// Counts 17 keys and the closing empty row. CMPPDKeyTable reports the same 18, so the end row is
// part of the count its caller gets.
static_assert(std::size(SetupPPDKeyTablePagewiseMain1M) == 18);

constexpr _SummaryKeyTable kSummaryKeyTable[] = {
    {kSettingBoxID, "Pagewise_PagewiseSetting", 0},
    {kListNameSummaryID, "Pagewise_ListName", 1},
    {0, nullptr, 0},
};

}  // namespace

void PagewiseMain1M::CMMakeCTLtable() {
    // Ties each control ID to its outlet, and the check box also to its PPD key. Later lookups go
    // by ID through mCTLtableRef, so these numbers must agree with the constants used for events
    // and enabling.
    const ControlTableEntry table[] = {
        {1000, oPagewiseSettingCheckBox, kControlKindCheckBox, "PagewiseSetting"},
        {kListViewID, oPagewiseListView.get(), kControlKindDataBrowser, nullptr},
        {1002, oPagewiseListUpButton, kControlKindPushButton, nullptr},
        {1003, oPagewiseListDownButton, kControlKindPushButton, nullptr},
        {1004, oPagewiseAddButton, kControlKindPushButton, nullptr},
        {1005, oPagewiseDeleteButton, kControlKindPushButton, nullptr},
        {1006, oPagewiseEditButton, kControlKindPushButton, nullptr},
        {1500, oPagewiseSettingCheckIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

void PagewiseMain1M::CMInitialize(void* context) {
    mDialogData = static_cast<_PagewisePluginContextBlock*>(context);
    if (mDialogData) MAX_DETAILCOUNT = static_cast<uint16_t>(mDialogData->maxDetailCount + 2);
}

// The first window of kind ListEdit is kept and a second one of that kind is ignored, so
// openEditor goes on using the same window.
void PagewiseMain1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "ListEdit" && !oListEditWindow) oListEditWindow = window;
}

void PagewiseMain1M::CMWillShow() {
    // Shown the first time, the pane takes the job's list: what prints is what it shows.
    if (!mShown && mDialogData) takeChosenList();
    // Set after the test above, which would otherwise skip taking the job's list. CMSaveValues and
    // the plugin's print check read the flag too, to tell whether the pane has a selection of its
    // own.
    mShown = true;
    showCurrentList();
}

// Selects the current list; the selection is empty only when there are no lists.
void PagewiseMain1M::showCurrentList() {
    if (!mDialogData) return;
    int32_t lists = PagewiseListCount(mDialogData);
    int64_t current = mDialogData->listEditDialogListIndex;
    // With no lists the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; hence the test for zero first. An index of 5 with three lists becomes 2.
    selectList(lists == 0 ? -1 : static_cast<int32_t>(std::clamp<int64_t>(current, 0, lists - 1)));
}

const _KEYTABLE_UICST_PPD* PagewiseMain1M::CMPPDKeyTable(int32_t* count) {
    if (count) *count = static_cast<int32_t>(std::size(SetupPPDKeyTablePagewiseMain1M));
    return SetupPPDKeyTablePagewiseMain1M;
}

const _SummaryKeyTable* PagewiseMain1M::CMSummaryTable() { return kSummaryKeyTable; }

// Label and value are appended as a pair, so the two arrays stay in step. When the setting is off,
// or the index points at no list, neither gets an entry.
void PagewiseMain1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                               bool) {
    if (row.controlID != kListNameSummaryID || !mDialogData || !labels || !values) return;
    if (!mDialogData->listEditEnableOverall) return;
    int64_t index = mDialogData->listEditDialogListIndex;
    if (index < 0 || index >= PagewiseListCount(mDialogData)) return;
    labels->append(SpLocalizedString(cf::Value::string(row.labelKey)));
    values->append(cf::Value::string(mDialogData->mainDialogListNameTable[static_cast<size_t>(index)].listName));
}

cf::Value PagewiseMain1M::CMPanelName_UnLocalizedKey() { return cf::Value::string("Pagewise_Title"); }

int32_t PagewiseMain1M::CMSaveValues(PMPrintSettings settings, int32_t) {
    // A pane never shown has no selection of its own: the job's list name stands.
    if (!settings || !mDialogData || !mShown) return 0;
    int64_t index = mDialogData->listEditDialogListIndex;
    if (index < 0 || index >= PagewiseListCount(mDialogData)) return 0;
    const std::string& name = mDialogData->mainDialogListNameTable[static_cast<size_t>(index)].listName;
    ZRDictionarySetValue(settings, "PP-Select", cf::Value::string(name));
    ZRDictionarySetValue(settings, "PagewiseListName", cf::Value::string(name));
    return 0;
}

int32_t PagewiseMain1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (container != 2 || !mDialogData) return 0;
    cf::Value selected;  // the list chosen last: it stands when the job names none
    MyMainBrowserLoadDataArgument(&selected, mDialogData, settings);
    // The name is only remembered here; takeChosenList turns it into an index later by searching
    // the loaded lists.
    mChosenLast = PagewiseText(selected);
    MyListEditBrowserLoadDataAllArgument(mDialogData, settings);
    return 0;
}

void PagewiseMain1M::CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) {
    if (ifLoad) *ifLoad = controlID != kSettingBoxID;
}

bool PagewiseMain1M::CMIsLoadPreference(PMPrintSettings) { return true; }

bool PagewiseMain1M::CMIsSavePreference(uint8_t*) {
    ZRSession session = mDialogData ? mDialogData->ZRSession : nullptr;
    return IsUserPListWritable(PDECoreGetPPDProductNameArgument(session), PDECoreGetPrintQueueNameArgument(session));
}

// Without lists there is nothing to pick, so the pane falls back to its defaults. The plugin also
// calls this at print for a pane that was not shown.
void PagewiseMain1M::postRestoreValues() {
    if (!mDialogData) return;
    if (PagewiseListCount(mDialogData) == 0) {
        SpSetDefault();
        return;
    }
    takeChosenList();
}

// The list the job names, else the one chosen last; the first when no list has that name.
void PagewiseMain1M::takeChosenList() {
    int32_t lists = PagewiseListCount(mDialogData);
    if (lists == 0) return;
    cf::Value named = ZRDictionaryGetValue(PDECoreGetPrintSettingZRDictionary(mDialogData->ZRSession), "PagewiseListName");
    // A name present in the job wins even if its text is empty. In that case, and when nothing was
    // remembered, the current index stays as it is.
    std::string wanted = named.isNull() ? mChosenLast : PagewiseText(named);
    if (wanted.empty()) return;
    // Starting at 0 puts an unknown name on the first list. With lists A, B and C, the name B
    // gives 1 and X gives 0; of equal names the first one wins.
    int32_t chosen = 0;
    for (int32_t i = 0; i < lists; ++i)
        if (mDialogData->mainDialogListNameTable[static_cast<size_t>(i)].listName == wanted) {
            chosen = i;
            break;
        }
    // Changes the context only. The table's row follows in showCurrentList, so this also works at
    // print for a pane that is not on screen.
    takeSelection(chosen);
}

bool PagewiseMain1M::CMShouldPrint() {
    if (!mDialogData) return true;
    const ConstraintHelpTable* rules = PDECoreGetCSTHelpTablePtrArgument(mDialogData->ZRSession, false);
    if (rules && rules->ruleCount > 0) oPPCstUpdateUIConstraintsFullArgument(mDialogData, mDialogData->listEditCtlTable, true);
    if (!mDialogData->listEditEnableOverall) return true;
    int64_t index = mDialogData->listEditDialogListIndex;
    if (index < 0 || index >= PagewiseListCount(mDialogData)) return true;
    // The length question comes first and a refusal ends the matter; a list that is both too long
    // and in conflict can bring up two alerts.
    if (!askWhenNotWhole(static_cast<size_t>(index))) return false;
    if (!mDialogData->mainDialogListNameTable[static_cast<size_t>(index)].conflict) return true;
    return askToPrint(PagewiseLocalized(mDialogData->ZRSession, "PagewiseMain1MOnOK"), "PagewiseMain1MOnOK");
}

// OK and Cancel on text; false when the user cancels. Without the text: true.
bool PagewiseMain1M::askToPrint(const std::string& text, const char* key) {
    if (text == key) return true;  // no text: nothing to ask
    return MyShowAlertForActEvtArgument(2, cf::Value::string(text), cf::Value(), 2, 1, mDialogData->okButtonString,
                                        mDialogData->canselButtonString, cf::Value(), 0, mDialogData->ZRSession) != 0;
}

// A list that needs more entries (its rows and the job's covers) than the
// filter turns into PJL cannot print whole: say so before it prints.
bool PagewiseMain1M::askWhenNotWhole(size_t list) {
    const ListRows* rows = PagewisePrintedRows(mDialogData, list);
    if (!rows) return true;
    ZRSession session = mDialogData->ZRSession;
    int needed = PagewiseEntriesNeeded(*rows, PagewiseSessionTicket(session));
    int taken = PagewiseFilterEntryCount(
        MyEntryPListCreateCustomDictionaryArgument(PDECoreGetPPDProductNameArgument(session), session));
    // A negative count is not used as a limit, and kPagewiseMaxEntries then stands alone.
    // Otherwise the smaller of the two holds: if 12 entries are needed and the filter takes 10,
    // the user is asked.
    int limit = taken < 0 ? kPagewiseMaxEntries : std::min(taken, kPagewiseMaxEntries);
    if (needed <= limit) return true;
    const char* key = "PagewiseMain1M_TooManyRows";
    std::string text = PagewiseLocalized(session, key);
    if (size_t at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, mDialogData->mainDialogListNameTable[list].listName);
    // Each pass replaces the first %d still left, so the text has to name the needed entries
    // before the limit.
    for (int number : {needed, limit})
        if (size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(number));
    return askToPrint(text, key);
}

int32_t PagewiseMain1M::numberOfRowsInTableView(pde::TableView*) { return PagewiseListCount(mDialogData); }

cf::Value PagewiseMain1M::tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column, int32_t row) {
    if (column != "name" || row < 0 || row >= PagewiseListCount(mDialogData)) return {};
    return cf::Value::string(mDialogData->mainDialogListNameTable[static_cast<size_t>(row)].listName);
}

// ---- events ----

namespace {

constexpr int32_t kUpID = 1002, kDownID = 1003, kAddID = 1004, kDeleteID = 1005, kEditID = 1006;

}  // namespace

bool PagewiseMain1M::settingOn() { return oPagewiseSettingCheckBox && oPagewiseSettingCheckBox->state == 1; }

void PagewiseMain1M::setSetting(bool on) {
    PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, kSettingBoxID);
    PDEControlDataSetIntValue(box, on ? 1 : 0, 0);
    PDEControlDataUpdateSetting(box);
}

bool PagewiseMain1M::userFileWritable() {
    ZRSession session = mDialogData ? mDialogData->ZRSession : nullptr;
    return IsUserPListWritable(PDECoreGetPPDProductNameArgument(session), PDECoreGetPrintQueueNameArgument(session));
}

// Gives -1 for a missing view, no selection or a row beyond the lists, so callers can index the
// tables with any result that is not negative.
int32_t PagewiseMain1M::selectedList() {
    int32_t row = oPagewiseListView ? oPagewiseListView->SelectedRow() : -1;
    return row >= 0 && row < PagewiseListCount(mDialogData) ? row : -1;
}

void PagewiseMain1M::selectList(int32_t row) {
    if (!mDialogData) return;
    if (oPagewiseListView) {
        oPagewiseListView->reloadData();
        oPagewiseListView->setSelectedRow(row);
    }
    // Called directly, so the context is right even without a view and does not depend on the view
    // reporting the change.
    takeSelection(row);
}

// The selected list becomes the current one; no selection: the first, unnamed.
void PagewiseMain1M::takeSelection(int32_t row) {
    if (!mDialogData) return;
    if (row < 0 || row >= PagewiseListCount(mDialogData)) {
        // Index 0 looks like a real list even when there are none, so readers have to compare it
        // with the count.
        mDialogData->listEditDialogListIndex = 0;
        mDialogData->listEditDialogListName.clear();
        return;
    }
    mDialogData->listEditDialogListIndex = row;
    mDialogData->listEditDialogListName = mDialogData->mainDialogListNameTable[static_cast<size_t>(row)].listName;
}

// A new list at the end, with the first free default name and the PPD's punch and staple options.
void PagewiseMain1M::prepareNewList() {
    mDialogData->listEditDialogListEdit = 0;
    // One past the last list: with three lists the new one gets index 3, which names a real entry
    // only once the list has been added.
    mDialogData->listEditDialogListIndex = PagewiseListCount(mDialogData);
    mDialogData->listEditDialogListName = PagewiseText(PagewiseMainGetNewListNameArgument(mDialogData));
    PPDReference ppd;
    if (GetPPDReference(mDialogData->ZRSession, &ppd, 0) != 0) return;
    // Only empty keys are filled, so options already in the context are kept. When no PPD is
    // found, the index and name are set but the keys stay unchanged.
    if (mDialogData->listEditPunchOptionKey.empty())
        mDialogData->listEditPunchOptionKey = PagewiseText(PDECustomGetPPDDefaultItem(ppd, "PP-PunchOption"));
    if (mDialogData->listEditStapleOptionKey.empty())
        mDialogData->listEditStapleOptionKey = PagewiseText(PDECustomGetPPDDefaultItem(ppd, "PP-StapleOption"));
}

// Without a window the result is 2, which mEventSettingCheckBox takes as no list made.
// mEventAddButton selects the new list only for 1, and mEventEditButton ignores the result.
int32_t PagewiseMain1M::openEditor() { return oListEditWindow ? oListEditWindow->willShow(this, false) : 2; }

void PagewiseMain1M::CMActEvent(pde::Control*, int32_t controlID, bool* outDoUpdate) {
    if (!mDialogData) return;
    switch (controlID) {
    case kSettingBoxID: mEventSettingCheckBox(outDoUpdate); break;
    case kUpID: mEventListUpButton(outDoUpdate); break;
    case kDownID: mEventListDownButton(outDoUpdate); break;
    case kAddID: mEventAddButton(outDoUpdate); break;
    case kDeleteID: mEventDeleteButton(outDoUpdate); break;
    case kEditID: mEventEditButton(outDoUpdate); break;
    default: break;
    }
}

void PagewiseMain1M::mEventSettingCheckBox(bool* outDoUpdate) {
    mSetListViewEnableDisable();
    // The editor opens only when the setting is turned on with no lists and a writable file;
    // otherwise the new state is all that changes.
    if (!settingOn() || PagewiseListCount(mDialogData) > 0 || !userFileWritable()) return;
    prepareNewList();
    if (mDialogData->listEditDialogListName.empty()) return;
    if (openEditor() == 2) {
        // The box is cleared first, because mSetListViewEnableDisable reads it to store the state
        // in the context.
        setSetting(false);
        mSetListViewEnableDisable();
        if (outDoUpdate) *outDoUpdate = false;
        return;
    }
    selectList(0);
}

// Both indices must be valid, which the two button handlers check. Names, rows and row counts are
// parallel tables with one entry per list, so all three are swapped; otherwise a name would end up
// over another list's ranges. Saving comes last, when the new order is in place.
void PagewiseMain1M::moveList(int32_t from, int32_t to) {
    auto& names = mDialogData->mainDialogListNameTable;
    std::swap(names[static_cast<size_t>(from)], names[static_cast<size_t>(to)]);
    std::swap(mDialogData->listEditDialogDetailListTable[static_cast<size_t>(from)],
              mDialogData->listEditDialogDetailListTable[static_cast<size_t>(to)]);
    std::swap(mDialogData->listEditDialogDetailListCount[static_cast<size_t>(from)],
              mDialogData->listEditDialogDetailListCount[static_cast<size_t>(to)]);
    selectList(to);
    MyBrowserSaveSortedList(mDialogData);
}

void PagewiseMain1M::mEventListUpButton(bool*) {
    int32_t i = selectedList();
    if (i > 0) moveList(i, i - 1);
}

void PagewiseMain1M::mEventListDownButton(bool*) {
    int32_t i = selectedList();
    if (i >= 0 && i + 1 < PagewiseListCount(mDialogData)) moveList(i, i + 1);
}

void PagewiseMain1M::mEventAddButton(bool*) {
    if (PagewiseListCount(mDialogData) >= kPagewiseMaxLists) return;
    // Taken before prepareNewList moves the context's index past the end, so the old selection can
    // come back if no list is added.
    int32_t before = selectedList();
    prepareNewList();
    if (mDialogData->listEditDialogListName.empty()) return;
    int32_t added = static_cast<int32_t>(mDialogData->listEditDialogListIndex);
    // With two lists the new one is expected at 2. It is selected if the count has really grown to
    // 3; otherwise the earlier row comes back.
    if (openEditor() == 1) selectList(added < PagewiseListCount(mDialogData) ? added : before);
    else selectList(before);
}

void PagewiseMain1M::mEventDeleteButton(bool* outDoUpdate) {
    int32_t lists = PagewiseListCount(mDialogData), i = selectedList();
    if (lists == 0 || i < 0) return;
    mDialogData->listEditDialogListIndex = i;
    std::string name = mDialogData->mainDialogListNameTable[static_cast<size_t>(i)].listName;
    std::string text = PagewiseLocalized(mDialogData->ZRSession, "Pagewise_DeleteAlert", "Core");
    if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, name);
    if (MyShowAlertForActEvtArgument(2, cf::Value::string(text), cf::Value(), 2, 1, mDialogData->okButtonString,
                                     mDialogData->canselButtonString, cf::Value(), 0, mDialogData->ZRSession) != 1)
        return;
    DeleteListDetailTableArgument(lists, i, mDialogData);
    PagewiseMainDeleteListArgument(cf::Value::string(name), mDialogData);
    // The variable lists still holds the count before the deletion. Of three lists, deleting row 2
    // selects 1, and deleting row 0 selects 0, the list that moved up. Deleting the sole list
    // gives -1, no selection.
    selectList(i == lists - 1 ? i - 1 : i);
    if (lists == 1) {
        setSetting(false);
        mSetListViewEnableDisable();
        if (outDoUpdate) *outDoUpdate = true;
    }
}

void PagewiseMain1M::mEventEditButton(bool*) {
    int32_t i = selectedList();
    if (i < 0) return;
    mDialogData->listEditDialogListEdit = 1;
    mDialogData->listEditDialogListIndex = i;
    mDialogData->listEditDialogListName = mDialogData->mainDialogListNameTable[static_cast<size_t>(i)].listName;
    openEditor();
    selectList(i);
}

// Copies the check box into listEditEnableOverall, the flag that CMSummary, CMShouldPrint and the
// table's selection test go by, so it has to run after each change of the box.
void PagewiseMain1M::mSetListViewEnableDisable() {
    bool on = settingOn();
    if (mDialogData) mDialogData->listEditEnableOverall = on ? 1 : 0;
    PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, kListViewID), on);
}

void PagewiseMain1M::mSetControlEnableDisable() {
    bool on = settingOn();
    int32_t lists = PagewiseListCount(mDialogData);
    int64_t current = mDialogData ? mDialogData->listEditDialogListIndex : 0;
    auto enable = [&](int32_t id, bool state) { PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, id), state); };
    // Of three lists, the first (0) can only go down and the last (2) only up, since 2 + 1 < 3 is
    // false.
    enable(kUpID, on && lists > 0 && current > 0);
    enable(kDownID, on && current + 1 < lists);
    enable(kAddID, on && lists < kPagewiseMaxLists);
    enable(kDeleteID, on && lists > 0);
    enable(kEditID, on && lists > 0);
}

void PagewiseMain1M::CMUIUpdate(bool) {
    if (mDialogData && mDialogData->listEditCtlTable)
        oPPCstUpdateUIConstraintsFullArgument(mDialogData, mDialogData->listEditCtlTable, true);
}

void PagewiseMain1M::CMPostUIUpdate() {
    if (!mDialogData) return;
    if (oPagewiseListView) {
        // Read before the reload, which may drop the selection. A row that no longer exists gives
        // way to the context's current list.
        int32_t keep = oPagewiseListView->SelectedRow();
        oPagewiseListView->reloadData();
        if (keep >= 0 && keep < PagewiseListCount(mDialogData)) oPagewiseListView->setSelectedRow(keep);
        else showCurrentList();
    }
    mSetListViewEnableDisable();
    mSetControlEnableDisable();
    // Comes after the general enabling so that a read-only user file has the last word: the
    // buttons that change lists go off.
    if (userFileWritable()) return;
    for (int32_t id : {kUpID, kDownID, kAddID, kDeleteID, kEditID})
        PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, id), false);
    // Existing lists can still be switched on and off for a job; with none, and no way to make
    // one, the check box is disabled too.
    if (PagewiseListCount(mDialogData) == 0)
        PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, kSettingBoxID), false);
}

void PagewiseMain1M::tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string&, int32_t) {
    if (!cell) return;
    cell->fontSize = 11.0;
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
}

// Refuses a new selection while the setting is off or the context is missing, so the current list
// stays put.
bool PagewiseMain1M::selectionShouldChangeInTableView(pde::TableView*) {
    return mDialogData && mDialogData->listEditEnableOverall;
}

void PagewiseMain1M::tableViewSelectionDidChange(pde::TableView* table) { takeSelection(table ? table->SelectedRow() : -1); }
