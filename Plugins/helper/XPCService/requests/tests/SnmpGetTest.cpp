// The SNMP get request against net-snmp's agent and a hand-made agent, both
// on port 161 of loopback addresses in a network namespace of the test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

#include "testsupport/BerBuilder.h"
#include "CancelWatch.h"
#include "SnmpGet.h"
#include "testsupport/Peers.h"
#include "testsupport/SnmpAgentSuite.h"
#include "common/TextUtil.h"
#include "helper/ServiceRequests.h"
#include "snmp/SNMPMessage.h"

namespace {

// In BER the arc 99999 takes three base-128 digits, 6, 13 and 31 (6*16384 + 13*128 + 31), written
// 86 8D 1F. The byte strings below contain it.
constexpr const char* kArc = "1.3.6.1.4.1.99999";

// The request string the helper tool sends, with eight request arguments.
std::string snmpRequest(const std::string& host, const std::string& community, const std::string& oid,
                        const std::string& type, const std::string& hexFlag, const std::string& cancelFile,
                        const std::string& cancelFlag = "NULL", const std::string& timeout = "2000",
                        const std::string& retries = "1") {
    // Places 3, 6 and 7 must match the indexes PdeSnmpGet reads; the other arguments are fillers.
    const std::vector<std::string> args = {"a0", "a1", "a2", community, "a4", "a5", host, oid};
    // The count is six fields plus the arguments, here 14. Each marker follows its value, and an
    // argument without its closing marker would be dropped.
    std::string s = std::to_string(6 + args.size()) + ":argCount:" + type + ":iType:" + cancelFlag + ":cancelFlag:" +
                    cancelFile + ":CancelFileName:" + timeout + ":gSnmpTimeout:" + retries + ":gSnmpRetries:" +
                    hexFlag + ":rtnCharFlag:";
    for (const std::string& a : args) s += a + ":arg:";
    return s;
}

// The tool's result line for an SNMP reply, before its newline.
std::string resultLineHex(const std::string& reply) {
    const std::string line = "PdeSnmpGet_XPC=" + reply;
    // Two digits per byte and one spare byte, which pop_back takes off again: a line of 37 bytes
    // gives 74 digits.
    std::string hex(line.size() * 2 + 1, '\0');
    ZRCStringEncode(line.data(), hex.data(), static_cast<long>(line.size()));
    hex.pop_back();
    return hex;
}

// A numeric address and port, IPv4 or IPv6.
sockaddr_storage socketAddress(const char* address, uint16_t port) {
    sockaddr_storage a{};
    if (auto* v6 = reinterpret_cast<sockaddr_in6*>(&a); inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        inet_pton(AF_INET, address, &v4->sin_addr);
    }
    return a;
}

// Owns one bound datagram socket. A failed socket or bind leaves fd at -1, which tests check
// before use. Port 0 lets the kernel choose a free port.
struct Udp {
    int fd = -1;
    explicit Udp(const char* address, uint16_t port) {
        const sockaddr_storage a = socketAddress(address, port);
        fd = socket(a.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~Udp() {
        if (fd >= 0) close(fd);
    }
    // One datagram within the bound, with its sender.
    std::optional<ber::Bytes> receive(sockaddr_storage* from = nullptr, int boundMs = 10000) {
        pollfd p{fd, POLLIN, 0};
        // A bound of 0 looks at what is already queued; time-out and failure both give nullopt.
        if (poll(&p, 1, boundMs) != 1) return std::nullopt;
        ber::Bytes b(4096);
        sockaddr_storage sender{};
        socklen_t len = sizeof sender;
        ssize_t n = recvfrom(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&sender), &len);
        if (n < 0) return std::nullopt;
        // Cuts the buffer to the datagram's real length, as tests compare sizes.
        b.resize(static_cast<size_t>(n));
        if (from) *from = sender;
        return b;
    }
    void sendTo(const sockaddr_storage& to, const ber::Bytes& b) {
        sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
};

// Shared by every test of a process: a namespace, and snmpd serving fixed
// values (override) and values of a script (pass), one of them slow.
class SnmpAgent : public SnmpAgentSuite<SnmpAgent> {
public:
    static ChildProcess* StartAgent(const TempDir& agentDir) {
        // The script's cases answer with three lines, the OID, the type and the value; the tests
        // reach them below arc .2. Case 6 sleeps so that a cancel can overtake its answer, and
        // case 8 gives 150 bytes of F0. The override values sit below arc .1.
        return StartSnmpAgent(agentDir,
                              "$A.1) printf '%s\\ninteger\\n-5\\n' \"$2\";;\n"
                              "$A.2) printf '%s\\nstring\\nhello world\\n' \"$2\";;\n"
                              "$A.3) printf '%s\\noctet\\n00 11 22 AA BB CC\\n' \"$2\";;\n"
                              "$A.4) printf '%s\\ntimeticks\\n12345\\n' \"$2\";;\n"
                              "$A.5) printf '%s\\nobjectid\\n.1.3.6.1.4.1.99999.300.4294967295\\n' \"$2\";;\n"
                              "$A.6) sleep 3; printf '%s\\ninteger\\n7\\n' \"$2\";;\n"
                              "$A.7) printf '%s\\nstring\\n%s\\n' \"$2\" \"$(printf 'x%.0s' $(seq 200))\";;\n"
                              "$A.8) printf '%s\\noctet\\n%s\\n' \"$2\" \"$(printf 'F0 %.0s' $(seq 150))\";;\n",
                              "rocommunity public 127.0.0.1\n"
                              "override .1.3.6.1.4.1.99999.1.0 integer 3\n"
                              "override .1.3.6.1.4.1.99999.1.1 octet_str \"AB\"\n",
                              "udp:127.0.0.1:161");
    }
    // A GetRequest for the agent's integer, to see that it is up.
    static bool AgentAnswers() {
        // Each probe has a socket of its own, so a late answer to an earlier probe cannot count
        // for this one.
        Udp probe("127.0.0.1", 0);
        // The tag 0xA0 marks a GetRequest and the NULL value (05 00) leaves room for the answer.
        // Whatever arrives within 200 ms counts as a sign of life.
        probe.sendTo(socketAddress("127.0.0.1", 161),
                     ber::message({0x01}, 0, {ber::varbind(ber::hex("2B 06 01 04 01 86 8D 1F 01 00"), ber::hex("05 00"))},
                                  "public", 0xA0));
        return probe.receive(nullptr, 200).has_value();
    }

protected:
    void SetUp() override {
        SnmpAgentSuite::SetUp();
        // A skip or fatal failure in the base set-up does not end this function by itself, so it
        // is checked here.
        if (IsSkipped() || HasFatalFailure()) return;
        // These are process-wide and other tests change them; a flag left set would end each
        // request with -1.
        gCancelFlag = 0;
        gSnmpTimeout = 250;
        gSnmpRetries = 3;
    }

    // Sends "NULL" as the cancel flag, so these requests start no poller and leave gCancelFlag as
    // it is.
    std::string get(const std::string& oid, const std::string& type, const std::string& hexFlag = "0",
                    const std::string& host = "127.0.0.1", const std::string& community = "public",
                    const std::string& timeout = "2000") {
        return ZRServicePdeSnmpGet(
            snmpRequest(host, community, oid, type, hexFlag, AgentDir().file("cancel"), "NULL", timeout));
    }
};

TEST_F(SnmpAgent, ValuesByTypeAndForm) {
    struct Case {
        std::string oid, type, hexFlag, reply;
    };
    const std::string arc = kArc;
    std::string longHex;
    while (longHex.size() < 300) longHex += "F0";
    // The same octets read as a MAC address with the flag at 1 and as plain hex digits with 0.
    // Time ticks (.2.4) give an empty text when text is wanted and -30896 when an integer is.
    const Case cases[] = {
        {arc + ".1.0", "2", "0", "TRUE:uResult.integer=3"},
        {arc + ".1.1", "4", "0", "TRUE:uResult.string=AB"},
        {arc + ".2.1", "2", "0", "TRUE:uResult.integer=-5"},
        {arc + ".2.2", "4", "0", "TRUE:uResult.string=hello world"},
        {arc + ".2.3", "4", "1", "TRUE:uResult.string=00:11:22:AA:BB:CC"},
        {arc + ".2.3", "4", "0", "TRUE:uResult.string=001122AABBCC"},
        {arc + ".2.4", "4", "0", "TRUE:uResult.string="},
        {arc + ".2.4", "2", "0", "FALSE:rtn_ExitValue=-30896"},
        {arc + ".2.5", "4", "0", "TRUE:uResult.string=1.3.6.1.4.1.99999.300.4294967295"},
        {arc + ".2.7", "4", "0", "TRUE:uResult.string=" + std::string(200, 'x')},
        // 150 bytes in hexadecimal are 300 digits: the result keeps 255.
        {arc + ".2.8", "4", "0", "TRUE:uResult.string=" + longHex.substr(0, 255)},
        {arc + ".9.9", "2", "0", "FALSE:rtn_ExitValue=-50"},  // noSuchName
    };
    for (const Case& c : cases) EXPECT_EQ(get(c.oid, c.type, c.hexFlag), c.reply) << c.oid;

    // Compares the whole result line in hex, the request's name and '=' included.
    EXPECT_EQ(resultLineHex(get(arc + ".1.0", "2")),
              "506465536E6D704765745F5850433D545255453A75526573756C742E696E74656765723D33");
}

TEST_F(SnmpAgent, NoAnswerIsTheTimeOutCode) {
    // Being bound, this socket keeps the kernel from reporting the port as unreachable, so the
    // request meets real silence.
    Udp silent("127.0.0.3", 161);  // takes requests, never answers
    ASSERT_GE(silent.fd, 0);
    const std::string oid = std::string(kArc) + ".1.0";
    // The agent does not answer a wrong community, so this too ends by time-out.
    EXPECT_EQ(get(oid, "2", "0", "127.0.0.1", "wrong", "300"), "FALSE:rtn_ExitValue=-9780");
    EXPECT_EQ(get(oid, "2", "0", "127.0.0.3", "public", "300"), "FALSE:rtn_ExitValue=-9780");
    // Shows that the request really left. It must be queued by now, hence the bound of 0.
    EXPECT_TRUE(silent.receive(nullptr, 0).has_value());
    EXPECT_EQ(get(oid, "2", "0", "127.0.0.4", "public", "300"), "FALSE:rtn_ExitValue=-9780");  // port unreachable
    EXPECT_EQ(get(oid, "2", "0", "localhost"), "FALSE:rtn_ExitValue=-9780");  // not numeric
    EXPECT_EQ(get(oid, "2", "0", ""), "FALSE:rtn_ExitValue=-9780");
    // An OID that cannot be encoded gives the same code as a silent host, and so does a community
    // of 256 characters.
    EXPECT_EQ(get("1.3.6.x", "2"), "FALSE:rtn_ExitValue=-9780");
    EXPECT_EQ(get(oid, "2", "0", "127.0.0.1", std::string(256, 'c')), "FALSE:rtn_ExitValue=-9780");
    // Blanks around the host are trimmed before the address is read.
    EXPECT_EQ(get(oid, "2", "0", " \t127.0.0.1\r\n"), "TRUE:uResult.integer=3");
    EXPECT_EQ(resultLineHex("FALSE"), "506465536E6D704765745F5850433D46414C5345");
}

TEST_F(SnmpAgent, CancelFileEndsASlowRead) {
    const std::string cancel = AgentDir().file("slow.cancel");
    const std::string slow = std::string(kArc) + ".2.6";
    // The request blocks, so it runs on a second thread. The field "0" starts the poller, and the
    // 20000 ms are cut to 10000, still longer than the agent's sleep.
    auto reply = std::async(std::launch::async, [&] {
        return ZRServicePdeSnmpGet(snmpRequest("127.0.0.1", "public", slow, "2", "0", cancel, "0", "20000"));
    });
    // Waits for the poller, because a cancel written before the file exists would be refused.
    ASSERT_TRUE(WaitFor([] { return ActiveCancelWatchCount() == 1; }));
    EXPECT_EQ(ZRServiceCancelFileWrite(cancel + ":CancelFileName:"), "TRUE");
    // Without the cancel the agent would answer 7 after three seconds.
    EXPECT_EQ(reply.get(), "FALSE:rtn_ExitValue=-1");
    // After firing, the poller removes the file and ends.
    EXPECT_TRUE(WaitFor([&] { return !testsupport::fileExists(cancel) && ActiveCancelWatchCount() == 0; }));

    // The flag stays set for requests that bring none, and starts no poller...
    const std::string oid = std::string(kArc) + ".1.0";
    EXPECT_EQ(ZRServicePdeSnmpGet(snmpRequest("127.0.0.1", "public", oid, "2", "0", cancel, "NULL")),
              "FALSE:rtn_ExitValue=-1");
    EXPECT_EQ(ActiveCancelWatchCount(), 0u);
    // ...and a request with the field "0" clears it (the agent finishes the slow one first).
    EXPECT_EQ(ZRServicePdeSnmpGet(snmpRequest("127.0.0.1", "public", oid, "2", "0", cancel, "0", "10000")),
              "TRUE:uResult.integer=3");
    // That request's poller watches on until its file goes.
    EXPECT_EQ(ActiveCancelWatchCount(), 1u);
    // Removing the file ends the poller, so it does not run on into the next test.
    unlink(cancel.c_str());
    EXPECT_TRUE(WaitFor([] { return ActiveCancelWatchCount() == 0; }));
}

TEST_F(SnmpAgent, ATimeOutHoldsForItsOwnRequestAndIsBounded) {
    const std::string oid = std::string(kArc) + ".1.0";
    const std::string cancel = AgentDir().file("cancel");
    // Compared with a starting count because pollers of other tests may still be running.
    const size_t pollers = ActiveCancelWatchCount();
    EXPECT_EQ(ZRServicePdeSnmpGet(snmpRequest("127.0.0.1", "public", oid, "2", "0", cancel, "NULL", "700", "5")),
              "TRUE:uResult.integer=3");
    EXPECT_EQ(gSnmpTimeout, 250);  // the next request does not inherit 700
    // Unlike the time-out, the retry number stays for the whole process.
    EXPECT_EQ(gSnmpRetries, 5);
    EXPECT_EQ(gCancelFlag, 0);
    EXPECT_EQ(ActiveCancelWatchCount(), pollers);  // "NULL" starts none

    // The fields as a request brings them.
    struct Case {
        std::optional<std::string> field;
        int64_t ms;
    };
    // Zero, negative, absent and non-numeric fields take the default of 250. The last number does
    // not fit an int and must still end at the maximum, not wrap to a small or negative value.
    const Case cases[] = {{"700", 700}, {"0", 250}, {"-5", 250}, {std::nullopt, 250}, {"x", 250},
                          {"86400000", kSnmpTimeoutMaxMs}, {"99999999999", kSnmpTimeoutMaxMs}};
    for (const Case& c : cases) EXPECT_EQ(SnmpRequestTimeout(c.field), c.ms) << c.field.value_or("absent");

    // A silent device: a day's time-out asked for, the bound waited.
    Udp silent("127.0.0.3", 161);
    ASSERT_GE(silent.fd, 0);
    // The steady clock is used because a change of the system time would spoil the measurement.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ZRServicePdeSnmpGet(snmpRequest("127.0.0.3", "public", oid, "2", "0", cancel, "NULL", "86400000")),
              "FALSE:rtn_ExitValue=-9780");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(kSnmpTimeoutMaxMs));
    // Five seconds of slack for a busy machine, still far below the day that was asked for.
    EXPECT_LT(waited, std::chrono::milliseconds(kSnmpTimeoutMaxMs + 5000));
}

TEST_F(SnmpAgent, CancelFileMustOpen) {
    const std::string oid = std::string(kArc) + ".1.0";
    const std::string request = snmpRequest("127.0.0.1", "public", oid, "2", "0", "X");
    std::string noMarker = request;
    // "X:CancelFileName:" has 17 characters; putting back "X" takes out just the marker, so the
    // cancel file field is missing.
    noMarker.replace(noMarker.find("X:CancelFileName:"), 17, "X");
    EXPECT_EQ(ZRServicePdeSnmpGet(noMarker), "FALSE");
    // An empty name and a name in a missing folder are refused like a missing field.
    EXPECT_EQ(ZRServicePdeSnmpGet(snmpRequest("127.0.0.1", "public", oid, "2", "0", "")), "FALSE");
    EXPECT_EQ(ZRServicePdeSnmpGet(snmpRequest("127.0.0.1", "public", oid, "2", "0", AgentDir().file("none/c"))), "FALSE");
    // A relative name would resolve from the service's folder.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(AgentDir().path());
    EXPECT_EQ(ZRServicePdeSnmpGet(snmpRequest("127.0.0.1", "public", oid, "2", "0", "rel.cancel")), "FALSE");
    std::filesystem::current_path(here);
    EXPECT_FALSE(testsupport::fileExists(AgentDir().file("rel.cancel")));

    // This mask would turn 0664 into 0600, so the mode checked below must come from the service
    // setting it explicitly.
    const mode_t old = umask(077);
    const std::string fresh = AgentDir().file("fresh.cancel");
    EXPECT_EQ(ZRServicePdeSnmpGet(snmpRequest("127.0.0.1", "public", oid, "2", "0", fresh)), "TRUE:uResult.integer=3");
    // The mask is process-wide, so it is restored before an assertion can leave the test.
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    // The new file must be empty, because a byte in it means cancel.
    EXPECT_EQ(st.st_size, 0);
}

// A hand-made agent on 127.0.0.2:161 that records requests and answers as told.
class HandMadeAgent : public ::testing::Test {
protected:
    static void SetUpTestSuite() { network_ = EnterPrivateNetwork(); }

