// Booklets as Ghostscript prints them: which page lands on which half of
// which sheet side, for each binding, cover choice and page count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilterRun.h"
#include "GsSheets.h"
#include "LayoutJobs.h"
#include "testsupport/Process.h"

using gssheets::Rendering;
using Sides = std::vector<std::string>;

namespace {

constexpr const char* kCoverOption[] = {"", "BlankPrinter", "PrintedSingle", "PrintedDouble"};
constexpr const char* kKindName[] = {"", "BookletR", "BookletL", "BookletD", "BookletU"};

std::string options(int kind, int front, int back) {
    std::string o = std::string("ZRDuplex=") + kKindName[kind];
    if (front) o += std::string(" FrontCoverPage=True FrontCoverTray=Tray3 FrontCoverOption=") + kCoverOption[front];
    if (back) o += std::string(" BackCoverPage=True BackCoverTray=Tray4 BackCoverOption=") + kCoverOption[back];
    return o;
}

int coverPages(int mode) { return mode == 2 ? 1 : mode == 3 ? 2 : 0; }

// The booklet as a reader leafs through it, independent of how the filter
// orders its work: the covers on the outer sheet, the other pages in order,
// blank positions up to whole sheets.
std::vector<std::string> readingOrder(const std::vector<std::string>& texts, int front, int back) {
    const int pages = static_cast<int>(texts.size());
    const int f = coverPages(front), b = coverPages(back);
    const bool covers = front || back;
    const int needed = covers ? pages + 4 - f - b : pages;
    const int T = (needed + 3) / 4 * 4;
    std::vector<std::string> at(static_cast<size_t>(T), "-");
    auto page = [&](int i) { return texts[static_cast<size_t>(i)]; };
    if (!covers) {
        for (int i = 0; i < pages; ++i) at[static_cast<size_t>(i)] = page(i);
        return at;
    }
    int first = 0, last = pages - 1;
    for (int k = 0; k < f && first <= last; ++k) at[static_cast<size_t>(k)] = page(first++);
    for (int k = 0; k < b && last >= first; ++k) at[static_cast<size_t>(T - 1 - k)] = page(last--);
    for (int i = 2; first <= last; ++i) at[static_cast<size_t>(i)] = page(first++);
    return at;
}

// Sheet sides as "tray:left|right" of the folded sheet, that is the upper and
// the lower half of the portrait paper. Left binding (and bottom) prints the
// outer sheet first; right binding (and top) ends with it, the halves swapped.
Sides expectedSides(int kind, const std::vector<std::string>& texts, int front, int back) {
    const std::vector<std::string> at = readingOrder(texts, front, back);
    const int T = static_cast<int>(at.size());
    std::vector<std::pair<std::string, std::string>> halves;
    for (int j = 0; j < T / 4; ++j) {
        halves.push_back({at[static_cast<size_t>(T - 1 - 2 * j)], at[static_cast<size_t>(2 * j)]});
        halves.push_back({at[static_cast<size_t>(2 * j + 1)], at[static_cast<size_t>(T - 2 - 2 * j)]});
    }
    const bool outerFirst = kind == 2 || kind == 3;
    if (!outerFirst) {
        std::vector<std::pair<std::string, std::string>> reversed(halves.rbegin(), halves.rend());
        for (auto& h : reversed) std::swap(h.first, h.second);
        halves = reversed;
    }
    const std::string coverTray = front ? "1" : "2";  // Tray3, Tray4
    Sides sides;
    for (size_t s = 0; s < halves.size(); ++s) {
        const bool outer = outerFirst ? s < 2 : s + 2 >= halves.size();
        const std::string tray = (front || back) && outer ? coverTray : "null";
        sides.push_back(tray + ":" + halves[s].first + "|" + halves[s].second);
    }
    return sides;
}

// The same for the job of numberedJob.
Sides expectedSides(int kind, int pages, int front, int back) {
    std::vector<std::string> texts;
    for (int i = 1; i <= pages; ++i) texts.push_back("Page" + std::to_string(i));
    return expectedSides(kind, texts, front, back);
}

const gssheets::Span* spanOf(const gssheets::Sheet& s, const std::string& text) {
    for (const auto& span : s.spans)
        if (layoutjobs::trimmed(span.text) == text) return &span;
    return nullptr;
}

class BookletJobs : public ::testing::Test {
protected:
    // The stream of the job through the queue's chain, or "" after a failure.
    std::string stream(const std::string& opts, const std::string& job, bool raw = false) {
        layoutjobs::Printed p = layoutjobs::print(opts, job, dir.path(), raw);
        EXPECT_TRUE(p.ok) << p.error;
        return p.stream;
    }
    Sides sides(const std::string& opts, const std::string& job, bool raw = false) {
        Rendering r = gssheets::render(stream(opts, job, raw), dir.path());
        EXPECT_TRUE(r.ok) << r.error;
        return layoutjobs::halves(r);
    }
    testsupport::TempDir dir;
};

struct Covers {
    int kind, front, back;
};

class BookletCovers : public BookletJobs, public ::testing::WithParamInterface<Covers> {};

}  // namespace

