/*
 * Makes a set of PostScript documents and a PDF with groff, enscript, Ghostscript and pdftops, and
 * offers the steps to print and measure them. make() has to succeed before the files are opened,
 * because documents() and pdfPath() only name paths under kCorpus. The finished folder stays in
 * the build tree, where later test processes find it. print() takes a document through pstops and
 * the filter, and inkOf() rasterises a stream and reports where the dark pixels of each sheet lie.
 */
#include "DocumentCorpus.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "FilterRun.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace fs = std::filesystem;

namespace corpus {

namespace {

// Bump when the documents change, so that an older corpus is not used.
const std::string kCorpus = std::string(ZR_BINARY_DIR) + "/test-corpus/v2";
// Dots per inch of the raster: one pixel is 72 / 24 = 3 points wide, which is also the precision
// of the measured positions.
constexpr int kResolution = 24;

// The text depends on the arguments alone, so each run makes the same documents: words(0, 3) is
// "paper queue booklet ". The step of 3 shares no factor with the 14 words, so all of them come up
// before one repeats.
std::string words(int seed, int count) {
    static const char* const kWords[] = {"paper", "sheet", "printer", "queue", "tray",  "cover", "booklet",
                                         "poster", "page", "binding", "margin", "toner", "job",   "driver"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kWords[(seed * 7 + i * 3) % (sizeof kWords / sizeof kWords[0])];
        text += (i + 1) % 12 == 0 ? "\n" : " ";
    }
    return text;
}

// groff's ms macros: sections of text that fill each page from top to bottom.
std::string msSource(int pages) {
    std::string source = ".TL\nA short manual\n.AU\nThe test\n";
    for (int p = 0; p < pages; ++p) {
        source += ".NH\nSection " + std::to_string(p + 1) + "\n.PP\n" + words(p, 540) + "\n";
        // The page break stands between sections only, none after the last.
        if (p + 1 < pages) source += ".bp\n";
    }
    return source;
}

std::string listing(int lines, int width) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        std::string line = std::to_string(i) + ": " + words(i, 40);
        // words() ends a line after each twelfth word, which would break the numbered line in two.
        std::replace(line.begin(), line.end(), '\n', ' ');
        // Forty words are longer than both widths in use, 70 and 110, so this cuts each line to
        // the exact width.
        line.resize(static_cast<size_t>(width), '=');
        text += line + "\n";
    }
    return text;
}

// groff's document with its comments taken out, as a program that writes
// no document structure would give it: the first line "%!PS", no "%%" line.
bool withoutComments(const std::string& from, const std::string& out, std::string* why) {
    std::istringstream in(testsupport::readFile(from));
    std::string text = "%!PS\n", line;
    // The first line is dropped because text already opens with a plain "%!PS".
    std::getline(in, line);  // "%!PS-Adobe-3.0"
    while (std::getline(in, line))
        if (line.rfind("%%", 0) != 0) text += line + "\n";
    testsupport::writeFile(out, text);
    // Tells a real document from the nearly empty text that a failed groff run would leave.
    if (text.size() > 1000) return true;
    *why = "no document in " + from;
    return false;
}

// The same document with a block of binary data on its second page, as
// counted bytes that hold a UEL and a page comment at line starts.
bool withBinaryBlock(const std::string& from, const std::string& out, std::string* why) {
    std::string text = testsupport::readFile(from);
    const size_t second = text.find("\n%%Page: 2 ");
    // The search starts at the second page, or it would find the setup of page one. The block goes
    // after the setup, into the page's drawing.
    const size_t body = second == std::string::npos ? second : text.find("\n%%EndPageSetup\n", second);
    if (body == std::string::npos) {
        *why = "no second page in " + from;
        return false;
    }
    // The bytes form a PostScript string that is popped at once, so the page looks as before.
    // Inside a string '%' starts no comment. The parentheses have to stay balanced, and a zero
    // byte would cut the literal short.
    const std::string data = "(\n\x1b%-12345X@PJL EOJ\n%%Page: 9 9\n%%Trailer\n\xff\x01\x7f\n) pop\n";
    // 16 is the length of "\n%%EndPageSetup\n". The count has to match data exactly, as a reader
    // skips that many bytes to reach %%EndBinary.
    text.insert(body + 16, "%%BeginBinary: " + std::to_string(data.size()) + "\n" + data + "%%EndBinary\n");
    testsupport::writeFile(out, text);
    return true;
}

bool made(const testsupport::RunResult& r, const std::string& path, std::string* why) {
    // An exit code of 0 is not enough: the file has to be there too.
    if (r.exitCode == 0 && testsupport::fileExists(path)) return true;
    *why = "making " + path + " failed: " + r.err;
    return false;
}

