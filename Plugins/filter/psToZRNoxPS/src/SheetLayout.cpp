#include "filter/SheetLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "pdl/FilterGlobals.h"
#include "pdl/FilterName.h"
#include "pdl/JobOptions.h"
#include "pdl/NupTables.h"
#include "pdl/SpoolFile.h"

namespace {

void print(FILE* out, const char* text) { vStreamPrint(out, text); }

// Line widths and offsets of the border frames by n-up class (faces 1 or any
// other count, 2, 4, 6, 9, 16): hairline width, thin-line width, single (and
// dual outside) offset, dual inside offset; x and y take the same numbers.
struct FrameClass {
    double hairlineWidth;  // mxHairlineSingleWidth, mxHairlineDualWidth
    double thinlineWidth;  // mxThinlineSingleWidth, mxThinlineDualWidth
    double outsideOffset;  // mx...SingleOffsetX, mx...DualOutsideOffsetX
    double insideOffset;   // mx...DualInsideOffsetX
};
constexpr FrameClass kFrameClasses[] = {
    {0.24, 0.5, 14.2, 16.2}, {0.354, 0.737, 3.3, 6.3}, {0.5, 1.042, 4.7, 8.9},
    {0.708, 1.475, 6.6, 12.5}, {0.751, 1.565, 7.0, 13.3}, {1.0, 2.084, 9.6, 17.7},
};

int frameClass(int faces) {
    switch (faces) {
    case 2: return 1;
    case 4: return 2;
    case 6: return 3;
    case 9: return 4;
    case 16: return 5;
    default: return 0;
    }
}

constexpr const char* kEmptyPageWithNup[] = {
    "userdict/ESPsave save put\n", "showpage\n", "userdict /ESPsave get restore\n", "gsave\n", "grestore\n",
    "ESPshowpage\n",
};

// Rows of USER_DICT_ESPs, by what they define; checked against the rows'
// leading texts below.
constexpr size_t kESPrcFirst = 0, kESPrsFirst = 8, kESPwlLine = 12, kESPshowpageLine = 13,
                 kShowpageOffLine = 14;
constexpr size_t kRectProcLines = 4;  // each rectangle procedure: comment and three lines

void writeLines(FILE* out, size_t first, size_t count) {
    for (size_t i = first; i < first + count && i < kUserDictESPsCount; ++i) print(out, USER_DICT_ESPs[i]);
}

bool known(int filterType) { return filterType == kFilterCgpdftops || filterType == kFilterPictwpstops; }

// A sheet ejects once, at its end, also when one of its pages ejected by
// itself: pages of Ghostscript's ps2write call a showpage bound into their
// procedures, which turning the name off does not reach. EndPage tells of
// every showpage; the flag lives in global memory, out of reach of the pages'
// save and restore. The EndPage before it is taken in by value (//), so that a
// second job in the same interpreter does not call itself.
constexpr const char* kEjectOnce[] = {
    "userdict/ZRendPage currentpagedevice/EndPage get put\n",
    "currentglobal true setglobal globaldict/ZRshown false put setglobal\n",
    "<</EndPage{dup 0 eq{globaldict/ZRshown true put}if //ZRendPage exec}bind>>setpagedevice\n",
    ("userdict/ESPshowpage{globaldict/ZRshown get not{systemdict/showpage get exec}if "
     "globaldict/ZRshown false put}bind put\n"),
};

// A page that sets the page device inside the layout's save would have its
// sheet erased by the restore that ends it (ps2write, pdf2ps and pdftops do
// so for every page whose size is not the paper's), and its own reset of the
// graphics state would undo the layout's placement and half turn. Inside a
// copied page setpagedevice does nothing; between the pages (the layout's
// tray changes) it is the real one. Defined before the job's prolog, so that
// procedures the prolog binds take this one and not the operator.
constexpr const char* kPagesKeepPageDevice =
    "userdict/setpagedevice{userdict/ZRinPage known{pop}{systemdict/setpagedevice get exec}ifelse}bind put\n";

}  // namespace

