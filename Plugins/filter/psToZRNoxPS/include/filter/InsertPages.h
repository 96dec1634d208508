// The second pass for covers and transparency interleave: the spooled pages
// on sheets of the system n-up count, the covers from their own trays, an
// interleave sheet after each sheet, and the system border around each page.
#pragma once

#include <cups/cups.h>

// Spool file A to standard output.
void vConvertInsertPage2ndPhase(int count, cups_option_t* options);

// The smallest divisor of n above k, 0 when there is none.
int iNextDiv(int k, int n);
