/*
 * Opens TCP connections and moves bytes over them under an absolute deadline. Sockets are
 * non-blocking: each operation is tried first, and waitFor polls only when the kernel has nothing
 * to give or take. Because the deadline is a point in time, retries and partial transfers do not
 * extend it. SocketRead and SocketWrite aim for the full length and report what was done through
 * the length pointer, while QLTSocketReadSome returns as soon as some bytes are there.
 */
#include "quillet/QLTSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "quillet/QLTLog.h"

namespace {

// Shared by the whole process; when on, SocketWrite hands over one byte per send call.
std::atomic<bool> gOneAtATime{false};

// Milliseconds left before the deadline, for poll; 0 once it has passed.
int msLeft(QLTDeadline deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - QLTClock::now()).count();
    if (left <= 0) return 0;
    // The cap only splits a long wait: with 90 s left, poll times out after 60 s, waitFor sees
    // that the deadline is still ahead and polls again for the remaining 30 s.
    return left > 60000 ? 60000 : static_cast<int>(left);
}

// Waits for events on fd: 1 ready, 0 deadline passed, -1 error.
int waitFor(int fd, short events, QLTDeadline deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int timeout = msLeft(deadline);
        int r = poll(&p, 1, timeout);
        // Error and hang-up events count as ready too; the caller's next socket call then brings
        // out the actual error.
        if (r > 0) return 1;
        if (r < 0 && errno != EINTR) return -1;
        if (r == 0 && QLTClock::now() >= deadline) return 0;
    }
}

int connectOne(const addrinfo* ai, QLTDeadline deadline, QLTSocket* out) {
    QLTSocket s(socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol));
    if (!s) return -1;
    if (connect(s.get(), ai->ai_addr, ai->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return -1;
        if (waitFor(s.get(), POLLOUT, deadline) != 1) return -1;
        // Writable only means that the connection attempt has ended. SO_ERROR tells whether it
        // succeeded.
        int error = 0;
        socklen_t len = sizeof error;
        if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) return -1;
    }
    *out = std::move(s);
    return 0;
}

}  // namespace

QLTSocket::~QLTSocket() { reset(); }

QLTSocket& QLTSocket::operator=(QLTSocket&& other) noexcept {
    if (this != &other) {
        // Closes the descriptor held so far before taking the other one. Without the self check,
        // moving a socket onto itself would close it.
        reset();
        fd_ = other.release();
    }
    return *this;
}

void QLTSocket::reset() {
    if (fd_ >= 0) close(fd_);
    // The number may be reused after close, so forgetting it keeps a second reset from closing
    // someone else's descriptor.
    fd_ = -1;
}

void QLTSetOneAtATime(bool on) { gOneAtATime = on; }
bool QLTOneAtATime() { return gOneAtATime; }

// Any family other than IPv4 and IPv6 gives an empty string.
std::string QLTAddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    }
    return text;
}

// Tries the resolved addresses one after the other under one common deadline, so a slow address
// uses up time of those after it. On success the socket goes to the caller, and peer, if wanted,
// receives the address that answered.
int MakeServerConnection(const std::string& host, unsigned port, QLTDeadline deadline, QLTSocket* socket,
                         sockaddr_storage* peer) {
    if (!socket || host.empty() || port == 0 || port > 65535) return kQLTSocketIOErr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list) {
        QLTLog("getaddrinfo error");
        return kQLTSocketIOErr;
    }
    // IPv4 addresses are tried before IPv6 ones, each group in resolver order. The entries point
    // into list, which therefore must not be freed until the loop is done.
    std::vector<const addrinfo*> order;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET) order.push_back(ai);
    }
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET6) order.push_back(ai);
    }
    int result = kQLTSocketIOErr;
    for (const addrinfo* ai : order) {
        if (connectOne(ai, deadline, socket) == 0) {
            if (peer) {
                memset(peer, 0, sizeof *peer);
                memcpy(peer, ai->ai_addr, ai->ai_addrlen);
            }
            result = kQLTSocketNoErr;
            break;
        }
        if (QLTClock::now() >= deadline) break;
    }
    freeaddrinfo(list);
    return result;
}

// On entry *length is the number of bytes wanted, on return the number received. The two results
// belong together: if 100 are wanted and the peer closes after 40, *length is 40 and the code is
// kQLTSocketClosedGraceful.
int SocketRead(int fd, void* buffer, size_t* length, QLTDeadline deadline) {
    if (!buffer || !length) return kQLTSocketIOErr;
    size_t wanted = *length;
    size_t done = 0;
    int result = kQLTSocketNoErr;
    while (done < wanted) {
        ssize_t r = recv(fd, static_cast<char*>(buffer) + done, wanted - done, 0);
        if (r > 0) {
            done += static_cast<size_t>(r);
            continue;
        }
        if (r == 0) {
            result = kQLTSocketClosedGraceful;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            int w = waitFor(fd, POLLIN, deadline);
            if (w == 1) continue;
            result = kQLTSocketWouldBlock;
            break;
        }
        result = errno == ENOENT ? kQLTSocketClosedGraceful
                 : errno == ECONNRESET ? kQLTSocketClosedAbort
                                       : kQLTSocketIOErr;
        break;
    }
    *length = done;
    return result;
}

// Uses *length as SocketRead does, so after a failure it tells how much the kernel had accepted.
int SocketWrite(int fd, const void* buffer, size_t* length, QLTDeadline deadline) {
    if (!buffer || !length) return kQLTSocketIOErr;
    size_t wanted = *length;
    size_t done = 0;
    int result = kQLTSocketNoErr;
    while (done < wanted) {
        size_t piece = gOneAtATime ? 1 : wanted - done;
        // MSG_NOSIGNAL makes a closed peer an error return; otherwise SIGPIPE could end the
        // process.
        ssize_t r = send(fd, static_cast<const char*>(buffer) + done, piece, MSG_NOSIGNAL);
        if (r > 0) {
            done += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(fd, POLLOUT, deadline) == 1) continue;
            result = kQLTSocketWouldBlock;
            break;
        }
        result = kQLTSocketIOErr;
        break;
    }
    *length = done;
    return result;
}

// Returns the byte count, 0 when the peer has closed, -1 when the deadline passed and -2 on an
// error. A zero length is refused because its result would look like a close.
long QLTSocketReadSome(int fd, void* buffer, size_t length, QLTDeadline deadline) {
    if (!buffer || length == 0) return -2;
    for (;;) {
        ssize_t r = recv(fd, buffer, length, 0);
        if (r >= 0) return static_cast<long>(r);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -2;
        int w = waitFor(fd, POLLIN, deadline);
        if (w == 0) return -1;
        if (w < 0) return -2;
    }
}
