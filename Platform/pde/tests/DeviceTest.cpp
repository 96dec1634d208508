// The framework's device calls against real peers: net-snmp's agent and a
// hand-made agent on port 161 of loopback addresses, a UDP listener for the
// magic packet and the kernel's echo, each in a network namespace of the test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "testsupport/BerBuilder.h"
#include "testsupport/Peers.h"
#include "testsupport/SnmpAgentSuite.h"
#include "TestSupport.h"
#include "common/WakeOnLan.h"
#include "snmp/SNMPMessage.h"
#include "pde/Device.h"
#include "pde/Waiting.h"
#include "testsupport/Network.h"

namespace {

using Clock = std::chrono::steady_clock;
// The OID arc that the agents of these tests serve. Under .1 are fixed values from override lines,
// under .2 the values that a script produces, so a test picks a kind of answer by the OID it asks
// for.
const std::string kArc = "1.3.6.1.4.1.99999";

cf::Value Str(const std::string& s) { return cf::Value::string(s); }

// A session on the test PPD whose queue has the device URI given, with the
// PDE property list's "Device" dictionary and the job settings given.
struct DeviceSession {
    // Prepares everything on disk first and then builds the print session and the plug-in session
    // on top of it. Without a device dictionary no property list is written, and the settings come
    // from the defaults.
    explicit DeviceSession(const std::string& uri, const cf::Value& device = {}, const cf::Value& settings = {},
                           pde::UiDriver* ui = nullptr) {
        if (device) pdetest::WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"Device", device}}));
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = pdetest::TestPPDPath();
        setup.paths = paths;
        // A test that must react to the waiting window passes its own driver, which has to outlive
        // this object. Otherwise the scripted driver held here is used.
        setup.driver = ui ? ui : &driver;
        setup.printSettings = settings;
        setup.deviceUri = uri;
        print = pde::CreatePrintSession(setup);
        owner = pde::CreatePluginSession(print, "Tray", dir.path());
    }
    ZRSession session() const { return owner.get(); }

    // The order of these members matters. The paths are made from the directory, so it comes
    // first, and destruction runs backwards: the sessions go before the driver they point to and
    // before the directory is removed.
    TempDir dir;
    pde::Paths paths = pdetest::PathsUnder(dir.path());
    pdetest::ScriptedDriver driver;
    std::shared_ptr<pde::PrintSession> print;
    pde::ZRSessionOwner owner;
};

TEST(DeviceURI, EachFormGivesItsHost) {
    struct Case {
        const char* uri;
        int32_t type;
        const char* host;
    };
    // The scheme, user, port, path and query are dropped, and so are the brackets of an IPv6
    // address. A zone is decoded, so "%25en%30" becomes "%en0", but a service name keeps its
    // escapes. What makes a host a service is its "._tcp.local" ending, not the scheme:
    // printer.local under ipp is an ordinary host.
    const Case cases[] = {
        {"socket://192.168.1.20:9100", kPDEConnectionHost, "192.168.1.20"},
        {"socket://printer.example", kPDEConnectionHost, "printer.example"},
        {"lpd://10.0.0.7/queue?banner=on", kPDEConnectionHost, "10.0.0.7"},
        {"lpd://user@10.0.0.8/queue", kPDEConnectionHost, "10.0.0.8"},
        {"ipp://printer.local:631/ipp/print", kPDEConnectionHost, "printer.local"},
        {"ipps://[fe80::1]:443/ipp/print", kPDEConnectionHost, "fe80::1"},
        // An IPv6 zone as a URI writes it, and as getaddrinfo reads it.
        {"socket://[fe80::1%25lo]", kPDEConnectionHost, "fe80::1%lo"},
        {"socket://[fe80::1%25en%30]:9100", kPDEConnectionHost, "fe80::1%en0"},
        {"ipp://[fe80::1%lo]:631/ipp", kPDEConnectionHost, "fe80::1%lo"},
        {"ipp://[v1.fe80::2+eth1]/ipp", kPDEConnectionHost, "fe80::2%eth1"},
        {"http://10.0.0.9:80/ipp", kPDEConnectionHost, "10.0.0.9"},
        {"https://10.0.0.10/ipp", kPDEConnectionHost, "10.0.0.10"},
        {"dnssd://Floor%2E2%20Printer._ipp._tcp.local./?uuid=1234", kPDEConnectionBonjour,
         "Floor%2E2%20Printer._ipp._tcp.local."},
        {"ipp://Office%20Printer._ipp._tcp.local/", kPDEConnectionBonjour, "Office%20Printer._ipp._tcp.local"},
        {"socket://Lab._pdl-datastream._tcp.local.", kPDEConnectionBonjour, "Lab._pdl-datastream._tcp.local."},
        // No host, or no network device: no address, never a guess.
        {"usb://VELORAN/48Q-5t?serial=1", kPDEConnectionNone, ""},
        {"file:///tmp/out.prn", kPDEConnectionNone, ""},
        {"ipp:///printers/x", kPDEConnectionNone, ""},
        {"socket://", kPDEConnectionNone, ""},
        {"not a uri", kPDEConnectionNone, ""},
        {"", kPDEConnectionNone, ""},
    };
    for (const Case& c : cases) {
        const pde::DeviceURIHost h = pde::DeviceHostFromURI(c.uri);
        EXPECT_EQ(h.connectionType, c.type) << c.uri;
        EXPECT_EQ(h.host, c.host) << c.uri;
    }
}