    void SetUp() override {
        if (!network_) GTEST_SKIP() << "no network namespace (needs root)";
        // A new socket for each test, so no request of an earlier one is waiting in the queue.
        // Port 161 is free to bind because the namespace belongs to the test.
        agent_ = std::make_unique<Udp>("127.0.0.2", 161);
        ASSERT_GE(agent_->fd, 0);
        // A flag left by another test would end the requests before they send anything.
        gCancelFlag = 0;
    }

    std::string request(const std::string& community, const std::string& oid, const std::string& timeout,
                        const std::string& host = "127.0.0.2") {
        return ZRServicePdeSnmpGet(snmpRequest(host, community, oid, "2", "0", dir_.file("cancel"), "NULL", timeout));
    }

    static bool network_;
    TempDir dir_;
    std::unique_ptr<Udp> agent_;
};

bool HandMadeAgent::network_ = false;

// "??" stands for a byte of the random request id.
void expectBytes(const ber::Bytes& got, const std::string& pattern) {
    std::vector<std::string> want;
    // Each byte takes three characters, two digits and a blank. The bound i + 1 also accepts the
    // last pair, which has no blank after it.
    for (size_t i = 0; i + 1 < pattern.size(); i += 3) want.push_back(pattern.substr(i, 2));
    // A failed ASSERT leaves just this helper; the calling test goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << ber::toHex(got);
    const std::string hex = ber::toHex(got);
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != "??") {
            EXPECT_EQ(hex.substr(3 * i, 2), want[i]) << "byte " << i << " of " << hex;
        }
}

