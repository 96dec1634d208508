// Writability test, property-list write and cancel-file write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Longest path the file requests take, in bytes.
constexpr size_t kMaxPathBytes = 255;

// The path as a file-system path; none when longer than kMaxPathBytes or holding a NUL.
std::optional<std::string> ConvertPath(std::string_view path);

// Deletes the file; nothing happens for a path that cannot be converted.
void removeXPCFile(std::string_view path);

// 1 when the calling user can open the absolute path for writing (creating it
// when missing), else 0. Only a file the test itself created is deleted again.
int isFilePathWritable_XPC(std::string_view path);

// The absolute path of a "file:" URL (no host, or "localhost"), unescaped.
std::optional<std::string> FilePathFromURL(std::string_view url);

// Replaces the file of a file URL with data, atomically; true when written.
// An existing file keeps its mode and must be writable; a link or a
// directory in its place is not replaced.
bool writeDictionaryToPlistFile_XPC(std::string_view url, std::string_view data);
