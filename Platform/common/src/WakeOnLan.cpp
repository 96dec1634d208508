/*
 * Wakes machines with a UDP broadcast and tests whether a host answers an ICMP echo. For waking,
 * the MAC text is split into bytes, laid out as a packet and sent once with no answer awaited. For
 * the echo, a request is sent and incoming datagrams are filtered until a matching reply or the
 * deadline. Sockets are closed by a small owner class on every return path.
 */
#include "common/WakeOnLan.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxAddressBytes = 254;
constexpr std::size_t kMacPieceChars = 9;
// An 8-byte ICMP header followed by 20 payload bytes, which stay zero.
constexpr std::size_t kEchoRequestSize = 28;
constexpr std::size_t kMaxDatagram = 2000;
constexpr unsigned char kEchoRequest = 8;
constexpr unsigned char kEchoReply = 0;

// Empty pieces are kept, so "a::b" gives three and callers can check the exact count. The pieces
// point into text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

// A piece's first nine characters as a hexadecimal number; its low eight bits.
unsigned char macByte(std::string_view piece) {
    // strtoul needs a terminated string, which a view into the address is not. "1FF" gives 0xFF,
    // and a piece with no leading hexadecimal digits gives 0.
    std::string head(piece.substr(0, kMacPieceChars));
    return static_cast<unsigned char>(std::strtoul(head.c_str(), nullptr, 16) & 0xFF);
}

// The result is in network byte order. Host names are not resolved; they fall back to broadcast
// like any other text that is not an IPv4 address.
in_addr_t destinationOf(const char* address) {
    in_addr parsed{};
    if (!address) return htonl(INADDR_BROADCAST);
    std::string text(address, strnlen(address, kMaxAddressBytes));
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1 ? parsed.s_addr : htonl(INADDR_BROADCAST);
}

// Owns one descriptor and closes it once, which is why copying is disabled. A negative descriptor
// is accepted and left alone, so callers can wrap first and test afterwards.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

void waitUntil(Clock::time_point deadline) { std::this_thread::sleep_until(deadline); }

Clock::time_point deadlineAfter(int64_t timeoutMs) {
    // Far enough for any caller, short of overflowing the clock.
    constexpr int64_t kMaxMs = int64_t{1} << 40;
    // A negative time-out counts as 0, which makes the deadline the present moment.
    return Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : (timeoutMs > kMaxMs ? kMaxMs : timeoutMs));
}

// The ICMP echo socket this process may open: a datagram socket when the
// system's ping group allows it (the kernel then owns the identifier and
// delivers no IP header), else a raw socket (which needs the right to one).
struct EchoSocket {
    int fd = -1;
    bool raw = false;
};

// When both attempts fail, fd is negative and raw is false.
EchoSocket openEchoSocket() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) return {fd, false};
    fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    return {fd, fd >= 0};
}

uint16_t nextIdentifier() {
    static std::atomic<unsigned> counter{0};
    // The counter gives successive calls different identifiers, so parallel echoes on raw sockets
    // can tell their replies apart. Process 1000 starts at 31000, then 31001; larger values wrap
    // at 16 bits.
    return static_cast<uint16_t>(static_cast<unsigned>(getpid()) * 31u + counter++);
}

// True for an echo reply to our request in one received datagram.
bool isOurReply(const unsigned char* data, std::size_t size, bool raw, uint16_t identifier) {
    std::size_t offset = 0;
    if (raw) {
        if (size < 20) return false;
        // A raw socket delivers the IP header too. The low four bits of its first byte give its
        // length in 4-byte words: 0x45 means 5 * 4 = 20 bytes.
        offset = static_cast<std::size_t>(data[0] & 0x0F) * 4;
        if (offset < 20) return false;
    }
    // Eight bytes are needed for the ICMP header. The type test also drops our own request, which
    // has type 8 and can show up on loopback.
    if (size < offset + 8 || data[offset] != kEchoReply) return false;
    if (!raw) return true;  // the kernel delivers only replies to this socket's identifier
    uint16_t id;
    std::memcpy(&id, data + offset + 4, sizeof id);
    return id == identifier;
}

}  // namespace

std::string ZRCanonicalMacAddress(const char* text) {
    if (!text) return {};
    const std::string_view mac(text);
    const auto separator = mac.find_first_of(":-");
    if (separator == std::string_view::npos) return {};
    // The first separator found is used for the whole text, so a mixed form such as
    // "00:11-22:33:44:55" leaves a piece that fails the checks below.
    const auto pieces = split(mac, mac[separator]);
    if (pieces.size() != 6) return {};
    std::string canonical;
    for (std::string_view piece : pieces) {
        const bool hex = !piece.empty() && piece.size() <= 2 &&
                         piece.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
        if (!hex) return {};
        if (!canonical.empty()) canonical += ':';
        // Digits are copied as written, without padding or change of case: "0-1-2-a-B-c" becomes
        // "0:1:2:a:B:c".
        canonical += piece;
    }
    return canonical;
}

