/*
 * Drives the sheet in which one page list is edited: a table of rows, with Body first, End last
 * and page ranges between them, and a setting area that edits the selected row. The rows, their
 * count and the selected index live in the shared context, mDialogData, which CMInitialize takes
 * in. CMWillShow prepares the rows and notes the options that a cancel has to bring back. Events
 * then change rows, CMUIUpdate redraws table and preview, and CMPostUIUpdate settles which
 * controls are open. OK runs a chain of checks and Cancel reloads the list.
 */
#include <algorithm>

#include "pagewise/ConstraintEvaluator.h"
#include "pagewise/ListStore.h"
#include "pagewise/PageRules.h"
#include "Pagewise.h"
#include "pagewise/PaperPreview.h"
#include "common/CFUtilities.h"
#include "pde/Alerts.h"
#include "pde/JobTicket.h"
#include "pde/PPD.h"
#include "pde/PageNumbers.h"
#include "pde/SettingsFiles.h"

namespace {

// These ids repeat the numbers written out in CMMakeCTLtable. A control renumbered there must be
// renumbered here too, or its events and enabling go astray.
constexpr int32_t kOKButtonID = 3300;
constexpr int32_t kCancelButtonID = 3301;
constexpr int32_t kPunchButtonID = 3002, kStapleButtonID = 3004;
constexpr int32_t kUpID = 3007, kDownID = 3008, kAddID = 3009, kDeleteID = 3010;
constexpr int32_t kPageLabelID = 3101, kEditGroupID = 3200, kConstraintsBoxID = 3217;

// The setting pop-ups and what of the row each one edits.
struct SettingControl {
    // The column must equal an id in kColumns, because the table view finds the field to show by
    // comparing the two. The member pointers let one loop read or write the right field of
    // whichever row is at hand.
    int32_t id;
    const char* column;
    std::string _ListDetailTable::*value;
    std::string _ListDetailTable::*alias;
};
constexpr SettingControl kSettingControls[] = {
    {3205, "type", &_ListDetailTable::printTypeValue, &_ListDetailTable::printTypeAlias},
    {3207, "sour", &_ListDetailTable::paperSourceValue, &_ListDetailTable::paperSourceAlias},
    {3215, "stpl", &_ListDetailTable::stapleValue, &_ListDetailTable::stapleAlias},
    {3216, "fini", &_ListDetailTable::finishStaplingValue, &_ListDetailTable::finishStaplingAlias},
    {3209, "hole", &_ListDetailTable::holePunchValue, &_ListDetailTable::holePunchAlias},
};
// The setting area: reset to its defaults where a row cannot be edited.
constexpr int32_t kSettingArea[] = {3205, 3207, 3209, 3210, 3211, 3212, 3215, 3216};

// Columns by position with the key each one shows.
struct Column {
    const char* id;
    const char* key;
};
constexpr Column kColumns[] = {{"page", "PP-PageNumber"}, {"type", "PP-PrintType"},      {"sour", "PP-InputSlot"},
                               {"stpl", "PP-StapleSet"},  {"fini", "PP-FinishStapling"}, {"hole", "PP-PunchSet"},
                               {"text", "PP-TextOnTab"},  {"posi", "PP-TabPosition"}};

// Null means that the id is not one of the row settings; CMActEvent then goes on to its switch
// over the buttons.
const SettingControl* settingControl(int32_t id) {
    for (const SettingControl& c : kSettingControls)
        if (c.id == id) return &c;
    return nullptr;
}

// True for the Body and End rows, which are marked by their start page instead of a flag. The cast
// makes negative markers count as large ones, so -1 reads as 65535 and is fixed, while 0, set by
// SelectPageNumber for unreadable pages, is not. Start pages of range rows must therefore stay at
// 10000 or below.
bool isFixed(const _ListDetailTable& row) { return static_cast<uint16_t>(row.startPage) > 10000; }

void showMessage(_PagewisePluginContextBlock* context, const cf::Value& message) {
    MyShowAlertForActEvtArgument(2, message, cf::Value(), 1, 1, context->okButtonString, cf::Value(), cf::Value(), 0,
                                 context->ZRSession);
}

constexpr const char* kTicketPunchKey = "PP-PunchOption";
constexpr const char* kTicketStapleKey = "PP-StapleOption";

// A null value records that the key was absent when it was read, so the key is removed again
// instead of being stored with an empty meaning.
void restoreTicketValue(PMPrintSettings ticket, const char* key, const cf::Value& value) {
    if (value.isNull()) ZRDictionaryRemoveValue(ticket, key);
    else ZRDictionarySetValue(ticket, key, value);
}

}  // namespace

