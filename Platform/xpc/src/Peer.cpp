/*
 * Asks the kernel who holds the other end of a socket and compares that process's user and
 * executable with what is expected.
 */
#include "xpc/Peer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace xpc {

PeerCredentials PeerCredentialsOf(int fd) {
    PeerCredentials peer;
    ucred cred{};
    socklen_t size = sizeof cred;
    // On failure the defaults remain, with valid false, which PeerRunsProgram rejects.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred && cred.pid > 0) {
        peer.valid = true;
        peer.pid = cred.pid;
        peer.uid = cred.uid;
        peer.gid = cred.gid;
    }
    return peer;
}

std::string ExecutablePathOf(pid_t pid) {
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    // readlink() cuts long targets silently, so a completely filled buffer counts as unknown.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

bool PeerRunsProgram(const PeerCredentials& peer, const std::string& programPath) {
    if (!peer.valid || peer.uid != geteuid()) return false;
    // The /proc link holds a resolved path, so programPath is resolved as well; realpath()
    // allocates the result, which free() releases.
    std::unique_ptr<char, decltype(&free)> canonical(realpath(programPath.c_str(), nullptr), &free);
    if (!canonical) return false;
    // A replaced or deleted program shows as "<path> (deleted)" and does not match.
    std::string exe = ExecutablePathOf(peer.pid);
    return !exe.empty() && exe == canonical.get();
}

}  // namespace xpc
