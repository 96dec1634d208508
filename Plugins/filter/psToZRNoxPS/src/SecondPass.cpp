#include "filter/SecondPass.h"

#include "pdl/PsInput.h"
#include "pdl/SpoolFile.h"
#include "pdl/StreamScanner.h"

void vCopySpoolFileThrough() {
    if (cpSpoolFileAwithPID.empty()) return;
    auto in = PsInput::open(cpSpoolFileAwithPID);
    if (!in) return;
    char line[kLineBufferSize];
    for (;;) {
        size_t n = sizeof line;
        if (!psgets(line, &n, in.get())) break;
        vStreamWrite(line, n, stdout);
    }
}

// The layouts are not built yet: the first pass goes out as it is.
void vLayOutSpoolFile(int, cups_option_t*, int, int) { vCopySpoolFileThrough(); }
