/*
 * Supplies the default hooks and shared services of dialog views, and the outline that lists the
 * summaries of sub-dialogs. Services reach the plug-in's session and the controls through
 * mmRecord, by way of sessionOf() and controlOf(), and largely pass the work on to helper
 * functions. Views override the CM hooks to add their own behaviour. ZROutlineView acts as the
 * data source of its list: a reload asks the sub-dialogs for their summaries again, and a double
 * click opens the dialog behind the selected row and then reloads.
 */
#include "pde/Views.h"

#include "DialogRecord.h"
#include "common/CFUtilities.h"
#include "pde/Encoding.h"
#include "pde/Localization.h"
#include "pde/PPD.h"
#include "pde/SettingsFiles.h"

namespace pde {

namespace {

ZRSession sessionOf(const ViewRecord* r) { return r && r->plugin ? r->plugin->session.get() : nullptr; }
PDEControlData* controlOf(const ViewRecord* r, int32_t id) { return PDEControlDataGetByID(r ? r->table.get() : nullptr, id); }

}  // namespace

// Defaults: what the framework needs when a view adds nothing.
void PDEView::CMMakeCTLtable() {}
void PDEView::CMInitialize(void*) {}
void PDEView::CMSetSubWindow(const std::string&, ZRSubWindow*) {}
cf::Value PDEView::CMPanelName_UnLocalizedKey() { return {}; }
void PDEView::CMSetHintInfo(Control**, Control**) {}
void PDEView::CMSetSaveControlID(int32_t*, int32_t*) {}
const _KEYTABLE_UICST_PPD* PDEView::CMPPDKeyTable(int32_t* count) {
    // The count is cleared along with the null result, so a caller that loops over it does
    // nothing.
    if (count) *count = 0;
    return nullptr;
}
const _SummaryKeyTable* PDEView::CMSummaryTable() { return nullptr; }
void PDEView::CMSummary(const _SummaryKeyTable&, cf::MutableArray*, cf::MutableArray*, bool) {}
const ConstraintRule* PDEView::CMCstTableSOLID() { return nullptr; }
void PDEView::CMPreWillShow() {}
void PDEView::CMWillShow() {}
void PDEView::CMPreUIUpdate() {}
void PDEView::CMUIUpdate(bool) {}
void PDEView::CMPostUIUpdate() {}
void PDEView::CMActEvent(Control*, int32_t, bool*) {}
bool PDEView::CMIsPPDConstraint() { return true; }
bool PDEView::CMIsPlistConstraint() { return true; }
void PDEView::CMPostUpdateUIConstraintsPLISTArgument(PDEControlTableRef, const _KEYTABLE_UICST_PPD*, int32_t,
                                                     ZRSession, ConstraintHelpRecord*, bool) {}
bool PDEView::CMPreSaveValues(int32_t) { return true; }
int32_t PDEView::CMSaveValues(PMPrintSettings, int32_t) { return 0; }
// Passes the built settings to the overload that takes a value, so a view that needs only the
// values can override that one alone. Null settings arrive there as a null value, and the flag is
// dropped.
int32_t PDEView::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    return CMLoadValues(settings ? settings->build() : cf::Value(), container);
}
int32_t PDEView::CMLoadValues(const cf::Value&, int32_t) { return 0; }
void PDEView::CMLoadValueIfPresetFromID(int32_t, bool*) {}
bool PDEView::CMIsLoadPreference(PMPrintSettings) { return false; }
bool PDEView::CMIsSavePreference(uint8_t*) { return false; }
bool PDEView::CMIsLoadJobTicket(PMPrintSettings, bool) { return true; }
bool PDEView::CMIsCommomSaveJobTicket() { return true; }
void PDEView::CMAlertEnd(bool, const cf::Value&) {}
cf::Value PDEView::CMWindowTitle() { return {}; }
bool PDEView::CMPerformDoubleAction(ZRSubWindow*) { return true; }
bool PDEView::CMSubWindowIsAdminDlg() { return false; }
void PDEView::CMResetPane() {}
bool PDEView::CMShouldHide() { return true; }
void PDEView::CMTerminate() {}
void PDEView::callTextDidChange(Control*) {}
void PDEView::callBecomeFirstResponder(Control*) {}
bool PDEView::callTextShouldNotEndEditing(Control*) { return false; }

// Services.
void PDEView::SpShowAlertAndSetAppDelegate(const cf::Value& message, const cf::Value& informativeText,
                                           const cf::Value& cancelString) {
    if (mmRecord) ShowSheetAlert(mmRecord, message, informativeText, cancelString);
}

