// Ghostscript reads a job stream (PJL around PostScript) the way the device
// would, and tells per sheet: where it was fed from, its media type, whether
// anything is on it, and which text landed where.
#pragma once

#include <string>
#include <vector>

namespace gssheets {

struct Span {
    std::string text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // y from the top of the sheet
};

struct Sheet {
    std::string mediaPosition;  // as setpagedevice left it: "null", "0", "3", ...
    bool manualFeed = false;
    std::string mediaType;      // "(plain)", "(Plain)", ...
    bool blank = true;          // no ink
    std::vector<Span> spans;    // text on the sheet
    std::string text() const;   // the spans' texts, in reading order, joined by " "
};

struct Rendering {
    bool ok = false;     // every run exited 0 and agreed on the sheets
    std::string error;   // what went wrong
    std::vector<Sheet> sheets;
};

// Renders the job; folder holds the prelude and the job file. Text outside a
// sheet of width x height points is left out.
Rendering render(const std::string& job, const std::string& folder, double width = 595, double height = 842);

// "S:text" per sheet, for readable expectations: S is the media position,
// "-" for a blank sheet's text.
std::vector<std::string> summary(const Rendering& r);

}  // namespace gssheets
