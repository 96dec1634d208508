/*
 * Checks how customisation dictionaries become the PS and PJL rule tables. Most tests build a
 * document in memory from the small helpers, run it through load and inspect the resulting
 * PsPjlTables. The last two go through paths instead: missing and truncated input must give -1,
 * and the model folder named by ZR_MODEL_FOLDER must load, so that folder has to be in place when
 * the tests run.
 */
#include "filter/CustomizeTables.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "cf/PropertyList.h"
#include "zr_paths.h"

using cf::Value;

namespace {

Value str(const char* s) { return Value::string(s); }
Value arr(std::initializer_list<Value> v) { return Value::array(v); }

// Carries no PS_DSC key, so a test that needs a PS rule with a feature keyword builds its
// dictionary by hand.
Value rule(const char* type, int serial, Value syntax) {
    return Value::dictionary({{"PDL_Type", str(type)}, {"Serial", Value::integer(serial)}, {"Syntax", syntax}});
}
// The Argument array is empty but present on purpose: an item with no Argument key at all is
// loaded without a template.
Value oneItem(const char* templ) {
    return arr({Value::dictionary({{"Value", str("")}, {"String", str(templ)}, {"Argument", arr({})}})});
}

// A failed load is recorded but doesn't stop the test, which goes on with whatever the tables then
// hold.
PsPjlTables load(const Value& doc) {
    PsPjlTables t;
    EXPECT_EQ(ossFilterCreatePsPjlTablesFromDictionary(&t, doc), 0);
    return t;
}

}  // namespace

TEST(CustomizeTables, ReserveNamesTheGroupsInOrder) {
    Value doc = Value::dictionary({
        {"PDL_Compornents", Value::dictionary({
            {"GENERAL", Value::dictionary({{"G1", rule("PJL", 3, oneItem("g"))}})},
            {"Output", Value::dictionary({{"O1", rule("PJL", 1, oneItem("o"))}, {"O2", rule("pjl", 1, oneItem("x"))}})},
            {"Late", Value::dictionary({{"L1", rule("PJL", 1, oneItem("l"))}})},
        })},
        {"Reserve", Value::dictionary({
            {"PDEName", arr({str("GENERAL"), str("Output"), str("NoNames"), str("Late")})},
            {"JobTicketName", Value::dictionary({
                {"GENERAL", arr({str("G1")})}, {"Output", arr({str("O1"), str("O2")})}, {"Late", arr({str("L1")})},
            })},
        })},
    });
    PsPjlTables t = load(doc);
    // "NoNames" has no option list: the walk ends there, and "Late" is not loaded.
    ASSERT_EQ(t.pjlCount(), 2);
    // O2 is listed in Reserve but has its type in lower case, and it lands in neither table: the
    // type has to match exactly.
    EXPECT_EQ(t.psCount(), 0);
    EXPECT_EQ(t.pjlEntries[0].optionName, "G1");
    EXPECT_EQ(t.pjlEntries[0].serial, 3);
    EXPECT_EQ(t.pjlEntries[1].optionName, "O1");
    // The document has no PJLEmbedEnable key, so this is the default.
    EXPECT_TRUE(t.embedEnable);
}

// With no Reserve group to name the options, NotListed is passed over although its rule is well
// formed and sits beside Offset.
TEST(CustomizeTables, WithoutReserveOnlyTheBuiltInGroupsCount) {
    Value ps = Value::dictionary({{"PDL_Type", str("PS")}, {"PS_DSC", str("ZRDuplex")}, {"Syntax", oneItem("d")}});
    Value doc = Value::dictionary({
        {"PDL_Compornents", Value::dictionary({
            {"Output", Value::dictionary({{"Offset", rule("PJL", 0, oneItem("o"))}, {"NotListed", rule("PJL", 0, oneItem("n"))}})},
            {"Pagewise", Value::dictionary({{"PP-Enable_30", rule("PJL", 0, oneItem("p"))}})},
            {"Finishing", Value::dictionary({{"Chapter", ps}})},
        })},
        {"JobTicketEncodeType", arr({str("A"), Value::integer(3), str("B")})},
        {"PJLEmbedEnable", Value::boolean(false)},
    });
    PsPjlTables t = load(doc);
    ASSERT_EQ(t.pjlCount(), 2);
    EXPECT_EQ(t.pjlEntries[0].optionName, "Offset");
    EXPECT_EQ(t.pjlEntries[1].optionName, "PP-Enable_30");
    ASSERT_EQ(t.psCount(), 1);
    EXPECT_EQ(t.psEntries[0].featureKeyword, "ZRDuplex");
    // An entry that isn't a string becomes an empty name instead of being dropped, so "B" keeps
    // index 2.
    EXPECT_EQ(t.encodeNames, (std::vector<std::string>{"A", "", "B"}));
    EXPECT_TRUE(t.desNames.empty());
    EXPECT_FALSE(t.embedEnable);
}

