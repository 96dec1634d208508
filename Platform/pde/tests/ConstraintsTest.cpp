// The rule engine: conditions, the token machine, and the framework's pass
// over a view's controls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestSupport.h"
#include "pde/Constraints.h"
#include "pde/ControlData.h"
#include "pde/JobTicket.h"

namespace {

using pdetest::Str;

// Starts from zeroed memory and copies one character less than each field holds, so both strings
// stay terminated; longer text would be cut.
ConstraintItem Item(const char* key, const char* value, int32_t index, int32_t op) {
    ConstraintItem item{};
    strncpy(item.key, key, sizeof item.key - 1);
    strncpy(item.value, value, sizeof item.value - 1);
    item.index = index;
    item.op = op;
    return item;
}

// The op, value and index belong to the rule's item; hasText, text and number describe the current
// value it is compared with.
struct ConditionCase {
    int32_t op;
    const char* value;
    int32_t index;
    bool hasText;
    const char* text;
    int64_t number;
    bool expected;
};

TEST(ConstraintCondition, ComparesTextExactlyAndNumbersOnlyWithoutText) {
    // Orderings read as current value against item: kCstOpLess with item 5 and value 3 asks
    // whether 3 < 5, which is true. When the value has text, equality goes by that text and an
    // ordering is false, even if the number beside it would satisfy it.
    const ConditionCase cases[] = {
        {kCstOpEqual, "Tray1", -1, true, "Tray1", 0, true},
        {kCstOpEqual, "Tray1", -1, true, "tray1", 0, false},  // case counts
        {kCstOpNotEqual, "Tray1", -1, true, "Tray2", 0, true},
        {kCstOpNotEqual, "Tray1", -1, true, "Tray1", 0, false},
        {kCstOpEqual, "", 3, false, "", 3, true},
        {kCstOpNotEqual, "", 3, false, "", 3, false},
        {kCstOpLess, "", 5, false, "", 3, true},
        {kCstOpLess, "", 5, true, "3", 3, false},  // an ordering needs the numeric form
        {kCstOpGreater, "", 5, false, "", 7, true},
        {kCstOpLessOrEqual, "", 5, false, "", 5, true},
        {kCstOpLessOrEqual2, "", 5, false, "", 6, false},
        {kCstOpGreaterOrEqual, "", 5, false, "", 5, true},
        {kCstOpGreaterOrEqual2, "", 5, false, "", 4, false},
        {kCstOpSetValue, "Tray1", -1, true, "Tray1", 0, false},  // not a comparison
        {kCstTerminator, "", -1, false, "", -1, false},
    };
    for (const ConditionCase& c : cases) {
        ConstraintKeyValue v{c.hasText, c.text, c.number};
        EXPECT_EQ(ConstraintConditionHolds(Item("K", c.value, c.index, c.op), v), c.expected)
            << "op " << c.op << " item " << c.value << "/" << c.index << " value " << c.text << "/" << c.number;
    }
}

// One token program with the condition results it refers to: a small number such as 0 or 1 is a
// position in results.
struct TokenCase {
    const char* name;
    std::vector<int32_t> tokens;
    int32_t nTokens;  // -2: the count ahead of the first terminator
    std::vector<bool> results;
    TokenDialect dialect;
    bool expected;
};

TEST(ConstraintTokens, AccumulatorOperandAndStack) {
    const auto F = TokenDialect::Framework;
    // Tokens run left to right. For c2&(c0|c1): 0, 1, 1004 make c0|c1; 1017 puts that aside, 2
    // reads c2, 1018 brings the stored value back and 1003 joins the two with AND. With results
    // true, false, true that is true AND true. An empty program yields condition 0, so "only the
    // terminator" follows c0.
    const TokenCase cases[] = {
        {"c0|c1|c2", {0, 1, 1004, 2, 1004, 1021}, -2, {false, false, true}, F, true},
        {"c0|c1|c2 all false", {0, 1, 1004, 2, 1004, 1021}, -2, {false, false, false}, F, false},
        {"c2&(c0|c1)", {0, 1, 1004, 1017, 2, 1018, 1003, 1021}, -2, {true, false, true}, F, true},
        {"c2&(c0|c1), c2 false", {0, 1, 1004, 1017, 2, 1018, 1003, 1021}, -2, {true, true, false}, F, false},
        {"c2&(c0|c1), c0 c1 false", {0, 1, 1004, 1017, 2, 1018, 1003, 1021}, -2, {false, false, true}, F, false},
        {"only the terminator is c0", {1021}, -2, {true}, F, true},
        {"only the terminator, c0 false", {1021}, -2, {false}, F, false},
        {"pop on an empty stack keeps the operand", {0, 1, 1018, 1004, 1021}, -2, {false, true}, F, true},
        {"a negative token is false", {0, -5, 1021}, -2, {true}, F, false},
        {"a position past the conditions reads false", {5, 1021}, -2, {true, true}, F, false},
        {"NOT is skipped by the framework", {0, 1019, 1021}, -2, {true}, F, true},
        {"NOT in the Pagewise dialect", {0, 1019, 1021}, -2, {true}, TokenDialect::WithNot, false},
        {"tokens without meaning are skipped", {0, 1000, 1002, 1007, 1020, 1030, 1021}, -2, {true}, F, true},
        {"nTokens bounds the reading", {0, 1, 1004, 1021}, 1, {false, true}, F, false},
        {"a negative count reads nothing", {0, 1, 1004, 1021}, -1, {true, false}, F, true},
        {"and", {0, 1, 1003, 1021}, -2, {true, false}, F, false},
    };
    for (const TokenCase& c : cases) {
        int32_t n = c.nTokens;
        // Leaves the closing terminator out of the count; a program of just 1021 is therefore run
        // with a count of 0.
        if (n == -2) n = static_cast<int32_t>(c.tokens.size()) - 1;
        // std::vector<bool> packs its bits and has no bool array to point at, so the results are
        // copied into a real one. The spare element is not in the count passed on.
        std::unique_ptr<bool[]> results(new bool[c.results.size() + 1]);
        for (size_t i = 0; i < c.results.size(); ++i) results[i] = c.results[i];
        EXPECT_EQ(ConstraintExpressionHolds(c.tokens.data(), n, results.get(), static_cast<int32_t>(c.results.size()),
                                            c.dialect),
                  c.expected)
            << c.name;
    }
    bool c0 = true;
    EXPECT_TRUE(ConstraintExpressionHolds(nullptr, 0, &c0, 1));  // no tokens: condition 0 alone
}

TEST(ConstraintTokens, ReadsAtMost2048Tokens) {
    // Filled with 1000, a token without meaning that is skipped, so the outcome depends on token
    // 0, which reads c0, and on any NOT placed among the rest.
    std::vector<int32_t> tokens(3000, 1000);
    tokens[0] = 0;
    tokens[2500] = kCstTokenNot;  // beyond the limit: never read
    tokens.push_back(kCstTerminator);
    bool c0 = true;
    // The count of 3000 would take in the NOT at 2500, so a true result shows that the limit
    // stopped the reading first. WithNot is needed because the Framework dialect skips NOT anyway.
    EXPECT_TRUE(ConstraintExpressionHolds(tokens.data(), 3000, &c0, 1, TokenDialect::WithNot));
    // Position 2000 lies below the limit of 2048, so this NOT is read and turns c0 from true to
    // false.
    tokens[2000] = kCstTokenNot;
    EXPECT_FALSE(ConstraintExpressionHolds(tokens.data(), 3000, &c0, 1, TokenDialect::WithNot));
}

// A view with a save box X, its do-not-show box Y (with label 12), a paper
// pop-up bound to the PPD's MediaType and the rules of the four kinds.
class ViewRules : public pdetest::SessionTest {
protected:
    void SetUp() override {
        Open();
        WriteStrings("en", "Localizable", cf::Value::dictionary({{"HINT_007", Str("Choose thick paper.")}}));
        // Ties each control ID to a control of this fixture, so a test can look at the control
        // directly after a pass has worked through the table. The last row, with ID 0, ends the
        // list.
        rows = {
            {10, &x, kControlKindCheckBox, "X"},
            {11, &y, kControlKindCheckBox, "Y"},
            {12, &yLabel, kControlKindStaticText, nullptr},
            {20, &paper, kControlKindPopupButton, "MediaType"},
            {0, nullptr, 0, nullptr},
        };
        table = pde::CreateControlTable(session, rows.data(), {"MediaType"});
        // X starts off and Y on, the one combination in which the first rule visibly changes Y's
        // value.
        PDEControlDataSetIntValue(PDEControlDataGetByID(table.get(), 10), 0, 0);
        PDEControlDataSetIntValue(PDEControlDataGetByID(table.get(), 11), 1, 0);
    }

