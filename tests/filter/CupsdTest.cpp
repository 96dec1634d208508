// The driver behind a real CUPS scheduler: a private cupsd with its own
// ServerRoot and a queue made from the driver's PPD prints to a file, which
// Ghostscript then reads as the device would.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FilterRun.h"
#include "GsSheets.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace fs = std::filesystem;
using Sheets = std::vector<std::string>;

namespace {

const std::string kPlist = std::string(ZR_FILTER_CUSTOMIZE_DIR) + "/FilterCustomize.plist";

// cupsd runs filters as this user.
struct FilterUser {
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
        return testsupport::run({"/usr/bin/setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                 "--clear-groups", "/usr/bin/test", check, path})
                   .exitCode == 0;
    }
};

class PrivateScheduler {
public:
    PrivateScheduler() = default;
    ~PrivateScheduler() { stop(); }
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    std::string socket() const { return dir_.file("cups.sock"); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string errorLog() const { return testsupport::readFile(dir_.file("log/error_log")); }

    // Lays out the scheduler's folders and starts it; false with the reason when it cannot run.
    bool start(std::string* why) {
        for (const char* sub : {"conf", "serverbin/filter", "spool/tmp", "cache", "state", "log"})
            fs::create_directories(dir_.file(sub));
        // ServerBin: the system's programs, and the system's filters plus ours.
        for (const auto& e : fs::directory_iterator("/usr/lib/cups")) {
            if (e.path().filename() == "filter") continue;
            fs::create_symlink(e.path(), dir_.file("serverbin/" + e.path().filename().string()));
        }
        for (const auto& e : fs::directory_iterator("/usr/lib/cups/filter"))
            fs::create_symlink(e.path(), dir_.file("serverbin/filter/" + e.path().filename().string()));
        const std::string filter = dir_.file("serverbin/filter/psToZRNoxPS");
        fs::copy_file(filterrun::kFilter, filter);
        chmod(filter.c_str(), 0755);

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
        if (!reachRulesForFilterUser(&argv, why)) return false;

        pid_ = fork();
        if (pid_ < 0) {
            *why = "fork failed";
            return false;
        }
        if (pid_ == 0) {
            setpgid(0, 0);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        // Ready when its socket answers.
        for (int i = 0; i < 600; ++i) {
            if (lpstat({"-r"}).out.find("is running") != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                *why = "cupsd exited at start:\n" + errorLog();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        *why = "cupsd did not answer on " + socket();
        return false;
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    testsupport::RunResult client(const std::string& program, std::vector<std::string> args) const {
        args.insert(args.begin(), program);
        testsupport::RunOptions ro;
        ro.env["CUPS_SERVER"] = socket();
        return testsupport::run(args, ro);
    }
    testsupport::RunResult lpstat(std::vector<std::string> args) const { return client("/usr/bin/lpstat", args); }

    // A queue of the driver's PPD that writes into its own file.
    bool addQueue(const std::string& name, std::string* why) {
        testsupport::RunResult r = client("/usr/sbin/lpadmin", {"-p", name, "-E", "-v", "file:" + file(name + ".prn"),
                                                                "-P", filterrun::kPpd});
        if (r.exitCode != 0) *why = r.err;
        return r.exitCode == 0;
    }

    // Prints and waits until the job is done; the job's id, or "" on failure.
    std::string print(const std::string& queue, const std::vector<std::string>& options, const std::string& path) {
        std::vector<std::string> args = {"-d", queue};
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
        id = id.substr(0, id.find(' '));
        for (int i = 0; i < 1200; ++i) {
            if (lpstat({"-W", "completed", "-o", queue}).out.find(id + " ") != std::string::npos) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }

private:
    // The filter reads its rules at the installation's fixed path. When the
    // build tree lies under a folder the filter's user may not enter (a home
    // folder of root, say), cupsd runs in a mount namespace of its own in which
    // a mirror of the rules' folders stands over that folder.
    bool reachRulesForFilterUser(std::vector<std::string>* argv, std::string* why) {
        FilterUser lp;
        if (lp.can("-r", kPlist)) return true;
        fs::path blocked;
        for (fs::path p = "/"; const auto& part : fs::path(kPlist).parent_path().relative_path()) {
            p /= part;
            if (!lp.can("-x", p.string())) {
                blocked = p;
                break;
            }
        }
        if (blocked.empty()) blocked = fs::path(kPlist).parent_path();
        const fs::path mirror = dir_.file("mirror");
        const fs::path inside = mirror / fs::path(kPlist).parent_path().lexically_relative(blocked);
        fs::create_directories(inside);
        fs::copy_file(kPlist, inside / "FilterCustomize.plist");
        for (fs::path p = inside;; p = p.parent_path()) {
            chmod(p.c_str(), 0755);
            if (p == mirror) break;
        }
        chmod((inside / "FilterCustomize.plist").c_str(), 0644);
        if (testsupport::run({"/usr/bin/unshare", "-m", "/bin/true"}).exitCode != 0) {
            *why = "the rules at " + kPlist + " are not readable by the user lp, and no mount namespace can be made";
            return false;
        }
        // sh -c SCRIPT sh MIRROR BLOCKED cupsd ...: the scheduler's command line follows the two folders.
        std::vector<std::string> wrapped = {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                                            "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"", "sh",
                                            mirror.string(), blocked.string()};
        wrapped.insert(wrapped.end(), argv->begin(), argv->end());
        *argv = wrapped;
        return true;
    }

    testsupport::TempDir dir_;
    pid_t pid_ = -1;
};

class Cupsd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(scheduler.start(&why)) << why;
    }
    // The job through the queue, as Ghostscript reads the file it wrote.
    gssheets::Rendering printed(const std::string& queue, const std::vector<std::string>& options,
                                std::string* stream = nullptr) {
        std::string why;
        EXPECT_TRUE(scheduler.addQueue(queue, &why)) << why;
        std::string id = scheduler.print(queue, options, filterrun::fixturePath("sample.ps"));
        EXPECT_NE(id, "") << scheduler.errorLog();
        std::string out = testsupport::readFile(scheduler.file(queue + ".prn"));
        EXPECT_NE(scheduler.errorLog().find("[Job " + id.substr(id.rfind('-') + 1) + "] Job completed."),
                  std::string::npos)
            << scheduler.errorLog();
        if (stream) *stream = out;
        gssheets::Rendering r = gssheets::render(out, scheduler.file(""));
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    PrivateScheduler scheduler;
};

}  // namespace

TEST_F(Cupsd, CoverJobComesOutWithItsCoversFromTheirTrays) {
    std::string stream;
    gssheets::Rendering r =
        printed("covers",
                {"FrontCoverPage=True", "FrontCoverOption=PrintedSingle", "FrontCoverTray=Tray3", "BackCoverPage=True",
                 "BackCoverOption=BlankPrinter", "BackCoverTray=Tray4", "ZRInputSlot=Tray2", "OutputMethod=Print"},
                &stream);
    // The filter, running as lp, read its rules: the header carries the rule line.
    EXPECT_EQ(stream.rfind(filterrun::header("@PJL SET HOLD = OFF\n"), 0), 0u) << stream.substr(0, 200);
    EXPECT_EQ(stream.substr(stream.size() - filterrun::endOfJob().size()), filterrun::endOfJob());
    EXPECT_EQ(gssheets::summary(r), (Sheets{"1:Page one", "0:Page two", "0:Page three", "2:-"}));
    ASSERT_EQ(r.sheets.size(), 4u);
    EXPECT_EQ(r.sheets[0].mediaType, "(plain)");
    EXPECT_EQ(r.sheets[1].mediaType, "(Plain)");
}

TEST_F(Cupsd, InterleaveJobPutsASheetAfterEveryTransparency) {
    gssheets::Rendering r = printed("interleave", {"MediaType=Transparency", "OHPInterleave=True",
                                                   "OHPInterOption=BlankPrinter", "OHPOpTray=Tray5", "ZRInputSlot=Tray1"});
    EXPECT_EQ(gssheets::summary(r), (Sheets{"3:Page one", "38:-", "3:Page two", "38:-", "3:Page three", "38:-"}));
    ASSERT_EQ(r.sheets.size(), 6u);
    for (size_t i = 0; i < r.sheets.size(); ++i)
        EXPECT_EQ(r.sheets[i].mediaType, i % 2 ? "(plain)" : "(Transparency)") << i;
}