TEST_F(HandMadeAgent, GetRequestBytes) {
    std::string communityHex;
    for (int i = 0; i < 200; ++i) communityHex += "63 ";
    struct Case {
        std::string community, oid, bytes;
    };
    // The lengths are the point. With "public", 3 + 8 + 28 bytes follow, so 39 or 0x27. The long
    // community takes the form 82 with two length bytes: 3 + 204 + 28 = 235, 00 EB. In the last
    // OID 300 becomes 82 2C and 4294967295 needs five bytes. The id takes two bytes in each case.
    const Case cases[] = {
        {"public", "1.3.6.1.2.1.1.1.0",
         "30 27 02 01 00 04 06 70 75 62 6C 69 63 A0 1A 02 02 ?? ?? 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 01 "
         "01 01 00 05 00"},
        {std::string(200, 'c'), "1.3.6.1.2.1.1.1.0",
         "30 82 00 EB 02 01 00 04 82 00 C8 " + communityHex +
             "A0 1A 02 02 ?? ?? 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00"},
        {"public", "1.3.6.1.4.1.99999.300.4294967295",
         "30 2E 02 01 00 04 06 70 75 62 6C 69 63 A0 21 02 02 ?? ?? 02 01 00 02 01 00 30 15 30 13 06 0F 2B 06 01 04 01 "
         "86 8D 1F 82 2C 8F FF FF FF 7F 05 00"},
    };
    for (const Case& c : cases) {
        // This agent stays silent, so the call ends by time-out and the datagram is already queued
        // when it is read.
        EXPECT_EQ(request(c.community, c.oid, "300"), "FALSE:rtn_ExitValue=-9780");
        auto got = agent_->receive(nullptr, 0);
        ASSERT_TRUE(got) << c.oid;
        expectBytes(*got, c.bytes);
    }
}

