// The configuration check against a simulated device description, the ping
// of a silent host, and what host texts never reach.
#include "quillet/QLTExchange.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "SimDevice.h"
#include "quillet/QLTLog.h"
#include "quillet/QLTPing.h"

namespace {

// Runs QLTConfigurationCheck against a simulated device with a composed XML description, against
// malformed host texts, against an address without a web server and against a host that ignores
// pings. The fixture sends log lines to gLog, where "res : " is the sign that the ping ran; this
// tells an argument refused early from a contact that failed. description() and versionList()
// build the body that check() serves. Tests that need port 80, the ping tool's rights or a network
// namespace are skipped without root.
std::vector<std::string> gLog;
// The sink is a plain function without a context argument, so the lines are kept in a global. Each
// one is copied into a string and does not depend on the caller's buffer.
void captureLog(const char* line) { gLog.emplace_back(line); }

bool logHas(const std::string& piece) {
    for (const std::string& line : gLog)
        if (line.find(piece) != std::string::npos) return true;
    return false;
}

class ConfigurationCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // gLog outlives the fixture, and a "res : " left by an earlier test would spoil the checks
        // that no ping ran.
        gLog.clear();
        QLTSetLogSink(captureLog);
    }
    void TearDown() override { QLTSetLogSink(nullptr); }

    // The check of a device whose description is body.
    int check(const std::optional<std::string>& body, QLTConfiguration* configuration) {
        sim::DeviceSetup setup;
        setup.description = body;
        sim::Device device(setup);
        // -1000 stands for a device that did not start, so the caller can tell that from a result
        // of the check itself.
        if (!device.ok()) return -1000;
        return QLTConfigurationCheck(device.address().c_str(), configuration, 3.1, 0.23);
    }
};

std::string description(const std::string& versions, const std::string& configuration) {
    return "<?xml version=\"1.0\"?>\n<DeviceDescription>\n" + versions + "\n" + configuration +
           "\n</DeviceDescription>\n";
}

// The count is passed apart from the entries so that a case can make them disagree, such as a
// count of 1000000 with a single version.
std::string versionList(int arraySize, const std::vector<std::pair<int, int>>& versions) {
    std::string out = "<SupportVersionList><ArraySize>" + std::to_string(arraySize) + "</ArraySize>";
    for (auto [major, minor] : versions) {
        out += "<SupportVersion><QuilletVersion><Major>" + std::to_string(major) + "</Major><Minor>" +
               std::to_string(minor) + "</Minor></QuilletVersion></SupportVersion>";
    }
    return out + "</SupportVersionList>";
}

TEST_F(ConfigurationCheck, DescriptionsGiveVersionPortAndTls) {
    if (geteuid() != 0) GTEST_SKIP() << "the description is served on port 80";
    // The expected values are port, tls and typeFlag in that order. A Type of true gives 0, while
    // false or a missing Type inside a configuration gives 1; with no configuration at all it
    // stays 0. A port of 99999 is above 65535, so the default 80 remains.
    struct Case {
        const char* name;
        std::optional<std::string> body;
        int result;
        QLTConfiguration expected;
    } cases[] = {
        {"3.0 and 3.1, TLS on port 8443",
         description(versionList(2, {{3, 0}, {3, 1}}),
                     "<QuilletConfiguration><Ssl>On</Ssl><PortNo>8443</PortNo><Type>true</Type></QuilletConfiguration>"),
         0, {8443, 1, 0}},
        {"only 3.0", description(versionList(1, {{3, 0}}), ""), kQLTInvalidVersion, {80, 0, 0}},
        {"a higher version passes", description(versionList(1, {{4, 0}}), ""), 0, {80, 0, 0}},
        {"count beyond the entries", description(versionList(1000000, {{3, 0}}), ""), kQLTInvalidVersion, {80, 0, 0}},
        {"count of zero compares nothing", description(versionList(0, {{2, 0}}), ""), 0, {80, 0, 0}},
        {"no version list, no configuration", description("", ""), 0, {80, 0, 0}},
        {"Ssl yes is off, no Type", description("", "<QuilletConfiguration><Ssl>yes</Ssl></QuilletConfiguration>"), 0,
         {80, 0, 1}},
        {"port out of range is not taken",
         description("", "<QuilletConfiguration><Ssl>TRUE</Ssl><PortNo>99999</PortNo><Type>false</Type>"
                         "</QuilletConfiguration>"),
         0, {80, 1, 1}},
        {"not XML", std::string("<html><body>Not found"), kQLTHTTPInvalidServerResponse, {80, 0, 0}},
        {"empty body", std::string(""), kQLTInternetCannotConnect, {80, 0, 0}},
    };
    for (const Case& c : cases) {
        QLTConfiguration configuration;
        // No case expects port 1, so a value that the check failed to reset would show.
        configuration.port = 1;  // the check starts from its own defaults
        int result = check(c.body, &configuration);
        ASSERT_NE(result, -1000) << "no simulated device";
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(configuration.port, c.expected.port) << c.name;
        EXPECT_EQ(configuration.tls, c.expected.tls) << c.name;
        EXPECT_EQ(configuration.typeFlag, c.expected.typeFlag) << c.name;
    }
}

