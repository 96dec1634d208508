/*
 * Runs a separate cupsd inside a temporary folder and drives it with the ordinary CUPS command
 * line clients. start() lays out the folders and both configuration files, lets
 * reachRulesForFilterUser() wrap the command line where needed, then forks and polls with lpstat
 * until the scheduler answers. Queues and jobs go through client(), which points CUPS_SERVER at
 * the private socket, so they need a start() that returned true. pid_ is shared by start() and
 * stop(), and goes back to -1 once the process has been reaped.
 */
#include "CupsdHarness.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "FilterRun.h"
#include "zr_paths.h"

namespace fs = std::filesystem;

namespace cupsdharness {

namespace {

const std::string kPlist = std::string(ZR_FILTER_CUSTOMIZE_DIR) + "/FilterCustomize.plist";

// cupsd runs filters as this user.
struct FilterUser {
    // These ids hold only when the system has no user named lp.
    uid_t uid = 7;
    gid_t gid = 7;
    FilterUser() {
        if (passwd* pw = getpwnam("lp")) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
        }
    }
    // Whether the user passes test(1)'s check (-r, -x) on path.
    bool can(const char* check, const std::string& path) const {
        // The kernel answers for that user here, folders on the way included. Without
        // --clear-groups the caller's supplementary groups could grant access that the filter will
        // not have. A setpriv that cannot switch ids also counts as "cannot".
        return testsupport::run({"/usr/bin/setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                 "--clear-groups", "/usr/bin/test", check, path})
                   .exitCode == 0;
    }
};

}  // namespace

bool PrivateScheduler::start(std::string* why) {
    // "serverbin/filter" is a real folder, made before the links, so that the driver's filter can
    // be put in beside the system's.
    for (const char* sub : {"conf", "serverbin/filter", "spool/tmp", "cache", "state", "log"})
        fs::create_directories(dir_.file(sub));
    // ServerBin: the system's programs, and the system's filters plus ours.
    for (const auto& e : fs::directory_iterator("/usr/lib/cups")) {
        // The name is already taken by the folder made above, and create_symlink would throw.
        if (e.path().filename() == "filter") continue;
        fs::create_symlink(e.path(), dir_.file("serverbin/" + e.path().filename().string()));
    }
    for (const auto& e : fs::directory_iterator("/usr/lib/cups/filter"))
        fs::create_symlink(e.path(), dir_.file("serverbin/filter/" + e.path().filename().string()));
    const std::string filter = dir_.file("serverbin/filter/psToZRNoxPS");
    fs::copy_file(filterrun::kFilter, filter);
    chmod(filter.c_str(), 0755);

    // FileDevice Yes permits the file: device addresses that addQueue() gives to lpadmin.
    testsupport::writeFile(dir_.file("conf/cups-files.conf"),
                           "ServerRoot " + dir_.file("conf") + "\nServerBin " + dir_.file("serverbin") +
                               "\nRequestRoot " + dir_.file("spool") + "\nTempDir " + dir_.file("spool/tmp") +
                               "\nCacheDir " + dir_.file("cache") + "\nStateDir " + dir_.file("state") +
                               "\nAccessLog " + dir_.file("log/access_log") + "\nErrorLog " +
                               dir_.file("log/error_log") + "\nPageLog " + dir_.file("log/page_log") +
                               "\nDataDir /usr/share/cups\nFileDevice Yes\nSystemGroup root\n");
    testsupport::writeFile(dir_.file("conf/cupsd.conf"),
                           "Listen " + socket() +
                               "\nWebInterface No\nDefaultAuthType None\nLogLevel debug\nBrowsing No\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");

    std::vector<std::string> argv = {"/usr/sbin/cupsd", "-f", "-c", dir_.file("conf/cupsd.conf"), "-s",
                                     dir_.file("conf/cups-files.conf")};
    // This comes before the fork because it may replace argv, which the child then executes.
    if (!reachRulesForFilterUser(&argv, why)) return false;

    pid_ = fork();
    if (pid_ < 0) {
        *why = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        // In a process group of its own the scheduler does not get the signals a terminal sends to
        // the test, such as Ctrl-C.
        setpgid(0, 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv failed. _exit skips the exit handlers and destructors the child
        // inherited from the test process.
        _exit(127);
    }
    // Ready when its socket answers.
    for (int i = 0; i < 600; ++i) {
        // 600 tries with pauses of 100 ms give the scheduler at least a minute.
        if (lpstat({"-r"}).out.find("is running") != std::string::npos) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The process is reaped, so its id may be given to another one; -1 keeps stop() from
            // signalling that.
            pid_ = -1;
            *why = "cupsd exited at start:\n" + errorLog();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    *why = "cupsd did not answer on " + socket();
    // pid_ stays set after a timeout, so stop() still ends the process.
    return false;
}

void PrivateScheduler::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // If the loop reaped the process, waitpid now returns -1, not 0. SIGKILL therefore goes only
    // to a scheduler still running some ten seconds after SIGTERM.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

testsupport::RunResult PrivateScheduler::client(const std::string& program, std::vector<std::string> args) const {
    args.insert(args.begin(), program);
    testsupport::RunOptions ro;
    ro.env["CUPS_SERVER"] = socket();
    return testsupport::run(args, ro);
}

bool PrivateScheduler::addQueue(const std::string& name, std::string* why) {
    // -E after -p enables the queue and lets it accept jobs.
    testsupport::RunResult r = client("/usr/sbin/lpadmin", {"-p", name, "-E", "-v", "file:" + file(name + ".prn"),
                                                            "-P", filterrun::kPpd});
    if (r.exitCode != 0) *why = r.err;
    return r.exitCode == 0;
}

std::string PrivateScheduler::print(const std::string& queue, const std::vector<std::string>& options,
                                   const std::string& path, const std::string& title) {
    std::string id = submit(queue, options, path, title);
    if (id.empty()) return "";
    for (int i = 0; i < 1200; ++i) {
        // The space keeps "ipp-1" from matching "ipp-12". CUPS lists aborted and cancelled jobs as
        // completed too, so an id returned here does not prove that the filter succeeded.
        if (lpstat({"-W", "completed", "-o", queue}).out.find(id + " ") != std::string::npos) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

std::string PrivateScheduler::submit(const std::string& queue, const std::vector<std::string>& options,
                                     const std::string& path, const std::string& title) {
    std::vector<std::string> args = {"-d", queue};
    if (!title.empty()) args.insert(args.end(), {"-t", title});
    for (const auto& o : options) {
        args.push_back("-o");
        args.push_back(o);
    }
    args.push_back(path);
    testsupport::RunResult r = client("/usr/bin/lp", args);
    const std::string prefix = "request id is ";
    size_t at = r.out.find(prefix);
    if (r.exitCode != 0 || at == std::string::npos) return "";
    std::string id = r.out.substr(at + prefix.size());
    // "request id is ipp-12 (1 file(s))" gives "ipp-12".
    return id.substr(0, id.find(' '));
}

// The filter reads its rules at the installation's fixed path. When the
// build tree lies under a folder the filter's user may not enter (a home
// folder of root, say), cupsd runs in a mount namespace of its own in which
// a mirror of the rules' folders stands over that folder.
bool PrivateScheduler::reachRulesForFilterUser(std::vector<std::string>* argv, std::string* why) {
    FilterUser lp;
    if (lp.can("-r", kPlist)) return true;
    fs::path blocked;
    // Walks down from the root to the first folder the user cannot enter. Covering a deeper one
    // would not help, as the user could not get that far.
    for (fs::path p = "/"; const auto& part : fs::path(kPlist).parent_path().relative_path()) {
        p /= part;
        if (!lp.can("-x", p.string())) {
            blocked = p;
            break;
        }
    }
    // Every folder can be entered but the file cannot be read, so its own folder is covered.
    if (blocked.empty()) blocked = fs::path(kPlist).parent_path();
    const fs::path mirror = dir_.file("mirror");
    // With /root blocked and the rules in /root/build/rules, this is mirror/build/rules, which the
    // mount makes visible at the original path.
    const fs::path inside = mirror / fs::path(kPlist).parent_path().lexically_relative(blocked);
    fs::create_directories(inside);
    fs::copy_file(kPlist, inside / "FilterCustomize.plist");
    // Opens each level whatever the umask. It can end at mirror because the user arrives through
    // the mount point, not through dir_.
    for (fs::path p = inside;; p = p.parent_path()) {
        chmod(p.c_str(), 0755);
        if (p == mirror) break;
    }
    chmod((inside / "FilterCustomize.plist").c_str(), 0644);
    // A trial run, so that a missing privilege is reported here and not as a scheduler that exits
    // at start.
    if (testsupport::run({"/usr/bin/unshare", "-m", "/bin/true"}).exitCode != 0) {
        *why = "the rules at " + kPlist + " are not readable by the user lp, and no mount namespace can be made";
        return false;
    }
    // sh -c SCRIPT sh MIRROR BLOCKED cupsd ...: the scheduler's command line follows the two folders.
    std::vector<std::string> wrapped = {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                                        "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"", "sh",
                                        mirror.string(), blocked.string()};
    // unshare, sh and cupsd follow one another by exec in the same process, so pid_ is the
    // scheduler's own id. Private propagation keeps the mount out of the rest of the system.
    wrapped.insert(wrapped.end(), argv->begin(), argv->end());
    *argv = wrapped;
    return true;
}

}  // namespace cupsdharness
