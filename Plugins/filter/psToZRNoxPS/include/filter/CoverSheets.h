// The cover sheets that the layouts share: the blank front cover, the pages
// of a printed front cover and the back cover, each from its own tray and
// with its own duplex settings, the job's tray and duplex again after it.
#pragma once

#include <cups/cups.h>

#include <cstdio>
#include <functional>

#include "pdl/JobOptions.h"


// Prints page index of the spooled job as a cover page, on a sheet of its own.
using CoverPagePrinter = std::function<void(int index)>;

// Front cover mode 1: an empty sheet (both of its sides when duplex).
void vWriteBlankFrontCover(int count, cups_option_t* options, bool duplex, FILE* out);
// Front cover modes 2 and 3: its one or two pages from index first on.
// The index after them.
int iWritePrintedFrontCover(int count, cups_option_t* options, int mode, int first, const CoverPagePrinter& print);
// The back cover of any mode after the job's sheets; a printed one takes the
// last one or two of the job's pages. Nothing for mode 0.
void vWriteBackCover(int count, cups_option_t* options, int mode, bool duplex, int jobPages, FILE* out,
                     const CoverPagePrinter& print);
