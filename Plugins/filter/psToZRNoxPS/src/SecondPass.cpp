#include "filter/SecondPass.h"

#include "filter/Booklet.h"
#include "filter/InsertPages.h"
#include "filter/Poster.h"

#include "pdl/PsInput.h"
#include "pdl/SpoolFile.h"
#include "pdl/StreamScanner.h"

void vCopySpoolFileThrough() {
    if (cpSpoolFileAwithPID.empty()) return;
    auto in = PsInput::open(cpSpoolFileAwithPID);
    if (!in) {
        vMarkSpoolWriteFailed();
        return;
    }
    char line[kLineBufferSize];
    while (!bStreamWriteFailed()) {
        size_t n = sizeof line;
        if (!psgets(line, &n, in.get())) break;
        vStreamWrite(line, n, stdout);
    }
}

void vLayOutSpoolFile(int count, cups_option_t* options, int booklet, int poster) {
    if (booklet) {
        vConvertBooklet1stPhase(count, options);
        vConvertBooklet2ndPhase(count, options);
        return;
    }
    if (poster) {
        vConvertPoster(count, options);
        return;
    }
    vConvertInsertPage2ndPhase(count, options);
}
