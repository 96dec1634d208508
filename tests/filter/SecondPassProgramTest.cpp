// Covers, interleave sheets, n-up sheets and frames of the second pass, from
// jobs of each upstream producer, as Ghostscript renders the job stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "FilterRun.h"
#include "GsSheets.h"
#include "testsupport/Process.h"

using filterrun::endOfJob;
using filterrun::header;
using filterrun::queueHeader;
using filterrun::kUEL;
using gssheets::Rendering;
using testsupport::RunResult;
using Sheets = std::vector<std::string>;

namespace {

const std::string kFront1 = "FrontCoverPage=True FrontCoverOption=PrintedSingle FrontCoverTray=Tray3 ";
const std::string kBackBlank = "BackCoverPage=True BackCoverOption=BlankPrinter BackCoverTray=Tray4 ";
const std::string kTwoUp = "com.apple.print.PrintSettings.PMLayoutRows..n.=1 com.apple.print.PrintSettings.PMLayoutColumns..n.=2 ";
const std::string kFourUp = "com.apple.print.PrintSettings.PMLayoutRows..n.=2 com.apple.print.PrintSettings.PMLayoutColumns..n.=2 ";

// A job of n pages, each with "Page <i>" near its top left.
std::string pagesJob(int n) {
    std::string job = "%!PS-Adobe-3.0\n%%Creator: hand\n%%Pages: " + std::to_string(n) +
                      "\n%%EndComments\n%%BeginProlog\n/F {/Helvetica findfont 24 scalefont setfont} bind def\n"
                      "%%EndProlog\n%%BeginSetup\n%%EndSetup\n";
    for (int i = 1; i <= n; ++i)
        job += "%%Page: " + std::to_string(i) + " " + std::to_string(i) + "\nF 72 720 moveto (Page" +
               std::to_string(i) + ") show\nshowpage\n";
    return job + "%%Trailer\n%%EOF\n";
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

const gssheets::Span* findSpan(const gssheets::Sheet& s, const std::string& text) {
    for (const auto& span : s.spans)
        if (span.text.find(text) != std::string::npos) return &span;
    return nullptr;
}

class SecondPass : public ::testing::Test {
protected:
    // The job through CUPS's pstops (unless raw) and the filter, with the same options.
    std::string print(const std::string& options, const std::string& job, bool raw = false) {
        std::string input = job;
        if (!raw) {
            RunResult p = filterrun::runPstops(options, job, dir.path());
            EXPECT_EQ(p.exitCode, 0) << p.err;
            input = p.out;
        }
        RunResult r = filterrun::runFilter(options, input, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    }
    Rendering render(const std::string& stream) {
        Rendering r = gssheets::render(stream, dir.path());
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    Sheets sheets(const std::string& options, const std::string& job, bool raw = false) {
        return gssheets::summary(render(print(options, job, raw)));
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(SecondPass, CoversComeFromTheirTraysAroundTheJobPages) {
    const std::string sample = filterrun::fixture("sample.ps");
    // CUPS sends no begin-pages count: the pages are counted in the spooled job.
    Rendering r = render(print(kFront1 + kBackBlank + "ZRInputSlot=Tray2", sample));
    EXPECT_EQ(gssheets::summary(r), (Sheets{"1:Page one", "0:Page two", "0:Page three", "2:-"}));
    ASSERT_EQ(r.sheets.size(), 4u);
    // Inserted sheets are plain paper; the job's sheets keep the job's media type.
    EXPECT_EQ(r.sheets[0].mediaType, "(plain)");
    EXPECT_EQ(r.sheets[1].mediaType, "(Plain)");
    EXPECT_EQ(r.sheets[3].mediaType, "(plain)");

    // A count that is given but does not fit the job is no reason to drop pages.
    for (const char* count : {"0", "9"})
        EXPECT_EQ(sheets(kFront1 + "com.apple.print.PrintSettings.PMTotalBeginPages..n.=" + count, sample),
                  (Sheets{"1:Page one", "null:Page two", "null:Page three"}));

    // A printed back cover takes the last page; manual feed for it.
    EXPECT_EQ(sheets("BackCoverPage=True BackCoverOption=PrintedSingle BackCoverTray=Manual ZRInputSlot=Tray5", sample),
              (Sheets{"38:Page one", "38:Page two", "3:Page three"}));
}

TEST_F(SecondPass, DuplexCoversKeepTheirSheetsToThemselves) {
    // Duplex from the job, its binding from the queue's default.
    Sheets s = sheets("ZRDuplex=Double FrontCoverPage=True FrontCoverOption=BlankPrinter FrontCoverTray=Tray1 " +
                          std::string("BackCoverPage=True BackCoverOption=PrintedDouble BackCoverTray=Tray4"),
                      pagesJob(5));
    // Blank front: both sides. Pages 1 to 3 fill two sheets, the last side
    // stays blank, then the back cover prints pages 4 and 5 on both sides.
    EXPECT_EQ(s, (Sheets{"3:-", "3:-", "null:Page1", "null:Page2", "null:Page3", "null:-", "2:Page4", "2:Page5"}));

    std::string out = print("ZRDuplex=Double FrontCoverPage=True FrontCoverOption=PrintedSingle", pagesJob(2));
    // The printed cover is one-sided; the job's duplex with its long-edge binding comes back.
    EXPECT_NE(out.find("<</Duplex false>>setpagedevice\n<</Tumble false>>setpagedevice\n%%Page: 1 1\n"),
              std::string::npos);
    EXPECT_NE(out.find("<</Duplex true>>setpagedevice\n<</Tumble false>>setpagedevice\n%%Page: 2 2\n"),
              std::string::npos);
}

TEST_F(SecondPass, InterleaveSheetsFollowEverySheet) {
    const std::string sample = filterrun::fixture("sample.ps");
    const std::string transparency = "MediaType=Transparency OHPInterleave=True OHPOpTray=Tray5 ";
    Rendering r = render(print(transparency + "OHPInterOption=BlankPrinter", sample));
    EXPECT_EQ(gssheets::summary(r),
              (Sheets{"null:Page one", "38:-", "null:Page two", "38:-", "null:Page three", "38:-"}));
    ASSERT_EQ(r.sheets.size(), 6u);
    EXPECT_EQ(r.sheets[0].mediaType, "(Transparency)");
    EXPECT_EQ(r.sheets[1].mediaType, "(plain)");
    EXPECT_EQ(r.sheets[2].mediaType, "(Transparency)");

    // Printed interleave: each sheet again, on paper.
    EXPECT_EQ(sheets(transparency + "OHPInterOption=PrintedSingle", sample),
              (Sheets{"null:Page one", "38:Page one", "null:Page two", "38:Page two", "null:Page three",
                      "38:Page three"}));

    // With a printed back cover no interleave sheet follows the sheets that are not laid out.
    EXPECT_EQ(sheets(transparency + "OHPInterOption=BlankPrinter BackCoverPage=True BackCoverOption=PrintedSingle", sample),
              (Sheets{"null:Page one", "38:-", "null:Page two", "38:-", "null:Page three"}));
}

TEST_F(SecondPass, NupSheetsPlaceEachPageInItsSlot) {
    // Five pages four-up: a full sheet and one with the fifth page alone.
    Rendering r = render(print(kFourUp + "OHPInterleave=True OHPInterOption=BlankPrinter", pagesJob(5)));
    ASSERT_EQ(gssheets::summary(r).size(), 4u) << testing::PrintToString(gssheets::summary(r));
    EXPECT_TRUE(r.sheets[1].blank);
    EXPECT_EQ(r.sheets[2].text(), "Page5");
    const auto& sheet = r.sheets[0];
    const gssheets::Span *p1 = findSpan(sheet, "Page1"), *p2 = findSpan(sheet, "Page2"), *p3 = findSpan(sheet, "Page3"),
                         *p4 = findSpan(sheet, "Page4");
    ASSERT_TRUE(p1 && p2 && p3 && p4) << sheet.text();
    // Left to right, then down (y counts from the top).
    EXPECT_LT(p1->x0, p2->x0);
    EXPECT_NEAR(p1->y0, p2->y0, 1);
    EXPECT_LT(p1->y0, p3->y0);
    EXPECT_NEAR(p1->x0, p3->x0, 1);
    EXPECT_LT(p3->x0, p4->x0);
    // Each page shrinks to 0.48 of its size (the text is 72 points wide at full size).
    EXPECT_NEAR(p1->x1 - p1->x0, 0.48 * 72, 4);

    // Half a turn: the slots come in the other order, and each page is turned.
    r = render(print(kFourUp + "Rotate180=True OHPInterleave=True OHPOpTray=Tray2 OHPInterOption=BlankPrinter",
                     pagesJob(4)));
    ASSERT_EQ(r.sheets.size(), 2u);
    p1 = findSpan(r.sheets[0], "Page1");
    p4 = findSpan(r.sheets[0], "Page4");
    ASSERT_TRUE(p1 && p4) << r.sheets[0].text();
    EXPECT_GT(p1->x0, p4->x0);
    EXPECT_GT(p1->y0, p4->y0);
}

TEST_F(SecondPass, TwoUpWithADoubleBorderAndACover) {
    const std::string border =
        "com.apple.print.PrintSettings.PMBorder..b.=True com.apple.print.PrintSettings.PMBorderType..n.=4 ";
    std::string out = print(kTwoUp + border + kFront1, pagesJob(3));
    // The cover alone at full size, then pages 2 and 3 side by side, each in
    // its double frame.
    EXPECT_EQ(countOf(out, "0.737 setlinewidth 0 setgray newpath\n3.30 3.30 588.40 835.40 ESPrs\n"), 2);
    EXPECT_EQ(countOf(out, "0.50 setlinewidth 0 setgray newpath\n16.20 16.20 562.60 809.60 ESPrs\n"), 1);
    Rendering r = render(out);
    ASSERT_EQ(gssheets::summary(r), (Sheets{"1:Page1", "null:Page2 Page3"}));
    const gssheets::Span *p2 = findSpan(r.sheets[1], "Page2"), *p3 = findSpan(r.sheets[1], "Page3");
    ASSERT_TRUE(p2 && p3);
    // The sheet is turned a quarter: page 2 on the upper half, page 3 below it.
    EXPECT_LT(p2->y1, 421);
    EXPECT_GT(p3->y0, 421);
}

namespace {

// The long straight lines of each sheet, as Ghostscript draws it at 72 dpi:
// "x=<column>" for vertical ones, "y=<row>" for horizontal ones.
std::vector<std::vector<std::string>> frameLines(const std::string& stream, const testsupport::TempDir& dir) {
    const std::string prelude = dir.file("lines-prelude.ps"), job = dir.file("lines-job.prn");
    testsupport::writeFile(prelude, "/ZROptions << /setZRoptions {pop} bind >> /ProcSet defineresource pop\n");
    testsupport::writeFile(job, stream);
    RunResult r = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pgmraw", "-r72",
                                    "-sOutputFile=" + dir.file("lines-%02d.pgm"), prelude, job});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::vector<std::string>> sheets;
    for (int n = 1;; ++n) {
        char name[32];
        snprintf(name, sizeof name, "lines-%02d.pgm", n);
        const std::string pgm = testsupport::readFile(dir.file(name));
        // "P5", width, height, maximum, each after blanks or "#" comment lines.
        size_t at = 2;
        auto field = [&] {
            while (at < pgm.size() && (isspace(static_cast<unsigned char>(pgm[at])) || pgm[at] == '#'))
                at = pgm[at] == '#' ? pgm.find('\n', at) : at + 1;
            size_t end = pgm.find_first_not_of("0123456789", at);
            int value = at < end && end != std::string::npos ? std::stoi(pgm.substr(at, end - at)) : 0;
            at = end;
            return value;
        };
        if (pgm.rfind("P5", 0) != 0) break;
        const int w = field(), h = field();
        field();
        if (w <= 0 || h <= 0 || at == std::string::npos || pgm.size() < at + 1 + size_t(w) * size_t(h)) break;
        const unsigned char* px = reinterpret_cast<const unsigned char*>(pgm.data()) + at + 1;
        auto dark = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)] < 128; };
        auto longestRun = [](int n, const std::function<bool(int)>& on) {
            int best = 0, run = 0;
            for (int i = 0; i < n; ++i) best = std::max(best, run = on(i) ? run + 1 : 0);
            return best;
        };
        std::vector<std::string> lines;
        for (int x = 0; x < w; ++x)
            if (longestRun(h, [&](int y) { return dark(x, y); }) > 150) lines.push_back("x=" + std::to_string(x));
        for (int y = 0; y < h; ++y)
            if (longestRun(w, [&](int x) { return dark(x, y); }) > 150) lines.push_back("y=" + std::to_string(y));
        sheets.push_back(lines);
    }
    return sheets;
}

}  // namespace

// poppler's pdftops leaves each page's own transformation and clip behind
// (here: a Letter page fitted to A4); the frames around its pages lie where
// they lie around any other pages.
TEST_F(SecondPass, FramesAroundPdftopsPagesComeFromTheSlot) {
    const std::string pdf = dir.file("pages.pdf"), ps = dir.file("pages.ps");
    testsupport::writeFile(dir.file("pages-in.ps"), pagesJob(3));
    RunResult made = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                       "-sPAPERSIZE=letter", "-sOutputFile=" + pdf, dir.file("pages-in.ps")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    made = testsupport::run({"/usr/bin/pdftops", "-paper", "A4", pdf, ps});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string pdftops = testsupport::readFile(ps);
    ASSERT_NE(pdftops.find("poppler"), std::string::npos) << pdftops.substr(0, 300);
    ASSERT_NE(pdftops.find(" scale\n0 0 612 792 re W\n%%EndPageSetup"), std::string::npos) << "a page fitted to the paper";

    for (const char* type : {"1", "4"}) {
        SCOPED_TRACE(std::string("border type ") + type);
        const std::string options = kTwoUp + "com.apple.print.PrintSettings.PMBorder..b.=True "
                                    "com.apple.print.PrintSettings.PMBorderType..n.=" + type + " " + kFront1;
        const auto plain = frameLines(print(options, pagesJob(3)), dir);
        const auto fromPoppler = frameLines(print(options, pdftops), dir);
        ASSERT_EQ(plain.size(), 2u);
        ASSERT_EQ(fromPoppler.size(), 2u);
        // Two slots one above the other: their sides share the columns.
        EXPECT_GE(plain[1].size(), 6u) << testing::PrintToString(plain[1]);
        EXPECT_EQ(fromPoppler[1], plain[1]);
        EXPECT_EQ(fromPoppler[0], plain[0]) << "the cover's frame";
    }
}

TEST_F(SecondPass, HalfTurnedCoverJob) {
    Rendering r = render(print("Rotate180=True " + kFront1, filterrun::fixture("sample.ps")));
    ASSERT_EQ(gssheets::summary(r), (Sheets{"1:Page one", "null:Page two", "null:Page three"}));
    const gssheets::Span* one = findSpan(r.sheets[0], "Page one");
    ASSERT_TRUE(one);
    // Written at 72 from the left and near the top: now near the right and the bottom.
    EXPECT_GT(one->x0, 595 - 72 - 150);
    EXPECT_GT(one->y0, 842 - 150);
}

TEST_F(SecondPass, JobsFromEachUpstreamProducer) {
    struct Case {
        const char* file;
        Sheets sheets;
    } cases[] = {
        {"creators/cgpdftops.ps", {"1:Gamma one", "null:Gamma two", "null:Gamma three", "2:-"}},
        {"creators/pictwpstops.ps", {"1:Picture one", "null:Picture two", "2:-"}},
        {"creators/hpgltops.ps", {"1:Pen one", "null:Pen two", "null:Pen three", "2:-"}},
        {"creators/imagetops.ps", {"1:Image one", "null:Image two", "2:-"}},
        {"creators/pdftops.ps", {"1:Doc one", "null:Doc two", "null:Doc three", "2:-"}},
        {"creators/pstops.ps", {"1:Sheet one", "null:Sheet two", "2:-"}},
        {"creators/texttops.ps", {"1:Text one", "null:Text two", "null:Text three", "2:-"}},
        {"creators/unknown.ps", {"1:Plain one", "null:Plain two", "null:Plain three", "2:-"}},
    };
    for (const Case& c : cases) {
        const std::string job = filterrun::fixture(c.file);
        EXPECT_EQ(sheets(kFront1 + kBackBlank, job, true), c.sheets) << c.file;
        EXPECT_EQ(sheets(kFront1 + kBackBlank, job), c.sheets) << c.file << " after pstops";
    }
    // cgpdftops' own 2-up sheets are undone and laid out again around the cover.
    EXPECT_EQ(sheets(kTwoUp + kFront1, filterrun::fixture("creators/cgpdftops-2up.ps"), true),
              (Sheets{"1:Alpha one", "null:Alpha two Alpha three"}));
}

TEST_F(SecondPass, PstopsNupSheetsAndGhostscriptJobs) {
    // pstops' own 2-up sheets eject with the ESPshowpage they define: one sheet each still.
    Sheets s = sheets("number-up=2 " + kFront1 + kBackBlank, pagesJob(3));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].substr(0, 2), "1:");
    EXPECT_NE(s[0].find("Page1"), std::string::npos);
    EXPECT_NE(s[0].find("Page2"), std::string::npos);
    EXPECT_EQ(s[1], "null:Page3");
    EXPECT_EQ(s[2], "2:-");

    // A job that Ghostscript wrote (as cups-filters' pdftops does).
    testsupport::writeFile(dir.file("in.ps"), pagesJob(3));
    RunResult w = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ps2write",
                                    "-sOutputFile=" + dir.file("gs.ps"), dir.file("in.ps")});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(sheets(kFront1 + kBackBlank, testsupport::readFile(dir.file("gs.ps"))),
              (Sheets{"1:Page1", "null:Page2", "null:Page3", "2:-"}));

    // Its pages eject by themselves: two of them still share one n-up sheet.
    testsupport::writeFile(dir.file("in4.ps"), pagesJob(4));
    w = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ps2write",
                          "-sOutputFile=" + dir.file("gs4.ps"), dir.file("in4.ps")});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    s = sheets("FrontCoverPage=True FrontCoverOption=BlankPrinter " + kTwoUp, testsupport::readFile(dir.file("gs4.ps")));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NE(s[1].find("Page1"), std::string::npos);
    EXPECT_NE(s[1].find("Page2"), std::string::npos);
    EXPECT_NE(s[2].find("Page3"), std::string::npos);
    EXPECT_NE(s[2].find("Page4"), std::string::npos);
}

