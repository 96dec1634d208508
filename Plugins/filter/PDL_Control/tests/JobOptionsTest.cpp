/*
 * Feeds option strings to the job option readers and the value fetch and compares what comes back
 * with fixed answers, mostly through tables of cases. Each string becomes a ParsedOptions, whose
 * count and array go to the function under test, so the object has to stay alive for as long as
 * that array is read. The first tests cover readers that return flags, codes and page counts. The
 * later ones go through bWrappedCupsGetOption, which also needs the tables naming the encoded
 * options, and end with exact name lookup. No state passes from one test to the next.
 */
#include "pdl/JobOptions.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/JobStreamCapture.h"
#include "testsupport/OptionsFixture.h"

namespace {

// The parsed options live until the reader has returned. The result is a plain number, so nothing
// points into them afterwards.
int readCode(int (*reader)(int, cups_option_t*), const std::string& text) {
    ParsedOptions o(text);
    return reader(o.count(), o.options());
}

// Twin of readCode for readers returning bool: a pointer to a bool function does not convert to a
// pointer to an int function.
bool readFlag(bool (*reader)(int, cups_option_t*), const std::string& text) {
    ParsedOptions o(text);
    return reader(o.count(), o.options());
}

}  // namespace

TEST(JobOptionReaders, FlagsAndCodes) {
    // For bGetRotate180 the option name is case sensitive, but the value is not and may have a
    // tail: "TRUE" and "truex" both count as true, while "yes" does not. bSpoolSetting depends on
    // pairs of options: OHPInterleave=true gives true with BlankPrinter but false with
    // PrintedDouble.
    struct FlagCase { bool (*reader)(int, cups_option_t*); const char* text; bool result; } flags[] = {
        {bGetRotate180, "Rotate180=TRUE", true}, {bGetRotate180, "Rotate180=yes", false},
        {bGetRotate180, "Rotate180=truex", true}, {bGetRotate180, "rotate180=True", false},
        {bGetRotate180, "", false}, {bGetWakeOnLan, "WoLEnable=True", true},
        {bSpoolSetting, "ZRDuplex=BookletR", true}, {bSpoolSetting, "Combination=Off", false},
        {bSpoolSetting, "OHPInterleave=true OHPInterOption=BlankPrinter", true},
        {bSpoolSetting, "OHPInterleave=true OHPInterOption=PrintedDouble", false},
        {bGetCustomPaperSize, "media=Custom.200x300", true},
    };
    // The option text is streamed into the failure message because all rows share this one line.
    for (const auto& c : flags) EXPECT_EQ(readFlag(c.reader, c.text), c.result) << c.text;

    // A code of 0 stands for a feature that is off or a value not accepted, as with
    // Combination=5x5 or a border type of 5. iGetDuplex needs both options: Double without a
    // Binding gives 1, the same as Single. iGetOrient renumbers orientation-requested (4 becomes
    // 2, 5 becomes 4, 6 becomes 3), lets the page format's own orientation win over it, and gives
    // 1 for a requested 4 when a 2 by 1 layout is set.
    struct CodeCase { int (*reader)(int, cups_option_t*); const char* text; int result; } codes[] = {
        {iGetBooklet, "ZRDuplex=BookletR", 1}, {iGetBooklet, "ZRDuplex=BookletL", 2},
        {iGetBooklet, "ZRDuplex=BookletDown", 3}, {iGetBooklet, "ZRDuplex=Double", 0},
        {iGetPoster, "Combination=1x2", 1}, {iGetPoster, "Combination=4x4", 4}, {iGetPoster, "Combination=5x5", 0},
        {iGetFrontCoverPage, "FrontCoverPage=True FrontCoverOption=PrintedDouble", 3},
        {iGetFrontCoverPage, "FrontCoverPage=True FrontCoverOption=Blank", 0},
        {iGetFrontCoverPage, "FrontCoverPage=False FrontCoverOption=PrintedSingle", 0},
        {iGetBackCoverPage, "BackCoverPage=true BackCoverOption=BlankPrinter", 1},
        {iGetTransparencyInterleave, "OHPInterleave=True OHPInterOption=PrintedSingle", 2},
        {iGetPMBorderLine, "com.apple.print.PrintSettings.PMBorder..b.=True com.apple.print.PrintSettings.PMBorderType..n.=5", 0},
        {iGetPMBorderLine, "com.apple.print.PrintSettings.PMBorder..b.=True com.apple.print.PrintSettings.PMBorderType..n.=4", 4},
        {iGetPMBorderLine, "com.apple.print.PrintSettings.PMBorderType..n.=2", 0},
        {iGetNupFaces, "com.apple.print.PrintSettings.PMLayoutRows..n.=2 com.apple.print.PrintSettings.PMLayoutColumns..n.=3", 6},
        {iGetNupFaces, "com.apple.print.PrintSettings.PMLayoutRows..n.=2", 1},
        {iGetNupFaces, "com.apple.print.PrintSettings.PMLayoutRows..n.=0 com.apple.print.PrintSettings.PMLayoutColumns..n.=-4", 1},
        // Counts without a slot table print a page a sheet.
        {iGetNupFaces, "com.apple.print.PrintSettings.PMLayoutRows..n.=1 com.apple.print.PrintSettings.PMLayoutColumns..n.=3", 1},
        {iGetNupFaces, "com.apple.print.PrintSettings.PMLayoutRows..n.=5 com.apple.print.PrintSettings.PMLayoutColumns..n.=5", 1},
        {iGetNupFaces, "com.apple.print.PrintSettings.PMLayoutRows..n.=64 com.apple.print.PrintSettings.PMLayoutColumns..n.=1", 1},
        {iGetNupFaces, "com.apple.print.PrintSettings.PMLayoutRows..n.=4 com.apple.print.PrintSettings.PMLayoutColumns..n.=4", 16},
        {iGetNupOrder, "com.apple.print.PrintSettings.PMLayoutDirection..n.=6", 6},
        {iGetNupOrder, "com.apple.print.PrintSettings.PMLayoutDirection..n.=4", 1},
        {iGetDuplex, "ZRDuplex=Double Binding=LongEdge", 2}, {iGetDuplex, "ZRDuplex=Double Binding=ShortEdge", 3},
        {iGetDuplex, "ZRDuplex=Single Binding=ShortEdge", 1}, {iGetDuplex, "ZRDuplex=Double", 1},
        {iGetOrient, "orientation-requested=4", 2}, {iGetOrient, "orientation-requested=5", 4},
        {iGetOrient, "orientation-requested=6", 3}, {iGetOrient, "", 1},
        {iGetOrient, "com.apple.print.subTicket.page_format_ticket..d.com.apple.print.PageFormat.PMOrientation..n.=2 orientation-requested=6", 2},
        {iGetOrient, "orientation-requested=4 com.apple.print.PrintSettings.PMLayoutRows..n.=2 com.apple.print.PrintSettings.PMLayoutColumns..n.=1", 1},
        {iGetLastPage, "", 2147483647}, {iGetFirstPage, "", 1},
    };
    for (const auto& c : codes) EXPECT_EQ(readCode(c.reader, c.text), c.result) << c.text;

    // The fraction is dropped, not rounded up: 200.5 gives a width of 200.
    ParsedOptions media("media=Custom.200.5x300");
    CustomPaperSize size = sGetCustomPaperSize(media.count(), media.options());
    EXPECT_EQ(size.width, 200);
    EXPECT_EQ(size.height, 300);
}

