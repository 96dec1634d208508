// The filter's job-option readers on one options text.
#include <cups/cups.h>

#include <string>

#include "pdl/JobOptions.h"
#include "pdl/JobView.h"

// Parses the text into one CUPS option array and hands it to the readers, first directly and then
// through a JobView built from it. Results are dropped except where they decide whether a further
// reader runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    cups_option_t* options = nullptr;
    // Parsing stops at the first zero byte, since c_str() is read as a C string; the copy above
    // supplies the terminator that the raw input lacks.
    int n = cupsParseOptions(text.c_str(), 0, &options);
    bGetRotate180(n, options);
    bGetZRCollate(n, options);
    bGetLayoutNup(n, options);
    bGetBorderLine(n, options);
    iGetNupOrder(n, options);
    iGetNupFaces(n, options);
    iGetOrient(n, options);
    iGetBooklet(n, options);
    iGetPoster(n, options);
    iGetFrontCoverPage(n, options);
    iGetBackCoverPage(n, options);
    iGetTransparencyInterleave(n, options);
    iGetPMBorderLine(n, options);
    iGetDuplex(n, options);
    iGetBeginPages(n, options);
    iGetCopies(n, options);
    iGetFirstPage(n, options);
    iGetLastPage(n, options);
    if (bGetCustomPaperSize(n, options)) sGetCustomPaperSize(n, options);
    // A null result means there is no media text to read, so both size readers are skipped.
    if (const char* media = zrGetOption("media", n, options)) {
        iGetCustomPaperSizeX(media);
        iGetCustomPaperSizeY(media);
    }
    // The view over them (pieces joined, standard attributes mapped).
    JobView view;
    view.build(n, options, nullptr);
    iGetDuplex(view.count(), view.options());
    zrRequestedSelectColor(n, options, nullptr);
    iGetPageOrient(n, options);
    iGetJobPages(n, options, 7);
    bSpoolSetting(n, options);
    bNeedToAddEmptyPageWithBackCoverPage(n, options);
    bNeedToAddEmptyPageWithFooterPage(n, options);
    // The array was allocated by cupsParseOptions, so it is freed only after the last reader that
    // takes it.
    cupsFreeOptions(n, options);
    return 0;
}
