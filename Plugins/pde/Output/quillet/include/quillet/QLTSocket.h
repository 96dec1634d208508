// The client's own TCP socket code, shared by plain HTTP and TLS. Every wait
// is bounded by a deadline; the socket is non-blocking underneath.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/socket.h>

using QLTClock = std::chrono::steady_clock;
using QLTDeadline = QLTClock::time_point;

inline QLTDeadline QLTDeadlineAfter(std::chrono::milliseconds span) { return QLTClock::now() + span; }

// Result codes of the socket functions (the TLS layer's I/O codes).
enum QLTSocketResult : int {
    kQLTSocketNoErr = 0,
    kQLTSocketWouldBlock = -9803,   // nothing more before the deadline, or a failure without an error code
    kQLTSocketClosedGraceful = -9805,
    kQLTSocketClosedAbort = -9806,  // connection reset
    kQLTSocketIOErr = -36,
};

// An owned socket descriptor.
class QLTSocket {
public:
    QLTSocket() = default;
    explicit QLTSocket(int fd) : fd_(fd) {}
    ~QLTSocket();
    QLTSocket(QLTSocket&& other) noexcept : fd_(other.release()) {}
    QLTSocket& operator=(QLTSocket&& other) noexcept;
    QLTSocket(const QLTSocket&) = delete;
    QLTSocket& operator=(const QLTSocket&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    explicit operator bool() const { return fd_ >= 0; }
    void reset();

private:
    int fd_ = -1;
};

// Resolves host (a name or a numeric address) and connects to port, trying
// the resolved addresses in order, IPv4 first, until the deadline. 0 with the
// socket and the peer's address, or -36.
int MakeServerConnection(const std::string& host, unsigned port, QLTDeadline deadline, QLTSocket* socket,
                         sockaddr_storage* peer);

// Reads until *length bytes are read, the peer ends or the deadline passes;
// *length becomes the number read. 0 when all were read.
int SocketRead(int fd, void* buffer, size_t* length, QLTDeadline deadline);

// Writes all *length bytes before the deadline; *length becomes the number
// written. With the one-at-a-time switch on, each byte goes by itself.
int SocketWrite(int fd, const void* buffer, size_t* length, QLTDeadline deadline);

// Reads what is there, at most length bytes, waiting until the deadline for
// the first: the count (> 0), 0 at the peer's end, -1 at the deadline, -2 on
// an error.
long QLTSocketReadSome(int fd, void* buffer, size_t length, QLTDeadline deadline);

// Process-wide switch (off) that makes socket writes go one byte at a time.
void QLTSetOneAtATime(bool on);
bool QLTOneAtATime();

// The numeric text of an address ("127.0.0.1", "::1").
std::string QLTAddressText(const sockaddr_storage& address);
