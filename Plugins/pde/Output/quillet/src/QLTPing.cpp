/*
 * Runs the system's ping as a child process and reads its output through a pipe, looking for a
 * report of total loss. That finding, a guard on the reading time and the time since the caller's
 * checkStart together decide the result. If the pipe or the child cannot be created, the answer is
 * kQLTNoErr.
 */
#include "quillet/QLTPing.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "quillet/QLTHostText.h"
#include "quillet/QLTLog.h"
#include "quillet/QLTTypes.h"

namespace {

// Measured from the caller's checkStart, not from the start of the ping.
constexpr auto kPingSpan = std::chrono::seconds(5);
// The tool ends itself after its five seconds; this is the guard beyond.
constexpr auto kPingGuard = std::chrono::seconds(15);
constexpr size_t kLineMax = 127;

// Closes whatever is still open on every return path; -1 marks an end that is not open.
struct Pipe {
    int fd[2] = {-1, -1};
    ~Pipe() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
};

// Looks at one line of the tool's output (cut to the system's line size).
bool lineReportsLoss(std::string_view line) {
    line = line.substr(0, kLineMax);
    QLTLog("res : %.*s", static_cast<int>(line.size()), line.data());
    return line.find("100% packet loss") != std::string_view::npos;
}

}  // namespace

int QLTPingHost(const std::string& host, QLTDeadline checkStart) {
    if (!QLTIsSafeHostText(host)) return kQLTUnknownErr;
    Pipe out;
    if (pipe2(out.fd, O_CLOEXEC) != 0) return kQLTNoErr;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The actions run in the order added: the pipe must become descriptor 1 before closefrom shuts
    // everything from 3 up.
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The host is one argument after "--": it can never be read as an option.
    std::vector<std::string> args = {"ping", "-c", "3", "-w", "5", "--", host};
    // Points into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Keeps the tool's messages in English, which the search for "100% packet loss" relies on.
    char lcAll[] = "LC_ALL=C";
    char path[] = "PATH=/usr/bin:/bin";
    char* envp[] = {lcAll, path, nullptr};
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, kQLTPingPath, &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, read would never see the end of the output. Setting -1
    // keeps the destructor from closing it twice.
    close(out.fd[1]);
    out.fd[1] = -1;
    if (spawned != 0) {
        QLTLog("ping could not be started");
        return kQLTNoErr;  // the description request decides
    }

    bool loss = false;
    std::string line;
    QLTDeadline guard = QLTClock::now() + kPingGuard;
    bool overran = false;
    char buffer[512];
    for (;;) {
        // Worked out anew each round, so steady output cannot stretch the total past the guard.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(guard - QLTClock::now()).count();
        if (left <= 0) {
            overran = true;
            break;
        }
        pollfd p{out.fd[0], POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            overran = r == 0;
            break;
        }
        ssize_t n = read(out.fd[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
        size_t lf;
        while ((lf = line.find('\n')) != std::string::npos) {
            // The call stands left of || so that lines after a loss are still logged.
            loss = lineReportsLoss(std::string_view(line).substr(0, lf)) || loss;
            line.erase(0, lf + 1);
        }
        while (line.size() > kLineMax) {  // a long line counts in pieces
            loss = lineReportsLoss(std::string_view(line).substr(0, kLineMax)) || loss;
            line.erase(0, kLineMax);
        }
    }
    // Handles a last line that came without a newline.
    if (!line.empty()) loss = lineReportsLoss(line) || loss;
    // Must precede waitpid, which would otherwise block for as long as the child runs.
    if (overran) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (loss || overran) return kQLTInternetCannotConnect;
    // Two seconds used before the ping plus three for it reach the span, so this fails even
    // without reported loss.
    if (QLTClock::now() - checkStart >= kPingSpan) return kQLTInternetCannotConnect;
    return kQLTNoErr;
}
