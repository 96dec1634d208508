// Where a per-user service keeps its socket.
#pragma once

#include <optional>
#include <string>

namespace xpc {

// True when path itself (not followed through a symbolic link) is a folder
// owned by the effective user with mode 0700.
bool IsPrivateDirectory(const std::string& path);

// xdgRuntimeDir when it is an absolute private folder, else the folder
// "<fallbackParent>/<serviceName>-<uid>", created when missing and checked the
// same way. None when neither is private.
std::optional<std::string> RuntimeDirectoryFor(const std::string& serviceName, const char* xdgRuntimeDir,
                                               const std::string& fallbackParent);

// The same for this process: $XDG_RUNTIME_DIR, else a folder under /tmp.
std::optional<std::string> RuntimeDirectory(const std::string& serviceName);

// The socket path of the named service (its name inside the runtime folder).
std::optional<std::string> ServiceSocketPath(const std::string& serviceName);

}  // namespace xpc
