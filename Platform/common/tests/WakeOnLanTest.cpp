/*
 * Checks the magic packet builder, the MAC address normaliser, the ICMP checksum and the echo
 * request, first on plain buffers and then over real sockets. The socket tests run on the
 * PrivateNetwork fixture, which skips them where no network namespace can be made.
 * EchoInPrivateNetwork builds on it and runs each of its tests twice, once for each kind of echo
 * socket. Listeners and responders are set up before the call under test, since a packet sent
 * earlier would find nobody.
 */
#include "common/WakeOnLan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/Network.h"

namespace {

using Bytes = std::vector<unsigned char>;
using testsupport::ExpectedMagicPacket;

// The buffer starts as 0xAA, so a byte that the builder leaves unwritten differs from the expected
// packet.
Bytes built(const char* mac, const char* password) {
    Bytes packet(kMagicPacketSize, 0xAA);
    ZRBuildMagicPacket(mac, password, packet.data());
    return packet;
}

const Bytes kMac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const Bytes kZero(6, 0);

TEST(MagicPacket, TakesSixHexPiecesAndAShortPassword) {
    // The count of pieces is strict, their content is not. The row with "zz" has six pieces, the
    // last empty: "zz" and "x1" give 00, "1ff" keeps its low byte FF, "abcdef012" gives 12, "0x7f"
    // gives 7F and the empty one 00. With five or seven pieces the whole address becomes zero.
    struct Case {
        const char* mac;
        const char* password;
        Bytes macBytes;
        std::string passwordBytes;
    } cases[] = {
        {"00:11:22:33:44:55", nullptr, kMac, ""},
        {"0:1:2:a:b:c", "", {0x00, 0x01, 0x02, 0x0A, 0x0B, 0x0C}, ""},
        {"00-11-22-33-44-55", nullptr, kZero, ""},  // one piece
        {"00:11:22:33:44", nullptr, kZero, ""},
        {"00:11:22:33:44:55:", nullptr, kZero, ""},  // seven pieces, the last empty
        {"zz:1ff:x1:abcdef012:0x7f:", "abc", {0x00, 0xFF, 0x00, 0x12, 0x7F, 0x00}, "abc"},
        {nullptr, "abcdef", kZero, "abcdef"},
        {"00:11:22:33:44:55", "abcdefg", kMac, ""},  // too long: field stays zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(built(c.mac, c.password), ExpectedMagicPacket(c.macBytes, c.passwordBytes))
            << (c.mac ? c.mac : "(none)") << " / " << (c.password ? c.password : "(none)");
}

TEST(MacAddress, ColonAndDashFormsAreTakenAnythingElseIsRefused) {
    // The result has colons as separators but keeps the digits as written: upper case stays upper
    // case and "0" is not padded to "00". Refused input gives an empty string.
    struct Case {
        const char* text;
        const char* canonical;
    } cases[] = {
        {"00:11:22:aa:bb:cc", "00:11:22:aa:bb:cc"},
        {"66-77-88-99-AA-BB", "66:77:88:99:AA:BB"},
        {"0:1:2:a:b:c", "0:1:2:a:b:c"},
        {"zz:11", ""},
        {"zz:11:22:33:44:55", ""},
        {"00:11:22:33:44", ""},
        {"00:11:22:33:44:55:", ""},
        {"00:11-22-33-44-55", ""},      // one separator throughout
        {"001:11:22:33:44:55", ""},     // a byte has at most two digits
        {"00:11:22:33:44:0x", ""},
        {"00 11 22 33 44 55", ""},
        {"001122334455", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ZRCanonicalMacAddress(c.text), c.canonical) << (c.text ? c.text : "(none)");
    // The dash form wakes the same device as the colon form.
    EXPECT_EQ(built(ZRCanonicalMacAddress("00-11-22-33-44-55").c_str(), nullptr), ExpectedMagicPacket(kMac, ""));
}

TEST(IcmpChecksum, IsTheOnesComplementSumInBufferOrder) {
    unsigned char request[28] = {8, 0};
    uint16_t sum = icmpChecksum(request, sizeof request);
    unsigned char stored[2];
    // The one word that is not zero is 08 00 in buffer order, and its complement is F7 FF. Copying
    // the sum bytewise keeps that order, so the two checks below hold on little-endian and
    // big-endian machines alike.
    std::memcpy(stored, &sum, 2);
    EXPECT_EQ(stored[0], 0xF7);
    EXPECT_EQ(stored[1], 0xFF);
    std::memcpy(request + 2, &sum, 2);
    EXPECT_EQ(icmpChecksum(request, sizeof request), 0);  // a correct packet sums to zero

    const unsigned char odd[] = {0x01, 0x02, 0x03};
    uint16_t oddSum = icmpChecksum(odd, sizeof odd);
    unsigned char padded[4] = {0x01, 0x02, 0x03, 0x00};
    // Both buffers add up 0102 and 0300 to 0402 in buffer order.
    EXPECT_EQ(oddSum, icmpChecksum(padded, sizeof padded));  // a last odd byte counts as padded with zero
}

TEST(Echo, AnEmptyOrNonNumericAddressAnswersAtOnce) {
    // A long time-out shows that nothing waits for it.
    EXPECT_EQ(sendEchoAndRecvReply(nullptr, 600000), 0);
    EXPECT_EQ(sendEchoAndRecvReply("", 600000), 0);
    // A host name is answered like an empty address, so a caller has to pass numeric text.
    EXPECT_EQ(sendEchoAndRecvReply("printer.local", 600000), 0);
}

// Inside a network namespace of the test's own: only loopback exists.
class PrivateNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without the right reports
        // a skip and not a failure.
        if (!testsupport::EnterPrivateNetwork()) GTEST_SKIP() << "needs the right to make a network namespace";
    }
};

TEST_F(PrivateNetwork, MagicPacketsReachAListenerOnPortNine) {
    // The socket has to be bound before the first send: UDP does not hold a datagram for a
    // listener that comes later.
    testsupport::UdpListener listener(kMagicPacketPort);
    ASSERT_TRUE(listener.ok());
    struct Case {
        const char* address;
        const char* password;
        std::string passwordBytes;
    } cases[] = {
        {nullptr, nullptr, ""},         // the filter's request: the limited broadcast
        {"127.0.0.1", "abc", "abc"},    // an explicit address and password
        {"printer.local", nullptr, ""}, // not dotted: the limited broadcast
        {"127.255.255.255", "abcdefg", ""},
    };
    for (const auto& c : cases) {
        // The result 0 tells no more than that sending worked; the packet received below proves
        // the arrival and the content.
        EXPECT_EQ(SendMagicPacket(c.address, "00:11:22:33:44:55", c.password), 0);
        auto packet = listener.receive();
        ASSERT_TRUE(packet) << (c.address ? c.address : "(none)");
        EXPECT_EQ(*packet, ExpectedMagicPacket(kMac, c.passwordBytes));
    }
}

// Both kinds of echo socket: the datagram socket where the ping group
// allows it, else the raw socket.
class EchoInPrivateNetwork : public PrivateNetwork, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PrivateNetwork::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the code
        // would go on and change a network setting outside a private namespace.
        if (IsSkipped()) return;
        bool datagram = GetParam();
        // The range from 0 to 2147483647 lets every group open datagram echo sockets. In "1 0" the
        // lower end is above the upper one, so the range is empty and the raw socket has to be
        // used.
        ASSERT_TRUE(testsupport::SetIpv4Setting("ping_group_range", datagram ? "0 2147483647" : "1 0"));
    }
};