// Ties control ids to the dialog's members and, where there is one, to a setting key. Order
// matters between 3200 and 3217: setEnabledAllEditGroupBox walks the table by index from the first
// to the second, so a control added to the edit group belongs between them. The entry with id 0
// closes the table.
void ListEditDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {3001, oListEditListNameEditText, kControlKindEditText, "PP-ListName"},
        {3002, oListEditHoldPunchButton, kControlKindPushButton, "PP-PunchOption"},
        {3003, oListEditHoldPunchButtonStaticText, kControlKindStaticText, nullptr},
        {3004, oListEditStapleButton, kControlKindPushButton, "PP-StapleOption"},
        {3005, oListEditStapleButtonStaticText, kControlKindStaticText, nullptr},
        {3006, oListEditListView.get(), kControlKindDataBrowser, nullptr},
        {3007, oListEditListUpButton, kControlKindPushButton, nullptr},
        {3008, oListEditListDownButton, kControlKindPushButton, nullptr},
        {3009, oListEditAddButton, kControlKindPushButton, nullptr},
        {3010, oListEditDeleteButton, kControlKindPushButton, nullptr},
        {3011, oListEditTabSetButton, kControlKindPushButton, nullptr},
        {3100, oListEditPictGroupBox, kControlKindGroupBox, nullptr},
        {3101, oListEditPictPageNumStaticText, kControlKindStaticText, nullptr},
        {3104, oListEditPict, kControlKindPicture, nullptr},
        {3200, oListEditEditGroupBox, kControlKindGroupBox, nullptr},
        {3201, oListEditEditPageNumStaticText, kControlKindStaticText, nullptr},
        {3202, oListEditPageNumEditText, kControlKindEditText, "PP-PageNumber"},
        {3203, oListEditEntryExampleStaticText, kControlKindStaticText, nullptr},
        {3204, oListEditPrintTypeStaticText, kControlKindStaticText, nullptr},
        {3205, oListEditPrintTypeChoiceList, kControlKindPopupButton, "PP-PrintType"},
        {3206, oListEditPaperSourceStaticText, kControlKindStaticText, nullptr},
        {3207, oListEditPaperSourceChoiceList, kControlKindPopupButton, "PP-InputSlot"},
        {3208, oListEditHolePunchStaticText, kControlKindStaticText, nullptr},
        {3209, oListEditHolePunchChoiceList, kControlKindPopupButton, "PP-PunchSet"},
        {3210, oListEditUseTabPaperCheckBox, kControlKindCheckBox, nullptr},
        {3211, oListEditUseTabPaperChoiceList, kControlKindPopupButton, nullptr},
        {3212, oListEditTextOnTabCheckBox, kControlKindCheckBox, nullptr},
        {3213, oListEditTextOnTabButton, kControlKindPushButton, nullptr},
        {3214, oListEditStapleChoiceStaticText, kControlKindStaticText, nullptr},
        {3215, oListEditStapleChoiceList, kControlKindPopupButton, "PP-StapleSet"},
        {3216, oListEditFinishStaplingCheckBox, kControlKindCheckBox, "PP-FinishStapling"},
        {3217, oListEditConstraintsCheckBox, kControlKindCheckBox, "PP-Constraints"},
        {3300, oListEditOKButton, kControlKindPushButton, nullptr},
        {3301, oListEditCancelButton, kControlKindPushButton, nullptr},
        {3302, oListEditMessageIcon, kControlKindIcon, nullptr},
        {3304, oListEditHelpIcon, kControlKindIcon, nullptr},
        {3500, pListEditEditPageNumHelp, kControlKindIcon, nullptr},
        {3501, oListEditPrintTypeTextHelp, kControlKindIcon, nullptr},
        {3502, oListEditPrintTypeChoiceHelp, kControlKindIcon, nullptr},
        {3503, oListEditPaperSourceTextHelp, kControlKindIcon, nullptr},
        {3504, oListEditPaperSourceChoiceHelp, kControlKindIcon, nullptr},
        {3505, oListEditHolePunchTextHelp, kControlKindIcon, nullptr},
        {3506, oListEditHolePunchChoiceHelp, kControlKindIcon, nullptr},
        {3507, oListEditUseTabPaperCheckHelp, kControlKindIcon, nullptr},
        {3508, oListEditUseTabPaperChoiceHelp, kControlKindIcon, nullptr},
        {3509, oListEditUseTextOnTabCheckHelp, kControlKindIcon, nullptr},
        {3510, oListEditStapleTextHelp, kControlKindIcon, nullptr},
        {3511, oListEditStapleChoiceHelp, kControlKindIcon, nullptr},
        {3512, oListEditFinishStaplingCheckHelp, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOKButtonID, kCancelButtonID);
}

// Runs after CMMakeCTLtable, since it hands mCTLtableRef on to the context and sets text rules on
// its controls. A null context leaves the dialog without data, and the methods that test
// mDialogData then do nothing.
void ListEditDlg1M::CMInitialize(void* context) {
    mDialogData = static_cast<_PagewisePluginContextBlock*>(context);
    if (!mDialogData) return;
    // The limit from the context counts page ranges only; the 2 makes room for the Body and End
    // rows. A limit of 50 thus allows 52 rows in the table.
    MAX_DETAILCOUNT = static_cast<uint16_t>(mDialogData->maxDetailCount + 2);
    mDialogData->listEditCtlTable = mCTLtableRef;
    // The button titles are kept because the alerts raised from this dialog reuse them for their
    // own buttons.
    if (oListEditOKButton) mDialogData->okButtonString = cf::Value::string(oListEditOKButton->title);
    if (oListEditCancelButton) mDialogData->canselButtonString = cf::Value::string(oListEditCancelButton->title);
    // Page lists and names: the field's rules.
    PDEControlDataSetTextInfo(PDEControlDataGetByID(mCTLtableRef, kPageFieldID), kPagewisePageRule);
    ControlTextInfo name;
    name.minLength = 1;
    name.maxLength = 64;
    PDEControlDataSetTextInfo(PDEControlDataGetByID(mCTLtableRef, kListNameFieldID), name);
    // Columns the product switches off ("ListEdit"/<key>/"Enable" NO) are removed.
    ZRSession session = mDialogData->ZRSession;
    cf::Value listEdit = CFDictionaryGetValueWithType(
        CFDictionaryGetValueWithType(MyPListCreateRootDictionary(PDECoreGetPPDProductNameArgument(session), session),
                                     "Pagewise", kZRTypeDictionary),
        "ListEdit", kZRTypeDictionary);
    if (oListEditListView) {
        std::vector<std::string> shown;
        for (const Column& c : kColumns) {
            cf::Value enable = CFDictionaryGetValueWithType(CFDictionaryGetValueWithType(listEdit, c.key, kZRTypeDictionary),
                                                            "Enable", kZRTypeBoolean);
            // A product entry that is missing or holds no boolean leaves the column visible, so
            // only an explicit NO hides it. With NO for "PP-PunchSet" alone, seven of the eight
            // columns remain.
            if (enable.asBoolean().value_or(true)) shown.push_back(c.id);
        }
        oListEditListView->columns = shown;
    }
    // The preview needs its picture control before PaperViewInitializeArgument works on the
    // structure. CMTerminate is the counterpart that finalizes it.
    mPaperViewInfo.paperLayoutPict = oListEditPict;
    PaperViewInitializeArgument(&mPaperViewInfo, session);
    PaperViewUpdate(&mPaperViewInfo, true);
}

