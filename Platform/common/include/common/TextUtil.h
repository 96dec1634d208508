// Text and number helpers: decimal parsing, the hexadecimal text form of
// encoded values, percent escapes, and version strings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// True when the value begins with "true", "True" or "TRUE": how a boolean
// job option reads, in the filter and in the dialogs alike.
bool bIsTrueValue(const char* value);

// Decimal value of the leading digits ("12ab" 12, "-7" -7, "3-4" 3, "x1" 0).
int str2num(const char* text);

// Each byte as two uppercase hexadecimal digits and a NUL; returns 2n.
// dst holds at least 2n + 1 bytes.
int ZRCStringEncode(const void* src, char* dst, long n);
// length / 2 bytes and a NUL; returns the byte count (0 for an odd length).
// Only uppercase hexadecimal round-trips: the text is not validated.
int ZRCStringDecode(const char* hex, void* dst, long length);

// -1, 0 or 1 as a is lower than, equal to or higher than b (three dotted
// components, a missing one counting as 0); 0 when either is null.
int CompareVersionStr(const char* a, const char* b);

// Every percent escape replaced by its byte; none for a broken escape, an
// escaped NUL or a result that is not UTF-8.
std::optional<std::string> PercentUnescape(std::string_view text);
