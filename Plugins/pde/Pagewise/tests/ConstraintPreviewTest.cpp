// Rules of the constraint help table over the range rows, the conflict
// alert, and the editor's paper preview of a row.
#include "pagewise/ConstraintEvaluator.h"
#include "PagewiseTestSupport.h"
#include "pagewise/PaperPreview.h"
#include "pde/Objects.h"

using namespace pwtest;

namespace {

// With the default Op a condition holds when the value matches, which the Blank rows in the first
// test rely on.
cf::Value Item(const char* key, const char* value, int op = 1005) {
    return cf::Value::dictionary(
        {{"Key", Str(key)}, {"Value", Str(value)}, {"Index", cf::Value::integer(-1)}, {"Op", cf::Value::integer(op)}});
}

// Tokens are put in only when given. Without them both conditions of the first test have to hold:
// its Double row stays free of conflict although the job's StapleSet is True.
cf::Value Rule(std::vector<cf::Value> conditions, cf::Value target, std::vector<int> tokens = {}) {
    cf::MutableDictionary d;
    d.set("Kind", cf::Value::integer(1026));
    d.set("Conditions", cf::Value::array(std::move(conditions)));
    if (!tokens.empty()) {
        cf::MutableArray t;
        for (int v : tokens) t.append(cf::Value::integer(v));
        d.set("Tokens", t.build());
    }
    d.set("Target", target);
    return d.build();
}

// Value and alias get the same text, so a test can see when applying an alert changes both. The
// start page is fixed at 1, which keeps the row apart from Body and End; the pages given go into
// the text only.
_ListDetailTable Row(const std::string& pages, const std::string& type, const std::string& staple = "",
                     const std::string& punch = "") {
    _ListDetailTable r;
    r.valid = 1;
    r.startPage = 1;
    r.pageText = pages;
    r.printTypeValue = r.printTypeAlias = type;
    r.stapleValue = r.stapleAlias = staple;
    r.holePunchValue = r.holePunchAlias = punch;
    return r;
}

// Opens a job with StapleSet True and ZRDuplex Single and gives the editor three controls.
// Conditions can look at the job's values as well as the row's, while a target counts only if one
// of these controls has its key.
class ConstraintTest : public PagewiseTest {
protected:
    void SetUp() override {
        // Static, so the addresses in the control table stay valid after SetUp returns.
        static pde::Control controls[3];
        const ControlTableEntry entries[] = {
            {3205, &controls[0], kControlKindPopupButton, "PP-PrintType"},
            {3215, &controls[1], kControlKindPopupButton, "PP-StapleSet"},
            {3209, &controls[2], kControlKindPopupButton, "PP-PunchSet"},
            {0, nullptr, 0, nullptr},
        };
        Open(cf::Value::dictionary({{"StapleSet", Str("True")}, {"ZRDuplex", Str("Single")}}));
        table = pde::CreateControlTable(session, entries, {});
    }
    // List 0: Body, the ranges, End.
    void List(std::vector<_ListDetailTable> ranges, size_t list = 0) {
        ListRows& rows = ctx.listEditDialogDetailListTable[list];
        // Range i goes into row i + 1, between Body and End. Three ranges fill rows 0 to 4 and
        // give a count of 5; with 33 slots, at most 31 ranges fit.
        rows.assign(33, _ListDetailTable());
        rows[0].valid = 1;
        rows[0].startPage = kStartPageBody;
        for (size_t i = 0; i < ranges.size(); ++i) rows[i + 1] = ranges[i];
        rows[ranges.size() + 1].valid = 1;
        rows[ranges.size() + 1].startPage = kStartPageEnd;
        ctx.listEditDialogDetailListCount[list] = static_cast<int64_t>(ranges.size() + 2);
        ctx.mainDialogListNameTable[list].listName = "List " + std::to_string(list);
    }
    // Reads just the counted rows, so the first and last numbers belong to Body and End and the
    // ranges lie between them.
    std::vector<int> Conflicts(size_t list = 0) {
        std::vector<int> c;
        for (int64_t r = 0; r < ctx.listEditDialogDetailListCount[list]; ++r)
            c.push_back(ctx.listEditDialogDetailListTable[list][static_cast<size_t>(r)].conflict);
        return c;
    }
    PDEControlTableOwner table;
};

// The job staples, so the print type alone decides: rows 1 and 3 are Blank and in conflict, row 2
// is Double and is not. The row's own staple value plays no part, as it is empty in row 1 and On
// in row 3.
TEST_F(ConstraintTest, ABlankRowOfAStaplingJobIsInConflict) {
    auto rules = pde::ConstraintHelpTableFromPlist(
        cf::Value::array({Rule({Item("PP-PrintType", "Blank"), Item("StapleSet", "True")}, Item("PP-StapleSet", "On"))}),
        false);
    List({Row("1", "Blank"), Row("2", "Double"), Row("3", "Blank", "On")});
    PagewiseCheckCurrentList(&ctx, table.get(), rules.get());
    EXPECT_EQ(Conflicts(), (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(ctx.mainDialogListNameTable[0].conflict, 1);
    // The first slot holds the position of the matching rule, here 0, and -1 marks the slot after
    // the last one used.
    EXPECT_EQ(ctx.listEditDialogDetailListTable[0][1].constraintIndex[0], 0);
    EXPECT_EQ(ctx.listEditDialogDetailListTable[0][1].constraintIndex[1], -1);

    // The alert lists the setting with its current and its required value; applying it ends the conflict.
    std::vector<PagewiseAlertItem> items;
    cf::Value message;
    // The row is passed counting from 1: 4 stands for rows[3], the third range after Body.
    EXPECT_EQ(s16ShowAlertWithConstraintsItemSelected(&ctx, ctx.listEditDialogDetailListTable[0], 4, rules.get(),
                                                      &items, &message),
              2);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(*message.asString(), "The settings of this page range cannot be used together:\n\n[Staple] Staple => Staple");
    ListRows& rows = ctx.listEditDialogDetailListTable[0];
    rows[3].printTypeValue = "Blank";
    vOKButtonAtCstAlertWindows(&ctx, &rows, 4, {{"PP-StapleSet", "Off", "On"}});
    EXPECT_EQ(rows[3].conflict, 0);
    EXPECT_EQ(rows[3].stapleValue, "Off");
    EXPECT_EQ(rows[3].stapleAlias, "No Staple");
    EXPECT_EQ(rows[3].printTypeValue, "Blank") << "only the listed setting changes";
    EXPECT_EQ(rows[3].holePunchValue, "") << "an empty field stays empty";
}

TEST_F(ConstraintTest, RulesThatDoNotApply) {
    List({Row("1", "Blank"), Row("2", "Single")});
    // No rules, or a target no editor control has: nothing is in conflict.
    PagewiseCheckAllLists(&ctx, table.get(), nullptr);
    EXPECT_EQ(Conflicts(), (std::vector<int>{0, 0, 0, 0}));
    // The condition is true for the Blank row, so only the target keeps that row out of conflict.
    auto foreign = pde::ConstraintHelpTableFromPlist(
        cf::Value::array({Rule({Item("PP-PrintType", "Blank")}, Item("ZRDuplex", "Double"))}), false);
    PagewiseCheckCurrentList(&ctx, table.get(), foreign.get());
    EXPECT_EQ(Conflicts(), (std::vector<int>{0, 0, 0, 0}));
    // The tab keys have no value in a row: neither equal nor different.
    auto tabs = pde::ConstraintHelpTableFromPlist(
        cf::Value::array({Rule({Item("PP-IndexPrint", "True")}, Item("PP-PrintType", "Single")),
                          Rule({Item("PP-IndexPrint", "True", 1006)}, Item("PP-PrintType", "Single"))}),
        false);
    // Each of the two rules would have to fire if a missing value counted as equal or as
    // different; zeros in all rows rule out both readings.
    PagewiseCheckCurrentList(&ctx, table.get(), tabs.get());
    EXPECT_EQ(Conflicts(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(ConstraintTest, NotAndOrOverTheRowsValuesAndTheJobs) {
    // NOT (print type Blank) AND the job's ZRDuplex Single: every printing row.
    auto rules = pde::ConstraintHelpTableFromPlist(
        cf::Value::array({Rule({Item("PP-PrintType", "Blank"), Item("ZRDuplex", "Single")}, Item("PP-PunchSet", "Off"),
                               {0, 1019, 1, 1003, 1021})}),
        false);
    List({Row("1", "Blank"), Row("2", "Single"), Row("3", "Double")});
    List({Row("4", "Blank")}, 1);
    // The job's ZRDuplex is Single, so the print type decides. In list 0 the Blank row fails the
    // NOT and stays 0, while Single and Double give 1; list 1 has only a Blank range and gets no
    // conflict. Body and End stay 0 in both lists.
    PagewiseCheckAllLists(&ctx, table.get(), rules.get());
    EXPECT_EQ(Conflicts(0), (std::vector<int>{0, 0, 1, 1, 0}));
    EXPECT_EQ(Conflicts(1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(ctx.mainDialogListNameTable[0].conflict, 1);
    EXPECT_EQ(ctx.mainDialogListNameTable[1].conflict, 0);
    EXPECT_EQ(ctx.listEditDialogDetailListTable[0][2].constraintIndex[0], -1) << "the full pass keeps no indices";
}

// All 35 rules match the Double row, but only the indices 0 to 29 are kept; slot 30 still has to
// read -1, so the end of the stored indices can be found.
TEST_F(ConstraintTest, ARowKeepsAtMostThirtyRuleIndices) {
    std::vector<cf::Value> many;
    for (int i = 0; i < 35; ++i) many.push_back(Rule({Item("PP-PrintType", "Double")}, Item("PP-PrintType", "Single")));
    auto rules = pde::ConstraintHelpTableFromPlist(cf::Value::array(many), false);
    List({Row("1", "Double")});
    PagewiseCheckCurrentList(&ctx, table.get(), rules.get());
    const _ListDetailTable& row = ctx.listEditDialogDetailListTable[0][1];
    EXPECT_EQ(row.constraintIndex[29], 29);
    EXPECT_EQ(row.constraintIndex[30], -1);
    std::vector<PagewiseAlertItem> items;
    cf::Value message;
    s16ShowAlertWithConstraintsItemSelected(&ctx, ctx.listEditDialogDetailListTable[0], 2, rules.get(), &items, &message);
    EXPECT_EQ(items.size(), 30u);
    // The 30 items all concern the same setting. The two line breaks are the ones between the
    // heading and the first line, so a third would mean a repeated setting.
    EXPECT_EQ(std::count(message.asString()->begin(), message.asString()->end(), '\n'), 2) << "one line per setting";
}

TEST(PaperPreview, TheRowChangesTheJobsPicture) {
    _ListEditPaperViewTable job{1, 1, 1, 0, 0};  // two-sided, 2 holes, no staple
    _ListMainTable list;
    list.punchOption = "4holes";
    list.stapleOption = "2Staples";
    // Each case starts from the same job and names the words of one row with the picture expected.
    // The unknown staple word Bogus leaves the job's code 0, while 1StapleRight gives code 2
    // although the job does not staple.
    struct Case {
        const char* type;
        const char* punch;
        const char* staple;
        const char* shows;
    } cases[] = {
        {"Blank", "", "", "blank sheet, punch 1"},
        {"Single", "Same", "", "1-sided, punch 1"},
        {"Same", "Off", "", "2-sided"},
        {"Double", "On", "On", "2-sided, punch 1, staple 3"},   // the job punches: its holes stay
        {"Double", "", "1StapleRight", "2-sided, punch 1, staple 2"},
        {"Double", "", "Off", "2-sided, punch 1"},
        {"Double", "", "Bogus", "2-sided, punch 1"},
    };
    for (const Case& c : cases) {
        _ListDetailTable row;
        row.valid = 1;
        row.startPage = 3;
        row.printTypeValue = c.type;
        row.holePunchValue = c.punch;
        row.stapleValue = c.staple;
        _PaperViewInfoBlock info;
        // Starts as true, so the check below proves that the call clears it for an ordinary row.
        bool fixed = true;
        EXPECT_EQ(GetListEditPaperViewInfo(row, list, job, &info, &fixed), 0);
        EXPECT_FALSE(fixed);
        EXPECT_EQ(PaperViewDescription(info), c.shows) << c.type << "/" << c.punch << "/" << c.staple;
    }
    // A job without punching or stapling: On then has to take 4holes from the list, which gives
    // code 3, where the job above kept its own code 1.
    _ListEditPaperViewTable plain{0, 0, 0, 0, 0};
    _ListDetailTable on;
    on.startPage = 2;
    on.holePunchValue = "On";
    _PaperViewInfoBlock info;
    bool fixed = false;
    GetListEditPaperViewInfo(on, list, plain, &info, &fixed);
    EXPECT_EQ(info.iPunchOption, 3) << "the job does not punch: the list's punch option";
    EXPECT_TRUE(info.bPunch);

    _ListDetailTable body;
    body.startPage = kStartPageBody;
    // Blank would change the picture if the row's words were used, so an unchanged two-sided
    // result shows that they are passed over.
    body.printTypeValue = "Blank";
    GetListEditPaperViewInfo(body, list, job, &info, &fixed);
    EXPECT_TRUE(fixed) << "the Body row shows the job unchanged";
    EXPECT_EQ(PaperViewDescription(info), "2-sided, punch 1");
    EXPECT_EQ(GetListEditPaperViewInfo(body, list, job, nullptr, &fixed), -50);
}

}  // namespace
