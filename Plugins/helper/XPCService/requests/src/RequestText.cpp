#include "RequestText.h"

#include <unistr.h>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

MarkedFields SplitMarkedFields(std::string_view text, std::initializer_list<std::string_view> markers) {
    MarkedFields out;
    size_t start = 0;
    bool lastFound = false;
    for (std::string_view marker : markers) {
        size_t at = text.find(marker, start);
        lastFound = at != std::string_view::npos;
        if (!lastFound) {
            out.fields.emplace_back();
            continue;
        }
        out.fields.emplace_back(text.substr(start, at - start));
        start = at + marker.size();
    }
    if (lastFound) out.rest = std::string(text.substr(start));
    return out;
}

std::vector<std::string> SplitTerminated(std::string_view text, std::string_view separator, size_t limit) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; out.size() < limit && (at = text.find(separator, start)) != std::string_view::npos;
         start = at + separator.size())
        out.emplace_back(text.substr(start, at - start));
    return out;
}

std::optional<std::string> PercentUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (u8_check(reinterpret_cast<const uint8_t*>(out.data()), out.size())) return std::nullopt;
    return out;
}