TEST(DeviceURI, TheSessionGivesTheAddressOfItsKind) {
    DeviceSession lpd("lpd://10.0.0.7/queue");
    EXPECT_EQ(GetConnectionType(lpd.session()), kPDEConnectionHost);
    EXPECT_EQ(CopyIPAddressLpdOrBonjour(lpd.session(), kPDEConnectionHost), Str("10.0.0.7"));
    // The type passed must be the one the session has. Asking for the other kind gives no address,
    // although the URI holds one.
    EXPECT_FALSE(CopyIPAddressLpdOrBonjour(lpd.session(), kPDEConnectionBonjour));
    EXPECT_TRUE(PDECoreCheckIPAddress(lpd.session()));

    DeviceSession usb("usb://VELORAN/48Q-5t");
    EXPECT_EQ(GetConnectionType(usb.session()), kPDEConnectionNone);
    EXPECT_FALSE(CopyIPAddressLpdOrBonjour(usb.session(), kPDEConnectionHost));
    EXPECT_FALSE(PDECoreCheckIPAddress(usb.session()));
    char buffer[kPDEMibBufferSize] = {};
    // A session without an address and a missing session are told apart by their codes, and
    // neither sends anything.
    EXPECT_EQ(PDECoreGetMibValue(usb.session(), kPDEMibInteger, "1.3.6.1.2.1.1.3.0", buffer, nullptr, 0),
              kPDEDeviceNoAddress);
    EXPECT_EQ(PDECoreGetMibValue(nullptr, kPDEMibInteger, "1.3.6.1.2.1.1.3.0", buffer, nullptr, 0),
              kPDEDeviceBadArgument);
}

TEST(DeviceSettings, DefaultsUnlessThePropertyListSaysOtherwise) {
    const pde::DeviceSettings d = pde::DeviceSettingsFrom({});
    EXPECT_EQ(d.community, "public");
    EXPECT_EQ(d.port, 161);
    EXPECT_TRUE(d.modelNames.empty());

    const cf::Value device = cf::Value::dictionary({{"SNMPCommunity", Str("site")},
                                                    {"SNMPPort", cf::Value::integer(1161)},
                                                    {"SNMPTimeout", cf::Value::integer(300)},
                                                    {"ModelNames", pdetest::Strings({"48Q", ""})}});
    // The settings sit under the "Device" key of the property list, so the dictionary is wrapped
    // once more before it is read.
    const pde::DeviceSettings s = pde::DeviceSettingsFrom(cf::Value::dictionary({{"Device", device}}));
    EXPECT_EQ(s.community, "site");
    EXPECT_EQ(s.port, 1161);
    EXPECT_EQ(s.timeoutMs, 300);
    // The empty name is dropped. An empty string is contained in every text, so as a model name it
    // would match any device.
    EXPECT_EQ(s.modelNames, std::vector<std::string>{"48Q"});

    // Values out of range or of the wrong type keep the defaults.
    const cf::Value bad = cf::Value::dictionary({{"SNMPCommunity", Str("")},
                                                 {"SNMPPort", cf::Value::integer(70000)},
                                                 {"SNMPTimeout", Str("300")},
                                                 {"WakeTimeout", cf::Value::integer(-1)}});
    // 70000 does not fit a 16-bit port, "300" is text where a number is needed, and an empty
    // community and a negative time-out are refused. Each bad value falls back by itself.
    const pde::DeviceSettings b = pde::DeviceSettingsFrom(cf::Value::dictionary({{"Device", bad}}));
    EXPECT_EQ(b.community, d.community);
    EXPECT_EQ(b.port, d.port);
    EXPECT_EQ(b.timeoutMs, d.timeoutMs);
    EXPECT_EQ(b.wakeTimeoutMs, d.wakeTimeoutMs);
}

// A UDP socket of the test's own agent.
struct Udp {
    int fd = -1;
    // Binds to one exact address and port, so replies sent from this socket carry them as their
    // source. On any failure fd stays -1, which callers check before use.
    Udp(const char* address, uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address, &a.sin_addr);
        // Close-on-exec keeps the socket out of the agent processes that the suites start, so
        // closing it here really frees the port.
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~Udp() {
        if (fd >= 0) close(fd);
    }
    // Waits at most boundMs for one datagram and gives nothing on a time-out or an error. The
    // sender goes into from, so the caller can answer it. With a bound of 0 it only takes what has
    // already arrived.
    std::optional<ber::Bytes> receive(sockaddr_in* from, int boundMs = 10000) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, boundMs) != 1) return std::nullopt;
        ber::Bytes b(4096);
        socklen_t len = sizeof *from;
        const ssize_t n = recvfrom(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(from), &len);
        if (n < 0) return std::nullopt;
        // The buffer was made larger than the datagram, and the result must have the length
        // received or the parser would see trailing zeros.
        b.resize(static_cast<size_t>(n));
        return b;
    }
    void sendTo(const sockaddr_in& to, const ber::Bytes& b) {
        sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
};

