#include "pdl/UpstreamRewrites.h"

#include "pdl/StreamScanner.h"

// The second pass that needs these rewrites is not built yet: lines pass unchanged.
void vSupportedMainNupAndRotate180Cgpdftops(char*, size_t*, const ScanJob&, StreamScanState*) {}
void vSupportedMainNupAndRotate180Pictwpstops(char*, size_t*, char*, const ScanJob&, StreamScanState*) {}