// The documents into folder; false with the reason when a tool failed.
bool makeCorpus(const std::string& folder, std::string* why) {
    using testsupport::run;
    testsupport::RunOptions in;
    auto groff = [&](const std::string& paper, int pages, const std::string& out) {
        in.input = msSource(pages);
        // The paper is given twice, once to the macros that lay out the text and once to the
        // PostScript output driver.
        testsupport::RunResult r = run({"/usr/bin/groff", "-ms", "-Tps", "-dpaper=" + paper, "-P-p" + paper}, in);
        testsupport::writeFile(out, r.out);
        return made(r, out, why);
    };
    auto enscript = [&](const std::vector<std::string>& args, const std::string& text, const std::string& out) {
        const std::string source = folder + "/listing.txt";
        // Each call overwrites the same listing, which enscript has finished reading by the time
        // it returns.
        testsupport::writeFile(source, text);
        std::vector<std::string> argv = {"/usr/bin/enscript", "-q", "-o", out};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back(source);
        return made(run(argv), out, why);
    };
    const std::string gs = "/usr/bin/gs";
    // The order matters: the two altered documents and the PDF are made from groff-a4.ps, and the
    // last two from the PDF. The chain stops at the first failure, and pdftops-a4.ps comes last
    // because corpusFolder() takes it as the sign of a corpus.
    return groff("a4", 3, folder + "/groff-a4.ps") && groff("letter", 1, folder + "/groff-letter.ps") &&
           withoutComments(folder + "/groff-a4.ps", folder + "/groff-a4-no-comments.ps", why) &&
           withBinaryBlock(folder + "/groff-a4.ps", folder + "/groff-a4-binary.ps", why) &&
           enscript({"-M", "Letter", "-r"}, listing(200, 110), folder + "/enscript-letter-landscape.ps") &&
           enscript({"-M", "A4"}, listing(2400, 70), folder + "/enscript-a4-long.ps") &&
           made(run({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                     "-sOutputFile=" + folder + "/manual.pdf", folder + "/groff-a4.ps"}),
                folder + "/manual.pdf", why) &&
           made(run({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ps2write",
                     "-sOutputFile=" + folder + "/ps2write-a4.ps", folder + "/manual.pdf"}),
                folder + "/ps2write-a4.ps", why) &&
           made(run({"/usr/bin/pdftops", folder + "/manual.pdf", folder + "/pdftops-a4.ps"}),
                folder + "/pdftops-a4.ps", why);
}

// Test processes run at once: the first to finish its copy puts it in place.
std::string corpusFolder(std::string* why) {
    if (testsupport::fileExists(kCorpus + "/pdftops-a4.ps")) return kCorpus;
    fs::create_directories(fs::path(kCorpus).parent_path());
    // A sibling of the final folder, so that the rename stays within one file system. mkdtemp
    // writes the name it chose into pattern.
    std::string pattern = kCorpus + ".XXXXXX";
    if (!mkdtemp(pattern.data())) {
        *why = "mkdtemp: " + std::string(strerror(errno));
        return "";
    }
    if (!makeCorpus(pattern, why)) {
        fs::remove_all(pattern);
        return "";
    }
    // rename cannot replace a folder that holds files, so the later process drops its own copy and
    // the check below accepts the one in place.
    if (rename(pattern.c_str(), kCorpus.c_str()) != 0) fs::remove_all(pattern);  // another process was first
    if (!testsupport::fileExists(kCorpus + "/pdftops-a4.ps")) {
        *why = "no corpus at " + kCorpus;
        return "";
    }
    return kCorpus;
}

}  // namespace

const std::vector<Document>& documents() {
    static const std::vector<Document> docs = [] {
        const struct {
            const char* name;
            const char* paper;
            int pages = 0;
            bool withoutPageComments = false;
        } kDocs[] = {
            {"groff-a4", "A4"},
            {"groff-a4-no-comments", "A4", 3, true},
            {"groff-a4-binary", "A4", 3},  // its block holds a page comment that is none
            {"groff-letter", "Letter"},
            {"enscript-letter-landscape", "Letter"},
            {"enscript-a4-long", "A4"},
            // Made from an A4 PDF and printed on Letter: each page sets its own page size.
            {"ps2write-a4", "Letter"},
            {"pdftops-a4", "Letter"},
        };
        std::vector<Document> list;
        for (const auto& d : kDocs)
            list.push_back({d.name, d.paper, kCorpus + "/" + d.name + ".ps", d.pages, d.withoutPageComments});
        return list;
    }();
    return docs;
}

bool make(std::string* why) {
    // Runs once per process. A failure is kept as well, so later calls return the same reason
    // without running the tools again.
    static std::string failed = [] {
        std::string reason;
        return corpusFolder(&reason).empty() ? reason : std::string();
    }();
    *why = failed;
    return failed.empty();
}

int pagesOf(const Document& doc) {
    // Counting would go wrong for the documents with a fixed number: the one without comments
    // would give 0, and the one with the binary block 4 instead of 3.
    if (doc.pages) return doc.pages;
    const std::string ps = testsupport::readFile(doc.path);
    int n = 0;
    // The line break and the colon keep out "%%Pages:" and text in the middle of a line.
    for (size_t p = ps.find("\n%%Page: "); p != std::string::npos; p = ps.find("\n%%Page: ", p + 1)) ++n;
    return n;
}

