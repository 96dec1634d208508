// How the built filter ends a job that is cancelled, whose output closes, or
// whose input or spool files fail: never with a spool file left behind,
// always with exit 1 and one "ERROR:" line where it fails.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FilterRun.h"
#include "testsupport/Process.h"

using filterrun::kFilter;
using filterrun::kPpd;
using testsupport::RunResult;
using testsupport::TempDir;

namespace {

const std::string kBooklet = "ZRDuplex=BookletR";

// A job of three pages, each padded with comment lines to about `bytes`.
std::string pagesJob(size_t bytes) {
    std::string job = "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n";
    for (int p = 1; p <= 3; ++p) {
        job += "%%Page: " + std::to_string(p) + " " + std::to_string(p) + "\n";
        for (size_t n = 0; n < bytes; n += 100) job += "%" + std::string(98, 'a' + p) + "\n";
        job += "showpage\n";
    }
    return job + "%%EOF\n";
}

class JobFailure : public ::testing::Test {
protected:
    std::vector<std::string> spoolFiles() const { return filterrun::filesIn(spool.path()); }
    testsupport::RunOptions options(const std::string& job) const {
        testsupport::RunOptions ro;
        ro.env["PPD"] = kPpd;
        ro.env["TMPDIR"] = spool.path();
        ro.input = job;
        return ro;
    }
    static void expectOneErrorLine(const RunResult& r, const std::string& line = "") {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (!line.empty()) {
            EXPECT_EQ(r.err, line + "\n");
        }
    }
    TempDir spool;
};

}  // namespace

TEST_F(JobFailure, ACancelledOrHungUpJobRemovesItsSpoolFileAndExitsNonZero) {
    // cupsd cancels with SIGTERM; a closed terminal or Ctrl-C end a filter run by hand.
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signo));
        int in[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        const std::string ppd = "PPD=" + kPpd, tmp = "TMPDIR=" + spool.path();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            putenv(const_cast<char*>(ppd.c_str()));
            putenv(const_cast<char*>(tmp.c_str()));
            execl(kFilter.c_str(), kFilter.c_str(), "1", "", "", "1",
                  "OutputMethod=Secure SecureName=4A6F62 SecureKey=31323334 ZRDuplex=BookletR", nullptr);
            _exit(127);
        }
        close(in[0]);
        // The job's start, then the job ends while it waits for more.
        const std::string start = "%!PS-Adobe-3.0\n%%Page: 1 1\nshowpage\n";
        ASSERT_EQ(write(in[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
        for (int i = 0; i < 400 && spoolFiles().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(spoolFiles().size(), 1u);
        kill(pid, signo);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(in[1]);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_TRUE(spoolFiles().empty());
    }
}

TEST_F(JobFailure, AFileSizeLimitEndsTheJobWithItsSpoolFilesRemoved) {
    // ulimit -f 64: spool file A of a secure booklet (its PIN in the PJL
    // header) reaches the limit, and so does a job stream written to a file.
    auto limited = [](const std::string& output) {
        return [output] {
            struct rlimit limit = {64 * 1024, 64 * 1024};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            if (!output.empty()) {
                int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd < 0) _exit(126);
                dup2(fd, STDOUT_FILENO);
                close(fd);
            }
        };
    };
    const std::string secure = "OutputMethod=Secure SecureName=4A6F62 SecureKey=31323334 ";
    testsupport::RunOptions spooled = options(pagesJob(60000));
    spooled.inChild = limited("");
    RunResult r = testsupport::run({kFilter, "1", "", "", "1", secure + kBooklet}, spooled);
    expectOneErrorLine(r);
    EXPECT_TRUE(spoolFiles().empty());

    TempDir elsewhere;
    testsupport::RunOptions toFile = options(pagesJob(60000));
    toFile.inChild = limited(elsewhere.path() + "/job.prn");
    r = testsupport::run({kFilter, "1", "", "", "1", secure + "Offset=False"}, toFile);
    expectOneErrorLine(r);
    EXPECT_TRUE(spoolFiles().empty());
}

TEST_F(JobFailure, AClosedJobPipeEndsTheJobWithItsSpoolFilesRemoved) {
    // Standard output is a pipe nobody reads any more.
    auto closedOutput = [] {
        signal(SIGPIPE, SIG_DFL);  // as a filter starts
        int p[2];
        if (pipe(p) != 0) _exit(126);
        dup2(p[1], STDOUT_FILENO);
        close(p[0]);
        close(p[1]);
    };
    for (const std::string& opts : {kBooklet, std::string("Offset=False")}) {
        testsupport::RunOptions ro = options(pagesJob(200000));
        ro.inChild = closedOutput;
        RunResult r = testsupport::run({kFilter, "1", "", "", "1", opts}, ro);
        expectOneErrorLine(r);
        EXPECT_TRUE(spoolFiles().empty()) << opts;
    }
}

TEST_F(JobFailure, InputThatIsNotAFileOrAStreamIsRefused) {
    RunResult r = testsupport::run({kFilter, "1", "", "", "1", "", spool.path()}, options(""));
    expectOneErrorLine(r);
    EXPECT_EQ(r.out, "");
    // A character device is a stream: /dev/null is an empty job.
    EXPECT_EQ(testsupport::run({kFilter, "1", "", "", "1", "", "/dev/null"}, options("")).exitCode, 0);
}

TEST_F(JobFailure, ABookletNeedsNoSecondSpoolFile) {
    // A folder standing at the second spool file's old name changes nothing:
    // the booklet is laid out from spool file A alone.
    testsupport::RunOptions ro = options(pagesJob(1000));
    const std::string folder = spool.path();
    ro.inChild = [folder] {
        const std::string b = folder + "/pstoMacNox2SpoolB.tmp." + std::to_string(getpid());
        if (mkdir(b.c_str(), 0700) != 0) _exit(126);
    };
    RunResult r = testsupport::run({kFilter, "1", "", "", "1", kBooklet}, ro);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("%%Page: (0,1) 1"), std::string::npos);
    std::vector<std::string> left = spoolFiles();
    ASSERT_EQ(left.size(), 1u);  // the folder only: spool file A is gone
    EXPECT_EQ(left[0].rfind("pstoMacNox2SpoolB.tmp.", 0), 0u);
}

TEST_F(JobFailure, ADiskWithoutRoomForSpoolFileAFailsABooklet) {
    // A file system of its own: 160 KiB hold spool file A of this job (about
    // 90 KB), which is all a booklet needs; 64 KiB do not.
    const std::string folder = spool.path();
    auto smallDisk = [folder](const char* size) {
        return [folder, size] {
            if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("zr-small", folder.c_str(), "tmpfs", 0, (std::string("size=") + size + ",mode=0700").c_str()) != 0)
                _exit(77);
        };
    };
    testsupport::RunOptions tooSmall = options(pagesJob(30000));
    tooSmall.inChild = smallDisk("64k");
    RunResult r = testsupport::run({kFilter, "1", "", "", "1", kBooklet}, tooSmall);
    if (r.exitCode == 77) GTEST_SKIP() << "no mount namespace here";
    expectOneErrorLine(r, "ERROR: Unable to write the spool file.");
    EXPECT_EQ(r.out, "");

    testsupport::RunOptions enough = options(pagesJob(30000));
    enough.inChild = smallDisk("160k");
    RunResult ok = testsupport::run({kFilter, "1", "", "", "1", kBooklet}, enough);
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_NE(ok.out.find("%%Page: (0,1) 1"), std::string::npos);
}
