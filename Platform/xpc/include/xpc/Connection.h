// The client end of a named local service: a Unix stream socket in the
// user's runtime folder. When no one listens there, the connection starts the
// service program itself and hands it the listening socket.
//
// On the wire: the client's first frame names the protocol, the service
// answers with the same name once it accepted the peer (a refused peer gets
// nothing); then each message is a frame with the method name and a frame
// with the argument, and each reply one frame, in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "xpc/Frame.h"
#include "xpc/Interface.h"

namespace xpc {

// Why a connection failed, for the caller's message.
enum class ConnectionFailure {
    none,
    noRuntimeFolder,  // the per-user folder of the socket is missing or unsafe
    notStarted,       // nobody listened and the service could not be started
    otherUser,        // the service runs as another user
    refused,          // the service did not accept this program as its peer
    noReply,          // no reply within the request's time
    closed,           // the service closed the connection or a write failed
};
const char* DescribeConnectionFailure(ConnectionFailure failure);

class Connection {
public:
    // serviceProgram is the argument vector that starts the service on demand.
    Connection(std::string serviceName, std::vector<std::string> serviceProgram);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setRemoteObjectInterface(Interface interface);
    // Runs once when the connection fails or ends (also after invalidate()).
    void setInvalidationHandler(std::function<void()> handler);

    // Connects, starting the service when needed, and checks that the
    // service runs as this user. A failure invalidates the connection.
    void resume();

    // Sends one message; reply runs on the connection's queue with the reply
    // string. When no reply comes within timeout the connection is
    // invalidated and reply never runs.
    void sendMessage(const std::string& method, const std::string& argument, Reply reply,
                     std::chrono::milliseconds timeout);

    // Closes the connection and waits for its queue to finish.
    void invalidate();

    // Why the connection failed; none while it works or after invalidate() alone.
    ConnectionFailure failure() const;

    // Bound on connecting, the service's greeting and each write.
    static constexpr std::chrono::seconds kHandshakeTimeout{10};

private:
    struct Pending {
        Reply reply;
        Clock::time_point deadline;
    };

    int connectOrStart(const std::string& socketPath, Clock::time_point deadline);
    int startService(const std::string& socketPath);
    bool greet(int fd, Clock::time_point deadline, bool& refused, ConnectionFailure& why);
    void runQueue();
    void fail(ConnectionFailure why = ConnectionFailure::none);

    std::string serviceName_;
    std::vector<std::string> serviceProgram_;
    Interface interface_;
    std::function<void()> invalidationHandler_;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Pending> pending_;
    bool invalid_ = false;
    bool handlerCalled_ = false;
    ConnectionFailure failure_ = ConnectionFailure::none;
    int fd_ = -1;
    std::thread queue_;
};

}  // namespace xpc
