// Debug dumps of the client's requests and replies. Off unless the build
// (ZR_QUILLET_DEBUG_DUMPS) or a test turns them on; the values of secret
// elements are masked, and the files go into a private folder, 0600.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* kQLTDebugFolder = "_zrsoap";

// Turns the dumps on or off; folder is relative to the current directory
// unless absolute.
void QLTSetDebugDumps(bool on, const std::string& folder = kQLTDebugFolder);
bool QLTDebugDumpsOn();

// The text with the contents of every Password, TrackPassword, AuthKey and
// EncryptionWord element (with or without a prefix) replaced by "********".
std::string QLTMaskSecrets(std::string_view xml);

// Writes data, masked, to the debug folder under fileName: 0 written, 1 the
// dumps are off, -1 the folder is not private or the write failed.
int mDebugFile(std::string_view data, const std::string& fileName);
