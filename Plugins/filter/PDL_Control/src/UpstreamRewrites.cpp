/*
 * Undoes or turns the n-up layout that an upstream filter has already put into the PostScript, one
 * line at a time. The stream scanner picks one of the two entry points by filter type. Spooled
 * jobs lose the upstream framing; the others keep it and may get half-turned placements or a
 * half-turned matrix. A line is replaced by writing the new text to stdout at once and clearing
 * writeThisLine, which the scanner tests later for the same line. Progress between lines lives in
 * StreamScanState, so lines must arrive in stream order.
 */
#include "pdl/UpstreamRewrites.h"

#include <cstring>

#include "pdl/FilterGlobals.h"
#include "pdl/JobOptions.h"
#include "pdl/NupTables.h"
#include "pdl/PsUtil.h"
#include "pdl/SpoolFile.h"
#include "pdl/StreamScanner.h"

namespace {

bool has(const char* line, const char* needle) { return strstr(line, needle) != nullptr; }

// The whole line is text and its line end.
bool isExactly(const char* line, const char* text) {
    size_t n = strlen(text);
    // A line shorter than the text fails here too, so rest stays inside the line. For "ep",
    // "ep\r\n" matches, while "epx\n" and an "ep" without a line end do not.
    if (strncmp(line, text, n) != 0) return false;
    const char* rest = line + n;
    return strcmp(rest, "\n") == 0 || strcmp(rest, "\r\n") == 0 || strcmp(rest, "\r") == 0;
}

// Only the flag changes, so later tests still see the line. The scanner writes a dropped line all
// the same when it ends a feature block.
void drop(StreamScanState& st) { st.writeThisLine = false; }

// Spool mode: each logical page of an upstream n-up sheet becomes a page body
// of its own, without the upstream save, placement, clip, border and showpage.
void unframeCgpdftopsSheet(const char* line, const ScanJob& job, StreamScanState& st) {
    CgSheetEnd& sheetEnd = st.cgSheetEnd;
    // A logical page ends with ep, end and the restore, in that order. Other lines may stand
    // between them, since they do not reset the state.
    if (sheetEnd == CgSheetEnd::Open && isExactly(line, "ep")) sheetEnd = CgSheetEnd::EpSeen;
    if (sheetEnd == CgSheetEnd::EpSeen && isExactly(line, "end")) sheetEnd = CgSheetEnd::EndSeen;
    if (sheetEnd == CgSheetEnd::EndSeen && isExactly(line, "userdict /ESPsave get restore")) {
        drop(st);
        sheetEnd = CgSheetEnd::RestoreSeen;
    } else if (sheetEnd == CgSheetEnd::RestoreSeen && isExactly(line, "gsave")) {
        // A gsave after the restore takes the page-done state back: a save line opens a new
        // logical page only after another restore.
        sheetEnd = CgSheetEnd::EndSeen;
    }
    const bool pageDone = sheetEnd == CgSheetEnd::RestoreSeen;
    // The job's own page comment serves the next logical page, so the save line below must not
    // write a second one.
    if (pageDone && has(line, "%%Page:")) st.cgPageCommentPending = false;

    if (has(line, "userdict/ESPsave save put")) {
        if (pageDone && isExactly(line, "userdict/ESPsave save put")) {
            drop(st);
            if (st.cgPageCommentPending) vWrappedFprintf(stdout, "%%Page: n \n", 1);
            // Back to Open before "ended" is worked out below, or the new page's lines would count
            // as the sheet end.
            sheetEnd = CgSheetEnd::Open;
            st.cgPageCommentPending = st.cgLogicalPageStarted = true;
        }
    }
    // The scanner clears both flags after %%BeginPageSetup, so this test leaves the same operators
    // in a page's body alone.
    if ((st.cgLogicalPageStarted || st.pageCommentSeen) &&
        (has(line, "translate") || has(line, "ESPrc") || has(line, "userdict/ESPsave save put")))
        drop(st);

    // The sheet end: its label drawing and showpage.
    const bool ended = sheetEnd == CgSheetEnd::EndSeen || sheetEnd == CgSheetEnd::RestoreSeen;
    // The same gsave may just have moved RestoreSeen to EndSeen, which is why "ended" accepts
    // both.
    if (ended && !st.cgPageGsaveSeen && isExactly(line, "gsave")) {
        drop(st);
        st.cgPageGsaveSeen = true;
    } else if (ended && st.cgPageGsaveSeen) {
        if (has(line, "translate") || has(line, "rotate") || isExactly(line, "ESPwl") || isExactly(line, "grestore"))
            drop(st);
        if (isExactly(line, "ESPshowpage")) {
            drop(st);
            sheetEnd = CgSheetEnd::Open;
            st.cgPageGsaveSeen = false;
        }
    }

    // The upstream border.
    if (has(line, "setlinewidth") && has(line, "setgray") && has(line, "newpath")) {
        drop(st);
        // Until the next grestore, lines with ESPrs are taken as strokes of the frame; after it
        // they pass again.
        st.cgBorderDrawing = true;
    } else if (st.cgBorderDrawing) {
        if (has(line, "ESPrs")) drop(st);
        if (has(line, "grestore")) st.cgBorderDrawing = false;
    }

    // Here the showpage goes even when no label gsave came before it.
    if (job.faces == 1 && job.borderType != kBorderNone && isExactly(line, "ESPshowpage")) drop(st);
}

// Not spooled, turned and laid out by the system n-up: each slot's placement
// is written half-turned.
void turnCgpdftopsSlots(const char* line, const ScanJob& job, StreamScanState& st) {
    // The save line arms the replacement, and the next line with both operators uses it up. If the
    // writer declines the face count, the upstream line passes unchanged.
    if (has(line, "userdict/ESPsave save put")) {
        st.cgSaveSeen = true;
        return;
    }
    if (st.cgSaveSeen && has(line, "scale") && has(line, "translate")) {
        if (WritePS_Nup_Rotate180_with_cgpdftops(line, job.count, job.options, stdout)) drop(st);
        st.cgSaveSeen = false;
    }
}

struct MatrixTurn {
    const char* from;
    const char* to;
};
// Negating both diagonal entries is a turn by 180 degrees. The entries after them are not part of
// the match and are carried over as they stand.
constexpr MatrixTurn kHalfTurnedMatrices[] = {
    {"/mT[1 0 0 -1", "/mT[-1 0 0 1"},
    {"/mT[-1 0 0 1", "/mT[1 0 0 -1"},
    {"/mT[1 0 0 1", "/mT[-1 0 0 -1"},
    {"/mT[-1 0 0 -1", "/mT[1 0 0 1"},
};

}  // namespace

