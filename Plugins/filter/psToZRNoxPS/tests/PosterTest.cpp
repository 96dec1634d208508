/*
 * Checks the offset and scale worked out for each poster tile, and the frame drawn around a tile.
 * The table pairs a job, a poster kind and a tile number m with expected values written as
 * formulas in the paper size and margins. The frame test compares the exact PostScript, captured
 * while the writer prints to stdout.
 */
#include "filter/Poster.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/JobStreamCapture.h"
#include "filter/SheetLayout.h"
#include "pdl/FilterName.h"

namespace {

SheetJob a4(int filterType, int orient = 1) {
    SheetJob j;
    j.paper = {595, 842};
    j.margin = {12, 12};
    j.orient = orient;
    j.filterType = filterType;
    return j;
}

}  // namespace

// For tile 0 of the 2 x 2 poster the formulas give y = 24 - 842 = -818 and a horizontal scale of
// 1190 / 619, about 1.92. That is a little under 2, because the margins are added to the paper
// width in the divisor. Tile numbers past the last one wrap round, so 5 is handled as 1.
TEST(Poster, TilePlacements) {
    const double W = 595, H = 842, l = 12, b = 12;
    struct Case {
        const char* what;
        SheetJob job;
        int kind, m;
        double x, y, sx, sy;
    } cases[] = {
        // Tile 0 of 2 x 2 is column 2, row 1: the top left quarter.
        {"2x2 tile 0", a4(kFilterCgpdftops), 2, 0, 0, 2 * b - H, 2 * W / (2 * l + W), 2 * H / (2 * b + H)},
        {"2x2 tile 3", a4(kFilterCgpdftops), 2, 3, 2 * l - W, 0, 2 * W / (2 * l + W), 2 * H / (2 * b + H)},
        {"2x2 tile 5 is tile 1", a4(kFilterCgpdftops), 2, 5, 2 * l - W, 2 * b - H, 2 * W / (2 * l + W),
         2 * H / (2 * b + H)},
        {"4x4 tile 6 landscape", a4(kFilterPictwpstops, 2), 4, 6, (2 * b - H) * 2, (2 * l - W) * 3, 4 * W / (2 * l + W),
         4 * H / (2 * b + H)},
        {"1x2 landscape tile 0", a4(kFilterCgpdftops, 2), 1, 0, 0, 0, (W / (2 * l + W)) * (2 * W / H),
         (H / (2 * b + H)) * (H / W)},
        {"1x2 landscape tile 1", a4(kFilterCgpdftops, 2), 1, 1, 2 * l - W, 0, (W / (2 * l + W)) * (2 * W / H),
         (H / (2 * b + H)) * (H / W)},
        // Portrait 1 x 2: the top half first; pictwpstops draws upside down.
        {"1x2 cgpdftops tile 0", a4(kFilterCgpdftops), 1, 0, 0, (2 * l - W) * 2, (H / (2 * b + H)) * (H / W),
         (W / (2 * l + W)) * (2 * W / H)},
        {"1x2 pictwpstops tile 0", a4(kFilterPictwpstops), 1, 0, 0, 2 * l - W, (H / (2 * b + H)) * (H / W),
         (W / (2 * l + W)) * (2 * W / H)},
        // Other producers' pages lie as cgpdftops' do.
        {"1x2 texttops tile 1", a4(kFilterTexttops), 1, 1, 0, 2 * l - W, (H / (2 * b + H)) * (H / W),
         (W / (2 * l + W)) * (2 * W / H)},
        {"3x3 pstops tile 4", a4(kFilterPstops), 3, 4, 2 * l - W, 2 * b - H, 3 * W / (2 * l + W), 3 * H / (2 * b + H)},
        {"3x3 unknown tile 4", a4(kFilterUnknown), 3, 4, 0, 0, 3 * W / (2 * l + W), 3 * H / (2 * b + H)},
    };
    for (const Case& c : cases) {
        PosterPlacement p = vCreateOffsetWithPoster(c.job, c.kind, c.m);
        EXPECT_NEAR(p.x, c.x, 1e-6) << c.what;
        EXPECT_NEAR(p.y, c.y, 1e-6) << c.what;
        EXPECT_NEAR(p.scaleX, c.sx, 1e-9) << c.what;
        EXPECT_NEAR(p.scaleY, c.sy, 1e-9) << c.what;
    }
    // Kind 1 is the 1 x 2 poster and so has two tiles, while kind 3 has 3 x 3 and kind 0 counts as
    // a single tile.
    EXPECT_EQ(iPosterTiles(1), 2);
    EXPECT_EQ(iPosterTiles(3), 9);
    EXPECT_EQ(iPosterTiles(0), 1);
}

// The frame starts 0.24 inside the 12 point margin, twice the line width, so it measures 595 - 2 *
// 12.24 = 570.52 by 842 - 2 * 12.24 = 817.52. Type 5 differs from type 1 only in its dash pattern.
TEST(Poster, Frames) {
    auto frame = [](int type) { return captureJobStream([&] { vWriteFramePoster(stdout, type, 595, 842, 12, 12); }); };
    EXPECT_EQ(frame(5), "gsave\n[2.5 2.5] 0 setdash\n0.12 setlinewidth 0 setgray newpath\n"
                        "12.24 12.24 570.52 817.52 ESPrs\ngrestore\n");
    EXPECT_EQ(frame(1), "gsave\n0.12 setlinewidth 0 setgray newpath\n12.24 12.24 570.52 817.52 ESPrs\ngrestore\n");
    EXPECT_EQ(frame(3), frame(1));
    // No frame means no output at all, not even an empty gsave and grestore pair.
    EXPECT_EQ(frame(2), "");
}