// The INTEGER content of a request id, as an agent writes it.
ber::Bytes idContent(int64_t id) {
    ber::Bytes b;
    // Puts the lowest byte in first and each higher one before it, so 300 becomes 01 2C. The body
    // runs before the test because an id of 0 still needs one byte.
    do {
        b.insert(b.begin(), static_cast<uint8_t>(id & 0xFF));
        id >>= 8;
    } while (id != 0 && id != -1);
    // BER integers are signed. An id of 200 is the single byte C8, which would read as negative,
    // so it is written 00 C8.
    if (id == 0 && (b.front() & 0x80)) b.insert(b.begin(), 0);
    return b;
}

// The reply of an agent to a request: INTEGER 42 for its OID.
ber::Bytes replyTo(const ber::Bytes& request, int64_t idDelta) {
    // Parses the request to find its id and the place of its first OID, then copies the OID's
    // bytes unchanged into the reply. An idDelta of 0 makes a matching answer, any other value one
    // that belongs to no request sent.
    const auto info = SNMPMessage::parseMessage(request);
    if (!info || info->varbinds.empty()) return {};
    const auto& v = info->varbinds.front();
    const ber::Bytes oid(request.begin() + static_cast<long>(v.oidContent),
                         request.begin() + static_cast<long>(v.oidContent + v.oidLength));
    // 02 01 2A is an INTEGER of one byte, 0x2A, which is 42.
    return ber::message(idContent(info->requestId + idDelta), 0, {ber::varbind(oid, ber::hex("02 01 2A"))});
}

// Every test of this suite shares one namespace and one net-snmp agent
// serving fixed values (override) and a script's values (pass), one slow,
// on port 161 with community "public" and on port 1161 with "site".
class SnmpPeers : public SnmpAgentSuite<SnmpPeers> {
public:
    static ChildProcess* StartAgent(const TempDir& agentDir) {
        // The script prints the OID, the type and the value, one per line, as net-snmp's pass
        // protocol wants. Case 3 sends 150 two-byte characters and case 8 sends 100 single bytes,
        // both to test cutting at the buffer's end. Cases 6 and 7 sleep for five seconds, which
        // gives the cancel tests a read to interrupt.
        return StartSnmpAgent(agentDir,
                              "$A.1) printf '%s\\ninteger\\n-5\\n' \"$2\";;\n"
                              "$A.2) printf '%s\\nstring\\nhello world\\n' \"$2\";;\n"
                              "$A.3) printf '%s\\nstring\\n%s\\n' \"$2\" \"$(printf '\\303\\251%.0s' $(seq 150))\";;\n"
                              "$A.4) printf '%s\\ntimeticks\\n12345\\n' \"$2\";;\n"
                              "$A.5) printf '%s\\noctet\\n43 61 66 E9 20 C3 FF 78 E2 82\\n' \"$2\";;\n"
                              "$A.8) printf '%s\\noctet\\n%s\\n' \"$2\" \"$(printf 'E9 %.0s' $(seq 100))\";;\n"
                              "$A.6|$A.7) sleep 5; printf '%s\\ninteger\\n7\\n' \"$2\";;\n",
                              "rocommunity public 127.0.0.1\n"
                              "rocommunity site 127.0.0.1\n"
                              "override .1.3.6.1.4.1.99999.1.0 integer 3\n"
                              "override .1.3.6.1.4.1.99999.1.1 octet_str \"AB\"\n"
                              "override .1.3.6.1.4.1.99999.1.2 octet_str \"VELORAN 48Q-5t v1.0\"\n",
                              "udp:127.0.0.1:161,udp:127.0.0.1:1161");
    }
    // The agent answers (it answers nothing while a slow script runs).
    static bool AgentAnswers() {
        char buffer[kPDEMibBufferSize] = {};
        // Asks for an override value, which needs no script, so a failure means that the agent
        // itself is not ready or still busy.
        return pde::MibGet("127.0.0.1", fast(), kPDEMibInteger, (kArc + ".1.0").c_str(), buffer, nullptr) == 0;
    }

protected:
    // 1.5 seconds bounds each read that gets no answer, and is well below the five seconds of the
    // slow script values.
    static pde::DeviceSettings fast() {
        pde::DeviceSettings s;
        s.timeoutMs = 1500;
        return s;
    }
};

// The outcome of one read. Only the member that fits the requested type is filled, and only on
// success, so a failed read is expected to show 0 and an empty text.
struct Read {
    int32_t rc;
    int32_t integer;
    std::string text;
};

Read read(const std::string& host, const pde::DeviceSettings& s, int32_t type, const std::string& oid,
          std::atomic<int32_t>* cancel = nullptr) {
    char buffer[kPDEMibBufferSize];
    // The filling makes sure that no NUL is there by chance. If a text came back without its
    // terminator, the 0x55 bytes would show up in it and fail the comparison.
    std::memset(buffer, 0x55, sizeof buffer);
    Read r{pde::MibGet(host, s, type, oid.c_str(), buffer, cancel), 0, {}};
    // The integer arrives as raw bytes in a char buffer, so it is copied out instead of being read
    // through a cast pointer.
    if (r.rc == 0 && type == kPDEMibInteger) std::memcpy(&r.integer, buffer, sizeof r.integer);
    if (r.rc == 0 && type == kPDEMibOctetString) r.text.assign(buffer, strnlen(buffer, sizeof buffer));
    return r;
}