// The answer is true when a duplex job's pages end on a front face, so that the back cover would
// otherwise land on the reverse of the last page. Three pages fill three faces, which leaves the
// back of the second sheet open; two pages fill one sheet and need nothing. A single-sided job has
// no such back face, whatever its count.
TEST(JobOptionReaders, EmptyPageBeforeTheBackCover) {
    struct Case { const char* text; bool result; } cases[] = {
        // 5 pages, less a printed-single front cover: 4 pages on 2 faces = 2 sheets.
        {"ZRDuplex=Double Binding=LongEdge com.apple.print.PrintSettings.PMTotalBeginPages..n.=5 "
         "FrontCoverPage=True FrontCoverOption=PrintedSingle", false},
        {"ZRDuplex=Double Binding=LongEdge com.apple.print.PrintSettings.PMTotalBeginPages..n.=3", true},
        {"ZRDuplex=Single Binding=LongEdge com.apple.print.PrintSettings.PMTotalBeginPages..n.=3", false},
        {"ZRDuplex=Double Binding=LongEdge com.apple.print.PrintSettings.PMTotalBeginPages..n.=2 "
         "BackCoverPage=True BackCoverOption=PrintedDouble", false},
        // The largest page count, two pages a side: no overflow on the way.
        {"ZRDuplex=Double Binding=LongEdge com.apple.print.PrintSettings.PMTotalBeginPages..n.=99999999999 "
         "com.apple.print.PrintSettings.PMLayoutRows..n.=2 com.apple.print.PrintSettings.PMLayoutColumns..n.=1",
         false},
    };
    for (const auto& c : cases) {
        ParsedOptions o(c.text);
        EXPECT_EQ(bNeedToAddEmptyPageWithBackCoverPage(o.count(), o.options()), c.result) << c.text;
    }
}

