/*
 * Fits text into fixed-size fields and checks its encoding. QLTCopyText and QLTFieldText are the
 * two directions between a field and a string; the copy relies on QLTUTF8PrefixLength so that a
 * cut does not leave half a character.
 */
#include "quillet/QLTText.h"

#include <cstdint>
#include <cstring>

size_t QLTUTF8PrefixLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    // Step back over the continuation bytes of the character that the cut
    // would split; a character has at most three of them.
    size_t n = maxBytes;
    // With the bytes C3 A9 and a limit of 1, text[1] is a continuation byte, so n drops to 0 and
    // the whole character is left out.
    for (int i = 0; i < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++i) --n;
    if ((static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) return maxBytes;  // not UTF-8 here
    return n;
}

// Text ends at its first NUL. One byte is kept for the terminator, so a field of size 8 holds at
// most 7 bytes, and the result counts bytes without the terminator.
size_t QLTCopyText(char* field, size_t size, std::string_view text) {
    if (!field || size == 0) return 0;
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    size_t n = QLTUTF8PrefixLength(text, size - 1);
    if (n) memcpy(field, text.data(), n);
    field[n] = '\0';
    return n;
}

std::string_view QLTFieldText(const char* field, size_t size) {
    if (!field) return {};
    // strnlen keeps the read inside a field that has no terminator. The view points into the field
    // and lives no longer than it.
    return std::string_view(field, strnlen(field, size));
}

bool QLTIsValidUTF8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Also ensures that the continuation bytes read below exist: with one byte left and extra
        // 1, 1 <= 1 fails.
        if (text.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses code points written longer than needed, surrogates and values past the Unicode
        // range. E0 80 80, for example, decodes to 0, below 0x800.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool QLTIsASCII(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}
