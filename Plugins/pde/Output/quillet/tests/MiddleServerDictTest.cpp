/*
 * Checks the conversion between the fixed-size _MiddleServerSetting record and its property-list
 * dictionary, in both directions. A record is filled by hand or by sampleRecord, toDict and
 * fromDict run the two converters and expect success, and the tests then look at dictionary keys
 * and values or at the bytes of the record that came back. One test also takes the dictionary
 * through a file on disk and lets Python read it as an independent witness. Others feed in counts,
 * numbers and texts that do not fit, to pin down what is clamped, cut, skipped or left alone. The
 * byte comparisons work because both sides start from the same initial state.
 */
#include "quillet/QLTMiddleServerDict.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "cf/PropertyList.h"
#include "quillet/QLTText.h"
#include "testsupport/Process.h"

namespace fs = std::filesystem;
using cf::Value;

namespace {

// A screen with one control of every stored kind, each filling only its own part.
std::unique_ptr<_MiddleServerSetting> sampleRecord() {
    auto r = QLTCreateMiddleServerSetting();
    QLTCopyText(r->Language, "ja");
    _ControlList& l = r->ControlList;
    // Has to match the length of types below: the count decides how many controls reach the
    // dictionary, so a smaller one would leave the last kinds untested.
    l.ArraySize = 8;
    // Kind 7 is missing on purpose of the byte comparison: ControlsKeepTheirKindsOnly shows that
    // its part is not written to the dictionary, so a filled one would come back different.
    const uint8_t types[] = {1, 2, 3, 4, 5, 6, 9, 10};
    for (int i = 0; i < 8; ++i) {
        _Control& c = l.Control[i];
        c.Type = types[i];
        // Gives 200 to 207, above the signed 8-bit maximum of 127, so a conversion that treated
        // the byte as signed would turn 200 into -56 and fail the comparison.
        c.Name = static_cast<uint8_t>(200 + i);
        // The í takes two bytes in UTF-8, so this text also tests that non-ASCII names pass
        // through the dictionary and the file.
        QLTCopyText(c.CustomName, "Título " + std::to_string(i));
        // The characters <, & and > have to be escaped in an XML property list; they show that the
        // text comes back as it went in.
        QLTCopyText(c.Message, "message <&> " + std::to_string(i));
        QLTCopyText(c.Id, "id" + std::to_string(i));
        c.UsageType = 1;
        c.EditType = 2;
    }
    _StringControl& s = l.Control[0].StringControl;
    QLTCopyText(s.Value, "bob");
    s.DisplayType = 2;
    s.KeyBoardType = 3;
    s.Min = 1;
    s.Max = 255;
    _NumericControl& n = l.Control[1].NumericControl;
    n.Value = -42;
    n.DisplayType = 1;
    n.InputType = 4;
    // The field can hold 64-bit values, but the dictionary clamps to 32 bits. These two limits are
    // therefore the widest values that still return unchanged.
    n.Min = INT32_MIN;
    n.Max = INT32_MAX;
    _ToggleControl& t = l.Control[2].ToggleControl;
    // Of the true values, 1 is the one that survives a round trip, as the dictionary keeps just a
    // boolean and gives it back as 0 or 1.
    t.Value = 1;
    QLTCopyText(t.TrueButtonName, "Yes");
    QLTCopyText(t.FalseButtonName, "No");
    _DateAndTimeControl& d = l.Control[3].DateAndTimeControl;
    d.Value.Year = 2024;
    // Date parts are text in the record but integers in the dictionary. They are written without
    // leading zeros because the integer 7 cannot tell "07" from "7", and the bytes would then
    // differ.
    QLTCopyText(d.Value.Month, "7");
    QLTCopyText(d.Value.Day, "31");
    QLTCopyText(d.Value.Hour, "0");
    QLTCopyText(d.Value.Minute, "59");
    // Hour and minute of the zone each carry their own sign, so both must come through as negative
    // integers.
    QLTCopyText(d.Value.TimeZone.Hour, "-3");
    QLTCopyText(d.Value.TimeZone.Minute, "-30");
    d.DisplayType = 4;
    d.DefaultType = 2;
    QLTCopyText(l.Control[4].TextControl.Value, "Read me");
    _StaticSelectionControl& sel = l.Control[5].StaticSelectionControl;
    QLTCopyText(sel.Value, "s1");
    sel.ListType = 1;
    sel.SelectionList.ArraySize = 2;
    QLTCopyText(sel.SelectionList.Selection[0].Id, "s0");
    QLTCopyText(sel.SelectionList.Selection[0].Name, "Zero");
    QLTCopyText(sel.SelectionList.Selection[1].Id, "s1");
    QLTCopyText(sel.SelectionList.Selection[1].Name, "One");
    _StringSelectionControl& ss = l.Control[6].StringSelectionControl;
    QLTCopyText(ss.Value, "typed");
    ss.ListType = 3;
    QLTCopyText(ss.ListButton.Id, "lb");
    QLTCopyText(ss.ListButton.Name, "List");
    ss.KeyBoardType = 5;
    ss.Min = 1;
    ss.Max = 20;
    _SearchStringControl& search = l.Control[7].SearchStringControl;
    QLTCopyText(search.Value, "find");
    search.ListType = 4;
    QLTCopyText(search.ListButton.Id, "sb");
    QLTCopyText(search.ListButton.Name, "Search");
    search.Max = 30;

    _Screen& scr = r->Screen;
    QLTCopyText(scr.Id, "scr");
    QLTCopyText(scr.Message, "Log in");
    scr.Type = 2;
    scr.LinkButtonList.ArraySize = 3;
    // Three buttons fill the list up to its limit, which
    // CountsFromTheRecordAreClampedBeforeTheWalk shows to be 3. The mixed values reveal an entry
    // that lands on the wrong button.
    const uint8_t entries[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        QLTCopyText(scr.LinkButtonList.LinkButton[i].Id, "b" + std::to_string(i));
        QLTCopyText(scr.LinkButtonList.LinkButton[i].Name, "Button " + std::to_string(i));
        scr.LinkButtonList.LinkButton[i].Entry = entries[i];
    }
    QLTCopyText(scr.Authentication.Title, "Server login");
    QLTCopyText(scr.Authentication.ExtensionSetting.Id, "ext");
    scr.Authentication.ExtensionSetting.Type = 7;
    QLTCopyText(scr.Authentication.ExtensionSetting.Name, "Extension");
    return r;
}

// The expectations are non-fatal, so after a failed conversion the caller still gets d and goes
// on; its later checks then fail as well.
Value toDict(const _MiddleServerSetting& r) {
    Value d;
    EXPECT_EQ(MyQLTConvertDataToDict(&r, &d), 0);
    EXPECT_TRUE(d.is(cf::Type::Dictionary));
    return d;
}

// Converts into a newly created record, so a field that differs from its initial state can only
// have come from the dictionary.
std::unique_ptr<_MiddleServerSetting> fromDict(const Value& d) {
    auto r = QLTCreateMiddleServerSetting();
    EXPECT_EQ(MyQLTConvertDictToData(d, r.get()), 0);
    return r;
}

// A value that is not a dictionary gives an empty set, so the comparison in the test fails cleanly
// instead of following a null pointer.
std::set<std::string> keysOf(const Value& d) {
    std::set<std::string> keys;
    if (const cf::Dictionary* entries = d.asDictionary()) {
        for (const auto& [k, v] : *entries) keys.insert(k);
    }
    return keys;
}

class ScreenFiles : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return (dir / name).string(); }
    // Runs cmd through the shell and returns its standard output. The exit status is not looked
    // at: a command that fails shows up as an output that does not match.
    static std::string run(const std::string& cmd) {
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        // fgets takes at most 511 characters at a time, so a longer line is pieced together over
        // several passes.
        char buf[512];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        if (p) pclose(p);
        return out;
    }
    // Must stay declared before dir. Members are initialised in the order of declaration, and dir
    // reads its path from this one.
    testsupport::TempDir folder;
    fs::path dir = folder.path();
};

