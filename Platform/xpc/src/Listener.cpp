/*
 * Service side: accepts connections on a listening socket and answers their messages until no
 * connection has been open for the idle timeout. Listener::resume() polls and passes each new
 * connection to the delegate, which sets its interface and object and resumes it. Each resumed
 * connection runs on its own detached thread, which checks the protocol name, echoes it and then
 * serves one message after another. A shared ListenerActivity counts open connections and tells
 * the listener when it may stop.
 */
#include "xpc/Listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "xpc/Activation.h"
#include "xpc/Frame.h"

namespace xpc {

// How many connections are open and when the last one ended, shared by the
// listener and its connections (which may outlive it by a moment).
struct ListenerActivity {
    // Guards both fields below, which connection threads and the listener's loop use.
    std::mutex mutex;
    std::size_t open = 0;
    Clock::time_point lastActivity = Clock::now();

    void begin() {
        std::lock_guard lock(mutex);
        ++open;
        lastActivity = Clock::now();
    }
    void end() {
        std::lock_guard lock(mutex);
        --open;
        lastActivity = Clock::now();
    }
};

ServiceConnection::ServiceConnection(int fd, std::shared_ptr<ListenerActivity> activity)
    : fd_(fd), peer_(PeerCredentialsOf(fd)), activity_(std::move(activity)) {
    // Paired with end() in the destructor, so the count covers connections that were never resumed
    // too.
    activity_->begin();
}

ServiceConnection::~ServiceConnection() {
    close(fd_);
    activity_->end();
}

void ServiceConnection::resume() {
    try {
        // The thread's copy of the pointer keeps the connection alive until serve() returns; the
        // destructor then closes the socket.
        std::thread([self = shared_from_this()] { self->serve(); }).detach();
    } catch (...) {
        // No thread: the connection closes when its last owner lets go.
    }
}

void ServiceConnection::serve() {
    std::string protocol;
    if (!object_ || ReadFrame(fd_, protocol, kMaxNameFrameSize, Clock::now() + kGreetingTimeout) != FrameStatus::ok ||
        protocol != interface_.protocolName)
        return;
    if (WriteFrame(fd_, protocol, Clock::now() + kGreetingTimeout) != FrameStatus::ok) return;
    while (serveOneMessage()) {
    }
}

bool ServiceConnection::serveOneMessage() {
    std::string method;
    std::string argument;
    // The wait for a next request may last kQuietTimeout, but its argument must follow within
    // kGreetingTimeout.
    if (ReadFrame(fd_, method, kMaxNameFrameSize, Clock::now() + kQuietTimeout) != FrameStatus::ok) return false;
    if (ReadFrame(fd_, argument, kMaxFrameSize, Clock::now() + kGreetingTimeout) != FrameStatus::ok) return false;
    auto index = interface_.indexOf(method);
    if (!index) return false;
    bool replied = false;
    bool written = false;
    object_->invoke(*index, argument, [&](const std::string& reply) {
        // Only the first reply is sent: the client matches answers by order and would take a
        // second for the answer to its next request. The lambda refers to local variables, so it
        // must not be called after invoke() returns.
        if (replied) return;
        replied = true;
        written = WriteFrame(fd_, reply, Clock::now() + kGreetingTimeout) == FrameStatus::ok;
    });
    // A method that did not reply ends the connection, so the client does not wait for nothing.
    return replied && written;
}

std::unique_ptr<Listener> Listener::serviceListener() {
    int fd = TakeActivatedSocket();
    if (fd < 0) return nullptr;
    return std::make_unique<Listener>(fd);
}

Listener::Listener(int listeningFd) : fd_(listeningFd), activity_(std::make_shared<ListenerActivity>()) {
    // A waiting client may be gone between poll() and accept4(), which would then block the loop.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

Listener::~Listener() { close(fd_); }

void Listener::resume() {
    if (!delegate_) return;
    for (;;) {
        auto wait = std::chrono::milliseconds(1000);
        {
            std::lock_guard lock(activity_->mutex);
            if (activity_->open == 0) {
                // With a 300 ms idle timeout and the last activity 100 ms ago, the poll lasts 200
                // ms. While a connection is open, the loop looks again every second.
                auto left = std::chrono::ceil<std::chrono::milliseconds>(activity_->lastActivity + idleTimeout_ -
                                                                         Clock::now());
                if (left.count() <= 0) return;
                if (left < wait) wait = left;
            }
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(wait.count())) > 0) acceptOne();
    }
}

void Listener::acceptOne() {
    int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    {
        std::lock_guard lock(activity_->mutex);
        if (activity_->open >= kMaxConnections) {
            close(fd);
            return;
        }
    }
    // The delegate's result is not used: what keeps a connection open is a call to resume() or a
    // kept pointer.
    std::shared_ptr<ServiceConnection> connection(new ServiceConnection(fd, activity_));
    // A refused or unresumed connection closes here, having sent nothing.
    delegate_->shouldAcceptNewConnection(*this, *connection);
}

}  // namespace xpc
