// Property-list files: XML or binary in, XML out.
#pragma once

#include <string>
#include <sys/types.h>

#include "cf/Value.h"

namespace cf {

// Parses XML or binary property-list bytes; the null value when they are not one.
Value parsePropertyList(const void* bytes, size_t length);

// Reads a property-list file; the null value for a missing, unreadable or
// broken file, or one that is not a regular file.
Value readPropertyList(const std::string& path);
// The same, but a symbolic link in place of the file counts as missing.
Value readPropertyListNoFollow(const std::string& path);
Value readPropertyListAt(const std::string& path, bool noFollow);

// Same, but only a dictionary counts: anything else gives the null value.
Value readDictionary(const std::string& path);

// True when an XML property list can carry the text: valid UTF-8 without
// a NUL, a control character other than tab, LF and CR, U+FFFE or U+FFFF.
bool isXmlText(const std::string& text);

// The XML form of a value; empty when it cannot be written: a null value, or a
// text (or key) that isXmlText refuses (data values can hold any bytes).
std::string toXml(const Value& v);

// Writes the XML form atomically: a temporary file in the same folder, fsync,
// rename. Never writes through a symbolic link. Returns 0, or -1 on failure.
int writePropertyList(const std::string& path, const Value& v, mode_t mode = 0600);

}  // namespace cf
