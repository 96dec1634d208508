/*
 * Rewrites the spooled job as sheets that hold one or more pages each, with cover sheets around
 * them and interleave sheets between them. vConvertInsertPage2ndPhase indexes the spool file and
 * builds the slots of a sheet; a job that cannot be laid out is copied through as it stands. The
 * output keeps the order of a PostScript document: header, procedures, prolog, setup, sheets,
 * trailer. One InsertRun goes through the whole pass, and its counters decide where a page is
 * placed, when a sheet ends and when the job's pages are used up.
 */
#include "filter/InsertPages.h"

#include "filter/CoverSheets.h"
#include "filter/SheetEject.h"

#include <new>
#include <string>
#include <vector>

#include "filter/SecondPass.h"
#include "filter/SpooledPages.h"
#include "filter/SheetLayout.h"
#include "pdl/Diagnostics.h"
#include "pdl/DscIndex.h"
#include "pdl/FilterName.h"
#include "pdl/JobOptions.h"
#include "pdl/PsInput.h"
#include "pdl/PsUtil.h"
#include "pdl/SpoolFile.h"

namespace {

// One run of the pass over the spooled job.
struct InsertRun {
    const SheetJob& job;
    PsInput* in;
    FILE* out;
    const DscIndex& index;
    LayoutProcs procs;
    int frontCover = 0;
    int backCover = 0;
    int interleave = 0;
    bool duplex = false;
    int lastJobPage = 0;  // pages before the back cover's

    // Per-sheet counters.
    int placed = 0;       // page bodies written
    int slotNumber = 1;   // on the sheet, from 1
    int pageComment = 0;  // page comments written
    // Grows with each vPrintLogicalPage, whether or not a page was there to place, so comparing
    // two values tells if a sheet was written.
    int calls = 0;
    int lastIndex = -1;   // the last logical page laid out

