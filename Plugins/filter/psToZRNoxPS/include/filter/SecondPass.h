// The second pass: spool file A laid out again onto standard output.
#pragma once

#include <cups/cups.h>

// Copies spool file A unchanged to standard output in lines of at most 4,095 bytes.
void vCopySpoolFileThrough();
// Lays out spool file A as the job asks: booklet, poster, or covers and interleave.
void vLayOutSpoolFile(int count, cups_option_t* options, int booklet, int poster);
