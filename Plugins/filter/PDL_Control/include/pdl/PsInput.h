// A buffered, seekable byte input for the filter's line reader.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "pdl/ByteScan.h"

class PsInput {
public:
    // Bytes read at once; runs of page content this large go out without a copy.
    static constexpr size_t kBufferSize = 1 << 19;

    // Reads fd; closes it at the end when owned.
    PsInput(int fd, bool ownsFd);
    ~PsInput();
    PsInput(const PsInput&) = delete;
    PsInput& operator=(const PsInput&) = delete;

    // Opens a file for reading; null when it cannot be opened.
    static std::unique_ptr<PsInput> open(const std::string& path);
    // The same for a spool file of this process, which nothing else changes
    // while it is read: it is mapped, a window at a time, and read in place.
    static std::unique_ptr<PsInput> openSpooled(const std::string& path);

    int fd() const { return fd_; }
    // Reads one line of at most capacity - 1 bytes, see psgets.
    // What the line holds goes into *bytes when it is not null.
    size_t readLine(char* buffer, size_t capacity, bool* atEnd, LineBytes* bytes = nullptr);
    // The whole lines at the read position, up to and with the last LF before
    // the first '%', '@' or ESC in the buffered input, read in place; empty
    // when the next line may hold one of them or no whole line is buffered.
    // take() then moves the read position past them.
    std::string_view plainLines();
    void take(size_t n) { pos_ += n; }
    // From a line start, moves the read position to the next line start whose
    // first byte is '%' or ESC (the only lines a DSC index looks at once past
    // the header), or to the end of the input.
    void skipToCommentOrEscapeLine();
    // Offset of the next byte to be read.
    off_t tell() const { return bufferStart_ + static_cast<off_t>(pos_); }
    bool seek(off_t offset);
    // Closes the descriptor now (before an exec in a child).
    void close();

private:
    bool fill();  // false at the end of input or on a read error
    bool fillMapped();
    void unmap();
    int fd_;
    bool owns_;
    off_t bufferStart_ = 0;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    std::unique_ptr<char[]> buf_;
    const char* data_ = nullptr;  // the buffered bytes: buf_, or the mapped window
    off_t fileSize_ = -1;         // a mapped spool file's size; -1 when read
    char* map_ = nullptr;
    size_t mapLength_ = 0;
};

// One line into buffer (capacity *length bytes): up to and with its LF, CR or
// CR LF, at most capacity - 1 bytes, NUL-terminated; *length becomes the bytes
// stored (NUL bytes inside a line count). Null at the end of input with
// nothing read.
char* psgets(char* buffer, size_t* length, PsInput* stream);
// The same, telling what the line holds of the bytes the scanner looks for.
char* psgetsClassified(char* buffer, size_t* length, PsInput* stream, LineBytes* bytes);