void PDEView::SpSetDefault() {
    // The table is missing until controls have been registered, and there is then nothing to
    // reset.
    if (!mmRecord || !mmRecord->table) return;
    for (auto& row : mmRecord->table->rows) PDEControlDataSetDefault(row.get());
}

cf::Value PDEView::SpLocalizedString(const cf::Value& key) {
    return ZRCopyLocalizedStringFromTableInBundle(sessionOf(mmRecord), key, "Localizable", nullptr);
}

cf::Value PDEView::SpCTLKeyValue(int32_t controlID, bool isAlias) {
    PDEControlData* d = controlOf(mmRecord, controlID);
    return d ? PDEControlDataGetPPDValueString(sessionOf(mmRecord), d, isAlias ? 1 : 0) : cf::Value();
}

// Looks the control's option up in the PPD again by its key and gives the control the result. A
// control without a key, or a failed lookup, keeps the option it had.
void PDEView::SpCTLRefreshPPDAndPopup(int32_t controlID) {
    PDEControlData* d = controlOf(mmRecord, controlID);
    if (!d || d->key.empty()) return;
    PPDReference ppd;
    _PPDUIOption option;
    // Both calls must succeed, in this order: the first returns 0 on success and supplies the PPD
    // that the second reads.
    if (GetPPDReference(sessionOf(mmRecord), &ppd, 0) == 0 && SetupPPDUIOption(&option, ppd, d->key.c_str(), sessionOf(mmRecord)))
        PDEControlDataSetPPDInfo(d, option);
}

void PDEView::SpCTLRebuildPopup(int32_t controlID) {
    PDEControlData* d = controlOf(mmRecord, controlID);
    // Hands the control a copy of the option it already holds, so unlike SpCTLRefreshPPDAndPopup()
    // this does not consult the PPD. The copy keeps the argument separate from the control's own
    // option while that is being set.
    if (d && d->ppd) PDEControlDataSetPPDInfo(d, _PPDUIOption(*d->ppd));
}

void PDEView::summary(cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    SummaryOf(mmRecord, labels, values, indent);
}

int32_t PDEView::saveValues(PMPrintSettings settings, int32_t container) { return SaveView(mmRecord, settings, container); }

void PDEView::UIUpdate(bool update) { UpdatePass(mmRecord, update); }

PDEControlTableRef PDEView::initControls(const ControlTableEntry* table, int32_t enterID, int32_t escapeID) {
    return RegisterControls(mmRecord, table, enterID, escapeID);
}

}  // namespace pde

// ---------------------------------------------------------------------------
// Panes

bool ZRPaneView::CMShouldPrint() { return true; }
void ZRPaneView::CMUpdateDestinationSheet() {}

// A pane passes 0 for both the enter and the escape control, while a sub-dialog names its own in
// ZRSubWindow::SpInitControls().
PDEControlTableRef ZRPaneView::SpInitControls(const ControlTableEntry* table) { return initControls(table, 0, 0); }

int ZRPaneView::SpCTLSetKeyValue(int32_t controlID, const cf::Value& value) {
    return PDEControlDataSetPPDValueString(pde::controlOf(mmRecord, controlID), value);
}

int ZRPaneView::SpCTLUpdateTicket(int32_t controlID) {
    return PDECustomSetJobTicketWithArgument(pde::controlOf(mmRecord, controlID), pde::sessionOf(mmRecord));
}

// ---------------------------------------------------------------------------
// Sub-dialogs

PDEControlTableRef ZRSubWindow::SpInitControls(const ControlTableEntry* table, int32_t enterKey, int32_t escKey) {
    return initControls(table, enterKey, escKey);
}

void ZRSubWindow::SpCloseWindow(bool ok) { pde::CloseSubWindow(mmRecord, ok); }

// Checks a control's text against its rule and shows a sheet alert if it fails. True means the
// text may stand, which is also the answer for a missing control and for one without a text rule.
// The last argument is not used.
bool ZRSubWindow::SpValidateEdit(int32_t controlID, const cf::Value& labelKey, const cf::Value&) {
    PDEControlData* d = pde::controlOf(mmRecord, controlID);
    if (!d || !d->control) return true;
    ZRSession session = pde::sessionOf(mmRecord);
    TextCheckResult result = kTextCheckOK;
    if (const ControlTextInfo* rule = PDEControlDataTextInfo(d)) result = CheckTextWithRule(d->control->text, *rule);
    if (result == kTextCheckOK) return true;
    // Indexed by TextCheckResult, so the entries must stay in the order of that enum's values. The
    // empty first entry belongs to kTextCheckOK, which has already returned.
    static const char* const kMessages[] = {"", "EditText_TooShort", "EditText_TooLong", "EditText_IllegalCharacter",
                                            "EditText_NotUTF8"};
    cf::Value localized = SpLocalizedString(labelKey);
    std::string label = localized.asString() ? *localized.asString() : std::string();
    std::string message = pde::FrameworkText(session, kMessages[result]);
    size_t at = message.find("%@");
    // Only the first "%@" is replaced, and 2 is its length: "%@ is too short" with the label
    // "Name" becomes "Name is too short". A message without the mark is shown as it stands.
    if (at != std::string::npos) message.replace(at, 2, label);
    ShowSheetAlert(mmRecord, cf::Value::string(message), cf::Value(), cf::Value());
    return false;
}