TEST_F(SecondPass, NoPageSizePassesTheFirstPassThrough) {
    const std::string job = pagesJob(2);
    // A custom size without its height, or of no width, is no size at all.
    for (const char* media : {"media=Custom.500 ", "media=Custom.0x600 "}) {
        RunResult r = filterrun::runFilter(media + kFront1, job, dir.path());
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, queueHeader() + job + endOfJob()) << media;
    }
}

TEST_F(SecondPass, MalformedStructureGivesDefinedOutput) {
    const std::string head = "%!PS-Adobe-3.0\n%%EndComments\n";
    struct Case {
        const char* what;
        std::string job;
        bool passesThrough;
    } cases[] = {
        {"no page comments", head + "/Helvetica findfont 24 scalefont setfont 72 720 moveto (x) show showpage\n", true},
        {"cut in a page", head + "%%Page: 1 1\n72 720 moveto\n%%Page: 2 2\n(unfinish", false},
        {"unclosed embedded document", head + "%%Page: 1 1\nshowpage\n%%BeginDocument: x\n%%Page: 2 2\nshowpage\n", false},
        {"end without beginning", head + "%%EndDocument\n%%Page: 1 1\nshowpage\n%%Page: 2 2\nshowpage\n%%EOF\n", false},
        {"page line without a line end", head + "%%Page: (1 (a)", false},
        {"long page line", head + "%%Page: " + std::string(6000, '7') + " 1\nshowpage\n", false},
        {"binary bytes", head + "%%Page: 1 1\n" + std::string("\0\xff\r\r\n\x1b%-12345X\n", 15) + "showpage\n", false},
    };
    for (const Case& c : cases) {
        RunResult r = filterrun::runFilter(kFront1 + kBackBlank, c.job, dir.path());
        EXPECT_EQ(r.exitCode, 0) << c.what;
        if (c.passesThrough) {
            EXPECT_EQ(r.out, queueHeader() + c.job + endOfJob()) << c.what;
        }
        // The job's end stays at the end, after every page.
        ASSERT_GE(r.out.size(), endOfJob().size()) << c.what;
        EXPECT_EQ(r.out.substr(r.out.size() - endOfJob().size()), endOfJob()) << c.what;
        EXPECT_EQ(countOf(r.out, kUEL + "@PJL EOJ"), 1) << c.what;
    }
}
