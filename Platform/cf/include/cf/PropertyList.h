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

// The XML form of a value; empty when it cannot be written: a null value, or a
// text holding a control character that XML cannot carry (data values can).
std::string toXml(const Value& v);

// Writes the XML form atomically: a temporary file in the same folder, fsync,
// rename. Never writes through a symbolic link. Returns 0, or -1 on failure.
int writePropertyList(const std::string& path, const Value& v, mode_t mode = 0600);

}  // namespace cf