// Takes its key argument from the same call as SpDecode(). The two must stay matched, or a value
// encoded here could not be read back there. A key that is not a string gives null.
cf::Value ZRSubWindow::SpEncode(const cf::Value& key, const cf::Value& valueString) {
    ZRSession session = pde::sessionOf(mmRecord);
    const std::string* k = key.asString();
    if (!k) return {};
    return MyCFStringCreateCopyWithEncodeArgument(*k, valueString, MyCopyCustomEncryptionKeyArgument(session), session);
}

cf::Value ZRSubWindow::SpDecode(const cf::Value& key, const cf::Value& valueString) {
    ZRSession session = pde::sessionOf(mmRecord);
    const std::string* k = key.asString();
    if (!k) return {};
    return MyCFStringCreateCopyWithDecodeArgument(*k, valueString, MyCopyCustomEncryptionKeyArgument(session), session);
}

void ZRSubWindow::SpCTLSetDefaultString(int32_t controlID, const cf::Value& text) {
    PDEControlDataDefSetString(pde::controlOf(mmRecord, controlID), text);
}

cf::Value ZRSubWindow::SpGetDialogDictOfPlist() {
    // The record is dereferenced below, so a dialog without one must leave here.
    if (!mmRecord) return {};
    ZRSession session = pde::sessionOf(mmRecord);
    // Narrows down in two steps: first the section for this product and plug-in, then the
    // dictionary inside it that is filed under this dialog's kind.
    cf::Value section = MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session),
                                                          mmRecord->plugin->info.pluginName, session);
    return CFDictionaryGetValueWithType(section, mmRecord->row.kind.c_str(), kZRTypeDictionary);
}

int32_t ZRSubWindow::willShow(pde::View* parent, bool useDontShow) {
    return pde::RunSubWindow(mmRecord, parent, useDontShow);
}

// ---------------------------------------------------------------------------
// Detail view

void ZRDetailView::CMInitialize(void*) {}
void ZRDetailView::CMSetSubWindow(const std::string&, ZRSubWindow*) {}
void ZRDetailView::CMReloadView() {}
void ZRDetailView::CMDrawRect(const pde::Rect&) {}
void ZRDetailView::CMTerminate() {}
void ZRDetailView::callTextDidChange(pde::Control*) {}
void ZRDetailView::callBecomeFirstResponder(pde::Control*) {}
bool ZRDetailView::callTextShouldNotEndEditing(pde::Control*) { return false; }

// ---------------------------------------------------------------------------
// Outline of sub-dialog summaries

void ZROutlineView::initialize(ZRSubWindow* window, ZRSubWindow* const* summaryWindows, int32_t summaryWindowsCount) {
    window_ = window;
    windows_.clear();
    for (int32_t i = 0; summaryWindows && i < summaryWindowsCount && i < 256; ++i) {
        if (summaryWindows[i]) windows_.push_back(summaryWindows[i]);
    }
    // Must have the same length as windows_, because Items() reads both with one index.
    expanded_.assign(windows_.size(), true);
}

void ZROutlineView::DoubleAction(int32_t item) {
    if (item < 0 || item >= static_cast<int32_t>(windows_.size())) return;
    ZRSubWindow* target = windows_[static_cast<size_t>(item)];
    // The owning window can stop the dialog from opening by returning false. Without an owner
    // there is no such check, and the dialog opens with a null parent.
    if (window_ && !window_->CMPerformDoubleAction(target)) return;
    target->willShow(window_, false);
}

void ZROutlineView::initialize(pde::TableView* list, ZRSubWindow* window, ZRSubWindow* const* summaryWindows,
                               int32_t summaryWindowsCount) {
    initialize(window, summaryWindows, summaryWindowsCount);
    list_ = list;
    // The source must be set before the reload, since a table without one only clears its rows.
    if (list_) list_->dataSource = this;
    reloadData();
}

