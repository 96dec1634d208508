#include "pdl/DscIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>

#include "pdl/Diagnostics.h"
#include "pdl/PsInput.h"
#include "pdl/SpoolFile.h"
#include "pdl/StreamScanner.h"

namespace {

constexpr off_t kEndOfInput = std::numeric_limits<off_t>::max();
constexpr int kMaxInitialCapacity = 1 << 16;  // the begin-pages option is only a hint

bool startsWith(const char* line, const char* prefix) { return strncmp(line, prefix, strlen(prefix)) == 0; }

bool endsLine(const char* piece, size_t n) { return n > 0 && (piece[n - 1] == '\n' || piece[n - 1] == '\r'); }

// The PJL lines the first pass (or the job) put in front of the PostScript.
bool isPjlLine(const char* line) { return startsWith(line, kUEL) || startsWith(line, "@PJL"); }

// What a line before the first page defines of the layouts' procedures.
unsigned definedBy(const char* line) {
    unsigned procs = 0;
    if (strstr(line, "userdict dup(\\004)cvn{}put")) return kProcCtrlDOff;
    if (!strstr(line, "ESP") && !strstr(line, "showpage") && !strstr(line, "setpagedevice")) return 0;
    if (strstr(line, "/ESPshowpage")) procs |= kProcESPshowpage;
    if (strstr(line, "userdict/showpage{}put")) procs |= kProcShowpageOff;
    if (strstr(line, "/ESPrc")) procs |= kProcESPrc;
    if (strstr(line, "/ESPrs")) procs |= kProcESPrs;
    if (strstr(line, "/ESPwl")) procs |= kProcESPwl;
    if (strstr(line, "userdict/setpagedevice{pop}")) procs |= kProcSetpagedeviceOff;
    return procs;
}

// Reads the rest of a line whose first piece did not end it.
void skipRestOfLine(PsInput* in, const char* piece, size_t n) {
    char rest[kLineBufferSize];
    while (!endsLine(piece, n)) {
        n = sizeof rest;
        if (!psgets(rest, &n, in)) return;
        piece = rest;
    }
}

void write(FILE* out, const char* bytes, size_t n) { vStreamWrite(bytes, n, out); }

// A block whose comment gives its size: "%%BeginBinary: <bytes>" or
// "%%BeginData: <count> [<type> [Bytes|Lines]]". Nothing inside it is a
// comment or a UEL, whatever its bytes.
struct CountedBlock {
    long long count = -1;  // -1: not a counted block, or no count to go by
    bool lines = false;
};
CountedBlock countedBlock(const char* line) {
    CountedBlock block;
    const bool binary = startsWith(line, "%%BeginBinary:");
    if (!binary && !startsWith(line, "%%BeginData:")) return block;
    const char* p = line + (binary ? 14 : 12);
    char* end = nullptr;
    errno = 0;
    const long long n = strtoll(p, &end, 10);
    if (end == p || errno != 0 || n < 0) return block;
    block.count = n;
    if (!binary) {
        char type[32] = "", unit[32] = "";
        if (sscanf(end, "%31s %31s", type, unit) == 2) block.lines = strcmp(unit, "Lines") == 0;
    }
    return block;
}

// Moves past a counted block that starts at the read position, or to the end
// of the input when the block claims more than is left; true when the next
// byte begins a line.
bool skipCountedBlock(PsInput* in, const CountedBlock& block) {
    char piece[kLineBufferSize];
    size_t n = 0;
    if (block.lines) {
        for (long long i = 0; i < block.count; ++i) {
            do {
                n = sizeof piece;
                if (!psgets(piece, &n, in)) return true;
            } while (!endsLine(piece, n));
        }
        return true;
    }
    long long left = block.count;
    struct stat st {};
    if (left > 1 && fstat(in->fd(), &st) == 0 && S_ISREG(st.st_mode)) {
        // A file: straight to the block's last byte.
        const off_t here = in->tell();
        if (st.st_size <= here || left > st.st_size - here) {
            in->seek(std::max<off_t>(st.st_size, here));
            return true;
        }
        in->seek(here + static_cast<off_t>(left) - 1);
        left = 1;
    }
    bool lineEnded = true;
    while (left > 0) {
        n = static_cast<size_t>(std::min<long long>(left, sizeof piece - 1)) + 1;
        if (!psgets(piece, &n, in)) return true;
        left -= static_cast<long long>(n);
        lineEnded = endsLine(piece, n);
    }
    return lineEnded;
}

// The label of a "%%Page:" line: after the blanks, a parenthesised text with
// its nested parentheses, or a word.
std::string pageLabel(const char* line, size_t n) {
    size_t i = 7;
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t end = i;
    auto atLineEnd = [&](size_t k) { return k >= n || line[k] == '\n' || line[k] == '\r' || line[k] == '\0'; };
    if (i < n && line[i] == '(') {
        int depth = 0;
        for (end = i; !atLineEnd(end); ++end) {
            if (line[end] == '(') ++depth;
            else if (line[end] == ')' && --depth == 0) {
                ++end;
                break;
            }
        }
        if (depth != 0) vDebugMessage("[Filter] - <FATAL> Bad page label while seeking page \n");
    } else {
        while (!atLineEnd(end) && line[end] != ' ' && line[end] != '\t') ++end;
    }
    return std::string(line + i, end - i);
}

}  // namespace

