// The filter wakes the device through the real helper tool and HelperService
// before it prints: in a private network, a listener on the wake-on-LAN
// port receives both magic packets, in order, before the job's first byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/ToolRunner.h"
#include "testsupport/Network.h"

namespace {

// Starts the real filter with its output on a pipe and compares what arrives on the pipe with what
// arrives on a UDP listener. The order of calls matters: write job.ps, open the listener, then
// start the filter, since a datagram sent to a port nobody has bound is lost. The tests then read
// the pipe to its end and collect the child's status.
const std::string kFilter = std::string(ZR_BINARY_DIR) + "/bin/psToZRNoxPS";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";

class FilterWakeOnLan : public tooltest::ServiceRuntime {
protected:
    void SetUp() override {
        // The network is entered before the base class sets up, because child processes inherit
        // the namespace they are started in. A skip returns here, so the base setup does not run.
        if (!testsupport::EnterPrivateNetwork()) GTEST_SKIP() << "needs the right to make a network namespace";
        ServiceRuntime::SetUp();
    }

    // Starts the filter on a small job; its standard output is the returned pipe.
    pid_t startFilter(const std::string& options, int* out) {
        // On success the caller owns the read end and must also wait for the process. job.ps has
        // to exist already, as the filter gets it by name.
        int fds[2];
        // Both descriptors close when the filter is executed, but the copy that dup2 puts on
        // standard output does not carry the flag and stays open.
        if (pipe2(fds, O_CLOEXEC) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, STDIN_FILENO);
            setenv("PPD", kPpd.c_str(), 1);
            std::string job = dir_.file("job.ps");
            execl(kFilter.c_str(), kFilter.c_str(), "1", "", "", "1", options.c_str(), job.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only if the filter could not be executed; 127 then fails the callers' check
            // for exit status 0.
            _exit(127);
        }
        // While the parent holds a write end, the pipe never reports its end and readAll would
        // block for good.
        close(fds[1]);
        *out = fds[0];
        return pid;
    }

    // The job the filter writes for the options, to its end; the filter ends with 0.
    std::string runFilter(const std::string& options);
};

// Blocks until every write end is closed; a read error ends the loop too, with the text so far.
std::string readAll(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return text;
}

std::string FilterWakeOnLan::runFilter(const std::string& options) {
    int out = -1;
    const pid_t filter = startFilter(options, &out);
    if (filter <= 0) {
        ADD_FAILURE() << "the filter did not start";
        return {};
    }
    // Read before waiting: a filter with more output than the pipe holds would block in its write,
    // and waitpid would never return.
    std::string job = readAll(out);
    close(out);
    int status = 0;
    waitpid(filter, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << options;
    return job;
}

}  // namespace

TEST_F(FilterWakeOnLan, BothAddressesAreWokenInOrderBeforeTheJobIsWritten) {
    testsupport::writeFile(dir_.file("job.ps"), "%!PS-Adobe-3.0\n%%Pages: 1\n%%Page: 1 1\nshowpage\n%%EOF\n");
    testsupport::UdpListener listener(9);
    ASSERT_TRUE(listener.ok());

    int out = -1;
    pid_t filter = startFilter("WoLEnable=True DestMainMacAddr=00:11:22:33:44:55 DestMacAddr=66:77:88:99:aa:bb "
                               "OutputMethod=Print",
                               &out);
    ASSERT_GT(filter, 0);
    // The first byte of the job comes only after both tool runs have ended,
    // and each ends after its packet has gone out.
    pollfd p{out, POLLIN, 0};
    // Waits up to 60 seconds for output without taking any from the pipe, so readAll below still
    // gets the job from its first byte.
    ASSERT_EQ(poll(&p, 1, 60000), 1);
    // With no waiting time, only a packet that is already queued counts, which is what proves the
    // order. The main address is expected first.
    auto first = listener.receive(std::chrono::milliseconds(0));
    auto second = listener.receive(std::chrono::milliseconds(0));
    ASSERT_TRUE(first && second) << "both packets must be out before the job's first byte";
    EXPECT_EQ(*first, testsupport::ExpectedMagicPacket({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, ""));
    EXPECT_EQ(*second, testsupport::ExpectedMagicPacket({0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb}, ""));

    std::string job = readAll(out);
    close(out);
    int status = 0;
    waitpid(filter, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(job.rfind("\x1b%-12345X@PJL JOB\n", 0), 0u);
    EXPECT_NE(job.find("\n@PJL SET HOLD = OFF\n"), std::string::npos);
    // A repeated packet might still be on its way, so this one waits a little.
    EXPECT_FALSE(listener.receive(std::chrono::milliseconds(200))) << "one packet per address";
}

// Dashes and uppercase digits are accepted, as is "true" in lowercase. runFilter returns only
// after the filter has ended, so the good packet must be queued by then and needs no wait. The
// unusable second address does not stop the job from being written.
TEST_F(FilterWakeOnLan, TheDashFormIsWokenAndATextThatIsNoMacAddressIsNot) {
    testsupport::writeFile(dir_.file("job.ps"), "%!PS-Adobe-3.0\n%%EOF\n");
    testsupport::UdpListener listener(9);
    ASSERT_TRUE(listener.ok());
    EXPECT_FALSE(runFilter("WoLEnable=true DestMainMacAddr=66-77-88-99-AA-BB DestMacAddr=zz:11").empty());
    auto packet = listener.receive(std::chrono::milliseconds(0));
    ASSERT_TRUE(packet) << "the packet is out before the job";
    EXPECT_EQ(*packet, testsupport::ExpectedMagicPacket({0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb}, ""));
    EXPECT_FALSE(listener.receive(std::chrono::milliseconds(300))) << "none for zz:11 (it would wake 00:00:00:00:00:00)";
}

// A valid address is given on purpose, so that only the switch can be the reason for the silence.
// The job itself must still come out.
TEST_F(FilterWakeOnLan, NothingIsSentWhenWakeOnLanIsOff) {
    testsupport::writeFile(dir_.file("job.ps"), "%!PS-Adobe-3.0\n%%EOF\n");
    testsupport::UdpListener listener(9);
    ASSERT_TRUE(listener.ok());
    int out = -1;
    pid_t filter = startFilter("WoLEnable=False DestMainMacAddr=00:11:22:33:44:55", &out);
    ASSERT_GT(filter, 0);
    std::string job = readAll(out);
    close(out);
    waitpid(filter, nullptr, 0);
    EXPECT_FALSE(job.empty());
    EXPECT_FALSE(listener.receive(std::chrono::milliseconds(300)));
    EXPECT_TRUE(tooltest::serviceChildren().empty());
}
