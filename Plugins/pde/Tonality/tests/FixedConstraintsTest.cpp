// The profile manager's fixed constraints over a manager record with real
// controls: each condition, each action, limited controls and messages, and
// rules from a plist with names the engine does not know.
#include "tonality/FixedConstraints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "StoreSession.h"
#include "TestSupport.h"
#include "pde/TableView.h"

namespace {

using pdetest::Str;

// Builds the texts ProfileHint_000 to ProfileHint_011. Each text from the loop contains its own
// key, so a test can tell which hint was shown: 3 gives "hint ProfileHint_003", and 2 gives "hint
// ProfileHint_002 max %d".
cf::Value HintTexts() {
    cf::MutableDictionary d;
    for (int i = 0; i <= 11; ++i) {
        char key[32];
        snprintf(key, sizeof key, "ProfileHint_%03d", i);
        d.set(key, cf::Value::string(std::string("hint ") + key + (i == 2 ? " max %d" : "")));
    }
    // These three replace what the loop has set, so they must come after it. 006 and 008 take a
    // minimum and a maximum, and 009 holds a conversion that the formatter refuses.
    d.set("ProfileHint_006", Str("file name %d to %d"));
    d.set("ProfileHint_008", Str("profile name %ld to %ld"));
    d.set("ProfileHint_009", Str("bad %s"));
    return d.build();
}

// One rule in plist form. The order of the actions is kept, which matters because the first hint
// or limit of a pass wins.
cf::Value Rule(const char* condition, std::initializer_list<const char*> actions) {
    cf::MutableArray a;
    for (const char* n : actions) a.append(Str(n));
    return cf::Value::dictionary({{"Condition", Str(condition)}, {"Actions", a.build()}});
}

// Wraps the rules under the key FixedCST, the form that Profile1MDlg_InitFixedCSTContext reads.
cf::Value Rules(std::initializer_list<cf::Value> rules) {
    return cf::Value::dictionary({{"FixedCST", cf::Value::array(cf::Array(rules))}});
}

// The controls that are not lists; 5003 and 5101 are made apart from these because they have to be
// table views.
constexpr int32_t kIDs[] = {5001, 5004, 5102, 5103, 5200, 5201, 5203, 5204, 5300, 5301,
                            5302, 5303, 5304, 5305, 5306, 5307, 5403, 5404};

// A complete dialog record with real controls behind it. Slot 1 is the current kind; the helpers
// fill its driver and usable lists and set selections and texts, and run() puts a rule set through
// the engine.
struct Manager {
    Manager() {
        // The texts have to be on disk before a test asks for a hint or a limit message.
        pdetest::WritePlist(session.resources() + "/en.lproj/Localizable.strings", HintTexts());
        std::vector<ControlTableEntry> rows;
        for (int32_t id : {5003, 5101}) {
            auto t = std::make_unique<pde::TableView>();
            // The row takes the raw pointer before the move. Moving a unique_ptr does not move the
            // object, so the pointer stays good while the map holds it.
            rows.push_back({static_cast<int16_t>(id), t.get(), kControlKindDataBrowser, nullptr});
            controls[id] = std::move(t);
        }
        for (int32_t id : kIDs) {
            // 5302 and 5305 are the edit fields, 5001 and 5307 the pop-ups, and the rest push
            // buttons. Only the edit fields get a key name in their row.
            uint32_t kind = id == 5302 || id == 5305 ? kControlKindEditText
                            : id == 5001 || id == 5307 ? kControlKindPopupButton
                                                       : kControlKindPushButton;
            controls[id] = std::make_unique<pde::Control>(kind);
            rows.push_back({static_cast<int16_t>(id), controls[id].get(), kind,
                            kind == kControlKindEditText ? (id == 5302 ? "EditFileName" : "EditProfileName") : nullptr});
        }
        // The zero row ends the control table.
        rows.push_back({0, nullptr, 0, nullptr});
        // The GrayOut_010 check counts on this order: with state 1 it expects item 1, Simulation,
        // to stay enabled and items 0 and 2 to be disabled.
        for (const char* k : {"RGBColor", "Simulation", "Destination"}) controls[5001]->items.push_back({k, k, true, nullptr});
        controls[5001]->state = 1;
        for (const char* k : {"ROM", "Disk"}) controls[5307]->items.push_back({k, k, true, nullptr});
        table = pde::CreateControlTable(session.block.session, rows.data(), {});
        dlg.CTLtableRef = table.get();
        dlg.session = session.block.session;
        dlg.curProfileID = 1;
        // These ranges supply the numbers in the messages: 1 and 64 make "file name 1 to 64", 2
        // and 32 make "profile name 2 to 32".
        PDEControlDataSetMinMaxValue(data(5302), 1, 64);
        PDEControlDataSetMinMaxValue(data(5305), 2, 32);
        slot().usableProfileTable = &usable;
    }
    // The driver nodes come from new in addDriver and belong to this record, so they are deleted
    // here. The next pointer is read before its node goes.
    ~Manager() {
        Profile1MDlg_FreeFixedCSTContext(&dlg);
        for (auto& s : dlg.slots)
            while (_MyUserProfile* n = s.driverProfileStart) {
                s.driverProfileStart = n->next;
                delete n;
            }
    }

