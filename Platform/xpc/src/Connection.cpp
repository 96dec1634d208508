/*
 * Client side of a request and reply connection to a local service, which it starts when nobody
 * listens. resume() finds the socket path, connects or starts the service, exchanges the protocol
 * name and then launches a queue thread. sendMessage() records a pending reply and writes two
 * frames, and the queue thread reads answers and hands them out in sending order. mutex_ guards
 * the pending list, the descriptor and the invalid state. The first failure ends the connection
 * for good through fail(), and invalidate() also joins the thread and closes the descriptor.
 */
#include "xpc/Connection.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "xpc/Activation.h"
#include "xpc/Peer.h"
#include "xpc/RuntimeDirectory.h"

namespace xpc {

namespace {

constexpr std::chrono::milliseconds kRetryPause{10};

// The path must fit together with its terminating zero: with the 108 bytes of sun_path on Linux,
// 107 characters pass and 108 are refused.
bool fillAddress(const std::string& path, sockaddr_un& address) {
    if (path.size() >= sizeof address.sun_path) return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects without blocking; a full backlog is tried again until the deadline.
// On failure returns -1 with errno of the last attempt.
int connectTo(const std::string& path, Clock::time_point deadline) {
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (;;) {
        // Each attempt uses a new socket. Being non-blocking, connect() reports a full backlog as
        // EAGAIN instead of waiting past the deadline.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return -1;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        // Kept aside because close() may change errno, which connectOrStart reads to decide
        // whether to start the service.
        int error = errno;
        close(fd);
        if ((error != EAGAIN && error != EINTR) || Clock::now() >= deadline) {
            errno = error;
            return -1;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

// ENOENT means there is no socket file; ECONNREFUSED means the file is there but no process
// listens on it.
bool nobodyListens(int error) { return error == ENOENT || error == ECONNREFUSED; }

// An exclusive lock on a file, so that two clients do not both start the service.
class FileLock {
public:
    FileLock(const std::string& path, Clock::time_point deadline) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Polls instead of blocking in flock(), so that the deadline holds. Closing the descriptor
        // releases the lock; the file itself stays for the next client.
        while (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
                close(fd_);
                fd_ = -1;
                break;
            }
            std::this_thread::sleep_for(kRetryPause);
        }
    }
    ~FileLock() {
        if (fd_ >= 0) close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace

const char* DescribeConnectionFailure(ConnectionFailure failure) {
    switch (failure) {
    case ConnectionFailure::none: return "no failure";
    case ConnectionFailure::noRuntimeFolder: return "the service's runtime folder is missing or not private";
    case ConnectionFailure::notStarted: return "the service is not running and could not be started";
    case ConnectionFailure::otherUser: return "the service runs as another user";
    case ConnectionFailure::refused: return "the service did not accept this program (it serves only its installation's tool)";
    case ConnectionFailure::noReply: return "no reply in time";
    case ConnectionFailure::closed: return "the service closed the connection";
    }
    return "unknown failure";
}

Connection::Connection(std::string serviceName, std::vector<std::string> serviceProgram)
    : serviceName_(std::move(serviceName)), serviceProgram_(std::move(serviceProgram)) {}

Connection::~Connection() { invalidate(); }

void Connection::setRemoteObjectInterface(Interface interface) { interface_ = std::move(interface); }

void Connection::setInvalidationHandler(std::function<void()> handler) { invalidationHandler_ = std::move(handler); }

void Connection::resume() {
    // One deadline covers both attempts, including the wait for the lock and the start of the
    // service.
    auto deadline = Clock::now() + kHandshakeTimeout;
    auto path = ServiceSocketPath(serviceName_);
    int fd = -1;
    ConnectionFailure why = path ? ConnectionFailure::closed : ConnectionFailure::noRuntimeFolder;
    // A service that was just ending closes without a greeting: one more try
    // reaches a service started anew.
    for (int attempt = 0; path && attempt < 2 && fd < 0; ++attempt) {
        int candidate = connectOrStart(*path, deadline);
        if (candidate < 0) {
            why = ConnectionFailure::notStarted;
            break;
        }
        bool refused = false;
        if (greet(candidate, deadline, refused, why)) {
            fd = candidate;
        } else {
            close(candidate);
            if (refused) break;
        }
    }
    if (fd < 0) {
        fail(why);
        return;
    }
    // The descriptor is stored before the thread starts, as runQueue reads from it.
    std::lock_guard lock(mutex_);
    fd_ = fd;
    try {
        queue_ = std::thread([this] { runQueue(); });
    } catch (...) {
        // Without a queue thread no reply could be delivered, so sendMessage() is made to drop
        // everything; the descriptor stays open until invalidate().
        invalid_ = true;
    }
}

// Tries a plain connect first and takes the lock only when nobody listens and a program is
// configured. The second connect, under the lock, keeps a client that waited from replacing the
// socket of a service another client has just started.
int Connection::connectOrStart(const std::string& socketPath, Clock::time_point deadline) {
    int fd = connectTo(socketPath, deadline);
    if (fd >= 0 || !nobodyListens(errno) || serviceProgram_.empty()) return fd;
    FileLock lock(socketPath + ".lock", deadline);
    if (!lock) return -1;
    fd = connectTo(socketPath, deadline);  // another client may have started it meanwhile
    if (fd >= 0 || !nobodyListens(errno)) return fd;
    if (startService(socketPath) < 0) return -1;
    return connectTo(socketPath, deadline);
}

// Call only with the lock held and after a connect found no listener; otherwise unlink() could
// take the path away from a running service.
int Connection::startService(const std::string& socketPath) {
    sockaddr_un address;
    if (!fillAddress(socketPath, address)) return -1;
    unlink(socketPath.c_str());  // a socket left by a service that has ended
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The socket listens before the service is started, so the connect that follows succeeds at
    // once and waits in the backlog until the service accepts it.
    bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(fd, 64) == 0 &&
              StartActivatedService(serviceProgram_, fd, serviceName_);
    // The service holds its own copy, inherited through fork().
    close(fd);
    return ok ? 0 : -1;
}

bool Connection::greet(int fd, Clock::time_point deadline, bool& refused, ConnectionFailure& why) {
    // The service must run as this user; nothing is sent to any other.
    PeerCredentials service = PeerCredentialsOf(fd);
    if (!service.valid || service.uid != geteuid()) {
        refused = true;
        why = ConnectionFailure::otherUser;
        return false;
    }
    std::string answer;
    // A service closes without its greeting when it refuses the peer, or when
    // it was just ending; the caller tries once more for the second case.
    why = ConnectionFailure::refused;
    if (WriteFrame(fd, interface_.protocolName, deadline) != FrameStatus::ok) return false;
    FrameStatus status = ReadFrame(fd, answer, kMaxNameFrameSize, deadline);
    // refused stays false here, which lets resume() make its second attempt; if that ends the same
    // way, the reason reported is ConnectionFailure::refused.
    if (status == FrameStatus::closed || status == FrameStatus::failed) return false;
    if (status == FrameStatus::timedOut) why = ConnectionFailure::noReply;
    // A timeout or a different protocol name is final: refused becomes true and resume() does not
    // try again.
    refused = status != FrameStatus::ok || answer != interface_.protocolName;
    return !refused;
}

void Connection::sendMessage(const std::string& method, const std::string& argument, Reply reply,
                             std::chrono::milliseconds timeout) {
    {
        std::lock_guard lock(mutex_);
        // Dropped without calling reply when the connection is not open or the interface lacks the
        // method.
        if (invalid_ || fd_ < 0 || !interface_.indexOf(method)) return;
        // Queued before the frames are written, so the entry is already there when the answer
        // arrives. The timeout runs from this moment, not from when the entry reaches the front.
        pending_.push_back({std::move(reply), Clock::now() + timeout});
    }
    cv_.notify_all();
    auto deadline = Clock::now() + kHandshakeTimeout;
    if (WriteFrame(fd_, method, deadline) != FrameStatus::ok || WriteFrame(fd_, argument, deadline) != FrameStatus::ok)
        fail(ConnectionFailure::closed);
}

// Frames carry no request number: the oldest pending entry owns the next answer. A timeout
// therefore ends the whole connection, since a late answer would be taken for that of the
// following request.
void Connection::runQueue() {
    for (;;) {
        Clock::time_point deadline;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return invalid_ || !pending_.empty(); });
            if (invalid_) return;
            deadline = pending_.front().deadline;
        }
        // Read without the lock, so that sendMessage() can add entries and fail() can shut the
        // socket down meanwhile.
        std::string answer;
        FrameStatus status = ReadFrame(fd_, answer, kMaxFrameSize, deadline);
        if (status != FrameStatus::ok) {
            fail(status == FrameStatus::timedOut ? ConnectionFailure::noReply : ConnectionFailure::closed);
            return;
        }
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            // fail() may have emptied pending_ during the read, and front() of an empty list is
            // undefined.
            if (invalid_) return;
            reply = std::move(pending_.front().reply);
            pending_.pop_front();
        }
        // Called without the lock, so the callback may itself send a message or invalidate the
        // connection.
        if (reply) reply(answer);
    }
}

ConnectionFailure Connection::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

// Keeps the first reason, drops the pending replies without calling them, and runs the
// invalidation handler at most once, outside the lock.
void Connection::fail(ConnectionFailure why) {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (!invalid_) failure_ = why;
        invalid_ = true;
        pending_.clear();
        // Shut down, not closed: the queue thread may still be using the number, which a close
        // would free for reuse by another open().
        if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);  // wakes the queue
        if (!handlerCalled_) {
            handlerCalled_ = true;
            handler = invalidationHandler_;
        }
    }
    cv_.notify_all();
    if (handler) handler();
}

void Connection::invalidate() {
    fail();
    if (queue_.joinable()) {
        // When called from a reply or handler on the queue thread itself, a join would wait for
        // its own end.
        if (queue_.get_id() == std::this_thread::get_id())
            queue_.detach();
        else
            queue_.join();
    }
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) close(fd_);
    // Reset so that a second call, such as the one from the destructor, does not close the number
    // again.
    fd_ = -1;
}

}  // namespace xpc
