// Reading the marked-up argument strings of the service's requests.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MarkedFields {
    // One entry per marker: the text before it, none when the marker is missing.
    std::vector<std::optional<std::string>> fields;
    // The text after the last marker; none when that marker is missing.
    std::optional<std::string> rest;
};

// Each marker is looked for after the end of the last one found, so a field
// is the text between the previous marker and its own.
MarkedFields SplitMarkedFields(std::string_view text, std::initializer_list<std::string_view> markers);

// The texts of text that each end with separator, at most limit of them; a
// remainder without its separator is not one.
std::vector<std::string> SplitTerminated(std::string_view text, std::string_view separator, size_t limit);

// Runs a request; anything it throws answers "FALSE", so nothing leaves the module.
template <class Request>
std::string ReplyOrFalse(Request&& request) noexcept {
    try {
        return request();
    } catch (...) {
        return "FALSE";
    }
}
