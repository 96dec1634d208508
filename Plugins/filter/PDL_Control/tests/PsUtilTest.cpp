/*
 * Compares the PostScript that the option-driven writers put into the job stream with exact
 * expected text, and checks the paper and N-up arithmetic. Most tests walk a table: an option
 * string becomes a ParsedOptions, its count and list go to a writer inside a capture, and the
 * captured text must match byte for byte. Where the queue's defaults matter, a QueuePpd is set up
 * first and a JobView is built from the job's options and gPpdFileT. The half-turn test also sets
 * the global gFilterType before each case.
 */
#include "pdl/PsUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testsupport/JobStreamCapture.h"
#include "testsupport/OptionsFixture.h"
#include "pdl/FilterGlobals.h"
#include "pdl/FilterName.h"
#include "pdl/JobView.h"

namespace {

// The block written for a numbered tray. The position is used twice: as the key looked up in
// InputAttributes, so that a device without that tray skips the request, and as the MediaPosition
// asked for. Inside the dictionary, a saved orgTraySwitch value becomes the TraySwitch entry; if
// there is none, both operands are popped, so the key and value pairs stay balanced either way.
std::string trayBlock(const char* position) {
    return std::string("currentpagedevice /InputAttributes get ") + position +
           " known {\n<</ManualFeed false\n\tcurrentpagedevice /orgTraySwitch 2 copy known {\n\t\tget /TraySwitch exch\n"
           "\t}{\n\t\tpop pop\n\t}ifelse\n\t/MediaPosition " + position + ">>setpagedevice\n}if\n";
}
const std::string kAutoTray = "<</ManualFeed false /TraySwitch true /MediaPosition null>>setpagedevice\n";
const std::string kManualTray = "<</ManualFeed true /MediaPosition 3>>setpagedevice\n";

// Duplex and Tumble go out in two separate setpagedevice calls, in this order.
std::string duplex(const char* d, const char* t) {
    return std::string("<</Duplex ") + d + ">>setpagedevice\n<</Tumble " + t + ">>setpagedevice\n";
}

const char* const kLandscapePage =
    "com.apple.print.subTicket.page_format_ticket..d.com.apple.print.PageFormat.PMOrientation..n.=2 ";

}  // namespace

// A cover or inserted sheet takes its own tray only if its switch (FrontCoverPage, BackCoverPage,
// OHPInterleave) is true; each kind ignores the options of the others. Letter case does not
// matter, as tray2, TRUE and TRAY4 show. An unlisted tray such as Tray9, or none, gives the
// automatic block. The positions do not follow the tray numbers: Tray1 is 3, Tray2 is 0, Tray4 is
// 2 and Tray5 is 38.
TEST(SheetTrays, TrayOfEachPageKind) {
    struct Case {
        int kind;
        const char* options;
        std::string written;
    } cases[] = {
        {kPageFrontCover, "FrontCoverPage=True FrontCoverTray=tray2", trayBlock("0")},
        {kPageFrontCover, "FrontCoverPage=False FrontCoverTray=Tray2", kAutoTray},
        {kPageFrontCover, "FrontCoverTray=Tray2", kAutoTray},
        {kPageBackCover, "BackCoverPage=TRUE BackCoverTray=Manual", kManualTray},
        {kPageBackCover, "BackCoverPage=true BackCoverTray=Tray9", kAutoTray},
        {kPageInterleave, "OHPInterleave=True OHPOpTray=Tray5", trayBlock("38")},
        {kPageInterleave, "OHPInterleave=True FrontCoverPage=True FrontCoverTray=Tray3", kAutoTray},
        {kPageOfJob, "ZRInputSlot=Auto", kAutoTray},
        {kPageOfJob, "ZRInputSlot=Tray1", trayBlock("3")},
        {kPageOfJob, "ZRInputSlot=TRAY4 FrontCoverPage=True FrontCoverTray=Tray1", trayBlock("2")},
        {kPageOfJob, "", kAutoTray},
    };
    for (const Case& c : cases) {
        ParsedOptions o(c.options);
        EXPECT_EQ(captureJobStream([&] { WritePS_MediaPosition_BottomHalf(o.count(), o.options(), c.kind); }), c.written)
            << c.options;
    }
}

