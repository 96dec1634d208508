// The staged helper tool against a service written by the test: what it
// sends for each command line and what it prints for each reply.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "testsupport/ToolRunner.h"
#include "helper/XPCProtocol.h"
#include "xpc/Listener.h"

namespace {

using namespace std::chrono_literals;
using tooltest::runTool;

// Records each message and answers it with a fixed reply; "<none>" answers nothing.
class FakeService : public xpc::ExportedObject, public xpc::ListenerDelegate {
public:
    // The interface and the object are set before resume(), so that no message can arrive on a
    // connection that has nothing to handle it.
    bool shouldAcceptNewConnection(xpc::Listener&, xpc::ServiceConnection& connection) override {
        connection.setExportedInterface(ZRHelperProtocolInterface());
        // The empty deleter keeps the shared pointer from destroying the fake, which is a member
        // of the fixture. The fixture therefore has to outlive the connection.
        connection.setExportedObject(std::shared_ptr<xpc::ExportedObject>(this, [](auto*) {}));
        connection.resume();
        return true;
    }
    // Calls come in while the listener runs on its own thread, so the records are written under
    // the mutex. The method number indexes kZRHelperMethods and is stored as a name, which lets
    // the tests compare readable text.
    void invoke(std::size_t method, const std::string& argument, const xpc::Reply& reply) override {
        std::lock_guard lock(mutex);
        methods.push_back(kZRHelperMethods[method].name);
        arguments.push_back(argument);
        if (answer != "<none>") reply(answer);
    }

    // Tests hold this while they read the records, and must let it go before the next tool run.
    std::mutex mutex;
    // Set by a test before it runs the tool, so that the reply is ready when the call arrives.
    std::string answer;
    std::vector<std::string> methods;
    std::vector<std::string> arguments;
};

// Tests that want an answering service call serve() first, then run the tool and read what
// service_ recorded. Tests that expect no contact leave serve() out.
class ToolAgainstFakeService : public tooltest::PrivateRuntime {
protected:
    // Destroying a std::thread that is still joinable ends the program, so the thread is joined
    // here. The join returns once the listener's resume() does, which the idle timeout brings
    // about. Without serve() there is no thread to wait for.
    void TearDown() override {
        if (server_.joinable()) server_.join();
    }

    // Binds the socket but leaves listen() to the caller, because the last test needs another
    // process to make that call. The path has to fit into sun_path with its closing zero, as
    // strcpy checks no length.
    int listeningSocket() {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath().c_str());
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    void serve() {
        int fd = listeningSocket();
        // Listening starts before the thread does, so a tool that connects at once waits in the
        // queue instead of being turned away.
        ASSERT_EQ(listen(fd, 8), 0);
        auto listener = std::make_shared<xpc::Listener>(fd);
        listener->setDelegate(&service_);
        listener->setIdleTimeout(300ms);
        // The lambda holds its own shared pointer, which keeps the listener alive after serve()
        // returns.
        server_ = std::thread([listener] { listener->resume(); });
    }

