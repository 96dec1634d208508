// The per-tray dialog's rule evaluator: conditions see the tray selected in
// the dialog; rules grey and mark that tray's controls and the tray list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TestSupport.h"
#include "tray/TrayRules.h"
#include "cf/PropertyList.h"
#include "pde/ConstraintHelp.h"

using namespace pdetest;

namespace {

// Checks tray rule evaluation at three levels: hand-made conditions and tokens passed straight to
// the matcher, whole rules from a property list applied to the tray list, a popup and a hint
// record, and PPD selections looked up through a cache. Open builds the session and the tray
// context the tests share, so it has to run before anything touches either. From there
// context.selectedItem steers the outcome, because conditions are judged against that tray, and
// the tests change it between calls.
ConstraintItem Item(const char* key, const char* value, int32_t op = kCstOpEqual, int32_t index = -1) {
    ConstraintItem item{};
    std::snprintf(item.key, sizeof item.key, "%s", key);
    std::snprintf(item.value, sizeof item.value, "%s", value);
    item.index = index;
    item.op = op;
    return item;
}

// Copies raw bytes into a zeroed record. Text shorter than the field ends in a zero byte; text
// that fills the field has no terminator, and anything longer is cut.
TrayPpdSelection Remembered(const std::string& keyword, const std::string& selection) {
    TrayPpdSelection entry{};
    std::memcpy(entry.keyword, keyword.data(), std::min(keyword.size(), sizeof entry.keyword));
    std::memcpy(entry.selection, selection.data(), std::min(selection.size(), sizeof entry.selection));
    return entry;
}

// Bounding the scan by the field size makes a completely filled, unterminated field readable as
// well.
std::string Text(const char (&field)[kTrayPpdSelectionTextSize]) {
    return std::string(field, strnlen(field, sizeof field));
}

cf::Value PlistItem(const char* key, const char* value) {
    return cf::Value::dictionary({{"Key", Str(key)}, {"Value", Str(value)}});
}

class TrayRulesTest : public ::testing::Test {
protected:
    // Order matters: the rule plist has to be on disk before the help table is built at the end,
    // and the context needs the session before its tray setup runs. The settings argument stands
    // for the job's own choices, such as a page size that conditions can test.
    void Open(const cf::Value& rules, const cf::Value& settings = cf::Value()) {
        WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"UIConstraints", rules}}));
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = ZR_SOURCE_DIR "/Resources/ppd/VELORAN-48Q-5t.ppd";
        setup.paths = paths;
        setup.printSettings = settings;
        print = pde::CreatePrintSession(setup);
        owner = pde::CreatePluginSession(print, "Tray", dir.path());
        session = owner.get();
        context.ZRSession = session;
        TrUtilSetupContext(&context.trayContext, session,
                           cf::readPropertyList(ZR_SOURCE_DIR "/Resources/Plist/CustomInfo/VELORAN 48Q-5t.plist").get("Tray"));
        ASSERT_EQ(PDECoreCreateCSTHelpTableArgument(session, true), 0);
    }
    // The rule's expression for the selected tray, over hand-made conditions.
    bool Holds(std::vector<ConstraintItem> conditions, std::vector<int32_t> tokens) {
        ConstraintHelpTable help;
        std::vector<ConstraintItem> list = conditions;
        // The end marker follows the real conditions and is left out of nConditions, which is
        // taken from the caller's list.
        list.push_back(Item("", "", kCstTerminator));
        help.conditionLists.push_back(list);
        ConstraintRule rule{};
        rule.kind = kCstKindControl;
        rule.nConditions = static_cast<char>(conditions.size());
        // Points into the copy held by help, so help must outlive the match call.
        rule.conditions = help.conditionLists[0].data();
        rule.nTokens = static_cast<int32_t>(tokens.size());
        // The token count is taken before the end marker is added, and data() is called after it,
        // since push_back may move the buffer.
        tokens.push_back(kCstTerminator);
        rule.tokens = tokens.data();
        return bTrayCstMatchConditionArgument(rule, help, &context, session);
    }

    // Declared first because paths is initialised from it. Members are destroyed in reverse, so
    // the plugin session goes before the print session, and the folder goes last.
    TempDir dir;
    pde::Paths paths = PathsUnder(dir.path());
    std::shared_ptr<pde::PrintSession> print;
    pde::ZRSessionOwner owner;
    // Borrowed from owner and null until Open has run.
    ZRSession session = nullptr;
    _TrayPluginContextBlock context;
};

