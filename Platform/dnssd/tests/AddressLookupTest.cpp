// DNS-SD service names: how they are read, and a real lookup through a
// private D-Bus and avahi-daemon in a network namespace of the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "dnssd/AddressLookup.h"
#include "testsupport/BonjourPeers.h"
#include "testsupport/Peers.h"

namespace {

// The address found, or "none".
std::string lookUpInChild(const std::string& name) {
    // The missing address becomes the word "none", since the child's result comes back as text.
    return TextFromChild([&] { return pdeGetIpAddress_XPC(name).value_or("none"); });
}

TEST(BonjourName, SplitPointsFromTheLeft) {
    const auto splits = BonjourSplitPoints("Office Printer._ipp._tcp.local.");
    // The trailing dot makes a fifth, empty piece. That allows a second reading, whose domain is
    // empty.
    ASSERT_EQ(splits.size(), 2u);
    EXPECT_EQ(splits[0].name, "Office Printer");
    EXPECT_EQ(splits[0].type, "_ipp._tcp");
    EXPECT_EQ(splits[0].domain, "local");
    EXPECT_EQ(splits[1].name, "Office Printer._ipp");
    EXPECT_EQ(splits[1].type, "_tcp.local");
    EXPECT_EQ(splits[1].domain, "");

    const auto dotted = BonjourSplitPoints("Floor.2 Printer._ipp._tcp.local");
    ASSERT_EQ(dotted.size(), 2u);
    // The first reading would be the instance "Floor" with the type "2 Printer._ipp"; the second
    // one puts the dot back into the instance.
    EXPECT_EQ(dotted[1].name, "Floor.2 Printer");
    EXPECT_EQ(dotted[1].type, "_ipp._tcp");
    EXPECT_EQ(dotted[1].domain, "local");

    EXPECT_EQ(BonjourSplitPoints("a._ipp._tcp.local").size(), 1u);
    for (const char* few : {"printer.local", "a.b.c", "", "nodots"}) {
        EXPECT_TRUE(BonjourSplitPoints(few).empty()) << few;
        // The lookup gives up on such names before it connects, so this needs no daemon.
        EXPECT_EQ(pdeGetIpAddress_XPC(few), std::nullopt) << few;
    }
}

TEST(BonjourName, ALongNameOfManyDotsTakesMemoryInProportion) {
    // 100,000 dots: a copy of the instance for every reading would need about 10 GB.
    std::string name;
    for (int i = 0; i < 100000; ++i) name += "a.";
    name += "_ipp._tcp.local";
    const auto splits = BonjourSplitPoints(name);
    // The 100,000 pieces "a" and the three of the ending make 100,003, and each reading needs
    // three pieces after its instance.
    ASSERT_EQ(splits.size(), 100000u);
    EXPECT_EQ(splits.front().name, "a");
    // The longest instance is the 200,000 characters from the loop without their last dot.
    EXPECT_EQ(splits.back().name, name.substr(0, 2 * 100000 - 1));
    EXPECT_EQ(splits.back().type, "_ipp._tcp");
    EXPECT_EQ(splits.back().domain, "local");
}

TEST(BonjourLookup, NoDaemonFindsNothing) {
    TempDir dir;
    // Points the D-Bus library at a socket path in the new folder where nothing listens, so that
    // the machine's own bus is not used. It has to be set before the lookup connects.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.file("no-bus")).c_str(), 1);
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local."), "none");
}

TEST_F(PrivateBus, WithoutAvahiFindsNothing) {
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local."), "none");
}

TEST_F(BonjourPeers, ResolvesAPublishedServiceByName) {
    const std::string found = "127.0.0.1";
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local."), found);
    // Without the trailing dot there are four pieces and so a single reading.
    EXPECT_EQ(lookUpInChild("Floor%2E2 Printer._ipp._tcp.local"), found);
    EXPECT_EQ(lookUpInChild("Floor.2 Printer._ipp._tcp.local."), found);  // the second split point
    // Each reading is tried in turn before the answer is "none".
    EXPECT_EQ(lookUpInChild("Absent Printer._ipp._tcp.local."), "none");
}

}  // namespace