// The first window given for a kind stays; later ones of the same kind are ignored. Until one has
// arrived, the matching button does nothing.
void ListEditDlg1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "Punch" && !oPunchWindow) oPunchWindow = window;
    if (kind == "Staple" && !oStapleWindow) oStapleWindow = window;
}

bool ListEditDlg1M::CMIsPlistConstraint() { return false; }

// The rows go out through ListEditSaveData for containers 1 and 2, whereas CMLoadValues reads them
// back for container 2 alone. Other containers are accepted without any work.
int32_t ListEditDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (container == 1 || container == 2) ListEditSaveData(mDialogData, mCTLtableRef, settings, container);
    return 0;
}

int32_t ListEditDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (container == 2) MyListEditBrowserLoadDataAllArgument(mDialogData, settings);
    return 0;
}

bool ListEditDlg1M::CMIsLoadPreference(PMPrintSettings) { return true; }
bool ListEditDlg1M::CMIsSavePreference(uint8_t*) { return true; }

// ---- showing, rows and selection ----

namespace {

// A failed lookup gives the same empty text as an empty value. Callers take both to mean that the
// job says nothing about the setting.
std::string ticketValue(ZRSession session, const char* key) {
    cf::Value v;
    return PDECustomGetJobTicketPPDDict(session, key, &v) == 0 ? PagewiseText(v) : std::string();
}

// Gives an empty alias when there is no choice or no PPD can be had, so the table cell is blank in
// that case.
std::string aliasIn(ZRSession session, const char* option, const std::string& choice) {
    PPDReference ppd;
    if (choice.empty() || GetPPDReference(session, &ppd, 0) != 0) return {};
    return PagewiseText(PDECustomGetPPDAliasItem(option, cf::Value::string(choice), ppd, session));
}

// The Body and End rows follow the job: each field only where the job gives a value.
void SetJobTicketToBodyItemArgument(_ListDetailTable* row, ZRSession session) {
    // An empty value leaves both fields as they were, so value and alias change together or not at
    // all.
    auto take = [&](std::string& value, std::string& alias, const std::string& v, const char* option) {
        if (v.empty()) return;
        value = v;
        alias = aliasIn(session, option, v);
    };
    take(row->printTypeValue, row->printTypeAlias, ticketValue(session, "ZRDuplex"), "PP-PrintType");
    take(row->paperSourceValue, row->paperSourceAlias, ticketValue(session, "ZRInputSlot"), "ZRInputSlot");
    // Stapling takes two ticket entries: StapleSet switches it on and StapleOption says how. With
    // StapleSet "True" the row takes the option; with any other value it gets "None" as its value,
    // while the alias is still looked up from what StapleSet holds.
    std::string staple = ticketValue(session, "StapleSet");
    if (!staple.empty()) {
        if (PagewiseEqualNoCase(staple, "True")) take(row->stapleValue, row->stapleAlias, ticketValue(session, "StapleOption"), "StapleOption");
        else row->stapleValue = "None", row->stapleAlias = aliasIn(session, "StapleSet", staple);
    }
    // Works like stapling, except that a PunchSet other than "True" is itself taken over as the
    // row's value instead of being turned into "None".
    std::string punch = ticketValue(session, "PunchSet");
    if (!punch.empty()) {
        if (PagewiseEqualNoCase(punch, "True")) take(row->holePunchValue, row->holePunchAlias, ticketValue(session, "PunchOption"), "PunchOption");
        else take(row->holePunchValue, row->holePunchAlias, punch, "PunchSet");
    }
}

}  // namespace

