#include "pdl/ByteScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

// The vector scans must agree with the plain byte-by-byte reading on every
// length, position and neighbourhood of the bytes they look for.
TEST(ByteScan, AgreesWithAPlainScan) {
    std::mt19937 rng(7);
    const char alphabet[] = {'a', '%', '@', 0x1b, '\0', '\n', '\r', 'z'};
    char buf[128];
    for (int round = 0; round < 20000; ++round) {
        size_t n = rng() % 100;
        for (auto& c : buf) c = alphabet[rng() % 8];  // bytes past n are noise
        // Mostly plain letters, so that each byte of interest stands alone.
        for (size_t i = 0; i < n; ++i)
            if (rng() % 6) buf[i] = 'a';

        size_t end = 0;
        while (end < n && buf[end] != '\n' && buf[end] != '\r') ++end;
        // The line end, with the line read in two pieces as a refilled buffer gives it.
        size_t cut = n ? rng() % n : 0;
        LineBytes seen{SIZE_MAX, false, false, false};
        size_t first = zrFindLineEnd(buf, cut, 0, &seen);
        size_t found = first < cut ? first : cut + zrFindLineEnd(buf + cut, n - cut, cut, &seen);
        ASSERT_EQ(found, end);
        size_t lineLength = end < n ? end + 1 : n;
        size_t lineText = strnlen(buf, lineLength);
        ASSERT_EQ(std::min(seen.textLength, lineLength), lineText);
        ASSERT_EQ(seen.percent, memchr(buf, '%', lineText) != nullptr);
        ASSERT_EQ(seen.at, memchr(buf, '@', lineText) != nullptr);
        ASSERT_EQ(seen.escape, memchr(buf, 0x1b, lineText) != nullptr);

        size_t special = 0;
        while (special < n && buf[special] != '%' && buf[special] != '@' && buf[special] != 0x1b) ++special;
        ASSERT_EQ(zrFindScannerByte(buf, n), special);

        size_t text = strnlen(buf, n);
        LineBytes b = zrClassifyLine(buf, n, sizeof buf);
        ASSERT_EQ(b.textLength, text);
        ASSERT_EQ(b.percent, memchr(buf, '%', text) != nullptr);
        ASSERT_EQ(b.at, memchr(buf, '@', text) != nullptr);
        ASSERT_EQ(b.escape, memchr(buf, 0x1b, text) != nullptr);
    }
}