bool vSearchPositions(PsInput* in, DscIndex* index, int initialCapacity) {
    *index = DscIndex();
    if (!in || !in->seek(0)) return false;
    try {
        std::vector<off_t>& pages = index->pageOffsets;
        pages.reserve(static_cast<size_t>(std::clamp(initialCapacity, 1, kMaxInitialCapacity)));
        char line[kLineBufferSize];
        int depth = 0;
        bool countedEnd = false;  // a counted block was just skipped
        bool lineStart = true;  // the next piece begins a line
        bool leadIn = true;     // still in the PJL lines in front of the document
        off_t firstLineEnd = 0;
        off_t trailer = -1;
        for (;;) {
            // Past the header and into the pages only comment lines and the
            // job's own PJL end count.
            if (lineStart && !leadIn && !pages.empty() && index->headerEnd != 0) in->skipToCommentOrEscapeLine();
            off_t start = in->tell();
            size_t n = sizeof line;
            if (!psgets(line, &n, in)) break;
            bool whole = lineStart;
            lineStart = endsLine(line, n);
            if (!whole) continue;  // the rest of a long line is no comment

            bool firstLine = false;
            if (leadIn) {
                if (isPjlLine(line)) continue;
                leadIn = false;
                firstLine = true;
                firstLineEnd = start + static_cast<off_t>(n);
            }
            // The job's own PJL end after its pages belongs to the trailer,
            // also after an embedded document that never ends (a counted
            // block is skipped whole: nothing in it is seen here).
            if (!pages.empty() && startsWith(line, kUEL)) {
                trailer = start;
                break;
            }
            if (line[0] != '%' || (line[1] != '%' && line[1] != '!')) {
                if (!firstLine && index->headerEnd == 0) index->headerEnd = start;
                if (pages.empty()) index->definedProcs |= definedBy(line);
                continue;
            }
            if (line[1] != '%') continue;

            if (depth == 0 && startsWith(line, "%%Page:")) {
                pages.push_back(start);
                continue;
            }
            if (index->headerEnd == 0) {
                if (startsWith(line, "%%Pages:")) index->pageCountComment = start;
                if (startsWith(line, "%%EndComments")) index->headerEnd = in->tell();
            }
            if (const CountedBlock block = countedBlock(line); block.count >= 0 && lineStart) {
                lineStart = skipCountedBlock(in, block);
                countedEnd = true;
                continue;
            }
            // The end comment after a counted block ends nothing else.
            const bool endOfCounted =
                countedEnd && (startsWith(line, "%%EndBinary") || startsWith(line, "%%EndData"));
            countedEnd = false;
            if (endOfCounted) continue;
            if (depth == 0 && !pages.empty() && startsWith(line, "%%BeginDocument: nondsc"))
                index->holdsJobWithoutPages = true;
            if (startsWith(line, "%%BeginDocument") || startsWith(line, "%%BeginBinary") ||
                startsWith(line, "%%BeginData") || startsWith(line, "%%BeginFile")) {
                ++depth;
            } else if (startsWith(line, "%%EndDocument") || startsWith(line, "%%EndBinary") ||
                       startsWith(line, "%%EndData") || startsWith(line, "%%EndFile")) {
                if (depth > 0) --depth;  // an end without its beginning must not hide the pages after it
            }
            if (depth != 0) continue;
            // Setup and prolog comments only count before the first page.
            if (pages.empty() && startsWith(line, "%%EndSetup")) index->setupEnd = start;
            if (pages.empty() && startsWith(line, "%%BeginProlog")) {
                skipRestOfLine(in, line, n);
                lineStart = true;
                index->headerEnd = in->tell();
            }
            if (startsWith(line, "%%Trailer") || startsWith(line, "%%EOF")) {
                trailer = start;
                break;
            }
        }
        if (trailer < 0) trailer = in->tell();
        index->pageCount = static_cast<int>(pages.size());
        pages.push_back(trailer);
        const off_t firstPage = pages.front();
        if (index->setupEnd == 0 || index->setupEnd > firstPage) index->setupEnd = firstPage;
        // A header without any of its end marks stops after the first line.
        if (index->headerEnd == 0) index->headerEnd = std::min(firstLineEnd, firstPage);
        index->headerEnd = std::min(index->headerEnd, firstPage);
        if (index->pageCountComment >= index->headerEnd) index->pageCountComment = 0;
        in->seek(trailer);
        return true;
    } catch (const std::bad_alloc&) {
        vDebugMessage("[Filter] - <FATAL> out of memory\n");
        *index = DscIndex();
        return false;
    }
}

