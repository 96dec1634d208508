// A spooled job as the booklet and poster layouts read it: its index, each
// page's label and body, and whole pages moved in large reads without
// looking for line ends again (page offsets are line starts).
#pragma once

#include <cups/cups.h>
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pdl/DscIndex.h"

class PsInput;
struct SheetJob;

// Bytes [from, to) of the file behind fd to out; the file's position is not
// used. False when the file ended first or a write failed.
bool bCopyFileBytes(int fd, off_t from, off_t to, FILE* out);

// Where a page's body starts when its "%%Page:" line is no page comment, and
// the body of a blank page that a layout adds ("showpage").
constexpr off_t kNoPageBody = -1;
constexpr off_t kBlankPageBody = -2;

// The index of a spooled file with each page's label and where its body
// starts (just after its "%%Page:" line). A body ends where the next page
// starts, unless ends is given: then pages may come in any order.
struct SpooledPages {
    DscIndex index;
    std::vector<std::string> labels;
    std::vector<off_t> bodies;
    std::vector<off_t> ends;
};
// Indexes the input and reads every page line once, in order.
bool bIndexSpooledPages(PsInput* in, int initialCapacity, SpooledPages* pages);
// The body of page i (after its page comment) up to its end, as
// vWritePageBody would copy it; "showpage" for a blank page.
void vCopyPageBody(const SpooledPages& pages, int i, PsInput* in, FILE* out);

// One line for the job's log: the user asked for a layout (named as the
// print dialog names it) and gets the pages as they are.
void vWarnNotLaidOut(const char* layout, const char* why);
// The reason of the last such warning, null when none was written.
const char* pcNotLaidOutBecause();
// Why a layout cannot place the job's pages: no page size or no room on the
// paper, or no pages that the index can tell apart; null when it can.
const char* pcWhyNoRoom(const SheetJob& job);
const char* pcWhyNoPages(const DscIndex& index);
// The reason when there was no memory for the page index or the sheets.
extern const char* const kNoMemory;

// Spool file A opened and indexed for a layout of the job. False when there
// is nothing to lay out: nothing is written when A cannot be opened, and the
// first pass goes out unchanged, with the warning for the layout, when the
// paper has no room for it or A holds no pages it can place.
bool bOpenSpooledJob(const SheetJob& job, int count, cups_option_t* options, std::unique_ptr<PsInput>* in,
                     SpooledPages* pages, const char* layout);
