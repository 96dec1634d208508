/*
 * Builds two text summaries of the Output dialogs' settings: a flat list for reading, and an
 * outline whose entries open, close and lead back to their dialogs. Both work on borrowed window
 * pointers kept in one slot per kind. In the flat list, each row count rebuilds the text from the
 * job ticket and the dialogs' summaries, and cell requests then read that stored result. The
 * settings dialog creates its outline on first showing and puts a row source over it, which
 * remembers the outline item behind each row. On termination the list is detached first, then the
 * row source goes, then the outline it points to.
 */
#include "OutputDetail.h"
#include "pde/DialogButtons.h"
#include "AccountTrackDlg.h"
#include "output/OutputUtil.h"
#include "common/CFUtilities.h"
#include "common/SystemInfo.h"
#include "common/TextUtil.h"
#include "pde/JobTicket.h"
#include "pde/PPD.h"
#include "pde/SettingsFiles.h"

namespace {

// Ends each block, so the last row of a filled flat list is a separator.
const char kSeparatorLine[] = "----------------";

// A failed lookup or a value that is not a string counts as "not equal", so a block that depends
// on a missing key is simply left out.
bool ticketEquals(ZRSession session, const char* key, const char* text) {
    cf::Value value;
    if (PDECustomGetJobTicketPPDDict(session, key, &value) != 0 || !value.asString()) return false;
    return CFStringEqualTo(value, cf::Value::string(text), 0);
}

// Gives an empty string for any value that is not a string, so the row builders can join texts
// without checking first.
std::string textOf(const cf::Value& v) { return v.asString() ? *v.asString() : std::string(); }

// How a block lays out the summary entries under its title.
enum class BlockLines { FirstTwo, FirstTwoOnly, First, ValueThenRest, All, AllLabelsValuesIfAny, FirstValue };

}  // namespace

// Kinds must match exactly, including case; an unknown kind is dropped without notice. Setting a
// kind again replaces its window, and null empties the slot. The windows stay owned by others.
void OutputSummaryWindows::set(const std::string& kind, ZRSubWindow* window) {
    if (kind == "SecurePrint") oSecurePrintDlg = window;
    else if (kind == "StoreInBox") oStoreInBoxDlg = window;
    else if (kind == "SendEmail") oSendEmailDlg = window;
    else if (kind == "Authentication") oAuthenticationDlg = window;
    else if (kind == "ServerSet") oServerSetDlg = window;
    else if (kind == "NameServer") oNameServerDlg = window;
    else if (kind == "AccountTrack") oAccountTrackDlg = window;
    else if (kind == "Admin") oAdminDlg = window;
    else if (kind == "JobName") oJobNameDlg = window;
}

// ---------------------------------------------------------------------------
// The detail view

void OutputDetailView::CMInitialize(void* context) { mOutputInfo = static_cast<_OutputPluginContextBlock*>(context); }

void OutputDetailView::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) { mWindows.set(kind, window); }

// No rows are built here; that happens when the table next asks for its row count.
void OutputDetailView::CMReloadView() {
    if (oDetailInfoListView) oDetailInfoListView->reloadData();
}

// This does more than count: with a context set it rebuilds the rows, so the list follows the
// ticket and dialogs as they stand at this moment. Cell requests must come after it, since they
// read what it left in mViewList.
int32_t OutputDetailView::numberOfRowsInTableView(pde::TableView*) {
    // A request that finds no array only creates one and answers zero; the rows are built from the
    // next request on.
    if (!mViewList) {
        mViewList = std::make_unique<cf::MutableArray>();
        return 0;
    }
    // Without the context there is no session to read the ticket from, so no rows are reported.
    if (!mOutputInfo) return 0;
    mMakeViewInfo();
    return static_cast<int32_t>(mViewList->count());
}

cf::Value OutputDetailView::tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column,
                                                               int32_t row) {
    // The row is tested against zero before the cast below, because a negative row would become a
    // huge unsigned index. Other columns and rows past the end get an empty value.
    if (column != "data" || !mViewList || row < 0 || row >= static_cast<int32_t>(mViewList->count())) return {};
    return mViewList->at(static_cast<size_t>(row));
}

