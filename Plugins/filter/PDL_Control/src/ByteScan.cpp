/*
 * Scans input bytes for line ends and for the bytes '%', '@' and ESC, 16 at a time with SSE2 where
 * the compiler offers it. A byte loop ends each function: it finishes what the blocks leave over,
 * or does all the work without SSE2. What a line holds is noted only up to its first NUL, whose
 * position becomes textLength.
 */
#include "pdl/ByteScan.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// The NUL test comes first, so that the NUL and what follows it no longer reach the flags.
inline void noteByte(char c, size_t at, LineBytes* b) {
    if (c == '\0' && at < b->textLength) b->textLength = at;
    if (at < b->textLength) {
        b->percent |= c == '%';
        b->at |= c == '@';
        b->escape |= c == 0x1b;
    }
}
}  // namespace

// Returns the index of the first LF or CR, or n when there is none. offset is the place of p[0] in
// its line: flags and textLength add up over calls, so a line may be scanned in pieces.
size_t zrFindLineEnd(const char* p, size_t n, size_t offset, LineBytes* bytes) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), pct = _mm_set1_epi8('%'),
                  at = _mm_set1_epi8('@'), esc = _mm_set1_epi8(0x1b), nul = _mm_setzero_si128();
    // SIZE_MAX means no NUL so far; once one is noted, only the byte loop runs.
    for (; i + 16 <= n && bytes->textLength == SIZE_MAX; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul)));
        // With the first line end at bit 3, (2u << 3) - 1 = 15 keeps bits 0 to 3, so bytes of the
        // next line don't count.
        unsigned valid = ends ? (2u << __builtin_ctz(ends)) - 1 : 0xFFFFu;  // up to and with the line end
        if (zeros & valid) {
            // A NUL inside the line: the rare case, byte by byte.
            break;
        }
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, pct), _mm_cmpeq_epi8(v, at)), _mm_cmpeq_epi8(v, esc));
        if (static_cast<unsigned>(_mm_movemask_epi8(special)) & valid) {
            // Rare in page content: tell which of them, byte by byte.
            size_t stop = ends ? static_cast<size_t>(__builtin_ctz(ends)) : 16;
            for (size_t k = 0; k < stop; ++k) noteByte(p[i + k], offset + i + k, bytes);
        }
        if (ends) return i + static_cast<size_t>(__builtin_ctz(ends));
    }
#endif
    for (; i < n; ++i) {
        noteByte(p[i], offset + i, bytes);
        if (p[i] == '\n' || p[i] == '\r') return i;
    }
    return n;
}

// Without a NUL, textLength is n. capacity is how many bytes may be read from p, which can be more
// than the line has.
LineBytes zrClassifyLine(const char* p, size_t n, size_t capacity) {
    LineBytes r{n, false, false, false};
    size_t i = 0;
#ifdef __SSE2__
    const __m128i pct = _mm_set1_epi8('%'), at = _mm_set1_epi8('@'), esc = _mm_set1_epi8(0x1b),
                  nul = _mm_setzero_si128();
    unsigned pctBits = 0, atBits = 0, escBits = 0;
    for (; i < n && i + 16 <= capacity; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Masks off what lies behind the line: with 5 bytes left, (1u << 5) - 1 = 31.
        unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
        unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul))) & valid;
        if (zeros) {
            size_t z = static_cast<size_t>(__builtin_ctz(zeros));
            r.textLength = i + z;
            valid = (1u << z) - 1;
            // Also keeps the byte loop below from running.
            n = i + z;  // the text ends here
        }
        pctBits |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pct))) & valid;
        atBits |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, at))) & valid;
        escBits |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, esc))) & valid;
        if (zeros) {
            i = n;
            break;
        }
    }
    r.percent = pctBits != 0;
    r.at = atBits != 0;
    r.escape = escBits != 0;
#endif
    for (; i < n; ++i) {
        char c = p[i];
        if (c == '\0') {
            r.textLength = i;
            break;
        }
        r.percent |= c == '%';
        r.at |= c == '@';
        r.escape |= c == 0x1b;
    }
    return r;
}

// Returns n when none of the three occurs; a NUL does not stop the search.
size_t zrFindFirstOf(const char* p, size_t n, char a, char b, char c) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
    auto hits = [&](size_t at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    // Four blocks a round: page content rarely holds any of the bytes looked for.
    for (; i + 64 <= n; i += 64) {
        unsigned m[4] = {hits(i), hits(i + 16), hits(i + 32), hits(i + 48)};
        // The blocks are tried in ascending order, so the lowest index wins.
        if (m[0] | m[1] | m[2] | m[3])
            for (int k = 0; k < 4; ++k)
                if (m[k]) return i + 16 * static_cast<size_t>(k) + static_cast<size_t>(__builtin_ctz(m[k]));
    }
    for (; i + 16 <= n; i += 16)
        if (unsigned m = hits(i)) return i + static_cast<size_t>(__builtin_ctz(m));
#endif
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b || p[i] == c) return i;
    return n;
}
