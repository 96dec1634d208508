/*
 * Splits request strings at markers or separators, scanning forward once and copying the pieces
 * out.
 */
#include "helper/RequestText.h"

MarkedFields SplitMarkedFields(std::string_view text, std::initializer_list<std::string_view> markers) {
    MarkedFields out;
    size_t start = 0;
    bool lastFound = false;
    for (std::string_view marker : markers) {
        size_t at = text.find(marker, start);
        lastFound = at != std::string_view::npos;
        // A missing marker leaves start in place: "a:X:b" with ":X:" and ":Y:" gives "a", none,
        // and no rest.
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
    // The limit is tested before searching, so 0 gives an empty list; "a,b,c" split at "," gives
    // "a" and "b".
    for (size_t at; out.size() < limit && (at = text.find(separator, start)) != std::string_view::npos;
         start = at + separator.size())
        out.emplace_back(text.substr(start, at - start));
    return out;
}