TEST(SheetTrays, TheJobsTrayAndMediaTypeComeFromThePpdWhenNotGiven) {
    ParsedOptions none("");
    QueuePpd ppd;
    ASSERT_TRUE(ppd.ok());
    JobView view;
    view.build(none.count(), none.options(), gPpdFileT);
    EXPECT_EQ(captureJobStream([&] { WritePS_MediaType_InsertPage_BottomHalf(view.count(), view.options(), kPageOfJob); }),
              "<</MediaType (Plain)>>setpagedevice\n");
    // A queue whose default is another tray and paper.
    ppdMarkOption(gPpdFileT, "ZRInputSlot", "Tray4");
    ppdMarkOption(gPpdFileT, "MediaType", "Thick2");
    // The view is built again after the marks change; Tray4 then gives position 2.
    view.build(none.count(), none.options(), gPpdFileT);
    EXPECT_EQ(captureJobStream([&] { WritePS_MediaPosition_BottomHalf(view.count(), view.options(), kPageOfJob); }),
              trayBlock("2"));
    EXPECT_EQ(captureJobStream([&] { WritePS_MediaType_InsertPage_BottomHalf(view.count(), view.options(), kPageOfJob); }),
              "<</MediaType (Thick2)>>setpagedevice\n");
    // The job's own choice wins; inserted sheets are plain paper.
    ParsedOptions given("ZRInputSlot=Manual MediaType=Transparency");
    EXPECT_EQ(captureJobStream([&] { WritePS_MediaPosition_BottomHalf(given.count(), given.options(), kPageOfJob); }),
              kManualTray);
    EXPECT_EQ(captureJobStream([&] {
                  WritePS_MediaType_InsertPage_BottomHalf(given.count(), given.options(), kPageOfJob);
                  WritePS_MediaType_InsertPage_BottomHalf(given.count(), given.options(), kPageInterleave);
                  // An unknown type with no options writes nothing, so the expected text holds
                  // just the two blocks of the calls before it.
                  WritePS_MediaType_BottomHalf(0, nullptr, "NoSuchType");
              }),
              "<</MediaType (Transparency)>>setpagedevice\n<</MediaType (plain)>>setpagedevice\n");
}

// Kind 2 turns duplex off even if the job asks for Double. Kind 3 turns it on and tumbles for a
// landscape page, whether the page format ticket or orientation-requested says so. Kind 1 writes
// nothing. On restore, BookletR tumbles like a short-edge binding, and Single clears Tumble
// whatever the binding.
TEST(CoverDuplex, PrintedCoversAndTheJobsDuplexAfterThem) {
    struct Case {
        int kind;  // 0: restore
        std::string options;
        std::string written;
    } cases[] = {
        {2, "ZRDuplex=Double Binding=LongEdge", duplex("false", "false")},
        {3, "", duplex("true", "false")},
        {3, kLandscapePage, duplex("true", "true")},
        {3, "orientation-requested=4", duplex("true", "true")},
        {1, "", ""},
        {0, "ZRDuplex=BookletR", duplex("true", "true")},
        {0, "ZRDuplex=Double Binding=LongEdge", duplex("true", "false")},
        {0, "ZRDuplex=Double Binding=ShortEdge", duplex("true", "true")},
        {0, "ZRDuplex=Single Binding=ShortEdge", duplex("false", "false")},
        {0, "", duplex("false", "false")},
    };
    for (const Case& c : cases) {
        ParsedOptions o(c.options);
        std::string written = captureJobStream([&] {
            if (c.kind) WritePS_ModifyToCoverPageDuplex_BottomHalf(o.count(), o.options(), c.kind);
            else WritePS_RestoreDuplex_BottomHalf(o.count(), o.options());
        });
        EXPECT_EQ(written, c.written) << c.kind << " " << c.options;
    }
    // Duplex given without its binding: the queue's default binding (long edge).
    ParsedOptions o("ZRDuplex=Double");
    // From the raw options alone, Double without a Binding restores single-sided printing; the
    // view built below adds the default binding, and the same call then gives duplex without
    // tumble.
    EXPECT_EQ(captureJobStream([&] { WritePS_RestoreDuplex_BottomHalf(o.count(), o.options()); }), duplex("false", "false"));
    QueuePpd ppd(o.count(), o.options());
    JobView view;
    view.build(o.count(), o.options(), gPpdFileT);
    EXPECT_EQ(captureJobStream([&] { WritePS_RestoreDuplex_BottomHalf(view.count(), view.options()); }),
              duplex("true", "false"));
}

