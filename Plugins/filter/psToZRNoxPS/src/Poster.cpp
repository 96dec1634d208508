/*
 * Enlarges each page of the spooled job over several sheets, to be joined into a poster.
 * vConvertPoster opens the job, settles which producer wrote it and writes the parts in front of
 * the pages; vConvertPosterEveryCirculation then prints each page once per tile. Every tile
 * carries the whole page body, scaled up and shifted so that another part of it falls on the
 * paper. The shift follows from PosterRun's placed counter, which therefore has to move on by one
 * for each tile, and covers and repeated sheets have to be allowed for.
 */
#include "filter/Poster.h"

#include <string>

#include "filter/CoverSheets.h"
#include "filter/SecondPass.h"
#include "filter/SheetEject.h"
#include "filter/SheetLayout.h"
#include "filter/SpooledPages.h"
#include "pdl/DscIndex.h"
#include "pdl/FilterName.h"
#include "pdl/JobOptions.h"
#include "pdl/NupTables.h"
#include "pdl/PsInput.h"
#include "pdl/PsUtil.h"
#include "pdl/SpoolFile.h"

namespace {

// One run of the pass over the spooled job.
struct PosterRun {
    const SheetJob& job;
    PsInput* in;
    FILE* out;
    const SpooledPages& spooled;
    LayoutProcs procs;
    int kind = 0;
    int tiles = 1;
    int frontCover = 0;
    int backCover = 0;
    int interleave = 0;
    bool duplex = false;
    bool borderLine = false;

    // Counts tiles, not pages: a page on a 2x2 poster raises it by 4.
    int placed = 0;       // page bodies written
    int pageComment = 0;  // page comments written
    int calls = 0;

    int pages() const { return spooled.index.pageCount; }
};

// The counters that a repeated tile has to start from again. They are kept apart because
// PosterRun, with its reference members, cannot be assigned as a whole.
struct TileCounters {
    int placed, pageComment, calls;
};
TileCounters keep(const PosterRun& r) { return {r.placed, r.pageComment, r.calls}; }
void restore(PosterRun& r, const TileCounters& c) {
    r.placed = c.placed;
    r.pageComment = c.pageComment;
    r.calls = c.calls;
}

// One sheet: a tile of page i, or the whole page i for a printed cover.
void vPrintPosterPage(int i, bool cover, PosterRun& r) {
    const SheetJob& j = r.job;
    const double W = j.paper.width, H = j.paper.height;
    const bool landscape = bLandscape(j);
    // A page without a body offset still gets its header and its sheet, but leaves placed alone.
    const bool present = i >= 0 && i < r.pages() && r.spooled.bodies[static_cast<size_t>(i)] >= 0;
    vWritePageHeader(present ? r.spooled.labels[static_cast<size_t>(i)].c_str() : "", &r.pageComment, r.out);
    ++r.calls;

    vStreamPrint(r.out, "userdict/ESPsave save put\n");
    if (present) vWriteProcsInPage(r.procs, r.out);
    if (cover) {
        // A cover is the page itself, at its own size.
        if (landscape) vPrintOut(r.out, "%.1f %.1f translate %d rotate\n", 0.0, H, -90);
        vPrintOut(r.out, "%.1f %.1f translate %.03f %.03f scale\n", 0.0, 0.0, 1.0, 1.0);
    } else {
        vPrintOut(r.out, "%.1f %.1f translate\n", 12.0, 12.0);
        // The two halves of a portrait page each lie across the sheet, so that job turns for 1x2.
        // The square grids keep the page's own direction, so there the landscape job turns. The
        // offsets of vCreateOffsetWithPoster count on this turn.
        if ((!landscape && r.kind == kPoster1x2) || (r.kind >= kPoster2x2 && landscape))
            vPrintOut(r.out, "%.1f %.1f translate %d rotate\n", 0.0, 0.0, 90);
        // Pages that the job turns half a turn turn inside their own box, so
        // their tiles are placed as any others.
        const PosterPlacement p = vCreateOffsetWithPoster(j, r.kind, r.placed - iCoverPagesOfJob(r.frontCover));
        // The scale comes after the shift, so p.x and p.y are lengths on the paper, not on the
        // enlarged page.
        vPrintOut(r.out, "%.1f %.1f translate %.03f %.03f scale\n", p.x, p.y, p.scaleX, p.scaleY);
    }
    // The box is the whole page in its own units, not one tile: what falls beside the tile is cut
    // off by the edge of the paper.
    vPrintOut(r.out, "0 0 %.1f %.1f ESPrc\n", landscape ? H : W, landscape ? W : H);
    if (present) {
        vCopyPageBody(r.spooled, i, r.in, r.out);
        ++r.placed;
    }
    // Takes back the turn, shift and scale, so the labels and the border line below are placed on
    // the plain sheet.
    vStreamPrint(r.out, "userdict /ESPsave get restore\n");

    const char* sheetEnd = "gsave\n%.1f %.1f translate %d rotate\nESPwl\ngrestore\n";
    if (landscape)
        vPrintOut(r.out, sheetEnd, 0.0, -H, 90);
    else
        vPrintOut(r.out, sheetEnd, W, H, 180);
    if (r.borderLine) vWriteFramePoster(r.out, kPosterFrameDashed, W, H, j.margin.left, j.margin.bottom);
    vStreamPrint(r.out, "ESPshowpage\n");
}

// Walks the pages and, within each, its tiles. A printed front cover moves the start of the loop
// to the position that iWritePrintedFrontCover returns.
void vConvertPosterEveryCirculation(int positions, PosterRun& r) {
    const SheetJob& j = r.job;
    const CoverPagePrinter cover = [&](int i) { vPrintPosterPage(i, true, r); };
    if (r.frontCover == 1) vWriteBlankFrontCover(j.count, j.options, r.duplex, r.out);
    int i = 0;
    if (r.frontCover == 2 || r.frontCover == 3) i = iWritePrintedFrontCover(j.count, j.options, r.frontCover, i, cover);
    for (; i < positions; ++i) {
        for (int t = 0; t < r.tiles; ++t) {
            const TileCounters before = keep(r);
            vPrintPosterPage(i, false, r);
            if (r.interleave != 1 && r.interleave != 2) continue;
            vWriteTrayOfSheet(j.count, j.options, kPageInterleave);
            if (r.interleave == 2) {
                const TileCounters after = keep(r);
                // placed selects the tile, so it has to go back for the interleave sheet to show
                // the same one: after the first tile it is 1, is set to 0 for the repeat and ends
                // at 1 again.
                restore(r, before);
                vPrintPosterPage(i, false, r);
                r.placed = after.placed;
            } else {
                // The other interleave kind puts in an empty sheet, which leaves the tile counters
                // alone.
                vAddEmptyPage(r.out);
            }
            vWriteTrayOfSheet(j.count, j.options, kPageOfJob);
        }
    }
    vWriteBackCover(j.count, j.options, r.backCover, r.duplex, iGetJobPages(j.count, j.options, r.pages()), r.out, cover);
}

constexpr const char* kLayoutName = "Poster";

}  // namespace