TEST_F(ScreenFiles, RecordSurvivesTheSettingsFileWhole) {
    auto original = sampleRecord();
    // The screen form sits one level down, under its own key, and both readers below have to go
    // through that key.
    Value admin = Value::dictionary({{"IntermediateData", toDict(*original)}});
    ASSERT_EQ(cf::writePropertyList(file("admin.plist"), admin), 0);

    Value read = cf::readDictionary(file("admin.plist"));
    auto back = fromDict(read.get("IntermediateData"));
    // Compares the whole struct, including unused controls and the bytes after each terminator. A
    // converter that left anything behind in those places would fail here even if the texts looked
    // equal.
    EXPECT_EQ(memcmp(back.get(), original.get(), sizeof *original), 0);

    // A second reader sees the same form.
    std::string py = run(
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'))['IntermediateData']; "
        "c=d['controlList']['control']; s=d['screen']; "
        "print(d['language'], d['controlList']['arraySize'], len(c), c[0]['customName'], c[0]['stringControl']['max'], "
        "c[1]['numericControl']['min'], c[2]['toggleControl']['value'], c[3]['dateAndTimeControl']['value']['month'], "
        "c[3]['dateAndTimeControl']['value']['timeZone']['minute'], c[5]['staticSelectionControl']['selectionList']"
        "['selection'][1]['name'], [b['entry'] for b in s['linkButtonList']['linkButton']], "
        "s['authentication']['extensionSetting']['name'])\" " +
        file("admin.plist"));
    // Python prints the toggle as True because it is stored as a boolean, while the button entries
    // print as 0 and 1 because they are stored as integers. The final newline comes from print.
    EXPECT_EQ(py, "ja 8 8 Título 0 255 -2147483648 True 7 -30 One [0, 1, 0] Extension\n");
}

