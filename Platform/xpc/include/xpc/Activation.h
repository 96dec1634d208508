// Starting a service with its listening socket, by the socket-activation
// convention of service managers (LISTEN_PID, LISTEN_FDS, descriptor 3), so a
// systemd socket unit can start the same program.
#pragma once

#include <string>
#include <vector>

namespace xpc {

// The first descriptor passed to this process (3), made close-on-exec, when
// LISTEN_PID names this process and LISTEN_FDS is at least 1; else -1. The
// LISTEN_* variables are removed either way so children do not see them.
int TakeActivatedSocket();

// Starts argv[0] fully detached: a session of its own, not a child of the
// caller, standard streams on /dev/null, working folder "/", default signal
// handling, and no descriptor but listeningFd, which it receives as
// descriptor 3. Returns true once the start was handed to the system (the
// program may still fail to execute).
bool StartActivatedService(const std::vector<std::string>& argv, int listeningFd, const std::string& socketName);

}  // namespace xpc
