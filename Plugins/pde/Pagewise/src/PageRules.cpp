/*
 * Parses, checks and normalises the page numbers typed for the rows of a page list, and checks
 * list names for duplicates. Text becomes a list of page ranges; the overlap check gathers the
 * pages of the other rows in a bit set and then tests the row's own pages against it. Normalising
 * a row parses it, packs it back into a string, runs the overlap check and only then writes to the
 * row, so a refused row keeps its old text. Two numberings meet here: functions that take a row by
 * pointer count from one, those that take it by value count from zero.
 */
#include "pagewise/PageRules.h"

#include <bitset>

#include "pde/Localization.h"

namespace {

// The cast turns a negative start page into a large one, -1 into 65535, so a single comparison
// catches negative values as well as those above 10000. The overlap check leaves such rows out.
bool isFixedRow(const _ListDetailTable& row) { return static_cast<uint16_t>(row.startPage) > 10000; }

// Whether row other is compared with a row of kind kind.
bool comparedWith(RowKind kind, RowKind other) {
    // Blank and Printing rows are not compared with each other, so both may name the same page.
    // The relation is symmetric, so it does not matter which of two rows is being checked.
    switch (kind) {
    case RowKind::Blank: return other != RowKind::Printing;
    case RowKind::Printing: return other != RowKind::Blank;
    case RowKind::Other: return true;
    }
    return true;
}

using PageSet = std::bitset<kPageNumMaxPage + 1>;

// Marks the pages of list in taken; false when one of them was taken already.
bool takePages(const PageNumList& list, PageSet* taken) {
    // The loop goes on after a clash, so taken ends up holding the whole list. A list can also
    // clash with itself: items 1-3 and 3-5 give false at page 3.
    bool clash = false;
    for (const PageNumItem& item : list.items)
        for (int p = item.first; p <= item.last; ++p) {
            // The page number is the bit index. test and set throw std::out_of_range past
            // kPageNumMaxPage, so the items must stay within 0 to kPageNumMaxPage.
            clash = clash || taken->test(static_cast<size_t>(p));
            taken->set(static_cast<size_t>(p));
        }
    return !clash;
}

}  // namespace

PageNumListRef PagewiseParsePages(const std::string& text, const ControlTextInfo* rule, ZRSession session,
                                  int32_t* error, cf::Value* message) {
    return PageNumListCreateRanges(cf::Value::string(text), rule, session, error, message);
}

// "Same" takes its meaning from the body's print type: with a body of "Double" the row is
// Printing, with a body of "Blank" it is Other.
RowKind PagewiseRowKind(const std::string& printType, const std::string& bodyPrintType) {
    if (PagewiseEqualNoCase(printType, "Blank")) return RowKind::Blank;
    if (PagewiseEqualNoCase(printType, "Single") || PagewiseEqualNoCase(printType, "Double")) return RowKind::Printing;
    if (PagewiseEqualNoCase(printType, "Same") &&
        (PagewiseEqualNoCase(bodyPrintType, "Single") || PagewiseEqualNoCase(bodyPrintType, "Double")))
        return RowKind::Printing;
    return RowKind::Other;
}

// 0 means that there is no first page: the value is no string, is empty or cannot be parsed. The
// rule is built here, so the result does not depend on the editor's controls.
int16_t MyBrowserGetStartPage(const cf::Value& text, ZRSession session) {
    if (!text.is(cf::Type::String) || text.asString()->empty()) return 0;
    ControlTextInfo rule;
    rule.kind = kTextRulePageList;
    int32_t error = 0;
    PageNumListRef list = PagewiseParsePages(*text.asString(), &rule, session, &error, nullptr);
    if (error != 0 || !list) return 0;
    return PageNumItemGetFirstPage(PageNumListGetItemAtIndex(list.get(), 0));
}

// Checks the text t as if it stood in row r; the text stored there is not looked at, so new input
// can be tested before it is kept. With 2-4 in another compared row, a t of 4-5 meets page 4 and
// gives kPageNumDuplicate.
int32_t PagewiseCheckRowOverlap(const ListRows& rows, int64_t r, const std::string& t, const ControlTextInfo* rule,
                                ZRSession session, cf::Value* message) {
    if (r < 0 || static_cast<size_t>(r) >= rows.size()) return kPageNumSyntax;
    int32_t error = 0;
    PageNumListRef own = PagewiseParsePages(t, rule, session, &error, message);
    if (!own) return error;
    // Row 0 is the body row, whose print type resolves "Same" in the others. The conditional
    // yields a temporary copy, which the const reference keeps alive until the function ends.
    const std::string& body = rows.empty() ? std::string() : rows[0].printTypeValue;
    RowKind kind = PagewiseRowKind(rows[static_cast<size_t>(r)].printTypeValue, body);
    PageSet taken;
    // The rows in use are the leading valid ones; the first invalid row ends the scan.
    for (size_t i = 0; i < rows.size() && rows[i].valid; ++i) {
        const _ListDetailTable& row = rows[i];
        // Row r has to be skipped, or its unchanged text would clash with itself.
        if (static_cast<int64_t>(i) == r || isFixedRow(row) || row.pageText.empty()) continue;
        if (!comparedWith(kind, PagewiseRowKind(row.printTypeValue, body))) continue;
        PageNumListRef other = PagewiseParsePages(row.pageText, rule, session, &error, message);
        // Another row that cannot be parsed ends the check with its error, so a failure need not
        // come from t.
        if (!other) return error;
        // The result is dropped on purpose: a clash between two other rows is not the fault of row
        // r.
        takePages(*other, &taken);
    }
    if (takePages(*own, &taken)) return kPageNumOK;
    if (message) *message = cf::Value::string(pde::FrameworkText(session, "PageNumList_Duplicate"));
    return kPageNumDuplicate;
}

