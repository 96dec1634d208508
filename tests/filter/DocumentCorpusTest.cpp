// Documents from Debian's document tools through CUPS's pstops and the
// filter, one layout at a time, read back by Ghostscript: the sheets there
// should be, ink on each sheet that carries a page, each page on its own
// sheet (or half sheet, or tiles), and the half turn on every sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CupsdHarness.h"
#include "DocumentCorpus.h"
#include "testsupport/Process.h"

using corpus::Document;
using corpus::SheetInk;

namespace {

constexpr const char* kPrintedCover = "FrontCoverPage=True FrontCoverOption=PrintedSingle";

enum class Layout { None, BlankCover, PrintedCover, Interleave, Booklet, Poster, HalfTurn };

struct Case {
    const char* name;
    Layout layout;
    const char* options;
    const char* upright = "";  // a half turn: the same sheets without it
    // What a document without page comments says it does not lay out, if anything.
    const char* notLaidOut = "";
};
constexpr Case kCases[] = {
    {"NoOption", Layout::None, ""},
    {"BlankCover", Layout::BlankCover, "FrontCoverPage=True FrontCoverOption=BlankPrinter", "", "Cover sheets"},
    {"PrintedCover", Layout::PrintedCover, kPrintedCover, "", "Cover sheets"},
    {"Interleave", Layout::Interleave, "OHPInterleave=True OHPInterOption=BlankPrinter", "", "Transparency interleave"},
    {"Booklet", Layout::Booklet, "ZRDuplex=BookletL", "", "Booklet"},
    {"Poster2x2", Layout::Poster, "Combination=2x2", "", "Poster"},
    {"Rotate180", Layout::HalfTurn, "Rotate180=True"},
    {"Rotate180WithCover", Layout::HalfTurn, "Rotate180=True FrontCoverPage=True FrontCoverOption=PrintedSingle",
     kPrintedCover, "Cover sheets,Rotate 180 Degrees"},
    // pstops' own n-up sheets, which turn setpagedevice off for the job.
    {"Rotate180TwoUp", Layout::HalfTurn, "Rotate180=True number-up=2", "number-up=2"},
};

// Pixels of a sheet that tell ink from a stray dot at this resolution.
constexpr long kInked = 20;

bool inked(const SheetInk& s) { return s.ink >= kInked; }

std::string describe(const SheetInk& s) {
    return "ink " + std::to_string(s.ink) + " at (" + std::to_string(int(s.cx)) + ", " + std::to_string(int(s.cy)) +
           ") on " + std::to_string(int(s.width)) + " x " + std::to_string(int(s.height));
}

// The same page as on the reference sheet: as much ink, in the same place.
void expectSamePage(const SheetInk& sheet, const SheetInk& page, const std::string& where) {
    ASSERT_TRUE(inked(page)) << where << ": the reference page has no ink";
    EXPECT_NEAR(double(sheet.ink) / page.ink, 1.0, 0.2) << where << ": " << describe(sheet) << " vs " << describe(page);
    EXPECT_NEAR(sheet.cx, page.cx, 12) << where << ": " << describe(sheet) << " vs " << describe(page);
    EXPECT_NEAR(sheet.cy, page.cy, 12) << where << ": " << describe(sheet) << " vs " << describe(page);
}

// The page turned half a turn on its sheet.
void expectTurnedPage(const SheetInk& sheet, const SheetInk& page, const std::string& where) {
    ASSERT_TRUE(inked(page)) << where << ": the reference page has no ink";
    EXPECT_NEAR(double(sheet.ink) / page.ink, 1.0, 0.3) << where << ": " << describe(sheet) << " vs " << describe(page);
    EXPECT_NEAR(sheet.cx, page.width - page.cx, 12) << where << ": " << describe(sheet) << " vs " << describe(page);
    EXPECT_NEAR(sheet.cy, page.height - page.cy, 12) << where << ": " << describe(sheet) << " vs " << describe(page);
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DocumentCorpus : public ::testing::TestWithParam<std::tuple<size_t, Case>> {
protected:
    const Document& doc() const { return corpus::documents().at(std::get<0>(GetParam())); }
    const Case& layout() const { return std::get<1>(GetParam()); }

    // What the filter says of the layouts it does not make.
    std::string expectedWarnings(const std::string& options) const {
        if (!doc().withoutPageComments || options != layout().options) return "";
        std::string all, names = layout().notLaidOut;
        for (size_t from = 0; from < names.size();) {
            const size_t comma = std::min(names.find(',', from), names.size());
            all += "WARNING: " + names.substr(from, comma - from) +
                   " not laid out: the job has no page comments; printing the job as it is.\n";
            from = comma + 1;
        }
        return all;
    }

    std::vector<SheetInk> sheets(const std::string& options) {
        corpus::Printed p = corpus::print(doc(), options, dir.path());
        EXPECT_EQ(p.error, "") << options;
        EXPECT_EQ(p.warnings, expectedWarnings(options)) << options;
        corpus::Rendering r = corpus::inkOf(p.stream, dir.path());
        EXPECT_TRUE(r.ok) << r.error;
        return r.sheets;
    }

    testsupport::TempDir dir;
};

TEST_P(DocumentCorpus, EveryPageWhereTheLayoutPutsIt) {
    std::string why;
    ASSERT_TRUE(corpus::make(&why)) << why;
    const int pages = corpus::pagesOf(doc());
    ASSERT_GT(pages, 0);
    const std::vector<SheetInk> got = sheets(layout().options);
    const std::vector<SheetInk> plain = layout().layout == Layout::None ? got : sheets("");
    ASSERT_EQ(plain.size(), size_t(pages)) << "one sheet per page without options";
    auto at = [](int i) { return "sheet " + std::to_string(i + 1); };

    // Pages that cannot be told apart print as they are, every one.
    if (doc().withoutPageComments && *layout().notLaidOut) {
        ASSERT_EQ(got.size(), plain.size());
        if (layout().layout != Layout::HalfTurn)
            for (int i = 0; i < pages; ++i) expectSamePage(got[i], plain[i], at(i));
        return;
    }

    switch (layout().layout) {
    case Layout::None:
        for (int i = 0; i < pages; ++i) EXPECT_TRUE(inked(got[i])) << at(i) << ": " << describe(got[i]);
        break;
    case Layout::BlankCover:
        ASSERT_EQ(got.size(), size_t(pages + 1));
        EXPECT_EQ(got[0].ink, 0) << "the cover";
        for (int i = 0; i < pages; ++i) expectSamePage(got[i + 1], plain[i], at(i + 1));
        break;
    case Layout::PrintedCover:
        ASSERT_EQ(got.size(), size_t(pages));
        for (int i = 0; i < pages; ++i) expectSamePage(got[i], plain[i], at(i));
        break;
    case Layout::Interleave:
        ASSERT_EQ(got.size(), size_t(2 * pages));
        for (int i = 0; i < pages; ++i) {
            expectSamePage(got[2 * i], plain[i], at(2 * i));
            EXPECT_EQ(got[2 * i + 1].ink, 0) << at(2 * i + 1) << " is the interleave sheet";
        }
        break;
    case Layout::Booklet: {
        // Two sides per four pages; each page alone on its half of a side.
        const int sides = (pages + 3) / 4 * 2;
        ASSERT_EQ(got.size(), size_t(sides));
        int halves = 0;
        for (const SheetInk& s : got) halves += (s.inkUpper >= kInked) + (s.inkLower >= kInked);
        EXPECT_EQ(halves, pages);
        break;
    }
    case Layout::Poster: {
        // Four tiles a page, from its top left to its bottom right, each its
        // quarter of the page enlarged: ink where the quarter has ink, none
        // where it has none. The page as the layouts place it on the
        // queue's paper is the one of a printed cover.
        ASSERT_EQ(got.size(), size_t(4 * pages));
        const std::vector<SheetInk> onPaper = sheets(kPrintedCover);
        ASSERT_EQ(onPaper.size(), size_t(pages));
        for (int i = 0; i < pages; ++i) {
            long quarters = 0;
            for (int t = 0; t < 4; ++t) {
                const SheetInk& tile = got[size_t(4 * i + t)];
                const long quarter = onPaper[size_t(i)].inkQuarter[t];
                quarters += quarter;
                const std::string where = "page " + std::to_string(i + 1) + " tile " + std::to_string(t);
                if (quarter < kInked)
                    EXPECT_LT(tile.ink, 4 * kInked) << where << ": " << describe(tile);
                else
                    EXPECT_GE(tile.ink, 3 * quarter / 2) << where << ": " << describe(tile) << " for " << quarter;
            }
            EXPECT_GE(quarters, kInked) << "page " << i + 1;
        }
        break;
    }
    case Layout::HalfTurn: {
        const std::vector<SheetInk> upright = *layout().upright ? sheets(layout().upright) : plain;
        ASSERT_EQ(got.size(), upright.size());
        for (size_t i = 0; i < got.size(); ++i) expectTurnedPage(got[i], upright[i], at(int(i)));
        break;
    }
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<size_t, Case>>& info) {
    std::string name = corpus::documents().at(std::get<0>(info.param)).name + "_" + std::get<1>(info.param).name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

std::vector<std::tuple<size_t, Case>> everyDocumentAndLayout() {
    std::vector<std::tuple<size_t, Case>> all;
    for (size_t i = 0; i < corpus::documents().size(); ++i) {
        for (const Case& c : kCases) {
            // pstops' own n-up sheets of ps2write pages have no ink before the filter sees them.
            if (std::string(c.upright) == "number-up=2" && corpus::documents()[i].name == "ps2write-a4") continue;
            all.emplace_back(i, c);
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Tools, DocumentCorpus, ::testing::ValuesIn(everyDocumentAndLayout()), caseName);

}  // namespace

// A PDF as the user prints it: the scheduler runs pdftopdf and pdftops,
// then pstops and the filter, as the queue's PPD asks.
TEST(DocumentCorpusThroughCupsd, PdfWithAPrintedCoverOnLetterAndAPoster) {
    std::string why;
    ASSERT_TRUE(corpus::make(&why)) << why;
    cupsdharness::PrivateScheduler scheduler;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    const int pages = corpus::pagesOf(corpus::documents().front());  // groff-a4, of which the PDF was made
    struct Road {
        const char* queue;
        std::vector<std::string> options;
        size_t sheets;
    } roads[] = {
        {"cover", {"PageSize=Letter", "FrontCoverPage=True", "FrontCoverOption=PrintedSingle"}, size_t(pages)},
        {"poster", {"Combination=2x2"}, size_t(4 * pages)},
    };
    for (const Road& road : roads) {
        ASSERT_TRUE(scheduler.addQueue(road.queue, &why)) << why;
        const std::string id = scheduler.print(road.queue, road.options, corpus::pdfPath());
        ASSERT_NE(id, "") << scheduler.errorLog();
        const std::string log = scheduler.errorLog();
        EXPECT_NE(log.find("[Job " + id.substr(id.rfind('-') + 1) + "] Job completed."), std::string::npos) << log;
        for (const char* filter : {"pdftopdf", "pdftops", "psToZRNoxPS"})
            EXPECT_NE(log.find(std::string("/filter/") + filter + " (PID"), std::string::npos) << filter << "\n" << log;
        // pdftops has Ghostscript's ps2write write the PostScript and runs pstops on it.
        EXPECT_NE(log.find("Started filter gs"), std::string::npos) << log;
        EXPECT_NE(log.find("Started filter pstops"), std::string::npos) << log;
        corpus::Rendering r = corpus::inkOf(testsupport::readFile(scheduler.file(std::string(road.queue) + ".prn")),
                                            scheduler.file(""));
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.sheets.size(), road.sheets) << road.queue;
        if (road.sheets == size_t(pages)) {
            for (size_t i = 0; i < r.sheets.size(); ++i) EXPECT_TRUE(inked(r.sheets[i])) << road.queue << " sheet " << i + 1;
        } else {
            for (int p = 0; p < pages; ++p) {
                long ink = 0;
                for (int t = 0; t < 4; ++t) ink += r.sheets[size_t(4 * p + t)].ink;
                EXPECT_GE(ink, kInked) << road.queue << " page " << p + 1;
            }
        }
    }
}
