// Jobs that a layout cannot place as asked: each prints as it is, and says
// so in one "WARNING:" line. Blocks that carry their own size are moved as
// bytes, whatever they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilterRun.h"
#include "GsSheets.h"
#include "testsupport/Process.h"

using filterrun::kUEL;
using gssheets::Rendering;
using testsupport::RunResult;
using Sheets = std::vector<std::string>;

namespace {

// Three pages without a single page comment, as people write PostScript by
// hand (with the page device settings that the sheets are read back by).
const std::string kNoComments =
    "%!PS\n<</ManualFeed false /MediaPosition null /MediaType (Plain)>> setpagedevice\n"
    "/Helvetica findfont 24 scalefont setfont\n"
    "72 720 moveto (Page1) show showpage\n72 720 moveto (Page2) show showpage\n72 720 moveto (Page3) show showpage\n";

std::string warning(const std::string& layout, const std::string& why) {
    return "WARNING: " + layout + " not laid out: " + why + "; printing the job as it is.\n";
}

struct Fallback {
    const char* options;
    const char* layout;
};
constexpr Fallback kLayouts[] = {
    {"ZRDuplex=BookletL", "Booklet"},
    {"FrontCoverPage=True FrontCoverOption=BlankPrinter", "Cover sheets"},
    {"BackCoverPage=True BackCoverOption=PrintedSingle", "Cover sheets"},
    {"OHPInterleave=True OHPInterOption=BlankPrinter", "Transparency interleave"},
    {"Combination=2x2", "Poster"},
};

class LayoutFallback : public ::testing::Test {
protected:
    RunResult filter(const std::string& options, const std::string& job, bool throughPstops) {
        std::string input = job;
        if (throughPstops) {
            RunResult p = filterrun::runPstops(options, job, dir.path());
            EXPECT_EQ(p.exitCode, 0) << p.err;
            input = p.out;
        }
        RunResult r = filterrun::runFilter(options, input, spool.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(filterrun::filesIn(spool.path()).empty()) << "spool files left";
        return r;
    }
    Sheets sheets(const std::string& stream) {
        Rendering r = gssheets::render(stream, dir.path());
        EXPECT_TRUE(r.ok) << r.error;
        return gssheets::summary(r);
    }
    testsupport::TempDir dir;
    testsupport::TempDir spool;
};

}  // namespace

TEST_F(LayoutFallback, AJobWithoutPageCommentsPrintsAsItIsWithAWarning) {
    const Sheets asItIs{"null:Page1", "null:Page2", "null:Page3"};
    for (bool throughPstops : {false, true}) {
        for (const Fallback& f : kLayouts) {
            SCOPED_TRACE(std::string(f.options) + (throughPstops ? " through pstops" : ""));
            RunResult r = filter(f.options, kNoComments, throughPstops);
            EXPECT_EQ(r.err, warning(f.layout, "the job has no page comments"));
            EXPECT_EQ(sheets(r.out), asItIs);
        }
    }
}

TEST_F(LayoutFallback, TheHalfTurnOfAJobWithoutPageCommentsTurnsEverySheet) {
    // Straight, or as pstops wraps it into one page of its own.
    for (bool throughPstops : {false, true}) {
        SCOPED_TRACE(throughPstops ? "through pstops" : "straight");
        RunResult r = filter("Rotate180=True", kNoComments, throughPstops);
        EXPECT_EQ(r.err, "");
        Rendering turned = gssheets::render(r.out, dir.path());
        ASSERT_TRUE(turned.ok) << turned.error;
        ASSERT_EQ(gssheets::summary(turned), (Sheets{"null:Page1", "null:Page2", "null:Page3"}));
        for (const gssheets::Sheet& s : turned.sheets) {
            ASSERT_FALSE(s.spans.empty());
            EXPECT_GT(s.spans[0].y0, 421) << "upside down, so at the bottom";
        }
    }
    // A conforming job without page setup comments has nowhere to turn its pages.
    const std::string noSetup = "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\nshowpage\n%%EOF\n";
    RunResult r = filter("Rotate180=True", noSetup, false);
    EXPECT_EQ(r.err, warning("Rotate 180 Degrees", "the job has no page setup comments"));
    // Nor, laid out, does a spooled job whose layout prints it as it is.
    r = filter("Rotate180=True ZRDuplex=BookletL", kNoComments, true);
    EXPECT_EQ(r.err, warning("Booklet", "the job has no page comments") +
                         warning("Rotate 180 Degrees", "the job has no page comments"));
}

TEST_F(LayoutFallback, APaperWithoutRoomPrintsAsItIsWithAWarning) {
    const std::string job = "%!PS-Adobe-3.0\n%%Creator: hand\n%%Pages: 2\n%%EndComments\n"
                            "%%Page: 1 1\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (Page1) show showpage\n"
                            "%%Page: 2 2\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (Page2) show showpage\n"
                            "%%EOF\n";
    for (const char* media : {"media=Custom.99999999999x-5", "media=Custom.0x0"}) {
        for (const Fallback& f : kLayouts) {
            SCOPED_TRACE(std::string(media) + " " + f.options);
            RunResult r = filter(std::string(media) + " " + f.options, job, false);
            EXPECT_EQ(r.err, warning(f.layout, "the page size is not set"));
            EXPECT_NE(r.out.find("(Page2) show"), std::string::npos);
        }
    }
}

TEST_F(LayoutFallback, ABlockOfCountedBytesIsNoPartOfThePageIndex) {
    // Page 2 carries data with a UEL, a page comment and a trailer comment at
    // line starts, once as a binary block and once as a data block of lines.
    const std::string data = "(\n" + kUEL + "@PJL EOJ\n%%Page: 9 9\n%%Trailer\n) pop\n";
    const std::string blocks[] = {
        "%%BeginBinary: " + std::to_string(data.size()) + "\n" + data + "%%EndBinary\n",
        "%%BeginData: 5 ASCII Lines\n" + data + "%%EndData\n",
    };
    for (const std::string& block : blocks) {
        SCOPED_TRACE(block.substr(0, 14));
        std::string job = "%!PS-Adobe-3.0\n%%Creator: hand\n%%Pages: 3\n%%EndComments\n%%BeginProlog\n"
                          "/F {/Helvetica findfont 24 scalefont setfont} bind def\n%%EndProlog\n%%BeginSetup\n"
                          "<</ManualFeed false /MediaPosition null /MediaType (Plain)>> setpagedevice\n%%EndSetup\n";
        for (int i = 1; i <= 3; ++i) {
            job += "%%Page: " + std::to_string(i) + " " + std::to_string(i) + "\nF 72 720 moveto (Page" +
                   std::to_string(i) + ") show\n";
            if (i == 2) job += block;
            job += "showpage\n";
        }
        job += "%%Trailer\n%%EOF\n";
        // The block reaches the device as it stands.
        RunResult plain = filter("Offset=False", job, false);
        EXPECT_NE(plain.out.find(block), std::string::npos);
        EXPECT_EQ(sheets(plain.out), (Sheets{"null:Page1", "null:Page2", "null:Page3"}));
        // Every layout sees the three pages.
        RunResult booklet = filter("ZRDuplex=BookletL", job, false);
        EXPECT_EQ(booklet.err, "");
        EXPECT_NE(booklet.out.find(block), std::string::npos);
        EXPECT_EQ(sheets(booklet.out).size(), 2u);
        RunResult cover = filter("FrontCoverPage=True FrontCoverOption=BlankPrinter", job, false);
        EXPECT_EQ(cover.err, "");
        EXPECT_EQ(sheets(cover.out), (Sheets{"null:-", "null:Page1", "null:Page2", "null:Page3"}));
        RunResult interleave = filter("OHPInterleave=True OHPInterOption=BlankPrinter", job, false);
        EXPECT_EQ(interleave.err, "");
        EXPECT_EQ(sheets(interleave.out).size(), 6u);
    }
}