// Prepares the sheet each time it opens. An existing list keeps its range rows and has only its
// first and last rows refreshed from the job; a new list, or one with fewer than two rows, is
// cleared and starts as Body plus End. The rest of the dialog relies on this shape: row 0 is Body
// and row count - 1 is End.
void ListEditDlg1M::CMWillShow() {
    if (!mDialogData || !mDialogData->currentRows()) return;
    ListRows& rows = *mDialogData->currentRows();
    int64_t& count = *mDialogData->currentCount();
    ZRSession session = mDialogData->ZRSession;
    if (mDialogData->listEditDialogListEdit && count >= 2) {
        SetJobTicketToBodyItemArgument(&rows[0], session);
        SetJobTicketToBodyItemArgument(&rows[static_cast<size_t>(count - 1)], session);
    } else {
        MyBrowserTableClearArgument(mDialogData);
        for (int i = 0; i < 2; ++i) {
            _ListDetailTable& row = rows[static_cast<size_t>(i)];
            row.valid = 1;
            row.startPage = i == 0 ? kStartPageBody : kStartPageEnd;
            row.pageText = PagewiseLocalized(session, i == 0 ? "ListEdit1M_Body1" : "ListEdit1M_BodyEnd");
            SetJobTicketToBodyItemArgument(&row, session);
        }
        count = 2;
    }
    // No row is selected yet. This must be negative and not 0, because 0 would mean the Body row,
    // and tableViewShouldSelectRow lets any row be chosen while the index is below zero.
    mDialogData->listEditDialogListItemIndex = -1;
    // The list's name is made the field's default before SpSetDefault runs, so the reset brings up
    // that name instead of wiping it.
    if (PDEControlDataRef name = PDEControlDataGetByID(mCTLtableRef, kListNameFieldID)) {
        PDEControlDataDefSetString(name, cf::Value::string(mDialogData->listEditDialogListName));
    }
    SpSetDefault();
    PDEControlDataUpdateSetting(PDEControlDataGetByID(mCTLtableRef, kListNameFieldID));
    if (oListEditListView) {
        oListEditListView->setSelectedRow(-1);
        oListEditListView->reloadData();
    }
    PaperViewUpdate(&mPaperViewInfo, true);
    // Copies the job's own duplex, punch and staple state right after the preview was updated.
    // CMUIUpdate later passes this table along with a row to work out that row's preview, so it
    // must be filled before a row is shown.
    if (_ListEditPaperViewTable* job = mDialogData->listEditDialogPaperViewTable.get()) {
        job->duplex = mPaperViewInfo.bDuplex;
        job->punch = mPaperViewInfo.bPunch;
        job->punchOption = mPaperViewInfo.iPunchOption;
        job->staple = mPaperViewInfo.bStaple;
        job->stapleOption = mPaperViewInfo.iStapleOption;
    }
    // Has to happen before the user can open the punch or staple dialog, as Cancel goes back to
    // whatever is noted here.
    keepListOptions();
    warnOfCutRows();
}

// A stored list longer than the rows hold here is cut only when the user saves it: say so first.
void ListEditDlg1M::warnOfCutRows() {
    const _ListMainTable* row = mDialogData->currentNameRow();
    if (!mDialogData->listEditDialogListEdit || !row || !row->rowsCut) return;
    std::string text = PagewiseLocalized(mDialogData->ZRSession, "ListEdit1M_RowsCutAlert");
    std::string limit = std::to_string(mDialogData->maxDetailCount);
    // The name fills the first "%@" only. The loop below replaces every "%d" and is sure to end,
    // because the limit consists of digits and so never brings in a new "%d".
    if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, row->listName);
    for (size_t at; (at = text.find("%d")) != std::string::npos;) text.replace(at, 2, limit);
    showMessage(mDialogData, cf::Value::string(text));
}

void ListEditDlg1M::CMTerminate() { PaperViewFinalize(&mPaperViewInfo); }

// Notes the options in the three places where they live: the list's entry in the name table, the
// context's keys and the job ticket. restoreListOptions writes back the same three, so an option
// added to one method must be added to the other.
void ListEditDlg1M::keepListOptions() {
    ListOptions& o = mOptionsAtOpen;
    _ListMainTable* row = mDialogData->currentNameRow();
    o.punch = row ? row->punchOption : std::string();
    o.staple = row ? row->stapleOption : std::string();
    o.punchKey = mDialogData->listEditPunchOptionKey;
    o.stapleKey = mDialogData->listEditStapleOptionKey;
    PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(mDialogData->ZRSession);
    o.ticketPunch = ZRDictionaryGetValue(ticket, kTicketPunchKey);
    o.ticketStaple = ZRDictionaryGetValue(ticket, kTicketStapleKey);
}

void ListEditDlg1M::restoreListOptions() {
    const ListOptions& o = mOptionsAtOpen;
    if (_ListMainTable* row = mDialogData->currentNameRow()) {
        row->punchOption = o.punch;
        row->stapleOption = o.staple;
    }
    mDialogData->listEditPunchOptionKey = o.punchKey;
    mDialogData->listEditStapleOptionKey = o.stapleKey;
    if (PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(mDialogData->ZRSession)) {
        restoreTicketValue(ticket, kTicketPunchKey, o.ticketPunch);
        restoreTicketValue(ticket, kTicketStapleKey, o.ticketStaple);
    }
}

// Also serves the other methods as their bounds check, which is why they call it with a null view.
// The count is held within the slots that exist: a count of 60 with 52 slots gives 52, a negative
// one gives 0, and so does a missing context.
int32_t ListEditDlg1M::numberOfRowsInTableView(pde::TableView*) {
    int64_t* count = mDialogData ? mDialogData->currentCount() : nullptr;
    ListRows* rows = mDialogData ? mDialogData->currentRows() : nullptr;
    if (!count || !rows) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(*count, 0, static_cast<int64_t>(rows->size())));
}

// Works out a cell's text on demand. Body and End get their localized names whatever their page
// text holds, and an unknown column or a row out of range gives a null value.
cf::Value ListEditDlg1M::tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column, int32_t row) {
    ListRows* rows = mDialogData ? mDialogData->currentRows() : nullptr;
    if (!rows || row < 0 || row >= numberOfRowsInTableView(nullptr)) return {};
    const _ListDetailTable& r = (*rows)[static_cast<size_t>(row)];
    ZRSession session = mDialogData->ZRSession;
    if (column == "page") {
        if (r.startPage == kStartPageBody) return cf::Value::string(PagewiseLocalized(session, "ListEdit1M_Body1"));
        if (r.startPage == kStartPageEnd) return cf::Value::string(PagewiseLocalized(session, "ListEdit1M_BodyEnd"));
        return cf::Value::string(r.pageText);
    }
    if (column == "text") return cf::Value::string(r.textOnTabAlias);
    if (column == "posi") return cf::Value::string(r.tabPositionAlias);
    for (const SettingControl& c : kSettingControls) {
        if (column != c.column) continue;
        // The fixed rows show the alias taken from the job. For range rows the alias is looked up
        // anew from the stored value through the control, and the stored alias steps in only when
        // that finds nothing.
        if (isFixed(r)) return cf::Value::string(r.*c.alias);
        PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, c.id);
        cf::Value alias = PDEControlDataGetPPDAliasKey(session, d, cf::Value::string(r.*c.value));
        return alias.isNull() ? cf::Value::string(r.*c.alias) : alias;
    }
    return {};
}

