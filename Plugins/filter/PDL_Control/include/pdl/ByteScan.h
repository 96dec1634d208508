// Quick scans over line bytes, for the hot loop of the first pass.
#pragma once

#include <cstddef>


// What a line holds of the bytes that the scanner's tests start with.
struct LineBytes {
    size_t textLength;  // bytes before the first NUL (the line as text)
    bool percent;
    bool at;
    bool escape;
};
// p[0, n) is the line; the buffer holds capacity bytes, so whole 16-byte
// blocks may be read past n (and ignored).
LineBytes zrClassifyLine(const char* p, size_t n, size_t capacity);

// Index of the first LF or CR in p[0, n), or n; the bytes up to and with it
// are classified into *bytes as well (textLength counted from offset, the
// position of p in its line, and left alone when no NUL is met).
size_t zrFindLineEnd(const char* p, size_t n, size_t offset, LineBytes* bytes);

// Index of the first byte of p[0, n) that is a, b or c; n when there is none.
size_t zrFindFirstOf(const char* p, size_t n, char a, char b, char c);
// The bytes that every test of the scanner needs in a line, except the few it
// makes in given states (see bStreamScanPassesPlainLines).
inline size_t zrFindScannerByte(const char* p, size_t n) { return zrFindFirstOf(p, n, '%', '@', 0x1b); }
