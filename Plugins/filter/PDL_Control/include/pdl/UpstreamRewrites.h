// Undoing the n-up framing of the upstream filters that the filter knows in
// detail, so that the second pass sees one page per logical page.
#pragma once

#include <cstddef>

struct ScanJob;
struct StreamScanState;

void vSupportedMainNupAndRotate180Cgpdftops(char* line, size_t* length, const ScanJob& job, StreamScanState* state);
void vSupportedMainNupAndRotate180Pictwpstops(char* line, size_t* length, char* scratch, const ScanJob& job,
                                              StreamScanState* state);
