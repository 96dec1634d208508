/*
 * Starts test peers as process groups and keeps each group's leader unreaped until the last signal
 * has gone out, so the group id cannot be reused in between. The agent starters write their files
 * into the caller's folder, then hand the command to the same spawning code. Waits poll a
 * condition up to a bound instead of blocking.
 */
#include "testsupport/Peers.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Actions run in the order added, so descriptor 1 is already the output file when stderr is
    // copied from it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid the group id, which stop() needs for killpg.
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawnp(&pid_, args[0], &actions, &attr, args.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
}

// Exited or not, without reaping: while the leader is a zombie its pid still
// names the group, so the group can be signalled safely.
bool ChildProcess::running() {
    if (pid_ <= 0) return false;
    // Zeroed because a child that is still running gives success with si_pid 0 under WNOHANG.
    siginfo_t info{};
    return waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    // Helpers the child started (a sleeping pass script) are in its group and go too.
    killpg(pid_, SIGTERM);
    WaitFor([this] { return !running(); }, std::chrono::seconds(5));
    // Ends group members that outlived the leader or ignored SIGTERM; it must come before waitpid,
    // which frees the pid.
    killpg(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int RunInChild(const std::function<int()>& fn) {
    const pid_t pid = fork();
    // _exit skips the exit handlers and stdio buffers copied from the parent. Only the low 8 bits
    // come back, so 256 reads as 0.
    if (pid == 0) _exit(fn());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

ChildProcess* StartSnmpAgent(const TempDir& dir, const std::string& passCases, const std::string& config,
                             const std::string& addresses) {
    testsupport::writeFile(dir.file("pass.sh"),
              "#!/bin/sh\n"
              "[ \"$1\" = \"-g\" ] || exit 0\n"
              "A=.1.3.6.1.4.1.99999.2\n"
              "case \"$2\" in\n" +
                  passCases + "esac\n",
              0755);
    // A non-empty config must end in a newline, or the pass line joins its last line.
    return StartSnmpAgentWithConfig(dir, config + "pass .1.3.6.1.4.1.99999.2 " + dir.file("pass.sh") + "\n",
                                    addresses);
}

ChildProcess* StartSnmpAgentWithConfig(const TempDir& dir, const std::string& config, const std::string& addresses) {
    testsupport::writeFile(dir.file("snmpd.conf"), config);
    setenv("MIBS", "", 1);
    setenv("MIBDIRS", "/nonexistent", 1);
    // Away from the configuration: the agent saves its state as "snmpd.conf" there.
    setenv("SNMP_PERSISTENT_DIR", dir.file("state").c_str(), 1);
    // The caller owns the result, which is non-null even if the spawn failed. -f keeps the agent
    // in the foreground, so pid() is the agent itself.
    return new ChildProcess({"snmpd", "-f", "-Lf", dir.file("snmpd.log"), "-C", "-c", dir.file("snmpd.conf"), "-p",
                             dir.file("snmpd.pid"), "-I", "-smux", addresses},
                            dir.file("snmpd.out"));
}
