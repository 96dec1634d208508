// Jobs for the booklet and poster layouts: pages that carry words at known
// places, run through the queue's chain (CUPS's pstops, then the filter).
#pragma once

#include <string>
#include <vector>

#include "GsSheets.h"

namespace layoutjobs {

struct Label {
    std::string text;
    double x = 0, y = 0;  // the word's centre, in the page's own coordinates
};

// A DSC job of one page per entry, each page showing its words in 20-point
// Helvetica; width x height is the page's own box.
std::string job(const std::vector<std::vector<Label>>& pages, const std::string& creator = "hand", double width = 595,
                double height = 842);
// n pages, page i (from 1) showing "Page<i>" at its centre.
std::string numberedJob(int n, const std::string& creator = "hand");

struct Printed {
    bool ok = false;     // both programs exited 0 and the filter wrote nothing to standard error
    std::string error;   // what went wrong otherwise
    std::string stream;  // the filter's job stream
};
// The job through CUPS's pstops and the filter with the same options (raw:
// the filter alone).
Printed print(const std::string& options, const std::string& job, const std::string& folder, bool raw = false);

// Ghostscript's bounding box of each sheet of the job stream.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::vector<Box> boundingBoxes(const std::string& stream, const std::string& folder);

// Per sheet side of a booklet: "tray:upper|lower", the words on the upper
// and the lower half of the paper ("-" for none).
std::vector<std::string> halves(const gssheets::Rendering& r, double middle = 421);

int countOf(const std::string& text, const std::string& what);
// The text without its trailing blanks.
std::string trimmed(std::string text);

}  // namespace layoutjobs