    FakeService service_;
    std::thread server_;
};

// Gives the command, six fixed arguments and then the request arguments a0, a1 and so on. With 8
// of them the list has 15 entries, and the count sent is 14 because the command itself is left
// out.
std::vector<std::string> snmpArguments(int requestArguments) {
    std::vector<std::string> args = {"PdeSnmpGet_XPC", "4", "NULL", "/tmp/cancel", "250", "3", "0"};
    for (int i = 0; i < requestArguments; ++i) args.push_back("a" + std::to_string(i));
    return args;
}

TEST_F(ToolAgainstFakeService, PacksEachCommandAndPrintsItsResultLine) {
    // Each row gives the command line, the service's reply, then the method, argument and output
    // expected. Only the exact word OFF silences SendMagicPacket_XPC: the row with "off" still
    // prints its result. That row's surplus "extra" does not appear in the message. The
    // PdeGetIpAddress_XPC command prints its name with a small first letter, and callers that
    // parse the line depend on such details.
    struct Case {
        std::vector<std::string> args;
        std::string reply, method, argument, printed;
    } cases[] = {
        {{"SendMagicPacket_XPC", "NULL", "00:11:22:33:44:55", "NULL", "OFF"}, "0", "sendMagicPacket_XPC:reply:",
         "NULL:ARGipAddressStr:00:11:22:33:44:55:ARGmacAddressStr:NULL:ARGpasswordStr:", ""},
        {{"SendMagicPacket_XPC", "NULL", "00:11:22:33:44:55", "NULL", "ON"}, "0", "sendMagicPacket_XPC:reply:",
         "NULL:ARGipAddressStr:00:11:22:33:44:55:ARGmacAddressStr:NULL:ARGpasswordStr:", "SendMagicPacket_XPC=0\n"},
        {{"SendMagicPacket_XPC", "127.0.0.1", "0:1:2:a:b:c", "abc", "off", "extra"}, "-1", "sendMagicPacket_XPC:reply:",
         "127.0.0.1:ARGipAddressStr:0:1:2:a:b:c:ARGmacAddressStr:abc:ARGpasswordStr:", "SendMagicPacket_XPC=-1\n"},
        {{"IsFilePathWritable_XPC", "/tmp/a b"}, "TRUE", "isFilePathWritable_XPC:reply:", "/tmp/a b",
         "IsFilePathWritable_XPC=TRUE\n"},
        {{"WriteDictionaryToPlistFile_XPC", "file:///tmp/x.plist", "<plist/>"}, "FALSE",
         "writeDictionaryToPlistFile_XPC:reply:", "file:///tmp/x.plist:AddURL:END<plist/>",
         "WriteDictionaryToPlistFile_XPC=FALSE\n"},
        {{"SendEchoAndRecvReply_XPC", "127.0.0.1", "1500"}, "TRUE", "sendEchoAndRecvReply_XPC:reply:",
         "127.0.0.1:sIpAddr:END1500", "SendEchoAndRecvReply_XPC=TRUE\n"},
        {snmpArguments(8), "TRUE:uResult.integer=3", "pdeSnmpGet_XPC:reply:",
         "14:argCount:4:iType:NULL:cancelFlag:/tmp/cancel:CancelFileName:250:gSnmpTimeout:3:gSnmpRetries:0:rtnCharFlag:"
         "a0:arg:a1:arg:a2:arg:a3:arg:a4:arg:a5:arg:a6:arg:a7:arg:",
         "506465536E6D704765745F5850433D545255453A75526573756C742E696E74656765723D33\n"},
        {snmpArguments(8), "FALSE", "pdeSnmpGet_XPC:reply:", "", "506465536E6D704765745F5850433D46414C5345\n"},
        {{"CancelFileWrite_XPC", "/tmp/cancel"}, "TRUE", "cancelFileWrite_XPC:reply:", "/tmp/cancel:CancelFileName:",
         "CancelFileWrite_XPC=TRUE\n"},
        {{"PdeGetIpAddress_XPC", "Office Printer._ipp._tcp.local."}, "TRUE:uResult.string=127.0.0.1",
         "pdeGetIpAddress_XPC:reply:", "Office Printer._ipp._tcp.local.",
         "pdeGetIpAddress_XPC=TRUE:uResult.string=127.0.0.1\n"},
    };
    serve();
    std::size_t sent = 0;
    for (const auto& c : cases) {
        service_.answer = c.reply;
        auto run = runTool(c.args);
        // Taken after the tool has exited and released at the end of each turn. If it were held
        // during the next runTool, invoke() would block and the tool would get no reply.
        std::lock_guard lock(service_.mutex);
        // Each command has to cause exactly one message, so the third case expects three in total.
        // ASSERT stops the test here, before back() could be called on an empty list.
        ASSERT_EQ(service_.methods.size(), ++sent) << c.args[0];
        EXPECT_EQ(service_.methods.back(), c.method);
        // A row with an empty argument skips this comparison. The second SNMP row does so, as it
        // sends the same arguments as the row before and differs in the reply.
        if (!c.argument.empty()) {
            EXPECT_EQ(service_.arguments.back(), c.argument);
        }
        EXPECT_EQ(run.out, c.printed) << c.args[0];
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exitCode, 0);
    }
}

