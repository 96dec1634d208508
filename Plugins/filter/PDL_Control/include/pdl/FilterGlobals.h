// Values that the filter's modules share for the one job a process runs.
#pragma once

#include <cups/ppd.h>

#include "pdl/PdlTables.h"

extern ppd_file_t* gPpdFileT;  // the queue's PPD
extern PsPjlTables ctrl1st;    // the rules of the filter customisation file
extern int gFilterType;        // upstream filter from "%%Creator:", 0 unknown
extern bool giCupsBanner;      // a banner page, or a poster of an unknown upstream filter
extern int gPageCount;         // "%%BeginPageSetup" lines of the first pass

// Back to the values a new process starts with (for tests that run several jobs).
void vResetFilterGlobals();