TEST(CustomizeTables, SyntaxItemsKeepTheirForm) {
    Value syntax = arr({
        Value::dictionary({{"Value", str("a")}, {"String", str("no arguments key")}}),
        Value::dictionary({{"Value", str("b")}, {"String", str("%1 %2")}, {"Argument", arr({str("X"), str("Y")})}}),
        Value::dictionary({{"Value", str("c")}, {"Complex", arr({Value::dictionary({
            {"Item", str("Other")}, {"Value", str("v")}, {"String", str("cx %1")}, {"Argument", arr({str("Z")})}})})}}),
        str("not a dictionary"),
        Value::dictionary({{"Value", str(std::string(1025, 'v').c_str())}, {"Argument", arr({})},
                           {"String", str(std::string(2048, 't').c_str())}}),
    });
    Value doc = Value::dictionary({{"PDL_Compornents", Value::dictionary({{"Output", Value::dictionary({
        {"Offset", rule("PJL", 7, syntax)}})}})}});
    PsPjlTables t = load(doc);
    ASSERT_EQ(t.pjlCount(), 1);
    const PdlEntry& e = t.pjlEntries[0];
    // The plain string among the items counts too and is kept as an empty item, so the items after
    // it keep their places.
    EXPECT_EQ(e.syntaxCount, 5);
    ASSERT_EQ(e.items.size(), 5u);
    // This item does have a String, but without an Argument key it isn't taken as a template.
    EXPECT_FALSE(e.items[0].hasTemplate);
    EXPECT_EQ(e.items[1].count, 2);
    EXPECT_EQ(e.items[1].templ, "%1 %2");
    ASSERT_EQ(e.items[2].complexItems.size(), 1u);
    EXPECT_EQ(e.items[2].count, 1);
    EXPECT_EQ(e.items[2].complexItems[0].item, "Other");
    EXPECT_EQ(e.items[2].complexItems[0].arguments, (std::vector<std::string>{"Z"}));
    EXPECT_EQ(e.items[3].value, "");
    // Texts too long for their fields are left empty.
    EXPECT_EQ(e.items[4].value, "");
    // The item itself survives; only its value of 1025 characters and its template of 2048 are
    // lost.
    EXPECT_EQ(e.items[4].templ, "");
}

TEST(CustomizeTables, MissingFileOrRulesGroupLoadsNothing) {
    PsPjlTables t;
    EXPECT_EQ(ossFilterCreatePsPjlTablesFromPath(&t, "/nonexistent/FilterCustomize.plist"), -1);
    // A dictionary with Reserve alone isn't enough: PDL_Compornents must be there.
    EXPECT_EQ(ossFilterCreatePsPjlTablesFromDictionary(&t, Value::dictionary({{"Reserve", Value::dictionary({})}})), -1);
    EXPECT_EQ(ossFilterCreatePsPjlTables(&t, ""), -1);
    // The same tables went through all three failed calls and must still be empty.
    EXPECT_EQ(t.pjlCount() + t.psCount(), 0);

    char tmpl[] = "/tmp/customize_XXXXXX";
    // mkstemp replaces the X's in tmpl with the name it chose, so tmpl must be a writable array.
    // The descriptor isn't needed, since the file is written and read by name.
    int fd = mkstemp(tmpl);
    close(fd);
    // The XML stops with its elements still open. The temporary stream closes at the end of this
    // statement, so the bytes are in the file before the loader opens it.
    std::ofstream(tmpl) << "<?xml version=\"1.0\"?><plist><dict><key>PDL_Compornents</key><dict>";
    EXPECT_EQ(ossFilterCreatePsPjlTablesFromPath(&t, tmpl), -1);
    unlink(tmpl);
}

TEST(CustomizeTables, TheInstalledFileLoads) {
    PsPjlTables t;
    ASSERT_EQ(ossFilterCreatePsPjlTables(&t, ZR_MODEL_FOLDER), 0);
    EXPECT_GT(t.pjlCount(), 0);
    EXPECT_GT(t.psCount(), 0);
    EXPECT_FALSE(MyEntryPListCreateCustomDictionary(ZR_MODEL_FOLDER, "PDL_Compornents").isNull());
    EXPECT_TRUE(MyEntryPListCreateCustomDictionary(ZR_MODEL_FOLDER, "NoSuchKey").isNull());
    // Freeing must also reset the tables, so that the count reads 0 afterwards and not the old
    // number.
    ossFilterFreePsPjlTables(&t);
    EXPECT_EQ(t.pjlCount(), 0);
}