    int pages() const { return index.pageCount; }
};

// Writes one slot and, after the sheet's last one, ends the sheet. Reversed slots take the sheets
// from the end: with 8 positions and 4 faces, the sheet at n = 0 starts from 8 - 0 - 4 = 4 and the
// one at n = 4 from 0. An index without a page still gets its page header but does not raise
// placed.
void vPrintLogicalPage(const PageInfo& slot, int n, int positions, int faces, InsertRun& r) {
    const SheetJob& j = r.job;
    const double W = j.paper.width, H = j.paper.height;
    const bool landscape = bLandscape(j);
    const int index = slot.reverse ? positions - n - faces + slot.index : n + slot.index;
    r.lastIndex = index;

    std::string label;
    const bool present = index >= 0 && index < r.pages() && vSeekPage(index, r.in, r.index.pageOffsets, &label);
    vWritePageHeader(label.c_str(), &r.pageComment, r.out);
    ++r.calls;

    // Paired with the restore after the body, so that the shifts and scales of this slot do not
    // add up with those of the next.
    vStreamPrint(r.out, "userdict/ESPsave save put\n");
    if (present) vWriteProcsInPage(r.procs, r.out);
    if (faces == 1) {
        if (landscape) vPrintOut(r.out, "%.1f %.1f translate %d rotate\n", 0.0, H - 24, -90);
    } else {
        vPrintOut(r.out, "%.1f %.1f translate\n", 12.0, 12.0);
        // Two and six pages lie across the sheet, so here the portrait job is the one to turn;
        // with other counts it is the landscape job.
        const bool turn = (faces == 2 || faces == 6) ? !landscape : landscape;
        if (turn) vPrintOut(r.out, "%.1f %.1f translate %d rotate\n", 0.0, H - 24, -90);
        // Printed front cover pages have raised placed too. Without taking them off, the first
        // sheet after the cover would start in a later slot.
        const int m = r.placed - iCoverPagesOfJob(r.frontCover);
        const SlotPlacement p = j.rotate180 ? vCreateOffsetWithNupR180(j, m) : vCreateOffsetWithNup(j, m);
        vPrintOut(r.out, "%.1f %.1f translate %.03f %.03f scale\n", p.x, p.y, p.scale, p.scale);
        vPrintOut(r.out, "0 0 %.1f %.1f ESPrc\n", landscape ? H : W, landscape ? W : H);
    }
    if (j.borderType) vSaveFrameState(r.out);
    if (present) {
        vWritePageBody(index, r.index.pageOffsets, r.in, r.out);
        ++r.placed;
    }
    if (j.borderType) {
        vRestoreFrameState(r.out);
        vWriteFrame(r.out, j.borderType, j.orient, faces, j.paper);
    }
    vStreamPrint(r.out, "userdict /ESPsave get restore\n");

    const bool single = faces == 1 && j.borderType == kBorderNone && j.filterType != kFilterPictwpstops;
    // A full sheet ends at slotNumber == faces, a part-filled one when the pages run out: with
    // five pages, four to a sheet in forward order, the second sheet ends after its first slot, as
    // placed is then 5.
    if (single || r.placed == r.lastJobPage || r.slotNumber == faces) {
        const bool halfTurnLabel = (faces == 2 || faces == 6) != !landscape;
        if (halfTurnLabel)
            vPrintOut(r.out, "gsave\n%.1f %.1f translate %d rotate\nESPwl\ngrestore\nESPshowpage\n", W, H, 180);
        else
            vPrintOut(r.out, "gsave\n%.1f %.1f translate %d rotate\nESPwl\ngrestore\nESPshowpage\n", 0.0, H, -90);
    }
}

// Pages printed on their own sheets (covers): one slot, faces 1.
void printAlone(int index, int positions, InsertRun& r) {
    PageInfo slot = pstCreatePageInfo();
    const int saved = r.slotNumber;
    // Slot 1 of 1 meets the end-of-sheet test, so the cover gets a sheet to itself; the caller's
    // slot count is put back afterwards.
    r.slotNumber = 1;
    vPrintLogicalPage(slot, index, positions, 1, r);
    r.slotNumber = saved;
}

void vRearrangeNupWithoutBookletEveryCirculation(const std::vector<PageInfo>& slots, int positions, InsertRun& r) {
    const int faces = static_cast<int>(slots.size());
    const SheetJob& j = r.job;

    const CoverPagePrinter printCoverPage = [&](int index) { printAlone(index, positions, r); };
    if (r.frontCover == 1) vWriteBlankFrontCover(j.count, j.options, r.duplex, r.out);
    bool frontPrinted = false;
    for (int n = 0; n < positions; n += faces) {
        if ((r.frontCover == 2 || r.frontCover == 3) && !frontPrinted) {
            frontPrinted = true;
            n = iWritePrintedFrontCover(j.count, j.options, r.frontCover, n, printCoverPage);
        }
        // A snapshot to rewind to. The reference members allow InsertRun to be copied but not
        // assigned, which is why the counters are put back one by one below.
        const InsertRun kept = r;
        r.slotNumber = 1;
        auto layOutSheet = [&] {
            for (const PageInfo& slot : slots) {
                // Stops short of the back cover's pages, which vWriteBackCover prints after the
                // loop.
                if (r.placed >= r.lastJobPage) break;
                vPrintLogicalPage(slot, n, positions, faces, r);
                ++r.slotNumber;
            }
        };
        layOutSheet();
        // An interleave sheet follows each sheet that was printed.
        const bool printed = r.calls != kept.calls;
        // If placed had already reached lastJobPage, layOutSheet wrote nothing and no interleave
        // sheet may follow.
        if ((r.interleave == 1 || r.interleave == 2) && printed && r.lastIndex < r.pages()) {
            vWriteTrayOfSheet(j.count, j.options, kPageInterleave);
            if (r.interleave == 2) {
                const InsertRun after = r;
                // The interleave sheet repeats the sheet just printed. From the same counters,
                // layOutSheet picks the same pages and places, numbers them alike and ends the
                // sheet at the same slot.
                r.placed = kept.placed;
                r.pageComment = kept.pageComment;
                r.calls = kept.calls;
                r.lastIndex = kept.lastIndex;
                r.slotNumber = 1;
                layOutSheet();
                r.placed = after.placed;
                r.lastIndex = after.lastIndex;
            } else {
                vAddEmptyPage(r.out);
            }
            // Back to the job's own tray, or the next sheet would be drawn from the interleave
            // tray.
            vWriteTrayOfSheet(j.count, j.options, kPageOfJob);
        }
    }

    // lastJobPage leaves out the back cover's pages, so they are added again to pass the full page
    // count.
    vWriteBackCover(j.count, j.options, r.backCover, r.duplex, r.lastJobPage + iCoverPagesOfJob(r.backCover), r.out,
                    printCoverPage);
}

void vRearrangeNupWithoutBooklet(const std::vector<PageInfo>& slots, PsInput* in, FILE* out, const SheetJob& job,
                                 const DscIndex& index) {
    InsertRun r{job, in, out, index, sLayoutProcsOf(job, index)};
    r.frontCover = iGetFrontCoverPage(job.count, job.options);
    r.backCover = iGetBackCoverPage(job.count, job.options);
    r.interleave = iGetTransparencyInterleave(job.count, job.options);
    r.duplex = iGetDuplex(job.count, job.options) != 1;
    // Must be known before the first sheet: it stops the filling of slots and ends a part-filled
    // last sheet.
    r.lastJobPage = iGetJobPages(job.count, job.options, index.pageCount) - iCoverPagesOfJob(r.backCover);

    const int faces = static_cast<int>(slots.size());
    // Rounds up: 5 pages on 4 faces give (5 + 3) / 4 = 2 sheets and so 8 positions, the last 3
    // without a page. The slots must not be empty, as faces is the divisor.
    const int sheets = (index.pageCount + faces - 1) / faces;
    vWriteHeader(sheets, in, out, index.pageCountComment, index.headerEnd);
    const bool showpagePair = job.borderType == kBorderNone && faces == 1 && job.filterType == kFilterCgpdftops;
    // The procedures are handed over by pointer here and before the end of the setup; the pages
    // and the end of the job then read them from r, so these calls come before the sheets.
    vWriteProcsAfterHeader(job, showpagePair, &r.procs, out);
    vWriteProlog(index.setupEnd, in, out);
    vWriteProcsBeforeSetupEnd(job, &r.procs, out);
    vWriteSheetEjectGuard(job, out);
    vWriteSetup(index.pageOffsets, in, out);

    vRearrangeNupWithoutBookletEveryCirculation(slots, sheets * faces, r);

    vWriteProcsAtEnd(r.procs, out);
    vWriteTrailer(in, out, index.pageOffsets, index.pageCount);
}

// The layouts of this pass as the print dialog names them.
std::string sLayoutName(int count, cups_option_t* options) {
    const bool covers = iGetFrontCoverPage(count, options) != 0 || iGetBackCoverPage(count, options) != 0;
    const bool interleave = iGetTransparencyInterleave(count, options) != 0;
    if (covers && interleave) return "Cover sheets and transparency interleave";
    return interleave ? "Transparency interleave" : "Cover sheets";
}

}  // namespace

