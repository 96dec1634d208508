// Start pages, the overlap check between rows and the duplicate-name check.
#include "pagewise/PageRules.h"
#include "PagewiseTestSupport.h"
#include "pde/PageNumbers.h"

using namespace pwtest;

namespace {

// Feeds small hand-made row lists to the page rules and compares the return codes. Row builds one
// valid row, and List sets such rows between a Body row at index 0 and an End row with two spare
// slots behind it, so the first range row a test passes has index 1. The first tests call the
// rules directly on texts or on such a list. The last two fill the fixture's ctx first, because
// the functions they call find the current rows and the table of names there. Every test that uses
// the session calls Open before anything else.
_ListDetailTable Row(const std::string& pages, const std::string& printType, int16_t start = 1) {
    _ListDetailTable r;
    r.valid = 1;
    r.pageText = pages;
    r.printTypeValue = printType;
    r.startPage = start;
    return r;
}

// The body type goes into the Body and the End row alike. It matters to rows of type Same, which
// take their kind from it.
ListRows List(const std::string& bodyType, std::vector<_ListDetailTable> ranges) {
    ListRows rows;
    rows.push_back(Row("Body", bodyType, kStartPageBody));
    for (auto& r : ranges) rows.push_back(r);
    rows.push_back(Row("End", bodyType, kStartPageEnd));
    rows.resize(rows.size() + 2);  // unused slots
    return rows;
}

class PageRulesTest : public PagewiseTest {};

// The start page is the first page as written, not the lowest: 7,3 gives 7. Blanks around a number
// are accepted. Empty text, letters, a backward range such as 5-2, page 0 and a repeated page such
// as 4,4 all give 0.
TEST_F(PageRulesTest, StartPages) {
    Open();
    struct Case {
        const char* text;
        int16_t start;
    } cases[] = {{"", 0}, {"7,3", 7}, {"3-5,1", 3}, {" 12 ", 12}, {"a", 0}, {"5-2", 0}, {"0", 0}, {"4,4", 0},
                   {"1000-1600", 1000}, {"2-9999", 2}};
    for (const Case& c : cases) EXPECT_EQ(MyBrowserGetStartPage(Str(c.text), session), c.start) << c.text;
    EXPECT_EQ(MyBrowserGetStartPage(cf::Value(), session), 0);
}

// Type names match in any case of letters. Same is Printing over a Single or Double body and of no
// kind when the body is itself Same or empty.
TEST_F(PageRulesTest, RowKinds) {
    struct Case {
        const char* type;
        const char* body;
        RowKind kind;
    } cases[] = {
        {"Blank", "Single", RowKind::Blank},     {"blank", "", RowKind::Blank},
        {"Single", "", RowKind::Printing},       {"DOUBLE", "Same", RowKind::Printing},
        {"Same", "Single", RowKind::Printing},   {"Same", "double", RowKind::Printing},
        {"Same", "Same", RowKind::Other},        {"Same", "", RowKind::Other},
        {"", "Single", RowKind::Other},          {"Tab", "Single", RowKind::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(PagewiseRowKind(c.type, c.body), c.kind) << c.type << "/" << c.body;
}

TEST_F(PageRulesTest, OverlapsBetweenKinds) {
    Open();
    struct Case {
        const char* body;
        const char* otherPages;
        const char* otherType;
        const char* pages;
        const char* type;
        bool accepted;
    } cases[] = {
        {"Single", "1-5", "Single", "3", "Blank", true},     // a blank sheet beside a printed page
        {"Single", "3", "Blank", "1-5", "Double", true},
        {"Single", "1-5", "Single", "4-8", "Double", false},  // two printed rows
        {"Single", "2", "Blank", "2", "Blank", false},        // two blank rows
        {"Single", "1-3", "Same", "2", "Double", false},      // Same prints with a Single body
        {"Same", "1-3", "Same", "2", "Blank", false},         // Same with a Same body is of no kind: it meets a blank
        {"Single", "1-3", "", "2", "Blank", false},           // so does a row without print type
        {"Single", "6-9", "Single", "1-5", "Single", true},
        {"Single", "2", "Blank", "2", "", false},             // a row of no kind meets every row
        {"Single", "2", "Single", "2", "Tab", false},
        // Ranges are compared as ranges, however many pages they name.
        {"Single", "1-300", "Single", "301-600", "Double", true},
        {"Single", "1000-1600", "Double", "1-541", "Single", true},
        {"Single", "1-541", "Single", "541-9999", "Single", false},
        {"Single", "2-9999", "Blank", "1-9999", "Single", true},
    };
    for (const Case& c : cases) {
        // The other row lands at index 1 and the checked row at index 2, the index passed below.
        // The pages to check go in separately as text.
        ListRows rows = List(c.body, {Row(c.otherPages, c.otherType), Row(c.pages, c.type)});
        cf::Value message;
        int32_t error = PagewiseCheckRowOverlap(rows, 2, c.pages, nullptr, session, &message);
        EXPECT_EQ(error == 0, c.accepted) << c.otherPages << "/" << c.otherType << " against " << c.pages << "/" << c.type;
        if (!c.accepted) {
            // A refusal has to bring both the duplicate code and a text for the alert.
            EXPECT_EQ(error, kPageNumDuplicate);
            EXPECT_TRUE(message.asString() && !message.asString()->empty());
        }
    }
}

TEST_F(PageRulesTest, TheBodyEndAndUnusedRowsAreNeverCompared) {
    Open();
    // Indexes: 0 Body, 1 prints page 2, 2 prints but has no pages, 3 is a blank sheet on page 2, 4
    // End, 5 and 6 spare.
    ListRows rows = List("Single", {Row("2", "Single"), Row("", "Single"), Row("2", "Blank")});
    rows[0].pageText = "2";  // the Body row's text is its label, never pages
    rows[6] = Row("2", "Single");  // after the first unused slot
    // The scan has to end at slot 5. Row 6 prints page 2 and would collide with row 1 if it were
    // reached.
    rows[5].valid = 0;
    EXPECT_EQ(PagewiseCheckRowOverlap(rows, 3, "2", nullptr, session, nullptr), 0);
    EXPECT_EQ(PagewiseCheckRowOverlap(rows, 1, "2", nullptr, session, nullptr), 0) << "row 3 is blank, row 2 empty";
    // Row 2 has no text of its own, so it is the 2 passed in that meets row 1.
    EXPECT_NE(PagewiseCheckRowOverlap(rows, 2, "2", nullptr, session, nullptr), 0) << "row 1 prints page 2";
    EXPECT_NE(PagewiseCheckRowOverlap(rows, 40, "2", nullptr, session, nullptr), 0) << "a row outside the list";

    // A row of no kind meets a blank and a printing row that share page 2: only its own pages count.
    rows = List("Single", {Row("2", "Single"), Row("2", "Blank"), Row("7", "")});
    EXPECT_EQ(PagewiseCheckRowOverlap(rows, 3, "7", nullptr, session, nullptr), 0);
    EXPECT_EQ(PagewiseCheckRowOverlap(rows, 3, "1-2", nullptr, session, nullptr), kPageNumDuplicate);
}

TEST_F(PageRulesTest, CheckingARowStoresItsNormalisedTextAndStartPage) {
    Open();
    ctx.listEditDialogListIndex = 0;
    ListRows& rows = *ctx.currentRows();
    ListRows built = List("Single", {Row("7,3,1-2", "Double", 7), Row("9", "Double", 9)});
    // Copies six rows (Body, two ranges, End, two spare), so the current list must have room for
    // at least six.
    std::copy(built.begin(), built.end(), rows.begin());
    cf::Value message;
    // Sorting and joining turn 7,3,1-2 into 1-3,7. The row came in with start page 7, so the 1
    // below must have been set by this call.
    EXPECT_EQ(PagewiseNormaliseRow(&ctx, 1, &message), 0);
    EXPECT_EQ(rows[1].pageText, "1-3,7");
    EXPECT_EQ(rows[1].startPage, 1);
    rows[1].pageText = "1-8,10-9999";  // one row need not fit its every page into any text
    // The text leaves out page 9 because row 2 holds it. Any other page of row 2 would collide.
    EXPECT_EQ(PagewiseNormaliseRow(&ctx, 1, &message), 0) << (message.asString() ? *message.asString() : "");
    EXPECT_EQ(rows[1].pageText, "1-8,10-9999");
    rows[2].pageText = "3";
    // Page 3 lies inside row 1's 1-8, and both rows are Double.
    EXPECT_EQ(PagewiseNormaliseRow(&ctx, 2, &message), -50);
    EXPECT_EQ(rows[2].pageText, "3") << "a rejected text stays as typed";
    rows[2].pageText = "x";
    EXPECT_FALSE(bRecheckPageNumber(2, 4, &ctx, &message));
    EXPECT_TRUE(bRecheckPageNumber(0, 4, &ctx, &message)) << "the Body row may always be left";
    EXPECT_TRUE(bRecheckPageNumber(3, 4, &ctx, &message)) << "and the End row";
    // Page 9 fits the gap in row 1 again, so the two rows no longer meet.
    rows[2].pageText = "9";
    int64_t oneBased = 2;
    EXPECT_EQ(ListEditChekPageNumberByUpDownCursorMoveKey(&ctx, &oneBased, &message), 0);
    ctx.listEditDialogListIndex = 10;
    EXPECT_EQ(ListEditCheckPageNumber(&ctx, Str("1"), &message, &oneBased), 0) << "the spare list is never checked";
}

TEST_F(PageRulesTest, DuplicateNamesIgnoreCaseButNotTheListsOwnName) {
    Open();
    ctx.mainDialogListNameTable[0].listName = "Report";
    ctx.mainDialogListNameTable[1].listName = "Letters";
    // With 1 here the list under edit keeps its right to its stored name, Letters. With 0, further
    // down, no entry of the table is exempt, and the same name is refused.
    ctx.listEditDialogListEdit = 1;
    ctx.listEditDialogListName = "Letters";
    EXPECT_EQ(PagewiseCheckDuplicateName(&ctx, "LETTERS"), 0) << "its own name in other letters";
    EXPECT_EQ(PagewiseCheckDuplicateName(&ctx, "report"), -50);
    EXPECT_EQ(PagewiseCheckDuplicateName(&ctx, "Memo"), 0);
    ctx.listEditDialogListEdit = 0;
    EXPECT_EQ(PagewiseCheckDuplicateName(&ctx, "letters"), -50) << "a new list may not take it";
}

}  // namespace
