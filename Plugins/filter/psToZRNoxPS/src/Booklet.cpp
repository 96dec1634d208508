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

// Spool file B is made afresh by this process alone: its name is predictable.
FILE* createSpoolFileB() {
    if (cpSpoolFileBwithPID.empty()) return nullptr;
    ::unlink(cpSpoolFileBwithPID.c_str());
    int fd = ::open(cpSpoolFileBwithPID.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    setvbuf(f, nullptr, _IOFBF, 1 << 18);
    return f;
}

void removeSpoolFileB() {
    if (!cpSpoolFileBwithPID.empty()) ::unlink(cpSpoolFileBwithPID.c_str());
}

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

// The index of spool file B as phase 1 wrote it, for phase 2. It holds each
// page where phase 1 put it, also where the pages' own structure comments
// (an embedded document left open, say) would hide pages from a new scan.
struct IndexOfB {
    std::string path;
    off_t size = -1;
    SpooledPages pages;
};
IndexOfB gIndexOfB;

constexpr off_t kEmptyBodyLength = 9;  // "showpage\n" of vWriteEmptyPageBooklet

off_t position(FILE* f) { return ftello(f); }

}  // namespace

void vConvertBooklet1stPhase(int count, cups_option_t* options) {
    removeSpoolFileB();
    gIndexOfB = IndexOfB();
    // Without a page size or room for two pages on it, and without pages to
    // impose, the job prints as the first pass wrote it.
    const SheetJob job = sMakeSheetJob(count, options);
    std::unique_ptr<PsInput> in;
    SpooledPages a;
    if (!bOpenSpooledJob(job, count, options, &in, &a)) return;
    const int front = iGetFrontCoverPage(count, options), back = iGetBackCoverPage(count, options);
    const int P = a.index.pageCount;
    const int T = iBookletPositions(P, front, back);

    FILE* out = createSpoolFileB();
    if (!out) {
        vDebugMessage("[Filter] - <FATAL> can't open output file \n");
        vMarkSpoolWriteFailed();
        return;
    }
    IndexOfB b;
    b.path = cpSpoolFileBwithPID;
    DscIndex& bi = b.pages.index;
    vWriteHeader(T, in.get(), out, a.index.pageCountComment, a.index.headerEnd);
    bi.headerEnd = position(out);
    if (a.index.pageCountComment > 0 && a.index.pageCountComment < a.index.headerEnd)
        bi.pageCountComment = a.index.pageCountComment;
    vWriteProlog(a.index.setupEnd, in.get(), out);
    bi.setupEnd = position(out);
    vWriteSetup(a.index.pageOffsets, in.get(), out);
    bi.definedProcs = a.index.definedProcs;
    bi.pageCount = T;
    int counter = 0;
    for (int k = 0; k < T; ++k) {
        bi.pageOffsets.push_back(position(out));
        int page = -1;
        if (bJudgementMatrix(front, back, iBookletImpositionIndex(job.booklet, k, T), T, P, &page)) {
            // The page under its old label and the next number.
            vWritePageHeader(a.labels[static_cast<size_t>(page)].c_str(), &counter, out);
            b.pages.bodies.push_back(position(out));
            vCopyPageBody(a, page, in.get(), out);
        } else {
            vWriteEmptyPageBooklet(out, &counter);
            b.pages.bodies.push_back(position(out) - kEmptyBodyLength);
        }
    }
    bi.pageOffsets.push_back(position(out));
    vWriteTrailer(in.get(), out, a.index.pageOffsets, P);
    b.size = position(out);
    // A spool file B cut short must not be printed.
    const bool failed = ferror(out) != 0;
    if (fclose(out) != 0 || failed || bStreamWriteFailed()) {
        vDebugMessage("[Filter] - <FATAL> I/O error writing page \n");
        removeSpoolFileB();
        vMarkSpoolWriteFailed();  // phase 1 writes B only
        return;
    }
    gIndexOfB = std::move(b);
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

// One run of phase 2 over spool file B.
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

// One half of a sheet side: page `index` of spool file B.
void printHalf(int index, BookletSides& r) {
    const SheetJob& j = r.job;
    const bool present = index < r.pages.index.pageCount && r.pages.bodies[static_cast<size_t>(index)] >= 0;
    vStreamPrint(r.out, "userdict/ESPsave save put\n");
    if (present) vWriteProcsInPage(r.procs, r.out);
    write(r.out, r.placement[r.placed % 2]);
    if (present) {
        vCopyPageBody(r.pages, index, r.in, r.out);
        ++r.placed;
    }
    if (j.borderType) vWriteFrame(r.out, j.borderType, j.orient, 2, j.paper);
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
    // Phase 1 failing has failed the job; without B (phase 1 printed the
    // job as it stands) there is nothing more to do.
    if (bSpoolWriteFailed()) return;
    auto in = cpSpoolFileBwithPID.empty() ? nullptr : PsInput::open(cpSpoolFileBwithPID);
    if (!in) {
        vDebugMessage("[Filter] - <FATAL> can't open input file \n");
        if (!gIndexOfB.path.empty()) vMarkSpoolWriteFailed();
        return;
    }
    SheetJob job = sMakeSheetJob(count, options);
    // Phase 1 wrote B only when the paper has room for the layout.
    if (!bSheetJobHasRoom(job)) {
        vCopySpoolFileThrough();
        return;
    }
    // B as phase 1 wrote it, else as a scan finds it.
    SpooledPages pages;
    struct stat st;
    if (gIndexOfB.path == cpSpoolFileBwithPID && fstat(in->fd(), &st) == 0 && st.st_size == gIndexOfB.size) {
        pages = std::move(gIndexOfB.pages);
    } else if (!bIndexSpooledPages(in.get(), iGetBeginPages(count, options), &pages)) {
        pages = SpooledPages();
    }
    gIndexOfB = IndexOfB();
    if (pages.index.pageCount == 0) {
        vCopySpoolFileThrough();
        return;
    }
    vRearrange2upWithBooklet(in.get(), stdout, job, pages);
}
