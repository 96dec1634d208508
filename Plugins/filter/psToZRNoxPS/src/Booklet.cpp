#include "filter/Booklet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "filter/CoverSheets.h"
#include "filter/SecondPass.h"
#include "filter/SheetEject.h"
#include "filter/SheetLayout.h"
#include "filter/SpooledPages.h"
#include "pdl/Diagnostics.h"
#include "pdl/DscIndex.h"
#include "pdl/FilterName.h"
#include "pdl/JobOptions.h"
#include "pdl/PsInput.h"
#include "pdl/SpoolFile.h"

namespace {

bool validMode(int mode) { return mode >= kCoverNone && mode <= kCoverDouble; }

}  // namespace

// [back][front][P mod 4]. Every cell gives a multiple of 4 that leaves room
// for the outer sheet and all inner pages; the cells of Single / Single,
// None / Double and Blank / Double at P mod 4 = 3 add 5.
const int iAddWriteMatrix[5][5][4] = {
    // back None: front None, Blank, Single, Double
    {{0, 0, 0, 0}, {4, 7, 6, 5}, {4, 3, 6, 5}, {4, 3, 2, 5}, {}},
    // back Blank
    {{4, 7, 6, 5}, {4, 7, 6, 5}, {4, 3, 6, 5}, {4, 3, 2, 5}, {}},
    // back Single
    {{4, 3, 6, 5}, {4, 3, 6, 5}, {4, 0, 0, 5}, {4, 3, 2, 1}, {}},
    // back Double
    {{4, 3, 2, 5}, {4, 3, 2, 5}, {4, 3, 2, 1}, {0, 0, 0, 0}, {}},
    {},
};

int iBookletPositions(int pages, int frontCover, int backCover) {
    if (pages <= 0) return 0;
    if (!validMode(frontCover)) frontCover = kCoverNone;
    if (!validMode(backCover)) backCover = kCoverNone;
    const int added = iAddWriteMatrix[backCover][frontCover][pages % 4];
    return added > 0 ? pages + added : (pages + 3) / 4 * 4;
}

bool bJudgementMatrix(int frontCover, int backCover, int i, int positions, int pages, int* page) {
    const int T = positions, P = pages;
    if (i < 0 || i >= T || P <= 0) return false;
    if (!validMode(frontCover)) frontCover = kCoverNone;
    if (!validMode(backCover)) backCover = kCoverNone;
    auto place = [&](int k) {
        if (k < 0 || k >= P) return false;
        *page = k;
        return true;
    };
    if (frontCover == kCoverNone && backCover == kCoverNone) return place(i);

    // With any cover the outer sheet is the covers' own; a cover that is not
    // set leaves its half of it blank.
    const int front = iCoverPagesOfJob(frontCover), back = iCoverPagesOfJob(backCover);
    if (i <= 1) return i < front && place(i);
    if (i >= T - 2) {
        const int fromEnd = T - 1 - i;  // 0 for the last position
        // A job too short for both covers gives its pages to the front one.
        return fromEnd < back && P - 1 - fromEnd >= front && place(P - 1 - fromEnd);
    }
    const int k = i - 2 + front;
    return k < P - back && place(k);
}

int iBookletImpositionIndex(int booklet, int k, int positions) {
    const int i = booklet == kBookletRightBinding || booklet == kBookletTopBinding ? positions - 1 - k : k;
    return i % 4 == 1 || i % 4 == 2 ? i / 2 : positions - 1 - i / 2;
}

namespace {

// The pages in booklet order as phase 1 finds them, for phase 2: spool file
// A's header, prolog, setup and trailer, its pages in the order the sheets
// take them and the blank pages added for the covers and the last sheet.
// Phase 2 reads the pages straight from A: writing them once more into a
// file of their own would double the job's disk traffic.
struct BookletOrder {
    bool ready = false;
    SpooledPages pages;
};
BookletOrder gBookletOrder;

}  // namespace