// The page count stated by the job is taken when it lies between 1 and the number of pages found.
// With 5 found, 3 stays 3, while 9, 0, -2 and a missing count all give 5.
TEST(JobOptionReaders, WhatTheSecondPassTakesFromTheJobAndTheQueue) {
    // Wrapped in std::string in the rows below, since a pointer and a literal cannot be joined
    // with +.
    const char* count = "com.apple.print.PrintSettings.PMTotalBeginPages..n.=";
    struct Case { std::string text; int found; int pages; } cases[] = {
        {"", 5, 5}, {std::string(count) + "0", 5, 5}, {std::string(count) + "3", 5, 3},
        {std::string(count) + "9", 5, 5}, {std::string(count) + "-2", 5, 5}, {"", 0, 0},
    };
    for (const auto& c : cases) {
        ParsedOptions o(c.text);
        EXPECT_EQ(iGetJobPages(o.count(), o.options(), c.found), c.pages) << c.text;
    }
    // The page's own orientation counts; a requested one was applied upstream.
    EXPECT_EQ(readCode(iGetPageOrient, "orientation-requested=4"), 1);
    // The page format's value comes back unchanged here, so 4 stays 4. It must not go through the
    // renumbering that iGetOrient applies to orientation-requested.
    EXPECT_EQ(readCode(iGetPageOrient,
                       "com.apple.print.subTicket.page_format_ticket..d.com.apple.print.PageFormat.PMOrientation..n.=4"),
              4);

    // Three pages on one face each, duplex: the back cover needs a blank side first.
    ParsedOptions duplex("ZRDuplex=Double Binding=LongEdge");
    // This overload takes the page count from the caller instead of the options. Four pages end on
    // a back face, and zero pages leave no sheet to complete, so both give false.
    EXPECT_TRUE(bNeedToAddEmptyPageWithBackCoverPage(duplex.count(), duplex.options(), 3));
    EXPECT_FALSE(bNeedToAddEmptyPageWithBackCoverPage(duplex.count(), duplex.options(), 4));
    EXPECT_FALSE(bNeedToAddEmptyPageWithBackCoverPage(duplex.count(), duplex.options(), 0));
}

namespace {

// All three names are listed as encoded. The second list then decides the form of the result:
// "Enc", in neither the DES nor the AES list, is decoded to text.
PsPjlTables encodeTables() {
    PsPjlTables t;
    t.encodeNames = {"Enc", "EncDes", "EncAes"};
    t.desNames = {"EncDes"};
    t.aesNames = {"EncAes"};
    return t;
}

// Holds the return value beside the filled record, so a test can check found before it relies on
// value.
struct Fetch {
    bool found;
    JobTicketValue value;
};

// The options are destroyed on return, while the tests read the value afterwards. The record must
// therefore hold its own bytes and not point into the option array.
Fetch fetch(const std::string& options, const char* name) {
    ParsedOptions o(options);
    Fetch f{false, {}};
    f.found = bWrappedCupsGetOption(encodeTables(), name, o.count(), o.options(), &f.value);
    return f;
}

}  // namespace

