// Who is at the other end of a local socket.
#pragma once

#include <sys/types.h>

#include <string>

namespace xpc {

struct PeerCredentials {
    bool valid = false;
    pid_t pid = -1;
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
};

// SO_PEERCRED of a connected Unix socket: for the side that connected, the
// process that called connect(); for the listening side, the one that called
// listen().
PeerCredentials PeerCredentialsOf(int fd);

// The executable a process runs (/proc/<pid>/exe); empty when unknown.
std::string ExecutablePathOf(pid_t pid);

// True when the peer runs as the effective user of this process and executes
// the program at programPath (compared after resolving symbolic links).
bool PeerRunsProgram(const PeerCredentials& peer, const std::string& programPath);

}  // namespace xpc