int iCopyPartOfFile(off_t end, PsInput* in, FILE* out) {
    char line[kLineBufferSize];
    while (in->tell() < end) {
        size_t n = sizeof line;
        if (!psgets(line, &n, in)) return 0;
        write(out, line, n);
        if (bStreamWriteFailed()) return 0;
    }
    return 1;
}

void vWriteHeader(int newPageCount, PsInput* in, FILE* out, off_t pageCountComment, off_t headerEnd) {
    if (!in->seek(0)) {
        vDebugMessage("[Filter] - <FATAL> I/O error in header\n");
        return;
    }
    if (pageCountComment > 0 && pageCountComment < headerEnd) {
        if (!iCopyPartOfFile(pageCountComment, in, out)) vDebugMessage("[Filter] - <FATAL> I/O error in header\n");
        char line[kLineBufferSize];
        size_t n = sizeof line;
        if (in->tell() == pageCountComment && psgets(line, &n, in)) {
            skipRestOfLine(in, line, n);
            char pages[64];
            int len = snprintf(pages, sizeof pages, "%%%%Pages: %d 0\n", newPageCount);
            write(out, pages, static_cast<size_t>(len));
        }
    }
    if (!iCopyPartOfFile(headerEnd, in, out)) vDebugMessage("[Filter] - <FATAL> I/O error in header\n");
}

void vWriteProlog(off_t end, PsInput* in, FILE* out) {
    if (!iCopyPartOfFile(end, in, out)) vDebugMessage("[Filter] - <FATAL> I/O error in prolog\n");
}

void vWritePartProlog(off_t end, PsInput* in, FILE* out) { vWriteProlog(end, in, out); }

void vWriteSetup(const std::vector<off_t>& pageOffsets, PsInput* in, FILE* out) {
    if (pageOffsets.empty() || !iCopyPartOfFile(pageOffsets.front(), in, out))
        vDebugMessage("[Filter] - <FATAL> I/O error in prologue\n");
}

bool vSeekPage(int index, PsInput* in, const std::vector<off_t>& pageOffsets, std::string* label) {
    label->clear();
    if (index < 0 || static_cast<size_t>(index) + 1 >= pageOffsets.size() || !in->seek(pageOffsets[index])) {
        vDebugMessage("[Filter] - <FATAL> I/O error seeking page \n");
        return false;
    }
    char line[kLineBufferSize];
    size_t n = sizeof line;
    if (!psgets(line, &n, in) || !startsWith(line, "%%Page:")) {
        vDebugMessage("[Filter] - <FATAL> I/O error seeking page \n");
        return false;
    }
    *label = pageLabel(line, n);
    skipRestOfLine(in, line, n);
    return true;
}

void vWritePageHeader(const char* label, int* counter, FILE* out) {
    std::string text = "%%Page: ";
    text += label ? label : "";
    text += ' ';
    text += std::to_string(*counter + 1);
    text += '\n';
    write(out, text.data(), text.size());
    ++*counter;
}

void vWritePageBody(int index, const std::vector<off_t>& pageOffsets, PsInput* in, FILE* out) {
    if (index < 0 || static_cast<size_t>(index) + 1 >= pageOffsets.size()) return;
    if (!iCopyPartOfFile(pageOffsets[index + 1], in, out)) vDebugMessage("[Filter] - <FATAL> I/O error writing page \n");
}

void vWritePage(int index, PsInput* in, FILE* out, const std::vector<off_t>& pageOffsets, int* counter) {
    std::string label;
    bool found = vSeekPage(index, in, pageOffsets, &label);
    vWritePageHeader(label.c_str(), counter, out);
    if (found) vWritePageBody(index, pageOffsets, in, out);
}

void vWriteEmptyPageBooklet(FILE* out, int* counter) {
    char text[64];
    int len = snprintf(text, sizeof text, "%%%%Page: * %d\nshowpage\n", *counter + 1);
    write(out, text, static_cast<size_t>(len));
    ++*counter;
}

void vWriteTrailer(PsInput* in, FILE* out, const std::vector<off_t>& pageOffsets, int pageCount) {
    if (pageCount < 0 || static_cast<size_t>(pageCount) >= pageOffsets.size() || !in->seek(pageOffsets[pageCount]))
        return;
    iCopyPartOfFile(kEndOfInput, in, out);
}

void vWriteString(const char* buffer, size_t length, FILE* out) { write(out, buffer, length); }