TEST_F(SnmpPeers, IntegersTextsAndWrongTypes) {
    struct Case {
        std::string oid;
        int32_t type, rc, integer;
        std::string text;
    };
    // Both long texts show that 255 bytes fit and that no character is split. With two-byte
    // characters 127 fill 254 bytes and the last byte stays unused. With three-byte replacements
    // 85 fill exactly 255.
    std::string cut;
    for (int i = 0; i < 127; ++i) cut += "\xC3\xA9";  // 300 bytes sent: 254 fit before the NUL
    std::string replaced85;
    for (int i = 0; i < 85; ++i) replaced85 += "\xEF\xBF\xBD";  // 100 bytes sent, 255 fit
    // In the mixed text each bad byte counts alone: E9 gives one replacement, C3 FF two and the
    // cut E2 82 two, while the space and the x between them survive.
    const Case cases[] = {
        {kArc + ".1.0", kPDEMibInteger, 0, 3, ""},
        {kArc + ".2.1", kPDEMibInteger, 0, -5, ""},
        {kArc + ".1.1", kPDEMibOctetString, 0, 0, "AB"},
        {kArc + ".2.2", kPDEMibOctetString, 0, 0, "hello world"},
        {kArc + ".2.3", kPDEMibOctetString, 0, 0, cut},
        // Bytes that are not UTF-8 (Latin-1, a broken and a cut sequence) each become U+FFFD.
        {kArc + ".2.5", kPDEMibOctetString, 0, 0, "Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD"},
        {kArc + ".2.8", kPDEMibOctetString, 0, 0, replaced85},
        {kArc + ".1.1", kPDEMibInteger, kPDEMibWrongType, 0, ""},
        {kArc + ".1.0", kPDEMibOctetString, kPDEMibWrongType, 0, ""},
        {kArc + ".2.4", kPDEMibInteger, kPDEMibWrongType, 0, ""},  // TimeTicks is no INTEGER
        {kArc + ".9.9", kPDEMibInteger, kPDEMibErrorStatus, 0, ""},  // noSuchName
        {kArc + ".1.0", 6, kPDEDeviceBadArgument, 0, ""},
        {"1.3.6.x", kPDEMibInteger, kPDEDeviceBadArgument, 0, ""},
    };
    for (const Case& c : cases) {
        const Read r = read("127.0.0.1", fast(), c.type, c.oid);
        EXPECT_EQ(r.rc, c.rc) << c.oid << " as " << c.type;
        EXPECT_EQ(r.integer, c.integer) << c.oid;
        EXPECT_EQ(r.text, c.text) << c.oid;
    }
}

TEST_F(SnmpPeers, CommunityAndPortAreSettings) {
    // The agent accepts both communities on both ports, so the read with the wrong one further
    // down fails because of the community and not because of its port.
    pde::DeviceSettings site = fast();
    site.community = "site";
    site.port = 1161;
    EXPECT_EQ(read("127.0.0.1", site, kPDEMibInteger, kArc + ".1.0").integer, 3);
    pde::DeviceSettings wrong = fast();
    wrong.community = "wrong";  // the agent stays silent
    EXPECT_EQ(read("127.0.0.1", wrong, kPDEMibInteger, kArc + ".1.0").rc, kPDEDeviceNoAnswer);
}

TEST_F(SnmpPeers, OnlyTheRequestsOwnAnswerFromTheDeviceCounts) {
    // Loopback addresses that net-snmp's agent does not use, so port 161 is free on them. They
    // play the device and a stranger.
    Udp agent("127.0.0.3", 161), other("127.0.0.4", 161);
    ASSERT_GE(agent.fd, 0);
    ASSERT_GE(other.fd, 0);
    // The agent answers with another id, and the right answer comes from another address.
    auto reading = std::async(std::launch::async, [] { return read("127.0.0.3", fast(), kPDEMibInteger, "1.3.6.1.2.1.1.7.0"); });
    sockaddr_in from{};
    // Waiting for the request gives both the id that the replies need and the port that the reader
    // listens on.
    const auto request = agent.receive(&from);
    ASSERT_TRUE(request);
    // The id is one too high, so this reply must be dropped and the wait must go on.
    agent.sendTo(from, replyTo(*request, 1));
    agent.sendTo(from, ber::hex("30 03 02 01"));  // broken
    other.sendTo(from, replyTo(*request, 0));
    EXPECT_EQ(reading.get().rc, kPDEDeviceNoAnswer);

    // The same agent answering rightly is heard.
    reading = std::async(std::launch::async, [] { return read("127.0.0.3", fast(), kPDEMibInteger, "1.3.6.1.2.1.1.7.0"); });
    // The reply has to be built from the new request, because it must carry that request's id.
    const auto again = agent.receive(&from);
    ASSERT_TRUE(again);
    agent.sendTo(from, replyTo(*again, 0));
    const Read r = reading.get();
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.integer, 42);

    // A silent device, and a host where nothing listens.
    EXPECT_EQ(read("127.0.0.3", fast(), kPDEMibInteger, kArc + ".1.0").rc, kPDEDeviceNoAnswer);
    // No socket is bound here, so the kernel refuses the datagram instead of leaving it
    // unanswered. The caller gets the same code for both.
    EXPECT_EQ(read("127.0.0.5", fast(), kPDEMibInteger, kArc + ".1.0").rc, kPDEDeviceNoAnswer);
}

