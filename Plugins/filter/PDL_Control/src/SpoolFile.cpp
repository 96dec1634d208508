/*
 * Collects output for standard output and for spool file A in two separate memory blocks, and
 * notes failures in one flag for each route. Spool file A is created, written, then closed, which
 * flushes its block, before it is reopened for reading; removal comes last. The job stream needs
 * vFlushJobStream() at the end, or its last gathered bytes never leave the process. Copies of both
 * file names are kept for cleanup from a signal handler.
 */
#include "pdl/SpoolFile.h"

#include "cf/FileIO.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::string cpSpoolFileAwithPID;
std::string cpSpoolFileBwithPID;
int giSpoolHandle = -1;

namespace {
// Both flags stay set until vResetWriteFailures(), so a caller may check once after many writes.
bool gSpoolFailed = false;
bool gStreamFailed = false;

// The job stream and spool file A take many short writes (a line each):
// they are gathered here and written in large blocks.
constexpr size_t kWriteBufferSize = 1 << 18;

struct GatheredWrites {
    char bytes[kWriteBufferSize];
    size_t used = 0;

    // False when the descriptor refused a write.
    bool flush(int fd) {
        bool ok = used == 0 || (fd >= 0 && cf::writeFully(fd, bytes, used));
        // The block is emptied even after a failure, so bytes that may be partly written are not
        // sent twice.
        used = 0;
        return ok;
    }
    // Gathered bytes go out before newer ones, which keeps the order. With 262000 bytes held, 200
    // more would pass 262144, so the block is flushed and the 200 start a new one.
    bool write(int fd, const void* buffer, size_t length) {
        bool ok = true;
        if (used + length > kWriteBufferSize) {
            ok = flush(fd);
            // A piece as large as the block skips the copy, and is tried even if the flush before
            // it failed.
            if (length >= kWriteBufferSize) return cf::writeFully(fd, buffer, length) && ok;
        }
        memcpy(bytes + used, buffer, length);
        used += length;
        return ok;
    }
};

GatheredWrites gStandardOutput;
GatheredWrites gSpoolWrites;

// Copies of both names that a signal handler may read: no allocation there.
char gSignalPathA[PATH_MAX];
char gSignalPathB[PATH_MAX];
volatile sig_atomic_t gSignalPathsSet = 0;

// A path that does not fit leaves an empty copy, which the signal handler skips, rather than a
// cut-off name that could match another file.
void keepForSignal(const std::string& path, char* copy) {
    copy[0] = '\0';
    if (path.size() < PATH_MAX) memcpy(copy, path.c_str(), path.size() + 1);
}

}  // namespace

void vCreateSpoolFileName(const char* spoolDir) {
    std::string dir = spoolDir ? spoolDir : "";
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::string pid = std::to_string(getpid());
    cpSpoolFileAwithPID = dir + "pstoMacNox2SpoolA.tmp." + pid;
    cpSpoolFileBwithPID = dir + "pstoMacNox2SpoolB.tmp." + pid;
    // Lowered while the copies change, so that a signal arriving midway does not unlink a
    // half-written path.
    gSignalPathsSet = 0;
    keepForSignal(cpSpoolFileAwithPID, gSignalPathA);
    keepForSignal(cpSpoolFileBwithPID, gSignalPathB);
    gSignalPathsSet = 1;
}

void vCreateSpoolFile(const char* spoolDir) {
    vCreateSpoolFileName(spoolDir);
    // The names are predictable: a stale file (or a planted link) goes first,
    // and the new file must be ours alone.
    ::unlink(cpSpoolFileAwithPID.c_str());
    // Drops bytes still gathered for an earlier spool file, which would otherwise open the new
    // one.
    gSpoolWrites.used = 0;
    giSpoolHandle = ::open(cpSpoolFileAwithPID.c_str(),
                           O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (giSpoolHandle < 0) gSpoolFailed = true;
}

void vCloseSpoolFile() {
    if (giSpoolHandle >= 0) {
        if (!gSpoolWrites.flush(giSpoolHandle)) gSpoolFailed = true;
        // close() can report a write error that the writes did not, so it counts as a spool
        // failure too. The handle is then reset, which makes a second call do nothing.
        if (::close(giSpoolHandle) != 0) gSpoolFailed = true;
        giSpoolHandle = -1;
    }
}

void vRemoveSpoolFiles() {
    gSignalPathsSet = 0;
    if (!cpSpoolFileAwithPID.empty()) ::unlink(cpSpoolFileAwithPID.c_str());
    if (!cpSpoolFileBwithPID.empty()) ::unlink(cpSpoolFileBwithPID.c_str());
    cpSpoolFileAwithPID.clear();
    cpSpoolFileBwithPID.clear();
}

void vRemoveSpoolFilesFromSignal() {
    if (!gSignalPathsSet) return;
    if (gSignalPathA[0]) ::unlink(gSignalPathA);
    if (gSignalPathB[0]) ::unlink(gSignalPathB);
}

void vWriteSpoolFile(const void* buffer, size_t length) {
    if (length == 0) return;
    if (giSpoolHandle < 0 || !gSpoolWrites.write(giSpoolHandle, buffer, length)) gSpoolFailed = true;
}

void vStreamWrite(const void* buffer, size_t length, FILE* stream) {
    if (length == 0) return;
    // Standard output goes around stdio's own buffer, so text sent there with printf would land
    // out of order with these bytes.
    if (stream == stdout) {
        if (!gStandardOutput.write(STDOUT_FILENO, buffer, length)) gStreamFailed = true;
        return;
    }
    if (!stream || fwrite_unlocked(buffer, 1, length, stream) != length) gStreamFailed = true;
}

void vStreamPrint(FILE* stream, const char* text) { vStreamWrite(text, strlen(text), stream); }

void vWrappedFwrite(const void* buffer, size_t size, size_t count, FILE* stream, int spool) {
    if (spool == 1)
        vWriteSpoolFile(buffer, size * count);
    else
        vStreamWrite(buffer, size * count, stream);
}

// The text is written as it stands: a percent sign is not a format. Only a spool value of exactly
// 1 selects the spool file.
void vWrappedFprintf(FILE* stream, const char* text, int spool) { vWrappedFwrite(text, 1, strlen(text), stream, spool); }

// Opens a second, independent handle that the caller must close. Bytes still gathered are not in
// the file yet, so vCloseSpoolFile() has to come first.
FILE* openDeallocSpoolFile() {
    if (cpSpoolFileAwithPID.empty()) return nullptr;
    return fopen(cpSpoolFileAwithPID.c_str(), "rbe");
}

// Returns false if an earlier stream write failed, even when this flush succeeds.
bool vFlushJobStream() {
    if (!gStandardOutput.flush(STDOUT_FILENO)) gStreamFailed = true;
    return !gStreamFailed;
}

bool bSpoolWriteFailed() { return gSpoolFailed; }
void vMarkSpoolWriteFailed() { gSpoolFailed = true; }
bool bStreamWriteFailed() { return gStreamFailed; }
void vResetWriteFailures() {
    gSpoolFailed = false;
    gStreamFailed = false;
}
