/*
 * Hands out PostScript input through one window of bytes at data_, where pos_ is the next unread
 * byte, end_ the window's length and bufferStart_ the file offset of its first byte. When pos_
 * reaches end_, fill() replaces the window, by read() into buf_ or, once fileSize_ is known, by
 * mapping the next stretch of the file. The readers copy from the window or look into it, so a
 * pointer into it lasts only until the next fill(). seek() may just empty the window and leave the
 * loading to the next reader.
 */
#include "pdl/PsInput.h"

#include "pdl/ByteScan.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Bytes of a spool file mapped at once: the page cache is read in place, and
// what the process holds stays the same whatever the job's size.
constexpr size_t kWindowSize = 2u << 20;
}  // namespace

PsInput::PsInput(int fd, bool ownsFd) : fd_(fd), owns_(ownsFd), buf_(new char[kBufferSize]) {
    data_ = buf_.get();
    // A descriptor may arrive already advanced, so offsets start from its current position; where
    // lseek fails, as on a pipe, they count from 0.
    off_t here = lseek(fd_, 0, SEEK_CUR);
    bufferStart_ = here < 0 ? 0 : here;
}

PsInput::~PsInput() {
    unmap();
    close();
}

void PsInput::close() {
    if (owns_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void PsInput::unmap() {
    if (map_) munmap(map_, mapLength_);
    map_ = nullptr;
    mapLength_ = 0;
}

// Only a regular file gets a fileSize_, which switches fill() to mapping; anything else stays with
// read(). The size is taken once, so bytes appended later are not seen.
std::unique_ptr<PsInput> PsInput::openSpooled(const std::string& path) {
    auto in = open(path);
    struct stat st;
    if (in && fstat(in->fd_, &st) == 0 && S_ISREG(st.st_mode)) in->fileSize_ = st.st_size;
    return in;
}

std::unique_ptr<PsInput> PsInput::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PsInput>(fd, true);
}

bool PsInput::fillMapped() {
    unmap();
    if (bufferStart_ >= fileSize_) {
        eof_ = true;
        return false;
    }
    const off_t page = static_cast<off_t>(sysconf(_SC_PAGESIZE));
    // mmap takes only page-aligned offsets, so the map starts early and the surplus is skipped.
    // With 4096-byte pages and bufferStart_ 10000, aligned is 8192 and skip is 1808.
    const off_t aligned = bufferStart_ / page * page;
    const size_t length = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(kWindowSize), fileSize_ - aligned));
    void* m = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, aligned);
    if (m == MAP_FAILED) {
        eof_ = true;
        return false;
    }
    map_ = static_cast<char*>(m);
    mapLength_ = length;
    const size_t skip = static_cast<size_t>(bufferStart_ - aligned);
    data_ = map_ + skip;
    end_ = length - skip;
    return true;
}

bool PsInput::fill() {
    if (eof_ || fd_ < 0) return false;
    // end_ still holds the old window's length here, so this must run before it is zeroed. After a
    // seek outside the window end_ is 0 and the new offset stands.
    bufferStart_ += static_cast<off_t>(end_);
    pos_ = end_ = 0;
    if (fileSize_ >= 0) return fillMapped();
    for (;;) {
        ssize_t r = ::read(fd_, buf_.get(), kBufferSize);
        if (r < 0 && errno == EINTR) continue;
        // A read error ends the input just as a real end of file does; callers cannot tell them
        // apart.
        if (r <= 0) {
            eof_ = true;
            return false;
        }
        end_ = static_cast<size_t>(r);
        return true;
    }
}

bool PsInput::seek(off_t offset) {
    if (fd_ < 0 || offset < 0) return false;
    // A target inside the window, its end included, only moves pos_. At the very end eof_ is kept,
    // as no unread byte is there.
    if (offset >= bufferStart_ && offset <= bufferStart_ + static_cast<off_t>(end_)) {
        pos_ = static_cast<size_t>(offset - bufferStart_);
        if (pos_ < end_) eof_ = false;
        return true;
    }
    // A mapped file needs no lseek because fillMapped() works from bufferStart_. A failed lseek
    // leaves the window and position untouched.
    if (fileSize_ < 0 && lseek(fd_, offset, SEEK_SET) < 0) return false;
    bufferStart_ = offset;
    pos_ = end_ = 0;
    eof_ = false;
    return true;
}