void OutputDetailView::tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string&, int32_t) {
    if (!cell) return;
    cell->fontSize = 11.0;
    // Cutting in the middle keeps both the indented start and the end of a long value visible.
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
}

// The flat list is for reading only, so selecting a row is refused.
bool OutputDetailView::selectionShouldChangeInTableView(pde::TableView*) { return false; }

namespace {

// Labels are indented by four spaces and values by eight, so a value sits visibly under its label:
// "    Name:" and then "        abc".
void appendLabel(cf::MutableArray* list, const cf::Value& label) {
    list->append(cf::Value::string("    " + textOf(label) + ":"));
}
void appendValue(cf::MutableArray* list, const cf::Value& value) {
    list->append(cf::Value::string("        " + textOf(value)));
}

// Title, the entries the block shows, the separator.
void appendBlock(cf::MutableArray* list, const std::string& title, ZRSubWindow* dialog, BlockLines lines) {
    // The title goes in before the summary is looked at, so a dialog without entries still shows
    // its title and the separator. Callers must pass a window that is not null.
    list->append(cf::Value::string(title));
    cf::MutableArray labels, values;
    dialog->summary(&labels, &values, false);
    // Labels and values are paired by index, so the shorter list sets the limit: three labels and
    // two values give two pairs, and at() is not asked for a missing element.
    size_t n = std::min(labels.count(), values.count());
    auto pair = [&](size_t i) {
        appendLabel(list, labels.at(i));
        appendValue(list, values.at(i));
    };
    // With three entries A, B and C, the first two styles show A and B, First shows A, and All
    // shows all three. With A alone, FirstTwo still shows it while FirstTwoOnly shows nothing.
    switch (lines) {
    case BlockLines::FirstTwo:  // two entries when there are two, else the one
        for (size_t i = 0; i < std::min<size_t>(n, 2); ++i) pair(i);
        break;
    case BlockLines::FirstTwoOnly:  // nothing unless there are two
        if (n >= 2) {
            pair(0);
            pair(1);
        }
        break;
    case BlockLines::First:
        if (n >= 1) pair(0);
        break;
    case BlockLines::ValueThenRest:
        // The first entry shows its value without a label, at the label's indent, like a subtitle.
        // Three entries therefore give one row plus two pairs, five rows in all.
        if (n >= 1) list->append(cf::Value::string("    " + textOf(values.at(0))));
        for (size_t i = 1; i < n; ++i) pair(i);
        break;
    case BlockLines::All:
        for (size_t i = 0; i < n; ++i) pair(i);
        break;
    case BlockLines::AllLabelsValuesIfAny:
        // An entry without a value keeps its label and only loses the value row, so the reader
        // still sees that the setting exists.
        for (size_t i = 0; i < n; ++i) {
            appendLabel(list, labels.at(i));
            if (!CFStringIsEmpty(values.at(i))) appendValue(list, values.at(i));
        }
        break;
    case BlockLines::FirstValue:
        // Only the value is shown and entries after the first are ignored; an empty value still
        // takes up one row of spaces.
        if (n >= 1) list->append(cf::Value::string("    " + textOf(values.at(0))));
        break;
    }
    list->append(cf::Value::string(kSeparatorLine));
}

}  // namespace

