/*
 * Runs a program with pipes on its three standard streams and moves the data in one poll loop, so
 * that neither side blocks for good on a full pipe. The loop ends when both output pipes are
 * closed by all their holders, descendants included, or when the time is up; only then is the
 * program reaped. The file helpers report no errors: a file that cannot be opened reads as empty.
 */
#include "testsupport/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testsupport {

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
    RunResult result;
    int in[2], out[2], err[2];
    // Without close-on-exec the program would keep the write end of its own input and never see it
    // end; the dup2 copies do not carry the flag.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return result;

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        // Skipped here and added below, so a name in both env and unsetEnv ends up set.
        if (options.env.count(name)) continue;
        bool drop = false;
        for (const auto& u : options.unsetEnv) drop = drop || u == name;
        if (!drop) envStrings.push_back(entry);
    }
    for (const auto& [k, v] : options.env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    // These pointers go into the strings, so envStrings must not grow from here on.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (options.inChild) options.inChild();
        // No PATH search: argv[0] must be a path. A failed exec shows up as exit code 127.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Writing to a program that has closed its input now returns an error instead of ending the
    // test process; the setting outlasts this call.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    if (options.input.empty()) close(in[1]), in[1] = -1;
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    if (in[1] >= 0) fcntl(in[1], F_SETFL, O_NONBLOCK);

    time_t deadline = time(nullptr) + options.timeoutSeconds;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        if (outOpen) fds[n++] = {out[0], POLLIN, 0};
        if (errOpen) fds[n++] = {err[0], POLLIN, 0};
        if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
        int left = static_cast<int>(deadline - time(nullptr));
        if (left <= 0) {
            // The negative pid reaches the whole group. Output read so far is kept, and a leader
            // that had already exited keeps its own exit code.
            kill(-pid, SIGKILL);
            break;
        }
        // The one-second cap gets the deadline checked even when the program is silent.
        if (poll(fds, n, 1000) < 0 && errno != EINTR) break;
        char buf[65536];
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == in[1]) {
                ssize_t w = write(in[1], options.input.data() + written, options.input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                // After a partial write, say 4096 of 10000 bytes, the pipe stays open and the next
                // round sends the other 5904.
                if (w < 0 || written == options.input.size()) close(in[1]), in[1] = -1;
                continue;
            }
            ssize_t r = read(fds[i].fd, buf, sizeof buf);
            if (r > 0) {
                (fds[i].fd == out[0] ? result.out : result.err).append(buf, static_cast<size_t>(r));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                if (fds[i].fd == out[0]) outOpen = false;
                else errOpen = false;
            }
        }
    }
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/zrtest_XXXXXX";
    if (mkdtemp(tmpl)) path_ = tmpl;
    chmod(path_.c_str(), 0755);  // cupsd runs filters as another user
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

void writeFile(const std::string& path, const std::string& content, mode_t mode) {
    writeFile(path, content);
    chmod(path.c_str(), mode);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling symlink counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace testsupport