TEST(ScreenDictionary, ControlsKeepTheirKindsOnly) {
    auto r = QLTCreateMiddleServerSetting();
    r->ControlList.ArraySize = 3;
    r->ControlList.Control[0].Type = 1;
    r->ControlList.Control[1].Type = 4;
    QLTCopyText(r->ControlList.Control[1].DateAndTimeControl.Value.Month, "7");
    r->ControlList.Control[2].Type = 7;
    // Set so that line of the record is not in its initial state: the count of 1 must be gone
    // after the round trip, which proves that this part was not carried over.
    r->ControlList.Control[2].StaticMultipleSelectionControl.ValueList.ArraySize = 1;

    Value d = toDict(*r);
    EXPECT_EQ(keysOf(d), (std::set<std::string>{"language", "controlList", "screen"}));
    Value controls = d.get("controlList").get("control");
    ASSERT_EQ(controls.count(), 3u);
    // These keys are written for each control whatever its type; a part with the settings of the
    // kind comes on top, if that kind has one.
    const std::set<std::string> common = {"name", "customName", "message", "id", "usageType", "editType", "type"};
    std::set<std::string> withString = common;
    withString.insert("stringControl");
    EXPECT_EQ(keysOf(controls.at(0)), withString);
    EXPECT_EQ(keysOf(controls.at(2)), common);
    Value month = controls.at(1).get("dateAndTimeControl").get("value").get("month");
    // The record's text "7" has become a number, and the way back below must turn it into text
    // again.
    EXPECT_EQ(month, Value::integer(7));

    auto back = fromDict(d);
    EXPECT_STREQ(back->ControlList.Control[1].DateAndTimeControl.Value.Month, "7");
    // The dictionary had no part for kind 7, so the new record keeps its initial count of 0
    // instead of the original 1.
    EXPECT_EQ(back->ControlList.Control[2].StaticMultipleSelectionControl.ValueList.ArraySize, 0);
}

TEST(ScreenDictionary, ToggleTwoIsFalseAndNumbersAreClampedNotWrapped) {
    auto r = QLTCreateMiddleServerSetting();
    r->ControlList.ArraySize = 2;
    r->ControlList.Control[0].Type = 3;
    // The value 2 is stored as false, not as "anything but zero is true". It cannot be recovered:
    // the way back gives 0.
    r->ControlList.Control[0].ToggleControl.Value = 2;
    r->ControlList.Control[1].Type = 2;
    r->ControlList.Control[1].NumericControl.Value = (1LL << 40) + 5;  // would wrap to 5
    // The low 32 bits of this number are all zero, so plain truncation would give 0 instead of
    // INT32_MIN.
    r->ControlList.Control[1].NumericControl.Min = -(1LL << 40);
    // Truncated to 32 bits this would be -1; clamping gives INT32_MAX.
    r->ControlList.Control[1].NumericControl.Max = INT64_MAX;
    Value d = toDict(*r);
    Value controls = d.get("controlList").get("control");
    EXPECT_EQ(controls.at(0).get("toggleControl").get("value"), Value::boolean(false));
    Value numeric = controls.at(1).get("numericControl");
    EXPECT_EQ(numeric.get("value"), Value::integer(INT32_MAX));
    EXPECT_EQ(numeric.get("min"), Value::integer(INT32_MIN));
    EXPECT_EQ(numeric.get("max"), Value::integer(INT32_MAX));

    auto back = fromDict(d);
    EXPECT_EQ(back->ControlList.Control[0].ToggleControl.Value, 0);
    // Clamping loses the original for good: (1LL << 40) + 5 comes back as 2147483647.
    EXPECT_EQ(back->ControlList.Control[1].NumericControl.Value, INT32_MAX);
}