void ListEditDlg1M::tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string&, int32_t) {
    if (!cell) return;
    cell->fontSize = 11.0;
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
}

// Judges the row being left, not the one clicked, which is why the row argument goes unused. A
// fixed row may be left freely; a range row only when its pages pass the check. Otherwise the
// message is shown and the selection stays where it is.
bool ListEditDlg1M::tableViewShouldSelectRow(pde::TableView*, int32_t) {
    if (!mDialogData) return false;
    int64_t current = mDialogData->listEditDialogListItemIndex;
    ListRows* rows = mDialogData->currentRows();
    // No current row yet (the sheet just opened): any row may be chosen.
    if (!rows || current < 0 || current >= numberOfRowsInTableView(nullptr)) return true;
    if (isFixed((*rows)[static_cast<size_t>(current)])) return true;
    cf::Value message;
    // The page checks count rows from 1 while the table counts from 0, so the row at index 2 is
    // passed as 3.
    int64_t oneBased = current + 1;
    if (ListEditChekPageNumberByUpDownCursorMoveKey(mDialogData, &oneBased, &message) == 0) return true;
    MyShowAlertForActEvtArgument(2, message, cf::Value(), 1, 1, mDialogData->okButtonString, cf::Value(), cf::Value(),
                                 0, mDialogData->ZRSession);
    return false;
}

// Takes the selection from the view into the context and then loads that row into the setting
// area. Code that moves the selection itself, such as the select helper in CMActEvent, calls this
// afterwards so that index and controls agree with the view.
void ListEditDlg1M::SelectPagewiseCurrent() {
    if (!mDialogData || !oListEditListView) return;
    mDialogData->listEditDialogListItemIndex = oListEditListView->SelectedRow();
    SelectList(mDialogData->listEditDialogListItemIndex);
}

void ListEditDlg1M::tableViewSelectionDidChange(pde::TableView*) {
    if (!mDialogData) return;
    SelectPagewiseCurrent();
    // 0 stands for no conflict on display. It cannot be confused with a real one, since row 0 is
    // the fixed Body row.
    mDialogData->listEditDialogListItemAlertCancelIndex = 0;
    ListRows* rows = mDialogData->currentRows();
    int64_t row = mDialogData->listEditDialogListItemIndex;
    if (rows && row >= 0 && row < numberOfRowsInTableView(nullptr) && (*rows)[static_cast<size_t>(row)].conflict) {
        mMatch = 0;
        mAlertItems.clear();
        // Getting the key itself back is taken to mean that there is no text for it; the conflict
        // alert is then left out.
        if (PagewiseLocalized(mDialogData->ZRSession, "ListEditAlert") != "ListEditAlert") {
            cf::Value text;
            s16ShowAlertWithConstraintsItemSelected(mDialogData, *rows, row + 1,
                                                    PDECoreGetCSTHelpTablePtrArgument(mDialogData->ZRSession, false),
                                                    &mAlertItems, &text);
            mMatch = static_cast<int32_t>(mAlertItems.size());
            SpShowAlertAndSetAppDelegate(cf::Value(), text, mDialogData->canselButtonString);
            // Remembers the row whose conflict was shown. While the index and the row's conflict
            // flag both stand, setControlEnableDisable keeps the edit group closed for it.
            mDialogData->listEditDialogListItemAlertCancelIndex = row;
            for (int32_t id : kSettingArea) PDEControlDataSetDefault(PDEControlDataGetByID(mCTLtableRef, id));
        }
    }
    // The setting area's values stand in the ticket for the framework's rules.
    for (int32_t id : kSettingArea)
        if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id); d && !PagewiseText(PDEControlDataKey(d)).empty())
            PDECustomSetJobTicketWithArgument(d, mDialogData->ZRSession);
}

// Loads a row into the setting area. A fixed row has nothing to edit, so the controls go back to
// their defaults instead.
void ListEditDlg1M::SelectList(int64_t row) {
    ListRows* rows = mDialogData ? mDialogData->currentRows() : nullptr;
    if (!rows || row < 0 || row >= numberOfRowsInTableView(nullptr)) return;
    const _ListDetailTable& r = (*rows)[static_cast<size_t>(row)];
    if (isFixed(r)) {
        mSetDefault();
        return;
    }
    ZRSession session = mDialogData->ZRSession;
    if (PDEControlDataRef page = PDEControlDataGetByID(mCTLtableRef, kPageFieldID)) {
        PDEControlDataSetStringValue(page, cf::Value::string(r.pageText));
        PDEControlDataUpdateSetting(page);
    }
    for (const SettingControl& c : kSettingControls) {
        PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, c.id);
        // An empty field means the row holds no choice for this setting, so the control and the
        // ticket keep what they had.
        if (!d || (r.*c.value).empty()) continue;
        // The finishing setting is a check box although the row stores it as text: "True" in any
        // letter case becomes 1, other text 0.
        if (PDEControlDataKind(d) == kControlKindCheckBox)
            PDEControlDataSetIntValue(d, PagewiseEqualNoCase(r.*c.value, "True") ? 1 : 0, 0);
        else
            PDEControlDataSetPPDValueString(d, cf::Value::string(r.*c.value));
        PDEControlDataUpdateSetting(d);
        PDECustomSetJobTicketPPDDict(session, PagewiseText(PDEControlDataKey(d)), cf::Value::string(r.*c.value));
    }
}

