// The service end: accepts connections on a listening socket, lets a
// delegate decide on each, and serves each accepted one on a thread of its
// own. The listener ends when no connection was open for its idle time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "xpc/Interface.h"
#include "xpc/Peer.h"

namespace xpc {

class Listener;
struct ListenerActivity;

// One accepted connection. The delegate reads its peer, sets the exported
// interface and object, and resumes it; a connection that is not resumed is
// closed without a word.
class ServiceConnection : public std::enable_shared_from_this<ServiceConnection> {
public:
    ~ServiceConnection();
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    const PeerCredentials& peer() const { return peer_; }
    void setExportedInterface(Interface interface) { interface_ = std::move(interface); }
    void setExportedObject(std::shared_ptr<ExportedObject> object) { object_ = std::move(object); }
    // Serves the connection on its own thread until the peer closes it.
    void resume();

    // Bound on the peer's first frame and on each write.
    static constexpr std::chrono::seconds kGreetingTimeout{10};
    // A connection that sends nothing for this long is closed.
    static constexpr std::chrono::seconds kQuietTimeout{30};

private:
    friend class Listener;
    ServiceConnection(int fd, std::shared_ptr<ListenerActivity> activity);
    void serve();
    bool serveOneMessage();

    int fd_;
    PeerCredentials peer_;
    Interface interface_;
    std::shared_ptr<ExportedObject> object_;
    std::shared_ptr<ListenerActivity> activity_;
};

class ListenerDelegate {
public:
    virtual ~ListenerDelegate() = default;
    virtual bool shouldAcceptNewConnection(Listener& listener, ServiceConnection& connection) = 0;
};

class Listener {
public:
    // The socket this process was started with; null when there is none.
    static std::unique_ptr<Listener> serviceListener();
    // Takes ownership of a listening socket.
    explicit Listener(int listeningFd);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void setDelegate(ListenerDelegate* delegate) { delegate_ = delegate; }
    void setIdleTimeout(std::chrono::milliseconds timeout) { idleTimeout_ = timeout; }

    // Serves connections until none has been open for the idle time.
    void resume();

    static constexpr std::chrono::seconds kDefaultIdleTimeout{60};
    // Connections served at once; further ones are closed at once.
    static constexpr std::size_t kMaxConnections = 32;

private:
    void acceptOne();

    int fd_;
    ListenerDelegate* delegate_ = nullptr;
    std::chrono::milliseconds idleTimeout_ = kDefaultIdleTimeout;
    std::shared_ptr<ListenerActivity> activity_;
};

}  // namespace xpc
