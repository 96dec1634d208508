/*
 * Finds where each page of a spooled print job begins and copies single page bodies from there to
 * an output stream. bOpenSpooledJob has to come first: it opens the spool file, checks that the
 * sheet has room and gets the index built, after which vCopyPageBody looks pages up by number.
 * Both work on one SpooledPages, whose labels and bodies run parallel to the pages of its index. A
 * job that can't be laid out is reported with a reason, which is kept for pcNotLaidOutBecause.
 */
#include "filter/SpooledPages.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "filter/SecondPass.h"
#include "filter/SheetLayout.h"
#include "pdl/Diagnostics.h"
#include "pdl/JobOptions.h"
#include "pdl/PsInput.h"
#include "pdl/SpoolFile.h"

namespace {

constexpr size_t kChunk = 1 << 16;

}  // namespace

// Copies the bytes from `from` up to but not including `to`. pread leaves the descriptor's own
// position alone, so the PsInput reading the same file isn't disturbed. An empty range succeeds; a
// file that ends early fails, with the bytes before that point already written.
bool bCopyFileBytes(int fd, off_t from, off_t to, FILE* out) {
    if (fd < 0 || from < 0) return false;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    while (from < to) {
        const size_t want = static_cast<size_t>(std::min<off_t>(to - from, static_cast<off_t>(kChunk)));
        const ssize_t got = ::pread(fd, buffer.get(), want, from);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        vStreamWrite(buffer.get(), static_cast<size_t>(got), out);
        if (bStreamWriteFailed()) return false;
        from += got;
    }
    return true;
}

// Each successful vSeekPage fills in the label and leaves the input at the start of the body,
// which tell() records. A page that can't be sought keeps kNoPageBody, and the call still
// succeeds.
bool bIndexSpooledPages(PsInput* in, int initialCapacity, SpooledPages* pages) {
    *pages = SpooledPages();
    if (!vSearchPositions(in, &pages->index, initialCapacity)) return false;
    const int count = pages->index.pageCount;
    try {
        pages->labels.resize(static_cast<size_t>(count));
        pages->bodies.assign(static_cast<size_t>(count), kNoPageBody);
    } catch (const std::bad_alloc&) {
        *pages = SpooledPages();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (vSeekPage(i, in, pages->index.pageOffsets, &pages->labels[static_cast<size_t>(i)]))
            pages->bodies[static_cast<size_t>(i)] = in->tell();
    }
    return true;
}

void vCopyPageBody(const SpooledPages& pages, int i, PsInput* in, FILE* out) {
    if (i < 0 || i >= pages.index.pageCount) return;
    const size_t k = static_cast<size_t>(i);
    const off_t body = pages.bodies[k];
    if (body == kBlankPageBody) {
        vStreamPrint(out, "showpage\n");
        return;
    }
    if (body < 0) return;
    // Without explicit ends a page runs up to the next page's offset, so pageOffsets needs one
    // entry more than there are pages.
    const off_t end = pages.ends.empty() ? pages.index.pageOffsets[k + 1] : pages.ends[k];
    // A file cut short since it was indexed gives the part of the page that is there.
    bCopyFileBytes(in->fd(), body, end, out);
}

namespace {
// Only the pointer is kept, so a reason must outlive the call, as string literals do.
const char* gNotLaidOutBecause = nullptr;
}

void vWarnNotLaidOut(const char* layout, const char* why) {
    fprintf(stderr, "WARNING: %s not laid out: %s; printing the job as it is.\n", layout, why);
    gNotLaidOutBecause = why;
}

const char* pcNotLaidOutBecause() { return gNotLaidOutBecause; }

const char* pcWhyNoRoom(const SheetJob& job) {
    if (bSheetJobHasRoom(job)) return nullptr;
    const bool sizeSet = job.paper.width > 0 && job.paper.height > 0;
    vDebugMessage(sizeSet ? "[Filter] - <FATAL> paper margins are too large\n"
                          : "[Filter] - <FATAL> page width and height must be set\n");
    return sizeSet ? "the margins leave no room on the paper" : "the page size is not set";
}

const char* const kNoMemory = "there was not enough memory to lay it out";

const char* pcWhyNoPages(const DscIndex& index) {
    // pstops wraps a job without page comments into one page of its own.
    return index.pageCount == 0 || index.holdsJobWithoutPages ? "the job has no page comments" : nullptr;
}

// True means the input is open and its pages are indexed. On false the caller must not send the
// job again: unless the spool file failed to open, it has already been copied through.
bool bOpenSpooledJob(const SheetJob& job, int count, cups_option_t* options, std::unique_ptr<PsInput>* in,
                     SpooledPages* pages, const char* layout) {
    *in = cpSpoolFileAwithPID.empty() ? nullptr : PsInput::openSpooled(cpSpoolFileAwithPID);
    if (!*in) {
        vDebugMessage("[Filter] - <FATAL> can't open input file \n");
        vMarkSpoolWriteFailed();
        return false;
    }
    const char* why = pcWhyNoRoom(job);
    if (!why)
        why = bIndexSpooledPages(in->get(), iGetBeginPages(count, options), pages) ? pcWhyNoPages(pages->index)
                                                                                    : kNoMemory;
    if (why) {
        vWarnNotLaidOut(layout, why);
        vCopySpoolFileThrough();
        return false;
    }
    return true;
}