TEST_F(TrayRulesTest, ConditionsSeeTheSelectedTrayNotTheJob) {
    Open(cf::Value::array({}));
    TrUtilSetTrayKey(&context.trayContext, 3, kTrPropType, Str("Label"));
    const std::vector<ConstraintItem> trayOrLabel = {Item("ZRInputSlot", "Tray1"), Item("MediaType", "Label")};
    // Postfix order: numbers name conditions by position and the operator follows them. For tray
    // 3, condition 0 is false and condition 1 is true through the Label set above, so OR gives
    // true.
    const std::vector<int32_t> orTokens = {0, 1, kCstTokenOr};
    struct Case {
        int32_t tray;
        bool want;
    } cases[] = {{1, true}, {2, false}, {3, true}, {0, false}};
    for (const Case& c : cases) {
        context.selectedItem = c.tray;
        EXPECT_EQ(Holds(trayOrLabel, orTokens), c.want) << "tray " << c.tray;
    }
    context.selectedItem = 2;
    // c2 AND (c0 OR c1); NOT is skipped; a key without a value compares the number 0.
    const std::vector<ConstraintItem> three = {Item("ZRInputSlot", "Tray1"), Item("ZRInputSlot", "Tray2"),
                                               Item("MediaType", "Plain")};
    // For tray 2, false OR true gives true; push sets that aside while condition 2 is judged, and
    // pop brings it back for the AND.
    EXPECT_TRUE(Holds(three, {0, 1, kCstTokenOr, kCstTokenPush, 2, kCstTokenPop, kCstTokenAnd}));
    // The condition is false for tray 2, so an applied NOT would have made this true.
    EXPECT_FALSE(Holds({Item("ZRInputSlot", "Tray1")}, {0, kCstTokenNot}));
    // With no tokens, the single condition alone decides the result.
    EXPECT_TRUE(Holds({Item("NoSuchKey", "", kCstOpEqual, 0)}, {}));
    EXPECT_FALSE(Holds({Item("NoSuchKey", "", kCstOpEqual, 1)}, {}));
    // A rule that would push past the stack is false rather than read past it.
    std::vector<int32_t> deep(kCstStackDepth + 1, kCstTokenPush);
    // Condition 0 does hold for tray 2, so the false result comes from the stack limit and not
    // from the condition.
    deep.push_back(0);
    EXPECT_FALSE(Holds({Item("ZRInputSlot", "Tray2")}, deep));
}