// Has to agree with vCreateOffsetWithPoster, which runs through n * n places for the square grids
// and two for 1x2. Any other kind prints a page on one sheet.
int iPosterTiles(int kind) {
    switch (kind) {
    case kPoster1x2: return 2;
    case kPoster2x2: return 4;
    case kPoster3x3: return 9;
    case kPoster4x4: return 16;
    default: return 1;
    }
}

// Gives scale and shift for tile m, counted from the first tile after the front cover. The count
// runs on over the pages: on a 2x2 poster, m = 5 is tile 5 mod 4 = 1 of the second page.
PosterPlacement vCreateOffsetWithPoster(const SheetJob& j, int kind, int m) {
    const double W = j.paper.width, H = j.paper.height, l = j.margin.left, b = j.margin.bottom;
    const bool even = zrModulo(m, 2) == 0;
    // The tile tables place every upstream producer's page; only a job of
    // an unknown producer (which is never laid out) keeps one place.
    const bool tables = j.filterType != kFilterUnknown;
    PosterPlacement p;
    if (kind == kPoster1x2) {
        if (!bLandscape(j)) {
            // After the quarter turn the page's width runs along the sheet's height and half its
            // height along the sheet's width. With no margins on 595 x 842 paper this gives 842 /
            // 595 = 1.415 across and 1190 / 842 = 1.413 up.
            p.scaleX = (H / (2 * b + H)) * (H / W);
            p.scaleY = (W / (2 * l + W)) * (2 * W / H);
            // pictwpstops draws its pages upside down in their box.
            int c = 1;
            if (j.filterType == kFilterPictwpstops)
                c = even ? 1 : 2;
            else if (tables)
                c = even ? 2 : 1;
            p.x = 0;
            // With no margins, c = 2 shifts by two sheet widths and shows the upper half of the
            // page; c = 1 shifts by one and shows the lower half.
            p.y = (2 * l - W) * c;
        } else {
            p.scaleY = (H / (2 * b + H)) * (H / W);
            p.scaleX = (W / (2 * l + W)) * (2 * W / H);
            const int r = even ? 1 : 2;
            // The first tile stays at 0 and shows the left half; the second moves left by the
            // sheet width less both margins.
            p.x = (2 * l - W) * (r - 1);
            p.y = 0;
        }
        return p;
    }
    if (kind < kPoster2x2 || kind > kPoster4x4) return p;
    // The kind itself serves as the number of tiles along a side, so the constants for 2x2 to 4x4
    // must keep the values 2 to 4.
    const int n = kind;
    p.scaleX = n * W / (2 * l + W);
    p.scaleY = n * H / (2 * b + H);
    const SlotCell cell = tables ? iPosterSlot(n, zrModulo(m, n * n)) : SlotCell{};
    if (j.orient == kOrientPortrait) {
        // row steps along x and column along y, both from 1. With a width of 612 and a left margin
        // of 18, row 2 gives x = 36 - 612 = -576.
        p.x = (2 * l - W) * (cell.row - 1);
        p.y = (2 * b - H) * (cell.column - 1);
    } else {
        p.x = (2 * b - H) * (cell.row - 1);
        // The quarter turn leaves the sheet on the negative side of the y axis, so even column 1
        // needs a full step; hence no - 1 here.
        p.y = (2 * l - W) * cell.column;
    }
    return p;
}

