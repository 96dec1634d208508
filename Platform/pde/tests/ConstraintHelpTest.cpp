// The constraint help table: rules of the PDE property list and the PPD,
// the limited-condition query and the condition sets of tray indexes.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "pde/ConstraintHelp.h"
#include "pde/Constraints.h"
#include "pde/JobTicket.h"

using namespace pdetest;

namespace {

// Builds one condition or target as the property list spells it. Targets that should not change a
// value pass kCstTerminator in place of a comparison.
cf::Value ItemOf(const char* key, const char* value, int op = kCstOpEqual) {
    cf::MutableDictionary d;
    d.set("Key", Str(key));
    d.set("Value", Str(value));
    d.set("Op", cf::Value::integer(op));
    return d.build();
}

// Builds a rule with exactly one action. A null tokens value leaves the Tokens key out altogether,
// which is different from giving an empty array.
cf::Value Rule(int kind, std::vector<cf::Value> conditions, cf::Value target, int action = kCstActionGrayOut,
               int parameter = 0, cf::Value tokens = cf::Value()) {
    cf::MutableDictionary d;
    d.set("Kind", cf::Value::integer(kind));
    d.set("Conditions", cf::Value::array(std::move(conditions)));
    d.set("Target", target);
    if (!tokens.isNull()) d.set("Tokens", tokens);
    cf::MutableDictionary a;
    a.set("Action", cf::Value::integer(action));
    a.set("Parameter", cf::Value::integer(parameter));
    d.set("Actions", cf::Value::array({a.build()}));
    return d.build();
}

cf::Value Numbers(std::vector<int> numbers) {
    cf::Array a;
    for (int n : numbers) a.push_back(cf::Value::integer(n));
    return cf::Value::array(a);
}

// Turns the character array into a std::string, so EXPECT_EQ compares the text and not two
// addresses.
std::string KeyOf(const ConstraintItem& item) { return item.key; }

class ConstraintHelp : public ::testing::Test {
protected:
    // Null rules leave the UIConstraints key out, while a value of the wrong type is written as
    // given. The property list is on disk before the session is created. A test may call this
    // twice; the session pointer from the first call must not be used after the second.
    void Open(const cf::Value& rules, const cf::Value& settings = cf::Value()) {
        pde::Paths paths = PathsUnder(dir.path());
        cf::MutableDictionary pdePlist;
        if (!rules.isNull()) pdePlist.set("UIConstraints", rules);
        WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", pdePlist.build());
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = ZR_TRAYS_PPD;
        setup.paths = paths;
        setup.printSettings = settings;
        print = pde::CreatePrintSession(setup);
        owner = pde::CreatePluginSession(print, "Tray", dir.path());
        session = owner.get();
    }
    TempDir dir;
    std::shared_ptr<pde::PrintSession> print;
    // Owns what session points to. It is declared after print, so the plug-in session goes away
    // before this fixture's hold on the print session.
    pde::ZRSessionOwner owner;
    ZRSession session = nullptr;
};

// A4 paper takes no transparency in any tray (warning-icon rule), and a hint says so.
cf::Value PaperRules() {
    // The order matters, because the tests address these rules by position: 0 warning icon, 1
    // hint, 2 the rule with two conditions. The hint is the one missing from the table without UI.
    return cf::Value::array({
        Rule(kCstKindWarningIcon, {ItemOf("PageSize", "A4")}, ItemOf("MediaType", "OHP", kCstTerminator)),
        Rule(kCstKindHint, {ItemOf("MediaType", "OHP")}, ItemOf("MediaType", "OHP", kCstTerminator),
             kCstActionHint, 1001),
        Rule(kCstKindWarningIcon, {ItemOf("ZRInputSlot", "Tray1"), ItemOf("MediaType", "Thick")},
             ItemOf("ZRMediaColor", "Blue", kCstTerminator), kCstActionGrayOut, 0, Numbers({0, 1, 1004, 1021})),
    });
}

TEST_F(ConstraintHelp, TablesHoldThePropertyListsRulesThenThePPDs) {
    Open(PaperRules());
    EXPECT_EQ(PDECoreGetCSTHelpTablePtrArgument(session, true), nullptr) << "none before it is built";
    EXPECT_EQ(PDECoreGetContextArgument(session)->constraintHelpTable, nullptr);
    // Asking for the UI table builds the plain one as well, so this single call must make both
    // getters below return a table.
    ASSERT_EQ(PDECoreCreateCSTHelpTableArgument(session, true), 0);
    const ConstraintHelpTable* ui = PDECoreGetCSTHelpTablePtrArgument(session, true);
    const ConstraintHelpTable* noUI = PDECoreGetCSTHelpTablePtrArgument(session, false);
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(noUI, nullptr);
    // The three rules above plus three of the PPD make 6. Without the hint it is 2 plus 3, which
    // is 5.
    EXPECT_EQ(ui->plistRuleCount, 3);
    EXPECT_EQ(ui->ruleCount, 6);  // and the PPD's three
    EXPECT_EQ(noUI->plistRuleCount, 2) << "no hint rules without the UI";
    EXPECT_EQ(noUI->ruleCount, 5);
    // The array has one entry more than ruleCount, and that entry marks the end, so code holding
    // just the pointer can count the rules.
    EXPECT_EQ(ui->rules[ui->ruleCount].kind, kCstKindEnd);
    EXPECT_EQ(ConstraintRuleCount(ui->rules), ui->ruleCount);
    // Checks how the parts of a rule hang together: its index is its position, and its condition
    // and token lists each end in a terminator that the counts leave out. The conditions pointer
    // must lead into conditionLists itself, so those lists may not move once the rules point to
    // them.
    for (int32_t i = 0; i < ui->ruleCount; ++i) {
        const ConstraintRule& r = ui->rules[i];
        ASSERT_EQ(r.ruleIndex, i);
        const auto& list = ui->conditionLists[static_cast<size_t>(i)];
        ASSERT_EQ(list.size(), static_cast<size_t>(r.nConditions) + 1);
        EXPECT_EQ(list.back().op, kCstTerminator);
        EXPECT_EQ(r.conditions, list.data());
        EXPECT_EQ(r.tokens[r.nTokens], kCstTerminator);
    }
    // The PPD's "*ZRInputSlot Manual *MediaType OHP": the OHP item greyed while Manual.
    const ConstraintRule& manual = ui->rules[4];
    EXPECT_EQ(manual.kind, kCstKindPopupItem);
    EXPECT_EQ(KeyOf(manual.conditions[0]), "ZRInputSlot");
    EXPECT_STREQ(manual.target.value, "OHP");
    EXPECT_EQ(manual.actions[0].code, kCstActionGrayOut);
    // "*MediaType OHP *ZRMediaColor": the whole colour control.
    EXPECT_EQ(ui->rules[5].kind, kCstKindControl);
    EXPECT_EQ(KeyOf(ui->rules[5].target), "ZRMediaColor");
    // The tokens as given: c0 OR c1.
    EXPECT_EQ(ui->rules[2].nTokens, 3);
    EXPECT_EQ(ui->rules[2].tokens[2], kCstTokenOr);

    ASSERT_EQ(PDECoreCreateCSTHelpTableArgument(session, true), 0);
    // The same address after a second call: pointers handed out earlier stay usable and nothing is
    // parsed again.
    EXPECT_EQ(PDECoreGetCSTHelpTablePtrArgument(session, true), ui) << "built once";
    EXPECT_EQ(PDECoreCreateCSTHelpTableArgument(nullptr, true), -1);
}

TEST_F(ConstraintHelp, RulesThatDoNotParseAreLeftOut) {
    cf::MutableDictionary noKey;
    noKey.set("Value", Str("A4"));
    // A key of 64 characters is too long for an item. The rule must be dropped whole, since a
    // shortened key would name something else.
    std::string tooLong(64, 'k');
    cf::Value bad = cf::Value::array({
        Rule(1099, {ItemOf("PageSize", "A4")}, ItemOf("MediaType", "OHP")),           // no such kind
        Rule(kCstKindControl, {noKey.build()}, ItemOf("MediaType", "OHP")),          // a condition without a key
        Rule(kCstKindControl, {ItemOf(tooLong.c_str(), "A4")}, ItemOf("MediaType", "OHP")),  // never cut
        Rule(kCstKindControl, {}, ItemOf("MediaType", "OHP")),                       // no conditions
        Rule(kCstKindControl, {ItemOf("PageSize", "A4")}, ItemOf("MediaType", "OHP"), kCstActionGrayOut, 0,
             Numbers({0, -3})),                                                      // a negative token
        Str("not a rule"),
        Rule(kCstKindControl, {ItemOf("PageSize", "A4")}, ItemOf("MediaType", "OHP")),  // the one good rule
    });
    std::unique_ptr<ConstraintHelpTable> table = pde::ConstraintHelpTableFromPlist(bad, true);
    // Seven entries go in and one comes out. It moves to position 0, so the end mark is expected
    // at 1; a bad rule leaves no gap.
    ASSERT_EQ(table->ruleCount, 1);
    EXPECT_EQ(table->rules[1].kind, kCstKindEnd);
    // Something other than an array gives an empty table, not a null pointer, so ruleCount can be
    // read without a check.
    EXPECT_EQ(pde::ConstraintHelpTableFromPlist(Str("no array"), true)->ruleCount, 0);

    Open(Str("no array"));
    ASSERT_EQ(PDECoreCreateCSTHelpTableArgument(session, false), 0);
    EXPECT_EQ(PDECoreGetCSTHelpTablePtrArgument(session, false)->plistRuleCount, 0);
    EXPECT_EQ(PDECoreGetCSTHelpTablePtrArgument(session, true), nullptr) << "the UI table was not asked for";
}

TEST_F(ConstraintHelp, ALimitedConditionForbidsATargetOnlyUnderItsConditions) {
    Open(PaperRules());
    CSTLimitedPair a4{"PageSize", "A4"}, letter{"PageSize", "Letter"}, ohp{"MediaType", "OHP"},
        plain{"MediaType", "Plain"};
    EXPECT_FALSE(bMatchLimitedConditionArgument(session, &a4, &ohp, 1, 1, 1, kCstKindWarningIcon, false))
        << "no table yet";
    ASSERT_EQ(PDECoreCreateCSTHelpTableArgument(session, true), 0);
    // This call matches; the three after it differ from it in one respect each: the paper, the
    // target, then the rule kind. Each difference alone must be enough to say no.
    EXPECT_TRUE(bMatchLimitedConditionArgument(session, &a4, &ohp, 1, 1, 1, kCstKindWarningIcon, false));
    EXPECT_FALSE(bMatchLimitedConditionArgument(session, &letter, &ohp, 1, 1, 1, kCstKindWarningIcon, false));
    EXPECT_FALSE(bMatchLimitedConditionArgument(session, &a4, &plain, 1, 1, 1, kCstKindWarningIcon, false));
    EXPECT_FALSE(bMatchLimitedConditionArgument(session, &a4, &ohp, 1, 1, 1, kCstKindControl, false));
    // Without pairs the job's own paper (the PPD default A4) decides.
    EXPECT_TRUE(bMatchLimitedConditionArgument(session, nullptr, &ohp, 0, 1, 0, kCstKindWarningIcon, false));
    // Two pairs: Tray1 or Thick forbids blue paper.
    CSTLimitedPair tray1[] = {{"ZRInputSlot", "Tray1"}, {"MediaType", "Plain"}};
    CSTLimitedPair tray2[] = {{"ZRInputSlot", "Tray2"}, {"MediaType", "Plain"}};
    CSTLimitedPair blue{"ZRMediaColor", "Blue"};
    // Tray1 meets the first condition and Plain fails the second; the rule's tokens join them with
    // OR, so it holds. With Tray2 both fail. The last call has no target to forbid, so it is false
    // although the conditions hold.
    EXPECT_TRUE(bMatchLimitedConditionArgument(session, tray1, &blue, 2, 1, 2, kCstKindWarningIcon, true));
    EXPECT_FALSE(bMatchLimitedConditionArgument(session, tray2, &blue, 2, 1, 2, kCstKindWarningIcon, true));
    EXPECT_FALSE(bMatchLimitedConditionArgument(session, tray1, nullptr, 2, 0, 2, kCstKindWarningIcon, true));
}

TEST_F(ConstraintHelp, TheFirstConditionSetThatHoldsGivesTheTrayIndex) {
    cf::MutableDictionary unit, fallback, broken;
    unit.set("Conditions", cf::Value::array({ItemOf("TrayUnit", "True")}));
    unit.set("Index", cf::Value::integer(3));
    // Conditions is a string here and not an array. This set comes first in the list, so an index
    // of 9 would show that it had been taken as holding.
    broken.set("Conditions", Str("none"));
    broken.set("Index", cf::Value::integer(9));
    // The opposite comparison to unit's, so for whatever TrayUnit is, exactly one of the two sets
    // holds.
    fallback.set("Conditions", cf::Value::array({ItemOf("TrayUnit", "True", kCstOpNotEqual)}));
    fallback.set("Index", cf::Value::integer(1));
    cf::Value sets = cf::Value::array({broken.build(), unit.build(), fallback.build()});

    cf::MutableDictionary installed;
    installed.set("TrayUnit", Str("True"));
    // The print settings say True, so unit holds and gives 3 before fallback is reached.
    Open(cf::Value(), installed.build());
    int32_t index = -1;
    EXPECT_EQ(MyCSTItemConditionsArrayGetTrayIndex(sets, session, 0, &index), 0);
    EXPECT_EQ(index, 3);

    Open(cf::Value());  // the PPD default: not installed
    index = -1;
    EXPECT_EQ(MyCSTItemConditionsArrayGetTrayIndex(sets, session, 0, &index), 0);
    EXPECT_EQ(index, 1);

    // Put back to -1 so that the check below can tell an untouched result from the 1 left by the
    // call before.
    index = -1;
    EXPECT_EQ(MyCSTItemConditionsArrayGetTrayIndex(cf::Value::array({unit.build()}), session, 0, &index), -1);
    EXPECT_EQ(index, -1) << "unchanged when no set holds";
    EXPECT_EQ(MyCSTItemConditionsArrayGetTrayIndex(Str("x"), session, 0, &index), -1);
}

TEST_F(ConstraintHelp, AHintGoesIntoTheHelpRecord) {
    Open(cf::Value());
    ConstraintHelpRecord help;
    // One of these four calls leaves a hint. An empty string and a null value add nothing, and a
    // null record has to be accepted without a crash.
    PDECoreCSTHelpDisplayArgument(Str("Use Tray 2."), session, &help);
    PDECoreCSTHelpDisplayArgument(Str(""), session, &help);
    PDECoreCSTHelpDisplayArgument(cf::Value(), session, &help);
    PDECoreCSTHelpDisplayArgument(Str("lost"), session, nullptr);
    EXPECT_EQ(help.hints, std::vector<std::string>{"Use Tray 2."});
}

}  // namespace