void vConvertInsertPage2ndPhase(int count, cups_option_t* options) {
    SheetJob job = sMakeSheetJob(count, options);
    auto in = cpSpoolFileAwithPID.empty() ? nullptr : PsInput::openSpooled(cpSpoolFileAwithPID);
    if (!in) {
        vDebugMessage("[Filter] - <FATAL> can't open input file \n");
        // Nothing is returned to the caller, so this mark carries the failure; psToZRNoxPSMain
        // tests bSpoolWriteFailed and fails the job.
        vMarkSpoolWriteFailed();
        return;
    }
    // Without a page size, room on the paper or pages to place, the job
    // prints as the first pass wrote it.
    const std::string layout = sLayoutName(count, options);
    const char* why = pcWhyNoRoom(job);
    DscIndex index;
    // The file is searched only if the paper has room. A why that is still null afterwards means
    // the layout can go ahead.
    if (!why) why = vSearchPositions(in.get(), &index, iGetBeginPages(count, options)) ? pcWhyNoPages(index) : kNoMemory;
    if (why) {
        vWarnNotLaidOut(layout.c_str(), why);
        vCopySpoolFileThrough();
        return;
    }
    std::vector<PageInfo> slots;
    // Done before any output: once the header is written, copying the spool file through would put
    // a second document behind a broken first one.
    try {
        slots = vCreateSlotChain(job.faces);
    } catch (const std::bad_alloc&) {
        vDebugMessage("[Filter] - <FATAL> out of memory\n");
        vWarnNotLaidOut(layout.c_str(), kNoMemory);
        vCopySpoolFileThrough();
        return;
    }
    vRearrangeNupWithoutBooklet(slots, in.get(), stdout, job, index);
}

// The smallest divisor of n above k, or 0 if there is none: for n = 12, k = 4 gives 6 and k = 12
// gives 0. A negative k also gives 0, because the test d > 0 ends the loop before a division by
// zero.
int iNextDiv(int k, int n) {
    for (int d = k + 1; d > 0 && d <= n; ++d)
        if (n % d == 0) return d;
    return 0;
}