    // The same state goes into every pass, because it records what a pass greyed; the next pass
    // needs it to undo that before applying the rules again.
    void Pass() { PDEConstraintApplyViewRules(session, table.get(), kKeys, 2, rules, &state); }
    PDEControlDataRef Data(int id) { return PDEControlDataGetByID(table.get(), id); }
    bool ItemEnabled(const char* keyword) {
        for (const auto& item : paper.items) {
            // A keyword that is not in the pop-up falls through to false, the same answer as a
            // disabled item.
            if (item.keyword == keyword) return item.enabled;
        }
        return false;
    }

    pde::Control x{kControlKindCheckBox}, y{kControlKindCheckBox}, yLabel{kControlKindStaticText},
        paper{kControlKindPopupButton};
    std::vector<ControlTableEntry> rows;
    // Declared after the controls and rows it refers to, so it is destroyed before them.
    PDEControlTableOwner table;
    ConstraintPassState state;

    static constexpr int32_t kLabel[] = {12};
    // One companion, control 12: greying Y greys its label as well. kKeys below links this list to
    // the key "Y" and to control 11.
    static constexpr _ST_RELATED_ID kYRelated = {1, kLabel};
    static constexpr _KEYTABLE_UICST_PPD kKeys[] = {{"Y", 11, &kYRelated}, {"", 0, nullptr}};