TEST(PageOperators, HalfTurnAfterEachPageSetup) {
    const std::string plain = "currentpagedevice /PageSize get aload pop translate 180 rotate\n";
    // aload leaves width and height on the stack, so a 612 by 792 page moves its origin by (612,
    // 792) before the turn. For a landscape page exch makes that (792, 612).
    const std::string exch = "currentpagedevice /PageSize get aload pop exch translate 180 rotate\n";
    // Not laid out, the turn is the page device's, installed once (laid out,
    // each page turns in the box the layout gives it: the filter's tests).
    auto sheetTurn = [](const std::string& exchange) {
        // The old BeginPage is kept and run first: 6 -1 roll lifts it from below the open
        // dictionary and array marks into the new array, where exec runs it. The leading
        // /ZRhalfTurn is popped again at run time and serves as a marker: if the current BeginPage
        // is an array that starts with it, the turn is already installed and nothing is added, so
        // two turns can't cancel each other.
        return "currentpagedevice/BeginPage get dup type dup/arraytype eq exch/packedarraytype eq or"
               "{dup length 0 gt{dup 0 get/ZRhalfTurn eq}{false}ifelse}{false}ifelse"
               "{pop}{<</BeginPage[/ZRhalfTurn/pop load 6 -1 roll/exec load/currentpagedevice load/PageSize/get load"
               "/aload load/pop load" + exchange + "/translate load 180/rotate load]cvx>>systemdict/setpagedevice get exec}ifelse\n";
    };
    const std::string sheetPlain = sheetTurn(""), sheetExch = sheetTurn("/exch load");
    const std::string twoUp =
        "com.apple.print.PrintSettings.PMLayoutRows..n.=1 com.apple.print.PrintSettings.PMLayoutColumns..n.=2 ";
    struct Case {
        int filter;
        std::string options;
        std::string written;
    } cases[] = {
        {kFilterUnknown, "Rotate180=True", sheetPlain},
        {kFilterUnknown, "Rotate180=True " + std::string(kLandscapePage), sheetExch},
        // pstops has turned these pages for the requested orientation already.
        {kFilterUnknown, "Rotate180=True orientation-requested=4", sheetPlain},
        {kFilterCgpdftops, "Rotate180=True " + twoUp, sheetPlain},
        {kFilterPictwpstops, "Rotate180=True", sheetPlain},
        {kFilterPictwpstops, "Rotate180=True " + twoUp, ""},
        {kFilterCgpdftops, "Rotate180=False", ""},
    };
    for (const Case& c : cases) {
        gFilterType = c.filter;
        ParsedOptions o(c.options);
        Capture out;
        WritePSOperator_After_BeginPageSetup(o.count(), o.options(), out.stream());
        // Both calls write to the same capture, so the turn must come out once in total, not once
        // from each.
        WritePSOperator_Before_Trailer(o.count(), o.options(), out.stream());
        EXPECT_EQ(out.text(), c.written) << c.filter << " " << c.options;
    }
    gFilterType = 0;
    ParsedOptions o(std::string("Rotate180=True ") + kLandscapePage);
    // Called directly, this writer gives the plain per-page turn, not the BeginPage installation.
    EXPECT_EQ(captureJobStream([&] { WritePS_180RotateOperator_BottomHalf(o.count(), o.options()); }), exch);
    EXPECT_EQ(captureJobStream([&] { WritePS_NumCopies_BottomHalf(o.count(), o.options(), 3); }),
              "<< /NumCopies 3 >>setpagedevice\n");
}

