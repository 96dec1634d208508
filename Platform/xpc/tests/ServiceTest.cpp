// A listener and connections in one process, and a service started on demand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "testsupport/Process.h"
#include "xpc/Activation.h"
#include "xpc/Connection.h"
#include "xpc/Listener.h"
#include "xpc/Peer.h"
#include "xpc/RunLoop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const xpc::Interface kInterface{"ProbeProtocol", {"first", "second"}};

class Recorder : public xpc::ExportedObject {
public:
    // The method number indexes kInterface.methods, so method 0 with "a" answers "first(a)". For
    // "no reply" the call returns without using the reply, which lets a test watch what the client
    // sees then.
    void invoke(std::size_t method, const std::string& argument, const xpc::Reply& reply) override {
        if (argument == "no reply") return;
        reply(kInterface.methods[method] + "(" + argument + ")");
    }
};

class Delegate : public xpc::ListenerDelegate {
public:
    explicit Delegate(bool accept) : accept_(accept) {}
    // The peer is noted before the decision, so refused attempts are counted as well. An accepted
    // connection gets its interface and object before resume(), so both are in place when it
    // starts to serve messages.
    bool shouldAcceptNewConnection(xpc::Listener&, xpc::ServiceConnection& connection) override {
        {
            std::lock_guard lock(mutex);
            peers.push_back(connection.peer());
        }
        if (!accept_) return false;
        connection.setExportedInterface(kInterface);
        connection.setExportedObject(std::make_shared<Recorder>());
        connection.resume();
        return true;
    }
    std::mutex mutex;
    std::vector<xpc::PeerCredentials> peers;

private:
    bool accept_;
};

