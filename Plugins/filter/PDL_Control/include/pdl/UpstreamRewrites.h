// Undoing the n-up framing of the upstream filters that the filter knows in
// detail, so that the second pass sees one page per logical page.
#pragma once

#include <cups/cups.h>

#include <cstddef>
#include <cstdio>

struct ScanJob;
struct StreamScanState;

// Every line of cgpdftops input. In spool mode each logical page of its n-up
// sheets comes out as its own page body; lines it drops get flag 4 cleared.
void vSupportedMainNupAndRotate180Cgpdftops(char* line, size_t* length, const ScanJob& job, StreamScanState* state);
// pictwpstops input when the system n-up option is read (systems before 10.5).
void vSupportedMainNupAndRotate180Pictwpstops(char* line, size_t* length, char* scratch, const ScanJob& job,
                                              StreamScanState* state);
// The half-turned placement of the current n-up slot; false when the face
// count has none (nothing written).
bool WritePS_Nup_Rotate180_with_cgpdftops(const char* line, int count, cups_option_t* options, FILE* stream);