// An unset window adds nothing at all, neither title nor separator. The other block methods follow
// the same rule, so mMakeViewInfo need not test the slots.
void OutputDetailView::mMakeViewInfoSecurePrintDlg(ZRSubWindow* d) {
    if (d) appendBlock(mViewList.get(), d->title, d, BlockLines::FirstTwo);
}
// With fewer than two entries the block shrinks to its title and separator.
void OutputDetailView::mMakeViewInfoStoreInBoxDlg(ZRSubWindow* d) {
    if (d) appendBlock(mViewList.get(), d->title, d, BlockLines::FirstTwoOnly);
}
void OutputDetailView::mMakeViewInfoSendEmailDlg(ZRSubWindow* d) {
    if (d) appendBlock(mViewList.get(), d->title, d, BlockLines::First);
}
void OutputDetailView::mMakeViewInfoAuthenticationDlg(ZRSubWindow* d) {
    if (d) appendBlock(mViewList.get(), d->title, d, BlockLines::ValueThenRest);
}
void OutputDetailView::mMakeViewInfoNameServerDlg(ZRSubWindow* d) {
    // Under the authentication dialog's title: the server stands in for it.
    if (!d) return;
    // The server dialog's own title is used only when no authentication window has been set.
    std::string title = mWindows.oAuthenticationDlg ? mWindows.oAuthenticationDlg->title : d->title;
    appendBlock(mViewList.get(), title, d, BlockLines::All);
}
void OutputDetailView::mMakeViewInfoAccountTrackDlg(ZRSubWindow* d) {
    if (d) appendBlock(mViewList.get(), d->title, d, BlockLines::FirstTwoOnly);
}
void OutputDetailView::mMakeViewInfoAdminDlg(ZRSubWindow* d) {
    if (d) appendBlock(mViewList.get(), d->title, d, BlockLines::AllLabelsValuesIfAny);
}
void OutputDetailView::mMakeViewInfoJobNameDlg(ZRSubWindow* d) {
    if (d) appendBlock(mViewList.get(), d->title, d, BlockLines::FirstValue);
}

// Rebuilds the whole list in a fixed order: secure print or store, job name, e-mail,
// authentication or name server, account track, admin. The order of the statements is the order on
// screen.
void OutputDetailView::mMakeViewInfo() {
    if (!mViewList) mViewList = std::make_unique<cf::MutableArray>();
    *mViewList = cf::MutableArray();
    // Without a context the session is null and is passed on like that; numberOfRowsInTableView
    // returns before reaching this case.
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    // Secure and the two store methods are values of one key, so at most one of these blocks
    // appears; any other output method adds none.
    if (ticketEquals(session, "OutputMethod", "Secure"))
        mMakeViewInfoSecurePrintDlg(mWindows.oSecurePrintDlg);
    else if (ticketEquals(session, "OutputMethod", "Store") || ticketEquals(session, "OutputMethod", "StorePrint"))
        mMakeViewInfoStoreInBoxDlg(mWindows.oStoreInBoxDlg);

    // The job-name block depends on the product's "Output" dictionary rather than on a ticket key.
    // It is shown when JobName/DialogType is a string other than "None"; if the type does not come
    // back as a string, the block is left out.
    cf::Value output = MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session), "Output", session);
    cf::Value jobNameType = CFDictionaryGetValueWithType(
        CFDictionaryGetValueWithType(output, "JobName", kZRTypeDictionary), "DialogType", kZRTypeString);
    if (jobNameType.asString() && *jobNameType.asString() != "None") mMakeViewInfoJobNameDlg(mWindows.oJobNameDlg);

    if (ticketEquals(session, "SendEMail", "True")) mMakeViewInfoSendEmailDlg(mWindows.oSendEmailDlg);
    // One block at most: with the name server enabled its window is summarised instead of the
    // authentication window, not next to it.
    if (ticketEquals(session, "ZRAuthentication", "True")) {
        if (IsNameServerEnableArgument(session))
            mMakeViewInfoNameServerDlg(mWindows.oNameServerDlg);
        else
            mMakeViewInfoAuthenticationDlg(mWindows.oAuthenticationDlg);
    }
    if (ticketEquals(session, "ZRSection", "True")) mMakeViewInfoAccountTrackDlg(mWindows.oAccountTrackDlg);
    // No ticket key is tested here, so the admin block is present whenever its window is set.
    mMakeViewInfoAdminDlg(mWindows.oAdminDlg);
}

// ---------------------------------------------------------------------------
// The detail-settings dialog

namespace {

// Only the controls that CMActEvent or the set-up call refers to have names; the remaining IDs
// appear just once, in the table below.
enum : int32_t { kChangeButton = 3003, kDetailOK = 3201, kOpenAllButton = 3205, kCloseAllButton = 3206 };

}  // namespace

