/*
 * Runs Ghostscript three times over one job and merges the results into a list of sheets. The bbox
 * run yields the feed settings that the prelude prints for each sheet, inkcov tells whether a
 * sheet has ink, and txtwrite gives the text with its position. Only the order of the sheets ties
 * the three together, so render gives up when their counts differ. Sheet::text and summary then
 * turn the merged data into short strings for comparison.
 */
#include "GsSheets.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "testsupport/Process.h"

namespace gssheets {

namespace {

// The device's procedure set, and a report of the page device at each sheet.
const char kPrelude[] =
    "/ZROptions << /setZRoptions {pop} bind >> /ProcSet defineresource pop\n"
    "<< /EndPage { exch pop dup 2 ne {\n"
    "  (ZRSheet ) print currentpagedevice dup /MediaPosition get ==only ( ) print\n"
    "  dup /ManualFeed get ==only ( ) print /MediaType get ==only (\\n) print flush\n"
    "} if 2 ne } bind >> setpagedevice\n";

// Ghostscript works through its arguments in order: the extra options must come before the files,
// and the prelude before the job, so that its resource and EndPage procedure are in force from the
// first sheet.
testsupport::RunResult gs(const std::string& device, const std::string& prelude, const std::string& job,
                          const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=" + device};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(prelude);
    argv.push_back(job);
    return testsupport::run(argv);
}

// An ampersand that starts none of the five entities below stays as it is, and the scan goes on
// with the next character. In "a&amp;b" the ampersand is at 1 and the semicolon at 5, so the
// entity is "amp" and the result "a&b".
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i);
        std::string entity = semi == std::string::npos ? "" : s.substr(i + 1, semi - i - 1);
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else {
            out += s[i];
            continue;
        }
        i = semi;
    }
    return out;
}

// The value comes back still escaped, and an absent attribute looks the same as an empty one.
std::string attribute(const std::string& tag, const std::string& name) {
    std::string key = name + "=\"";
    size_t p = tag.find(key);
    if (p == std::string::npos) return "";
    p += key.size();
    return tag.substr(p, tag.find('"', p) - p);
}

// txtwrite's pages: spans with their characters.
std::vector<std::vector<Span>> textPages(const std::string& xml) {
    std::vector<std::vector<Span>> pages;
    size_t p = 0;
    // Only opening tags matter: a span goes to the latest page, a character to the latest span.
    // The ZRSheet lines in the same output fall between tags and are passed over.
    while ((p = xml.find('<', p)) != std::string::npos) {
        size_t end = xml.find('>', p);
        if (end == std::string::npos) break;
        std::string tag = xml.substr(p, end - p + 1);
        p = end + 1;
        if (tag.rfind("<page", 0) == 0) {
            pages.emplace_back();
        } else if (tag.rfind("<span", 0) == 0 && !pages.empty()) {
            Span s;
            std::istringstream(attribute(tag, "bbox")) >> s.x0 >> s.y0 >> s.x1 >> s.y1;
            pages.back().push_back(s);
        } else if (tag.rfind("<char", 0) == 0 && !pages.empty() && !pages.back().empty()) {
            pages.back().back().text += unescape(attribute(tag, "c"));
        }
    }
    return pages;
}

}  // namespace

std::string Sheet::text() const {
    std::vector<Span> ordered = spans;
    // Two spans share a line only if their tops are exactly equal; then the left edge decides.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Span& a, const Span& b) {
        return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0;
    });
    std::string out;
    for (const Span& s : ordered) {
        std::string t = s.text;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (t.empty()) continue;
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

Rendering render(const std::string& job, const std::string& folder, double width, double height) {
    Rendering r;
    const std::string prelude = folder + "/gs-prelude.ps", file = folder + "/gs-job.prn";
    testsupport::writeFile(prelude, kPrelude);
    testsupport::writeFile(file, job);

    testsupport::RunResult bbox = gs("bbox", prelude, file);
    testsupport::RunResult ink = gs("inkcov", prelude, file, {"-sOutputFile=-"});
    testsupport::RunResult text = gs("txtwrite", prelude, file, {"-dTextFormat=0", "-sOutputFile=-"});
    // Error text counts as a failure even when the exit code is 0.
    for (const auto* run : {&bbox, &ink, &text}) {
        if (run->exitCode != 0 || run->err.find("Error") != std::string::npos ||
            run->out.find("Error:") != std::string::npos) {
            r.error = "gs failed: " + run->err + run->out.substr(0, 2000);
            return r;
        }
    }

    std::istringstream sheets(bbox.out);
    for (std::string line; std::getline(sheets, line);) {
        if (line.rfind("ZRSheet ", 0) != 0) continue;
        // A report such as "ZRSheet null false (Plain)" splits at its spaces into position, manual
        // feed and media type.
        std::istringstream fields(line.substr(8));
        Sheet s;
        std::string manual;
        fields >> s.mediaPosition >> manual >> s.mediaType;
        s.manualFeed = manual == "true";
        r.sheets.push_back(s);
    }
    std::vector<bool> inked;
    std::istringstream inkLines(ink.out);
    for (std::string line; std::getline(inkLines, line);) {
        // The sheet reports land in this output too, so only lines with inkcov's CMYK mark are
        // read.
        if (line.find("CMYK") == std::string::npos) continue;
        std::istringstream v(line);
        double c = 0, m = 0, y = 0, k = 0;
        v >> c >> m >> y >> k;
        inked.push_back(c + m + y + k > 0);
    }
    std::vector<std::vector<Span>> pages = textPages(text.out);
    if (inked.size() != r.sheets.size() || pages.size() != r.sheets.size()) {
        std::ostringstream e;
        e << "sheet counts differ: bbox " << r.sheets.size() << ", inkcov " << inked.size() << ", txtwrite "
          << pages.size();
        r.error = e.str();
        return r;
    }
    // A span that partly overlaps the sheet is kept; one that ends at x1 = -1 is dropped.
    for (size_t i = 0; i < r.sheets.size(); ++i) {
        r.sheets[i].blank = !inked[i];
        for (const Span& span : pages[i])
            if (span.x1 >= 0 && span.x0 <= width && span.y1 >= 0 && span.y0 <= height) r.sheets[i].spans.push_back(span);
    }
    r.ok = true;
    return r;
}

// Blankness comes from ink, not text: a sheet with only a drawing gives "null:" with nothing after
// the colon.
std::vector<std::string> summary(const Rendering& r) {
    std::vector<std::string> out;
    for (const Sheet& s : r.sheets) out.push_back(s.mediaPosition + ":" + (s.blank ? "-" : s.text()));
    return out;
}

}  // namespace gssheets
