// Job options in the form cupsParseOptions reads: name=value pairs
// separated by blanks, values quoted where they hold blanks, quotes,
// backslashes or braces.
#pragma once

#include <string>

#include "cf/Value.h"

namespace pde {

// The text of a settings dictionary: its string, number and boolean values
// in key order ("true"/"false" for booleans). Keys that cupsParseOptions
// could not read back (empty, or holding blanks, "=", quotes or control
// characters) are left out and counted in *skipped.
std::string FormatJobOptions(const cf::Value& settings, int* skipped = nullptr);

// The dictionary of string values cupsParseOptions makes of the text.
cf::Value ParseJobOptions(const std::string& text);

}  // namespace pde