// INTEGER content of four bytes: agents may write the id in any length.
ber::Bytes paddedId(int64_t id) {
    // Most significant byte first, leading zeros kept: 0x1234 becomes 00 00 12 34.
    const auto v = static_cast<uint32_t>(id);
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

TEST_F(HandMadeAgent, OnlyTheAnswerToOurRequestCounts) {
    // One decoy shares the agent's address but not its port, the other the port but not the
    // address. The connected socket must keep out both.
    Udp otherPort("127.0.0.2", 0);
    Udp otherHost("127.0.0.3", 161);
    const std::string oid = "1.3.6.1.4.1.99999.1.0";
    // The request waits on another thread while this one plays the agent; 10000 ms leave room for
    // the decoys.
    auto reply = std::async(std::launch::async, [&] { return request("public", oid, "10000"); });
    sockaddr_storage client{};
    auto got = agent_->receive(&client);
    ASSERT_TRUE(got);
    auto asked = SNMPMessage::parseMessage(*got);
    ASSERT_TRUE(asked);
    const ber::Bytes name = ber::hex("2B 06 01 04 01 86 8D 1F 01 00");
    // Each answer carries a value of its own, so the final reply shows which datagram was
    // accepted. The default tag 0xA2 is a GetResponse.
    auto answer = [&](int64_t id, uint8_t value, uint8_t pdu = 0xA2) {
        return ber::message(paddedId(id), 0, {ber::varbind(name, ber::tlv(0x02, {value}))}, "public", pdu);
    };
    ber::Bytes cut = answer(asked->requestId, 4);
    // Without its last byte the message is shorter than its lengths say and must not parse.
    cut.pop_back();
    otherPort.sendTo(client, answer(asked->requestId, 1));
    otherHost.sendTo(client, answer(asked->requestId, 2));
    // Then a foreign id, a request tag in place of a response, the cut message and plain garbage.
    // They go out before the true answer, so each has to be passed over first.
    agent_->sendTo(client, answer(asked->requestId + 1, 3));
    agent_->sendTo(client, answer(asked->requestId, 4, 0xA0));
    agent_->sendTo(client, cut);
    agent_->sendTo(client, ber::hex("FF FF FF"));
    agent_->sendTo(client, answer(asked->requestId, 42));
    EXPECT_EQ(reply.get(), "TRUE:uResult.integer=42");
}

TEST_F(HandMadeAgent, AnswersOverIPv6) {
    Udp agent6("::1", 161);
    // A machine without IPv6 skips the test and does not fail it.
    if (agent6.fd < 0) GTEST_SKIP() << "no IPv6 loopback";
    // The host "::1" makes the address lookup choose the family, and the socket is opened to match
    // it.
    auto reply = std::async(std::launch::async, [&] { return request("public", "1.3.6.1.2.1.1.1.0", "10000", "::1"); });
    sockaddr_storage client{};
    auto got = agent6.receive(&client);
    ASSERT_TRUE(got);
    auto asked = SNMPMessage::parseMessage(*got);
    ASSERT_TRUE(asked);
    agent6.sendTo(client, ber::message(paddedId(asked->requestId), 0,
                                       {ber::varbind(ber::hex("2B 06 01 02 01 01 01 00"), ber::hex("02 01 06"))}));
    EXPECT_EQ(reply.get(), "TRUE:uResult.integer=6");
}

TEST_F(HandMadeAgent, ErrorStatusIsAFailure) {
    auto reply = std::async(std::launch::async, [&] { return request("public", "1.3.6.1.2.1.1.1.0", "10000"); });
    sockaddr_storage client{};
    auto got = agent_->receive(&client);
    ASSERT_TRUE(got);
    auto asked = SNMPMessage::parseMessage(*got);
    ASSERT_TRUE(asked);
    // Error status 5 comes with a well-formed integer 9, so the test shows that the status is
    // looked at before the value.
    agent_->sendTo(client, ber::message(paddedId(asked->requestId), 5,
                                        {ber::varbind(ber::hex("2B 06 01 02 01 01 01 00"), ber::hex("02 01 09"))}));
    EXPECT_EQ(reply.get(), "FALSE:rtn_ExitValue=-50");
}

TEST(SnmpRequestString, FieldsAndArguments) {
    // The seven leading fields, then twenty arguments; the count of 26 is six fields plus those
    // twenty.
    std::string s = "26:argCount:4:iType:0:cancelFlag:/tmp/c:CancelFileName:900:gSnmpTimeout:2:gSnmpRetries:1:rtnCharFlag:";
    for (int i = 0; i < 20; ++i) s += "v" + std::to_string(i) + ":arg:";
    SnmpRequest r = ParseSnmpRequest(s + "tail");
    EXPECT_EQ(r.valueType, "4");
    EXPECT_EQ(r.cancelFlag, "0");
    EXPECT_EQ(r.cancelFile, "/tmp/c");
    EXPECT_EQ(r.timeout, "900");
    EXPECT_EQ(r.retries, "2");
    EXPECT_EQ(r.hexFlag, "1");
    ASSERT_EQ(r.arguments.size(), 20u);  // "tail" has no closing marker
    EXPECT_EQ(r.arguments[7], "v7");

    // A string that ends early keeps the fields it has; the later ones are absent, not empty, and
    // there are no arguments.
    r = ParseSnmpRequest("8:argCount:2:iType:NULL:cancelFlag:/tmp/c:CancelFileName:");
    EXPECT_EQ(r.cancelFile, "/tmp/c");
    EXPECT_FALSE(r.timeout);
    EXPECT_FALSE(r.hexFlag);
    EXPECT_TRUE(r.arguments.empty());

    std::string many = "0:argCount:2:iType:NULL:cancelFlag:c:CancelFileName:0:gSnmpTimeout:0:gSnmpRetries:0:rtnCharFlag:";
    for (int i = 0; i < 600; ++i) many += "x:arg:";
    // 600 arguments are cut to the limit of 512; the request is not refused.
    EXPECT_EQ(ParseSnmpRequest(many).arguments.size(), 512u);
}

// A poller started on a fresh, empty cancel file.
class CancelWatch : public ::testing::Test {
protected:
    void SetUp() override {
        gCancelFlag = 0;
        ASSERT_TRUE(CreateCancelFile(file_));
        // Taken before the start, so pollers left by other tests do not disturb the comparison.
        pollers_ = ActiveCancelWatchCount();
        StartCancelWatch(file_);
        // A second start for the same file must not add a poller.
        StartCancelWatch(file_);
        EXPECT_EQ(ActiveCancelWatchCount(), pollers_ + 1);  // one per file
    }

    TempDir dir_;
    // Built from dir_, so it has to be declared after it: members are initialised in the order of
    // declaration.
    const std::string file_ = dir_.file("c");
    size_t pollers_ = 0;
};

TEST_F(CancelWatch, FiresOnceTheFileHoldsAByte) {
    EXPECT_EQ(ZRServiceCancelFileWrite(file_ + ":CancelFileName:"), "TRUE");
    // Both conditions are polled together, as the flag and the end of the poller are set on
    // another thread.
    EXPECT_TRUE(WaitFor([&] { return gCancelFlag == 1 && ActiveCancelWatchCount() == pollers_; }));
    EXPECT_FALSE(testsupport::fileExists(file_));
}

TEST_F(CancelWatch, EndsWhenItsFileStaysMissing) {
    unlink(file_.c_str());
    EXPECT_TRUE(WaitFor([&] { return ActiveCancelWatchCount() == pollers_; }));
    // A vanished file ends the poller but is no cancel, so the flag stays 0.
    EXPECT_EQ(gCancelFlag, 0);
}

}  // namespace
