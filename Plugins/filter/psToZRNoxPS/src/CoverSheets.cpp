/*
 * Puts each cover between a switch to its own tray and a return to the job's, with the duplex
 * setting changed and restored only for printed covers. Printed pages go through the caller's
 * callback by page index, while blank ones are empty pages written straight to out. The back cover
 * counts its indices from the job's end, so jobPages must be the full page count.
 */
#include "filter/CoverSheets.h"

#include "filter/SheetLayout.h"
#include "pdl/JobOptions.h"
#include "pdl/PsUtil.h"

void vWriteBlankFrontCover(int count, cups_option_t* options, bool duplex, FILE* out) {
    vWriteTrayOfSheet(count, options, kPageFrontCover);
    vAddEmptyPage(out);
    if (duplex) vAddEmptyPage(out);
    vWriteTrayOfSheet(count, options, kPageOfJob);
}

int iWritePrintedFrontCover(int count, cups_option_t* options, int mode, int first, const CoverPagePrinter& print) {
    vWriteTrayOfSheet(count, options, kPageFrontCover);
    WritePS_ModifyToCoverPageDuplex_BottomHalf(count, options, mode);
    for (int k = 0; k < iCoverPagesOfJob(mode); ++k) print(first++);
    vWriteTrayOfSheet(count, options, kPageOfJob);
    WritePS_RestoreDuplex_BottomHalf(count, options);
    return first;
}

void vWriteBackCover(int count, cups_option_t* options, int mode, bool duplex, int jobPages, FILE* out,
                     const CoverPagePrinter& print) {
    if (mode == 0) return;
    // The back cover starts a sheet of its own.
    if (bNeedToAddEmptyPageWithBackCoverPage(count, options, jobPages)) vAddEmptyPage(out);
    vWriteTrayOfSheet(count, options, kPageBackCover);
    if (mode == 1) {
        vAddEmptyPage(out);
        if (duplex) vAddEmptyPage(out);
    } else {
        WritePS_ModifyToCoverPageDuplex_BottomHalf(count, options, mode);
        // Counting down still prints in job order: two cover pages of a 10-page job are indices 8,
        // then 9.
        for (int k = iCoverPagesOfJob(mode); k > 0; --k) print(jobPages - k);
    }
    vWriteTrayOfSheet(count, options, kPageOfJob);
    if (mode != 1) WritePS_RestoreDuplex_BottomHalf(count, options);
}