// The values fit an exclusive or of two quarter turns: a landscape request (4 or 5) and a layout
// that turns the sheet (1 by 2, 2 by 3). Either alone gives 1; the 2 by 3 case with orientation 4
// has both and gives 0. Reverse portrait (6) and 2 by 2 add no quarter turn.
TEST(PageOperators, PclOrientationCall) {
    struct Case {
        const char* options;
        int value;
    } cases[] = {
        {"", 0},
        {"orientation-requested=4", 1},
        {"orientation-requested=5", 1},
        {"orientation-requested=6", 0},
        {"com.apple.print.PrintSettings.PMLayoutRows..n.=1 com.apple.print.PrintSettings.PMLayoutColumns..n.=2", 1},
        {"com.apple.print.PrintSettings.PMLayoutRows..n.=2 com.apple.print.PrintSettings.PMLayoutColumns..n.=3 "
         "orientation-requested=4", 0},
        {"com.apple.print.PrintSettings.PMLayoutRows..n.=2 com.apple.print.PrintSettings.PMLayoutColumns..n.=2", 0},
    };
    for (const Case& c : cases) {
        ParsedOptions o(c.options);
        EXPECT_EQ(captureJobStream([&] { WritePS_PclOrientation(o.count(), o.options()); }),
                  "<</PclOrientation " + std::to_string(c.value) +
                      ">> /ZROptions /ProcSet findresource /setZRoptions get exec\n")
            << c.options;
    }
}

TEST(PaperGeometry, SizeMarginAndTwoUpScales) {
    {
        ParsedOptions letter("media=Letter");
        QueuePpd ppd(letter.count(), letter.options());
        PaperSize size;
        PaperMargin margin;
        vGetPaperSize(letter.count(), letter.options(), &size);
        vGetPaperMargin(letter.count(), letter.options(), &margin);
        EXPECT_EQ(size.width, 612);
        EXPECT_EQ(size.height, 792);
        EXPECT_EQ(margin.left, 12);
        EXPECT_EQ(margin.bottom, 12);
        ParsedOptions custom("media=Custom.300x400.5");
        // The fraction of a custom size is dropped: 400.5 becomes 400.
        vGetPaperSize(custom.count(), custom.options(), &size);
        EXPECT_EQ(size.width, 300);
        EXPECT_EQ(size.height, 400);
    }
    // Without a PPD nothing is marked: the size stays as it was, the margins are 12.
    PaperSize untouched{1, 2};
    PaperMargin margin;
    ParsedOptions none("");
    vGetPaperSize(none.count(), none.options(), &untouched);
    vGetPaperMargin(none.count(), none.options(), &margin);
    EXPECT_EQ(untouched.width, 1);
    EXPECT_EQ(margin.left, 12);

    const PaperSize a4{595, 842};
    const PaperMargin m{12, 12};
    float sx = 0, sy = 0, a = -1, b = -1;
    // With margins of 12 the printable area is 571 by 818. Half the height less its margins is 421
    // - 24 = 397, so the scale is 397 / 571 = 0.695, and b centres the rest: (571 - 568.7) / 2 =
    // 1.1. The -1 in a shows that this layout does not write it.
    vConvertNupScale(a4, m, &sx, &sy, &a, &b, 1);
    EXPECT_NEAR(sx, 397.0 / 571.0, 1e-5);  // the half height over the printable width
    EXPECT_EQ(sx, sy);
    EXPECT_NEAR(b, (571 - sx * 818) / 2, 1e-3);
    EXPECT_EQ(a, -1);
    // Three pages share the long side and two the short one, and the tighter fit wins: 256.7 / 571
    // = 0.450 against 273.5 / 818 = 0.334. At 0.334 three page widths take 596.8 of 842, which
    // leaves a = 122.6 - 12 = 110.6.
    vConvertNupScale(a4, m, &sx, &sy, &a, &b, 3);
    EXPECT_NEAR(sx, std::min((842.0 / 3 - 24) / 571.0, (595.0 / 2 - 24) / 818.0), 1e-5);
    EXPECT_NEAR(a, (842 - 3 * sx * 595) / 2 - 12, 1e-3);
    float keep = 7;
    // A layout value of 2 leaves all four outputs untouched.
    vConvertNupScale(a4, m, &keep, &keep, &keep, &keep, 2);
    EXPECT_EQ(keep, 7);
}
