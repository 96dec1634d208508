// The staged helper tool and HelperService together, inside a network
// namespace of the test's own (only loopback, with a broadcast route to it).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "testsupport/ToolRunner.h"
#include "helper/XPCProtocol.h"
#include "testsupport/Network.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tooltest::runTool;

// The six bytes are the binary form of 00:11:22:33:44:55, the address the tests pass as text. A
// test that compares with this packet has to wake that same address.
std::vector<unsigned char> magicPacket(const std::string& password) {
    return testsupport::ExpectedMagicPacket({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, password);
}

// A service started by a tool run inherits the private network namespace, because the test process
// enters it first. The service also has to be a child of the test process, or theService() would
// not list it and the last test could not wait for it.
class ToolAndService : public tooltest::ServiceRuntime {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the base set-up and the test body do not run
        // without the namespace.
        if (!testsupport::EnterPrivateNetwork()) GTEST_SKIP() << "needs the right to make a network namespace";
        ServiceRuntime::SetUp();
    }

    // Returns -1 when no service runs. Callers check for a positive value first, since -1 means
    // any child to waitpid. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    pid_t theService() {
        auto services = tooltest::serviceChildren();
        EXPECT_EQ(services.size(), 1u);
        return services.empty() ? -1 : services[0];
    }
};

TEST_F(ToolAndService, TheFiltersCallSendsTheMagicPacketAndPrintsNothing) {
    // The listener has to be bound before the tool runs, since a datagram sent to a port nobody
    // holds is lost.
    testsupport::UdpListener listener(9);
    ASSERT_TRUE(listener.ok());
    // The read of the tool's output ends when the tool exits: the service,
    // which lives on, holds no copy of it.
    auto run = runTool({"SendMagicPacket_XPC", "NULL", "00:11:22:33:44:55", "NULL", "OFF"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 0);
    auto packet = listener.receive();
    ASSERT_TRUE(packet);
    EXPECT_EQ(*packet, magicPacket(""));

    pid_t service = theService();
    ASSERT_GT(service, 0);
    // Each entry in this folder is a symbolic link named after an open descriptor, and a pipe's
    // link reads "pipe:[number]".
    std::string fds = "/proc/" + std::to_string(service) + "/fd";
    for (const auto& entry : fs::directory_iterator(fds)) {
        std::string target = fs::read_symlink(entry.path()).string();
        int fd = std::stoi(entry.path().filename().string());
        if (fd <= 2) {
            EXPECT_EQ(target, "/dev/null") << fd;
        }
        EXPECT_EQ(target.find("pipe:"), std::string::npos) << fd << " " << target;
    }
}

TEST_F(ToolAndService, AnExplicitAddressAndPasswordAndThePrintedReply) {
    testsupport::UdpListener listener(9);
    ASSERT_TRUE(listener.ok());
    auto run = runTool({"SendMagicPacket_XPC", "127.0.0.1", "00:11:22:33:44:55", "abc", "ON"});
    EXPECT_EQ(run.out, "SendMagicPacket_XPC=0\n");
    auto packet = listener.receive();
    ASSERT_TRUE(packet);
    EXPECT_EQ(*packet, magicPacket("abc"));
}

TEST_F(ToolAndService, EchoIsTrueFromLoopbackAndFalseFromAHostThatIgnoresIt) {
    EXPECT_EQ(runTool({"SendEchoAndRecvReply_XPC", "127.0.0.1", "5000"}).out, "SendEchoAndRecvReply_XPC=TRUE\n");
    // The first call needs an answering host, so it has to come before this setting. The kernel
    // keeps it per network namespace, so the host's own network is unaffected.
    ASSERT_TRUE(testsupport::SetIpv4Setting("icmp_echo_ignore_all", "1"));
    EXPECT_EQ(runTool({"SendEchoAndRecvReply_XPC", "127.0.0.1", "300"}).out, "SendEchoAndRecvReply_XPC=FALSE\n");
    EXPECT_EQ(runTool({"SendEchoAndRecvReply_XPC", "", "300"}).out, "SendEchoAndRecvReply_XPC=FALSE\n");
}

TEST_F(ToolAndService, ACopyOfTheToolElsewhereIsRefused) {
    testsupport::UdpListener listener(9);
    ASSERT_TRUE(listener.ok());
    // The copy keeps the file name and the contents, so its location is what sets it apart.
    std::string copy = dir_.file("48Q-5tHelper");
    fs::copy_file(ZR_HELPER_TOOL_PATH, copy);
    fs::permissions(copy, fs::perms::owner_all);
    std::vector<std::string> wake = {"SendMagicPacket_XPC", "NULL", "00:11:22:33:44:55", "NULL", "ON"};

    auto refused = tooltest::runProgram(copy, wake);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "48Q-5tHelper: SendMagicPacket_XPC: the service did not accept this program (it serves only its "
              "installation's tool)\n");
    EXPECT_EQ(refused.exitCode, 0);
    // The tool has already exited, so a zero wait is enough to look for a packet that has arrived.
    EXPECT_FALSE(listener.receive(0ms));  // the service sent nothing for it

    EXPECT_EQ(runTool(wake).out, "SendMagicPacket_XPC=0\n");  // the installed tool is served
    EXPECT_TRUE(listener.receive());
}

TEST_F(ToolAndService, TheServiceIsReusedAndEndsByItselfWhenQuiet) {
    EXPECT_EQ(runTool({"SendEchoAndRecvReply_XPC", "127.0.0.1", "5000"}).out, "SendEchoAndRecvReply_XPC=TRUE\n");
    pid_t first = theService();
    EXPECT_EQ(runTool({"SendEchoAndRecvReply_XPC", "127.0.0.1", "5000"}).out, "SendEchoAndRecvReply_XPC=TRUE\n");
    EXPECT_EQ(theService(), first);
    // Without this check a pid of -1 would make waitpid below reap some other child.
    ASSERT_GT(first, 0);

    // Its quiet time ends it; the bound only keeps a broken service from hanging the test.
    int status = 0;
    pid_t ended = 0;
    // Ten polls a second: a quiet time of 5 seconds would give (5 + 30) * 10 = 350 polls, about 35
    // seconds.
    const int polls = (ZR_HELPER_QUIET_SECONDS + 30) * 10;
    for (int i = 0; i < polls && ended == 0; ++i) {
        // WNOHANG gives 0 while the service runs, its pid once it has ended and -1 on an error.
        // The last two both stop the loop, and the comparison with first tells them apart.
        ended = waitpid(first, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(ended, first) << "the service did not end by itself";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