TEST_P(EchoInPrivateNetwork, AHostThatAnswersGivesTrueAndASilentOneFalse) {
    EXPECT_EQ(sendEchoAndRecvReply("127.0.0.1", 5000), 1);
    // From here on the kernel leaves echo requests unanswered, which makes loopback a silent host.
    ASSERT_TRUE(testsupport::SetIpv4Setting("icmp_echo_ignore_all", "1"));
    EXPECT_EQ(sendEchoAndRecvReply("127.0.0.1", 300), 0);
}

TEST_P(EchoInPrivateNetwork, OnlyARepliesFromTheDestinationCount) {
    // The kernel's own answers would hide what is tested here, so the fake responders must be the
    // ones to reply.
    ASSERT_TRUE(testsupport::SetIpv4Setting("icmp_echo_ignore_all", "1"));
    {
        testsupport::FakeEchoResponder other("127.0.0.5");
        ASSERT_TRUE(other.ok());
        EXPECT_EQ(sendEchoAndRecvReply("127.0.0.1", 500), 0);
        // Shows that the other address did reply. Without it, the 0 above could just as well come
        // from silence.
        EXPECT_GE(other.answered(), 1);
    }
    testsupport::FakeEchoResponder destination("127.0.0.1");
    ASSERT_TRUE(destination.ok());
    EXPECT_EQ(sendEchoAndRecvReply("127.0.0.1", 5000), 1);
}

INSTANTIATE_TEST_SUITE_P(Sockets, EchoInPrivateNetwork, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Datagram" : "Raw"; });

}  // namespace
