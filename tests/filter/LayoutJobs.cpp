/*
 * Builds small PostScript jobs with labels at known places, sends them through pstops and the
 * filter, and finds where the marks landed. job and numberedJob make the input, print turns it
 * into the device stream, boundingBoxes measures that stream with Ghostscript, and halves sorts
 * the text of a finished gssheets rendering into upper and lower parts.
 */
#include "LayoutJobs.h"

#include <cstdio>
#include <sstream>

#include "FilterRun.h"
#include "testsupport/Process.h"

namespace layoutjobs {

namespace {

std::string number(double v) {
    char text[32];
    snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

std::string job(const std::vector<std::vector<Label>>& pages, const std::string& creator, double width,
                double height) {
    // ZW takes a text, x and y, then moves left by half the text's width and down 7 points, so x
    // is the label's centre. It sets the font at each call, so a page does not rely on the one
    // before it.
    std::string out = "%!PS-Adobe-3.0\n%%Creator: " + creator + "\n%%Pages: " + std::to_string(pages.size()) +
                      "\n%%BoundingBox: 0 0 " + number(width) + " " + number(height) +
                      "\n%%EndComments\n%%BeginProlog\n"
                      "/ZW {/Helvetica findfont 20 scalefont setfont moveto dup stringwidth pop 2 div neg -7 rmoveto "
                      "show} bind def\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n";
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        out += "%%Page: " + n + " " + n + "\n";
        // The text goes between parentheses unescaped, so it must not hold a backslash or an
        // unpaired parenthesis.
        for (const Label& l : pages[i]) out += "(" + l.text + ") " + number(l.x) + " " + number(l.y) + " ZW\n";
        out += "showpage\n";
    }
    return out + "%%Trailer\n%%EOF\n";
}

std::string numberedJob(int n, const std::string& creator) {
    std::vector<std::vector<Label>> pages;
    // 297.5 and 421 are half of 595 and 842 points, the middle of such a sheet.
    for (int i = 1; i <= n; ++i) pages.push_back({{"Page" + std::to_string(i), 297.5, 421}});
    return job(pages, creator);
}

Printed print(const std::string& options, const std::string& job, const std::string& folder, bool raw) {
    Printed p;
    std::string input = job;
    if (!raw) {
        testsupport::RunResult r = filterrun::runPstops(options, job, folder);
        if (r.exitCode != 0) {
            p.error = "pstops failed: " + r.err;
            return p;
        }
        input = r.out;
    }
    testsupport::RunResult r = filterrun::runFilter(options, input, folder);
    p.stream = r.out;
    // Anything on the error stream fails the run even with exit 0, so a warning that a layout was
    // not applied counts as a failure. The stream is kept for the caller either way.
    if (r.exitCode != 0 || !r.err.empty()) {
        p.error = "filter exited " + std::to_string(r.exitCode) + ": " + r.err;
        return p;
    }
    p.ok = true;
    return p;
}

std::vector<Box> boundingBoxes(const std::string& stream, const std::string& folder) {
    const std::string prelude = folder + "/bbox-prelude.ps", file = folder + "/bbox-job.prn";
    testsupport::writeFile(prelude, "/ZROptions << /setZRoptions {pop} bind >> /ProcSet defineresource pop\n");
    testsupport::writeFile(file, stream);
    testsupport::RunResult r = testsupport::run(
        {"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", prelude, file});
    std::vector<Box> boxes;
    if (r.exitCode != 0) return boxes;
    // The bbox device reports on the error stream. Its y grows upward from the bottom, unlike that
    // of Span.
    std::istringstream lines(r.err + r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("%%HiResBoundingBox: ", 0) != 0) continue;
        Box b;
        std::istringstream(line.substr(20)) >> b.x0 >> b.y0 >> b.x1 >> b.y1;
        boxes.push_back(b);
    }
    return boxes;
}

std::vector<std::string> halves(const gssheets::Rendering& r, double middle) {
    std::vector<std::string> sides;
    for (const gssheets::Sheet& s : r.sheets) {
        std::string upper, lower;
        for (const gssheets::Span& span : s.spans) {
            const std::string text = trimmed(span.text);
            if (text.empty()) continue;
            // Here y runs down from the top: with middle 421, a span from 200 to 220 has its
            // centre at 210 and goes to upper. A centre exactly on the middle goes to lower.
            std::string& half = (span.y0 + span.y1) / 2 < middle ? upper : lower;
            half += (half.empty() ? "" : " ") + text;
        }
        sides.push_back(s.mediaPosition + ":" + (upper.empty() ? "-" : upper) + "|" + (lower.empty() ? "-" : lower));
    }
    return sides;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    // Stepping by one counts overlapping matches too: "aa" is found twice in "aaa".
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

}  // namespace layoutjobs