const ControlTextInfo* PagewisePageFieldRule(const _PagewisePluginContextBlock* context) {
    if (!context || !context->listEditCtlTable) return nullptr;
    return PDEControlDataTextInfo(PDEControlDataGetByID(context->listEditCtlTable, kPageFieldID));
}

// row counts from one. Without a context, a row or a current list, and for list indexes from
// kPagewiseMaxLists up, nothing is checked and the text is accepted.
int32_t ListEditCheckPageNumber(_PagewisePluginContextBlock* context, const cf::Value& t, cf::Value* message,
                                const int64_t* row) {
    if (!context || !row || context->listEditDialogListIndex >= kPagewiseMaxLists) return 0;
    ListRows* rows = context->currentRows();
    if (!rows) return 0;
    return PagewiseCheckRowOverlap(*rows, *row - 1, PagewiseText(t), PagewisePageFieldRule(context), context->ZRSession, message);
}

// row counts from zero, and each failure gives -50. Text and start page are written together,
// after the last check, so that they keep describing the same pages.
int32_t PagewiseNormaliseRow(_PagewisePluginContextBlock* context, int64_t row, cf::Value* message) {
    ListRows* rows = context ? context->currentRows() : nullptr;
    if (!rows || row < 0 || static_cast<size_t>(row) >= rows->size()) return -50;
    _ListDetailTable& r = (*rows)[static_cast<size_t>(row)];
    const ControlTextInfo* rule = PagewisePageFieldRule(context);
    int32_t error = 0;
    PageNumListRef list = PagewiseParsePages(r.pageText, rule, context->ZRSession, &error, message);
    if (error != 0 || !list) return -50;
    cf::Value normalised = PageNumListCreatePackagedString(list.get());
    int64_t oneBased = row + 1;
    if (ListEditCheckPageNumber(context, normalised, message, &oneBased) != 0) return -50;
    r.pageText = PagewiseText(normalised);
    r.startPage = MyBrowserGetStartPage(normalised, context->ZRSession);
    return 0;
}

int32_t ListEditChekPageNumberByUpDownCursorMoveKey(_PagewisePluginContextBlock* context, const int64_t* row,
                                                    cf::Value* message) {
    if (!row) return -50;
    return PagewiseNormaliseRow(context, *row - 1, message);
}

// The first and the last row pass unchecked: with 5 rows, 0 and 4 return true at once, while 1 to
// 3 are normalised, which may rewrite their text.
bool bRecheckPageNumber(int32_t selectedRow, int32_t rowCount, _PagewisePluginContextBlock* context,
                        cf::Value* message) {
    if (selectedRow == 0 || selectedRow == rowCount - 1) return true;
    return PagewiseNormaliseRow(context, selectedRow, message) == 0;
}

int32_t PagewiseCheckDuplicateName(const _PagewisePluginContextBlock* context, const std::string& name) {
    if (!context) return 0;
    for (size_t i = 0; i < kPagewiseMaxLists && i < context->mainDialogListNameTable.size(); ++i) {
        const std::string& other = context->mainDialogListNameTable[i].listName;
        if (other.empty()) continue;
        // While an existing list is edited, its own name is still in the table and must not count
        // as a duplicate.
        if (context->listEditDialogListEdit && PagewiseEqualNoCase(other, context->listEditDialogListName)) continue;
        if (PagewiseEqualNoCase(other, name)) return -50;
    }
    return 0;
}

int32_t ListEditCheckDuplicateListName(_PagewisePluginContextBlock* context) {
    if (!context) return 0;
    PDEControlDataRef field = PDEControlDataGetByID(context->listEditCtlTable, kListNameFieldID);
    // Without the name field in the control table, the name kept in the context is tested instead.
    if (!field) return PagewiseCheckDuplicateName(context, context->listEditDialogListName);
    PDEControlDataUpdateSetting(field);
    return PagewiseCheckDuplicateName(context, PagewiseText(PDEControlDataGetPPDValueString(context->ZRSession, field, 0)));
}
