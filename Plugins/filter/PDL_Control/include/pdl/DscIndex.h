// The document structure of a spooled job, and the copies that rebuild a
// document from it. The second pass never parses PostScript: it moves whole
// lines between the positions found here.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class PsInput;

// Procedures of the sheet layouts that the job defines itself before its
// first page (flags of DscIndex::definedProcs).
enum LayoutProc : unsigned {
    kProcESPshowpage = 1u << 0,   // "/ESPshowpage" defined
    kProcShowpageOff = 1u << 1,   // "userdict/showpage{}put"
    kProcESPrc = 1u << 2,
    kProcESPrs = 1u << 3,
    kProcESPwl = 1u << 4,
    kProcSetpagedeviceOff = 1u << 5,  // "userdict/setpagedevice{pop}..." (pstops' n-up sheets)
    kProcCtrlDOff = 1u << 6,          // "userdict dup(\004)cvn{}put ...": Ctrl-D no end of file
};

// CUPS's pstops keeps the document's "%%Creator:" but writes its own setup:
// the Ctrl-D line and the rectangle and label procedures.
constexpr bool bWrittenByPstops(unsigned definedProcs) {
    constexpr unsigned kPstopsProcs = kProcESPrc | kProcESPrs | kProcESPwl;
    return (definedProcs & kProcCtrlDOff) || (definedProcs & kPstopsProcs) == kPstopsProcs;
}

struct DscIndex {
    int pageCount = 0;
    // pageCount + 1 byte offsets: the start of each "%%Page:" line, then the
    // trailer (its "%%Trailer" or "%%EOF" line, the job's PJL end, or the end).
    std::vector<off_t> pageOffsets;
    off_t headerEnd = 0;         // where the copied header stops
    off_t pageCountComment = 0;  // the header's "%%Pages:" line, 0 when none
    off_t setupEnd = 0;          // the "%%EndSetup" line, else the first page
    unsigned definedProcs = 0;   // LayoutProc flags
    // A page holds a whole job without page comments, as pstops wraps one
    // ("%%BeginDocument: nondsc"): its sheets cannot be told apart.
    bool holdsJobWithoutPages = false;
};

// Builds the index of the whole input. initialCapacity is the expected page
// count (the job's begin pages); false when memory ran out.
bool vSearchPositions(PsInput* in, DscIndex* index, int initialCapacity);

// From the start of the input up to the header end; the "%%Pages:" line, when
// one was found, becomes "%%Pages: <newPageCount> 0".
void vWriteHeader(int newPageCount, PsInput* in, FILE* out, off_t pageCountComment, off_t headerEnd);
// From the current position up to the first page.
void vWriteSetup(const std::vector<off_t>& pageOffsets, PsInput* in, FILE* out);
// From the current position up to end.
void vWriteProlog(off_t end, PsInput* in, FILE* out);
void vWritePartProlog(off_t end, PsInput* in, FILE* out);

// Reads page index's "%%Page:" line and leaves the input after it. The label
// keeps its parentheses; it is empty when the line is not a page comment (false).
bool vSeekPage(int index, PsInput* in, const std::vector<off_t>& pageOffsets, std::string* label);
// "%%Page: <label> <counter + 1>", then counts.
void vWritePageHeader(const char* label, int* counter, FILE* out);
// From the current position up to the next page's offset.
void vWritePageBody(int index, const std::vector<off_t>& pageOffsets, PsInput* in, FILE* out);
// The page under its old label and the next number.
void vWritePage(int index, PsInput* in, FILE* out, const std::vector<off_t>& pageOffsets, int* counter);
// A blank booklet page under the next number.
void vWriteEmptyPageBooklet(FILE* out, int* counter);
// From the trailer position to the end of the input.
void vWriteTrailer(PsInput* in, FILE* out, const std::vector<off_t>& pageOffsets, int pageCount);

// Copies whole lines from the current position until the position reaches
// end. 1 when it got there (also when already there); 0 when the input ended
// first or a write failed.
int iCopyPartOfFile(off_t end, PsInput* in, FILE* out);
void vWriteString(const char* buffer, size_t length, FILE* out);
