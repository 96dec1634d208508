// The numbered job options of a list: covers first, then the range rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "pagewise/JobOptionWriter.h"
#include "cf/PropertyList.h"
#include "pde/PPD.h"
#include "zr_paths.h"

namespace {

cf::Value S(const char* s) { return cf::Value::string(s); }

// Builds one translation table, from a choice's key to the word the job option carries. The later
// rows of the initializer go through the same set call, so keep the keys of a table distinct.
cf::Value Table(std::initializer_list<std::pair<const char*, const char*>> rows) {
    cf::MutableDictionary d;
    for (auto& [k, v] : rows) d.set(k, S(v));
    return d.build();
}

// The tables the writer translates through, one for each option. Every word differs from its key
// at least in case (Auto to AUTO, Off to NOSTAPLE), so a value passed through untranslated fails
// an expectation. Print type, duplex and binding have no table here, yet the tests below expect
// PRINT, ON and LEFT for them.
cf::Value PjlArgument() {
    cf::MutableDictionary d;
    d.set("InputSlot", Table({{"Auto", "AUTO"}, {"Tray2", "TRAY2"}, {"Tray3", "TRAY3"}}));
    d.set("MediaType", Table({{"Plain", "PLAIN"}, {"Thick1", "THICK1"}}));
    d.set("MediaWeight", Table({{"Heavy", "HEAVY"}}));
    // The Conv tables are keyed by media type, not by weight or colour. They supply the word when
    // a tray names a type but leaves its weight or colour empty: Thick1 alone gives THICK and
    // IVORY.
    d.set("MediaTypeToWeightConv", Table({{"Plain", "NORMAL"}, {"Thick1", "THICK"}}));
    d.set("MediaColor", Table({{"Blue", "BLUE"}}));
    d.set("MediaTypeToColorConv", Table({{"Plain", "WHITE"}, {"Thick1", "IVORY"}}));
    d.set("MediaPrePunch", Table({{"False", "OFF"}, {"True", "ON"}}));
    d.set("MediaTypeTo2ndSideConv", Table({{"False", "NO"}, {"Plain", "PLAINBACK"}, {"Thick1", "THICKBACK"}}));
    d.set("StapleOption", Table({{"TopLeft", "TOPLEFT"}, {"Left2", "LEFT2"}}));
    d.set("Staple", Table({{"Off", "NOSTAPLE"}}));
    d.set("PunchOption", Table({{"2Hole", "2HOLE"}, {"3Hole", "3HOLE"}}));
    d.set("Punch", Table({{"Off", "NOPUNCH"}}));
    d.set("FinishStapling", Table({{"True", "FIN"}, {"False", "NOFIN"}}));
    return d.build();
}

// A range row as the writer sees it. An empty argument means the row has no such setting, which is
// different from "Same" or "Off". The aliases stay empty.
_ListDetailTable Range(const std::string& pages, const std::string& type, const std::string& source = "",
                       const std::string& staple = "", const std::string& punch = "", const std::string& finish = "") {
    _ListDetailTable r;
    r.valid = 1;
    r.pageText = pages;
    // The same start page for all rows, whatever the page text says. The numbering in these tests
    // therefore follows the rows' places in the table, and the page text is what tells them apart.
    r.startPage = 1;
    r.printTypeValue = type;
    r.paperSourceValue = source;
    r.stapleValue = staple;
    r.holePunchValue = punch;
    r.finishStaplingValue = finish;
    return r;
}

class WriterTest : public ::testing::Test {
protected:
    // The input points at the fixture's own rows and trays, so a test may reassign those members
    // between two writes without wiring them up again. The PJL tables are held by value and must
    // be replaced in the input itself.
    void SetUp() override {
        in.enabled = true;
        in.rows = &rows;
        in.trays = &trays;
        in.pjlArgument = PjlArgument();
        // Looks the key up in the map at the moment the writer asks, so assigning a new map to
        // ticket is enough to change the job. An absent key gives a null value, not an empty
        // string, and the writer's fallbacks depend on that difference.
        in.ticket = [this](const std::string& key) {
            auto it = ticket.find(key);
            return it == ticket.end() ? cf::Value() : S(it->second.c_str());
        };
    }
    // The list: Body, the given ranges, End, unused slots.
    void List(std::vector<_ListDetailTable> ranges) {
        // Assigning the whole table wipes the rows of an earlier list. Two slots are added for
        // Body and End, so 2 ranges still give 33 slots with unused ones after End, while 120
        // ranges give 122 slots and End is the last.
        rows.assign(std::max<size_t>(33, ranges.size() + 2), _ListDetailTable());
        rows[0].valid = 1;
        rows[0].startPage = kStartPageBody;
        rows[0].printTypeValue = "Single";
        for (size_t i = 0; i < ranges.size(); ++i) rows[i + 1] = ranges[i];
        // End follows directly on the last range. With no ranges it lands in slot 1, right after
        // Body.
        rows[ranges.size() + 1].valid = 1;
        rows[ranges.size() + 1].startPage = kStartPageEnd;
    }
    void Write() {
        // Starts from an empty dictionary, so an absent key means that this write did not set it.
        // A test about keys left from an earlier write must call PagewiseWriteJobOptions itself.
        out = cf::MutableDictionary();
        PagewiseWriteJobOptions(in, &out);
    }
    std::string Get(const std::string& key) const {
        cf::Value v = out.get(key);
        return v.asString() ? *v.asString() : "<none>";
    }
    // The keys written for one entry, as "key=value" without the suffix.
    std::map<std::string, std::string> Entry(int n) const {
        // Two digits with the underscore make three characters, which is what the comparison below
        // takes from the end of each key. That holds for entries 1 to 99. Values under a matching
        // key must be strings, since they are read without a check.
        char suffix[8];
        snprintf(suffix, sizeof suffix, "_%02d", n);
        std::map<std::string, std::string> m;
        for (const auto& [k, v] : out.entries())
            if (k.size() > 3 && k.compare(k.size() - 3, 3, suffix) == 0) m[k.substr(0, k.size() - 3)] = *v.asString();
        return m;
    }