// SpSetDefault also resets the list's name field. What the user typed is copied out first and put
// back afterwards, or selecting a Body row or adding a row would lose the name.
void ListEditDlg1M::mSetDefault() {
    PDEControlDataRef name = PDEControlDataGetByID(mCTLtableRef, kListNameFieldID);
    std::string typed = name && PDEControlDataGetEditTextString(name) ? *PDEControlDataGetEditTextString(name) : "";
    SpSetDefault();
    if (name) {
        PDEControlDataSetStringValue(name, cf::Value::string(typed));
        PDEControlDataUpdateSetting(name);
    }
}

// Takes the typed pages into the selected row and returns 0 when they are accepted, or when there
// is no range row to check, and -50 when they are refused.
int32_t ListEditDlg1M::SelectPageNumber() {
    ListRows* rows = mDialogData ? mDialogData->currentRows() : nullptr;
    int64_t row = mDialogData ? mDialogData->listEditDialogListItemIndex : -1;
    if (!rows || row < 0 || row >= numberOfRowsInTableView(nullptr) || mDialogData->listEditDialogListIndex >= kPagewiseMaxLists)
        return 0;
    _ListDetailTable& r = (*rows)[static_cast<size_t>(row)];
    if (isFixed(r)) return 0;
    PDEControlDataRef page = PDEControlDataGetByID(mCTLtableRef, kPageFieldID);
    std::string typed = page && PDEControlDataGetEditTextString(page) ? *PDEControlDataGetEditTextString(page) : "";
    // The raw text is stored before it is parsed, so the table follows the typing even while it is
    // incomplete. The start page of 0 keeps the row a range row in the meantime.
    r.pageText = typed;
    r.startPage = 0;
    int32_t error = 0;
    PageNumListRef list = PagewiseParsePages(typed, PagewisePageFieldRule(mDialogData), mDialogData->ZRSession, &error,
                                             nullptr);
    int32_t result = -50;
    if (error == 0 && list) {
        cf::Value normalised = PageNumListCreatePackagedString(list.get());
        int64_t oneBased = row + 1;
        // The normalised form replaces the typed text only if this check accepts it too. Pages
        // that parse but are refused here keep the text as typed, still get their start page
        // below, and return -50.
        if (ListEditCheckPageNumber(mDialogData, normalised, nullptr, &oneBased) == 0) {
            r.pageText = PagewiseText(normalised);
            result = 0;
        }
        r.startPage = MyBrowserGetStartPage(cf::Value::string(typed), mDialogData->ZRSession);
    }
    PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, kPageLabelID), cf::Value::string(r.pageText));
    return result;
}

// The result is not used: an unfinished entry raises no alert while the user types. The alert
// comes when the row is left, another row is added or moved, or OK is pressed.
void ListEditDlg1M::callTextDidChange(pde::Control* field) {
    if (!field || field != oListEditPageNumEditText.get()) return;
    SelectPageNumber();
    if (oListEditListView) oListEditListView->reloadData();
}

// ---- events ----

void ListEditDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool* outDoUpdate) {
    if (!mDialogData || !mDialogData->currentRows()) return;
    ListRows& rows = *mDialogData->currentRows();
    int64_t& count = *mDialogData->currentCount();
    int64_t current = mDialogData->listEditDialogListItemIndex;
    bool selected = current >= 0 && current < count;
    ZRSession session = mDialogData->ZRSession;
    cf::Value message;
    // Guards actions that would leave the current row. Without a selection there is nothing to
    // check and it passes; on a bad page entry it shows the message and cancels the update that
    // would otherwise follow.
    auto passes = [&]() {
        if (!selected) return true;
        if (bRecheckPageNumber(static_cast<int32_t>(current), static_cast<int32_t>(count), mDialogData, &message)) return true;
        showMessage(mDialogData, message);
        if (outDoUpdate) *outDoUpdate = false;
        return false;
    };
    auto select = [&](int64_t row) {
        if (!oListEditListView) return;
        oListEditListView->reloadData();
        oListEditListView->setSelectedRow(static_cast<int32_t>(row));
        SelectPagewiseCurrent();
    };

    if (const SettingControl* c = settingControl(controlID)) {
        PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, controlID);
        // The ticket receives the choice even when no range row is selected. Only the copy into
        // the row depends on that, so Body and End are never overwritten from here.
        PDECustomSetJobTicketWithArgument(d, session);
        if (!selected || isFixed(rows[static_cast<size_t>(current)])) return;
        rows[static_cast<size_t>(current)].*c->value = PagewiseText(PDEControlDataGetPPDValueString(session, d, 0));
        // The last argument picks the form: 0 gives the stored value, 1 the text shown for it.
        // Both are kept because the table falls back on the alias.
        rows[static_cast<size_t>(current)].*c->alias = PagewiseText(PDEControlDataGetPPDValueString(session, d, 1));
        return;
    }
    switch (controlID) {
    case kAddID: {
        // The page check stands last so that its alert appears only where a row could really be
        // added. The count is held against both the limit and the slots present, since the End row
        // is about to be written at index count.
        if (count < 2 || count >= MAX_DETAILCOUNT || static_cast<size_t>(count) >= rows.size() || !passes()) return;
        mSetDefault();
        // The End row moves down; its old slot becomes a new range row with the setting area's choices.
        rows[static_cast<size_t>(count)] = rows[static_cast<size_t>(count - 1)];
        _ListDetailTable& added = rows[static_cast<size_t>(count - 1)];
        added.valid = 1;
        added.conflict = 0;
        added.pageText.clear();
        added.startPage = kStartPageNewRow;
        for (const SettingControl& c : kSettingControls) {
            PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, c.id);
            if (!PDEControlDataPPDInfo(d)) continue;
            added.*c.value = PagewiseText(PDEControlDataGetPPDValueString(session, d, 0));
            added.*c.alias = PagewiseText(PDEControlDataGetPPDValueString(session, d, 1));
        }
        ++count;
        select(count - 2);
        mFocusID = kPageFieldID;
        return;
    }
    case kDeleteID: {
        if (!selected || isFixed(rows[static_cast<size_t>(current)])) return;
        // Closes the gap and blanks the slot that falls free. With count 5 and row 2 deleted, rows
        // 3 and 4 move to 2 and 3, slot 4 is emptied and count becomes 4. The same index stays
        // selected and now shows the following row, which is End if the last range row went.
        for (int64_t r = current; r + 1 < count; ++r) rows[static_cast<size_t>(r)] = rows[static_cast<size_t>(r + 1)];
        rows[static_cast<size_t>(count - 1)] = _ListDetailTable();
        --count;
        select(std::min(current, count - 1));
        return;
    }
    case kUpID:
    case kDownID: {
        int64_t to = controlID == kUpID ? current - 1 : current + 1;
        // Only range rows move, and only among range rows.
        if (!selected || current < 1 || current > count - 2 || to < 1 || to > count - 2 || !passes()) return;
        std::swap(rows[static_cast<size_t>(current)], rows[static_cast<size_t>(to)]);
        select(to);
        return;
    }
    case kPunchButtonID:
        if (oPunchWindow) oPunchWindow->willShow(nullptr, false);
        return;
    case kStapleButtonID:
        if (oStapleWindow) oStapleWindow->willShow(nullptr, false);
        return;
    case kOKButtonID:
    case kCancelButtonID: {
        bool ok = controlID == kOKButtonID;
        // A failed check leaves the sheet open, with the update cancelled so the user's input
        // stays in view.
        if (ok && ListEdit1MDlgOnOK() != 0) {
            if (outDoUpdate) *outDoUpdate = false;
            return;
        }
        if (!ok) {
            // Everything since the sheet opened goes: the list comes back from the file, which stays untouched,
            // and so do the options its punch and staple dialogs took.
            MyListEditBrowserLoadDataArgument(mDialogData);
            restoreListOptions();
            oPPCstUpdateUIConstraintsArgument(mDialogData, mCTLtableRef, true);
        }
        // Done for OK and Cancel alike: with Body selected the setting area returns to its
        // defaults before the window closes.
        select(0);
        SpCloseWindow(ok);
        return;
    }
    default: return;
    }
}

// Checks the whole list before the sheet may close and returns 0 if it passes, -50 at the first
// failure. The order is name, current row, rows without pages, then duplicate name; after a name
// or page problem mFocusID points at the field to correct. It does not write the list, which goes
// through CMSaveValues.
int32_t ListEditDlg1M::ListEdit1MDlgOnOK() {
    ZRSession session = mDialogData->ZRSession;
    // Pending edits are taken over first, as the checks below read the controls' settings.
    for (int32_t id : {3001, 3202, 3205, 3207, 3209, 3215, 3216}) PDEControlDataUpdateSetting(PDEControlDataGetByID(mCTLtableRef, id));
    if (!SpValidateEdit(kListNameFieldID, cf::Value::string("ListEdit1M_ListName"), mDialogData->canselButtonString)) {
        mFocusID = kListNameFieldID;
        return -50;
    }
    ListRows& rows = *mDialogData->currentRows();
    int64_t current = mDialogData->listEditDialogListItemIndex, count = *mDialogData->currentCount();
    if (current >= 0 && current < count && !isFixed(rows[static_cast<size_t>(current)])) {
        if (mDialogData->listEditDialogListIndex >= kPagewiseMaxLists) return -50;
        cf::Value message;
        if (PagewiseNormaliseRow(mDialogData, current, &message) != 0) {
            showMessage(mDialogData, message);
            // A row in conflict has its page field closed, so the focus is sent there only when
            // the row has no conflict.
            if (!rows[static_cast<size_t>(current)].conflict) mFocusID = kPageFieldID;
            return -50;
        }
    }
    // A range row without pages would make the stored list unreadable.
    for (int64_t r = 1; r + 1 < count; ++r) {
        if (!rows[static_cast<size_t>(r)].pageText.empty()) continue;
        cf::Value message;
        // Called for the message it fills in; the return value is left aside because an empty row
        // is refused in any case.
        PagewiseNormaliseRow(mDialogData, r, &message);
        showMessage(mDialogData, message);
        return -50;
    }
    if (ListEditCheckDuplicateListName(mDialogData) != 0) {
        std::string text = PagewiseLocalized(session, "ListEdit1M_DuplicatedAlert", "Core");
        std::string name = PagewiseText(PDEControlDataGetPPDValueString(session, PDEControlDataGetByID(mCTLtableRef, kListNameFieldID), 0));
        if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, name);
        showMessage(mDialogData, cf::Value::string(text));
        mFocusID = kListNameFieldID;
        return -50;
    }
    size_t list = static_cast<size_t>(mDialogData->listEditDialogListIndex);
    // A negative index turns into a huge number through the cast above, so this single comparison
    // rejects it as well as one past the end.
    if (list < mDialogData->mainDialogListNameTable.size()) {
        const _ListMainTable& row = mDialogData->mainDialogListNameTable[list];
        // An option that the list does not set leaves the context's key as it is instead of
        // emptying it.
        if (!row.punchOption.empty()) mDialogData->listEditPunchOptionKey = row.punchOption;
        if (!row.stapleOption.empty()) mDialogData->listEditStapleOptionKey = row.stapleOption;
    }
    return 0;
}

