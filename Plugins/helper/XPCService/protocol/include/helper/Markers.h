// Fields of a marked-up request string: each field ends where its marker
// first occurs; the next field starts after that marker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ZRMarkedFields {
public:
    explicit ZRMarkedFields(std::string_view argument) : argument_(argument) {}

    // The text from the end of the previous marker found (or the start) to
    // the first occurrence of marker; none when the marker is missing or
    // occurs only before that point.
    std::optional<std::string> next(std::string_view marker);
    // The text after the last marker found.
    std::string rest() const { return std::string(argument_.substr(start_)); }

private:
    std::string_view argument_;
    std::size_t start_ = 0;
};

// The decimal value of the leading digits of a text (0 when there are none),
// held at the largest 64-bit value.
int64_t ZRLeadingDecimal(std::string_view text);
