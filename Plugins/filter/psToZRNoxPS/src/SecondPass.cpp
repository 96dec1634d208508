#include "filter/SecondPass.h"

#include "filter/InsertPages.h"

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

void vLayOutSpoolFile(int count, cups_option_t* options, int booklet, int poster) {
    // Booklet and poster are not laid out yet: such a job prints its pages as they came.
    if (booklet || poster) {
        vCopySpoolFileThrough();
        return;
    }
    vConvertInsertPage2ndPhase(count, options);
}
