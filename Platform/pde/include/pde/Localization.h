// Texts of a bundle's string tables ("Localizable", "Core").
//
// A table is <resources>/<language>.lproj/<table>.strings, a property-list
// dictionary of key and text. The languages tried are those of LC_ALL,
// LC_MESSAGES or LANG ("ja_JP.UTF-8" tries "ja_JP", then "ja"), then "en" and
// "Base", then <resources>/<table>.strings. A key no table holds gives the key.
#pragma once

#include <string>

#include "cf/Value.h"
#include "pde/Session.h"

// New text of key in the session bundle's table; the key itself when missing.
cf::Value ZRCopyLocalizedStringFromTableInBundle(ZRSession session, const cf::Value& key, const char* table,
                                                 const char* comment);

namespace pde {
// A text of the framework itself (its alerts and messages): the bundle's
// "Core" table may replace the built-in English text.
std::string FrameworkText(ZRSession session, const char* key);
}  // namespace pde