void ZRBuildMagicPacket(const char* mac, const char* password, unsigned char packet[kMagicPacketSize]) {
    unsigned char macBytes[6] = {};
    if (mac) {
        auto pieces = split(mac, ':');
        if (pieces.size() == 6)
            for (std::size_t i = 0; i < 6; ++i) macBytes[i] = macByte(pieces[i]);
    }
    std::memset(packet, 0xFF, 6);
    // Sixteen copies of 6 bytes fill offsets 6 to 101, and the password field takes the last six,
    // 102 to 107.
    for (std::size_t i = 0; i < 16; ++i) std::memcpy(packet + 6 + 6 * i, macBytes, 6);
    std::memset(packet + 102, 0, 6);
    std::size_t length = password ? std::strlen(password) : 0;
    // Copied without its terminator; a shorter password leaves zeros behind it.
    if (length >= 1 && length <= 6) std::memcpy(packet + 102, password, length);
}

int SendMagicPacket(const char* address, const char* mac, const char* password) {
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(kMagicPacketPort);
    destination.sin_addr.s_addr = destinationOf(address);
    unsigned char packet[kMagicPacketSize];
    ZRBuildMagicPacket(mac, password, packet);

    Socket s(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (s.fd() < 0) return -1;
    int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    if (int rc = setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on); rc != 0) return rc;
    // The send's own result is not examined: a refused datagram still counts as sent.
    (void)sendto(s.fd(), packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    return 0;
}

uint16_t icmpChecksum(const void* bytes, std::size_t length) {
    auto* p = static_cast<const unsigned char*>(bytes);
    uint32_t sum = 0;
    for (; length > 1; p += 2, length -= 2) {
        uint16_t word;
        // Words are taken in memory order, so the result can be copied straight back into the
        // packet without swapping bytes.
        std::memcpy(&word, p, sizeof word);
        sum += word;
    }
    if (length == 1) sum += *p;
    // Folds the carries back into 16 bits, twice because the first fold can carry again: 0x2FFFF
    // becomes 0x10001, then 0x10002, whose low half 0x0002 is inverted to 0xFFFD.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

int sendEchoAndRecvReply(const char* address, int64_t timeoutMs) {
    in_addr target{};
    if (!address || !*address || inet_pton(AF_INET, address, &target) != 1) return 0;
    auto deadline = deadlineAfter(timeoutMs);

    EchoSocket echo = openEchoSocket();
    Socket s(echo.fd);
    if (s.fd() < 0) {
        waitUntil(deadline);
        return 0;
    }
    // On a datagram socket the kernel fills in the identifier, so 0 will do.
    uint16_t identifier = echo.raw ? nextIdentifier() : 0;
    unsigned char request[kEchoRequestSize] = {kEchoRequest, 0};
    std::memcpy(request + 4, &identifier, sizeof identifier);
    // The checksum field must still be zero here, as it is part of the sum. With identifier 0 the
    // stored bytes come out as F7 FF.
    uint16_t checksum = icmpChecksum(request, sizeof request);
    std::memcpy(request + 2, &checksum, sizeof checksum);

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr = target;
    if (sendto(s.fd(), request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&destination),
               sizeof destination) < 1) {
        // A failed send uses up the time-out, so to the caller it looks like a host that did not
        // answer.
        waitUntil(deadline);
        return 0;
    }

    // Other traffic (our own request on loopback, other hosts' replies) is
    // read and passed over until the deadline.
    unsigned char datagram[kMaxDatagram];
    for (;;) {
        // Rounded up, so a last fraction of a millisecond does not turn into repeated polls with a
        // zero time-out.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return 0;
        pollfd p{s.fd(), POLLIN, 0};
        // Long waits are split into slices of at most a minute, which keeps the value within int;
        // the loop then works out the rest anew.
        int ready = poll(&p, 1, left > 60000 ? 60000 : static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return 0;
        if (ready <= 0) continue;
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        // poll can report data that is gone by the time it is read; MSG_DONTWAIT keeps such a read
        // from blocking past the deadline.
        ssize_t n = recvfrom(s.fd(), datagram, sizeof datagram, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender),
                             &senderSize);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return 0;
        if (n <= 0) continue;
        // The sender has to match because a raw socket also receives replies meant for other
        // programs.
        if (senderSize >= sizeof sender && sender.sin_addr.s_addr == target.s_addr &&
            isOurReply(datagram, static_cast<std::size_t>(n), echo.raw, identifier))
            return 1;
    }
}
