// The image-shift arithmetic: displayed and stored amounts in millimetres
// and inches, the signed form with the back-side mirror rules, the range
// texts and the checks of a typed amount.
#include <gtest/gtest.h>

#include "finishing/Finishing.h"
#include "finishing/ImageShiftValues.h"
#include "TestSupport.h"
#include "UserLocale.h"
#include "pde/SettingsFiles.h"
#include "zr_paths.h"

using namespace pdetest;
using finishingtest::UserLocale;

namespace {

// Drives the image-shift helpers with tables of literal cases, mostly one row per rule, and
// compares the text or flag that comes back. An amount is typed in the unit of the user's locale
// and stored as text in tenths of a millimetre, so 12.5 mm is "125". The mirror cases share state
// between two places: the rules are loaded into a BackAutoSettings, while the binding and the
// BackAutoSetup switch come from the open session. That is why a session is opened before those
// checks. Unit, rounding and decimal comma follow the environment, which UserLocale changes only
// while it is in scope.
const std::string kStrings = ZR_SOURCE_DIR "/Plugins/pde/Finishing/bundle/Resources/en.lproj/";

// A null value, or one that is not a string, becomes "<null>", so a failed conversion shows up as
// a readable mismatch instead of a null dereference.
std::string text(const cf::Value& v) { return v.asString() ? *v.asString() : "<null>"; }

// Builds one entry of a rule array: the binding it applies to and whether that binding mirrors the
// back side.
cf::Value rule(const char* key, bool reverse) {
    return cf::Value::dictionary({{"Key", Str(key)}, {"Reverse", cf::Value::boolean(reverse)}});
}

// The "Finishing" section of the custom information with these rule arrays (null: absent).
cf::Value section(const cf::Value& ud, const cf::Value& lr) {
    // BindingKey holds the name of the print setting to look up, not a binding itself. With
    // "Binding" here, the tests choose the actual binding by setting "Binding" in the print
    // settings. A null array is left out of the dictionary, which makes the key absent rather than
    // present with a null value.
    cf::MutableDictionary rules;
    rules.set("BindingKey", Str("Binding"));
    if (!ud.isNull()) rules.set("UDShift", ud);
    if (!lr.isNull()) rules.set("LRShift", lr);
    return cf::Value::dictionary({{"BackAutoReverseSetting", rules.build()}});
}

// Supplies the bundle's own English strings to every test here, so the expected alerts and labels
// below are the shipped wording. Changing that wording in the strings files means changing these
// expectations too.
class ImageShiftValues : public SessionTest {
protected:
    void SetUp() override {
        WriteStrings("en", "Core", pde::ReadPropertyListNoFollow(kStrings + "Core.strings"));
        WriteStrings("en", "Localizable", pde::ReadPropertyListNoFollow(kStrings + "Localizable.strings"));
    }
    // Opens the session on print settings made only of string values, the form in which this test
    // passes its binding.
    void OpenWith(std::initializer_list<std::pair<const char*, const char*>> settings) {
        cf::MutableDictionary d;
        for (const auto& [k, v] : settings) d.set(k, Str(v));
        Open(d.build());
    }
};

// Checks the round trip. In inches one unit is 254 tenths of a millimetre: 0.25 gives 63.5, stored
// as 64, and 64 / 254 is 0.252, shown again as 0.25. In millimetres 12.5 times 10 is 125 and comes
// back unchanged.
TEST_F(ImageShiftValues, DisplayedToStoredAndBack) {
    struct Case {
        const char* locale;
        const char* shown;
        const char* direction;  // null: sign-less
        const char* stored;
        // Differs from the typed text where the round trip changes it: "3.0" with "Up" comes back
        // as "-3.0", because the direction survives only as the sign, and "0.04" mm is less than
        // half a tenth, so it comes back as "0.0".
        const char* shownAgain;
    };
    const Case cases[] = {
        {"C", "12.5", nullptr, "125", "12.5"},
        {"C", "3.0", "Down", "30", "3.0"},
        {"C", "3.0", "Up", "-30", "-3.0"},
        {"C", "3.0", "Left", "-30", "-3.0"},
        {"C", "0", "Up", "0", "0.0"},  // never "-0"
        {"C", "0.04", "Up", "0", "0.0"},
        {"C", "7mm", nullptr, "70", "7.0"},  // the leading number
        {"C", "abc", nullptr, "0", "0.0"},
        {"en_US.UTF-8", "0.50", nullptr, "127", "0.50"},
        {"en_US.UTF-8", "0.01", nullptr, "3", "0.01"},
        {"en_US.UTF-8", "0.25", nullptr, "64", "0.25"},  // 63.5 tenths round up
        {"en_US.UTF-8", "0.25", "Left", "-64", "-0.25"},
        {"en_US.UTF-8", "1.25", "Right", "318", "1.25"},
        {"de_DE.UTF-8", "12,5", nullptr, "125", "12.5"},  // the locale's decimal comma
        {"de_DE.UTF-8", "12.5", nullptr, "125", "12.5"},
    };
    for (const Case& c : cases) {
        // Has to outlive both conversions below, since its destructor clears LC_ALL and LOCPATH
        // and the second conversion would then use another unit.
        UserLocale locale(c.locale);
        // Stops the test when the locales could not be compiled. Going on would compare inch
        // expectations with results from some other locale.
        ASSERT_TRUE(locale.ok());
        // Without session, settings and key there is no mirroring, so the sign here comes from the
        // direction alone: "Up" and "Left" are negative, "Down" and "Right" positive.
        cf::Value stored = convertImageShiftValue(Str(c.shown), c.direction ? Str(c.direction) : cf::Value(), nullptr,
                                                  nullptr, nullptr);
        EXPECT_EQ(text(stored), c.stored) << c.locale << " " << c.shown;
        EXPECT_EQ(text(reverseConvertImageShiftValue(stored)), c.shownAgain) << c.locale << " " << c.shown;
    }
    // A missing amount stays missing even with a direction given; it does not turn into "0".
    EXPECT_TRUE(convertImageShiftValue(cf::Value(), Str("Up"), nullptr, nullptr, nullptr).isNull());
    std::string tooLong(300, '1');
    EXPECT_EQ(text(convertImageShiftValue(Str(tooLong.c_str()), cf::Value(), nullptr, nullptr, nullptr)), tooLong)
        << "a text too long to read stays as it is";
    // The two directions treat unreadable length differently: storing hands the 300 digits back
    // unchanged, while displaying gives null.
    EXPECT_TRUE(reverseConvertImageShiftValue(Str(tooLong.c_str())).isNull());
}

// Each row decides one yes-or-no answer, and the loop then checks that the direction text and the
// signed amount both follow it. The binding is compared without regard to case: "shortedge" finds
// the rule for "ShortEdge".
TEST_F(ImageShiftValues, BackSideMirrorRulesPerBinding) {
    // Two rules for the same binding that disagree. Stopping at the first match would mirror; the
    // expected 0 shows that the walk goes on and the later rule replaces the earlier one.
    const cf::Value udBB = cf::Value::array({rule("B", true), rule("B", false)});
    const cf::Value three = cf::Value::array({rule("A", false), rule("B", false), rule("C", true)});
    const cf::Value two = cf::Value::array({rule("A", true), rule("C", true)});
    const cf::Value longShort = cf::Value::array({rule("LongEdge", false), rule("ShortEdge", true)});
    struct Case {
        const char* what;
        cf::Value section;
        const char* binding;    // null: none in the print settings
        const char* backAuto;   // null: none
        const char* key;
        // Compared directly with the returned int, so it has to be exactly 0 or 1.
        int mirrored;
    };
    const Case cases[] = {
        {"the last matching rule wins", section(udBB, cf::Value()), "B", "True", "BackUDShift", 0},
        {"a rule that mirrors", section(longShort, longShort), "shortedge", "True", "BackUDShift", 1},
        {"no BackAutoSetup does not stop the rules", section(longShort, cf::Value()), "ShortEdge", nullptr, "BackUDShift", 1},
        {"BackAutoSetup false stops them", section(longShort, longShort), "ShortEdge", "false", "BackUDShift", 0},
        {"front amounts are never mirrored", section(longShort, longShort), "ShortEdge", "True", "FrontUDShift", 0},
        {"no binding", section(longShort, longShort), nullptr, "True", "BackUDShift", 0},
        {"no matching rule", section(longShort, longShort), "Other", "True", "BackLRShift", 0},
        {"an unknown direction", section(longShort, longShort), "ShortEdge", "True", "BackXYShift", 0},
        // UDShift has three rules, LRShift two: the count is two, the third up-down rule is never read.
        {"the count of the array read last", section(three, two), "C", "True", "BackUDShift", 0},
        {"the left-right rules of that count", section(three, two), "C", "True", "BackLRShift", 1},
        // LRShift absent: its array holds two empty rules that never match.
        {"an absent array's empty rules", section(longShort, cf::Value()), "LongEdge", "True", "BackLRShift", 0},
        {"no rules at all", cf::Value::dictionary({}), "ShortEdge", "True", "BackUDShift", 0},
    };
    for (const Case& c : cases) {
        cf::MutableDictionary print;
        if (c.binding) print.set("Binding", Str(c.binding));
        if (c.backAuto) print.set("BackAutoSetup", Str(c.backAuto));
        // A new session for each case, so that a binding or BackAutoSetup from the previous row
        // cannot leak into one that leaves it out.
        Open(print.build());
        BackAutoSettings settings;
        EXPECT_EQ(UtilFinishing_SetupBackAutoSettings(&settings, c.section), 0);
        EXPECT_EQ(UtilFinishing_IsBackAutoSettings(session, &settings, c.key), c.mirrored) << c.what;

        // Picks the direction that counts as negative on the key's axis. A key without "UD",
        // including the unknown "BackXYShift", uses the left-right pair.
        const char* front = std::string(c.key).find("UD") != std::string::npos ? "Up" : "Left";
        const char* back = std::string(front) == "Up" ? "Down" : "Right";
        // Mirroring swaps the direction within its axis, "Up" to "Down" or "Left" to "Right";
        // otherwise the text comes back as given.
        EXPECT_EQ(text(UtilFinishing_ConvertImageShiftRadioValue(Str(front), session, &settings, c.key)),
                  c.mirrored ? back : front)
            << c.what;
        // Signed: "Up"/"Left" negative, mirrored once more on the back side.
        EXPECT_EQ(text(convertImageShiftValue(Str("3.0"), Str(front), session, &settings, c.key)),
                  c.mirrored ? "30" : "-30")
            << c.what;
        // Clearing returns 1, whereas the setup call above returns 0. It drops both rule arrays
        // and the in-use flag.
        EXPECT_EQ(UtilFinishing_ClearBackAutoSettings(&settings), 1);
        EXPECT_EQ(settings.isUseCustomSettings, 0);
        EXPECT_TRUE(settings.UDShiftSetting.empty() && settings.LRShiftSetting.empty());
    }
    Open();
    BackAutoSettings none;
    // A null session or null settings means no mirroring, not an error, so callers without either
    // get the plain direction.
    EXPECT_EQ(UtilFinishing_IsBackAutoSettings(nullptr, &none, "BackUDShift"), 0);
    EXPECT_EQ(UtilFinishing_IsBackAutoSettings(session, nullptr, "BackUDShift"), 0);
    // A direction that is not one of the known words passes through unchanged, even for a
    // back-side key.
    EXPECT_EQ(text(UtilFinishing_ConvertImageShiftRadioValue(Str("Sideways"), session, nullptr, "BackUDShift")),
              "Sideways");
}

TEST_F(ImageShiftValues, SetupReadsTheRulesAsTheyStand) {
    BackAutoSettings settings;
    // An arbitrary marker: it can survive the next call only if a null section leaves the
    // structure alone.
    settings.settingCount = 7;
    UtilFinishing_SetupBackAutoSettings(&settings, cf::Value());
    EXPECT_EQ(settings.settingCount, 7) << "no section changes nothing";

    // Malformed on purpose: an entry that is not a dictionary, one without Reverse, a complete
    // one, no BindingKey, and an LRShift that is a string. Setup keeps a slot for each UDShift
    // entry, so the count is 3 and the later rules keep their positions.
    cf::Value odd = cf::Value::dictionary(
        {{"BackAutoReverseSetting",
          cf::Value::dictionary({{"UDShift", cf::Value::array({Str("not a rule"), cf::Value::dictionary({{"Key", Str("A")}}),
                                                               rule("B", true)})},
                                 {"LRShift", Str("not an array")}})}});
    UtilFinishing_SetupBackAutoSettings(&settings, odd);
    EXPECT_EQ(settings.isUseCustomSettings, 1);
    EXPECT_TRUE(settings.bindingKey.isNull());
    EXPECT_EQ(settings.settingCount, 3);
    // Checked with ASSERT because the lines below index the array up to 2.
    ASSERT_EQ(settings.UDShiftSetting.size(), 3u);
    EXPECT_TRUE(settings.UDShiftSetting[0].key.isNull());
    EXPECT_EQ(text(settings.UDShiftSetting[1].key), "A");
    EXPECT_EQ(settings.UDShiftSetting[1].reverse, 0) << "no Reverse does not mirror";
    EXPECT_EQ(settings.UDShiftSetting[2].reverse, 1);
    EXPECT_EQ(settings.LRShiftSetting.size(), 3u) << "a value of another type counts as absent";

    // An array shorter than the count: the walk stops at its end.
    settings.settingCount = 50;
    settings.UDShiftSetting.resize(1);
    OpenWith({{"Binding", "B"}});
    EXPECT_EQ(UtilFinishing_IsBackAutoSettings(session, &settings, "BackUDShift"), 0);
}

TEST_F(ImageShiftValues, UnitAndRangeTexts) {
    Open();
    pde::Control unit, range, field;
    PDEControlData unitData, rangeData, fieldData;
    unitData.control = &unit;
    rangeData.control = &range;
    fieldData.control = &field;
    // The bounds are whole millimetres in either locale. In inches they are converted and rounded
    // to two decimals: 1 / 25.4 is 0.039, shown as 0.04, and 20 / 25.4 is 0.787, shown as 0.79.
    fieldData.minValue = 1;
    fieldData.maxValue = 20;
    {
        // The block ends this locale before the next one begins. If the two overlapped, the first
        // destructor to run would clear the environment for both.
        UserLocale locale("C");
        ImageShift_SetUnitRangeEx(&unitData, &rangeData, &fieldData, session);
        EXPECT_EQ(unit.text, "mm");
        EXPECT_EQ(range.text, "[1.0 ... 20.0]");
    }
    {
        UserLocale locale("en_US.UTF-8");
        ImageShift_SetUnitRangeEx(&unitData, &rangeData, &fieldData, session);
        EXPECT_EQ(unit.text, "inch");
        EXPECT_EQ(range.text, "[0.04 ... 0.79]");
    }
    range.text = "untouched";
    // Without a field there are no bounds to print, so the range text is left as it was instead of
    // being emptied.
    ImageShift_SetUnitRangeEx(&unitData, &rangeData, nullptr, session);
    EXPECT_EQ(range.text, "untouched");
}

TEST_F(ImageShiftValues, TypedAmountsAreCheckedWithTheirAlerts) {
    Open();
    // The English text that the call builds from the two label keys passed in the loop; it has to
    // match the shipped strings.
    const std::string label = "Front Side Up/Down";
    const std::string mmRange = "\"" + label + "\" takes a value from 1.0 to 20.0 mm, with at most one decimal place.";
    const std::string inchRange =
        "\"" + label + "\" takes a value from 0.04 to 0.79 inches, with at most two decimal places.";
    struct Case {
        const char* locale;
        const char* typed;
        int16_t kind, minLength;
        int32_t minimum, maximum;
        std::string alert;  // "" for valid
    };
    const Case cases[] = {
        {"C", "12.5", kTextRuleNumeric, 0, 1, 20, ""},
        {"C", "20", kTextRuleNumeric, 0, 1, 20, ""},
        {"C", "20.1", kTextRuleNumeric, 0, 1, 20, mmRange},
        {"C", "0.5", kTextRuleNumeric, 0, 1, 20, mmRange},
        {"C", "1.25", kTextRuleNumeric, 0, 1, 20, mmRange},  // two decimals in millimetres
        {"C", "1.2.3", kTextRuleNumeric, 0, 1, 20, mmRange},
        {"C", ".", kTextRuleNumeric, 0, 1, 20, mmRange},     // no number: refused, not read as 0
        {"C", "", kTextRuleNumeric, 0, 0, 20, "\"" + label + "\" takes a value from 0.0 to 20.0 mm, with at most one decimal place."},
        {"C", "12x", kTextRuleNumeric, 0, 1, 20, "\"" + label + "\" cannot hold \"12x\": type digits and one decimal point only."},
        {"C", "-3", kTextRuleNumeric, 0, 1, 20, "\"" + label + "\" cannot hold \"-3\": type digits and one decimal point only."},
        {"C", "5", kTextRuleNumeric, 3, 1, 20, "\"" + label + "\" is too short."},  // length first
        {"C", "999.9", kTextRuleNumeric, 0, 0, 0, ""},  // no bounds: no range check
        {"C", "anything", kTextRuleAny, 0, 1, 20, ""},  // not a numeric field
        {"en_US.UTF-8", "0.5", kTextRuleNumeric, 0, 1, 20, ""},
        {"en_US.UTF-8", "0.04", kTextRuleNumeric, 0, 1, 20, ""},
        {"en_US.UTF-8", "0.79", kTextRuleNumeric, 0, 1, 20, ""},
        {"en_US.UTF-8", "0.80", kTextRuleNumeric, 0, 1, 20, inchRange},
        {"en_US.UTF-8", "0.555", kTextRuleNumeric, 0, 1, 20, inchRange},
        {"en_US.UTF-8", "1.2.3", kTextRuleNumeric, 0, 1, 20, inchRange},
        {"de_DE.UTF-8", "12,5", kTextRuleNumeric, 0, 1, 20, ""},
        {"de_DE.UTF-8", "12,55", kTextRuleNumeric, 0, 1, 20, mmRange},
    };
    for (const Case& c : cases) {
        UserLocale locale(c.locale);
        pde::Control control;
        PDEControlData field;
        field.kind = kControlKindEditText;
        field.control = &control;
        field.setting = Str(c.typed);
        field.textInfo = ControlTextInfo{c.kind, c.minLength, 0};
        field.minValue = c.minimum;
        field.maxValue = c.maximum;
        // Created anew for each row, so an alert from an earlier refusal cannot be mistaken for
        // this one's.
        cf::Value alert;
        int valid = UtilFinishing_ValidateImageShiftControl(&field, "ImageShift3M_FrontSide", "ImageShift3M_FrontSideUD",
                                                            session, &alert);
        EXPECT_EQ(valid, c.alert.empty() ? 1 : 0) << c.locale << " \"" << c.typed << "\"";
        // A valid amount leaves the alert null, which is compared as "" here; text() would turn it
        // into "<null>".
        EXPECT_EQ(alert.isNull() ? "" : text(alert), c.alert) << c.locale << " \"" << c.typed << "\"";
    }

    // A typed text too long to read is refused, never cut.
    pde::Control control;
    PDEControlData field;
    field.kind = kControlKindEditText;
    field.control = &control;
    field.setting = Str(("1" + std::string(300, '0')).c_str());
    field.textInfo = ControlTextInfo{kTextRuleNumeric, 0, 0};
    field.minValue = 0;
    field.maxValue = 20;
    cf::Value alert;
    // This entry point takes the finished label instead of label keys, so "Amount" needs no entry
    // in the strings files.
    EXPECT_EQ(FinishingControlDataValidationArgument(&field, Str("Amount"), true, session, &alert), 0);
    EXPECT_NE(text(alert).find("takes a value from 0.0 to 20.0 mm"), std::string::npos);

    // Without a field or a label key the refusal is silent.
    cf::Value untouched = Str("as before");
    EXPECT_EQ(UtilFinishing_ValidateImageShiftControl(nullptr, "a", "b", session, &untouched), 0);
    EXPECT_EQ(UtilFinishing_ValidateImageShiftControl(&field, nullptr, "b", session, &untouched), 0);
    EXPECT_EQ(text(untouched), "as before");
}

// Only a missing setting or the exact text "Off" counts as off. Unlike the binding, this
// comparison respects case, so "off" gives 0.
TEST_F(ImageShiftValues, PrintPositionOff) {
    const std::pair<const char*, int> cases[] = {{nullptr, 1}, {"Off", 1}, {"off", 0}, {"Top", 0}, {"Bottom", 0}};
    for (const auto& [position, off] : cases) {
        cf::MutableDictionary print;
        if (position) print.set("PrintPosition", Str(position));
        Open(print.build());
        EXPECT_EQ(IsPrintPositionOff(session), off) << (position ? position : "none");
    }
    // No session is treated like a missing setting: the position is off.
    EXPECT_EQ(IsPrintPositionOff(nullptr), 1);
}

}  // namespace