// Capacity must be at least 1, since one byte is kept for the closing zero. The line ending is
// stored too, and a line longer than the room comes back in pieces over several calls. *atEnd
// becomes true only when the input ends before a byte was stored.
size_t PsInput::readLine(char* buffer, size_t capacity, bool* atEnd, LineBytes* bytes) {
    LineBytes scratch{};
    LineBytes& seen = bytes ? *bytes : scratch;
    seen = LineBytes{SIZE_MAX, false, false, false};
    size_t stored = 0;
    size_t room = capacity - 1;
    *atEnd = false;
    while (stored < room) {
        if (pos_ == end_ && !fill()) {
            *atEnd = stored == 0;
            break;
        }
        const char* start = data_ + pos_;
        size_t span = std::min(end_ - pos_, room - stored);
        size_t end = zrFindLineEnd(start, span, stored, &seen);
        if (end < span && start[end] == '\r') {
            size_t n = end + 1;
            memcpy(buffer + stored, start, n);
            stored += n;
            // pos_ must pass the CR before fill() may swap the window. With capacity 4, "ab\r\n"
            // fills the room at the CR, and the LF comes back as a line of its own.
            pos_ += n;
            // CR LF stays one line ending when the LF fits.
            if (stored < room && (pos_ < end_ || fill()) && data_[pos_] == '\n') {
                buffer[stored++] = '\n';
                ++pos_;
            }
            break;
        }
        if (end < span) {
            size_t n = end + 1;
            memcpy(buffer + stored, start, n);
            stored += n;
            pos_ += n;
            break;
        }
        memcpy(buffer + stored, start, span);
        stored += span;
        pos_ += span;
    }
    buffer[stored] = '\0';
    // The starting SIZE_MAX, if still there, becomes the full stored length.
    if (seen.textLength > stored) seen.textLength = stored;
    return stored;
}

// Returns the whole lines ahead of the first byte the scanner cares about, without moving pos_. If
// the plain stretch is "ab\ncd", the view is "ab\n"; with no LF in it the view is empty.
std::string_view PsInput::plainLines() {
    if (pos_ == end_ && !fill()) return {};
    const char* start = data_ + pos_;
    size_t plain = zrFindScannerByte(start, end_ - pos_);
    const void* lastEnd = memrchr(start, '\n', plain);
    if (!lastEnd) return {};
    return {start, static_cast<size_t>(static_cast<const char*>(lastEnd) - start) + 1};
}

void PsInput::skipToCommentOrEscapeLine() {
    bool lineStart = true;  // the byte at pos_ begins a line
    while (pos_ < end_ || fill()) {
        const char* b = data_;
        for (size_t i = pos_; i < end_;) {
            size_t at = i + zrFindFirstOf(b + i, end_ - i, '%', 0x1b, 0x1b);
            if (at == end_) break;
            // At pos_ the preceding byte may belong to the window already replaced, so lineStart
            // carries that answer across. The first pass assumes the caller stands at a line
            // start.
            bool startsLine = at == pos_ ? lineStart : b[at - 1] == '\n' || b[at - 1] == '\r';
            if (startsLine) {
                pos_ = at;
                return;
            }
            i = at + 1;
        }
        lineStart = b[end_ - 1] == '\n' || b[end_ - 1] == '\r';
        pos_ = end_;
    }
}

char* psgets(char* buffer, size_t* length, PsInput* stream) {
    return psgetsClassified(buffer, length, stream, nullptr);
}

// *length goes in as the buffer's capacity and comes out as the bytes stored, which matters when a
// line holds zero bytes. Rejected arguments leave it unchanged.
char* psgetsClassified(char* buffer, size_t* length, PsInput* stream, LineBytes* bytes) {
    if (!buffer || !length || !stream || *length <= 1) return nullptr;
    bool atEnd = false;
    size_t n = stream->readLine(buffer, *length, &atEnd, bytes);
    *length = n;
    return atEnd ? nullptr : buffer;
}