TEST_F(TrayRulesTest, AWarningRuleMarksOnlyTheTrayItHoldsFor) {
    cf::Value rule = cf::Value::dictionary({{"Kind", cf::Value::integer(kCstKindWarningIcon)},
                                            {"Conditions", cf::Value::array({PlistItem("ZRInputSlot", "Tray2")})},
                                            {"Target", PlistItem("MediaType", "Label")},
                                            {"Actions", cf::Value::array({cf::Value::dictionary({{"Action", cf::Value::integer(1032)}})})}});
    Open(cf::Value::array({rule}));
    TrUtilSetTrayKey(&context.trayContext, 2, kTrPropType, Str("Label"));
    // Tray 3 carries the target type too but fails the slot condition, which shows that the type
    // alone does not mark a tray.
    TrUtilSetTrayKey(&context.trayContext, 3, kTrPropType, Str("Label"));
    context.selectedItem = 4;
    TrayListMarkTrays(nullptr, session, &context);
    for (int64_t t = 0; t < context.trayContext.trayCount; ++t)
        EXPECT_EQ(context.trayContext.trayList[static_cast<size_t>(t)].isConstraints, t == 2) << t;
    EXPECT_EQ(context.selectedItem, 4) << "the selected tray is put back";

    // In the dialog's controls: the item is greyed and marked for Tray 2, and given back for Tray 3.
    pde::Control popup(kControlKindPopupButton);
    // The row with a null control ends the table.
    const ControlTableEntry rows[] = {{3012, &popup, kControlKindPopupButton, "MediaType"}, {0, nullptr, 0, nullptr}};
    PDEControlTableOwner table = pde::CreateControlTable(session, rows, {"MediaType"});
    PDEControlDataRef type = PDEControlDataGetByID(table.get(), 3012);
    // The checks below index items 5 and 6, so a shorter list must stop the test here. Item 6 is
    // the rule's target, and item 5 is a neighbour that must stay enabled.
    ASSERT_EQ(PDEControlDataItemGetCount(type), 7);
    TrayRulePass pass;
    context.selectedItem = 2;
    TrayListApplyRules(table.get(), nullptr, 0, session, &context, nullptr, &pass);
    EXPECT_FALSE(PDEControlDataItemIsEnabled(type, 6));
    ASSERT_NE(popup.items[6].icon, nullptr);
    EXPECT_EQ(popup.items[6].icon->name, "Warning") << "the grey-out and the icon name the same item";
    EXPECT_TRUE(PDEControlDataItemIsEnabled(type, 5));
    context.selectedItem = 3;
    // The same table and pass are used again, so this call has to undo the grey-out and the icon
    // left by the previous one.
    TrayListApplyRules(table.get(), nullptr, 0, session, &context, nullptr, &pass);
    EXPECT_TRUE(PDEControlDataItemIsEnabled(type, 6));
    EXPECT_EQ(popup.items[6].icon, nullptr);
}

TEST_F(TrayRulesTest, TheHintNamesTheTraysAndTypesThePaperAllows) {
    auto rule = [](int kind, const char* key, const char* value, cf::Value conditions, int action, int parameter) {
        return cf::Value::dictionary({{"Kind", cf::Value::integer(kind)}, {"Conditions", conditions},
                                      {"Target", PlistItem(key, value)},
                                      {"Actions", cf::Value::array({cf::Value::dictionary(
                                                      {{"Action", cf::Value::integer(action)},
                                                       {"Parameter", cf::Value::integer(parameter)}})})}});
    };
    const cf::Value a3 = cf::Value::array({PlistItem("PageSize", "A3")});
    // With A3 set, the three warning rules rule out Tray 1, Envelope and Label. That leaves six of
    // the seven trays and five of the seven types for the hint to list.
    Open(cf::Value::array({rule(kCstKindWarningIcon, "ZRInputSlot", "Tray1", a3, 1032, 0),
                           rule(kCstKindWarningIcon, "MediaType", "Envelope", a3, 1032, 0),
                           rule(kCstKindWarningIcon, "MediaType", "Label", a3, 1032, 0),
                           rule(kCstKindHint, "MediaType", "Envelope", a3, kCstActionHint, 1001)}),
         cf::Value::dictionary({{"PageSize", Str("A3")}}));
    // The hint rule's parameter 1001 selects the key HINT_1001, whose three placeholders take the
    // paper, the trays and the types in that order.
    WritePlist(dir.path() + "/en.lproj/Localizable.strings",
               cf::Value::dictionary({{"HINT_1001", Str("%@ goes in %@ as %@.")}}));
    // This name has 19 characters; the hint shows the first 15 followed by three dots.
    PDECoreGetPageFormatZRDictionary(session)->set("PMPaperName", Str("A3 Extra Long Sheet"));
    context.selectedItem = 1;
    ConstraintHelpRecord help;
    help.name = "Envelope";
    TrayRulePass pass;
    TrayListApplyRules(nullptr, nullptr, 0, session, &context, &help, &pass);
    ASSERT_EQ(help.hints.size(), 1u);
    EXPECT_EQ(help.hints[0], "A3 Extra Long S... goes in Auto Select, Tray 2, Tray 3, Tray 4, Tray 5 (LCT), Manual Feed as "
                             "Plain Paper, Thick 1, Thick 2, Transparency, Recycled.");
    // The A3 condition still holds, so only the rule's target, Envelope, keeps the hint away.
    help.name = "Plain";
    help.hints.clear();
    TrayListApplyRules(nullptr, nullptr, 0, session, &context, &help, &pass);
    EXPECT_TRUE(help.hints.empty()) << "a hint only about the value the user chose";
}