TEST_F(ConfigurationCheck, DeviceIsAskedForItsDescriptionOverHttp) {
    if (geteuid() != 0) GTEST_SKIP() << "the description is served on port 80";
    sim::Device device({});
    ASSERT_TRUE(device.ok());
    QLTConfiguration configuration;
    // The scheme and the path of the address must be dropped: the request goes to the fixed
    // description path, and the Host header holds the bare address.
    ASSERT_EQ(QLTConfigurationCheck(("http://" + device.address() + "/ignored").c_str(), &configuration, 3.1, 0.23), 0);
    auto requests = device.descriptionRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/Quillet/DeviceDescription/");
    EXPECT_EQ(requests[0].headers.at("host"), device.address());
    EXPECT_TRUE(logHas("res : "));  // the ping ran
    EXPECT_EQ(configuration.port, device.soapPort());
}

// Library version 0.22, protocol version 3.05 and a null result are each refused, and the missing
// "res : " shows that this happens before the ping.
TEST_F(ConfigurationCheck, VersionsAndArgumentsAreCheckedFirst) {
    QLTConfiguration configuration;
    EXPECT_EQ(QLTConfigurationCheck("127.0.0.1", &configuration, 3.1, 0.22), kQLTVersionNotSupported);
    EXPECT_EQ(QLTConfigurationCheck("127.0.0.1", &configuration, 3.05, 0.23), kQLTVersionNotSupported);
    EXPECT_EQ(QLTConfigurationCheck("127.0.0.1", nullptr, 3.1, 0.23), kQLTUnknownErr);
    EXPECT_FALSE(logHas("res : "));
}

TEST_F(ConfigurationCheck, HostTextsThatAreNoHostNeverReachPingOrHttp) {
    // A leading dash would read as an option of the ping tool, and a line break would add a header
    // to the HTTP request. The last text has an address bracket that is not closed.
    for (const char* address : {"-f", "--help", "127.0.0.1 -f", "printer\r\nHost: x", "a;reboot", "http://[::1"}) {
        QLTConfiguration configuration;
        EXPECT_EQ(QLTConfigurationCheck(address, &configuration, 3.1, 0.23), kQLTUnknownErr) << address;
    }
    EXPECT_FALSE(logHas("res : "));
    // The ping refuses such a text by itself as well, without relying on the configuration check
    // before it.
    EXPECT_EQ(QLTPingHost("-c", QLTClock::now()), kQLTUnknownErr);
}

TEST_F(ConfigurationCheck, ReachableHostWithoutDescriptionCannotConnect) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the ping tool's rights";
    // Nothing listens on port 80 of this address.
    QLTConfiguration configuration;
    EXPECT_EQ(QLTConfigurationCheck("127.250.249.248", &configuration, 3.1, 0.23), kQLTInternetCannotConnect);
    EXPECT_TRUE(logHas("res : "));
    EXPECT_FALSE(logHas("100% packet loss"));
}

// In a network namespace of its own whose kernel ignores echo requests, the
// loopback address is a silent host.
TEST_F(ConfigurationCheck, SilentHostCannotConnect) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace";
    // The child's gLog is a copy that the parent cannot see. The pipe carries what the log showed,
    // and the exit status carries the result code.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        // 100 remains if the namespace or the interface could not be prepared. An exit status
        // keeps just 8 bits, so the code expected below has to fit in them.
        int code = 100;
        if (unshare(CLONE_NEWNET) == 0) {
            int fd = socket(AF_INET, SOCK_DGRAM, 0);
            ifreq ifr{};
            strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
            // The loopback interface of a new network namespace is down. Its flags are read first
            // so that IFF_UP is added to the others and does not replace them.
            bool up = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
            ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
            up = up && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
            close(fd);
            // This setting belongs to the network namespace, so the rest of the system still
            // answers pings. The temporary stream closes at the end of the statement, which writes
            // the value out before the check starts.
            std::ofstream("/proc/sys/net/ipv4/icmp_echo_ignore_all") << "1";
            if (up) {
                gLog.clear();
                QLTConfiguration configuration;
                code = QLTConfigurationCheck("127.0.0.1", &configuration, 3.1, 0.23);
                std::string loss = logHas("100% packet loss") ? "loss" : "none";
                (void)!write(report[1], loss.data(), loss.size());
            }
        }
        _exit(code);
    }
    // As long as the parent held a write end, the read below would not see the end of the pipe and
    // would hang if the child wrote nothing.
    close(report[1]);
    char buffer[16] = {};
    (void)!read(report[0], buffer, sizeof buffer - 1);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kQLTInternetCannotConnect);
    EXPECT_STREQ(buffer, "loss");
}

}  // namespace
