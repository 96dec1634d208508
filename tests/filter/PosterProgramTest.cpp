// Posters as Ghostscript prints them: each tile shows its part of the page,
// enlarged to the sheet, with its frame, covers and interleave sheets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FilterRun.h"
#include "GsSheets.h"
#include "LayoutJobs.h"
#include "testsupport/Process.h"

using gssheets::Rendering;
using layoutjobs::Label;
using Sheets = std::vector<std::string>;

namespace {

const std::string kLandscape =
    "com.apple.print.subTicket.page_format_ticket..d.com.apple.print.PageFormat.PMOrientation..n.=2 ";

// One word per tile at the centre of its part of the page: rows from the top,
// columns from the left, "<prefix><tile>" in reading order.
std::vector<Label> tileWords(int columns, int rows, double width, double height, const std::string& prefix = "T") {
    std::vector<Label> words;
    for (int t = 0; t < columns * rows; ++t) {
        const int column = t % columns, row = t / columns;
        words.push_back({prefix + std::to_string(t), (column + 0.5) * width / columns, height - (row + 0.5) * height / rows});
    }
    return words;
}

std::string kindName(int n) { return n == 1 ? "1x2" : std::to_string(n) + "x" + std::to_string(n); }

class Poster : public ::testing::Test {
protected:
    std::string stream(const std::string& options, const std::string& job) {
        layoutjobs::Printed p = layoutjobs::print(options, job, dir.path());
        EXPECT_TRUE(p.ok) << p.error;
        return p.stream;
    }
    Rendering render(const std::string& options, const std::string& job) {
        Rendering r = gssheets::render(stream(options, job), dir.path());
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(Poster, EachTileShowsItsPartOfThePageEnlarged) {
    struct Case {
        int n;  // 1 for 1 x 2
        bool landscape;
    } cases[] = {{1, false}, {2, false}, {3, false}, {4, false}, {1, true}, {2, true}, {3, true}, {4, true}};
    for (const Case& c : cases) {
        const double w = c.landscape ? 842 : 595, h = c.landscape ? 595 : 842;
        // 1 x 2: the top and bottom half of a portrait page, the left and right half of a landscape one.
        const int columns = c.n == 1 ? (c.landscape ? 2 : 1) : c.n, rows = c.n == 1 ? (c.landscape ? 1 : 2) : c.n;
        const std::string job = layoutjobs::job({tileWords(columns, rows, w, h)}, "texttops", w, h);
        const std::string what = kindName(c.n) + (c.landscape ? " landscape" : " portrait");
        Rendering r = render((c.landscape ? kLandscape : "") + "Combination=" + kindName(c.n), job);
        ASSERT_EQ(r.sheets.size(), static_cast<size_t>(columns * rows)) << what;

        // The part grows to the printable area (the sheet less its margins);
        // the word runs along the page's width, which a turned tile lays
        // along the sheet's height.
        const bool turned = c.landscape != (c.n == 1);
        const double scale = (turned ? 818.0 : 571.0) / (w / columns);
        // The words of one and of two digits at their own size.
        Rendering plain = render("", layoutjobs::job({{{"T0", 297.5, 421}}, {{"T10", 297.5, 421}}}));
        ASSERT_EQ(plain.sheets.size(), 2u);
        ASSERT_EQ(plain.sheets[0].spans.size(), 1u);
        ASSERT_EQ(plain.sheets[1].spans.size(), 1u);
        for (size_t t = 0; t < r.sheets.size(); ++t) {
            const gssheets::Sheet& sheet = r.sheets[t];
            ASSERT_EQ(gssheets::summary(r)[t], "null:T" + std::to_string(t)) << what;
            ASSERT_EQ(sheet.spans.size(), 1u) << what;
            const gssheets::Span& s = sheet.spans[0];
            // Its word sits in the middle of the sheet...
            EXPECT_NEAR((s.x0 + s.x1) / 2, 297.5, 45) << what << " tile " << t;
            EXPECT_NEAR((s.y0 + s.y1) / 2, 421, 45) << what << " tile " << t;
            // ... enlarged, and turned a quarter where the part lies across the sheet.
            const double length = std::fabs(turned ? s.y1 - s.y0 : s.x1 - s.x0);
            const gssheets::Span& unscaled = plain.sheets[t < 10 ? 0 : 1].spans[0];
            EXPECT_NEAR(length, (unscaled.x1 - unscaled.x0) * scale, 0.04 * length) << what << " tile " << t;
        }
    }
}

TEST_F(Poster, ProducersAndTheHalfTurn) {
    const std::string portrait2x2 = "Combination=2x2";
    auto texts = [](const Rendering& r) {
        Sheets out;
        for (const auto& s : r.sheets) out.push_back(s.text());
        return out;
    };
    const auto words = tileWords(2, 2, 595, 842);
    EXPECT_EQ(texts(render(portrait2x2, layoutjobs::job({words}, "cgpdftops"))), (Sheets{"T0", "T1", "T2", "T3"}));
    EXPECT_EQ(texts(render(portrait2x2, layoutjobs::job({words}, "pstops"))), (Sheets{"T0", "T1", "T2", "T3"}));
    // pstops keeps the document's own creator: its setup tells that pstops wrote the job.
    EXPECT_EQ(texts(render(portrait2x2, layoutjobs::job({words}, "groff version 1.22.4"))),
              (Sheets{"T0", "T1", "T2", "T3"}));
    // pictwpstops draws its pages upside down: its 1 x 2 poster starts at the bottom.
    EXPECT_EQ(texts(render("Combination=1x2", layoutjobs::job({tileWords(1, 2, 595, 842)}, "pictwpstops"))),
              (Sheets{"T1", "T0"}));

    // The page turned half a turn is a poster turned half a turn: the tile
    // at the top left shows the bottom right of the page, upside down.
    Rendering turned = render("Rotate180=True " + portrait2x2, layoutjobs::job({words}, "texttops"));
    ASSERT_EQ(texts(turned), (Sheets{"T3", "T2", "T1", "T0"}));
    EXPECT_NEAR((turned.sheets[0].spans[0].x0 + turned.sheets[0].spans[0].x1) / 2, 297.5, 45);

    // A job whose producer is unknown is not laid out at all.
    const std::string unknown = layoutjobs::job({words});
    testsupport::RunResult raw = filterrun::runFilter(portrait2x2, unknown, dir.path());
    EXPECT_EQ(raw.out, filterrun::queueHeader() + unknown + filterrun::endOfJob());
    EXPECT_EQ(raw.exitCode, 0);
    EXPECT_EQ(raw.err, "WARNING: Poster not laid out: its producer is not known and it did not come through pstops; "
                       "printing the job as it is.\n");
    // Nor is one without a page size.
    const std::string known = layoutjobs::job({words}, "texttops");
    raw = filterrun::runFilter("media=Custom.0x842 " + portrait2x2, known, dir.path());
    EXPECT_EQ(raw.out, filterrun::queueHeader() + known + filterrun::endOfJob());
    EXPECT_EQ(raw.err, "WARNING: Poster not laid out: the page size is not set; printing the job as it is.\n");
}

TEST_F(Poster, EveryTileWithItsFrame) {
    const std::string job = layoutjobs::job({tileWords(3, 3, 595, 842)}, "texttops");
    const std::string out = stream("ZRBorderLine=True Combination=3x3", job);
    EXPECT_EQ(layoutjobs::countOf(out, "ESPwl\ngrestore\ngsave\n[2.5 2.5] 0 setdash\n0.12 setlinewidth 0 setgray "
                                       "newpath\n12.24 12.24 570.52 817.52 ESPrs\ngrestore\nESPshowpage\n"),
              9);
    std::vector<layoutjobs::Box> boxes = layoutjobs::boundingBoxes(out, dir.path());
    ASSERT_EQ(boxes.size(), 9u);
    for (const layoutjobs::Box& b : boxes) {
        EXPECT_NEAR(b.x0, 12.2, 0.5);
        EXPECT_NEAR(b.y0, 12.2, 0.5);
        EXPECT_NEAR(b.x1, 582.8, 0.5);
        EXPECT_NEAR(b.y1, 829.8, 0.5);
    }
    // Without the frame only the word is on the sheet.
    boxes = layoutjobs::boundingBoxes(stream("Combination=3x3", job), dir.path());
    ASSERT_EQ(boxes.size(), 9u);
    EXPECT_LT(boxes[0].x1 - boxes[0].x0, 200);
}

TEST_F(Poster, CoversAndInterleaveSheets) {
    const std::string job =
        layoutjobs::job({tileWords(1, 2, 595, 842, "A"), tileWords(1, 2, 595, 842, "B")}, "texttops");
    const std::string interleave = "OHPInterleave=True OHPInterOption=BlankPrinter OHPOpTray=Tray5 ";
    // The printed front cover is its page as it is; an empty sheet from the
    // interleave tray follows each tile; the back cover comes blank from its tray.
    EXPECT_EQ(gssheets::summary(render(interleave + "Combination=1x2 FrontCoverPage=True FrontCoverOption=PrintedSingle "
                                                    "FrontCoverTray=Tray3 BackCoverPage=True BackCoverOption=BlankPrinter "
                                                    "BackCoverTray=Tray4",
                                       job)),
              (Sheets{"1:A0 A1", "null:B0", "38:-", "null:B1", "38:-", "2:-"}));
    // A printed back cover takes the last page again, whole, after its tiles;
    // printed interleave sheets repeat each tile.
    EXPECT_EQ(gssheets::summary(render("Combination=1x2 OHPInterleave=True OHPInterOption=PrintedSingle OHPOpTray=Tray5 "
                                       "BackCoverPage=True BackCoverOption=PrintedSingle BackCoverTray=Tray4",
                                       job)),
              (Sheets{"null:A0", "38:A0", "null:A1", "38:A1", "null:B0", "38:B0", "null:B1", "38:B1", "2:B0 B1"}));
}