// The selected choice of a PPD option: the PPD's default, or what the cache
// remembers for the keyword; keywords that cannot stand in a record give none.
TEST_F(TrayRulesTest, APpdSelectionIsTheDefaultOrWhatTheCacheRemembers) {
    Open(cf::Value::array({}));
    // These sit on either side of the length limit: 41 characters get an answer, while 42 get none
    // even though the cache holds a matching record.
    const std::string longest(41, 'K'), tooLong(42, 'K');
    struct Case {
        std::string keyword;
        std::vector<TrayPpdSelection> cache;  // before the call
        const char* want;                     // null for none
        // Order counts here: a newly found selection goes in front of older records, while a cache
        // hit or a failed lookup leaves the list as it was.
        std::vector<std::pair<std::string, std::string>> cacheAfter;
    } cases[] = {
        {"MediaType", {}, "Plain", {{"MediaType", "Plain"}}},
        {"ZRInputSlot", {Remembered("MediaType", "Thick1")}, "Auto", {{"ZRInputSlot", "Auto"}, {"MediaType", "Thick1"}}},
        {"MediaType", {Remembered("MediaType", "Thick1")}, "Thick1", {{"MediaType", "Thick1"}}},
        // A remembered keyword without a selection does not answer.
        {"ZRMediaColor", {Remembered("ZRMediaColor", "")}, "White", {{"ZRMediaColor", "White"}, {"ZRMediaColor", ""}}},
        {"NoSuchOption", {}, nullptr, {}},
        {"", {Remembered("", "Plain")}, nullptr, {{"", "Plain"}}},
        {longest, {Remembered(longest, "Plain")}, "Plain", {{longest, "Plain"}}},
        {tooLong, {Remembered(tooLong, "Plain")}, nullptr, {{tooLong, "Plain"}}},
    };
    // Taken by reference because the lookup writes into the case's own cache.
    for (Case& c : cases) {
        cf::Value got = cfTrayGetPpdSelectionArgument(c.keyword, &c.cache, session);
        EXPECT_EQ(got, c.want ? Str(c.want) : cf::Value()) << c.keyword;
        std::vector<std::pair<std::string, std::string>> after;
        for (const TrayPpdSelection& entry : c.cache) after.emplace_back(Text(entry.keyword), Text(entry.selection));
        EXPECT_EQ(after, c.cacheAfter) << c.keyword;
    }
    EXPECT_EQ(cfTrayGetPpdSelectionArgument("OutputBin", nullptr, session), Str("Auto")) << "without a cache";

    // A session without a PPD has no selections.
    pde::PrintSessionSetup setup;
    // Leaving ppdPath unset is what makes this a session without a PPD.
    setup.queueName = "Office";
    setup.paths = paths;
    std::shared_ptr<pde::PrintSession> noPPD = pde::CreatePrintSession(setup);
    pde::ZRSessionOwner plain = pde::CreatePluginSession(noPPD, "Tray", dir.path());
    std::vector<TrayPpdSelection> cache;
    EXPECT_EQ(cfTrayGetPpdSelectionArgument("MediaType", &cache, plain.get()), cf::Value());
    // A failed lookup must not leave a record behind.
    EXPECT_TRUE(cache.empty());
}

}  // namespace
