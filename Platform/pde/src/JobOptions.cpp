/*
 * Turns a settings dictionary into one line of name=value options, and such a line back into a
 * dictionary through the CUPS parser. Types do not survive the trip: a boolean true comes back as
 * the text "true".
 */
#include "pde/JobOptions.h"

#include <cups/cups.h>

namespace pde {

namespace {

// Taking unsigned char lets bytes from 0x80 up, as in UTF-8 names, pass the test against space.
bool isNameCharacter(unsigned char c) {
    return c > 0x20 && c != 0x7F && c != '=' && c != '"' && c != '\'' && c != '\\' && c != '{' && c != '}';
}

bool needsQuotes(const std::string& value) {
    if (value.empty()) return true;
    for (unsigned char c : value) {
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '{' || c == '}') return true;
    }
    return false;
}

// Inside single quotes only the quote and the backslash need escaping: it's becomes 'it\'s'.
std::string quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

}  // namespace

std::string FormatJobOptions(const cf::Value& settings, int* skipped) {
    int dropped = 0;
    std::string out;
    if (const cf::Dictionary* d = settings.asDictionary()) {
        for (const auto& [key, value] : *d) {
            // Values that are not text, boolean or number are passed over without being counted in
            // skipped.
            std::string text;
            if (const std::string* s = value.is(cf::Type::String) ? value.asString() : nullptr) text = *s;
            else if (auto b = value.asBoolean()) text = *b ? "true" : "false";
            else if (value.is(cf::Type::Number) && !value.isRealNumber()) text = std::to_string(*value.asInteger());
            else if (value.is(cf::Type::Number)) text = std::to_string(*value.asReal());
            else continue;
            bool nameOK = !key.empty();
            for (unsigned char c : key) nameOK = nameOK && isNameCharacter(c);
            // A NUL would cut the line short in ParseJobOptions, which hands it over as a C
            // string.
            if (!nameOK || text.find('\0') != std::string::npos) {
                ++dropped;
                continue;
            }
            if (!out.empty()) out += ' ';
            out += key + "=" + (needsQuotes(text) ? quoted(text) : text);
        }
    }
    if (skipped) *skipped = dropped;
    return out;
}

cf::Value ParseJobOptions(const std::string& text) {
    cups_option_t* options = nullptr;
    int n = cupsParseOptions(text.c_str(), 0, &options);
    cf::Dictionary d;
    for (int i = 0; i < n; ++i) d[options[i].name] = cf::Value::string(options[i].value ? options[i].value : "");
    // The dictionary holds its own copies by now, so the parser's array can go.
    cupsFreeOptions(n, options);
    return cf::Value::dictionary(std::move(d));
}

}  // namespace pde
