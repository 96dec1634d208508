/*
 * Hands a listening Unix socket to a new service process through environment variables and a fixed
 * descriptor number. StartActivatedService prepares argv and envp, then forks; the child runs
 * execDetached, which forks again, places the socket at descriptor 3 and executes the program. In
 * the started program, TakeActivatedSocket checks that the variables name its own process and
 * returns the descriptor, or -1.
 */
#include "xpc/Activation.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace xpc {

namespace {

constexpr int kFirstPassedFd = 3;

bool isListeningUnixStream(int fd) {
    int value = 0;
    socklen_t size = sizeof value;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &value, &size) != 0 || !value) return false;
    size = sizeof value;
    if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &value, &size) != 0 || value != AF_UNIX) return false;
    size = sizeof value;
    return getsockopt(fd, SOL_SOCKET, SO_TYPE, &value, &size) == 0 && value == SOCK_STREAM;
}

bool isActivationVariable(std::string_view entry) {
    return entry.starts_with("LISTEN_PID=") || entry.starts_with("LISTEN_FDS=") || entry.starts_with("LISTEN_FDNAMES=");
}

// Decimal digits of a positive number, written without allocating (the
// child of fork() may only make async-signal-safe calls).
void writeDecimal(char* out, long value) {
    // Digits come out lowest first and are then copied in reverse: 407 is stored as 7, 0, 4 and
    // written as "407".
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 23);
    while (n > 0) *out++ = digits[--n];
    *out = '\0';
}

// Runs in the child of fork(): detach, leave only the socket, and execute.
[[noreturn]] void execDetached(char* const* argv, char* const* envp, char* pidDigits, int listeningFd) {
    if (setsid() < 0) _exit(1);
    pid_t grandchild = fork();
    // The middle process exits at once, which ends the starter's waitpid(); the grandchild goes on
    // in the new session without being its leader.
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);

    // Copied to 10 or above first, because listeningFd may itself be 0, 1 or 2 and would be
    // overwritten by the dup2() calls. The copy that dup2() makes at 3 has no close-on-exec flag,
    // so it survives execve().
    int socketFd = fcntl(listeningFd, F_DUPFD, 10);
    int null = open("/dev/null", O_RDWR);
    if (socketFd < 0 || null < 0) _exit(127);
    if (dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || dup2(socketFd, kFirstPassedFd) < 0) _exit(127);
    close_range(kFirstPassedFd + 1, ~0U, 0);

    // A blocked mask and ignored signals are inherited through execve(), so both are reset here.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    if (chdir("/") != 0) _exit(127);

    // Only this process knows the pid the service will have, since execve() keeps it. The digits
    // go straight into the string that envp already points to.
    writeDecimal(pidDigits, static_cast<long>(getpid()));
    execve(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

int TakeActivatedSocket() {
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    bool mine = pid && fds && std::strtol(pid, nullptr, 10) == static_cast<long>(getpid());
    long count = mine ? std::strtol(fds, nullptr, 10) : 0;
    // Removed even when they were meant for another process, so that programs started from here do
    // not inherit them.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    if (count < 1 || count > 64) return -1;
    for (long i = 0; i < count; ++i) fcntl(kFirstPassedFd + static_cast<int>(i), F_SETFD, FD_CLOEXEC);
    return isListeningUnixStream(kFirstPassedFd) ? kFirstPassedFd : -1;
}

bool StartActivatedService(const std::vector<std::string>& argv, int listeningFd, const std::string& socketName) {
    if (argv.empty() || listeningFd < 0) return false;

    // Everything the child needs is made before fork().
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (!isActivationVariable(*e)) env.emplace_back(*e);
    env.emplace_back("LISTEN_FDS=1");
    env.emplace_back("LISTEN_FDNAMES=" + socketName);
    // Reserves 24 bytes for the pid: writeDecimal fills at most 23 digits and the terminator.
    std::string pidEntry = "LISTEN_PID=" + std::string(24, '\0');
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, as a growing vector moves its strings.
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(pidEntry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);
    char* pidDigits = pidEntry.data() + std::strlen("LISTEN_PID=");

    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) execDetached(argp.data(), envp.data(), pidDigits, listeningFd);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    // Success means that the second fork worked; a failing execve() happens later and is not seen
    // here.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace xpc