void vWriteFramePoster(FILE* out, int frameType, double width, double height, double left, double bottom) {
    // The box is inset equally on both sides, so the left and bottom margins stand for the right
    // and top ones too: a width of 612 with a margin of 18 gives x = 18.24 and a box 575.52 wide.
    // Frame types that are neither dashed nor single draw nothing.
    const double x = left + 0.24, y = bottom + 0.24;
    if (frameType == kPosterFrameDashed)
        vPrintOut(out, "gsave\n[2.5 2.5] 0 setdash\n%.2f setlinewidth 0 setgray newpath\n%.2f %.2f %.2f %.2f ESPrs\ngrestore\n",
                  0.12, x, y, width - 2 * x, height - 2 * y);
    else if (bSingleBorder(frameType))
        vPrintOut(out, "gsave\n%.2f setlinewidth 0 setgray newpath\n%.2f %.2f %.2f %.2f ESPrs\ngrestore\n", 0.12, x, y,
                  width - 2 * x, height - 2 * y);
}

void vConvertPoster(int count, cups_option_t* options) {
    // Without a page size, room on the paper or pages to enlarge, the job
    // prints as the first pass wrote it.
    SheetJob job = sMakeSheetJob(count, options);
    std::unique_ptr<PsInput> in;
    SpooledPages spooled;
    if (!bOpenSpooledJob(job, count, options, &in, &spooled, kLayoutName)) return;
    const DscIndex& index = spooled.index;
    // The tiles are cut from where the producer puts its pages: known from
    // the producer's name, or from pstops' own setup (pstops keeps the
    // document's "%%Creator:").
    if (job.filterType == kFilterUnknown && bWrittenByPstops(index.definedProcs)) job.filterType = kFilterPstops;
    // Decided before anything is written, so the spool file can still go out whole.
    if (job.filterType == kFilterUnknown) {
        vWarnNotLaidOut(kLayoutName, "its producer is not known and it did not come through pstops");
        vCopySpoolFileThrough();
        return;
    }
    // The run refers to job rather than copying it, and sLayoutProcsOf reads it here, so the
    // producer must be settled by now.
    PosterRun r{job, in.get(), stdout, spooled, sLayoutProcsOf(job, index)};
    r.kind = iGetPoster(count, options);
    r.tiles = iPosterTiles(r.kind);
    r.frontCover = iGetFrontCoverPage(count, options);
    r.backCover = iGetBackCoverPage(count, options);
    r.interleave = iGetTransparencyInterleave(count, options);
    r.duplex = iGetDuplex(count, options) != 1;
    r.borderLine = bGetBorderLine(count, options);

    // Keeps the division below from a zero divisor.
    const int faces = job.faces < 1 ? 1 : job.faces;
    const int sheets = (index.pageCount + faces - 1) / faces;
    FILE* out = r.out;
    vWriteHeader(sheets, in.get(), out, index.pageCountComment, index.headerEnd);
    const bool showpagePair = job.borderType == kBorderNone && faces == 1 && job.filterType == kFilterCgpdftops;
    // Fills r.procs, which the pages and the end of the job use, so it has to run before the first
    // sheet.
    vWriteProcsAfterHeader(job, showpagePair, &r.procs, out);
    vWriteProlog(index.setupEnd, in.get(), out);
    vWriteProcsBeforeSetupEnd(job, &r.procs, out);
    vWriteSheetEjectGuard(job, out);
    vWriteSetup(index.pageOffsets, in.get(), out);

    vConvertPosterEveryCirculation(faces * sheets, r);

    vWriteProcsAtEnd(r.procs, out);
    vWriteTrailer(in.get(), out, index.pageOffsets, index.pageCount);
}
