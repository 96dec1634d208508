// The lookup request's reply, through the live Avahi fixture.
#include <gtest/gtest.h>

#include "helper/ServiceRequests.h"
#include "testsupport/BonjourPeers.h"

namespace {

std::string requestInChild(const std::string& name) {
    return TextFromChild([&] { return ZRServicePdeGetIpAddress(name); });
}

// Two pieces give no split point, so no child process is needed here.
TEST(AddressRequest, ANameOfTooFewPiecesAnswersFalse) {
    EXPECT_EQ(ZRServicePdeGetIpAddress("printer.local"), "FALSE");
}

// The published name contains a dot, which the request carries as "%2E"; an unpublished name must
// give the plain failure form.
TEST_F(BonjourPeers, TheRequestAnswersTheAddressOrFalse) {
    EXPECT_EQ(requestInChild("Floor%2E2 Printer._ipp._tcp.local."), "TRUE:uResult.string=127.0.0.1");
    EXPECT_EQ(requestInChild("Absent Printer._ipp._tcp.local."), "FALSE");
}

}  // namespace
