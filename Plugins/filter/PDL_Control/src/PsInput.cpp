#include "pdl/PsInput.h"

#include "pdl/ByteScan.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

PsInput::PsInput(int fd, bool ownsFd) : fd_(fd), owns_(ownsFd), buf_(new char[kBufferSize]) {
    off_t here = lseek(fd_, 0, SEEK_CUR);
    bufferStart_ = here < 0 ? 0 : here;
}

PsInput::~PsInput() { close(); }

void PsInput::close() {
    if (owns_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::unique_ptr<PsInput> PsInput::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PsInput>(fd, true);
}

bool PsInput::fill() {
    if (eof_ || fd_ < 0) return false;
    bufferStart_ += static_cast<off_t>(end_);
    pos_ = end_ = 0;
    for (;;) {
        ssize_t r = ::read(fd_, buf_.get(), kBufferSize);
        if (r < 0 && errno == EINTR) continue;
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
    if (offset >= bufferStart_ && offset <= bufferStart_ + static_cast<off_t>(end_)) {
        pos_ = static_cast<size_t>(offset - bufferStart_);
        if (pos_ < end_) eof_ = false;
        return true;
    }
    if (lseek(fd_, offset, SEEK_SET) < 0) return false;
    bufferStart_ = offset;
    pos_ = end_ = 0;
    eof_ = false;
    return true;
}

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
        const char* start = buf_.get() + pos_;
        size_t span = std::min(end_ - pos_, room - stored);
        size_t end = zrFindLineEnd(start, span, stored, &seen);
        if (end < span && start[end] == '\r') {
            size_t n = end + 1;
            memcpy(buffer + stored, start, n);
            stored += n;
            pos_ += n;
            // CR LF stays one line ending when the LF fits.
            if (stored < room && (pos_ < end_ || fill()) && buf_[pos_] == '\n') {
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
    if (seen.textLength > stored) seen.textLength = stored;
    return stored;
}

std::string_view PsInput::plainLines() {
    if (pos_ == end_ && !fill()) return {};
    const char* start = buf_.get() + pos_;
    size_t plain = zrFindScannerByte(start, end_ - pos_);
    const void* lastEnd = memrchr(start, '\n', plain);
    if (!lastEnd) return {};
    return {start, static_cast<size_t>(static_cast<const char*>(lastEnd) - start) + 1};
}

void PsInput::skipToCommentOrEscapeLine() {
    bool lineStart = true;  // the byte at pos_ begins a line
    while (pos_ < end_ || fill()) {
        const char* b = buf_.get();
        for (size_t i = pos_; i < end_;) {
            size_t at = i + zrFindFirstOf(b + i, end_ - i, '%', 0x1b, 0x1b);
            if (at == end_) break;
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

char* psgetsClassified(char* buffer, size_t* length, PsInput* stream, LineBytes* bytes) {
    if (!buffer || !length || !stream || *length <= 1) return nullptr;
    bool atEnd = false;
    size_t n = stream->readLine(buffer, *length, &atEnd, bytes);
    *length = n;
    return atEnd ? nullptr : buffer;
}
