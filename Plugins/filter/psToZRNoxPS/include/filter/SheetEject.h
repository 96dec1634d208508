// Sheets that hold more than one page, or a frame drawn after the page, must
// end only where the layout ends them. Pages of producers other than
// cgpdftops and pictwpstops may eject by themselves: Ghostscript's ps2write
// binds showpage into its procedures, out of reach of a redefined name.
#pragma once

#include <cstdio>

struct SheetJob;

// After the layout's procedures: a showpage inside a page (marked by
// vWriteProcsInPage) does not end the sheet.
void vWriteSheetEjectGuard(const SheetJob& job, FILE* out);