TEST(ValueFetch, PiecesPageNumbersAndEncodings) {
    // Pieces are joined in number order up to the first gap. N#03 is missing, so N#04 is left out
    // and the result is "abcd".
    Fetch f = fetch("N#01=ab N#02=cd N#04=zz", "N");
    ASSERT_TRUE(f.found);
    EXPECT_STREQ(f.value.value, "abcd");
    EXPECT_EQ(f.value.kind, kJobTicketPlain);

    // Page number pieces are counted by a separate option and joined with commas. A count of 2
    // with one piece present makes the whole value absent; no partial list is returned.
    f = fetch("PageNumberCount=2 PageNumber_1=1-3 PageNumber_2=7", "PageNumber");
    ASSERT_TRUE(f.found);
    EXPECT_STREQ(f.value.value, "1-3,7");
    EXPECT_FALSE(fetch("PageNumberCount=2 PageNumber_1=1-3", "PageNumber").found);
    EXPECT_FALSE(fetch("PageNumberCount=0 PageNumber_1=1", "PageNumber").found);
    EXPECT_FALSE(fetch("PageNumberCount=65536 PageNumber_1=1", "PageNumber").found);  // low 16 bits: 0

    // Each pair of digits becomes one byte: 41, 42 and 43 give "ABC", so the length is 3 and not
    // 6.
    f = fetch("Enc=414243", "Enc");
    EXPECT_STREQ(f.value.value, "ABC");
    EXPECT_EQ(f.value.kind, kJobTicketHexDecoded);
    EXPECT_EQ(f.value.length, 3);

    // An AES value stays as hexadecimal text, so its length counts the four characters and not the
    // two bytes they describe.
    f = fetch("EncAes=0A0B", "EncAes");
    EXPECT_STREQ(f.value.value, "0A0B");
    EXPECT_EQ(f.value.kind, kJobTicketAesHex);
    EXPECT_EQ(f.value.length, 4);

    // A DES value is turned into raw bytes that may include NUL. Here the second byte is 00, so
    // string functions would stop after one byte and length is the sole guide to the end.
    f = fetch("EncDes=0A000B", "EncDes");
    EXPECT_EQ(f.value.kind, kJobTicketDesBytes);
    ASSERT_EQ(f.value.length, 3);
    // Both strings are built with an explicit length of 3; without it they would end at the NUL
    // and the last byte would go unchecked.
    EXPECT_EQ(std::string(f.value.value, 3), std::string("\x0A\x00\x0B", 3));

    // Hexadecimal text of odd length is not an encoded value.
    EXPECT_FALSE(fetch("Enc=414", "Enc").found);
    // Names are compared exactly, case included.
    EXPECT_FALSE(fetch("n=abc", "N").found);
}

// One byte of the record is kept for the terminator, so the longest value has kJobTicketValueSize
// - 1 characters. One more makes the option absent instead of cutting it short.
TEST(ValueFetch, ValuesThatDoNotFitTheRecordAreAbsent) {
    std::string fits(kJobTicketValueSize - 1, 'a');
    std::string tooLong(kJobTicketValueSize, 'a');
    Fetch f = fetch("N=" + fits, "N");
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.value.length, static_cast<int>(fits.size()));
    EXPECT_FALSE(fetch("N=" + tooLong, "N").found);
    // Each piece fits by itself, but the joined text does not: the limit applies to the sum.
    EXPECT_FALSE(fetch("N#01=" + fits + " N#02=" + fits + " N#03=" + fits + " N#04=" + fits + " N#05=x", "N").found);
}

TEST(ValueFetch, JobNameIsNormalisedToComposedForm) {
    // The input ends in a plain e followed by the combining acute accent, bytes CC 81. The
    // composed form is the single character C3 A9, so three bytes become two.
    Fetch f = fetch("com.apple.print.JobInfo.PMJobName=Caf\x65\xCC\x81", "com.apple.print.JobInfo.PMJobName");
    ASSERT_TRUE(f.found);
    EXPECT_STREQ(f.value.value, "Caf\xC3\xA9");
}

TEST(ExactNames, OptionsDifferingOnlyInCaseAreNotConfused) {
    // The array is written out by hand because cupsAddOption ignores case in names and would treat
    // these two as one option. The casts are needed as cups_option_t holds non-const pointers.
    cups_option_t options[] = {{const_cast<char*>("rotate180"), const_cast<char*>("True")},
                               {const_cast<char*>("Rotate180"), const_cast<char*>("False")}};
    EXPECT_STREQ(zrGetOption("Rotate180", 2, options), "False");
    EXPECT_EQ(zrGetOption("ROTATE180", 2, options), nullptr);
    // These filters compare the whole word, so "Truex" fails here although bGetRotate180 accepts
    // "truex".
    EXPECT_TRUE(bTrueZrFilter("True"));
    EXPECT_FALSE(bTrueZrFilter("Truex"));
    EXPECT_TRUE(bFalseZrFilter("FALSE"));
}
