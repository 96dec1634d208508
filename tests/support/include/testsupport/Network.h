// Test peers for the device traffic: a private network namespace, a UDP
// listener and a fake echo responder. Network tests use nothing else.
#pragma once

#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// The 108-byte magic packet for six MAC bytes and a password of at most six bytes.
inline std::vector<unsigned char> ExpectedMagicPacket(const std::vector<unsigned char>& mac,
                                                      const std::string& password) {
    std::vector<unsigned char> packet(6, 0xFF);
    for (int i = 0; i < 16; ++i) packet.insert(packet.end(), mac.begin(), mac.end());
    std::vector<unsigned char> field(6, 0);
    std::copy(password.begin(), password.end(), field.begin());
    packet.insert(packet.end(), field.begin(), field.end());
    return packet;
}

// Moves the calling process into a network namespace of its own: only
// loopback, up, with a route that sends the limited broadcast to it. False
// without the right to (tests then skip).
inline bool EnterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0) return false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP | IFF_RUNNING);
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    rtentry route{};
    auto* dst = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
    auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
    dst->sin_family = mask->sin_family = AF_INET;
    dst->sin_addr.s_addr = mask->sin_addr.s_addr = htonl(INADDR_BROADCAST);
    route.rt_gateway.sa_family = AF_INET;
    route.rt_flags = RTF_UP | RTF_HOST;
    char device[] = "lo";
    route.rt_dev = device;
    ok = ok && ioctl(fd, SIOCADDRT, &route) == 0;
    close(fd);
    return ok;
}

// Gives this namespace's loopback interface one more IPv6 address (e.g.
// the link-local "fe80::1" with prefix 64). False when it cannot.
inline bool AddLoopbackIpv6Address(const char* address, uint32_t prefix) {
    struct {  // the kernel's in6_ifreq
        in6_addr addr;
        uint32_t prefixlen;
        int ifindex;
    } request{};
    if (inet_pton(AF_INET6, address, &request.addr) != 1) return false;
    request.prefixlen = prefix;
    request.ifindex = static_cast<int>(if_nametoindex("lo"));
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || request.ifindex == 0) return false;
    const bool ok = ioctl(fd, SIOCSIFADDR, &request) == 0 || errno == EEXIST;
    close(fd);
    return ok;
}

// Gives this process (and what it starts later) a mount namespace of its own
// in which each target file (/etc/hosts, /etc/resolv.conf) shows the source
// file instead: a private hosts file or name server for the test. The
// sources may be rewritten in place later. False without the right to.
inline bool BindFilesPrivately(const std::vector<std::pair<std::string, std::string>>& sourceAndTarget) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    for (const auto& [source, target] : sourceAndTarget)
        if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    return true;
}

// Writes a setting of this namespace's IPv4 stack, e.g. ("ping_group_range", "0 2147483647").
inline bool SetIpv4Setting(const std::string& name, const std::string& value) {
    std::ofstream out("/proc/sys/net/ipv4/" + name);
    out << value;
    out.flush();
    return static_cast<bool>(out);
}

// A UDP socket on 0.0.0.0:port that also receives broadcasts.
class UdpListener {
public:
    explicit UdpListener(unsigned short port) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~UdpListener() {
        if (fd_ >= 0) close(fd_);
    }
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;
    bool ok() const { return ok_; }

    // The next datagram, or none within the wait.
    std::optional<std::vector<unsigned char>> receive(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
        std::vector<unsigned char> data(65536);
        ssize_t n = recv(fd_, data.data(), data.size(), 0);
        if (n < 0) return std::nullopt;
        data.resize(static_cast<std::size_t>(n));
        return data;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

// Answers every ICMP echo request it sees with an echo reply sent from
// `from`, on a thread of its own until destroyed. With the kernel's own
// answers switched off (icmp_echo_ignore_all) it is the only responder.
class FakeEchoResponder {
public:
    explicit FakeEchoResponder(const char* from) {
        in_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        out_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        ok_ = in_ >= 0 && out_ >= 0 && bind(out_, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0;
        if (ok_) thread_ = std::thread([this] { run(); });
    }
    ~FakeEchoResponder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
    }
    FakeEchoResponder(const FakeEchoResponder&) = delete;
    FakeEchoResponder& operator=(const FakeEchoResponder&) = delete;
    bool ok() const { return ok_; }
    int answered() const { return answered_; }

private:
    void run() {
        unsigned char packet[2000];
        while (!stop_) {
            pollfd p{in_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            sockaddr_in sender{};
            socklen_t size = sizeof sender;
            ssize_t n = recvfrom(in_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&sender), &size);
            if (n < 28) continue;
            std::size_t header = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
            if (static_cast<std::size_t>(n) < header + 8 || packet[header] != 8) continue;
            std::vector<unsigned char> reply(packet + header, packet + n);
            reply[0] = 0;  // echo reply, same identifier, sequence and data
            reply[2] = reply[3] = 0;
            uint32_t sum = 0;
            for (std::size_t i = 0; i + 1 < reply.size(); i += 2)
                sum += static_cast<uint32_t>(reply[i] << 8 | reply[i + 1]);
            if (reply.size() % 2) sum += static_cast<uint32_t>(reply.back() << 8);
            while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
            reply[2] = static_cast<unsigned char>(~sum >> 8);
            reply[3] = static_cast<unsigned char>(~sum);
            if (sendto(out_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&sender), sizeof sender) > 0)
                ++answered_;
        }
    }

    int in_ = -1;
    int out_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_ = false;
    std::atomic<int> answered_ = 0;
    std::thread thread_;
};

}  // namespace testsupport
