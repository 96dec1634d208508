// Bonjour names: how they are read, and a real lookup through a private
// D-Bus and avahi-daemon in a network namespace of the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "helper/AddressLookup.h"
#include "RequestText.h"
#include "BonjourPeers.h"
#include "TestPeers.h"
#include "helper/ServiceRequests.h"

namespace {

// The child sees the environment of the moment, so a test must set the bus address before calling
// this.
std::string lookUpInChild(const std::string& name) {
    return TextFromChild([&] { return ZRServicePdeGetIpAddress(name); });
}

TEST(BonjourName, SplitPointsFromTheLeft) {
    // The name ends at a dot, the next two pieces are the type and the rest is the domain. The
    // closing dot adds an empty fifth piece, and five pieces allow two splits.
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

    // Four pieces leave one split, three or fewer none.
    EXPECT_EQ(BonjourSplitPoints("a._ipp._tcp.local").size(), 1u);
    for (const char* few : {"printer.local", "a.b.c", "", "nodots"}) EXPECT_TRUE(BonjourSplitPoints(few).empty()) << few;
    EXPECT_EQ(ZRServicePdeGetIpAddress("printer.local"), "FALSE");
}

TEST(BonjourName, PercentEscapes) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    // A cut-off or non-hex escape is refused, and so is "%00". "%FF" alone is not valid UTF-8,
    // while "%C3%A9" is.
    for (Case c : {Case{"Floor%2E2 Printer", "Floor.2 Printer"}, Case{"%41%62", "Ab"}, Case{"Caf%C3%A9", "Caf\xC3\xA9"},
                   Case{"plain", "plain"}, Case{"100%", std::nullopt}, Case{"%4", std::nullopt},
                   Case{"%G1", std::nullopt}, Case{"%00", std::nullopt}, Case{"%FF", std::nullopt}})
        EXPECT_EQ(PercentUnescape(c.in), c.out) << c.in;
}

TEST(BonjourLookup, NoDaemonAnswersFalse) {
    TempDir dir;
    // The path lies in a new empty folder, so no bus can be listening there.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.file("no-bus")).c_str(), 1);
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local."), "FALSE");
}

// Here the bus answers, but no Avahi service is on it.
TEST_F(PrivateBus, WithoutAvahiAnswersFalse) {
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local."), "FALSE");
}

TEST_F(BonjourPeers, ResolvesAPublishedServiceByName) {
    const std::string found = "TRUE:uResult.string=127.0.0.1";
    // The escaped dot stays inside the name, so the first split already fits, with or without the
    // closing dot.
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local."), found);
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local"), found);
    EXPECT_EQ(lookUpInChild("Floor.2 Printer._ipp._tcp.local."), found);  // the second split point
    EXPECT_EQ(lookUpInChild("Absent Printer._ipp._tcp.local."), "FALSE");
}

}  // namespace
