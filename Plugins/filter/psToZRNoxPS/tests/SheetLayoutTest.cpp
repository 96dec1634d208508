/*
 * Checks sheet layout on A4 paper: where each slot of an n-up sheet lands, whether the margins
 * leave room, and which PostScript the frame and procedure writers emit. The placement tests
 * compare the numbers returned for a SheetJob built by a4. The writer tests run under
 * captureJobStream and compare the text written to stdout, much of it byte for byte, so a changed
 * space or digit count fails here.
 */
#include "filter/SheetLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/JobStreamCapture.h"
#include "testsupport/OptionsFixture.h"
#include "filter/InsertPages.h"
#include "pdl/FilterName.h"

namespace {

SheetJob a4(int faces, int orient = 1) {
    SheetJob j;
    j.paper = {595, 842};
    j.margin = {12, 12};
    j.faces = faces;
    j.orient = orient;
    return j;
}

}  // namespace

TEST(SheetSlots, ChainFlagsAndPlacements) {
    std::vector<PageInfo> slots = vCreateSlotChain(3);
    ASSERT_EQ(slots.size(), 3u);
    // The value marks the end of the chain: 13 while another slot follows, 12 on the last one.
    EXPECT_EQ(slots[0].flags, 13);
    EXPECT_EQ(slots[1].flags, 13);
    EXPECT_EQ(slots[2].flags, 12);
    EXPECT_EQ(slots[2].index, 2);
    EXPECT_EQ(slots[0].scale, 1.0);
    EXPECT_EQ(vCreateSlotChain(0).size(), 1u);

    // 397 is half the sheet height less two margins (842 / 2 - 24) and 571 the width less two (595
    // - 24), so s1 is about 0.695.
    const double s1 = 397.0 / 571.0;  // mode 1 of the 2-up scale on A4
    // Centres the scaled page height in the 571 points: s1 * 818 is about 568.7, which leaves
    // about 1.13 on either side.
    const double b1 = (571 - s1 * 818) / 2;
    // halfTurn picks the R180 function. Offsets count from the bottom left, so slot 0 of the 4-up
    // sheet, at the top, has the larger y; turned, it lands where slot 3 does unturned. In the
    // 2-up rows the offsets follow s1 although the reported scale is 0.678. Slot 2 of a 2-up sheet
    // wraps round to slot 0.
    struct Case {
        const char* what;
        SheetJob job;
        int m;
        bool halfTurn;
        double x, y, scale;
    } cases[] = {
        {"4-up slot 3, Z", a4(4), 3, false, 595 * 0.48, 0, 0.48},
        {"4-up slot 0, Z: top left", a4(4), 0, false, 0, 842 * 0.48, 0.48},
        {"4-up slot 0 turned", a4(4), 0, true, 595 * 0.48, 0, 0.48},
        {"2-up slot 1", a4(2), 1, false, 595 * s1, b1, 0.678},
        {"2-up slot 1 turned", a4(2), 1, true, 0, 0, 0.678},
        {"2-up slot 2 is slot 0", a4(2), 2, false, 0, b1, 0.678},
        {"9-up slot 4", a4(9), 4, false, 595 * 0.32, 842 * 0.32, 0.32},
        {"3 faces: all in one place", a4(3), 2, false, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        SlotPlacement p = c.halfTurn ? vCreateOffsetWithNupR180(c.job, c.m) : vCreateOffsetWithNup(c.job, c.m);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.what;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.what;
        EXPECT_NEAR(p.scale, c.scale, 1e-6) << c.what;
    }
    // Six up in landscape uses the 2 x 3 grid; the 2-up landscape slots swap axes.
    SheetJob six = a4(6, 2);
    SlotPlacement p = vCreateOffsetWithNup(six, 5);
    EXPECT_GT(p.x, 0);
    EXPECT_EQ(p.scale, 0.339);
    SheetJob booklet = a4(1);
    booklet.booklet = 2;
    // With booklet set to 2, a job of one face is placed like a 2-up sheet, but its scale is s1
    // unturned and 0.678 with the half turn.
    EXPECT_NEAR(vCreateOffsetWithNup(booklet, 1).scale, s1, 1e-6);
    EXPECT_NEAR(vCreateOffsetWithNup(booklet, 1).x, 595 * s1, 1e-3);
    EXPECT_EQ(vCreateOffsetWithNupR180(booklet, 1).scale, 0.678);
}

TEST(SheetSlots, RoomOnThePaper) {
    EXPECT_TRUE(bSheetJobHasRoom(a4(1)));
    EXPECT_TRUE(bSheetJobHasRoom(a4(6)));
    SheetJob none = a4(1);
    none.paper = {0, 842};
    EXPECT_FALSE(bSheetJobHasRoom(none));
    SheetJob tight = a4(1);
    // Two margins of 300 exceed the width of 595.
    tight.margin = {300, 12};
    EXPECT_FALSE(bSheetJobHasRoom(tight));
    // Half of a 40-point-high sheet cannot take two 12-point margins.
    SheetJob half = a4(2);
    half.paper = {200, 40};
    EXPECT_FALSE(bSheetJobHasRoom(half));
    // One face has the whole height: 40 - 24 leaves 16 points, so the same paper passes.
    half.faces = 1;
    EXPECT_TRUE(bSheetJobHasRoom(half));
}

TEST(SheetFrames, BorderTypesAndClasses) {
    const PaperSize paper{595, 842};
    auto frame = [&](int type, int orient, int faces) {
        return captureJobStream([&] { vWriteFrame(stdout, type, orient, faces, paper); });
    };
    // Types 2 and 4 draw two rectangles, 1 and 3 only one. Each is inset equally on all sides:
    // 3.30 gives 595 - 6.60 = 588.40 by 842 - 6.60 = 835.40.
    EXPECT_EQ(frame(4, 1, 2),
              "gsave\n0.74 setlinewidth 0 setgray newpath\n6.30 6.30 582.40 829.40 ESPrs\n"
              "0.737 setlinewidth 0 setgray newpath\n3.30 3.30 588.40 835.40 ESPrs\ngrestore\n");
    EXPECT_EQ(frame(1, 1, 1), "gsave\n0.24 setlinewidth 0 setgray newpath\n14.20 14.20 566.60 813.60 ESPrs\ngrestore\n");
    EXPECT_EQ(frame(3, 2, 1), "gsave\n0.50 setlinewidth 0 setgray newpath\n14.20 14.20 813.60 566.60 ESPrs\ngrestore\n");
    EXPECT_EQ(frame(2, 1, 16),
              "gsave\n1.00 setlinewidth 0 setgray newpath\n17.70 17.70 559.60 806.60 ESPrs\n"
              "1.000 setlinewidth 0 setgray newpath\n9.60 9.60 575.80 822.80 ESPrs\ngrestore\n");
    EXPECT_EQ(frame(3, 1, 5), frame(3, 1, 1));  // any other count takes the class of one face
    EXPECT_EQ(frame(0, 1, 2), "");
    EXPECT_EQ(frame(5, 1, 2), "");
}

TEST(SheetProcs, WhatALayoutWritesForWhatTheJobLacks) {
    // Runs the four writers in the order of their places in a job, sharing one LayoutProcs;
    // defined is the mask of procedures that the input already has.
    auto written = [](int filterType, unsigned defined, bool pair) {
        SheetJob job = a4(1);
        job.filterType = filterType;
        DscIndex index;
        index.definedProcs = defined;
        LayoutProcs procs = sLayoutProcsOf(job, index);
        std::string out = captureJobStream([&] {
            vWriteProcsAfterHeader(job, pair, &procs, stdout);
            vWriteProcsBeforeSetupEnd(job, &procs, stdout);
            vWriteProcsInPage(procs, stdout);
            vWriteProcsAtEnd(procs, stdout);
        });
        return out;
    };
    std::string all;
    for (size_t i = 0; i < kUserDictESPsCount; ++i) all += USER_DICT_ESPs[i];
    // Every producer: a page device that the copied pages cannot change, and each page marked.
    const std::string keepDevice =
        "userdict/setpagedevice{userdict/ZRinPage known{pop}{systemdict/setpagedevice get exec}ifelse}bind put\n";
    // The known operator tests that the key exists, whatever its value, so after this line the
    // wrapped setpagedevice only pops its argument.
    const std::string inPage = "userdict/ZRinPage true put\n";
    // pictwpstops: the rectangle procedures whole, showpage back at the end.
    EXPECT_EQ(written(kFilterPictwpstops, 0, false),
              keepDevice + all + inPage + "userdict/showpage/ESPshowpage load put\n");
    // cgpdftops one-up: the pair after the header, nothing else when its prolog has the rest.
    EXPECT_EQ(written(kFilterCgpdftops, kProcESPrc | kProcESPrs | kProcESPwl, true),
              keepDevice + "userdict/ESPshowpage/showpage load put\nuserdict/showpage{}put\n" + inPage);

    // Any other producer: its sheets eject once, whatever its pages do.
    std::string pstops1 = written(kFilterUnknown, kProcESPrc | kProcESPrs | kProcESPwl, false);
    EXPECT_EQ(pstops1.find("ESPrc"), std::string::npos);
    EXPECT_NE(pstops1.find("/EndPage{dup 0 eq{globaldict/ZRshown true put}if"), std::string::npos);
    EXPECT_NE(pstops1.find("userdict/showpage{}put\n"), std::string::npos);
    // 39 is the length of the expected line with its newline, so the output must end with it.
    EXPECT_EQ(pstops1.substr(pstops1.size() - 39), "userdict/showpage/ESPshowpage load put\n");
    std::string bare = written(kFilterPstops, 0, false);
    EXPECT_NE(bare.find("userdict/ESPrc/rectclip"), std::string::npos);
    EXPECT_NE(bare.find("userdict/ESPrs/rectstroke"), std::string::npos);
    EXPECT_NE(bare.find("userdict/ESPwl{}bind put\n"), std::string::npos);
    EXPECT_EQ(bare.find("ESPrf"), std::string::npos);
    // pstops' own n-up sheets: their ESPshowpage and setpagedevice stay quiet inside the pages only.
    std::string nup = written(kFilterUnknown, 0x3f, false);
    // The first copy sits at offset 0; the next search starts at 1 to skip it and find the second.
    EXPECT_EQ(nup.find(keepDevice), 0u);
    EXPECT_NE(nup.find(keepDevice, 1), std::string::npos) << "again after pstops' setup turned it off";
    EXPECT_NE(nup.find("userdict/ESPshowpage{}put\n" + inPage), std::string::npos);
    EXPECT_EQ(nup.find("userdict/showpage{}put"), std::string::npos);
}

TEST(SheetProcs, EmptyPageAndDivisors) {
    EXPECT_EQ(captureJobStream([] { vAddEmptyPage(stdout); }),
              "userdict/ESPsave save put\nshowpage\nuserdict /ESPsave get restore\ngsave\ngrestore\nESPshowpage\n");
    // Gives the next larger divisor of the second argument, or 0 when there is none: 4 and 5 do
    // not divide 6, so 3 leads to 6.
    EXPECT_EQ(iNextDiv(1, 6), 2);
    EXPECT_EQ(iNextDiv(3, 6), 6);
    EXPECT_EQ(iNextDiv(6, 6), 0);
    EXPECT_EQ(iNextDiv(0, 0), 0);
}