// Left and right binding (and their siblings bottom and top, which differ
// only in how the device turns the sheet) for every cover choice.
TEST_P(BookletCovers, EveryPageOnItsHalfOfItsSheet) {
    const Covers c = GetParam();
    const int sibling = c.kind == 2 ? 3 : 4;
    const std::string siblingCode = sibling == 3 ? "%%BeginFeature: *ZRDuplex BookletD\n<</Duplex true /Tumble false>>"
                                                 : "%%BeginFeature: *ZRDuplex BookletU\n<</Duplex true /Tumble false>>";
    const std::string ownCode = std::string("%%BeginFeature: *ZRDuplex ") + kKindName[c.kind] +
                                "\n<</Duplex true /Tumble true>>";
    for (int pages = 1; pages <= 9; ++pages) {
        const std::string job = layoutjobs::numberedJob(pages);
        const std::string out = stream(options(c.kind, c.front, c.back), job);
        Rendering r = gssheets::render(out, dir.path());
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(layoutjobs::halves(r), expectedSides(c.kind, pages, c.front, c.back)) << pages << " pages";

        // The sibling's job is the same but for the binding's own feature code.
        std::string same = stream(options(sibling, c.front, c.back), job);
        const size_t at = same.find(siblingCode);
        ASSERT_NE(at, std::string::npos);
        same.replace(at, siblingCode.size(), ownCode);
        EXPECT_EQ(same, out) << pages << " pages";
    }
    EXPECT_EQ(sides(options(sibling, c.front, c.back), layoutjobs::numberedJob(7)),
              expectedSides(sibling, 7, c.front, c.back));
}

std::vector<Covers> allCovers() {
    std::vector<Covers> all;
    for (int kind : {2, 1})
        for (int front = 0; front <= 3; ++front)
            for (int back = 0; back <= 3; ++back) all.push_back({kind, front, back});
    return all;
}

std::string coversName(const ::testing::TestParamInfo<Covers>& info) {
    static constexpr const char* kMode[] = {"None", "Blank", "Single", "Double"};
    return std::string(info.param.kind == 2 ? "LeftAndBottom" : "RightAndTop") + "_F" + kMode[info.param.front] +
           "_B" + kMode[info.param.back];
}

INSTANTIATE_TEST_SUITE_P(AllBindingsAndCovers, BookletCovers, ::testing::ValuesIn(allCovers()), coversName);

TEST_F(BookletJobs, LongJobSideLabelsAndScale) {
    const int pages = 61;
    const std::string out = stream(options(1, 2, 3), layoutjobs::numberedJob(pages));
    Rendering r = gssheets::render(out, dir.path());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(layoutjobs::halves(r), expectedSides(1, pages, 2, 3));

    // One page comment per side, labelled with the two positions it holds.
    const int T = 64;
    size_t at = 0;
    for (int s = 0; s < T; s += 2) {
        const std::string comment = "%%Page: (" + std::to_string(s) + "," + std::to_string(s + 1) + ") " +
                                    std::to_string(s / 2 + 1) + "\n";
        at = out.find(comment, at);
        ASSERT_NE(at, std::string::npos) << comment;
    }
    EXPECT_EQ(layoutjobs::countOf(out, "\n%%Page: "), T / 2);
    EXPECT_EQ(out.rfind(filterrun::kUEL + "@PJL JOB\n", 0), 0u);
    EXPECT_EQ(out.substr(out.size() - filterrun::endOfJob().size()), filterrun::endOfJob());

    // Two pages side by side fit the sheet: (421 - 24) / (595 - 24) of their size.
    EXPECT_EQ(layoutjobs::countOf(out, " 0.695 0.695 scale\n"), T);
    Rendering plain = gssheets::render(stream("", layoutjobs::numberedJob(1)), dir.path());
    ASSERT_TRUE(plain.ok && !plain.sheets.empty()) << plain.error;
    const gssheets::Span* full = spanOf(plain.sheets[0], "Page1");
    const gssheets::Span* half = nullptr;
    for (const auto& sheet : r.sheets)
        if (!half) half = spanOf(sheet, "Page1");
    ASSERT_TRUE(full && half);
    // The sheet is turned a quarter: the word runs down the paper.
    EXPECT_NEAR(half->y1 - half->y0, (full->x1 - full->x0) * 397.0 / 571.0, 1.5);
}

