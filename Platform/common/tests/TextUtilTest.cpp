/*
 * Pins down the text helpers with tables of inputs and expected results: truth words, leading
 * integers, hex coding, version comparison and percent escapes. The table loops print the input on
 * a mismatch, so that the failing row can be found. The hex test fills its buffers with 'x' before
 * some calls, to tell a written terminator from a byte left alone.
 */
#include "common/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

TEST(BooleanOption, TrueInThreeSpellingsAsAPrefix) {
    struct Case { const char* text; bool value; } cases[] = {
        {"True", true}, {"true", true}, {"TRUE", true}, {"Trueish", true},
        {"tRUE", false}, {"yes", false}, {"1", false}, {"False", false}, {"Tru", false}, {"", false}, {nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(bIsTrueValue(c.text), c.value) << (c.text ? c.text : "(none)");
}

TEST(Str2Num, ReadsLeadingDigitsAndALeadingMinus) {
    struct Case { const char* text; int value; } cases[] = {
        {"12ab", 12}, {"-7", -7}, {"3-4", 3}, {"x1", 0}, {"", 0}, {"--5", 0}, {"-0", 0},
        {"007", 7}, {" 5", 0}, {"99999999999", 2147483647},
    };
    // Parsing stops at the first character that is no digit, so "3-4" gives 3, and a leading blank
    // already stops it at 0. A number too large for an int is held at 2147483647.
    for (const auto& c : cases) EXPECT_EQ(str2num(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(str2num(nullptr), 0);
}

TEST(HexCodec, EncodesUppercasePairsAndRoundTrips) {
    char out[16];
    const unsigned char bytes[] = {0x00, 0xFF};
    // The count leaves out the terminator: two bytes give 4 characters and take 5 bytes of out.
    EXPECT_EQ(ZRCStringEncode(bytes, out, 2), 4);
    EXPECT_STREQ(out, "00FF");
    EXPECT_EQ(ZRCStringEncode("abc", out, 3), 6);
    EXPECT_STREQ(out, "616263");

    memset(out, 'x', sizeof out);
    EXPECT_EQ(ZRCStringEncode("abc", out, 0), 0);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(ZRCStringEncode(nullptr, out, 2), 0);

    unsigned char back[16];
    EXPECT_EQ(ZRCStringDecode("4A4B", back, 4), 2);
    // This string is read up to a zero byte, so it also proves that the decoder ends its output
    // with one.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back)), "JK");
    memset(back, 'x', sizeof back);
    EXPECT_EQ(ZRCStringDecode("4A4", back, 3), 0);
    EXPECT_EQ(back[0], 'x');  // odd length writes nothing
    EXPECT_EQ(ZRCStringDecode("", back, 0), 0);
    EXPECT_EQ(back[0], '\0');
    EXPECT_EQ(ZRCStringDecode("00FF", back, 4), 2);
    EXPECT_EQ(back[0], 0x00);
    EXPECT_EQ(back[1], 0xFF);
}

TEST(CompareVersionStr, ComparesThreeNumericComponents) {
    struct Case { const char* a; const char* b; int result; } cases[] = {
        {"10.9.5", "10.5.0", 1}, {"10.5", "10.5.0", 0}, {"10.10", "10.9.0", 1},
        {"10.4.11", "10.5.0", -1}, {"9", "10", -1}, {"10.5.0.9", "10.5.0", 0}, {"", "0.0.0", 0},
        {"11", "10.15.7", 1},
    };
    // A missing component counts as 0, so "10.5" equals "10.5.0", and a fourth one is ignored.
    // Components compare as numbers: 10 beats 9 in "10.10".
    for (const auto& c : cases) EXPECT_EQ(CompareVersionStr(c.a, c.b), c.result) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareVersionStr(nullptr, "10.5.0"), 0);
}

TEST(PercentUnescape, BytesOfValidEscapesAndNoneForBrokenOnes) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    // The result must be UTF-8: C3 A9 passes, a lone FF does not. One broken escape refuses the
    // whole text.
    for (Case c : {Case{"Floor%2E2 Printer", "Floor.2 Printer"}, Case{"%41%62", "Ab"}, Case{"Caf%C3%A9", "Caf\xC3\xA9"},
                   Case{"plain", "plain"}, Case{"100%", std::nullopt}, Case{"%4", std::nullopt},
                   Case{"%G1", std::nullopt}, Case{"%00", std::nullopt}, Case{"%FF", std::nullopt}})
        EXPECT_EQ(PercentUnescape(c.in), c.out) << c.in;
}