    Profile1MKindSlot& slot() { return dlg.slots[1]; }
    PDEControlDataRef data(int32_t id) { return PDEControlDataGetByID(table.get(), id); }
    pde::TableView* list(int32_t id) { return static_cast<pde::TableView*>(controls[id].get()); }
    // Appends at the tail: the new node hangs on the last one or, in an empty list, becomes the
    // start. The last pointer and the count must move with it, since the tests rely on row order
    // and on the count of 30.
    void addDriver(const char* file, int32_t source) {
        auto* n = new _MyUserProfile;
        SetUserProfile(&n->profile, 1, source, file, "name", "Disk");
        Profile1MKindSlot& s = slot();
        (s.driverProfileLast ? s.driverProfileLast->next : s.driverProfileStart) = n;
        s.driverProfileLast = n;
        ++s.driverProfileCount;
    }
    // The status at index i belongs to row i of the usable table, so the row, its status and the
    // count are added together.
    void addUsable(const char* file, int32_t status) {
        UserProfileTableAddItemWithParam(&usable, kProfileSourceDevice, file, "name", "ROM");
        slot().usableProfileStatus.push_back(status);
        ++slot().usableProfileCount;
    }
    // The data source claims 40 rows whatever the profile lists hold, so a test can select a row
    // that has no profile. It is static because the list keeps a plain pointer to it after this
    // call returns.
    void select(int32_t id, int32_t row) {
        struct All : pde::TableDataSource {
            int32_t n;
            int32_t numberOfRowsInTableView(pde::TableView*) override { return n; }
        };
        static All source;
        source.n = 40;
        list(id)->dataSource = &source;
        list(id)->reloadData();
        list(id)->selectRow(row);
    }
    void type(int32_t id, const char* text) { controls[id]->text = text; }
    bool enabled(int32_t id) { return controls[id]->enabled; }
    std::string hint() { return controls[5204]->text; }
    // Loads the rules, clears what an earlier pass left, then applies the new ones. Clearing has
    // to come between, or a control grayed by the previous run would stay disabled.
    void run(std::initializer_list<cf::Value> rules) {
        Profile1MDlg_InitFixedCSTContext(&dlg, Rules(rules));
        Profile1MDlg_ClearFixedConstraints(&dlg);
        Profile1MDlg_ApplyFixedConstraints(&dlg);
    }

