// 48Q-5tHelper: one command per run, relayed to HelperService; prints the
// result line and exits with status 0 whatever happened. A request that gets
// no reply says why in one line on standard error; standard output, which
// callers parse, stays empty then.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "tool/HelperCommands.h"
#include "xpc/RunLoop.h"
#include "zr_paths.h"

namespace {

std::atomic<int> g_LoopFlag{0};
int g_X = 0;  // 1: the wake-on-LAN command prints its line

void printLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void reportNoReply(const ZRHelperCommand& command, xpc::ConnectionFailure failure) {
    if (failure == xpc::ConnectionFailure::none) failure = xpc::ConnectionFailure::noReply;
    std::fprintf(stderr, "48Q-5tHelper: %s: %s\n", command.word, xpc::DescribeConnectionFailure(failure));
}

}  // namespace

int main(int argc, char** argv) {
    xpc::RunLoop& mainLoop = xpc::RunLoop::main();
    xpc::Connection connection(kZRHelperServiceName, {ZR_HELPER_SERVICE_PATH});
    const ZRHelperCommand* command = ZRFindHelperCommand(argc, argv);
    if (!command) return 0;  // nothing sent, nothing printed

    bool isMagicPacket = command->method == &ZRHelperProtocol::sendMagicPacket_XPC;
    if (isMagicPacket) g_X = std::strcmp(argv[5], "OFF") != 0 ? 1 : 0;
    connection.setRemoteObjectInterface(ZRHelperProtocolInterface());
    // A connection that ends without a reply ends the wait: no line.
    connection.setInvalidationHandler([&mainLoop] { mainLoop.stop(); });
    connection.resume();

    auto timeout = ZRHelperReplyTimeout(*command, argc, argv);
    ZRHelperRemoteProxy proxy(connection, timeout);
    proxy.call(command->method, command->buildArgument(argc, argv), [&](const std::string& reply) {
        if (!isMagicPacket || g_X == 1) printLine(ZRHelperResultLine(*command, reply));
        g_LoopFlag = 1;
        mainLoop.stop();
    });
    if (!g_LoopFlag) mainLoop.runUntil(xpc::Clock::now() + xpc::Connection::kHandshakeTimeout + timeout);
    xpc::ConnectionFailure failure = connection.failure();
    connection.invalidate();
    if (!g_LoopFlag) reportNoReply(*command, failure);
    return 0;
}