// Ties each control ID to its outlet. The last column is null throughout because no control here
// is bound to a setting, and the row with ID 0 marks the end of the table.
void OutputDetailSetDlg::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {3001, oStatusLabelText, kControlKindStaticText, nullptr},
        {3002, oStatusListView, kControlKindDataBrowser, nullptr},
        {kChangeButton, oChangeButton, kControlKindPushButton, nullptr},
        {kOpenAllButton, oOpenAllButton, kControlKindPushButton, nullptr},
        {kCloseAllButton, oCloseAllButton, kControlKindPushButton, nullptr},
        {3101, oHelpButton, kControlKindRoundButton, nullptr},
        {kDetailOK, oOKButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The zero stands where other dialogs pass their Cancel button: this one has only OK.
    SpInitControls(table, kDetailOK, 0);
}

void OutputDetailSetDlg::CMInitialize(void* context) { mOutputInfo = static_cast<_OutputPluginContextBlock*>(context); }

void OutputDetailSetDlg::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) { mWindows.set(kind, window); }

// The outline drawn as a list: each dialog's title, then its lines while it is open.
class OutputOutlineRows : public pde::TableDataSource {
public:
    // The outline is borrowed and must outlive this object, which is why CMTerminate releases the
    // rows first.
    explicit OutputOutlineRows(ZROutlineView* outline) : outline_(outline) {}
    // Flattens the outline again on every count and fills two parallel vectors, which must grow
    // together. If the first of two items is open with two labels, rows_ holds title, line, line,
    // title and items_ holds 0, 0, 0, 1.
    int32_t numberOfRowsInTableView(pde::TableView*) override {
        rows_.clear();
        items_.clear();
        int32_t index = 0;
        for (const ZROutlineView::Item& item : outline_->Items()) {
            rows_.push_back(item.title);
            items_.push_back(index);
            // The expanded test sits in the loop condition, so a closed item adds its title and
            // nothing more.
            for (size_t i = 0; item.expanded && i < item.labels.size(); ++i) {
                // A label without a matching value is kept with empty text, unlike in the flat
                // list, where the shorter of the two lists sets the limit.
                std::string value = i < item.values.size() ? item.values[i] : std::string();
                rows_.push_back("    " + item.labels[i] + ": " + value);
                items_.push_back(index);
            }
            ++index;
        }
        return static_cast<int32_t>(rows_.size());
    }
    // Reads the rows left by the last count, so opening or closing an item shows only after a
    // reload.
    cf::Value tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column, int32_t row) override {
        if (column != "data" || row < 0 || row >= static_cast<int32_t>(rows_.size())) return {};
        return cf::Value::string(rows_[static_cast<size_t>(row)]);
    }
    // Rows can be selected here, because the Change button acts on the selected one.
    bool selectionShouldChangeInTableView(pde::TableView*) override { return true; }
    // Gives -1 for no selection or a row outside the last count. A title and the lines under it
    // give the same item.
    int32_t itemOfRow(int32_t row) const {
        return row >= 0 && row < static_cast<int32_t>(items_.size()) ? items_[static_cast<size_t>(row)] : -1;
    }

private:
    ZROutlineView* outline_;
    std::vector<std::string> rows_;
    std::vector<int32_t> items_;
};

// The constructor and destructor are defined here and not in the header, because the unique_ptr to
// OutputOutlineRows needs the complete class to delete it.
OutputDetailSetDlg::OutputDetailSetDlg() = default;
OutputDetailSetDlg::~OutputDetailSetDlg() = default;

