/*
 * Moves length-prefixed messages over a stream socket: four bytes of size, highest first, then the
 * payload. WriteFrame and ReadFrame each give one deadline to header and payload together, and the
 * helpers poll before every non-blocking send or receive. After a timeout or failure part of a
 * frame may already have passed, so the stream can no longer be read frame by frame.
 */
#include "xpc/Frame.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

namespace xpc {

namespace {

// Waits until fd is ready for events or the deadline passes.
FrameStatus waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of counting as expired.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return FrameStatus::timedOut;
        pollfd p{fd, events, 0};
        // One poll lasts at most a minute, which keeps the value within int; the loop then
        // computes the rest anew.
        int n = poll(&p, 1, left > 60000 ? 60000 : static_cast<int>(left));
        // A hang-up or socket error also counts as ready; the send or receive that follows reports
        // it.
        if (n > 0) return FrameStatus::ok;
        if (n < 0 && errno != EINTR) return FrameStatus::failed;
    }
}

FrameStatus sendAll(int fd, const unsigned char* data, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        if (auto s = waitFor(fd, POLLOUT, deadline); s != FrameStatus::ok) return s;
        // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE, and MSG_DONTWAIT
        // keeps the deadline even on a blocking socket.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return FrameStatus::failed;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return FrameStatus::ok;
}

// Reads exactly size bytes; closed only when the peer closed before the first byte.
FrameStatus receiveAll(int fd, unsigned char* data, std::size_t size, Clock::time_point deadline) {
    std::size_t got = 0;
    while (got < size) {
        if (auto s = waitFor(fd, POLLIN, deadline); s != FrameStatus::ok) return s;
        ssize_t n = recv(fd, data + got, size - got, MSG_DONTWAIT);
        if (n == 0) return got == 0 ? FrameStatus::closed : FrameStatus::failed;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return FrameStatus::failed;
        }
        got += static_cast<std::size_t>(n);
    }
    return FrameStatus::ok;
}

}  // namespace

FrameStatus WriteFrame(int fd, std::string_view payload, Clock::time_point deadline) {
    if (payload.size() > kMaxFrameSize) return FrameStatus::tooLarge;
    auto size = static_cast<std::uint32_t>(payload.size());
    // A size of 300 becomes the bytes 0, 0, 1, 44.
    unsigned char header[4] = {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                               static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    if (auto s = sendAll(fd, header, sizeof header, deadline); s != FrameStatus::ok) return s;
    return sendAll(fd, reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), deadline);
}

FrameStatus ReadFrame(int fd, std::string& payload, std::size_t limit, Clock::time_point deadline) {
    unsigned char header[4];
    if (auto s = receiveAll(fd, header, sizeof header, deadline); s != FrameStatus::ok) return s;
    std::uint32_t size = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                         (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
    // Checked before the buffer is allocated, so a peer cannot make this side reserve more than
    // the limit. The payload stays unread in the socket.
    if (size > limit || size > kMaxFrameSize) return FrameStatus::tooLarge;
    payload.assign(size, '\0');
    auto s = receiveAll(fd, reinterpret_cast<unsigned char*>(payload.data()), size, deadline);
    // An end right after the header is a cut frame, not an orderly close. A size of 0 returns ok
    // without reading.
    return s == FrameStatus::closed ? FrameStatus::failed : s;
}

}  // namespace xpc
