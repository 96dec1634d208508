/*
 * Sends the spooled job on to its output, either copied unchanged to stdout or handed to the
 * booklet, poster or insert-page layout.
 */
#include "filter/SecondPass.h"

#include "filter/Booklet.h"
#include "filter/InsertPages.h"
#include "filter/Poster.h"
#include "filter/SpooledPages.h"

#include <sys/stat.h>

#include "pdl/PsInput.h"
#include "pdl/SpoolFile.h"
#include "pdl/StreamScanner.h"

void vCopySpoolFileThrough() {
    // No spool file name means there is nothing to copy, which is not treated as a failure.
    if (cpSpoolFileAwithPID.empty()) return;
    auto in = PsInput::open(cpSpoolFileAwithPID);
    struct stat st;
    if (!in || fstat(in->fd(), &st) != 0) {
        vMarkSpoolWriteFailed();
        return;
    }
    // Every byte as the first pass wrote it, in large reads.
    bCopyFileBytes(in->fd(), 0, st.st_size, stdout);
}

void vLayOutSpoolFile(int count, cups_option_t* options, int booklet, int poster) {
    // Booklet wins over poster when both are set, and its two phases run in this order.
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
