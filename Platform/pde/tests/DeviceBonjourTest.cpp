// A queue whose device URI names a DNS-SD service: its address comes from
// a live avahi-daemon on a private system bus, through the DNS-SD lookup of Platform/dnssd.
#include <gtest/gtest.h>

#include "testsupport/BonjourPeers.h"
#include "TestSupport.h"
#include "pde/Device.h"

namespace {

// The address the framework gives for a queue with this device URI.
std::string addressFor(const std::string& uri) {
    TempDir dir;
    pdetest::ScriptedDriver driver;
    pde::PrintSessionSetup setup;
    setup.ppdPath = pdetest::TestPPDPath();
    setup.paths = pdetest::PathsUnder(dir.path());
    setup.driver = &driver;
    setup.deviceUri = uri;
    const pde::ZRSessionOwner owner = pde::CreatePluginSession(pde::CreatePrintSession(setup), "Tray", dir.path());
    const int32_t type = GetConnectionType(owner.get());
    const cf::Value address = CopyIPAddressLpdOrBonjour(owner.get(), type);
    const std::string* text = address.asString();
    return std::to_string(type) + ":" + (text ? *text : std::string("none")) +
           (PDECoreCheckIPAddress(owner.get()) ? " checked" : "");
}

TEST_F(BonjourPeers, AServiceNameResolvesToItsAddress) {
    EXPECT_EQ(TextFromChild([] { return addressFor("dnssd://Floor%2E2%20Printer._ipp._tcp.local./?uuid=0001"); }),
              "2:127.0.0.1 checked");
    EXPECT_EQ(TextFromChild([] { return addressFor("ipp://Floor%2E2%20Printer._ipp._tcp.local/"); }),
              "2:127.0.0.1 checked");
    EXPECT_EQ(TextFromChild([] { return addressFor("dnssd://Absent%20Printer._ipp._tcp.local./"); }), "2:none");
}

TEST_F(PrivateBus, WithoutAvahiAServiceNameGivesNoAddress) {
    EXPECT_EQ(TextFromChild([] { return addressFor("dnssd://Floor%2E2%20Printer._ipp._tcp.local./"); }), "2:none");
}

}  // namespace