    // Gives both text and number, since a value that has text is compared by text and one without
    // by number. The second entry ends the list and is not in a rule's condition count.
    static constexpr ConstraintItem kXOff[] = {{"X", "UnChecked", 0, kCstOpEqual}, {"", "", -1, kCstTerminator}};
    static constexpr ConstraintItem kXOn[] = {{"X", "Checked", 1, kCstOpEqual}, {"", "", -1, kCstTerminator}};
    // NameServerEnable has no control in the view: the job's value decides.
    static constexpr ConstraintItem kServerOn[] = {{"NameServerEnable", "True", -1, kCstOpEqual},
                                                   {"", "", -1, kCstTerminator}};
    static constexpr int32_t kC0[] = {0, kCstTerminator};
    static constexpr ConstraintAction kGray[] = {{kCstActionGrayOut, 0}};
    // SetUp writes a text for HINT_007 and none for number 8, so a holding hint rule is expected
    // to yield one hint, not two.
    static constexpr ConstraintAction kHints[] = {{kCstActionHint, 7}, {kCstActionHint, 8}};
    static constexpr ConstraintItem kNone = {"", "", -1, kCstTerminator};
    // The first rule holds while X is off, the second while the server is on, the last two while X
    // is on; each has one condition, which kC0 reads as position 0. The first target carries
    // kCstOpSetValue with "UnChecked", so that rule turns Y off as well as greying it.
    static constexpr ConstraintRule rules[] = {
        {kCstKindControl, 0, 1, kXOff, 1, kC0, {"Y", "UnChecked", 0, kCstOpSetValue}, {"Y", "UnChecked", 0, kCstOpSetValue}, 1, kGray},
        {kCstKindPopupItem, 0, 1, kServerOn, 1, kC0, {"MediaType", "OHP", -1, kCstTerminator}, {"MediaType", "OHP", -1, kCstTerminator}, 1, kGray},
        {kCstKindWarningIcon, 0, 1, kXOn, 1, kC0, {"MediaType", "Thick", -1, kCstTerminator}, {"MediaType", "Thick", -1, kCstTerminator}, 1, kGray},
        {kCstKindHint, 0, 1, kXOn, 1, kC0, {"MediaType", "", -1, kCstTerminator}, {"MediaType", "", -1, kCstTerminator}, 2, kHints},
        {kCstKindEnd, 0, 0, nullptr, 0, nullptr, kNone, kNone, 0, nullptr},
    };
};

TEST_F(ViewRules, RulesActOnlyWhileTheyHold) {
    // X is 0, so the first rule holds: Y goes from 1 to 0 and controls 11 and 12 turn grey. The
    // rules on X being on do not hold, so there is no icon and no hint.
    Pass();  // X off: Y goes off and grey with its label
    EXPECT_EQ(y.state, 0);
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(11), 0), Str("False"));
    EXPECT_FALSE(y.enabled);
    EXPECT_FALSE(yLabel.enabled);
    EXPECT_TRUE(ItemEnabled("OHP") && ItemEnabled("Thick"));
    EXPECT_TRUE(state.hints.empty());
    EXPECT_EQ(paper.icon, nullptr);

    PDEControlDataSetIntValue(Data(10), 1, 0);
    // The first pass turned Y off, and freeing a control does not bring back its old value.
    // Setting 1 here lets the check below show that the second pass leaves the value alone.
    PDEControlDataSetIntValue(Data(11), 1, 0);
    // Written to the job's settings, because no control of this view carries the key; the second
    // rule reads it from there.
    ZRDictionarySetValue(PDECoreGetPrintSettingZRDictionary(session), "NameServerEnable", Str("True"));
    Pass();  // X on, server on: Y free again, items greyed, icon and the one hint with a text
    EXPECT_TRUE(y.enabled);
    EXPECT_TRUE(yLabel.enabled);
    EXPECT_EQ(y.state, 1);
    EXPECT_FALSE(ItemEnabled("OHP"));
    EXPECT_FALSE(ItemEnabled("Thick"));
    EXPECT_TRUE(ItemEnabled("Plain"));
    ASSERT_NE(paper.icon, nullptr);
    EXPECT_EQ(paper.icon->name, "Warning");
    EXPECT_EQ(state.hints, std::vector<std::string>{"Choose thick paper."});

    // With X off and the server off, the rules of the second pass stop holding. Items, icon and
    // hints must go back to their free state, which relies on what state recorded.
    PDEControlDataSetIntValue(Data(10), 0, 0);
    ZRDictionarySetValue(PDECoreGetPrintSettingZRDictionary(session), "NameServerEnable", Str("False"));
    Pass();  // everything of the last pass undone, the first rule again
    EXPECT_TRUE(ItemEnabled("OHP") && ItemEnabled("Thick"));
    EXPECT_EQ(paper.icon, nullptr);
    EXPECT_TRUE(state.hints.empty());
    EXPECT_FALSE(y.enabled);
}

