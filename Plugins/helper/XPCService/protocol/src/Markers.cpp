/*
 * Cuts a marked-up request string into fields, one marker at a time, and reads leading decimal
 * digits.
 */
#include "helper/Markers.h"

std::optional<std::string> ZRMarkedFields::next(std::string_view marker) {
    auto at = argument_.find(marker);
    if (at == std::string_view::npos || at < start_) return std::nullopt;
    std::string field(argument_.substr(start_, at - start_));
    start_ = at + marker.size();
    return field;
}

int64_t ZRLeadingDecimal(std::string_view text) {
    constexpr int64_t kMax = INT64_MAX;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        int digit = c - '0';
        // The limit is tested before multiplying, so nothing overflows; once at kMax, further
        // digits leave it there.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}