TEST_F(SnmpPeers, CancelEndsASlowRead) {
    std::atomic<int32_t> cancel{0};
    pde::DeviceSettings patient = fast();
    // Longer than the script's five seconds, so neither the time-out nor the answer can end the
    // read before the four-second bound below. Only the cancel can.
    patient.timeoutMs = 20000;
    const auto start = Clock::now();
    auto reading = std::async(std::launch::async, [&] { return read("127.0.0.1", patient, kPDEMibInteger, kArc + ".2.6", &cancel); });
    // Lets the request go out first, so that the cancel meets a read that is already waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = 1;
    const Read r = reading.get();
    EXPECT_EQ(r.rc, kPDEDeviceCancelled);
    // The agent would have answered 7 after five seconds.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
    // The flag is still set, so a read that would succeed at once is cancelled too: the flag
    // counts from the start of a read.
    EXPECT_EQ(read("127.0.0.1", fast(), kPDEMibInteger, kArc + ".1.0", &cancel).rc, kPDEDeviceCancelled);
    // The script is still sleeping and blocks the agent. The next test needs it free, so the wait
    // happens here.
    EXPECT_TRUE(WaitFor(AgentAnswers));
}

TEST_F(SnmpPeers, TheSessionAsksItsDevice) {
    // OID .1.2 holds "VELORAN 48Q-5t v1.0", the text in which the model check looks for a name.
    const cf::Value device = cf::Value::dictionary({{"SNMPTimeout", cf::Value::integer(1500)},
                                                    {"ModelOID", Str(kArc + ".1.2")}});
    DeviceSession d("socket://127.0.0.1:9100", device);
    char buffer[kPDEMibBufferSize] = {};
    ASSERT_EQ(PDECoreGetMibValue(d.session(), kPDEMibOctetString, (kArc + ".1.1").c_str(), buffer, nullptr, 0), 0);
    EXPECT_STREQ(buffer, "AB");
    EXPECT_EQ(PDECoreSleepReleaseByMIB(d.session(), nullptr, nullptr), 0);
    EXPECT_TRUE(PDECoreCheckMibPrinterModel(d.session(), nullptr));  // the product name is in the model text

    // A list of model names takes the place of the product name. "58R" is not in the model text,
    // so the same device no longer matches.
    const cf::Value others = cf::Value::dictionary({{"SNMPTimeout", cf::Value::integer(1500)},
                                                    {"ModelOID", Str(kArc + ".1.2")},
                                                    {"ModelNames", pdetest::Strings({"58R"})}});
    DeviceSession o("socket://127.0.0.1:9100", others);
    EXPECT_FALSE(PDECoreCheckMibPrinterModel(o.session(), nullptr));

    DeviceSession silent("socket://127.0.0.6", device);
    // Without an answer the model is unknown, and the check then says no instead of letting the
    // device pass.
    EXPECT_EQ(PDECoreSleepReleaseByMIB(silent.session(), nullptr, nullptr), kPDEDeviceNoAnswer);
    EXPECT_FALSE(PDECoreCheckMibPrinterModel(silent.session(), nullptr));
}

// What a person or a script does: Cancel in the waiting window while the
// worker waits for a slow device.
struct CancellingDriver : pdetest::ScriptedDriver {
    int shown = 0, ended = 0;
    // Called while the waiting window is up. The pause gives the worker time to get into its read
    // before Cancel is pressed.
    void waitShown(pde::WaitingRun& wait) override {
        ++shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        wait.Cancel();
    }
    void waitEnded(const pde::WaitingRun&) override { ++ended; }
};