constexpr const char* const USER_DICT_ESPs[] = {
    "% x y w h ESPrc - Clip to a rectangle.\n",
    "userdict/ESPrc/rectclip where{pop/rectclip load}\n",
    "{{newpath 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto\n",
    "neg 0 rlineto closepath clip newpath}bind}ifelse put\n",
    "% x y w h ESPrf - Fill a rectangle.\n",
    "userdict/ESPrf/rectfill where{pop/rectfill load}\n",
    "{{gsave newpath 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto\n",
    "neg 0 rlineto closepath fill grestore}bind}ifelse put\n",
    "% x y w h ESPrs - Stroke a rectangle.\n",
    "userdict/ESPrs/rectstroke where{pop/rectstroke load}\n",
    "{{gsave newpath 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto\n",
    "neg 0 rlineto closepath stroke grestore}bind}ifelse put\n",
    "userdict/ESPwl{}bind put\n",
    "userdict/ESPshowpage/showpage load put\n",
    "userdict/showpage{}put\n",
};
constexpr size_t kUserDictESPsCount = sizeof USER_DICT_ESPs / sizeof USER_DICT_ESPs[0];

namespace {

constexpr bool leads(const char* text, const char* leading) {
    for (; *leading; ++text, ++leading)
        if (*text != *leading) return false;
    return true;
}
struct ProcRow {
    size_t line;
    const char* leading;
};
constexpr ProcRow kProcRows[] = {
    {kESPrcFirst, "% x y w h ESPrc"},
    {kESPrcFirst + kRectProcLines, "% x y w h ESPrf"},
    {kESPrsFirst, "% x y w h ESPrs"},
    {kESPrsFirst + kRectProcLines, "userdict/ESPwl{"},
    {kESPwlLine, "userdict/ESPwl{"},
    {kESPshowpageLine, "userdict/ESPshowpage/showpage load put"},
    {kShowpageOffLine, "userdict/showpage{}put"},
};
constexpr bool rowsLeadAsNamed() {
    for (const ProcRow& r : kProcRows)
        if (r.line >= kUserDictESPsCount || !leads(USER_DICT_ESPs[r.line], r.leading)) return false;
    return true;
}
static_assert(rowsLeadAsNamed(), "a named row of USER_DICT_ESPs does not begin with what it defines");
// The showpage pair is written as two rows in a row, and the procedures end with it.
static_assert(kShowpageOffLine == kESPshowpageLine + 1 && kShowpageOffLine + 1 == kUserDictESPsCount);

}  // namespace

void vPrintOut(FILE* out, const char* format, ...) {
    char text[512];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n > 0) vStreamWrite(text, std::min(static_cast<size_t>(n), sizeof text - 1), out);
}

PageInfo pstCreatePageInfo() { return PageInfo(); }

std::vector<PageInfo> vCreateSlotChain(int faces) {
    std::vector<PageInfo> slots;
    if (faces < 1) faces = 1;
    slots.reserve(static_cast<size_t>(faces));
    for (int i = 0; i < faces; ++i) {
        PageInfo p = pstCreatePageInfo();
        p.index = i;
        p.flags = kSlotTranslated | kSlotScaled | (i + 1 < faces ? kSlotMoreFollow : 0);
        slots.push_back(p);
    }
    return slots;
}

SheetJob sMakeSheetJob(int count, cups_option_t* options) {
    SheetJob j;
    j.count = count;
    j.options = options;
    vGetPaperSize(count, options, &j.paper);
    vGetPaperMargin(count, options, &j.margin);
    j.faces = iGetNupFaces(count, options);
    j.orient = iGetPageOrient(count, options);
    j.order = iGetNupOrder(count, options);
    j.booklet = iGetBooklet(count, options);
    j.borderType = iGetPMBorderLine(count, options);
    j.rotate180 = bGetRotate180(count, options);
    j.filterType = gFilterType;
    return j;
}

bool bLandscape(const SheetJob& job) { return bLandscapeOrientation(job.orient); }

