/*
 * Provides helpers shared by the finishing sub-windows, and the two places that present those
 * windows together. Windows arrive by kind through CMSetSubWindow and land in the member that
 * slotOf finds. The settings dialog hands them to an outline that it builds on first showing, so
 * they must be set before then. The detail view instead asks each window in use for text lines and
 * rebuilds its list whenever the table asks for the row count.
 */
#include <strings.h>

#include "finishing/Finishing.h"
#include "finishing/ImageShiftValues.h"
#include "common/SystemInfo.h"
#include "common/TextUtil.h"
#include "pde/JobTicket.h"
#include "pde/Text.h"

namespace {

// The kinds the detail-settings dialog and the detail view keep a window of.
template <class View>
ZRSubWindow** slotOf(View* view, const std::string& kind) {
    // The match is exact, including case. An unknown kind gives null, and both callers then ignore
    // the window.
    if (kind == "ImageShift") return &view->oImageShiftWindow;
    if (kind == "Chapter") return &view->oChapterWindow;
    if (kind == "DivideOutput") return &view->oDivideOutputWindow;
    if (kind == "PrintPosition") return &view->oPrintPositionWindow;
    return nullptr;
}

enum : int32_t {
    kStatusList = 3002,
    kChangeButton = 3003,
    kOkButton = 3201,
    kHelpButton = 3203,
    kOpenAllButton = 3205,
    kCloseAllButton = 3206,
};

}  // namespace

bool FinishingSubWindow::detailView(cf::MutableArray*) { return false; }

// Replaces any earlier backup. A key that is absent is kept with a null value, so that
// restoreTicket can tell it from one that had a value.
void FinishingSubWindow::backupTicket(const std::vector<std::string>& keys) {
    mTicketBackup.clear();
    PMPrintSettings print = PDECoreGetPrintSettingZRDictionary(session());
    for (const std::string& key : keys) mTicketBackup.push_back({key, print ? ZRDictionaryGetValue(print, key) : cf::Value()});
}

// The table is static, so the returned pointer stays valid after the call.
const _SummaryKeyTable* FinishingSubWindow::ownSummary() {
    static constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};
    return kOwnSummary;
}

// A box missing from the control table counts as off.
bool FinishingSubWindow::boxIsOn(int32_t controlID) const {
    PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, controlID);
    return box && PDEControlDataGetIntValue(box, 1) == 1;
}

void FinishingSubWindow::addDetailLine(cf::MutableArray* lines, const cf::Value& text, int32_t indent, int32_t flag) {
    cf::Value line = MyCopyCFStringWithIndent(text, indent, flag);
    if (lines && !line.isNull()) lines->append(line);
}

void FinishingSubWindow::restoreTicket() {
    PMPrintSettings print = PDECoreGetPrintSettingZRDictionary(session());
    if (!print) return;
    for (const auto& [key, value] : mTicketBackup) {
        // A key that was absent at backup time and has been set since is removed again, not left
        // with an empty value. The backup itself is kept, so restoring twice gives the same
        // result.
        if (value.isNull()) ZRDictionaryRemoveValue(print, key);
        else ZRDictionarySetValue(print, key, value);
    }
}

// ---------------------------------------------------------------------------
// Detail-settings dialog

FinishingDetailSetDlg::~FinishingDetailSetDlg() = default;

void FinishingDetailSetDlg::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {3001, oStatusLabelText, kControlKindStaticText, nullptr},
        {kStatusList, oStatusListView, kControlKindDataBrowser, nullptr},
        {kChangeButton, oChangeButton, kControlKindPushButton, nullptr},
        {kOpenAllButton, oOpenAllButton, kControlKindPushButton, nullptr},
        {kCloseAllButton, oCloseAllButton, kControlKindPushButton, nullptr},
        {kHelpButton, oHelpButton, kControlKindPushButton, nullptr},
        {kOkButton, oOkButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOkButton, 0);
    // The list selects one row at a time (TableView has no other mode). From
    // 14.0.0 on a double click no longer opens a dialog.
    const char* version = GetSystemVersionStr();
    // Only a result of exactly -1, an older system, turns this on: 13.6 opens on a double click,
    // 14.0.0 does not. An unknown version leaves it off.
    mDoubleClickOpens = version && CompareVersionStr(version, "14.0.0") == -1;
}

void FinishingDetailSetDlg::CMInitialize(void* context) {
    mDialogData = static_cast<_FinishingPluginContextBlock*>(context);
    if (oStatusListView) oStatusListView->columns = {"Label", "Value"};
}

// The first window of a kind stays; later ones are ignored, the reverse of the detail view.
void FinishingDetailSetDlg::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    ZRSubWindow** slot = slotOf(this, kind);
    if (slot && !*slot) *slot = window;
}

// The outline is built once, from the window pointers as they stand at that moment. Later showings
// only reload it.
void FinishingDetailSetDlg::CMWillShow() {
    if (!mWillShowFlag) {
        mWillShowFlag = 1;
        mZROutlineView = std::make_unique<ZROutlineView>();
        ZRSubWindow* const windows[] = {oPrintPositionWindow, oImageShiftWindow, oChapterWindow, oRotateWindow,
                                        oDivideOutputWindow};
        mZROutlineView->initialize(oStatusListView, this, windows, 5);
    }
    if (mZROutlineView) mZROutlineView->reloadData();
}

