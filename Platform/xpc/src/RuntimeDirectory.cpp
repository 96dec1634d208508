/*
 * Chooses a folder that only the current user can enter and derives the service's socket path from
 * it. The environment's folder is tried first, then one under /tmp that is created on demand; both
 * must pass the same check of type, owner and mode.
 */
#include "xpc/RuntimeDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace xpc {

namespace {

// The mask includes the set-id and sticky bits, so a folder with mode 01700 is refused.
bool isPrivate(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0700;
}

// Creates the fallback folder; one that we made gets mode 0700 whatever the umask.
bool makePrivateDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0) return errno == EEXIST && IsPrivateDirectory(path);
    // Owner check and mode change go through one descriptor, so both act on the same folder even
    // if the path is replaced meanwhile.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && fchmod(fd, 0700) == 0;
    close(fd);
    return ok && IsPrivateDirectory(path);
}

}  // namespace

bool IsPrivateDirectory(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && isPrivate(st);
}

std::optional<std::string> RuntimeDirectoryFor(const std::string& serviceName, const char* xdgRuntimeDir,
                                               const std::string& fallbackParent) {
    if (xdgRuntimeDir && xdgRuntimeDir[0] == '/' && IsPrivateDirectory(xdgRuntimeDir))
        return std::string(xdgRuntimeDir);
    std::string fallback = fallbackParent + "/" + serviceName + "-" + std::to_string(geteuid());
    if (makePrivateDirectory(fallback)) return fallback;
    return std::nullopt;
}

std::optional<std::string> RuntimeDirectory(const std::string& serviceName) {
    return RuntimeDirectoryFor(serviceName, std::getenv("XDG_RUNTIME_DIR"), "/tmp");
}

std::optional<std::string> ServiceSocketPath(const std::string& serviceName) {
    auto dir = RuntimeDirectory(serviceName);
    if (!dir) return std::nullopt;
    return *dir + "/" + serviceName;
}

}  // namespace xpc