TEST_F(BookletJobs, HalfTurnSwapsTheHalvesAndTurnsThePages) {
    const std::string job = layoutjobs::job({{{"One", 297.5, 700}}, {{"Two", 297.5, 700}}});
    Rendering r = gssheets::render(stream("ZRDuplex=BookletL", job), dir.path());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(layoutjobs::halves(r), (Sides{"null:-|One", "null:Two|-"}));
    r = gssheets::render(stream("ZRDuplex=BookletL Rotate180=True", job), dir.path());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(layoutjobs::halves(r), (Sides{"null:One|-", "null:-|Two"}));
    // Each page turned within its half: the word near its top now lies near
    // the left edge of the paper instead of the right one.
    const gssheets::Span* one = spanOf(r.sheets[0], "One");
    ASSERT_TRUE(one);
    EXPECT_LT(one->x1, 297.5);
}

TEST_F(BookletJobs, SystemBorderAroundEachHalf) {
    const std::string border =
        "com.apple.print.PrintSettings.PMBorder..b.=True com.apple.print.PrintSettings.PMBorderType..n.=1 ";
    const std::string out = stream(border + "ZRDuplex=BookletL", layoutjobs::numberedJob(3));
    // The 2-up hairline, inside each half's own page box.
    EXPECT_EQ(layoutjobs::countOf(out, "gsave\n0.35 setlinewidth 0 setgray newpath\n3.30 3.30 588.40 835.40 ESPrs\n"
                                       "grestore\nuserdict /ESPsave get restore\n"),
              4);
    Rendering r = gssheets::render(out, dir.path());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(layoutjobs::halves(r), expectedSides(2, 3, 0, 0));
    std::vector<layoutjobs::Box> boxes = layoutjobs::boundingBoxes(out, dir.path());
    ASSERT_EQ(boxes.size(), 2u);
    // Blank halves get their frame too: both sides are framed from edge to edge.
    for (const layoutjobs::Box& b : boxes) {
        EXPECT_LT(b.y0, 30);
        EXPECT_GT(b.y1, 812);
    }
}

TEST_F(BookletJobs, LandscapePagesStackOnThePaper) {
    const std::string landscape = "com.apple.print.subTicket.page_format_ticket..d.com.apple.print.PageFormat.PMOrientation..n.=2";
    const std::string job = layoutjobs::job({{{"Wide1", 421, 297.5}}, {{"Wide2", 421, 297.5}}}, "hand", 842, 595);
    Rendering r = gssheets::render(stream("ZRDuplex=BookletR " + landscape, job), dir.path());
    ASSERT_TRUE(r.ok) << r.error;
    // Positions 2, 1 and then 0, 3; the first position of a side takes the lower half.
    EXPECT_EQ(layoutjobs::halves(r), (Sides{"null:Wide2|-", "null:-|Wide1"}));
    const gssheets::Span* wide = spanOf(r.sheets[0], "Wide2");
    ASSERT_TRUE(wide);
    EXPECT_GT(wide->x1 - wide->x0, wide->y1 - wide->y0);  // upright, not turned
}

