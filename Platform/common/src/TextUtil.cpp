/*
 * Converts between text and numbers, bytes or flags without relying on the locale. The hexadecimal
 * pair mirrors each other, and version comparison cuts both strings into dotted components and
 * compares them in step. Malformed input ends in 0, an empty optional or a partial number,
 * depending on the function.
 */
#include "common/TextUtil.h"

#include <unistr.h>

#include <cstring>
#include <string_view>

bool bIsTrueValue(const char* value) {
    // Only the first four characters count, so "trueish" passes and "tRUE" does not.
    return value && (strncmp(value, "true", 4) == 0 || strncmp(value, "True", 4) == 0 || strncmp(value, "TRUE", 4) == 0);
}

int str2num(const char* text) {
    if (!text) return 0;
    bool negative = false;
    long long value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            // Clamping after each digit also keeps the next multiplication within long long,
            // however many digits follow.
            if (value > 2147483647LL) value = 2147483647LL;  // saturate instead of overflowing
        } else if (*p == '-' && p == text) {
            negative = true;
        } else {
            break;
        }
    }
    // The clamp is symmetric, so the lowest result is -2147483647.
    return static_cast<int>(negative && value > 0 ? -value : value);
}

int ZRCStringEncode(const void* src, char* dst, long n) {
    if (!src || !dst) return 0;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (n < 1) {
        *dst = '\0';
        return 0;
    }
    auto* s = static_cast<const unsigned char*>(src);
    // Two characters are written for each byte read, so src and dst must not overlap: encoding in
    // place would overwrite bytes not yet read.
    for (long i = 0; i < n; ++i) {
        dst[2 * i] = kDigits[s[i] >> 4];
        dst[2 * i + 1] = kDigits[s[i] & 0x0F];
    }
    dst[2 * n] = '\0';
    return static_cast<int>(2 * n);
}

namespace {
// Characters below 'A' count as decimal digits, the others as uppercase letters.
inline int nibble(unsigned char c) { return c < 'A' ? c - 48 : c - 55; }
}  // namespace

int ZRCStringDecode(const char* hex, void* dst, long length) {
    // An odd length returns before dst is touched, while a length below 1 still writes the NUL.
    if (!hex || !dst || (length > 0 && length % 2 != 0)) return 0;
    auto* d = static_cast<unsigned char*>(dst);
    if (length < 1) {
        *d = '\0';
        return 0;
    }
    auto* h = reinterpret_cast<const unsigned char*>(hex);
    long n = length / 2;
    // "4F" gives 4 * 16 + 15 = 79. Both digits are read before byte i is written, so decoding in
    // place works.
    for (long i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(nibble(h[2 * i]) * 16 + nibble(h[2 * i + 1]));
    d[n] = '\0';
    return static_cast<int>(n);
}

namespace {

// Cuts the next component off rest. An empty or exhausted one reads as "0", so "10..5" yields 10,
// 0, 5.
std::string_view component(std::string_view& rest) {
    size_t dot = rest.find('.');
    std::string_view c = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    return c.empty() ? std::string_view("0") : c;
}

// Digit runs compare by value, other characters by code.
int compareComponent(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool da = a[i] >= '0' && a[i] <= '9', db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            size_t si = i, sj = j;
            while (i < a.size() && a[i] >= '0' && a[i] <= '9') ++i;
            while (j < b.size() && b[j] >= '0' && b[j] <= '9') ++j;
            std::string_view ra = a.substr(si, i - si), rb = b.substr(sj, j - sj);
            // With leading zeros gone, the longer run is the larger number, and runs of equal
            // length order as text. No conversion is needed, so long runs cannot overflow: 10
            // beats 9, and 007 equals 7.
            if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
            if (int c = ra.compare(rb)) return c < 0 ? -1 : 1;
        } else {
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
            ++i;
            ++j;
        }
    }
    // When one side is used up, the longer component is higher: "5b" comes after "5".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

int CompareVersionStr(const char* a, const char* b) {
    if (!a || !b) return 0;
    std::string_view ra(a), rb(b);
    for (int k = 0; k < 3; ++k) {
        if (int c = compareComponent(component(ra), component(rb))) return c;
    }
    return 0;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> PercentUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text; a trailing "%4" counts as broken.
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    // Checked on the whole result, because one character may span several escapes, as "%C3%A9"
    // does for é.
    if (u8_check(reinterpret_cast<const uint8_t*>(out.data()), out.size())) return std::nullopt;
    return out;
}