TEST_F(ToolAgainstFakeService, CountsEveryRequestArgumentOfAnSnmpGet) {
    serve();
    service_.answer = "FALSE";
    runTool(snmpArguments(20));
    std::lock_guard lock(service_.mutex);
    ASSERT_EQ(service_.arguments.size(), 1u);
    const std::string& sent = service_.arguments[0];
    // rfind with position 0 can match only at the start, so this is a prefix test. 7 entries plus
    // 20 request arguments, less the command, make 26.
    EXPECT_EQ(sent.rfind("26:argCount:4:iType:", 0), 0u) << sent;
    std::size_t pieces = 0;
    // The colon after "arg" keeps ":argCount:" in the header from being counted as a piece.
    for (auto at = sent.find(":arg:"); at != std::string::npos; at = sent.find(":arg:", at + 1)) ++pieces;
    EXPECT_EQ(pieces, 20u);
    EXPECT_TRUE(sent.ends_with("a19:arg:"));
}

TEST_F(ToolAgainstFakeService, AConnectionClosedWithoutAReplyEndsWithNoLine) {
    serve();
    service_.answer = "<none>";
    auto run = runTool({"SendEchoAndRecvReply_XPC", "127.0.0.1", "100"});
    EXPECT_EQ(run.out, "");
    // One line on standard error says why; which failure depends on whether
    // the reply's time or the service's close came first.
    EXPECT_TRUE(run.err == "48Q-5tHelper: SendEchoAndRecvReply_XPC: no reply in time\n" ||
                run.err == "48Q-5tHelper: SendEchoAndRecvReply_XPC: the service closed the connection\n")
        << run.err;
    EXPECT_EQ(run.exitCode, 0);
    std::lock_guard lock(service_.mutex);
    // The request did arrive, and the tool did not send it a second time.
    EXPECT_EQ(service_.methods.size(), 1u);
}

// Command names are matched with their case, so the small first letter that PdeGetIpAddress_XPC
// prints is not accepted as input. The other rows are one argument short of a form that works:
// snmpArguments(7), for example, against the 8 used above.
TEST_F(ToolAgainstFakeService, UnknownCommandsAndShortCommandLinesSendNothing) {
    std::vector<std::string> cases[] = {
        {},
        {"pdeGetIpAddress_XPC", "printer.local"},
        {"sendMagicPacket_XPC", "NULL", "00:11:22:33:44:55", "NULL", "ON"},
        {"SendMagicPacket_XPC", "NULL", "00:11:22:33:44:55", "NULL"},
        {"IsFilePathWritable_XPC"},
        {"WriteDictionaryToPlistFile_XPC", "file:///tmp/x.plist"},
        {"SendEchoAndRecvReply_XPC", "127.0.0.1"},
        {"CancelFileWrite_XPC"},
        {"PdeGetIpAddress_XPC"},
        snmpArguments(7),
    };
    for (const auto& args : cases) {
        auto run = runTool(args);
        // The first case has no arguments at all, so args[0] may be read only after the check for
        // empty.
        EXPECT_EQ(run.out, "") << (args.empty() ? "(none)" : args[0]);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exitCode, 0);
    }
    // No service was reached or started: the tool did not even look for one.
    EXPECT_TRUE(runtimeFolderIsEmpty());
}

// A service listening as another user gets not even the protocol's name.
TEST_F(ToolAgainstFakeService, AServiceOfAnotherUserIsNotSpokenTo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    int fd = listeningSocket();
    pid_t other = fork();
    // The group is changed before the user, since a process that has given up root may no longer
    // change its group. The child leaves through _exit in every branch, so it never runs the test
    // framework's own cleanup.
    if (other == 0) {
        // The credentials a client sees are those of the process that calls listen().
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0 || listen(fd, 4) != 0) _exit(3);
        // The time limit lets the child end even if the tool never connects, so the parent's
        // waitpid cannot wait for ever.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) _exit(2);
        int connection = accept(fd, nullptr, nullptr);
        char byte;
        p = {connection, POLLIN, 0};
        // poll also wakes when the tool closes the connection. read then returns 0, which counts
        // as not spoken, while a single byte is enough to count as spoken.
        bool spoken = poll(&p, 1, 20000) > 0 && read(connection, &byte, 1) > 0;
        _exit(spoken ? 1 : 0);
    }
    // The child has its own copy of the descriptor. Closing this one before the check on fork()
    // also covers the case where fork() failed.
    close(fd);
    ASSERT_GT(other, 0);
    auto run = runTool({"SendMagicPacket_XPC", "NULL", "00:11:22:33:44:55", "NULL", "ON"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "48Q-5tHelper: SendMagicPacket_XPC: the service runs as another user\n");
    EXPECT_EQ(run.exitCode, 0);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the tool spoke to it, 2: it was never reached, 3: setup failed";
}

}  // namespace