void FinishingDetailSetDlg::CMPostUIUpdate() {
    PDEControlDataRef change = PDEControlDataGetByID(mCTLtableRef, kChangeButton);
    // Row 0 is a valid selection; a negative row means none, and then there is nothing to change.
    if (change) PDEControlDataSetEnabled(change, oStatusListView && oStatusListView->SelectedRow() >= 0);
}

void FinishingDetailSetDlg::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    switch (controlID) {
    case kChangeButton:
        if (mZROutlineView) mZROutlineView->DoubleAction(false);
        break;
    case kOkButton:
        SpCloseWindow(true);
        if (mZROutlineView) mZROutlineView->Reset();
        break;
    case kOpenAllButton:
        if (mZROutlineView) mZROutlineView->allExpandItem();
        break;
    case kCloseAllButton:
        if (mZROutlineView) mZROutlineView->allCollapseItem();
        break;
    default:
        break;
    }
}

// Passes true to the outline, where the Change button passes false, so the two ways in stay
// distinguishable.
void FinishingDetailSetDlg::mDoubleAction() {
    if (mDoubleClickOpens && mZROutlineView) mZROutlineView->DoubleAction(true);
}

bool FinishingDetailSetDlg::CMIsPPDConstraint() { return false; }

void FinishingDetailSetDlg::CMTerminate() {
    if (mZROutlineView) {
        // The outline has to be terminated before it is released; a dialog that was never shown
        // has none.
        if (mWillShowFlag) mZROutlineView->terminate();
        mZROutlineView.reset();
    }
    mRootItem = cf::Value();
}

// ---------------------------------------------------------------------------
// Detail view

// The framework hands the context through CMInitialize:; initialize: is the same set-up.
void FinishingDetailView::CMInitialize(void* context) { initialize(context); }

void FinishingDetailView::initialize(void* context) {
    mDialogData = static_cast<_FinishingPluginContextBlock*>(context);
    if (!oConfigListView) return;
    if (oConfigListView->columns.empty()) oConfigListView->columns.push_back("data");
    // The name must stay equal to the one tested in tableViewObjectValueForTableColumn, or the
    // cells come out empty.
    oConfigListView->columns[0] = "data";
    oConfigListView->dataSource = this;
    oConfigListView->reloadData();
}

void FinishingDetailView::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (ZRSubWindow** slot = slotOf(this, kind)) *slot = window;  // the last window of a kind wins
}

void FinishingDetailView::CMReloadView() {
    if (oConfigListView) oConfigListView->reloadData();
}

// Without the list, the next row query counts as a first one again and answers 0.
void FinishingDetailView::CMTerminate() { mViewList.reset(); }

// Accepts the text "True" in any case. A failed lookup, a missing context or a value that is not a
// string gives false.
bool FinishingDetailView::mTicketIsTrue(const char* key) {
    cf::Value value;
    if (!mDialogData || PDECustomGetJobTicketPPDDict(mDialogData->ZRSession, key, &value) != 0) return false;
    return value.asString() && strcasecmp(value.asString()->c_str(), "True") == 0;
}

// Starts from an empty list each time, so lines never pile up. The order of the add calls is the
// order on screen.
void FinishingDetailView::mMakeViewInfo() {
    if (!mViewList) return;
    *mViewList = cf::MutableArray();
    ZRSession session = mDialogData ? mDialogData->ZRSession : nullptr;
    auto add = [&](ZRSubWindow* window, bool inUse) {
        auto* finishing = dynamic_cast<FinishingSubWindow*>(window);
        if (finishing && inUse) finishing->detailView(mViewList.get());
    };
    // Print position has no "True" switch like the others; it counts as in use unless it is off.
    add(oPrintPositionWindow, !IsPrintPositionOff(session));
    add(oImageShiftWindow, mTicketIsTrue("ImageShift"));
    add(oChapterWindow, mTicketIsTrue("Chapter"));
    add(oDivideOutputWindow, mTicketIsTrue("DivideOutput"));
}

// Counting rows also rebuilds them from the current job, so the table must ask for the count
// before it asks for cell values.
int32_t FinishingDetailView::numberOfRowsInTableView(pde::TableView*) {
    if (!mViewList) {
        // The first query shows nothing; the lines come with the next reload.
        mViewList = std::make_unique<cf::MutableArray>();
        return 0;
    }
    if (!mDialogData) return 0;
    mMakeViewInfo();
    return static_cast<int32_t>(mViewList->count());
}

cf::Value FinishingDetailView::tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column,
                                                                  int32_t row) {
    if (column != "data" || !mViewList || row < 0) return {};
    return mViewList->at(static_cast<size_t>(row));
}

void FinishingDetailView::tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string&, int32_t) {
    if (!cell) return;
    cell->fontSize = 11.0;
    // Cutting in the middle keeps both the start and the end of a long line readable.
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
}

// The list is for reading only, so no row can be selected.
bool FinishingDetailView::selectionShouldChangeInTableView(pde::TableView*) { return false; }