void vSupportedMainNupAndRotate180Cgpdftops(char* line, size_t*, const ScanJob& job, StreamScanState* state) {
    StreamScanState& st = *state;
    if (job.spool) {
        unframeCgpdftopsSheet(line, job, st);
    } else if (job.rotate180 && job.layoutNup && job.faces != 1) {
        turnCgpdftopsSlots(line, job, st);
    }
}

void vSupportedMainNupAndRotate180Pictwpstops(char* line, size_t*, char* scratch, const ScanJob& job,
                                              StreamScanState* state) {
    StreamScanState& st = *state;
    if (job.spool) {
        // The upstream n-up procedures are embedded as a file: all of it goes.
        if (has(line, "%%BeginFile: lw8_nup-2.")) st.pictNupFile = true;
        // Tested after the mark is set and before it is cleared, so the %%BeginFile and %%EndFile
        // lines go as well.
        if (st.pictNupFile) {
            drop(st);
            if (has(line, "%%EndFile")) st.pictNupFile = false;
        }
        if (has(line, "/framewidth") && has(line, "startNup")) drop(st);
        if (has(line, "%%Trailer")) {
            st.pictTrailer = true;
        } else if (st.pictTrailer && has(line, "finalpage")) {
            drop(st);
            st.pictTrailer = false;
        }
        return;
    }
    if (st.pictMatrixHandled || !has(line, "/mT[")) return;
    // Set even when no turn is wanted: only the first matrix line of the job is considered.
    st.pictMatrixHandled = true;
    if (!job.rotate180) return;
    for (const MatrixTurn& m : kHalfTurnedMatrices) {
        const char* at = strstr(line, m.from);
        if (!at) continue;
        // The new text runs from the matrix to the end of the line.
        const char* rest = at + strlen(m.from);
        int n = snprintf(scratch, kLineBufferSize, "%s%s", m.to, rest);
        // snprintf returns the length it wanted, which can exceed the buffer, so the length
        // written is measured from scratch itself.
        if (n > 0) vWrappedFwrite(scratch, 1, strnlen(scratch, kLineBufferSize - 1), stdout, 0);
        drop(st);
        return;
    }
}

// The upstream line is not read: the placement is worked out anew from the job options and the
// page count. False means that nothing was written and the caller must keep its line.
bool WritePS_Nup_Rotate180_with_cgpdftops(const char*, int count, cups_option_t* options, FILE* stream) {
    const int faces = iGetNupFaces(count, options);
    const bool landscape = bLandscapeOrientation(iGetOrient(count, options));
    PaperSize size;
    PaperMargin margin;
    vGetPaperSize(count, options, &size);
    vGetPaperMargin(count, options, &margin);

    // With 4, 9 or 16 faces the offsets stay 0; for 2 and 6 vConvertNupScale supplies them with
    // the scale.
    float scale = 0, offsetA = 0, offsetB = 0, sy = 0;
    switch (faces) {
    case 2: vConvertNupScale(size, margin, &scale, &sy, &offsetA, &offsetB, 1); break;
    case 4: scale = 0.48f; break;
    case 6: vConvertNupScale(size, margin, &scale, &sy, &offsetA, &offsetB, 3); break;
    case 9: scale = 0.32f; break;
    case 16: scale = 0.24f; break;
    default: return false;
    }
    // The scanner raises gPageCount at %%BeginPageSetup, after this call for the same line. With 4
    // faces and a count of 5 the slot is 1.
    const int slot = faces > 0 ? gPageCount % faces : 0;
    const SlotCell cell = iNupSlot(faces, iGetNupOrder(count, options), faces == 6 && landscape, true, slot);
    const float width = static_cast<float>(landscape ? size.height : size.width);
    const float height = static_cast<float>(landscape ? size.width : size.height);
    // Columns and rows count from 1. With 4 faces, width 612, column 2 and row 1 this gives "293.8
    // 0.0 translate 0.480 0.480 scale".
    const float x = offsetA + static_cast<float>(cell.column - 1) * width * scale;
    const float y = offsetB + static_cast<float>(cell.row - 1) * height * scale;
    char text[160];
    snprintf(text, sizeof text, "%.1f %.1f translate %.03f %.03f scale\n", x, y, scale, scale);
    vWrappedFprintf(stream, text, 0);
    return true;
}