TEST_F(SnmpPeers, ACancelledWaitEndsTheReadAndChangesNothing) {
    const cf::Value settings = cf::Value::dictionary({{"MediaType", Str("Plain")}});
    // Declared before the session, which keeps a pointer to it, so it is destroyed after the
    // session.
    CancellingDriver driver;
    DeviceSession d("socket://127.0.0.1", cf::Value::dictionary({{"SNMPTimeout", cf::Value::integer(20000)}}), settings,
                    &driver);

    // The plug-ins' pattern: 0 running, 1 cancel asked, 2 the worker is done.
    std::atomic<int32_t> flag{0};
    // Plain integers shared with the worker. It writes them before it stores 2 in the flag, and
    // this thread reads them only after the window has ended.
    int32_t rc = 0;
    int32_t value = 0;
    pde::WaitingWindow* window = pde::SessionWaitingWindow(d.session());
    // Runs when Cancel is pressed. It asks the worker to stop and then waits until the worker has
    // let go of everything it uses, so the window cannot end under it.
    window->setCancelSelector([&] {
        int32_t running = 0;
        // Only 0 may become 1. If the worker has already stored 2, a plain store would overwrite
        // it, and the loop below would wait for a 2 that never comes again.
        flag.compare_exchange_strong(running, 1);
        while (flag.load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const auto start = Clock::now();
    ASSERT_EQ(window->detachWorker([&] {
        char buffer[kPDEMibBufferSize] = {};
        // The read gets the same flag as its cancel flag, so the 1 stored by the selector ends it
        // long before its time-out of 20 seconds.
        rc = PDECoreGetMibValue(d.session(), kPDEMibInteger, (kArc + ".2.7").c_str(), buffer, &flag, 0);
        // The result is used only if nobody asked for a cancel, even when the read itself
        // succeeded just before.
        if (rc == 0 && flag.load() == 0) std::memcpy(&value, buffer, sizeof value);
        // Stored on every path and before the window is told to end, because the cancel selector
        // waits for exactly this value.
        flag = 2;
        window->abortModal();
    }), 0);
    window->center();
    EXPECT_EQ(window->runModal(), 0);
    window->close();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(flag.load(), 2);
    EXPECT_EQ(rc, kPDEDeviceCancelled);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(driver.ended, 1);
    // The ticket must equal the settings the session was opened with: a cancelled wait leaves no
    // trace in the job.
    EXPECT_EQ(PDECoreGetPrintSettingZRDictionary(d.session())->build(), settings);
    EXPECT_TRUE(WaitFor(AgentAnswers));
}

// Names as users have them, in a namespace and a mount namespace of the
// suite: a private hosts file with a dual-stack name (IPv6 first, SNMP on
// IPv4 only), an IPv6-only name, and a name server on 127.0.0.2 that never
// answers for every other name. net-snmp's agent serves IPv4 on ports 161
// and 1161 and IPv6 (the link-local fe80::1 on loopback included) on 2161;
// on [::1]:1161 a socket takes requests and never answers.
class NamePeers : public SnmpAgentSuite<NamePeers> {
public:
    static ChildProcess* StartAgent(const TempDir& agentDir) {
        // Builds the surroundings in the order they depend on each other: addresses, files,
        // sockets, the mounts over /etc, and then the agent. A null result tells the suite that
        // the agent could not be started.
        if (!testsupport::AddLoopbackIpv6Address("fe80::1", 64)) return nullptr;
        const std::string hostsFile = agentDir.file("hosts");
        testsupport::writeFile(hostsFile, hosts("127.0.0.1"));
        testsupport::writeFile(agentDir.file("resolv.conf"), "nameserver 127.0.0.2\noptions timeout:5 attempts:2\n");
        // Only bound, never answered. The queries stay in the socket's queue, where queriesFor
        // counts them later.
        nameServer_ = new Udp("127.0.0.2", 53);
        silent6_ = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 loopback6{};
        loopback6.sin6_family = AF_INET6;
        loopback6.sin6_port = htons(1161);
        loopback6.sin6_addr = in6addr_loopback;
        if (nameServer_->fd < 0 || silent6_ < 0 ||
            bind(silent6_, reinterpret_cast<sockaddr*>(&loopback6), sizeof loopback6) != 0 ||
            !testsupport::BindFilesPrivately({{hostsFile, "/etc/hosts"}, {agentDir.file("resolv.conf"), "/etc/resolv.conf"}}))
            return nullptr;
        return StartSnmpAgent(agentDir, "", "rocommunity public 127.0.0.1\nrocommunity6 public\n"
                              "override .1.3.6.1.4.1.99999.1.0 integer 3\n",
                              "udp:127.0.0.1:161,udp:127.0.0.1:1161,udp6:2161");
    }
    static bool AgentAnswers() {
        // Both address families are asked, since the tests use the IPv6 side of the agent as well
        // as the IPv4 side.
        return read("127.0.0.1", on(161), kPDEMibInteger, kArc + ".1.0").rc == 0 &&
               read("::1", on(2161), kPDEMibInteger, kArc + ".1.0").rc == 0;
    }
    static void TearDownTestSuite() {
        // The base class goes first and ends the agent; then the sockets that StartAgent opened
        // are closed. Both members go back to their empty values so that nothing refers to a
        // closed socket.
        SnmpAgentSuite::TearDownTestSuite();
        delete nameServer_;
        if (silent6_ >= 0) close(silent6_);
        nameServer_ = nullptr;
        silent6_ = -1;
    }

protected:
    static std::string hostsFile() { return AgentDir().file("hosts"); }
    // The order of the lines is part of the test: dual.test has its IPv6 address first. Only the
    // address of moving.test varies, so a test can move that host by writing the file again.
    static std::string hosts(const std::string& moving) {
        return "::1 dual.test\n127.0.0.1 dual.test\n::1 v6only.test\n" + moving + " moving.test\n";
    }
    static cf::Value device(uint16_t port, int32_t timeoutMs = 1500) {
        return cf::Value::dictionary({{"SNMPPort", cf::Value::integer(port)}, {"SNMPTimeout", cf::Value::integer(timeoutMs)}});
    }
    // The same port and time-out as device() gives, but for reads that go straight to an address
    // without a session.
    static pde::DeviceSettings on(uint16_t port) {
        pde::DeviceSettings s;
        s.port = port;
        s.timeoutMs = 1500;
        return s;
    }
    // The queries for a name the name server got (and never answered) since
    // the last call; the lookups of other tests' names go on in the background.
    static int queriesFor(const std::string& label) {
        // A DNS query carries each label as a length byte followed by its characters, so "never"
        // is searched for as 05 and then the five letters. The length byte keeps a longer label
        // with the same ending from matching.
        const std::string wanted = static_cast<char>(label.size()) + label;
        int n = 0;
        sockaddr_in from{};
        // Takes out everything that is waiting, including the queries for other names, so the next
        // call starts from an empty queue. One lookup may send a query for each address family, so
        // callers test only for none or some.
        while (auto query = nameServer_->receive(&from, 0))
            if (std::search(query->begin(), query->end(), wanted.begin(), wanted.end()) != query->end()) ++n;
        return n;
    }

    static inline Udp* nameServer_ = nullptr;
    static inline int silent6_ = -1;
};

// Reads through the session and not from an address, so the session's own name lookup is part of
// what is tested.
Read sessionRead(ZRSession session, std::atomic<int32_t>* cancel = nullptr) {
    char buffer[kPDEMibBufferSize] = {};
    Read r{PDECoreGetMibValue(session, kPDEMibInteger, (kArc + ".1.0").c_str(), buffer, cancel, 0), 0, {}};
    if (r.rc == 0) std::memcpy(&r.integer, buffer, sizeof r.integer);
    return r;
}

TEST_F(NamePeers, EveryAddressOfTheNameIsTriedInOrderWithinTheTimeOut) {
    // Checks the ground the cases stand on. If the resolver gave the IPv4 address first, dual.test
    // would answer at the first try and prove nothing about moving on to the next address.
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    ASSERT_EQ(getaddrinfo("dual.test", nullptr, &hints, &found), 0);
    const int first = found->ai_family;
    freeaddrinfo(found);
    ASSERT_EQ(first, AF_INET6) << "the name must give its IPv6 address first";

    struct Case {
        const char* uri;
        uint16_t port;
        int32_t rc;
        const char* why;
    } cases[] = {
        {"socket://dual.test:9100", 161, 0, "nothing on [::1]:161: the ICMP error moves on at once"},
        {"socket://dual.test", 1161, 0, "[::1]:1161 never answers: its share of the time-out passes"},
        {"socket://[fe80::1%25lo]:9100", 2161, 0, "a link-local address with its zone"},
        {"socket://v6only.test", 161, kPDEDeviceNoAnswer, "no address of the name answers"},
        {"socket://unknown.test", 161, kPDEDeviceNoAnswer, "the name server never answers"},
    };
    for (const Case& c : cases) {
        // A new session for each case, so that no address found for an earlier one is used again.
        DeviceSession d(c.uri, device(c.port));
        // True even for unknown.test, which never resolves: the check asks whether the queue has a
        // host, not whether that host can be found.
        EXPECT_TRUE(PDECoreCheckIPAddress(d.session())) << c.uri;
        const auto start = Clock::now();
        const Read r = sessionRead(d.session());
        const auto took = Clock::now() - start;
        EXPECT_EQ(r.rc, c.rc) << c.uri << ": " << c.why;
        if (c.rc == 0) {
            EXPECT_EQ(r.integer, 3) << c.uri;
        }
        // The 1.5 seconds cover the lookup and all addresses of the name together. The extra
        // second is room for a slow machine.
        EXPECT_LT(took, std::chrono::milliseconds(2500)) << c.uri << ": bounded by the time-out of 1.5 s";
    }
}

TEST_F(NamePeers, ALookupOnASilentNameServerEndsAtACancelAndIsMadeOncePerSession) {
    DeviceSession d("socket://never.test", device(161, 20000));
    // Empties the queue, so that the count further down holds only what this session asks.
    queriesFor("never");
    std::atomic<int32_t> cancel{0};
    const auto start = Clock::now();
    auto reading = std::async(std::launch::async, [&] { return sessionRead(d.session(), &cancel); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = 1;
    const auto cancelled = Clock::now();
    EXPECT_EQ(reading.get().rc, kPDEDeviceCancelled);
    // The lookup itself cannot have ended, since the name server is silent. The read must stop
    // waiting for it and return without it.
    EXPECT_LT(Clock::now() - cancelled, std::chrono::milliseconds(200)) << "the cancel is seen at once";
    // This call also removes the first queries from the queue, so the count after the second read
    // starts at zero.
    ASSERT_GT(queriesFor("never"), 0) << "the name was asked for";

    // The next read of the session waits for the same lookup: the name
    // server is not asked again (its own retry comes only after 5 s).
    std::atomic<int32_t> later{0};
    reading = std::async(std::launch::async, [&] { return sessionRead(d.session(), &later); });
    // Long enough for a second lookup, if one were made, to reach the name server and be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    later = 1;
    EXPECT_EQ(reading.get().rc, kPDEDeviceCancelled);
    EXPECT_EQ(queriesFor("never"), 0);
    // After five seconds the resolver asks again by itself, as resolv.conf sets it. Past that
    // point a query would no longer prove that the session had made a second lookup.
    ASSERT_LT(Clock::now() - start, std::chrono::seconds(4)) << "the test's own bound on the name server's retry";
}

TEST_F(NamePeers, TheAddressFoundStaysForTheSession) {
    DeviceSession d("socket://moving.test", device(161));
    EXPECT_EQ(sessionRead(d.session()).rc, 0);
    testsupport::writeFile(hostsFile(), hosts("127.0.0.9"));  // the same file, seen through the mount
    EXPECT_EQ(sessionRead(d.session()).integer, 3) << "not looked up again";
    DeviceSession later("socket://moving.test", device(161));
    EXPECT_EQ(sessionRead(later.session()).rc, kPDEDeviceNoAnswer) << "a new session looks the name up anew";
    // Puts the first address back, because the file is shared by the whole suite.
    testsupport::writeFile(hostsFile(), hosts("127.0.0.1"));
}

// Wake-up in a namespace of its own: the magic packet reaches a UDP
// listener on port 9; the echo is the kernel's, or none when it is told to
// ignore echoes.
class WakePeers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The range lets every group open ICMP echo sockets, so the ping does not depend on raw
        // socket rights. If either step fails, each test is skipped.
        network_ = testsupport::EnterPrivateNetwork() &&
                   testsupport::SetIpv4Setting("ping_group_range", "0 2147483647");
    }
    void SetUp() override {
        if (!network_) GTEST_SKIP() << "no network namespace (needs root)";
        // Set before every test, so a test that stops early with echoes turned off does not spoil
        // the next one.
        ASSERT_TRUE(testsupport::SetIpv4Setting("icmp_echo_ignore_all", "0"));
    }
    static cf::Value wakeSettings() {
        return cf::Value::dictionary({{"WoLEnable", Str("True")}, {"DestMainMacAddr", Str("00:11:22:AA:BB:CC")}});
    }
    static inline bool network_ = false;
};

TEST_F(WakePeers, MagicPacketThenTheEchoAnswers) {
    // Opened before the packet is sent, since a datagram to a port without a listener is lost.
    testsupport::UdpListener listener(kMagicPacketPort);
    ASSERT_TRUE(listener.ok());
    DeviceSession d("socket://127.0.0.1:9100", cf::Value::dictionary({{"WakeTimeout", cf::Value::integer(5000)}}),
                    wakeSettings());
    ASSERT_TRUE(IstWakeOnLanEnable(d.session()));
    // The target is the loopback address, so the kernel answers the echo at once and the result is
    // 1 well within the five seconds.
    EXPECT_EQ(PDECoreSendMPAndPing(d.session(), nullptr, nullptr), 1);
    const auto packet = listener.receive(std::chrono::seconds(5));
    ASSERT_TRUE(packet);
    EXPECT_EQ(*packet, testsupport::ExpectedMagicPacket({0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}, ""));

    DeviceSession off("socket://127.0.0.1:9100", {}, cf::Value::dictionary({{"WoLEnable", Str("False")}}));
    EXPECT_FALSE(IstWakeOnLanEnable(off.session()));
}

TEST_F(WakePeers, WakeOnLanIsReadAsTheFilterReadsIt) {
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"True", true}, {"true", true}, {"TRUE", true}, {"False", false}, {"yes", false}, {"", false}};
    // Only the word "true" counts, in any mix of cases. Other words such as "yes" and the empty
    // text leave the function off.
    for (const Case& c : cases) {
        DeviceSession d("socket://127.0.0.1:9100", {}, cf::Value::dictionary({{"WoLEnable", Str(c.value)}}));
        EXPECT_EQ(IstWakeOnLanEnable(d.session()), c.on) << '"' << c.value << '"';
    }
}

TEST_F(WakePeers, OnlyATextThatIsAMacAddressGetsAPacket) {
    testsupport::UdpListener listener(kMagicPacketPort);
    ASSERT_TRUE(listener.ok());
    // Two addresses are set: one written with dashes, which is accepted like one with colons, and
    // one that is no MAC address. The bad one must neither send a packet nor stop the good one.
    DeviceSession d("socket://127.0.0.1:9100", cf::Value::dictionary({{"WakeTimeout", cf::Value::integer(5000)}}),
                    cf::Value::dictionary({{"WoLEnable", Str("true")},
                                           {"DestMainMacAddr", Str("66-77-88-99-AA-BB")},
                                           {"DestMacAddr", Str("zz:11")}}));
    EXPECT_EQ(PDECoreSendMPAndPing(d.session(), nullptr, nullptr), 1);
    const auto packet = listener.receive(std::chrono::seconds(5));
    ASSERT_TRUE(packet);
    EXPECT_EQ(*packet, testsupport::ExpectedMagicPacket({0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}, ""));
    // The call above has returned, so a second packet would already be on its way. A short wait is
    // enough to show that there is none.
    EXPECT_FALSE(listener.receive(std::chrono::milliseconds(300))) << "none for zz:11 (it would wake 00:00:00:00:00:00)";
}

TEST_F(WakePeers, AnEchoThatNeverComesOrACancelGivesZero) {
    ASSERT_TRUE(testsupport::SetIpv4Setting("icmp_echo_ignore_all", "1"));
    DeviceSession d("socket://127.0.0.1:9100", cf::Value::dictionary({{"WakeTimeout", cf::Value::integer(600)}}),
                    wakeSettings());
    // The kernel now drops the echoes, so the call tries until its 600 milliseconds are over and
    // then gives 0.
    EXPECT_EQ(PDECoreSendMPAndPing(d.session(), nullptr, nullptr), 0);

    // Ten minutes of patience, so that only the cancel can end this wait within the life of the
    // test.
    DeviceSession patient("socket://127.0.0.1:9100",
                          cf::Value::dictionary({{"WakeTimeout", cf::Value::integer(600000)}}), wakeSettings());
    std::atomic<int32_t> cancel{0};
    auto waking = std::async(std::launch::async, [&] { return PDECoreSendMPAndPing(patient.session(), nullptr, &cancel); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = 1;
    EXPECT_EQ(waking.get(), 0);

    // Wake-up is turned on and a MAC address is set, but the queue has no network host to ping, so
    // the result is 0.
    DeviceSession usb("usb://VELORAN/48Q-5t", {}, wakeSettings());
    EXPECT_EQ(PDECoreSendMPAndPing(usb.session(), nullptr, nullptr), 0);
    ASSERT_TRUE(testsupport::SetIpv4Setting("icmp_echo_ignore_all", "0"));
}

}  // namespace
