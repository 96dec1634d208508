// Bonjour names: how they are read, and a real lookup through a private
// D-Bus and avahi-daemon in a network namespace of the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "AddressLookup.h"
#include "RequestText.h"
#include "testsupport/Peers.h"
#include "helper/ServiceRequests.h"

namespace {

// libdbus reads the bus address once per process: each lookup that reaches
// D-Bus runs in a child of its own, so every test can name its own bus.
std::string lookUpInChild(const std::string& name) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const int status = RunInChild([&] {
        close(out[0]);
        const std::string reply = ZRServicePdeGetIpAddress(name);
        return write(out[1], reply.data(), reply.size()) == static_cast<ssize_t>(reply.size()) ? 0 : 1;
    });
    close(out[1]);
    std::string reply;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    return status == 0 ? reply : "child failed";
}

TEST(BonjourName, SplitPointsFromTheLeft) {
    const auto splits = BonjourSplitPoints("Office Printer._ipp._tcp.local.");
    ASSERT_EQ(splits.size(), 2u);
    EXPECT_EQ(splits[0].name, "Office Printer");
    EXPECT_EQ(splits[0].type, "_ipp._tcp");
    EXPECT_EQ(splits[0].domain, "local");
    EXPECT_EQ(splits[1].name, "Office Printer._ipp");
    EXPECT_EQ(splits[1].type, "_tcp.local");
    EXPECT_EQ(splits[1].domain, "");

    const auto dotted = BonjourSplitPoints("Floor.2 Printer._ipp._tcp.local");
    ASSERT_EQ(dotted.size(), 2u);
    EXPECT_EQ(dotted[1].name, "Floor.2 Printer");
    EXPECT_EQ(dotted[1].type, "_ipp._tcp");
    EXPECT_EQ(dotted[1].domain, "local");

    EXPECT_EQ(BonjourSplitPoints("a._ipp._tcp.local").size(), 1u);
    for (const char* few : {"printer.local", "a.b.c", "", "nodots"}) EXPECT_TRUE(BonjourSplitPoints(few).empty()) << few;
    EXPECT_EQ(ZRServicePdeGetIpAddress("printer.local"), "FALSE");
}

TEST(BonjourName, ALongNameOfManyDotsTakesMemoryInProportion) {
    // 100,000 dots: a copy of the instance for every reading would need about 10 GB.
    std::string name;
    for (int i = 0; i < 100000; ++i) name += "a.";
    name += "_ipp._tcp.local";
    const auto splits = BonjourSplitPoints(name);
    ASSERT_EQ(splits.size(), 100000u);
    EXPECT_EQ(splits.front().name, "a");
    EXPECT_EQ(splits.back().name, name.substr(0, 2 * 100000 - 1));
    EXPECT_EQ(splits.back().type, "_ipp._tcp");
    EXPECT_EQ(splits.back().domain, "local");
}

TEST(BonjourName, PercentEscapes) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    for (Case c : {Case{"Floor%2E2 Printer", "Floor.2 Printer"}, Case{"%41%62", "Ab"}, Case{"Caf%C3%A9", "Caf\xC3\xA9"},
                   Case{"plain", "plain"}, Case{"100%", std::nullopt}, Case{"%4", std::nullopt},
                   Case{"%G1", std::nullopt}, Case{"%00", std::nullopt}, Case{"%FF", std::nullopt}})
        EXPECT_EQ(PercentUnescape(c.in), c.out) << c.in;
}

TEST(BonjourLookup, NoDaemonAnswersFalse) {
    TempDir dir;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.file("no-bus")).c_str(), 1);
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local."), "FALSE");
}

std::string busConfig(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" +
           socket +
           "</listen>\n  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n  </policy>\n</busconfig>\n";
}

// A system bus of the test's own, which avahi-daemon and the lookup use.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::writeFile(dir_.file("bus.conf"), busConfig(dir_.file("bus.sock")));
        bus_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--config-file=" + dir_.file("bus.conf"), "--nofork",
                                     "--nopidfile", "--print-address"},
            dir_.file("bus.out"));
        ASSERT_TRUE(WaitFor([&] { return testsupport::readFile(dir_.file("bus.out")).find("unix:") != std::string::npos; }))
            << testsupport::readFile(dir_.file("bus.out"));
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_.file("bus.sock")).c_str(), 1);
    }

    void TearDown() override {
        publisher_.reset();
        avahi_.reset();
        bus_.reset();
    }

    // avahi-daemon on loopback, in a mount namespace of its own whose /run is private.
    bool startAvahi() {
        if (mkdir(dir_.file("run").c_str(), 0755) != 0) return false;
        testsupport::writeFile(dir_.file("avahi.conf"),
                  "[server]\nallow-interfaces=lo\nuse-ipv4=yes\nuse-ipv6=no\nenable-dbus=yes\n"
                  "[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n");
        avahi_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"unshare", "-m", "sh", "-c",
                                     "mount --bind \"$1\" /run && exec avahi-daemon -f \"$2\" --no-drop-root "
                                     "--no-chroot --no-rlimits",
                                     "sh", dir_.file("run"), dir_.file("avahi.conf")},
            dir_.file("avahi.log"));
        return WaitFor([&] { return testsupport::readFile(dir_.file("avahi.log")).find("Server startup complete") != std::string::npos; });
    }

    bool publish(const std::string& name) {
        publisher_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"avahi-publish", "-s", name, "_ipp._tcp", "631"}, dir_.file("publish.log"));
        return WaitFor([&] { return testsupport::readFile(dir_.file("publish.log")).find("Established") != std::string::npos; });
    }

    TempDir dir_;
    std::unique_ptr<ChildProcess> bus_, avahi_, publisher_;
};

TEST_F(PrivateBus, WithoutAvahiAnswersFalse) {
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local."), "FALSE");
}

// The daemon and the publisher live in a network namespace of the test.
class BonjourPeers : public PrivateBus {
protected:
    static void SetUpTestSuite() { network_ = EnterPrivateNetwork(); }

    void SetUp() override {
        if (!network_) GTEST_SKIP() << "no network namespace (needs root)";
        PrivateBus::SetUp();
        ASSERT_TRUE(startAvahi()) << testsupport::readFile(dir_.file("avahi.log"));
        ASSERT_TRUE(publish("Floor.2 Printer")) << testsupport::readFile(dir_.file("publish.log"));
    }

    static bool network_;
};

bool BonjourPeers::network_ = false;

TEST_F(BonjourPeers, ResolvesAPublishedServiceByName) {
    const std::string found = "TRUE:uResult.string=127.0.0.1";
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local."), found);
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local"), found);
    EXPECT_EQ(lookUpInChild("Floor.2 Printer._ipp._tcp.local."), found);  // the second split point
    EXPECT_EQ(lookUpInChild("Absent Printer._ipp._tcp.local."), "FALSE");
}

}  // namespace
