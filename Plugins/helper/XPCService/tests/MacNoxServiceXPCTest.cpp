/*
 * Checks how the two request parsers split marked text, and which peers the delegate serves. The
 * parser tests are tables of arguments and expected fields. The delegate test runs a real listener
 * on a server thread and a client in the same process, joined by a socket in a temporary folder,
 * so the peer program is always this test binary.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "helper/MacNoxServiceXPC.h"
#include "helper/MacNoxXPCServiceDelegate.h"
#include "testsupport/Process.h"
#include "xpc/RunLoop.h"

namespace {

using namespace std::chrono_literals;
using Field = std::optional<std::string>;

// Fields are read in marker order, and a missing marker makes only its own field absent: "mac
// only:ARGmacAddressStr:..." has no address but still yields the mac. Text after the last marker
// found is dropped, as with "pw".
TEST(MagicPacketRequest, SplitsAtTheMarkersAndReadsNullAsAbsent) {
    struct Case {
        const char* argument;
        Field address, mac, password;
    } cases[] = {
        {"NULL:ARGipAddressStr:00:11:22:33:44:55:ARGmacAddressStr:NULL:ARGpasswordStr:", {}, "00:11:22:33:44:55", {}},
        {"127.0.0.1:ARGipAddressStr:0:1:2:a:b:c:ARGmacAddressStr:abc:ARGpasswordStr:", "127.0.0.1", "0:1:2:a:b:c",
         "abc"},
        {":ARGipAddressStr::ARGmacAddressStr::ARGpasswordStr:", "", "", {}},  // an empty password is absent
        {"10.0.0.1:ARGipAddressStr:mac:ARGmacAddressStr:pw", "10.0.0.1", "mac", {}},
        {"mac only:ARGmacAddressStr:NULL:ARGpasswordStr:", {}, "mac only", {}},
        {"", {}, {}, {}},
        {"null:ARGipAddressStr:NULL:ARGmacAddressStr:nUlL:ARGpasswordStr:", "null", {}, "nUlL"},
    };
    for (const auto& c : cases) {
        auto request = ZRParseMagicPacketRequest(c.argument);
        EXPECT_EQ(request.address, c.address) << c.argument;
        EXPECT_EQ(request.mac, c.mac) << c.argument;
        EXPECT_EQ(request.password, c.password) << c.argument;
    }
}

// Parsing stops at the first character that is not a digit, so "250ms" gives 250 and "-5" gives 0.
// A number too large for int64_t ends at INT64_MAX rather than wrapping.
TEST(EchoRequest, TakesTheAddressAndTheLeadingDigitsOfTheTimeOut) {
    struct Case {
        const char* argument;
        Field address;
        int64_t timeoutMs;
    } cases[] = {
        {"127.0.0.1:sIpAddr:END1500", "127.0.0.1", 1500},
        {"127.0.0.1:sIpAddr:END250ms", "127.0.0.1", 250},
        {"127.0.0.1:sIpAddr:END-5", "127.0.0.1", 0},
        {"127.0.0.1:sIpAddr:END", "127.0.0.1", 0},
        {":sIpAddr:END100", "", 100},
        {"127.0.0.1 1500", {}, 0},
        {"1.2.3.4:sIpAddr:END99999999999999999999999", "1.2.3.4", INT64_MAX},
    };
    for (const auto& c : cases) {
        auto request = ZRParseEchoRequest(c.argument);
        EXPECT_EQ(request.address, c.address) << c.argument;
        EXPECT_EQ(request.timeoutMs, c.timeoutMs) << c.argument;
    }
}

// The real delegate on a listener in this process: it serves only a peer
// that runs the given program.
class Delegate : public ::testing::Test {
protected:
    // The client is given only the service name, so this variable must point to the folder where
    // the test binds its socket.
    void SetUp() override {
        ASSERT_EQ(chmod(dir_.path().c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }

    // The reply to an echo request with no address, or none when refused.
    std::optional<std::string> askWithToolPath(const std::string& toolPath) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = dir_.file(kZRHelperServiceName);
        // bind fails on a path that already exists, and one test calls this function several times
        // with the same folder.
        unlink(path.c_str());
        std::strcpy(address.sun_path, path.c_str());
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Listening starts before the server thread does, so a client that connects early waits in
        // the backlog instead of being turned away.
        EXPECT_EQ(listen(fd, 4), 0);
        MacNoxXPCServiceDelegate delegate(toolPath);
        xpc::Listener listener(fd);
        listener.setDelegate(&delegate);
        // resume returns once the listener has been idle this long; without that the join below
        // would never finish.
        listener.setIdleTimeout(100ms);
        std::thread server([&] { listener.resume(); });

        std::optional<std::string> answer;
        xpc::RunLoop loop;
        {
            xpc::Connection connection(kZRHelperServiceName, {});
            connection.setRemoteObjectInterface(ZRHelperProtocolInterface());
            // A refused connection brings no reply, so its end must stop the loop; answer then
            // stays empty.
            connection.setInvalidationHandler([&] { loop.stop(); });
            connection.resume();
            ZRHelperRemoteProxy proxy(connection, 10s);
            proxy.call(&ZRHelperProtocol::sendEchoAndRecvReply_XPC, ":sIpAddr:END0", [&](const std::string& reply) {
                answer = reply;
                loop.stop();
            });
            loop.runUntil(xpc::Clock::now() + 30s);
        }
        // The connection went out of scope above, which leaves the listener idle; delegate and
        // listener must outlive this thread.
        server.join();
        return answer;
    }

    testsupport::TempDir dir_;
};

TEST_F(Delegate, ServesOnlyThePeerRunningTheTool) {
    // /proc/self/exe names this test binary, which is also the client. "FALSE" still proves that
    // the request was served, while nullopt means no reply came.
    EXPECT_EQ(askWithToolPath("/proc/self/exe"), "FALSE");
    EXPECT_EQ(askWithToolPath("/bin/true"), std::nullopt);
    EXPECT_EQ(askWithToolPath(dir_.file("missing-tool")), std::nullopt);
}

}  // namespace
