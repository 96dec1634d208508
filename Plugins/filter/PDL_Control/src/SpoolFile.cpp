#include "pdl/SpoolFile.h"

#include "cf/FileIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::string cpSpoolFileAwithPID;
std::string cpSpoolFileBwithPID;
int giSpoolHandle = -1;

namespace {
bool gSpoolFailed = false;
bool gStreamFailed = false;

// Standard output is the job stream: buffered here, in large writes.
constexpr size_t kOutputBufferSize = 1 << 18;
char gOutputBuffer[kOutputBufferSize];
size_t gOutputUsed = 0;

void flushStandardOutput() {
    if (gOutputUsed && !cf::writeFully(STDOUT_FILENO, gOutputBuffer, gOutputUsed)) gStreamFailed = true;
    gOutputUsed = 0;
}

void writeStandardOutput(const void* buffer, size_t length) {
    if (gOutputUsed + length > kOutputBufferSize) {
        flushStandardOutput();
        if (length >= kOutputBufferSize) {
            if (!cf::writeFully(STDOUT_FILENO, static_cast<const char*>(buffer), length)) gStreamFailed = true;
            return;
        }
    }
    memcpy(gOutputBuffer + gOutputUsed, buffer, length);
    gOutputUsed += length;
}

}  // namespace

void vCreateSpoolFileName(const char* spoolDir) {
    std::string dir = spoolDir ? spoolDir : "";
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::string pid = std::to_string(getpid());
    cpSpoolFileAwithPID = dir + "pstoMacNox2SpoolA.tmp." + pid;
    cpSpoolFileBwithPID = dir + "pstoMacNox2SpoolB.tmp." + pid;
}

void vCreateSpoolFile(const char* spoolDir) {
    vCreateSpoolFileName(spoolDir);
    // The names are predictable: a stale file (or a planted link) goes first,
    // and the new file must be ours alone.
    ::unlink(cpSpoolFileAwithPID.c_str());
    giSpoolHandle = ::open(cpSpoolFileAwithPID.c_str(),
                           O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (giSpoolHandle < 0) gSpoolFailed = true;
}

void vCloseSpoolFile() {
    if (giSpoolHandle >= 0) {
        if (::close(giSpoolHandle) != 0) gSpoolFailed = true;
        giSpoolHandle = -1;
    }
}

void vRemoveSpoolFiles() {
    if (!cpSpoolFileAwithPID.empty()) ::unlink(cpSpoolFileAwithPID.c_str());
    if (!cpSpoolFileBwithPID.empty()) ::unlink(cpSpoolFileBwithPID.c_str());
    cpSpoolFileAwithPID.clear();
    cpSpoolFileBwithPID.clear();
}

void vWriteSpoolFile(const void* buffer, size_t length) {
    if (length == 0) return;
    if (giSpoolHandle < 0 || !cf::writeFully(giSpoolHandle, static_cast<const char*>(buffer), length)) gSpoolFailed = true;
}

void vStreamWrite(const void* buffer, size_t length, FILE* stream) {
    if (length == 0) return;
    if (stream == stdout) {
        writeStandardOutput(buffer, length);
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

void vWrappedFprintf(FILE* stream, const char* text, int spool) { vWrappedFwrite(text, 1, strlen(text), stream, spool); }

FILE* openDeallocSpoolFile() {
    if (cpSpoolFileAwithPID.empty()) return nullptr;
    return fopen(cpSpoolFileAwithPID.c_str(), "rbe");
}

bool vFlushJobStream() {
    flushStandardOutput();
    return !gStreamFailed;
}

bool bSpoolWriteFailed() { return gSpoolFailed; }
bool bStreamWriteFailed() { return gStreamFailed; }
void vResetWriteFailures() {
    gSpoolFailed = false;
    gStreamFailed = false;
}
