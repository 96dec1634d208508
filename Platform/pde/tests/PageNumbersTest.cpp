// Page-number lists: syntax and errors, the packaged and extended forms and
// the pieces the filter joins again.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "pde/PageNumbers.h"

namespace {

using pdetest::Str;

// Feeds typed page lists to the PageNumList functions and compares the error code, the packaged
// text and the extended text that come back. A ParseCase row pairs a typed text with the code and
// the packaged form it must give, and a null form means that no list may come back. The plain
// tests pass no session, so they look at codes and at whether a message exists. The fixture at the
// end opens a session with a string table of its own and checks the wording.
struct ParseCase {
    const char* text;
    int32_t error;
    const char* packaged;
};

TEST(PageNumbers, ParsesAndPackages) {
    const ControlTextInfo rule = {kTextRulePageList, 0, 0};
    // Packaging sorts the items and joins those that touch: "7,1-3,4" becomes 1-4 and then 7. The
    // twenty nines would overflow a 64-bit number and must still end as out of range. "1-9999" is
    // correct syntax, but written out page by page it takes 38,889 digits and 9,998 commas.
    const ParseCase cases[] = {
        {"1-3,7", kPageNumOK, "1-3,7"},
        {"7,3", kPageNumOK, "3,7"},
        {"7,1-3,4", kPageNumOK, "1-4,7"},
        {" 2 - 4 , 9 ", kPageNumOK, "2-4,9"},
        {"5-5", kPageNumOK, "5"},
        {"0009999", kPageNumOK, "9999"},
        {"", kPageNumOK, ""},
        {"1,,2", kPageNumSyntax, nullptr},
        {"1,", kPageNumSyntax, nullptr},
        {"-3", kPageNumSyntax, nullptr},
        {"1-2-3", kPageNumSyntax, nullptr},
        {"1 2", kPageNumSyntax, nullptr},
        {"0", kPageNumOutOfRange, nullptr},
        {"10000", kPageNumOutOfRange, nullptr},
        {"99999999999999999999", kPageNumOutOfRange, nullptr},
        {"5-2", kPageNumReversedRange, nullptr},
        {"1-5,3", kPageNumDuplicate, nullptr},  // how rows of one kind are found to overlap
        {"2,2", kPageNumDuplicate, nullptr},
        {"1;2", kPageNumIllegalCharacter, nullptr},
        {"1-9999", kPageNumTooManyPages, nullptr},
    };
    for (const ParseCase& c : cases) {
        // Set anew in each round, so a code left by the row before cannot satisfy this one.
        int32_t error = -1;
        PageNumListRef list = PageNumListCreate(Str(c.text), &rule, nullptr, &error, nullptr);
        EXPECT_EQ(error, c.error) << c.text;
        if (c.packaged) {
            // A null list must not reach the packaging call below, so this check ends the test
            // instead of going on.
            ASSERT_NE(list, nullptr) << c.text;
            EXPECT_EQ(PageNumListCreatePackagedString(list.get()), Str(c.packaged)) << c.text;
        } else {
            EXPECT_EQ(list, nullptr) << c.text;
        }
    }
}

TEST(PageNumbers, TheFieldsRuleComesFirst) {
    int32_t error = 0;
    // The two numbers are the least and the most characters: "1,2,3" has five and passes, "1,2,34"
    // has six and does not. Both name three pages, so it is the text that is measured. The zeros
    // in the rule of the test above set no limit.
    const ControlTextInfo needsText = {kTextRulePageList, 1, 5};
    EXPECT_EQ(PageNumListCreate(Str(""), &needsText, nullptr, &error, nullptr), nullptr);
    EXPECT_EQ(error, kPageNumTooShort);
    EXPECT_EQ(PageNumListCreate(Str("1,2,3"), &needsText, nullptr, &error, nullptr) != nullptr, true);
    EXPECT_EQ(PageNumListCreate(Str("1,2,34"), &needsText, nullptr, &error, nullptr), nullptr);
    EXPECT_EQ(error, kPageNumTooLong);
    const ControlTextInfo digits = {kTextRuleDigits, 0, 0};
    // "1-2" is a correct page list, but the digits rule refuses its hyphen before the list syntax
    // counts.
    EXPECT_EQ(PageNumListCreate(Str("1-2"), &digits, nullptr, &error, nullptr), nullptr);
    EXPECT_EQ(error, kPageNumIllegalCharacter);
}

TEST(PageNumbers, ItemsKeepTheTypedOrder) {
    PageNumListRef list = PageNumListCreate(Str("7,3-4"), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(PageNumListGetCount(list.get()), 2);
    // Only the packaged text is sorted; the items stay as typed, so index 0 is 7 and index 1 is
    // the range 3-4.
    EXPECT_EQ(PageNumItemGetFirstPage(PageNumListGetItemAtIndex(list.get(), 0)), 7);  // the start page while typing
    EXPECT_EQ(PageNumItemGetLastPage(PageNumListGetItemAtIndex(list.get(), 1)), 4);
    EXPECT_EQ(PageNumListGetItemAtIndex(list.get(), 2), nullptr);
    // The release takes the reference itself and clears it, so the caller is not left with a stale
    // one.
    PageNumListRelease(list);
    EXPECT_EQ(list, nullptr);
}

TEST(PageNumbers, ExtendedFormAndItsPieces) {
    PageNumListRef list = PageNumListCreate(Str("1-3,7"), nullptr, nullptr, nullptr, nullptr);
    cf::Value pieces;
    uint16_t count = 0;
    EXPECT_EQ(PageNumListCreateExtendedString(list.get(), &pieces, &count), Str("1,2,3,7"));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(pieces, pdetest::Strings({"1,2,3,7"}));

    // 100 to 399: 300 pages of three digits, 1,199 characters; pieces of 31 pages (123 characters).
    list = PageNumListCreate(Str("100-399"), nullptr, nullptr, nullptr, nullptr);
    cf::Value extended = PageNumListCreateExtendedString(list.get(), &pieces, &count);
    ASSERT_EQ(extended.asString()->size(), 1199u);
    // Nine full pieces hold 279 of the 300 pages and a tenth takes the other 21.
    EXPECT_EQ(count, 10);
    std::string joined;
    for (size_t i = 0; i < pieces.count(); ++i) {
        const std::string& piece = *pieces.at(i).asString();
        EXPECT_LE(piece.size(), kPageNumMaxPieceLength);
        // The join puts one comma between pieces. A comma left at either end would double it, and
        // an empty entry such as "1,,2" is a syntax error.
        EXPECT_NE(piece.front(), ',');
        EXPECT_NE(piece.back(), ',');
        joined += (i ? "," : "") + piece;  // as the filter joins them
    }
    EXPECT_EQ(joined, *extended.asString());

    list = PageNumListCreate(Str("1-9,1000-1406"), nullptr, nullptr, nullptr, nullptr);  // 2,052 characters
    EXPECT_EQ(list, nullptr);
    // 1-9 takes 17 characters, the comma between the ranges 1, and the 406 four-digit pages 1,624
    // digits plus 405 commas: 2,047. One page more adds five characters and is refused.
    list = PageNumListCreate(Str("1-9,1000-1405"), nullptr, nullptr, nullptr, nullptr);  // 2,047: the most
    ASSERT_NE(list, nullptr);
    // The pieces and their count may be left out when only the joined text is wanted.
    EXPECT_EQ(PageNumListCreateExtendedString(list.get(), nullptr, nullptr).asString()->size(), 2047u);
}

// Lists that are only passed on packaged know no limit on their extended form;
// every other rule holds the same.
TEST(PageNumbers, RangesWithoutTheExtendedLimit) {
    const ControlTextInfo rule = {kTextRulePageList, 1, 255};
    // 1-541 written out would take 2,055 characters, so the other entry point would refuse it.
    // Here it passes, while overlap, page range and least length are still checked.
    const ParseCase cases[] = {
        {"1-9999", kPageNumOK, "1-9999"},
        {"1000-1600,1-541", kPageNumOK, "1-541,1000-1600"},
        {"1-541,300", kPageNumDuplicate, nullptr},
        {"0-4", kPageNumOutOfRange, nullptr},
        {"", kPageNumTooShort, nullptr},
    };
    for (const ParseCase& c : cases) {
        int32_t error = -1;
        cf::Value message;
        PageNumListRef list = PageNumListCreateRanges(Str(c.text), &rule, nullptr, &error, &message);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(list != nullptr, c.packaged != nullptr) << c.text;
        // The packaged text is read only from a list that exists; a refused row must bring a
        // message instead, even with no session to look texts up in.
        if (list) EXPECT_EQ(PageNumListCreatePackagedString(list.get()), Str(c.packaged)) << c.text;
        else EXPECT_FALSE(message.isNull()) << c.text;
    }
}

// Adds nothing to the session fixture but a suite name of its own, since gtest does not let TEST
// and TEST_F share one.
class PageNumberMessages : public pdetest::SessionTest {};

TEST_F(PageNumberMessages, AnErrorExplainsItself) {
    // Written before Open, and with the duplicate text alone, so that the reversed range further
    // down has to fall back on the built-in wording.
    WriteStrings("", "Core", cf::Value::dictionary({{"PageNumList_Duplicate", Str("Doppelte Seite.")}}));
    Open();
    int32_t error = 0;
    cf::Value message;
    EXPECT_EQ(PageNumListCreate(Str("2,2"), nullptr, session, &error, &message), nullptr);
    EXPECT_EQ(message, Str("Doppelte Seite."));  // the bundle's text
    EXPECT_EQ(PageNumListCreate(Str("5-2"), nullptr, session, &error, &message), nullptr);
    EXPECT_EQ(message, Str("A range must begin with its lower page."));  // the framework's own
    // The message still holds the text of the failed call before it; a success must clear it and
    // set the code back to OK.
    EXPECT_NE(PageNumListCreate(Str("2"), nullptr, session, &error, &message), nullptr);
    EXPECT_EQ(message, cf::Value());
    EXPECT_EQ(error, kPageNumOK);
}

}  // namespace