void vConvertBooklet1stPhase(int count, cups_option_t* options) {
    gBookletOrder = BookletOrder();
    // Without a page size or room for two pages on it, and without pages to
    // impose, the job prints as the first pass wrote it.
    const SheetJob job = sMakeSheetJob(count, options);
    std::unique_ptr<PsInput> in;
    SpooledPages a;
    if (!bOpenSpooledJob(job, count, options, &in, &a, "Booklet")) return;
    const int front = iGetFrontCoverPage(count, options), back = iGetBackCoverPage(count, options);
    const int P = a.index.pageCount;
    const int T = iBookletPositions(P, front, back);

    BookletOrder order;
    DscIndex& bi = order.pages.index;
    bi = a.index;
    bi.pageCount = T;
    // Only the first and the last offsets are read: where the setup and the
    // trailer end and begin. Each page carries its own body and end.
    bi.pageOffsets.assign(static_cast<size_t>(T), a.index.pageOffsets.front());
    bi.pageOffsets.push_back(a.index.pageOffsets[static_cast<size_t>(P)]);
    for (int k = 0; k < T; ++k) {
        int page = -1;
        if (bJudgementMatrix(front, back, iBookletImpositionIndex(job.booklet, k, T), T, P, &page)) {
            const size_t from = static_cast<size_t>(page);
            // A page whose comment is none still takes its half, empty.
            const bool body = a.bodies[from] >= 0;
            order.pages.labels.push_back(a.labels[from]);
            order.pages.bodies.push_back(body ? a.bodies[from] : 0);
            order.pages.ends.push_back(body ? a.index.pageOffsets[from + 1] : 0);
        } else {
            order.pages.labels.emplace_back("*");
            order.pages.bodies.push_back(kBlankPageBody);
            order.pages.ends.push_back(0);
        }
    }
    order.ready = true;
    gBookletOrder = std::move(order);
}

namespace {

// printf into a string.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    const int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return n > 0 ? std::string(text, std::min(static_cast<size_t>(n), sizeof text - 1)) : std::string();
}

// One run of phase 2 over the pages in booklet order.
struct BookletSides {
    const SheetJob& job;
    PsInput* in;
    FILE* out;
    const SpooledPages& pages;
    LayoutProcs procs;
    int sideNumber = 0;  // page comments written
    int placed = 0;      // page bodies written
    // What goes before a page of each half (by the pages placed before it,
    // even or odd), and what ends a side: the same for every sheet.
    std::string placement[2];
    std::string sideEnd;

    BookletSides(const SheetJob& j, PsInput* input, FILE* output, const SpooledPages& p)
        : job(j), in(input), out(output), pages(p), procs(sLayoutProcsOf(j, p.index)) {
        const double W = j.paper.width, H = j.paper.height;
        const bool landscape = bLandscape(j);
        for (int m = 0; m < 2; ++m) {
            std::string& text = placement[m];
            text = formatted("%.1f %.1f translate\n", 12.0, 12.0);
            if (!landscape) text += formatted("%.1f %.1f translate %d rotate\n", 0.0, H - 24, -90);
            const SlotPlacement at = j.rotate180 ? vCreateOffsetWithNupR180(j, m) : vCreateOffsetWithNup(j, m);
            text += formatted("%.1f %.1f translate %.03f %.03f scale\n", at.x, at.y, at.scale, at.scale);
            text += formatted("0 0 %.1f %.1f ESPrc\n", landscape ? H : W, landscape ? W : H);
        }
        const char* end = "gsave\n%.1f %.1f translate %d rotate\nESPwl\ngrestore\nESPshowpage\n";
        sideEnd = landscape ? formatted(end, W, H, 180) : formatted(end, 0.0, H, -90);
    }
};

void write(FILE* out, const std::string& text) { vStreamWrite(text.data(), text.size(), out); }

