// Bounded text copies for the client's fixed-size text fields.
#pragma once

#include <cstddef>
#include <string_view>

// Length of the longest prefix of text that has at most maxBytes bytes and
// does not end inside a UTF-8 sequence.
size_t QLTUTF8PrefixLength(std::string_view text, size_t maxBytes);

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool QLTIsValidUTF8(std::string_view text);

// Whether every byte is 7-bit ASCII.
bool QLTIsASCII(std::string_view text);

// Copies text into a field of size bytes, cut at a character boundary so
// that it fits with its terminator; the field is always terminated.
// Returns the number of bytes copied (0 for a field of no size).
size_t QLTCopyText(char* field, size_t size, std::string_view text);

// The text of a field: up to its first NUL, never beyond the field.
std::string_view QLTFieldText(const char* field, size_t size);

template <size_t N>
size_t QLTCopyText(char (&field)[N], std::string_view text) {
    return QLTCopyText(field, N, text);
}

template <size_t N>
std::string_view QLTFieldText(const char (&field)[N]) {
    return QLTFieldText(field, N);
}