TEST(ScreenDictionary, CountsFromTheRecordAreClampedBeforeTheWalk) {
    auto r = QLTCreateMiddleServerSetting();
    // Read as signed, the count would mean no controls. The converter takes it as unsigned, and
    // 65535 is then cut to 100.
    r->ControlList.ArraySize = -1;  // 65535 as the device counts
    r->ControlList.Control[0].Type = 6;
    // The inner lists have limits of their own: 200 becomes 20 here, and 250 link buttons become 3
    // below.
    r->ControlList.Control[0].StaticSelectionControl.SelectionList.ArraySize = 200;
    r->Screen.LinkButtonList.ArraySize = 250;
    Value d = toDict(*r);
    EXPECT_EQ(d.get("controlList").get("arraySize"), Value::integer(100));
    // The stated count and the number of entries actually written are checked separately, since
    // they have to agree for a reader that trusts either one.
    EXPECT_EQ(d.get("controlList").get("control").count(), 100u);
    Value list = d.get("controlList").get("control").at(0).get("staticSelectionControl").get("selectionList");
    EXPECT_EQ(list.get("arraySize"), Value::integer(20));
    EXPECT_EQ(list.get("selection").count(), 20u);
    EXPECT_EQ(d.get("screen").get("linkButtonList").get("linkButton").count(), 3u);
}

TEST(ScreenDictionary, HostileSettingsFileGivesABoundedRecord) {
    // Claims 5000 controls but holds three entries, of which the middle one is not even a
    // dictionary.
    Value hugeList = Value::dictionary({
        {"arraySize", Value::integer(5000)},
        {"control", Value::array({
                        Value::dictionary({{"type", Value::integer(6)},
                                           {"name", Value::integer(300)},
                                           {"usageType", Value::integer(-5)},
                                           {"customName", Value::string(std::string(40, 'x'))},
                                           {"id", Value::string("caf\xC3\xA9")},
                                           {"staticSelectionControl",
                                            Value::dictionary({{"selectionList",
                                                                Value::dictionary({{"arraySize", Value::integer(300)},
                                                                                   {"selection", Value::string("no")}})}})}}),
                        Value::string("not a control"),
                        Value::dictionary({{"type", Value::integer(2)},
                                           {"numericControl",
                                            Value::dictionary({{"value", Value::integer(1LL << 40)},
                                                               {"min", Value::real(-1e300)}})}}),
                    })},
    });
    std::string jp;
    for (int i = 0; i < 20; ++i) jp += "\xE6\x97\xA5";  // 60 bytes of three-byte characters
    Value d = Value::dictionary({
        {"language", Value::integer(5)},  // mistyped: left as it was
        {"controlList", hugeList},
        {"screen", Value::dictionary({{"message", Value::string(jp)},
                                      {"linkButtonList", Value::dictionary({{"arraySize", Value::integer(-7)}})},
                                      {"authentication", Value::string("wrong type")}})},
    });
    auto r = fromDict(d);
    // An integer is not accepted as a language, and the field keeps the empty text of a new
    // record.
    EXPECT_STREQ(r->Language, "");
    // The count comes from arraySize, cut from 5000 to 100, and not from the three entries that
    // are present.
    EXPECT_EQ(r->ControlList.ArraySize, 100);
    const _Control& c = r->ControlList.Control[0];
    EXPECT_EQ(c.Type, 6);
    // Numbers for one-byte fields stop at the ends of the range: 300 becomes 255, and -5 becomes 0
    // in the next check. Wrapping would give 44 and 251.
    EXPECT_EQ(c.Name, 255);
    EXPECT_EQ(c.UsageType, 0);
    // Of the 40 characters 31 are kept, which leaves room for the terminator.
    EXPECT_EQ(std::string(c.CustomName), std::string(31, 'x'));
    EXPECT_STREQ(c.Id, "");  // identifiers are ASCII
    // The selection array was a plain text and is skipped, yet the count beside it is still taken
    // and cut from 300 to 20.
    EXPECT_EQ(c.StaticSelectionControl.SelectionList.ArraySize, 20);
    // The unusable second entry does not shift the ones after it: the third entry lands in
    // Control[2].
    EXPECT_EQ(r->ControlList.Control[2].NumericControl.Value, INT32_MAX);
    // A real number far outside the integer range is clamped too, before it is turned into an
    // integer.
    EXPECT_EQ(r->ControlList.Control[2].NumericControl.Min, INT32_MIN);
    // The 20 characters take 60 bytes and fit this field, so nothing is cut. The same text is too
    // long for the button name below.
    EXPECT_EQ(strlen(r->Screen.Message), 60u);
    // In this direction a negative count means an empty list, unlike the record's -1, which counts
    // as 65535.
    EXPECT_EQ(r->Screen.LinkButtonList.ArraySize, 0);

    // A long text cut to a short field keeps whole characters.
    Value shortField = Value::dictionary({{"screen", Value::dictionary({{"linkButtonList", Value::dictionary({
        {"arraySize", Value::integer(1)},
        {"linkButton", Value::array({Value::dictionary({{"name", Value::string(jp)}})})}})}})}});
    // Assigning to r frees the record that c refers to, so c must not be used from here on.
    r = fromDict(shortField);
    // Thirty bytes are ten whole characters. One byte more would be the first third of the
    // eleventh, which is not valid UTF-8.
    EXPECT_EQ(std::string(r->Screen.LinkButtonList.LinkButton[0].Name), jp.substr(0, 30));
}