void OutputDetailSetDlg::CMWillShow() {
    // The outline and its row source are built on the first showing only; later showings go
    // straight to the reload below, which keeps the items the user opened.
    if (!mWillShowFlag) {
        mWillShowFlag = 1;
        ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
        PPDReference ppd;
        // Starts as false, so the store dialog stays out when the PPD cannot be opened or has no
        // OutputMethod option.
        mStoreOffered = false;
        if (GetPPDReference(session, &ppd, 0) == 0) {
            PPDUIOptionRef method = CreatePPDUIOptionWithCFKey(ppd, cf::Value::string("OutputMethod"), session);
            for (const _PPDUIChoice& choice : method ? method->choices : std::vector<_PPDUIChoice>{})
                mStoreOffered = mStoreOffered || choice.key == "Store" || choice.key == "StorePrint";
            // The choices have been read by now; the option is released before the PPD reference
            // it was created from.
            DeletePPDUIOption(method);
            FreePPDReference(ppd);
        }
        mZROutlineView = std::make_unique<ZROutlineView>();
        // Collects the windows in the order they are handed to the outline. The store dialog goes
        // in only if the PPD offers a store method; the other slots go in as they are, even when
        // null.
        std::vector<ZRSubWindow*> windows = {mWindows.oSecurePrintDlg};
        if (mStoreOffered) windows.push_back(mWindows.oStoreInBoxDlg);
        for (ZRSubWindow* w : {mWindows.oJobNameDlg, mWindows.oSendEmailDlg, mWindows.oAuthenticationDlg,
                               mWindows.oNameServerDlg, mWindows.oAccountTrackDlg, mWindows.oAdminDlg})
            windows.push_back(w);
        mZROutlineView->initialize(this, windows.data(), static_cast<int32_t>(windows.size()));
        // Takes a plain pointer to the outline, so the outline must exist first.
        mOutlineRows = std::make_unique<OutputOutlineRows>(mZROutlineView.get());
        if (oStatusListView) oStatusListView->dataSource = mOutlineRows.get();
        const char* version = GetSystemVersionStr();
        // True only if a version string was obtained and its comparison with 14.0.0 gives exactly
        // -1; an unknown version leaves it false.
        mDoubleClickAction = version && CompareVersionStr(version, "14.0.0") == -1;
    }
    // Runs on each showing, not just the first, so the list asks for its rows again.
    if (oStatusListView) oStatusListView->reloadData();
}

// Without a list the answer is -1, the same as for no selection, so callers need just one test.
int32_t OutputDetailSetDlg::selectedRow() const { return oStatusListView ? oStatusListView->SelectedRow() : -1; }

void OutputDetailSetDlg::CMPostUIUpdate() {
    // Change needs a row to act on, so it is enabled only while one is selected; row 0 counts.
    if (oChangeButton) oChangeButton->enabled = selectedRow() >= 0;
}

// OK is dealt with first and ends the method. The three named buttons then fall through to the
// reload, while any other control returns without one.
void OutputDetailSetDlg::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    // The outline's Reset would put every summarised dialog back to its
    // defaults and so lose what the user set in them: OK only closes.
    if (pde::ActOnDialogButton(*this, controlID, {kDetailOK, 0})) return;
    switch (controlID) {
    case kChangeButton:
        mDoubleAction();
        break;
    case kOpenAllButton:
        if (mZROutlineView) mZROutlineView->allExpandItem();
        break;
    case kCloseAllButton:
        if (mZROutlineView) mZROutlineView->allCollapseItem();
        break;
    default:
        return;
    }
    // Opening and closing items changes the number of rows, and Change may have altered a
    // summarised value, so the list is read anew after all three.
    if (oStatusListView) oStatusListView->reloadData();
}

// Goes from the selected row to its outline item and hands that index to the outline, so a detail
// line acts like its title. With nothing selected the index passed is -1.
void OutputDetailSetDlg::mDoubleAction() {
    if (mZROutlineView && mOutlineRows) mZROutlineView->DoubleAction(mOutlineRows->itemOfRow(selectedRow()));
}

// Answers whether the action may go ahead for this window. It says no in one case only: the
// account track dialog while the name server is enabled. For other windows the cast gives null and
// the answer is yes.
bool OutputDetailSetDlg::CMPerformDoubleAction(ZRSubWindow* window) {
    ZRSession session = mOutputInfo ? mOutputInfo->ZRSession : nullptr;
    return !(dynamic_cast<AccountTrackDlg*>(window) && IsNameServerEnableArgument(session));
}

void OutputDetailSetDlg::CMTerminate() {
    // With no outline there is nothing to undo, so a call before the first showing, or a second
    // call, ends here.
    if (!mZROutlineView) return;
    if (mWillShowFlag) mZROutlineView->terminate();
    // The list lets go of the row source before it is destroyed, and the row source goes before
    // the outline it reads. Another order would leave a dangling pointer for a moment.
    if (oStatusListView) oStatusListView->dataSource = nullptr;
    mOutlineRows.reset();
    mZROutlineView.reset();
}