// Switches the controls that stand after the group box 3200 in the table, up to and including
// 3217, and leaves the box itself alone. It goes by position and not by id, so it depends on the
// order given in CMMakeCTLtable.
void ListEditDlg1M::setEnabledAllEditGroupBox(bool enabled) {
    bool inGroup = false;
    for (int32_t i = 0; i < PDEControlDataTblGetCount(mCTLtableRef); ++i) {
        PDEControlDataRef d = PDEControlDataGetByIndex(mCTLtableRef, i);
        int32_t id = PDEControlDataID(d);
        if (id == kEditGroupID) inGroup = true;
        if (inGroup && id != kEditGroupID) PDEControlDataSetEnabled(d, enabled);
        if (id == kConstraintsBoxID) break;
    }
}

// Sets the buttons and the edit group from the selection. Its limits for moving rows mirror those
// in CMActEvent and must change with them.
void ListEditDlg1M::setControlEnableDisable() {
    auto enable = [&](int32_t id, bool on) { PDEControlDataSetEnabled(PDEControlDataGetByID(mCTLtableRef, id), on); };
    int64_t count = mDialogData->currentCount() ? *mDialogData->currentCount() : 0;
    int64_t i = mDialogData->listEditDialogListItemIndex;
    if (i < 0 || i >= count) {
        enable(kAddID, true);
        for (int32_t id : {kUpID, kDownID, kDeleteID}) enable(id, false);
        setEnabledAllEditGroupBox(false);
        return;
    }
    const _ListDetailTable& row = (*mDialogData->currentRows())[static_cast<size_t>(i)];
    enable(kAddID, count < MAX_DETAILCOUNT);
    // Up needs a range row above and Down one below. With count 4 the range rows are 1 and 2, so
    // row 2 can go up and row 1 down; with count 3 the single range row cannot move.
    enable(kUpID, count >= 4 && i >= 2 && i < count - 1);
    enable(kDownID, count >= 4 && i >= 1 && i < count - 2);
    enable(kDeleteID, !isFixed(row));
    bool conflictShown = i == mDialogData->listEditDialogListItemAlertCancelIndex && row.conflict;
    if (isFixed(row) || conflictShown) {
        // The conflicting values are taken out of the controls only. The row keeps them, as
        // CMAlertEnd may still work on it.
        if (conflictShown) {
            PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, kPageFieldID), cf::Value::string(""));
            for (int32_t id : kSettingArea) PDEControlDataSetDefault(PDEControlDataGetByID(mCTLtableRef, id));
        }
        setEnabledAllEditGroupBox(false);
        return;
    }
    // Our framework re-enables only what its own rules greyed: a range row opens the group here.
    setEnabledAllEditGroupBox(true);
}

void ListEditDlg1M::CMUIUpdate(bool) {
    if (!mDialogData) return;
    oPPCstUpdateUIConstraintsArgument(mDialogData, mCTLtableRef, true);
    if (oListEditListView) {
        // The selection is read before the reload and set again after it, so that a redraw does
        // not cost the user the current row.
        int32_t keep = oListEditListView->SelectedRow();
        oListEditListView->reloadData();
        oListEditListView->setSelectedRow(keep);
    }
    int64_t i = mDialogData->listEditDialogListItemIndex;
    ListRows* rows = mDialogData->currentRows();
    if (!rows || i < 0 || i >= numberOfRowsInTableView(nullptr)) return;
    const _ListDetailTable& row = (*rows)[static_cast<size_t>(i)];
    size_t list = static_cast<size_t>(mDialogData->listEditDialogListIndex);
    bool fixed = false;
    // The preview combines the row, its list's options and the job state noted in CMWillShow. It
    // also reports whether the row is a fixed one, in which case the label shows the general body
    // text instead of page numbers.
    if (mDialogData->listEditDialogPaperViewTable && list < mDialogData->mainDialogListNameTable.size())
        GetListEditPaperViewInfo(row, mDialogData->mainDialogListNameTable[list], *mDialogData->listEditDialogPaperViewTable,
                                 &mPaperViewInfo, &fixed);
    cf::Value label = fixed ? SpLocalizedString(cf::Value::string("ListEdit1M_BodyText")) : cf::Value::string(row.pageText);
    PDEControlDataSetStringValue(PDEControlDataGetByID(mCTLtableRef, kPageLabelID), label);
    PaperViewUpdate(&mPaperViewInfo, false);
}

// Enabling comes after the constraint rules applied in CMUIUpdate, so the row's own state has the
// last word on the edit group. The focus request is used up here and cleared.
void ListEditDlg1M::CMPostUIUpdate() {
    if (!mDialogData || !mDialogData->currentRows()) return;
    setControlEnableDisable();
    mFocusID = 0;
}

// Takes the answer to the conflict alert. If the user declines, the row stays in conflict and its
// settings stay closed. If the user accepts, the items gathered in tableViewSelectionDidChange are
// handed on with the row counted from 1.
void ListEditDlg1M::CMAlertEnd(bool ok, const cf::Value& cancelString) {
    mAlertOnOK = ok ? 1 : 0;
    if (!ok || cancelString.isNull() || !mDialogData || !mDialogData->currentRows()) return;
    mDialogData->listEditDialogListItemAlertCancelIndex = 0;
    vOKButtonAtCstAlertWindows(mDialogData, mDialogData->currentRows(), mDialogData->listEditDialogListItemIndex + 1,
                               mAlertItems);
    // The call above may have altered the row, so it is loaded into the setting area again before
    // the display is refreshed.
    SelectPagewiseCurrent();
    UIUpdate(true);
}