std::string pdfPath() { return kCorpus + "/manual.pdf"; }

namespace {

// One P5 file of Ghostscript's pgmraw device.
bool readSheet(const std::string& path, SheetInk* sheet) {
    const std::string data = testsupport::readFile(path);
    std::istringstream header(data);
    std::string magic;
    header >> magic;
    if (magic != "P5") return false;
    std::vector<long> numbers;
    // Reads width, height and largest grey value, and skips the comment lines that may stand
    // between them.
    while (numbers.size() < 3 && header) {
        header >> std::ws;
        if (header.peek() == '#') {
            std::string comment;
            std::getline(header, comment);
            continue;
        }
        long n = 0;
        header >> n;
        numbers.push_back(n);
    }
    if (numbers.size() < 3 || !header) return false;
    const long w = numbers[0], h = numbers[1];
    // Exactly one white space byte follows the last number. Skipping more could swallow pixels
    // whose values look like white space.
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    // A cut-off file is refused here, before the loops index into data.
    if (w <= 0 || h <= 0 || data.size() < start + static_cast<size_t>(w * h)) return false;
    const double point = 72.0 / kResolution;
    sheet->width = w * point;
    sheet->height = h * point;
    double sx = 0, sy = 0;
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            // Pixels of 200 and above count as paper, which leaves out the faint edges of smoothed
            // text.
            if (static_cast<unsigned char>(data[start + static_cast<size_t>(y * w + x)]) >= 200) continue;
            ++sheet->ink;
            (y < h / 2 ? sheet->inkUpper : sheet->inkLower) += 1;
            // 0 is upper left, 1 upper right, 2 lower left, 3 lower right.
            sheet->inkQuarter[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)] += 1;
            sx += (x + 0.5) * point;
            // Rows count from the top but PostScript measures from the bottom, and 0.5 takes the
            // middle of the pixel. On a sheet 840 points high, row 0 lies at 840 - 1.5 = 838.5.
            sy += sheet->height - (y + 0.5) * point;
        }
    }
    // A blank sheet has no centre, and dividing by its ink would be a division by zero.
    if (sheet->ink) {
        sheet->cx = sx / sheet->ink;
        sheet->cy = sy / sheet->ink;
    }
    return true;
}

}  // namespace

Rendering inkOf(const std::string& stream, const std::string& folder) {
    Rendering result;
    const std::string sheets = folder + "/sheets";
    // Sheets left by an earlier call in the same folder would be counted with the new ones.
    fs::remove_all(sheets);
    fs::create_directories(sheets);
    const std::string prelude = folder + "/ink-prelude.ps", job = folder + "/ink-job.prn";
    // Gives Ghostscript a ZROptions resource whose setZRoptions just drops its operand, so that a
    // stream calling it can be rendered.
    testsupport::writeFile(prelude, "/ZROptions << /setZRoptions {pop} bind >> /ProcSet defineresource pop\n");
    testsupport::writeFile(job, stream);
    testsupport::RunResult r = testsupport::run(
        {"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pgmraw", "-r" + std::to_string(kResolution),
         "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-sOutputFile=" + sheets + "/%05d.pgm", prelude, job});
    if (r.exitCode != 0) {
        result.error = "gs: " + r.err;
        return result;
    }
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(sheets)) files.push_back(e.path().string());
    // directory_iterator gives no fixed order. The names are padded to five digits, so sorting
    // them restores the order of the sheets.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        SheetInk s;
        if (!readSheet(f, &s)) {
            result.error = "unreadable sheet " + f;
            return result;
        }
        result.sheets.push_back(s);
    }
    fs::remove_all(sheets);
    result.ok = true;
    return result;
}

Printed print(const Document& doc, const std::string& options, const std::string& folder) {
    Printed p;
    // pstops and the filter get the same option string, as they would for one job in a queue.
    const std::string all = "PageSize=" + doc.paper + (options.empty() ? "" : " " + options);
    testsupport::RunResult pstops = filterrun::runPstops(all, testsupport::readFile(doc.path), folder);
    if (pstops.exitCode != 0) {
        p.error = "pstops failed: " + pstops.err;
        return p;
    }
    testsupport::RunResult r = filterrun::runFilter(all, pstops.out, folder);
    p.stream = r.out;
    std::istringstream log(r.err);
    std::string other;
    // Warnings are kept for the caller. Another line on the error output makes the print fail even
    // when the exit code is 0, while the stream stays filled in.
    for (std::string line; std::getline(log, line);) (line.rfind("WARNING: ", 0) == 0 ? p.warnings : other) += line + "\n";
    if (r.exitCode != 0 || !other.empty()) p.error = "filter exited " + std::to_string(r.exitCode) + ": " + r.err;
    return p;
}

}  // namespace corpus