TEST(ScreenDictionary, ExtensionSettingAndMissingKeys) {
    auto r = sampleRecord();
    auto back = fromDict(toDict(*r));
    EXPECT_STREQ(back->Screen.Authentication.ExtensionSetting.Id, "ext");
    EXPECT_STREQ(back->Screen.Authentication.ExtensionSetting.Name, "Extension");

    // Missing keys leave the fields as they were.
    auto kept = sampleRecord();
    EXPECT_EQ(MyQLTConvertDictToData(Value::dictionary({}), kept.get()), 0);
    // An empty dictionary is a success that changes nothing, so the record still equals a second
    // one built in the same way.
    EXPECT_EQ(memcmp(kept.get(), r.get(), sizeof *r), 0);

    // Anything other than a dictionary is refused with -1, as is a null record or a null target in
    // either direction.
    EXPECT_EQ(MyQLTConvertDictToData(Value(), kept.get()), -1);
    EXPECT_EQ(MyQLTConvertDictToData(Value::array({}), kept.get()), -1);
    EXPECT_EQ(MyQLTConvertDictToData(Value::dictionary({}), nullptr), -1);
    Value out;
    EXPECT_EQ(MyQLTConvertDataToDict(nullptr, &out), -1);
    EXPECT_EQ(MyQLTConvertDataToDict(r.get(), nullptr), -1);
}

TEST(ScreenDictionary, TextsThatCannotBeStoredAreLeftOut) {
    auto r = QLTCreateMiddleServerSetting();
    // 0xC3 opens a two-byte character, but "(" cannot be its second byte. The length of 6 includes
    // the terminator.
    memcpy(r->Language, "\xC3(bad", 6);             // not UTF-8
    memset(r->Screen.Id, 'A', sizeof r->Screen.Id);  // no terminator: read within the field
    r->ControlList.ArraySize = 1;
    // This is a valid é in UTF-8, so it is refused because identifiers have to be ASCII and not
    // because it is malformed.
    memcpy(r->ControlList.Control[0].Id, "\xC3\xA9", 3);  // not ASCII
    Value d = toDict(*r);
    EXPECT_TRUE(d.get("language").isNull());
    // All 16 bytes of the field are used and none is a terminator; the text must end at the
    // field's size and not run on into the next field.
    EXPECT_EQ(*d.get("screen").get("id").asString(), std::string(16, 'A'));
    Value control = d.get("controlList").get("control").at(0);
    EXPECT_TRUE(control.get("id").isNull());
    // The message was never filled, yet its key is present. An empty text is stored, and only an
    // unusable one is left out.
    EXPECT_FALSE(control.get("message").isNull());
}