    ListRows rows;
    PagewiseTrays trays;
    std::map<std::string, std::string> ticket;
    PagewiseWriterInput in;
    cf::MutableDictionary out;
};

// The row in the list is valid and would be written if the feature were on. Switched off, it must
// leave no trace but the disabled enable keys, which are still written so that each entry is
// explicitly off.
TEST_F(WriterTest, OffWritesOnlyTheEnableKeysUpToTheLimit) {
    List({Range("1-3", "Double")});
    in.enabled = false;
    Write();
    EXPECT_EQ(out.count(), 32u);
    for (int i = 1; i <= 32; ++i) EXPECT_EQ(Get("PP-Enable_" + std::string(i < 10 ? "0" : "") + std::to_string(i)), "false");
    // The number of enable keys is the row limit plus two: a limit of 10 gives 12 keys, so number
    // 12 is there and number 13 is not.
    in.maxDetailCount = 10;
    in.enabled = true;
    // Enabled but without rows behaves like switched off. The pointer is cleared in the input, not
    // the table in the fixture.
    in.rows = nullptr;  // no row table
    Write();
    EXPECT_EQ(out.count(), 12u);
    EXPECT_EQ(Get("PP-Enable_12"), "false");
    EXPECT_EQ(Get("PP-Enable_13"), "<none>");
}

TEST_F(WriterTest, CoversComeFirstThenTheRangeRows) {
    // Both covers are on, so the front cover becomes entry 1, the back cover entry 2 and the
    // ranges start at 3. The ticket leaves out a back cover tray on purpose, and "9Hole" has no
    // row in the PunchOption table, which must give NOSET and not the raw word.
    ticket = {{"FrontCoverPage", "True"}, {"FrontCoverOption", "Printed"}, {"FrontCoverTray", "Tray3"},
              {"BackCoverPage", "True"},  {"BackCoverOption", "Blank"},    {"Binding", "LeftBinding"},
              {"ZRDuplex", "Double"},     {"StapleOption", "Left2"},       {"PunchOption", "9Hole"}};
    // The tray knows its media type and nothing else. Weight, colour and second side must then
    // come from the Thick1 rows of the Conv tables, and the empty prepunched key must read as OFF.
    trays.trays = {{true, "Tray3", "Thick1", "", "", ""}};
    List({Range("1-3", "Double", "Tray2"), Range("5", "Blank")});
    Write();
    // Comparing the whole map also catches a key too many. The page number 46 is the hexadecimal
    // code of the letter F, which stands in the place of a page text for the front cover; the back
    // cover has 42, the letter B.
    EXPECT_EQ(Entry(1), (std::map<std::string, std::string>{
                            {"PP-Enable", "true"},         {"PP-PrintType", "PRINT"},   {"PP-Binding", "LEFT"},
                            {"PP-Duplex", "ON"},           {"PP-InputSlot", "TRAY3"},   {"PP-MediaType", "THICK1"},
                            {"PP-MediaWeight", "THICK"},   {"PP-MediaColor", "IVORY"},  {"PP-MediaPrePunched", "OFF"},
                            {"PP-Media2ndSide", "THICKBACK"}, {"PP-StapleSet", "LEFT2"}, {"PP-PunchSet", "NOSET"},
                            {"PP-TextOnTab", "NOSET"},     {"PP-TabPosition", "NOSET"}, {"PP-MediaTabType", "NONE"},
                            {"PP-FinishStapling", "CONT"}, {"PP-PageNumber", "46"}}));
    std::map<std::string, std::string> back = Entry(2);
    EXPECT_EQ(back["PP-PrintType"], "BLANK");
    EXPECT_EQ(back["PP-PageNumber"], "42");
    // Absence is checked with count, because the index operator would insert an empty string and
    // the key would then seem to be there.
    EXPECT_EQ(back.count("PP-InputSlot"), 0u) << "the ticket holds no back cover tray";
    EXPECT_EQ(back.count("PP-MediaType"), 0u);
    // The text "1-3" is written byte by byte in hexadecimal: 31 for 1, 2D for the hyphen, 33 for
    // 3.
    EXPECT_EQ(Get("PP-PageNumber_03"), "312D33");
    EXPECT_EQ(Get("PP-InputSlot_03"), "TRAY2");
    EXPECT_EQ(Get("PP-Enable_04"), "true");
    EXPECT_EQ(Get("PP-PrintType_04"), "BLANK");
    EXPECT_EQ(Get("PP-Duplex_04"), "OFF");
    EXPECT_EQ(Get("PP-PageNumber_04"), "35");
    // Four entries are in use. The others up to 32 must hold the disabled enable key alone, so
    // that no setting of a used entry spills into a free one.
    for (int i = 5; i <= 32; ++i) EXPECT_EQ(Entry(i), (std::map<std::string, std::string>{{"PP-Enable", "false"}})) << i;
}

TEST_F(WriterTest, CoverWordsAreComparedWhole) {
    // The print type and the binding are judged independently; a case pairs them just to save
    // writes. The words with another case or a character more, such as "leftbinding" and
    // "BlankPrinter2", must give NOSET, which rules out a comparison by prefix or without regard
    // to case. LongEdge counts as LEFT and ShortEdge as TOP.
    struct Case {
        const char* option;
        const char* binding;
        const char* printType;
        const char* bindingWord;
    } cases[] = {
        {"Blank", "TopBinding", "BLANK", "TOP"},          {"Printed", "RightBinding", "PRINT", "RIGHT"},
        {"BlankPrinter", "LongEdge", "BLANK", "LEFT"},    {"PrintedSingle", "ShortEdge", "PRINT", "TOP"},
        {"PrintedDouble", "LeftBinding", "PRINT", "LEFT"}, {"Off", "leftbinding", "NOSET", "NOSET"},
        {"blank", "", "NOSET", "NOSET"},                  {"BlankPrinter2", "LongEdges", "NOSET", "NOSET"},
    };
    // No ranges, so entry 1 can only be the cover. In the last check, where the cover is not
    // turned on, the same entry is unused and must be off.
    List({});
    for (const Case& c : cases) {
        // Replacing the whole ticket drops the binding of the case before. The line after sets a
        // binding only when the case has one, so the empty one tests an absent key and not an
        // empty value.
        ticket = {{"FrontCoverPage", "True"}, {"FrontCoverOption", c.option}};
        if (*c.binding) ticket["Binding"] = c.binding;
        Write();
        EXPECT_EQ(Get("PP-PrintType_01"), c.printType) << c.option;
        EXPECT_EQ(Get("PP-Binding_01"), c.bindingWord) << c.binding;
    }
    ticket = {{"FrontCoverPage", "true"}};  // only "True" turns a cover on
    Write();
    EXPECT_EQ(Get("PP-Enable_01"), "false");
}

TEST_F(WriterTest, NumberedKeysOfAnEarlierWriteGo) {
    List({Range("1-3", "Double"), Range("5", "Blank")});
    Write();
    ASSERT_EQ(Get("PP-PageNumber_02"), "35");
    // Numbers that this write does not reach by itself, one of them with three digits. They must
    // still be removed, so the clearing has to look at the keys present and not just count up to
    // the limit.
    for (const char* key : {"PP-Binding_40", "PP-Enable_99", "PP-PageNumber_100"}) out.set(key, S("x"));
    // Near misses of the writer's key pattern: another base name, no number, an underscore without
    // digits, one digit, a foreign name and a number ending in a letter. They belong to somebody
    // else and must survive.
    for (const char* key : {"PP-Enabled_01", "PP-PrintType", "PP-PrintType_", "PP-PrintType_1", "Other_01",
                            "PP-PrintType_0a"})
        out.set(key, S("kept"));
    List({Range("1-3", "Double")});  // the second row deleted
    // Called directly because Write would empty the dictionary first, and then there would be
    // nothing to clear.
    PagewiseWriteJobOptions(in, &out);
    EXPECT_EQ(Get("PP-PageNumber_02"), "<none>");
    EXPECT_EQ(Get("PP-Binding_02"), "<none>");
    // Entry 2 held a row before. Its settings must go while its enable key is rewritten as false;
    // a leftover page number would describe a row that is no longer in the list.
    EXPECT_EQ(Get("PP-Enable_02"), "false");
    for (const char* key : {"PP-Binding_40", "PP-Enable_99", "PP-PageNumber_100"}) EXPECT_EQ(Get(key), "<none>") << key;
    for (const char* key : {"PP-Enabled_01", "PP-PrintType", "PP-PrintType_", "PP-PrintType_1", "Other_01",
                            "PP-PrintType_0a"})
        EXPECT_EQ(Get(key), "kept") << "not an entry's key: " << key;
    in.enabled = false;
    PagewiseWriteJobOptions(in, &out);
    // The 32 enable keys and the six near misses set above. Switching off clears the settings of
    // entry 1 as well.
    EXPECT_EQ(out.count(), 32u + 6u) << "off: the enable keys and what is not the writer's";
}

// A list kept whole past MaxValue prints every row, as far as two digits number them.
TEST_F(WriterTest, RowsPastMaxValueAreWrittenUpToEntry99) {
    // The limit of 10 bounds the disabled entries, not the rows present. With the front cover as
    // entry 1, 12 ranges take entries 2 to 13, one beyond the 12 keys that the limit alone would
    // give.
    in.maxDetailCount = 10;
    ticket = {{"FrontCoverPage", "True"}};
    struct Case {
        int ranges;
        const char* last;  // the key of the last entry written
        const char* none;  // the first key left out
    } cases[] = {{12, "PP-PageNumber_13", "PP-PageNumber_14"}, {120, "PP-PageNumber_99", "PP-PageNumber_100"}};
    for (const Case& c : cases) {
        std::vector<_ListDetailTable> ranges;
        for (int page = 1; page <= c.ranges; ++page) ranges.push_back(Range(std::to_string(page), "Double"));
        List(ranges);
        Write();
        EXPECT_NE(Get(c.last), "<none>") << c.ranges;
        EXPECT_EQ(Get(c.none), "<none>") << c.ranges;
        // The count needed is not capped at 99: it gives 13 and 121 for the two cases. A caller
        // can therefore compare it with what can be written and notice the shortfall.
        EXPECT_EQ(PagewiseEntriesNeeded(rows, in.ticket), c.ranges + 1) << "the rows and the front cover";
    }
}

// The entries the filter turns into PJL, as its customisation file names and rules them.
TEST(FilterEntries, AreCountedAsTheFilterReadsItsFile) {
    auto rule = [](const char* type) { return cf::Value::dictionary({{"PDL_Type", S(type)}}); };
    // Makes n rules, numbered from 1. A positive missing leaves out the rule of that number, a
    // negative one turns the last rule into PostScript, and 0 leaves them all PJL.
    auto rules = [&](int n, int missing = 0) {
        cf::MutableDictionary d;
        for (int i = 1; i <= n; ++i) {
            char key[32];
            snprintf(key, sizeof key, "PP-Enable_%02d", i);
            if (i != missing) d.set(key, rule(i == n && missing < 0 ? "PS" : "PJL"));
        }
        return d.build();
    };
    // The entry names a group lists, built with the same format as the rules' keys, since the two
    // are matched by name.
    auto names = [](int n) {
        cf::MutableArray a;
        for (int i = 1; i <= n; ++i) {
            char key[32];
            snprintf(key, sizeof key, "PP-Enable_%02d", i);
            a.append(S(key));
        }
        return a.build();
    };
    // A null reserve leaves the Reserve key out altogether, which is the case where the count
    // falls back to 30.
    auto file = [](cf::Value pagewise, cf::Value reserve) {
        cf::MutableDictionary d;
        d.set("PDL_Compornents", cf::Value::dictionary({{"Pagewise", pagewise}}));
        if (!reserve.isNull()) d.set("Reserve", reserve);
        return d.build();
    };
    // The groups come as an ordered array and their names in a dictionary by group. The order
    // matters: a group without names that stands before Pagewise ends the walk with 0.
    auto reserve = [](std::vector<cf::Value> groups, cf::Value listed) {
        return cf::Value::dictionary({{"PDEName", cf::Value::array(std::move(groups))}, {"JobTicketName", listed}});
    };
    struct Case {
        const char* what;
        cf::Value entry;
        // The count is the unbroken run of entries from 1 that are both named and ruled as PJL: 40
        // rules with 5 names give 5, and 40 of each without rule 3 give 2. Without any rules the
        // result is -1, which keeps "nothing known" apart from 0, "no entry gets through".
        int expected;
    } cases[] = {
        {"the shipped file", cf::readPropertyList(std::string(ZR_FILTER_CUSTOMIZE_DIR) + "/FilterCustomize.plist"), 32},
        {"no groups named: the filter's own 30", file(rules(40), cf::Value()), 30},
        {"five named", file(rules(40), reserve({S("Pagewise")}, cf::Value::dictionary({{"Pagewise", names(5)}}))), 5},
        {"a rule missing ends the run", file(rules(40, 3), reserve({S("Pagewise")}, cf::Value::dictionary({{"Pagewise", names(40)}}))), 2},
        {"a PostScript rule is no PJL", file(rules(4, -1), reserve({S("Pagewise")}, cf::Value::dictionary({{"Pagewise", names(4)}}))), 3},
        {"a group before without names ends the walk",
         file(rules(40), reserve({S("Output"), S("Pagewise")}, cf::Value::dictionary({{"Pagewise", names(40)}}))), 0},
        {"no rules at all", cf::Value::dictionary({}), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PagewiseFilterEntryCount(c.entry), c.expected) << c.what;
}

TEST_F(WriterTest, RangeRowsWithoutCoversStartAtOne) {
    ticket = {{"ZRDuplex", "Single"}, {"ZRInputSlot", "Auto"}};
    _ListDetailTable conflicted = Range("9-10", "Same", "Same", "", "Off", "True");
    // A conflict switches the row off but does not take away its number. Its settings are still
    // written under 02, and the row after it stays entry 3 instead of moving up.
    conflicted.conflict = 1;
    _ListDetailTable bare = Range("12", "");
    List({Range("2", "Same", "Same"), conflicted, bare});
    Write();
    EXPECT_EQ(Get("PP-Enable_01"), "true");
    // The row's "Same" is resolved through ZRDuplex, which is Single here, so the word is OFF.
    EXPECT_EQ(Get("PP-Duplex_01"), "OFF") << "Same follows the job";
    EXPECT_EQ(Get("PP-InputSlot_01"), "AUTO") << "Same is not in the table: the job's tray";
    EXPECT_EQ(Get("PP-Enable_02"), "false") << "a row in conflict is written but off";
    EXPECT_EQ(Get("PP-PunchSet_02"), "NOPUNCH");
    EXPECT_EQ(Get("PP-FinishStapling_02"), "FIN");
    // "9-10" in hexadecimal: 39, 2D, 31, 30. The text is encoded as characters, so the page number
    // 10 takes two bytes.
    EXPECT_EQ(Get("PP-PageNumber_02"), "392D3130");
    std::map<std::string, std::string> third = Entry(3);
    EXPECT_EQ(third, (std::map<std::string, std::string>{{"PP-Enable", "true"},
                                                         {"PP-Binding", "NOSET"},
                                                         {"PP-MediaTabType", "NONE"},
                                                         {"PP-PageNumber", "3132"}}))
        << "a row without settings writes only what is always written";
}

TEST_F(WriterTest, MediaFromTheRowsTrayTheJobsTrayOrTheFallbacks) {
    // After the tray's name come media type, colour, prepunched and weight, in that order. Tray2
    // has them all, so its own BLUE and HEAVY must win over the IVORY and THICK that Thick1 would
    // give through the Conv tables.
    trays.trays = {{true, "Tray2", "Thick1", "Blue", "True", "Heavy"}, {true, "Tray3", "Plain", "", "", ""}};
    trays.current = {true, "Auto", "Thick1", "", "", ""};
    // Four ways to the media: a tray with its own settings, "Same" for the job's current tray, a
    // tray that is not in the list, and a tab sheet. The unknown Tray4 must not borrow the job's
    // tray, and the tab row must not take the Thick1 of its Tray2.
    List({Range("1", "Double", "Tray2"), Range("2", "Single", "Same"), Range("3", "Single", "Tray4"),
          Range("4", "Tab", "Tray2")});
    Write();
    EXPECT_EQ(Entry(1)["PP-MediaType"], "THICK1");
    EXPECT_EQ(Entry(1)["PP-MediaWeight"], "HEAVY");
    EXPECT_EQ(Entry(1)["PP-MediaColor"], "BLUE");
    EXPECT_EQ(Entry(1)["PP-MediaPrePunched"], "ON");
    EXPECT_EQ(Entry(1)["PP-Media2ndSide"], "THICKBACK");
    EXPECT_EQ(Entry(2)["PP-MediaColor"], "IVORY") << "no Same tray: the job's tray";
    for (int e : {3, 4}) {
        std::map<std::string, std::string> m = Entry(e);
        EXPECT_EQ(m["PP-MediaType"], "PLAIN") << e;
        EXPECT_EQ(m["PP-MediaWeight"], "NORMAL") << e;
        EXPECT_EQ(m["PP-MediaColor"], "WHITE") << e;
        EXPECT_EQ(m["PP-MediaPrePunched"], "OFF") << e;
        EXPECT_EQ(m["PP-Media2ndSide"], "PLAINBACK") << e << ": a range row falls back to Plain";
    }
    EXPECT_EQ(Entry(3)["PP-InputSlot"], "NOSET");

    // No trays at all: the entries are still written, with the fallbacks.
    trays = PagewiseTrays();
    // The input still points at the fixture's trays, so emptying the member is enough.
    Write();
    EXPECT_EQ(Entry(1)["PP-MediaType"], "PLAIN");
    EXPECT_EQ(Entry(1)["PP-Enable"], "true");
    // No tables either: NOSET wherever a table is asked.
    in.pjlArgument = cf::Value();
    // The Plain fallback is itself looked up in the tables, so without them the media type becomes
    // NOSET and not PLAIN. The print type does not go through a table and stays PRINT.
    Write();
    EXPECT_EQ(Entry(1)["PP-MediaType"], "NOSET");
    EXPECT_EQ(Entry(1)["PP-InputSlot"], "NOSET");
    EXPECT_EQ(Entry(1)["PP-PrintType"], "PRINT");
}

TEST_F(WriterTest, StapleAndPunchRules) {
    // With enable off, the row's value is translated directly, so "On" has no table row and gives
    // NOSET. With enable on, "On" asks StapleSet: True takes the job's StapleOption, False takes
    // the list's own option and then the ticket's PP-StapleOption, and any other word gives NOSET.
    // A position such as "Left2" in the row is then no longer understood.
    struct Case {
        bool enable;
        const char* printType;
        const char* staple;
        std::map<std::string, std::string> job;
        const char* expected;  // null: no PP-StapleSet
        std::string list = "";  // the list's own staple option
    } cases[] = {
        {false, "Double", "Same", {{"StapleOption", "TopLeft"}}, "TOPLEFT"},
        {false, "Double", "Left2", {}, "LEFT2"},
        {false, "Double", "On", {}, "NOSET"},
        {true, "Double", "On", {{"StapleSet", "True"}, {"StapleOption", "Left2"}}, "LEFT2"},
        {true, "Double", "On", {{"StapleSet", "False"}, {"PP-StapleOption", "TopLeft"}}, "TOPLEFT"},
        {true, "Double", "On", {{"StapleSet", "False"}, {"PP-StapleOption", "TopLeft"}}, "LEFT2", "Left2"},
        {true, "Double", "On", {{"StapleSet", "True"}, {"StapleOption", "TopLeft"}}, "TOPLEFT", "Left2"},
        {true, "Single", "On", {{"StapleSet", "Maybe"}, {"StapleOption", "Left2"}}, "NOSET"},
        {true, "Same", "Off", {}, "NOSTAPLE"},
        {true, "Double", "Left2", {}, "NOSET"},
        {true, "Blank", "Left2", {}, "NOSET"},
        {true, "Blank", "Left2", {{"PP-StapleSet", "On"}, {"StapleSet", "True"}, {"StapleOption", "Left2"}}, "LEFT2"},
        {true, "Blank", "Left2", {{"PP-StapleSet", "Off"}}, "NOSTAPLE"},
        {true, "Blank", "Same", {{"PP-StapleSet", "Same"}, {"StapleOption", "TopLeft"}}, "TOPLEFT"},
        {true, "Blank", "Left2", {{"PP-StapleSet", "Same"}}, nullptr},
        {false, "Tab", "Same", {}, "NOSET"},
    };
    // For a blank sheet with enable on, the ticket's PP-StapleSet replaces the row's value: a row
    // with "Left2" writes NOSTAPLE when the ticket says Off. If that key says "Same" and the job
    // has no StapleOption, the staple key is not written at all, which is why expected may be
    // null.
    for (const Case& c : cases) {
        in.stapleOptionEnable = c.enable;
        in.listStapleOption = c.list;
        ticket = c.job;
        List({Range("1", c.printType, "", c.staple)});
        Write();
        EXPECT_EQ(Get("PP-StapleSet_01"), c.expected ? c.expected : "<none>")
            << c.enable << " " << c.printType << " " << c.staple;
    }

    // Punching has no enable switch, so the rules for "On" hold throughout. As with staples, the
    // list's option comes before the ticket's PP-PunchOption, but it is passed over when PunchSet
    // is True. Without a PunchSet key "On" gives NOSET, even though the job names a PunchOption.
    struct PunchCase {
        const char* punch;
        std::map<std::string, std::string> job;
        const char* expected;
        std::string list = "";  // the list's own punch option
    } punches[] = {
        {"Same", {{"PunchOption", "3Hole"}}, "3HOLE"},
        {"On", {{"PunchSet", "True"}, {"PunchOption", "2Hole"}}, "2HOLE"},
        {"On", {{"PunchSet", "False"}, {"PP-PunchOption", "3Hole"}}, "3HOLE"},
        {"On", {{"PunchSet", "False"}, {"PP-PunchOption", "3Hole"}}, "2HOLE", "2Hole"},
        {"On", {{"PunchSet", "True"}, {"PunchOption", "3Hole"}}, "3HOLE", "2Hole"},
        {"On", {{"PunchOption", "2Hole"}}, "NOSET"},
        {"Off", {}, "NOPUNCH"},
        {"Sometimes", {}, "NOSET"},
    };
    for (const PunchCase& c : punches) {
        ticket = c.job;
        in.listPunchOption = c.list;
        List({Range("1", "", "", "", c.punch)});
        Write();
        EXPECT_EQ(Get("PP-PunchSet_01"), c.expected) << c.punch;
    }
}

TEST_F(WriterTest, HexadecimalPageTexts) {
    // The encoding works on bytes and in capital letters, so one accented letter in UTF-8 becomes
    // C3A9. An empty text sets the key to an empty string rather than leaving it out.
    cf::MutableDictionary d;
    _ZRDictionarySetValueBugFix(&d, "k", "1-3,7");
    EXPECT_EQ(*d.get("k").asString(), "312D332C37");
    _CFDictionarySetValueBugFix(&d, "e", "");
    EXPECT_EQ(*d.get("e").asString(), "");
    _ZRDictionarySetValueBugFix(&d, "u", "\xc3\xa9");
    EXPECT_EQ(*d.get("u").asString(), "C3A9");
}

// The installed PPD and custom information meet: every choice a job or a
// tray can carry translates, so no entry writes NOSET for want of a table row.
TEST_F(WriterTest, EveryChoiceOfTheShippedPPDTranslatesThroughTheShippedTables) {
    cf::Value info = cf::readPropertyList(std::string(ZR_CUSTOM_INFO_DIR) + "/VELORAN 48Q-5t.plist");
    in.pjlArgument = info.get("Pagewise").get("PjlArgument");
    // A missing Enable key counts as false. The assertion below stops the test then, because the
    // routes that set "On" in a row are resolved only with enable on and would otherwise fail for
    // a misleading reason.
    in.stapleOptionEnable =
        info.get("Pagewise").get("ListEdit").get("PP-StapleOption").get("Enable").asBoolean().value_or(false);
    ASSERT_TRUE(in.stapleOptionEnable);
    PPDReference ppd = pde::OpenPPDFile(std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd");
    ASSERT_TRUE(ppd);

    // How one choice of an option reaches the writer, and the key it shows in.
    struct Road {
        const char* option;
        const char* key;
        // Prepares ticket, list or trays so that the choice reaches the writer by this route. It
        // does not write; the loop does that afterwards.
        std::function<void(const std::string&)> place;
    };
    // For choices that come from the job. The front cover is on, so the cover is entry 1 and the
    // range entry 2, and one setup serves keys with both suffixes. The row argument is used for
    // staple and punch alike: "Same" makes the range follow the job.
    auto job = [this](const char* key, const char* row) {
        return [this, key, row](const std::string& c) {
            ticket = {{key, c}, {"FrontCoverPage", "True"}, {"FrontCoverTray", "Tray2"}};
            List({Range("1", "Double", "Tray2", row, row)});
        };
    };
    // For choices that come from a tray. The field is chosen by a member pointer and overwrites a
    // tray that is otherwise Plain with empty settings, so the choice under test is the one thing
    // that varies. No cover is on, so the range is entry 1.
    auto tray = [this](std::string PagewiseTray::*field) {
        return [this, field](const std::string& c) {
            ticket = {};
            PagewiseTray t{true, "Tray2", "Plain", "", "", ""};
            t.*field = c;
            trays.trays = {t};
            List({Range("1", "Double", "Tray2")});
        };
    };
    // One option may appear several times because it feeds several tables: a MediaType choice
    // needs a row for type, weight, colour and second side. Where a choice can be "Same" or "On",
    // the route also puts a job value in the ticket, such as ZRInputSlot, so that there is
    // something to resolve it to.
    const Road roads[] = {
        {"StapleOption", "PP-StapleSet_01", job("StapleOption", "Same")},   // the cover takes the job's
        {"StapleOption", "PP-StapleSet_02", job("StapleOption", "Same")},   // and so does a row's "Same"
        {"PunchOption", "PP-PunchSet_01", job("PunchOption", "Same")},
        {"PunchOption", "PP-PunchSet_02", job("PunchOption", "Same")},
        {"PP-StapleOption", "PP-StapleSet_01",
         [this](const std::string& c) { ticket = {{"StapleSet", "False"}}; in.listStapleOption = c; List({Range("1", "Double", "", "On")}); }},
        {"PP-PunchOption", "PP-PunchSet_01",
         [this](const std::string& c) { ticket = {{"PunchSet", "False"}}; in.listPunchOption = c; List({Range("1", "Double", "", "", "On")}); }},
        {"Binding", "PP-Binding_01", job("Binding", "")},
        {"Binding", "PP-Binding_02", job("Binding", "")},
        {"FrontCoverOption", "PP-PrintType_01", job("FrontCoverOption", "")},
        {"FrontCoverTray", "PP-InputSlot_01", job("FrontCoverTray", "")},
        {"ZRInputSlot", "PP-InputSlot_01", [this](const std::string& c) { ticket = {}; List({Range("1", "Double", c)}); }},
        {"PP-InputSlot", "PP-InputSlot_01",
         [this](const std::string& c) { ticket = {{"ZRInputSlot", "Tray3"}}; List({Range("1", "Double", c)}); }},
        {"MediaType", "PP-MediaType_01", tray(&PagewiseTray::mediaTypeKey)},
        {"MediaType", "PP-MediaWeight_01", tray(&PagewiseTray::mediaTypeKey)},
        {"MediaType", "PP-MediaColor_01", tray(&PagewiseTray::mediaTypeKey)},
        {"MediaType", "PP-Media2ndSide_01", tray(&PagewiseTray::mediaTypeKey)},
        {"ZRMediaColor", "PP-MediaColor_01", tray(&PagewiseTray::mediaColorKey)},
        {"ZRMediaWeight", "PP-MediaWeight_01", tray(&PagewiseTray::mediaWeightKey)},
        {"Prepunched", "PP-MediaPrePunched_01", tray(&PagewiseTray::prepunchedKey)},
        {"PP-FinishStapling", "PP-FinishStapling_01",
         [this](const std::string& c) { ticket = {}; List({Range("1", "Double", "", "", "", c)}); }},
        {"PP-StapleSet", "PP-StapleSet_01",
         [this](const std::string& c) { ticket = {{"StapleSet", "True"}, {"StapleOption", "TopLeft"}}; List({Range("1", "Double", "", c)}); }},
        {"PP-PunchSet", "PP-PunchSet_01",
         [this](const std::string& c) { ticket = {{"PunchSet", "True"}, {"PunchOption", "Left2"}}; List({Range("1", "Double", "", "", c)}); }},
    };
    for (const Road& road : roads) {
        PPDUIOptionRef option = CreatePPDUIOption(ppd, road.option, nullptr);
        ASSERT_TRUE(option) << road.option;
        // An option without choices would let the inner loop pass without checking anything.
        ASSERT_GT(PPDUIOptionGetItemCount(option.get()), 0) << road.option;
        for (int32_t i = 0; i < PPDUIOptionGetItemCount(option.get()); ++i) {
            std::string choice = *PPDUIOptionIndexToKey(option.get(), i).asString();
            if (choice == "Off" && std::string(road.option) == "FrontCoverOption") continue;  // no cover kind
            // Some routes leave their choice in the list's options or in the trays. These are
            // reset before each choice, or a later route could pass on the value of an earlier
            // one. Ticket and rows need no reset, since every route assigns them.
            in.listPunchOption.clear();
            in.listStapleOption.clear();
            trays = PagewiseTrays();
            road.place(choice);
            Write();
            EXPECT_NE(Get(road.key), "NOSET") << road.option << " " << choice << " in " << road.key;
            EXPECT_NE(Get(road.key), "<none>") << road.option << " " << choice << " in " << road.key;
        }
    }
}

}  // namespace
