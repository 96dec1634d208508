// Documents as people print them on Debian, made by the document tools
// themselves (groff, enscript, Ghostscript's pdfwrite and ps2write,
// poppler's pdftops), and the ink of each sheet the queue's chain makes of
// them as Ghostscript draws it.
#pragma once

#include <string>
#include <vector>

namespace corpus {

struct Document {
    std::string name;   // what made it, and its paper
    std::string paper;  // the queue's PageSize for it
    std::string path;   // the PostScript file
    int pages = 0;      // its pages; 0: as many as its page comments
    // Without page comments: a layout that needs the pages apart prints it as it is.
    bool withoutPageComments = false;
};

// The documents; every one has ink on every page.
const std::vector<Document>& documents();
// Makes them, once for every test process (kept in the build tree); false
// with the reason when a tool failed.
bool make(std::string* why);
int pagesOf(const Document& doc);
// The PDF the PostScript documents from a PDF were made of.
std::string pdfPath();

struct SheetInk {
    double width = 0, height = 0;  // points
    long ink = 0;                  // inked pixels
    long inkUpper = 0, inkLower = 0;
    long inkQuarter[4] = {};       // upper left, upper right, lower left, lower right
    double cx = 0, cy = 0;         // the ink's centre, in points from the lower left corner
    double inkShare() const { return width > 0 ? ink / (width * height) : 0; }
};
struct Rendering {
    bool ok = false;
    std::string error;
    std::vector<SheetInk> sheets;
};
// Every sheet of the job stream, drawn at low resolution.
Rendering inkOf(const std::string& stream, const std::string& folder);

// The document through CUPS's pstops and the filter with the options (and
// the document's paper); error is set when either program failed or the
// filter wrote anything but "WARNING:" lines to standard error, which go
// into warnings.
struct Printed {
    std::string stream;
    std::string error;
    std::string warnings;
};
Printed print(const Document& doc, const std::string& options, const std::string& folder);

}  // namespace corpus