TEST(ScreenDictionary, ValueHelperStoresByKindAndNumberType) {
    cf::MutableDictionary d;
    const int8_t minusOne = -1;
    const uint8_t full = 255;
    const int16_t year = -2;
    const int64_t big = INT64_MIN;
    stMySetDictionary(d, "s8", &minusOne, 1, kQLTDictNumber, kQLTNumberSInt8);
    // The same byte as for "s8", 0xFF, read as unsigned: the number type decides between -1 and
    // 255.
    stMySetDictionary(d, "u8", &minusOne, 1, kQLTDictNumber, kQLTNumberUInt8);
    stMySetDictionary(d, "full", &full, 1, kQLTDictNumber, kQLTNumberUInt8);
    stMySetDictionary(d, "s16", &year, 2, kQLTDictNumber, kQLTNumberSInt16);
    stMySetDictionary(d, "s64", &big, 8, kQLTDictNumber, kQLTNumberSInt64);
    // The type needs eight bytes and the given size is one, so the key is left out instead of
    // reading beyond the variable.
    stMySetDictionary(d, "short", &full, 1, kQLTDictNumber, kQLTNumberSInt64);  // field too small
    // Kind 2 here and encoding 9 on the next line are not accepted, and the call then adds no key.
    stMySetDictionary(d, "kind", "text", 5, 2, kQLTEncodingUTF8);
    stMySetDictionary(d, "enc", "text", 5, kQLTDictText, 9);
    // The size of 5 counts the four letters and the terminator.
    stMySetDictionary(d, "text", "text", 5, kQLTDictText, kQLTEncodingASCII);
    EXPECT_EQ(d.get("s8"), Value::integer(-1));
    EXPECT_EQ(d.get("u8"), Value::integer(255));
    EXPECT_EQ(d.get("full"), Value::integer(255));
    EXPECT_EQ(d.get("s16"), Value::integer(-2));
    // A 64-bit value is clamped to the 32-bit range in this helper as well.
    EXPECT_EQ(d.get("s64"), Value::integer(INT32_MIN));
    // "short", "kind" and "enc" are missing, and the entries around them are not disturbed.
    EXPECT_EQ(keysOf(d.build()), (std::set<std::string>{"s8", "u8", "full", "s16", "s64", "text"}));
}

TEST(ScreenDictionary, MultipleSelectionFormRoundTripsByItsFieldSize) {
    // Calls the helpers for this part directly, because the conversion of a whole record leaves
    // the part of kind 7 out.
    _StaticMultipleSelectionControl s;
    // Clears padding and unused entries as well; otherwise the final memcmp would compare
    // undefined bytes.
    memset(&s, 0, sizeof s);
    s.ValueList.ArraySize = 40;  // beyond the 16 values
    // Each value gets a letter of its own, "a" to "p", and 31 characters, so a wrong step between
    // values or a lost last character shows.
    for (int i = 0; i < kQLTMaxValues; ++i) QLTCopyText(s.ValueList.Value[i], std::string(31, char('a' + i)));
    s.ListType = 2;
    s.SelectionList.ArraySize = 1;
    QLTCopyText(s.SelectionList.Selection[0].Id, "m1");
    cf::MutableDictionary control;
    MySetQLTControlStaticMultiSelectionToDict(control, s);
    Value form = control.build().get("staticMultipleSelectionControl");
    EXPECT_EQ(form.get("valueList").get("arraySize"), Value::integer(16));
    EXPECT_EQ(form.get("valueList").get("value").count(), 16u);

    _StaticMultipleSelectionControl back;
    memset(&back, 0, sizeof back);
    MyGetQLTControlStaticMultiSelectionToDict(control.build(), back);
    // The form was written with 16 instead of 40, so the original needs the same correction before
    // the bytes can match.
    s.ValueList.ArraySize = 16;
    EXPECT_EQ(memcmp(&back, &s, sizeof s), 0);
}

}  // namespace