    // Members are destroyed in reverse order, so the dialog and the control table go before the
    // controls and the session they point to.
    tonalitytest::StoreSession session{cf::Value()};
    std::map<int32_t, std::unique_ptr<pde::Control>> controls;
    PDEControlTableOwner table;
    _UserProfileTable usable;
    _Profile1MDlg dlg;
};

// GoogleTest makes a new object for each test, so each starts with empty lists, enabled controls
// and no rule table.
class FixedConstraintsTest : public ::testing::Test, public Manager {};

// Each condition against a state that makes it true and one that does not.
TEST_F(FixedConstraintsTest, EachConditionHoldsExactlyInItsState) {
    // A null function means that the state is not tried for this condition; an empty one means
    // that the untouched record is already the right state.
    struct Case {
        const char* condition;
        std::function<void(Manager*)> makeTrue, makeFalse;
    };
    auto nothing = [](Manager*) {};
    // "condition_001" and "Condition_001" both have to resolve, so names match in any letter case.
    // Condition_003 is tried at its edge, true with 30 driver rows and false with 29. For
    // Condition_006 a typed "a.ICC" clashes with "A.icc" in another row, but a name equal to that
    // of the selected row itself is no clash.
    const Case cases[] = {
        {"Condition_None", nothing, nullptr},
        {"condition_001", nothing, [](Manager* t) { t->addUsable("a.icc", 1); t->select(5003, 0); }},
        {"Condition_001", [](Manager* t) { t->addUsable("a.icc", 0); t->select(5003, 0); }, nullptr},
        {"Condition_002", [](Manager* t) { t->addDriver("a.icc", 2); }, [](Manager* t) { t->addDriver("a.icc", 2); t->select(5101, 0); }},
        {"Condition_003", [](Manager* t) { for (int i = 0; i < 30; ++i) t->addDriver("x", 2); },
         [](Manager* t) { for (int i = 0; i < 29; ++i) t->addDriver("x", 2); }},
        {"Condition_004", [](Manager* t) { t->addDriver("a", 1); t->select(5101, 0); },
         [](Manager* t) { t->addDriver("a", 2); t->select(5101, 0); }},
        {"Condition_005", [](Manager* t) { t->controls[5307]->items[1].enabled = false; }, nothing},
        {"Condition_006", [](Manager* t) { t->addDriver("A.icc", 2); t->addDriver("b", 2); t->select(5101, 1); t->type(5302, "a.ICC"); },
         [](Manager* t) { t->addDriver("A.icc", 2); t->select(5101, 0); t->type(5302, "a.icc"); }},
        {"Condition_007", [](Manager* t) { t->addDriver("", 2); t->select(5101, 0); },
         [](Manager* t) { t->addDriver("", 1); t->select(5101, 0); }},
        {"Condition_008", [](Manager* t) { t->addDriver("", 2); t->select(5101, 0); t->type(5302, "f"); t->dlg.focusedControl = t->controls[5302].get(); },
         [](Manager* t) { t->addDriver("", 2); t->select(5101, 0); t->type(5302, "f"); }},
        {"Condition_009", [](Manager* t) { t->addDriver("", 2); t->select(5101, 0); },
         [](Manager* t) { t->addDriver("", 2); t->select(5101, 0); t->type(5305, "p"); }},
        {"Condition_011", [](Manager* t) { t->addDriver("a", 2); t->addDriver("b", 2); t->select(5101, 1); t->type(5302, "A"); },
         [](Manager* t) { t->addDriver("a", 2); t->addDriver("b", 2); t->select(5101, 1); t->type(5302, "c"); }},
    };
    for (const Case& c : cases) {
        for (bool expect : {true, false}) {
            auto& make = expect ? c.makeTrue : c.makeFalse;
            if (!make) continue;
            // Each state gets its own record, because the functions add rows and change selections
            // that would leak into the next check.
            auto t = std::make_unique<Manager>();
            make(t.get());
            EXPECT_EQ(_Profile1MDlg_CheckCondition(&t->dlg, _Profile1MConditionKeyToID(c.condition)), expect)
                << c.condition << (expect ? " true" : " false");
        }
    }
}

// The limit is 4 characters: "toolong" has 7 and breaks it, "ok" has 2 and fits. The test changes
// only the control's text, so the check itself must carry that text into the control data before
// it looks at the length.
TEST_F(FixedConstraintsTest, FileNameTextRulesAreReadAfterPushingTheField) {
    ControlTextInfo rule{};
    rule.minLength = 1;
    rule.maxLength = 4;
    PDEControlDataSetTextInfo(data(5302), rule);
    addDriver("", 2);
    select(5101, 0);
    type(5302, "toolong");
    EXPECT_TRUE(_Profile1MDlg_CheckCondition(&dlg, 11));
    EXPECT_TRUE(_Profile1MDlg_CheckCondition(&dlg, 13));
    type(5302, "ok");
    EXPECT_FALSE(_Profile1MDlg_CheckCondition(&dlg, 11));
}

TEST_F(FixedConstraintsTest, EachGrayOutActionDisablesItsControlsAndClearingEnablesThem) {
    const std::pair<const char*, std::vector<int32_t>> cases[] = {
        {"GrayOut_001", {5003}},
        {"GrayOut_002", {5101}},
        {"GrayOut_003", {5200, 5201}},
        {"GrayOut_004", {5102}},
        {"GrayOut_005", {5103}},
        {"GrayOut_006", {5300, 5301, 5302, 5303, 5304, 5305, 5306, 5307}},
        {"GrayOut_007", {5301, 5302, 5303}},
        {"GrayOut_008", {5304, 5305}},
        {"GrayOut_009", {5306, 5307}},
        {"GrayOut_011", {5404}},
    };
    // Each action runs alone and all controls are compared, so one that disables too much fails
    // just like one that disables too little.
    for (const auto& [action, ids] : cases) {
        run({Rule("Condition_None", {action})});
        for (auto& [id, control] : controls) {
            bool grayed = std::find(ids.begin(), ids.end(), id) != ids.end();
            EXPECT_EQ(control->enabled, !grayed) << action << " " << id;
        }
        Profile1MDlg_ClearFixedConstraints(&dlg);
        for (auto& [id, control] : controls) EXPECT_TRUE(control->enabled) << action << " " << id;
    }
    // Kept out of the table above because this action disables single items of the pop-up 5001 and
    // not a whole control.
    run({Rule("Condition_None", {"GrayOut_010"})});
    auto& kinds = controls[5001]->items;
    EXPECT_FALSE(kinds[0].enabled);
    EXPECT_TRUE(kinds[1].enabled);
    EXPECT_FALSE(kinds[2].enabled);
    Profile1MDlg_ClearFixedConstraints(&dlg);
    EXPECT_TRUE(kinds[0].enabled && kinds[2].enabled);
}

TEST_F(FixedConstraintsTest, HintsTakeTheirNumbersAndTheFirstOfAPassWins) {
    const std::pair<const char*, std::string> cases[] = {
        {"Hint_001", "hint ProfileHint_001"},
        {"Hint_002", "hint ProfileHint_002 max 30"},
        {"Hint_006", "file name 1 to 64"},
        {"Hint_008", "profile name 2 to 32"},
        {"Hint_009", ""},  // a conversion the engine does not fill: empty, not a crash
        {"Hint_011", "hint ProfileHint_011"},
    };
    for (const auto& [action, text] : cases) {
        // Both hint controls start hidden, so finding them visible afterwards proves that the
        // action showed them.
        controls[5203]->hidden = controls[5204]->hidden = true;
        // Hint_003 follows in each rule. If a later hint replaced an earlier one, its text would
        // turn up here.
        run({Rule("Condition_None", {action, "Hint_003"})});
        EXPECT_EQ(hint(), text) << action;
        EXPECT_FALSE(controls[5203]->hidden || controls[5204]->hidden) << action;
        EXPECT_TRUE(Profile1MDlg_IsHintShown(&dlg));
    }
    run({Rule("Condition_None", {"Hint_004", "Hint_000"})});
    EXPECT_EQ(hint(), "hint ProfileHint_000");  // Hint_000 always shows
    // Condition_001 holds while nothing is selected, but the rule brings no hint. The hint of the
    // run before must therefore be gone, and the default text returns only when it is asked for.
    run({Rule("Condition_001", {"GrayOut_001"})});
    EXPECT_FALSE(Profile1MDlg_IsHintShown(&dlg));
    Profile1MDlg_ShowDefaultHint(&dlg);
    EXPECT_EQ(hint(), "hint ProfileHint_000");
}

TEST_F(FixedConstraintsTest, TheFirstLimitOfAPassDecidesTheMessageForTheEightControls) {
    // Three limits compete, in one rule and across two. LimitFocus_003 comes first, so its
    // message, made from ProfileHint_006 and the range 1 to 64, is the one for all eight controls.
    run({Rule("Condition_None", {"LimitFocus_003", "LimitFocus_001"}), Rule("Condition_None", {"LimitFocus_002"})});
    cf::Value message;
    for (int32_t id : {5001, 5003, 5101, 5102, 5200, 5201, 5004, 5404}) {
        // ASSERT leaves the test on failure, so the message is not read below when none was set.
        ASSERT_TRUE(Profile1MDlg_IsFocusLimited(&dlg, id, &message)) << id;
        EXPECT_EQ(*message.asString(), "file name 1 to 64");
    }
    for (int32_t id : {5103, 5302, 5403, 9999}) EXPECT_FALSE(Profile1MDlg_IsFocusLimited(&dlg, id, &message)) << id;
    // The numbers of limits and hints differ: LimitFocus_001 shows ProfileHint_004, and
    // LimitFocus_004 shows ProfileHint_010.
    const std::pair<const char*, const char*> messages[] = {{"LimitFocus_001", "hint ProfileHint_004"},
                                                            {"LimitFocus_002", "hint ProfileHint_005"},
                                                            {"LimitFocus_004", "hint ProfileHint_010"},
                                                            {"LimitFocus_005", "hint ProfileHint_011"}};
    for (const auto& [action, text] : messages) {
        run({Rule("Condition_None", {action})});
        ASSERT_TRUE(Profile1MDlg_IsFocusLimited(&dlg, 5404, &message));
        EXPECT_EQ(*message.asString(), text);
    }
    Profile1MDlg_ClearFixedConstraints(&dlg);
    EXPECT_FALSE(Profile1MDlg_IsFocusLimited(&dlg, 5404, &message));
}

TEST_F(FixedConstraintsTest, AFullDriverListDisablesNewAndSaysTheLimit) {
    for (int i = 0; i < 30; ++i) addDriver("x", 2);
    // One condition drives two actions here, and the 30 in the hint is the same limit that made
    // the condition true.
    run({Rule("Condition_003", {"GrayOut_004", "Hint_002"})});
    EXPECT_FALSE(enabled(5102));
    EXPECT_EQ(hint(), "hint ProfileHint_002 max 30");
}

TEST_F(FixedConstraintsTest, RulesWithUnknownOrMalformedNamesAreSkipped) {
    // Only the last rule survives. The others fail on an unknown condition, on having no known
    // action, on a condition that is no string, on actions that are no array, and on not being a
    // dictionary. In the last one the integer is skipped and "grayout_011" is taken despite its
    // lower case.
    cf::Value bad = cf::Value::dictionary({{"FixedCST", cf::Value::array({
        Rule("Condition_999", {"GrayOut_001"}),
        Rule("Condition_None", {"Nonsense", "GrayOut_99"}),
        cf::Value::dictionary({{"Condition", cf::Value::integer(1)}, {"Actions", cf::Value::array({})}}),
        cf::Value::dictionary({{"Condition", Str("Condition_None")}, {"Actions", Str("GrayOut_001")}}),
        Str("not a rule"),
        cf::Value::dictionary({{"Condition", Str("Condition_None")},
                               {"Actions", cf::Value::array({cf::Value::integer(3), Str("grayout_011")})}}),
    })}});
    ASSERT_EQ(Profile1MDlg_InitFixedCSTContext(&dlg, bad), 1);
    const FixedCSTTable* table = _Profile1MDlg_GetFixeConstraints(&dlg);
    ASSERT_EQ(table->rules.size(), 1u);
    EXPECT_EQ(table->rules[0].actionIDs, std::vector<int64_t>{11});
    // Loading a dictionary without FixedCST returns 0 and also drops the table loaded before, as
    // the null below shows.
    EXPECT_EQ(Profile1MDlg_InitFixedCSTContext(&dlg, cf::Value::dictionary({})), 0);
    EXPECT_EQ(_Profile1MDlg_GetFixeConstraints(&dlg), nullptr);
    // Out-of-range IDs are false or do nothing.
    for (int64_t id : {0L, 14L, -1L}) EXPECT_FALSE(_Profile1MDlg_CheckCondition(&dlg, id));
    // There is no expectation here: the calls only have to return.
    for (int64_t id : {0L, 29L, -5L}) _Profile1MDlg_ExecuteAction(&dlg, id);
}

TEST_F(FixedConstraintsTest, SelectionBeyondTheListOrTheThirtyRowsIsNone) {
    addDriver("a", 1);
    select(5101, 5);
    EXPECT_EQ(_Profile1MDlgGetSelectedDriverProfile(&dlg), nullptr);
    // The list now has 36 profiles, so row 31 does exist, but it lies past the 30 rows that the
    // dialog handles and counts as no selection.
    for (int i = 0; i < 35; ++i) addDriver("b", 1);
    select(5101, 31);
    EXPECT_EQ(_Profile1MDlgGetSelectedDriverProfile(&dlg), nullptr);
    // With no slot for the kind even row 0 gives null, and the conditions below have to treat the
    // list as empty.
    dlg.curProfileID = 7;  // no such kind slot
    select(5101, 0);
    EXPECT_EQ(_Profile1MDlgGetSelectedDriverProfile(&dlg), nullptr);
    EXPECT_TRUE(_Profile1MDlg_CheckCondition(&dlg, 3));   // no rows
    EXPECT_FALSE(_Profile1MDlg_CheckCondition(&dlg, 4));  // not full
}

// Init is never called here, so there is no rule table. Clearing still enables 5102, applying does
// nothing, and a null message pointer is accepted when no limit is set.
TEST_F(FixedConstraintsTest, WithoutARuleTableClearingOnlyEnables) {
    controls[5102]->enabled = false;
    Profile1MDlg_ClearFixedConstraints(&dlg);
    Profile1MDlg_ApplyFixedConstraints(&dlg);
    EXPECT_TRUE(enabled(5102));
    EXPECT_FALSE(Profile1MDlg_IsHintShown(&dlg));
    EXPECT_FALSE(Profile1MDlg_IsFocusLimited(&dlg, 5404, nullptr));
}

TEST(FormatProfileHintTest, FillsIntegersAndRefusesOtherConversions) {
    std::string out;
    // %d, %ld and %@ take the next value in turn, while %% prints a percent sign and takes none.
    EXPECT_TRUE(FormatProfileHint("%d of %ld, 100%%, %@", {1, 2, 3}, &out));
    EXPECT_EQ(out, "1 of 2, 100%, 3");
    // Only one value is passed, so "%d %d" fails for want of a second. The others fail on their
    // conversion: an unsupported letter, a lone percent sign or too many length letters.
    for (const char* bad : {"%s", "%n", "%d %d", "%", "%lllld", "%x"}) EXPECT_FALSE(FormatProfileHint(bad, {1}, &out)) << bad;
}

}  // namespace