TEST_F(BookletJobs, JobsOfEachProducer) {
    // CUPS's pstops has written every job the filter sees; Ghostscript's
    // ps2write (cups-filters' pdftops) binds showpage into its pages.
    testsupport::writeFile(dir.file("in.ps"), layoutjobs::numberedJob(5));
    testsupport::RunResult w = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH",
                                                 "-sDEVICE=ps2write", "-sOutputFile=" + dir.file("gs.ps"),
                                                 dir.file("in.ps")});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    const std::string ps2write = testsupport::readFile(dir.file("gs.ps"));
    EXPECT_EQ(sides(options(2, 0, 0), ps2write), expectedSides(2, 5, 0, 0));
    EXPECT_EQ(sides(options(2, 1, 2), ps2write), expectedSides(2, 5, 1, 2));
    // pstops' own 2-up sheets are pages of the booklet like any other.
    EXPECT_EQ(sides("number-up=2 " + options(2, 0, 0), layoutjobs::numberedJob(4)).size(), 2u);

    // Each upstream producer's own job, as it came and through pstops. The
    // blank covers put a tray on every sheet for Ghostscript to report.
    struct Case {
        const char* file;
        std::vector<std::string> pages;
    } cases[] = {
        {"creators/cgpdftops.ps", {"Gamma one", "Gamma two", "Gamma three"}},
        {"creators/pictwpstops.ps", {"Picture one", "Picture two"}},
        {"creators/texttops.ps", {"Text one", "Text two", "Text three"}},
        {"creators/unknown.ps", {"Plain one", "Plain two", "Plain three"}},
    };
    for (const Case& c : cases) {
        const std::string job = filterrun::fixture(c.file);
        for (bool raw : {true, false}) {
            EXPECT_EQ(sides(options(2, 1, 1), job, raw), expectedSides(2, c.pages, 1, 1)) << c.file << " raw " << raw;
            EXPECT_EQ(sides(options(3, 2, 0), job, raw), expectedSides(3, c.pages, 2, 0)) << c.file << " raw " << raw;
        }
    }
}

TEST_F(BookletJobs, NoRoomForTwoPagesPassesTheFirstPassThrough) {
    const std::string job = layoutjobs::numberedJob(3);
    for (const char* media : {"media=Custom.500 ", "media=Custom.0x600 "}) {
        testsupport::RunResult r = filterrun::runFilter(std::string(media) + "ZRDuplex=BookletL", job, dir.path());
        ASSERT_EQ(r.exitCode, 0) << media;
        EXPECT_EQ(r.out, filterrun::queueHeader() + job + filterrun::endOfJob()) << media;
    }
    // A job without page comments has nothing to impose.
    const std::string flat = "%!PS-Adobe-3.0\n%%EndComments\n72 72 moveto (x) show showpage\n";
    testsupport::RunResult r = filterrun::runFilter("ZRDuplex=BookletR", flat, dir.path());
    EXPECT_EQ(r.out, filterrun::queueHeader() + flat + filterrun::endOfJob());
}

TEST_F(BookletJobs, MalformedJobsGiveDefinedOutputInBothLayouts) {
    const std::string head = "%!PS-Adobe-3.0\n%%Creator: texttops\n%%EndComments\n";
    struct Case {
        const char* what;
        std::string job;
    } cases[] = {
        {"cut in a page", head + "%%Page: 1 1\n72 720 moveto\n%%Page: 2 2\n(unfinish"},
        {"unclosed embedded document", head + "%%Page: 1 1\nshowpage\n%%BeginDocument: x\n%%Page: 2 2\nshowpage\n"},
        {"end without beginning", head + "%%EndDocument\n%%Page: 1 1\nshowpage\n%%Page: 2 2\nshowpage\n%%EOF\n"},
        {"page line without a line end", head + "%%Page: (1 (a)"},
        {"long page line", head + "%%Page: " + std::string(6000, '7') + " 1\nshowpage\n"},
        {"binary bytes", head + "%%Page: 1 1\n" + std::string("\0\xff\r\r\n\x1b%-12345X\n", 15) + "showpage\n"},
        {"nine thousand pages of nothing", head + [] {
             std::string pages;
             for (int i = 1; i <= 9000; ++i) pages += "%%Page: " + std::to_string(i) + " " + std::to_string(i) + "\n";
             return pages;
         }()},
    };
    for (const char* layout : {"ZRDuplex=BookletU FrontCoverPage=True FrontCoverOption=PrintedDouble", "Combination=2x2"}) {
        for (const Case& c : cases) {
            testsupport::RunResult r = filterrun::runFilter(layout, c.job, dir.path());
            EXPECT_EQ(r.exitCode, 0) << layout << ": " << c.what;
            EXPECT_EQ(r.err, "") << layout << ": " << c.what;
            ASSERT_GE(r.out.size(), filterrun::endOfJob().size()) << c.what;
            EXPECT_EQ(r.out.substr(r.out.size() - filterrun::endOfJob().size()), filterrun::endOfJob()) << c.what;
            EXPECT_EQ(layoutjobs::countOf(r.out, filterrun::kUEL + "@PJL EOJ"), 1) << layout << ": " << c.what;
        }
    }
    // Neither spool file stays behind.
    for (const auto& name : {"pstoMacNox2SpoolA", "pstoMacNox2SpoolB"})
        EXPECT_EQ(testsupport::run({"/bin/sh", "-c", "ls " + dir.path() + " | grep -c " + name}).out, "0\n");
}
