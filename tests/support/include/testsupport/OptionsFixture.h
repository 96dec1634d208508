// Job options parsed as CUPS hands them to the filter.
#pragma once

#include <cups/cups.h>

#include <string>

// Parses the text into a CUPS option array that the object owns: the pointer from options() is
// good only during its lifetime, and a copy would free the array twice.
class ParsedOptions {
public:
    explicit ParsedOptions(const std::string& text) { count_ = cupsParseOptions(text.c_str(), 0, &options_); }
    ~ParsedOptions() { cupsFreeOptions(count_, options_); }
    ParsedOptions(const ParsedOptions&) = delete;
    ParsedOptions& operator=(const ParsedOptions&) = delete;
    int count() const { return count_; }
    cups_option_t* options() const { return options_; }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};