TEST_F(ViewRules, AConditionWithoutControlFallsBackToThePPDDefault) {
    // NameServerPublic is neither a control nor in the job: its PPD default "True" is seen.
    static constexpr ConstraintItem kPublic[] = {{"NameServerPublic", "True", -1, kCstOpEqual},
                                                 {"", "", -1, kCstTerminator}};
    // The target's op is the terminator, not kCstOpSetValue, so a holding rule greys Y but must
    // leave its value at the 1 from SetUp.
    static constexpr ConstraintRule publicRules[] = {
        {kCstKindControl, 0, 1, kPublic, 1, kC0, {"Y", "", -1, kCstTerminator}, {"Y", "", -1, kCstTerminator}, 1, kGray},
        {kCstKindEnd, 0, 0, nullptr, 0, nullptr, kNone, kNone, 0, nullptr},
    };
    PDEConstraintApplyViewRules(session, table.get(), kKeys, 2, publicRules, &state);
    EXPECT_FALSE(y.enabled);
    EXPECT_EQ(y.state, 1);  // op 1021: no value change
}

TEST_F(ViewRules, RelatedControlsGreyWithTheirControl) {
    // Called directly, without a pass or a rule: it looks up control 11 in the keys and greys its
    // companions, while Y itself is left to the caller.
    UIConstraintsPPDDisableRelatedControl(table.get(), Data(11), kKeys, 2);
    EXPECT_FALSE(yLabel.enabled);
    EXPECT_TRUE(y.enabled);  // only its companions
    // No expectation follows; the call has to accept a null control and return.
    UIConstraintsPPDDisableRelatedControl(table.get(), nullptr, kKeys, 2);
}

TEST_F(ViewRules, ATableOfOnlyTheEndRuleImposesNothing) {
    // Skips the four real rules, so the pass sees the end mark first. X is off, so had the first
    // rule been read, Y and its label would be grey.
    PDEConstraintApplyViewRules(session, table.get(), kKeys, 2, rules + 4, &state);
    EXPECT_TRUE(x.enabled && y.enabled && yLabel.enabled && paper.enabled);
    EXPECT_TRUE(state.greyedControls.empty() && state.greyedItems.empty());
}

}  // namespace