// One half of a sheet side: page `index` in booklet order.
void printHalf(int index, BookletSides& r) {
    const SheetJob& j = r.job;
    const bool present = index < r.pages.index.pageCount && r.pages.bodies[static_cast<size_t>(index)] != kNoPageBody;
    vStreamPrint(r.out, "userdict/ESPsave save put\n");
    if (present) vWriteProcsInPage(r.procs, r.out);
    write(r.out, r.placement[r.placed % 2]);
    if (j.borderType) vSaveFrameState(r.out);
    if (present) {
        vCopyPageBody(r.pages, index, r.in, r.out);
        ++r.placed;
    }
    if (j.borderType) {
        vRestoreFrameState(r.out);
        vWriteFrame(r.out, j.borderType, j.orient, 2, j.paper);
    }
    vStreamPrint(r.out, "userdict /ESPsave get restore\n");
    if (index % 2 == 1) write(r.out, r.sideEnd);
}

void vRearrange2upWithBookletEveryCirculation(BookletSides& r) {
    const SheetJob& j = r.job;
    const int front = iGetFrontCoverPage(j.count, j.options), back = iGetBackCoverPage(j.count, j.options);
    const bool covers = front != 0 || back != 0;
    const int coverKind = front != 0 ? kPageFrontCover : kPageBackCover;
    // Kinds 2 and 3 start with the outer sheet, kinds 1 and 4 end with it.
    const bool outerFirst = j.booklet == kBookletLeftBinding || j.booklet == kBookletBottomBinding;
    const int pagesEven = (r.pages.index.pageCount + 1) / 2 * 2;
    for (int s = 0; s < pagesEven; s += 2) {
        if (covers && (outerFirst ? s == 0 : s + 2 >= pagesEven - 2))
            vWriteTrayOfSheet(j.count, j.options, coverKind);
        char label[32];
        snprintf(label, sizeof label, "(%d,%d)", s, s + 1);
        vWritePageHeader(label, &r.sideNumber, r.out);
        printHalf(s, r);
        printHalf(s + 1, r);
        if (covers && outerFirst && s == 2) vWriteTrayOfSheet(j.count, j.options, kPageOfJob);
    }
}

void vRearrange2upWithBooklet(PsInput* in, FILE* out, const SheetJob& job, const SpooledPages& pages) {
    const DscIndex& index = pages.index;
    BookletSides r(job, in, out, pages);
    vWriteHeader((index.pageCount + 1) / 2, in, out, index.pageCountComment, index.headerEnd);
    vWriteProcsAfterHeader(job, job.filterType == kFilterCgpdftops, &r.procs, out);
    vWriteProlog(index.setupEnd, in, out);
    vWriteProcsBeforeSetupEnd(job, &r.procs, out);
    vWriteSheetEjectGuard(job, out);
    vWriteSetup(index.pageOffsets, in, out);
    vRearrange2upWithBookletEveryCirculation(r);
    // The layout always leaves ESPshowpage defined.
    vStreamPrint(out, "userdict/showpage/ESPshowpage load put\n");
    vWriteTrailer(in, out, index.pageOffsets, index.pageCount);
}

}  // namespace

void vConvertBooklet2ndPhase(int count, cups_option_t* options) {
    // Without the order (phase 1 printed the job as it stands) there is
    // nothing more to do.
    if (bSpoolWriteFailed() || !gBookletOrder.ready) return;
    SpooledPages pages = std::move(gBookletOrder.pages);
    gBookletOrder = BookletOrder();
    auto in = cpSpoolFileAwithPID.empty() ? nullptr : PsInput::openSpooled(cpSpoolFileAwithPID);
    if (!in) {
        vDebugMessage("[Filter] - <FATAL> can't open input file \n");
        vMarkSpoolWriteFailed();
        return;
    }
    const SheetJob job = sMakeSheetJob(count, options);
    vRearrange2upWithBooklet(in.get(), stdout, job, pages);
}