// A private runtime folder for each test, so tests never share a service.
class LocalService : public ::testing::Test {
protected:
    // The folder must be private to be accepted as a runtime directory. The variable is set for
    // the whole process, and each test's SetUp points it at its own folder.
    void SetUp() override {
        ASSERT_EQ(chmod(dir_.path().c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    // Destroying a std::thread that is still joinable ends the process, so a listener that the
    // test did not join is waited for here.
    void TearDown() override {
        if (server_.joinable()) server_.join();
    }

    // Serves kInterface (or refuses everyone) on the service's socket until quiet.
    void startListener(Delegate& delegate, std::chrono::milliseconds idle = 200ms) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = dir_.file("svc");
        // bind fails on a path that exists, and a socket file outlives its listener, so a second
        // listener in one test needs the old name gone.
        unlink(path.c_str());
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Listening starts before the thread does, so a client may connect as soon as this
        // function returns; the kernel queues it until the listener accepts.
        ASSERT_EQ(listen(fd, 8), 0);
        auto listener = std::make_shared<xpc::Listener>(fd);
        listener->setDelegate(&delegate);
        listener->setIdleTimeout(idle);
        // The lambda's copy of the pointer keeps the listener alive for as long as the thread
        // runs.
        server_ = std::thread([listener] { listener->resume(); });
    }

    struct Outcome {
        std::vector<std::string> replies;
        bool invalidated = false;
        xpc::ConnectionFailure failure = xpc::ConnectionFailure::none;
    };
    // Sends each argument as method "first" and waits for the replies or the end.
    Outcome exchange(const std::vector<std::string>& arguments, xpc::Interface interface = kInterface,
                     std::vector<std::string> program = {}) {
        // Declared before the connection, as are the mutex, flag and loop: the handlers hold
        // references to them, and locals are destroyed in reverse order, so the connection goes
        // first.
        Outcome outcome;
        std::mutex mutex;
        std::atomic<bool> invalidated = false;
        xpc::RunLoop loop;
        xpc::Connection connection("svc", std::move(program));
        connection.setRemoteObjectInterface(std::move(interface));
        connection.setInvalidationHandler([&] {
            invalidated = true;
            loop.stop();
        });
        connection.resume();
        for (const auto& argument : arguments)
            connection.sendMessage("first", argument, [&](const std::string& reply) {
                std::lock_guard lock(mutex);
                outcome.replies.push_back(reply);
                // The last reply ends the wait early; with three arguments, the third one stops
                // the loop.
                if (outcome.replies.size() == arguments.size()) loop.stop();
            }, 10s);
        // Longer than the 10 s given to each message, so a message's own timeout can show up
        // before this limit ends the wait.
        loop.runUntil(xpc::Clock::now() + 30s);
        // Flag and failure are read before invalidate() below, so the exchange's own teardown is
        // not mistaken for an end that came from the service.
        outcome.invalidated = invalidated;
        outcome.failure = connection.failure();
        connection.invalidate();
        std::lock_guard lock(mutex);
        return outcome;
    }

    testsupport::TempDir dir_;
    std::thread server_;
};

TEST_F(LocalService, RepliesComeInOrderAndTheListenerEndsWhenQuiet) {
    Delegate delegate(true);
    startListener(delegate);
    auto outcome = exchange({"a", "", std::string(100000, 'x')});
    ASSERT_EQ(outcome.replies.size(), 3u);
    EXPECT_EQ(outcome.replies[0], "first(a)");
    EXPECT_EQ(outcome.replies[1], "first()");
    // "first(" and ")" add 7 bytes to the 100,000 sent, so a long message is neither cut nor
    // padded.
    EXPECT_EQ(outcome.replies[2].size(), 100007u);
    EXPECT_FALSE(outcome.invalidated);
    server_.join();  // returns once the listener has been quiet for its idle time
    // One entry for three messages: they shared a single connection. With the listener thread
    // joined, the list can be read without the mutex.
    ASSERT_EQ(delegate.peers.size(), 1u);
    EXPECT_EQ(delegate.peers[0].pid, getpid());
    EXPECT_EQ(delegate.peers[0].uid, geteuid());
}

TEST_F(LocalService, ARefusedPeerOrAWrongProtocolGetsNothing) {
    Delegate refusing(false);
    startListener(refusing);
    auto refused = exchange({"a"});
    EXPECT_TRUE(refused.replies.empty());
    EXPECT_TRUE(refused.invalidated);
    EXPECT_EQ(refused.failure, xpc::ConnectionFailure::refused);
    // The thread has to be joined before startListener assigns a new one to server_; assigning
    // over a joinable thread ends the process.
    server_.join();
    EXPECT_EQ(refusing.peers.size(), 2u);  // the client tries once more, then gives up

    Delegate accepting(true);
    startListener(accepting);
    // The method name exists on both sides and the delegate accepts everyone, so the differing
    // protocol name alone causes the refusal.
    auto wrong = exchange({"a"}, {"OtherProtocol", {"first"}});
    EXPECT_TRUE(wrong.replies.empty());
    EXPECT_TRUE(wrong.invalidated);
    EXPECT_EQ(wrong.failure, xpc::ConnectionFailure::refused);
}

TEST_F(LocalService, AMethodThatDoesNotReplyEndsTheConnection) {
    Delegate delegate(true);
    startListener(delegate);
    // The "a" behind the unanswered message gets no reply either, and the failure is closed rather
    // than refused, because the connection had been accepted.
    auto outcome = exchange({"no reply", "a"});
    EXPECT_TRUE(outcome.replies.empty());
    EXPECT_TRUE(outcome.invalidated);
    EXPECT_EQ(outcome.failure, xpc::ConnectionFailure::closed);
}

TEST_F(LocalService, NoServiceAndNoProgramInvalidatesAtOnce) {
    auto outcome = exchange({"a"});
    EXPECT_TRUE(outcome.replies.empty());
    EXPECT_TRUE(outcome.invalidated);
    EXPECT_EQ(outcome.failure, xpc::ConnectionFailure::notStarted);
}

TEST(RunLoop, AStopBeforeTheWaitIsNotLost) {
    xpc::RunLoop loop;
    loop.stop();
    // True means stopped, false means the time ran out. The stop made earlier is remembered, so
    // this returns without the 30 s wait.
    EXPECT_TRUE(loop.runUntil(xpc::Clock::now() + 30s));
    EXPECT_FALSE(loop.runUntil(xpc::Clock::now() + 1ms));  // consumed
}

TEST(Peer, MatchesTheProgramThePeerRuns) {
    int fds[2];
    // Both ends belong to this process, so the peer's credentials are the test's own and its
    // program is /proc/self/exe.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto peer = xpc::PeerCredentialsOf(fds[0]);
    ASSERT_TRUE(peer.valid);
    EXPECT_EQ(peer.pid, getpid());
    EXPECT_TRUE(xpc::PeerRunsProgram(peer, "/proc/self/exe"));
    EXPECT_FALSE(xpc::PeerRunsProgram(peer, XPC_PROBE_PATH));
    EXPECT_FALSE(xpc::PeerRunsProgram(peer, "/nonexistent"));
    close(fds[0]);
    close(fds[1]);
    // The descriptor is closed by now, so the lookup fails and must say so through valid.
    EXPECT_FALSE(xpc::PeerCredentialsOf(fds[0]).valid);
}

TEST(Activation, IgnoresSocketsMeantForAnotherProcess) {
    setenv("LISTEN_PID", "1", 1);
    setenv("LISTEN_FDS", "1", 1);
    // The variables name process 1, so no socket is taken, yet both are removed from the
    // environment all the same.
    EXPECT_EQ(xpc::TakeActivatedSocket(), -1);
    EXPECT_EQ(std::getenv("LISTEN_FDS"), nullptr);
    EXPECT_EQ(std::getenv("LISTEN_PID"), nullptr);
}

std::map<std::string, std::string> readReport(const std::string& path) {
    std::map<std::string, std::string> fields;
    std::ifstream in(path);
    // Each line is a key and the rest of the line as its value. A key without a value would take
    // the following line as its value, since std::ws skips line ends too.
    for (std::string key, value; in >> key && std::getline(in >> std::ws, value);) {
        if (key == "fd") {
            // A line "fd 0 /dev/null" is stored under "fd0" with the value "/dev/null".
            auto space = value.find(' ');
            fields["fd" + value.substr(0, space)] = value.substr(space + 1);
        } else {
            fields[key] = value;
        }
    }
    return fields;
}

bool waitForFile(const std::string& path) {
    // 3,000 rounds of 10 ms give the file about 30 s to appear.
    for (int i = 0; i < 3000 && !fs::exists(path); ++i) std::this_thread::sleep_for(10ms);
    return fs::exists(path);
}

TEST_F(LocalService, StartsTheProgramDetachedWithOnlyItsSocketAndReusesIt) {
    // The probe is reparented to this process, so the test can wait for it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int inherited[2];
    ASSERT_EQ(pipe(inherited), 0);  // open without close-on-exec, as a job's pipe would be
    std::string reportPath = dir_.file("report");
    std::vector<std::string> program = {XPC_PROBE_PATH, reportPath, "300"};

    auto first = exchange({"a"}, kInterface, program);
    ASSERT_EQ(first.replies.size(), 1u);
    ASSERT_TRUE(waitForFile(reportPath));
    auto report = readReport(reportPath);
    pid_t probe = std::atoi(report["pid"].c_str());
    EXPECT_EQ(first.replies[0], "0:a:" + report["pid"]);

    auto second = exchange({"b"}, kInterface, program);
    ASSERT_EQ(second.replies.size(), 1u);
    // The reply ends with the process id from the first report, so a newly started program would
    // not match.
    EXPECT_EQ(second.replies[0], "0:b:" + report["pid"]);  // the same service

    EXPECT_EQ(report["socket"], "3");
    EXPECT_EQ(report["env"], "-");
    // A session id other than the test's shows that the program was detached from the caller's
    // session.
    EXPECT_NE(report["sid"], std::to_string(getsid(0)));
    EXPECT_EQ(report["fd0"], "/dev/null");
    EXPECT_EQ(report["fd1"], "/dev/null");
    EXPECT_EQ(report["fd2"], "/dev/null");
    EXPECT_EQ(report["fd3"].rfind("socket:", 0), 0u) << report["fd3"];
    for (const auto& [key, value] : report) {
        if (key.rfind("fd", 0) != 0) continue;
        // Passes "fd0" to "fd3" only; "fd4" fails on the digit and "fd10" on the length, so an
        // inherited pipe end would be caught.
        EXPECT_TRUE(key.size() == 3 && key[2] <= '3') << key << " " << value;
    }

    // It ends by itself once quiet.
    int status = 0;
    pid_t ended = -1;
    for (int i = 0; i < 3000 && ended != probe; ++i) {
        // WNOHANG returns at once while the probe still runs, which keeps the wait bounded to
        // about 30 s.
        ended = waitpid(probe, &status, WNOHANG);
        if (ended != probe) std::this_thread::sleep_for(10ms);
    }
    // Without this, a probe that never goes quiet would outlive the failed test.
    if (ended != probe) kill(probe, SIGKILL);
    ASSERT_EQ(ended, probe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(inherited[0]);
    close(inherited[1]);
}

}  // namespace
