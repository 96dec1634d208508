#include "filter/SheetEject.h"

#include "filter/SheetLayout.h"
#include "pdl/FilterName.h"
#include "pdl/SpoolFile.h"

namespace {

bool pagesMayEject(const SheetJob& job) {
    return job.filterType != kFilterCgpdftops && job.filterType != kFilterPictwpstops;
}

// EndPage gets the showpage count and the reason (0 showpage); false keeps
// the sheet. The page's own showpage still resets its graphics state, which
// the layout's restore brings back. The EndPage before it is taken in by
// value ("//" when the line is read), so a later job that does the same in
// the same interpreter does not call itself.
constexpr const char* kEjectGuard[] = {
    "userdict/ZRsheetEndPage currentpagedevice/EndPage get put\n",
    "<</EndPage{dup 0 eq userdict/ZRinPage known and{pop pop false}{//ZRsheetEndPage exec}ifelse}bind>>"
    "setpagedevice\n",
};

}  // namespace

void vWriteSheetEjectGuard(const SheetJob& job, FILE* out) {
    if (!pagesMayEject(job)) return;
    for (const char* line : kEjectGuard) vStreamPrint(out, line);
}
