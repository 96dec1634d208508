/*
 * Reads the user's measurement system and decimal sign through a locale object opened for one
 * category, which leaves the program's own locale unchanged.
 */
#include "pde/Units.h"

#include <langinfo.h>
#include <locale.h>

namespace {

// Runs read() on the user's locale for one category; fallback without one.
template <typename Read>
auto withUserLocale(int mask, Read read, decltype(read(locale_t{})) fallback) {
    locale_t loc = newlocale(mask, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return fallback;
    // The reader must return a plain value and not a pointer from nl_langinfo_l(), since such a
    // string must not be used after freelocale().
    auto value = read(loc);
    freelocale(loc);
    return value;
}

}  // namespace

bool IsMetric() {
    // glibc: 1 metric, 2 US customary.
    return withUserLocale(
        LC_MEASUREMENT_MASK,
        [](locale_t loc) {
            const char* m = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
            // The value is a raw byte, not the digit '2'; anything other than 2 counts as metric.
            return !(m && m[0] == 2);
        },
        true);
}

char UserDecimalPoint() {
    return withUserLocale(
        LC_NUMERIC_MASK,
        [](locale_t loc) {
            const char* p = nl_langinfo_l(RADIXCHAR, loc);
            // Only a lone comma is passed on; any other sign, including a multibyte one, becomes
            // '.'.
            return (p && p[0] == ',' && p[1] == '\0') ? ',' : '.';
        },
        '.');
}
