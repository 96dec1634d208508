// What the second-pass layouts share: the slots of a sheet and their
// placement, the frames around logical pages, the fixed PostScript texts, the
// tray changes of inserted sheets, and the procedures the layouts rely on.
#pragma once

#include <cups/cups.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "pdl/DscIndex.h"
#include "pdl/LayoutCodes.h"
#include "pdl/PsUtil.h"

// Flags of a slot.
enum PageInfoFlag : int32_t {
    kSlotMoreFollow = 1,  // another slot follows on the same sheet
    kSlotQuarterTurn = 2,
    kSlotTranslated = 4,
    kSlotScaled = 8,
};

// One slot of a sheet; only index and flags reach the output.
struct PageInfo {
    int32_t reverse = 0;
    int32_t index = 0;
    int32_t flags = 0;
    int32_t rotation = 0;
    double x = 0;
    double y = 0;
    double scale = 1.0;
};
PageInfo pstCreatePageInfo();
// One slot per face, indices 0 to faces - 1: flags 13 for all but the last, 12 for it.
std::vector<PageInfo> vCreateSlotChain(int faces);

// What the layouts read of the job once.
struct SheetJob {
    int count = 0;
    cups_option_t* options = nullptr;
    PaperSize paper;
    PaperMargin margin;
    int faces = 1;
    int orient = kOrientPortrait;  // of the page (iGetPageOrient)
    int order = 1;   // iGetNupOrder
    int booklet = kBookletNone;
    int borderType = kBorderNone;  // system border
    bool rotate180 = false;
    int filterType = 0;
};
SheetJob sMakeSheetJob(int count, cups_option_t* options);
bool bLandscape(const SheetJob& job);
// The page size is set and the margins leave room for the layout's slots.
bool bSheetJobHasRoom(const SheetJob& job);

// A slot's place on the sheet and the scale written for it.
struct SlotPlacement {
    double x = 0;
    double y = 0;
    double scale = 1.0;
};
// For the m-th logical page of the n-up grid (or of the booklet).
SlotPlacement vCreateOffsetWithNup(const SheetJob& job, int m);
SlotPlacement vCreateOffsetWithNupR180(const SheetJob& job, int m);

// The frame of the system border around a logical page.
void vWriteFrame(FILE* out, int borderType, int orient, int faces, const PaperSize& paper);
// A page body may leave its own transformation and clip behind (poppler's
// pdftops does): the frame is drawn from the state saved before the body.
void vSaveFrameState(FILE* out);     // before the page body
void vRestoreFrameState(FILE* out);  // after it, before vWriteFrame

// The rectangle procedures and the showpage pair, one string each.
extern const char* const USER_DICT_ESPs[];
extern const size_t kUserDictESPsCount;
// A sheet without a page.
void vAddEmptyPage(FILE* out);

// The tray and media type of a sheet of page kind k.
void vWriteTrayOfSheet(int count, cups_option_t* options, int pageKind);

// The procedures the layouts call (ESPrc, ESPrs, ESPwl, ESPshowpage with the
// job's own showpage turned off), tracked across the copied prolog: what the
// spooled job defines itself, and what the layout wrote.
struct LayoutProcs {
    unsigned defined = 0;                 // LayoutProc flags
    bool showpageTurnedOff = false;       // by the layout: it turns it on again at the end
    bool quietPageShowpage = false;       // the job's pages eject with their own ESPshowpage
    bool quietPageSetpagedevice = false;  // the job keeps its pages from changing the page device
};
LayoutProcs sLayoutProcsOf(const SheetJob& job, const DscIndex& index);
// After the copied header: the showpage pair of cgpdftops input, when asked.
void vWriteProcsAfterHeader(const SheetJob& job, bool showpagePair, LayoutProcs* procs, FILE* out);
// After the copied prolog: the rectangle procedures of pictwpstops input,
// then whatever the job still lacks.
void vWriteProcsBeforeSetupEnd(const SheetJob& job, LayoutProcs* procs, FILE* out);
// Just after a logical page's save, before its body.
void vWriteProcsInPage(const LayoutProcs& procs, FILE* out);
// Before the copied trailer.
void vWriteProcsAtEnd(const LayoutProcs& procs, FILE* out);

// printf into the job stream.
void vPrintOut(FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