// Flattens the outline into list rows. Each item gives a title row with line -1, followed by one
// row per label if it is expanded. Two expanded items with 2 and 1 labels give {0,-1}, {0,0},
// {0,1}, {1,-1}, {1,0}; with the first collapsed, three rows remain.
std::vector<ZROutlineView::ListRow> ZROutlineView::listRows() {
    std::vector<ListRow> rows;
    std::vector<Item> items = Items();
    for (size_t i = 0; i < items.size(); ++i) {
        rows.push_back({i, -1});
        if (!items[i].expanded) continue;
        for (size_t l = 0; l < items[i].labels.size(); ++l) rows.push_back({i, static_cast<int32_t>(l)});
    }
    return rows;
}

// Turns the selected list row into its item, so a double click on a label line opens the same
// dialog as one on the title. In the example at listRows(), rows 3 and 4 both lead to item 1.
void ZROutlineView::DoubleAction(bool) {
    if (!list_) return;
    int32_t selected = list_->SelectedRow();
    std::vector<ListRow> rows = listRows();
    if (selected < 0 || selected >= static_cast<int32_t>(rows.size())) return;
    DoubleAction(static_cast<int32_t>(rows[static_cast<size_t>(selected)].item));
    // The dialog may have changed settings that the summaries show, so they are gathered again
    // after it returns.
    reloadData();
}

void ZROutlineView::reloadData() {
    if (list_) list_->reloadData();
}

int32_t ZROutlineView::numberOfRowsInTableView(pde::TableView*) { return static_cast<int32_t>(listRows().size()); }

// A list of two or more columns shows the title or the label in its first
// column and the value in the others; a list of one column shows both.
cf::Value ZROutlineView::tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                            int32_t row) {
    std::vector<ListRow> rows = listRows();
    // The rows are worked out anew for each cell, so a row that was counted earlier may no longer
    // exist if a summary has become shorter in the meantime.
    if (row < 0 || row >= static_cast<int32_t>(rows.size())) return {};
    const ListRow& r = rows[static_cast<size_t>(row)];
    // A null table counts as one column, which also keeps the next line from reading the front of
    // an empty column list.
    const bool oneColumn = !table || table->columns.size() < 2;
    const bool labelColumn = oneColumn || table->columns.front() == column;
    Item item = Items()[r.item];
    // On a title row the value columns stay blank.
    if (r.line < 0) return cf::Value::string(labelColumn ? item.title : std::string());
    size_t l = static_cast<size_t>(r.line);
    // Labels and values come from separate arrays that may differ in length. A label without a
    // value shows an empty one, and surplus values are not shown, since rows are counted by
    // labels.
    std::string value = l < item.values.size() ? item.values[l] : std::string();
    if (oneColumn) return cf::Value::string(item.labels[l] + ": " + value);
    return cf::Value::string(labelColumn ? item.labels[l] : value);
}

// Differs from allExpandItem() only in that it also clears the selection.
void ZROutlineView::Reset() {
    expanded_.assign(windows_.size(), true);
    reloadData();
    if (list_) list_->deselectAll();
}

void ZROutlineView::allExpandItem() {
    expanded_.assign(windows_.size(), true);
    reloadData();
}
// Leaves just the title rows. The table keeps its selection by index, so a selected row may now
// stand for another item: with two items, row 1 becomes the second title, while row 3 is past the
// end and the reload clears it.
void ZROutlineView::allCollapseItem() {
    expanded_.assign(windows_.size(), false);
    reloadData();
}

void ZROutlineView::terminate() {
    // The list is released only if this outline is still its source, so a source set since then
    // stays in place. Otherwise the list could go on calling an outline that has ended.
    if (list_ && list_->dataSource == this) list_->dataSource = nullptr;
    list_ = nullptr;
    window_ = nullptr;
    windows_.clear();
    expanded_.clear();
}

// Asks each sub-dialog for its current summary, without indent, whether or not the item is
// expanded.
std::vector<ZROutlineView::Item> ZROutlineView::Items() {
    std::vector<Item> items;
    for (size_t i = 0; i < windows_.size(); ++i) {
        Item item;
        item.title = windows_[i]->title;
        item.expanded = expanded_[i];
        cf::MutableArray labels, values;
        windows_[i]->summary(&labels, &values, false);
        // An entry that is not a string becomes an empty string instead of being skipped, because
        // labels and values are paired by position.
        for (const cf::Value& l : labels.items()) item.labels.push_back(l.asString() ? *l.asString() : "");
        for (const cf::Value& v : values.items()) item.values.push_back(v.asString() ? *v.asString() : "");
        items.push_back(std::move(item));
    }
    return items;
}
