/*
 * Checks the typed dictionary and array getters, the string helpers, the print settings accessors
 * and the system version query against small values built in memory. The tests share no state, so
 * they can run in any order. Inside a test the order does matter: out and flag start with a marker
 * value, and the expectations after each call tell a result that was cleared or written from one
 * left alone. Null, wrongly typed and out-of-range input is expected to give null, false or 0.
 */
#include "common/CFUtilities.h"
#include "common/PrintSettings.h"
#include "common/SystemInfo.h"

#include <gtest/gtest.h>

using cf::Value;

TEST(TypedGetters, CheckPresenceAndType) {
    Value d = Value::dictionary({
        {"s", Value::string("x")}, {"n", Value::integer(3)}, {"b", Value::boolean(true)},
        {"a", Value::array({Value::string("e")})}, {"d", Value::dictionary({})}, {"u", Value::url("http://h/")},
    });
    // Each row asks for one key under one type code. Code 0 and the unlisted code 9 both find the
    // string under "s", so neither checks the type. The URL under "u" is found with 4 but not with
    // 3, so it does not pass for a string.
    struct Case { const char* key; int code; bool found; } cases[] = {
        {"s", 3, true}, {"s", 5, false}, {"n", 5, true}, {"b", 6, true}, {"a", 2, true}, {"d", 1, true},
        {"u", 4, true}, {"u", 3, false}, {"s", 0, true}, {"s", 9, true}, {"missing", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!CFDictionaryGetValueWithType(d, c.key, c.code).isNull(), c.found) << c.key << " code " << c.code;
    EXPECT_TRUE(CFDictionaryGetValueWithType(d, nullptr, 0).isNull());
    EXPECT_TRUE(CFDictionaryGetValueWithType(Value::dictionary({}), "s", 0).isNull());
    EXPECT_TRUE(CFDictionaryGetValueWithType(Value::string("s"), "s", 0).isNull());

    Value out = Value::string("old");
    // Without a place for the result the answer is false, although key and type both match.
    EXPECT_FALSE(CFDictionaryGetValueIfPresentWithType(d, "s", nullptr, 3));
    EXPECT_FALSE(CFDictionaryGetValueIfPresentWithType(d, "s", &out, 5));
    // A type mismatch also clears the result: "old" must not survive the failed call.
    EXPECT_TRUE(out.isNull());

    uint8_t flag = 7;
    // The return value is 0 for the string and for the boolean alike, so the flag tells them
    // apart: it stays 7 for "s" and becomes 1 for "b".
    EXPECT_EQ(CFDictionaryGetBooleanIfPresent(d, "s", &flag), 0);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(CFDictionaryGetBooleanIfPresent(d, "b", &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(CFDictionaryGetBoolean(d, "b"));
    EXPECT_FALSE(CFDictionaryGetBoolean(d, "n"));

    Value arr = Value::array({Value::string("x"), Value::integer(1)});
    EXPECT_FALSE(CFArrayGetValueAtIndexWithType(arr, 0, 3).isNull());
    EXPECT_TRUE(CFArrayGetValueAtIndexWithType(arr, 1, 3).isNull());
    EXPECT_FALSE(CFArrayGetValueAtIndexWithType(arr, 1, 0).isNull());
    // Index 2 equals the size and is the first one out of range; like -1 it gives null.
    EXPECT_TRUE(CFArrayGetValueAtIndexWithType(arr, 2, 0).isNull());
    EXPECT_TRUE(CFArrayGetValueAtIndexWithType(arr, -1, 0).isNull());
}

TEST(Strings, EqualityEmptinessAndNormalisation) {
    EXPECT_TRUE(CFStringEqualTo(Value::string("True"), Value::string("true"), 0));
    EXPECT_FALSE(CFStringEqualTo(Value::string("True"), Value::string("true"), 1));
    EXPECT_TRUE(CFStringEqualTo(Value::string("True"), Value::string("true"), 0x100));  // only the low byte counts
    // Two null values do not count as equal, though a null value does count as empty below.
    EXPECT_FALSE(CFStringEqualTo(Value(), Value(), 0));
    EXPECT_TRUE(CFStringIsEmpty(Value()));
    EXPECT_TRUE(CFStringIsEmpty(Value::string("")));
    EXPECT_FALSE(CFStringIsEmpty(Value::string(" ")));
    EXPECT_EQ(*CFStringCreateWithIntValue(-12).asString(), "-12");

    // "e" + combining acute becomes the precomposed letter.
    Value nfc = UTF8CreateChangeEncodingStr(Value::string("Caf\x65\xCC\x81"));
    // The three bytes 65 CC 81 come back as the two bytes C3 A9.
    EXPECT_EQ(*nfc.asString(), "Caf\xC3\xA9");
    EXPECT_TRUE(UTF8CreateChangeEncodingStr(Value()).isNull());
    EXPECT_FALSE(CFStringCreateWithCurrentLocaleDateTime(1, 1).isNull());
    EXPECT_TRUE(CFStringCreateWithCurrentLocaleDateTime(9, 1).isNull());
}

TEST(PrintSettingsAccess, NullSettingsAreHarmless) {
    cf::MutableDictionary ps;
    ZRDictionarySetValue(&ps, "k", Value::string("v"));
    EXPECT_TRUE(ZRDictionaryContainsKey(&ps, "k"));
    Value out;
    EXPECT_TRUE(ZRDictionaryGetValueIfPresent(&ps, "k", &out));
    EXPECT_EQ(*out.asString(), "v");
    ZRDictionaryRemoveValue(&ps, "k");
    EXPECT_FALSE(ZRDictionaryContainsKey(&ps, "k"));

    ZRDictionarySetValue(nullptr, "k", Value::string("v"));
    EXPECT_TRUE(ZRDictionaryGetValue(nullptr, "k").isNull());
    EXPECT_FALSE(ZRDictionaryGetValueIfPresent(nullptr, "k", &out));
}

TEST(SystemVersion, UnknownVersionCountsAsCurrentSystem) {
    // The embedded root carries no system version file.
    EXPECT_EQ(GetSystemVersionStr(), nullptr);
    EXPECT_EQ(GetSystemVersion(), 0);
    // An unknown version reads as the number 0, yet the check for 10.5 must still answer true.
    EXPECT_TRUE(bIsSystemAtLeast_10_5());
    EXPECT_TRUE(CreateDictionaryFromPath(nullptr).isNull());
}