bool bSheetJobHasRoom(const SheetJob& job) {
    if (job.paper.width <= 0 || job.paper.height <= 0) return false;
    if (job.paper.width <= 2 * job.margin.left || job.paper.height <= 2 * job.margin.bottom) return false;
    // The 2-up and 6-up scales divide what is left by the slots.
    int mode = job.booklet || job.faces == 2 ? 1 : job.faces == 6 ? 3 : 0;
    if (mode) {
        float sx = 0, sy = 0, a = 0, b = 0;
        vConvertNupScale(job.paper, job.margin, &sx, &sy, &a, &b, mode);
        if (!(sx > 0) || !std::isfinite(sx) || !std::isfinite(a) || !std::isfinite(b)) return false;
    }
    return true;
}

namespace {

// Face counts whose slots take a fixed scale.
struct FixedScale {
    int faces;
    double scale;
};
constexpr FixedScale kFixedScales[] = {{4, 0.48}, {9, 0.32}, {16, 0.24}};

SlotPlacement placement(const SheetJob& j, int m, bool halfTurn) {
    const bool landscape = bLandscape(j);
    const double W = j.paper.width, H = j.paper.height;
    float sx = 0, sy = 0, offsetA = 0, offsetB = 0;
    double written = 1.0, scale = 1.0, ox = 0, oy = 0;
    SlotCell cell;
    auto swapped = [](SlotCell c) { return SlotCell{c.row, c.column}; };
    if (j.booklet) {
        vConvertNupScale(j.paper, j.margin, &sx, &sy, &offsetA, &offsetB, 1);
        scale = sx;
        written = !halfTurn && sx > 0 ? sx : 0.678;
        oy = offsetB;
        SlotCell c = iNupSlot(2, kNupOrderN, false, halfTurn, zrModulo(m, 2));
        cell = landscape ? swapped(c) : c;
    } else {
        switch (j.faces) {
        case 2: {
            written = scale = 0.678;
            if (!halfTurn) {
                vConvertNupScale(j.paper, j.margin, &sx, &sy, &offsetA, &offsetB, 1);
                scale = sx;
                oy = offsetB;
            }
            int s = zrModulo(m, 2);
            cell = landscape ? swapped(iNupSlot(2, j.order, false, halfTurn, 1 - s)) : iNupSlot(2, j.order, false, halfTurn, s);
            break;
        }
        case 6:
            written = 0.339;
            vConvertNupScale(j.paper, j.margin, &sx, &sy, &offsetA, &offsetB, 3);
            scale = sx;
            ox = offsetA;
            cell = iNupSlot(6, j.order, landscape, halfTurn, zrModulo(m, 6));
            break;
        default:
            for (const FixedScale& f : kFixedScales) {
                if (f.faces != j.faces) continue;
                written = scale = f.scale;
                cell = iNupSlot(f.faces, j.order, false, halfTurn, zrModulo(m, f.faces));
            }
            break;
        }
    }
    SlotPlacement p;
    p.scale = written;
    if (!landscape) {
        p.x = W * scale * (cell.column - 1) + ox;
        p.y = H * scale * (cell.row - 1) + oy;
    } else {
        p.y = W * scale * (cell.row - 1) + ox;
        p.x = H * scale * (cell.column - 1) + oy;
    }
    return p;
}

}  // namespace

SlotPlacement vCreateOffsetWithNup(const SheetJob& job, int m) { return placement(job, m, false); }
SlotPlacement vCreateOffsetWithNupR180(const SheetJob& job, int m) { return placement(job, m, true); }

void vWriteFrame(FILE* out, int borderType, int orient, int faces, const PaperSize& paper) {
    const FrameClass& c = kFrameClasses[frameClass(faces)];
    const bool landscape = bLandscapeOrientation(orient);
    const double w = landscape ? paper.height : paper.width;
    const double h = landscape ? paper.width : paper.height;
    const double width = bHairlineBorder(borderType) ? c.hairlineWidth : c.thinlineWidth;
    if (bSingleBorder(borderType)) {
        const double o = c.outsideOffset;
        vPrintOut(out, "gsave\n%.2f setlinewidth 0 setgray newpath\n%.2f %.2f %.2f %.2f ESPrs\ngrestore\n", width, o, o,
                  w - 2 * o, h - 2 * o);
    } else if (bDoubleBorder(borderType)) {
        const double i = c.insideOffset, o = c.outsideOffset;
        vPrintOut(out,
                  "gsave\n%.2f setlinewidth 0 setgray newpath\n%.2f %.2f %.2f %.2f ESPrs\n"
                  "%.03f setlinewidth 0 setgray newpath\n%.2f %.2f %.2f %.2f ESPrs\ngrestore\n",
                  width, i, i, w - 2 * i, h - 2 * i, width, o, o, w - 2 * o, h - 2 * o);
    }
}

