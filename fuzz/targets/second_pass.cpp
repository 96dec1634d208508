// The DSC index and the second pass: the input's first byte picks a layout
// that spools the job, the rest is the job.
#include "FilterRunner.h"

namespace {

constexpr const char* kLayouts[] = {
    "ZRDuplex=BookletL",
    "ZRDuplex=BookletU FrontCoverPage=True FrontCoverOption=PrintedSingle BackCoverPage=True",
    "Combination=2x2",
    "Combination=3x3 Rotate180=True",
    "Combination=1x2 ZRBorderLine=True",
    "FrontCoverPage=True BackCoverPage=True BackCoverOption=BlankPrinter",
    "OHPInterleave=True",
    ("com.apple.print.PrintSettings.PMLayoutRows..n.=2 com.apple.print.PrintSettings.PMLayoutColumns..n.=2 "
     "com.apple.print.PrintSettings.PMLayoutDirection..n.=4 com.apple.print.PrintSettings.PMBorder..b.=True"),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FilterRunner runner;
    if (size == 0) return 0;
    const char* layout = kLayouts[data[0] % (sizeof kLayouts / sizeof kLayouts[0])];
    runner.run(layout, data + 1, size - 1);
    return 0;
}