void vSaveFrameState(FILE* out) { vStreamPrint(out, "userdict/ZRframestate gstate put\n"); }

void vRestoreFrameState(FILE* out) {
    vStreamPrint(out, "userdict/ZRframestate known{userdict/ZRframestate get setgstate}if\n");
}

void vAddEmptyPage(FILE* out) {
    for (const char* line : kEmptyPageWithNup) print(out, line);
}

void vWriteTrayOfSheet(int count, cups_option_t* options, int pageKind) {
    WritePS_MediaPosition_BottomHalf(count, options, pageKind);
    WritePS_MediaType_InsertPage_BottomHalf(count, options, pageKind);
}

LayoutProcs sLayoutProcsOf(const SheetJob& job, const DscIndex& index) {
    LayoutProcs procs;
    procs.defined = index.definedProcs;
    // cgpdftops' own showpage calls went in the first pass; other producers'
    // n-up sheets eject with the ESPshowpage they define.
    procs.quietPageShowpage = !known(job.filterType) && (index.definedProcs & kProcESPshowpage);
    // pstops' n-up sheets turn setpagedevice off, which would also stop the
    // layout's tray changes between sheets: it stays off inside the pages only.
    procs.quietPageSetpagedevice = !known(job.filterType) && (index.definedProcs & kProcSetpagedeviceOff);
    return procs;
}

void vWriteProcsAfterHeader(const SheetJob&, bool showpagePair, LayoutProcs* procs, FILE* out) {
    print(out, kPagesKeepPageDevice);
    // A job that defines ESPshowpage itself would take it from the showpage turned off here.
    if (!showpagePair || (procs->defined & kProcESPshowpage)) return;
    writeLines(out, kESPshowpageLine, 2);
    procs->defined |= kProcESPshowpage | kProcShowpageOff;
}

void vWriteProcsBeforeSetupEnd(const SheetJob& job, LayoutProcs* procs, FILE* out) {
    if (job.filterType == kFilterPictwpstops) {
        writeLines(out, 0, kUserDictESPsCount);
        procs->defined |= kProcESPrc | kProcESPrs | kProcESPwl | kProcESPshowpage | kProcShowpageOff;
        procs->showpageTurnedOff = true;
        return;
    }
    // Whatever produced the job, the sheets clip, frame, label and eject
    // with these; the pages' own showpage must not eject.
    const unsigned has = procs->defined;
    if (!(has & kProcESPrc)) writeLines(out, kESPrcFirst, kRectProcLines);
    if (!(has & kProcESPrs)) writeLines(out, kESPrsFirst, kRectProcLines);
    if (!(has & kProcESPwl)) writeLines(out, kESPwlLine, 1);
    if (!known(job.filterType)) {
        // pstops' n-up setup turned it off for the whole job.
        if (procs->quietPageSetpagedevice) print(out, kPagesKeepPageDevice);
        for (const char* line : kEjectOnce) print(out, line);
    } else if (!(has & kProcESPshowpage)) {
        writeLines(out, kESPshowpageLine, 1);
    }
    if (!(has & kProcShowpageOff)) {
        writeLines(out, kShowpageOffLine, 1);
        procs->showpageTurnedOff = true;
    }
    procs->defined |= kProcESPrc | kProcESPrs | kProcESPwl | kProcESPshowpage | kProcShowpageOff;
}

void vWriteProcsInPage(const LayoutProcs& procs, FILE* out) {
    // Undone by the page's restore, so the sheet end still ejects and the
    // page device can change again between pages.
    if (procs.quietPageShowpage) print(out, "userdict/ESPshowpage{}put\n");
    print(out, "userdict/ZRinPage true put\n");
}

void vWriteProcsAtEnd(const LayoutProcs& procs, FILE* out) {
    if (procs.showpageTurnedOff) print(out, "userdict/showpage/ESPshowpage load put\n");
}
