// The device and file commands of the installed helper tool, run as a local
// caller runs them: each run reaches the real HelperService that the tool
// starts, and the service works against real peers (net-snmp's agent in a
// private network, real files, a system bus that is not there).
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <future>

#include "testsupport/BerBuilder.h"
#include "testsupport/Peers.h"
#include "testsupport/SnmpAgentSuite.h"
#include "testsupport/ToolRunner.h"
#include "cf/PropertyList.h"
#include "testsupport/Network.h"

namespace {

using tooltest::runTool;

// The OID text of a request is dotted numbers; the agent writes its OIDs with a leading dot.
const std::string kArc = "1.3.6.1.4.1.99999";
const std::string kAgentArc = "." + kArc;

// What the tool prints for an SNMP reply: the line in uppercase hexadecimal, then a newline.
std::string snmpLine(const std::string& reply) {
    std::string hex = ber::toHex(ber::text("PdeSnmpGet_XPC=" + reply));
    std::erase(hex, ' ');
    return hex + "\n";
}

// A private runtime folder, so the first run starts a service of this test's
// own; as child subreaper the test inherits that service and stops it by pid.
class ToolWithService : public tooltest::ServiceRuntime {
protected:
    testsupport::TempDir peers_;
};

// snmpd on 127.0.0.1:161 in a network namespace of the suite: fixed values,
// values of a script, and one answer that waits until the test opens a gate.
class SnmpThroughTheTool : public SnmpAgentSuite<SnmpThroughTheTool, ToolWithService> {
public:
    static ChildProcess* StartAgent(const TempDir& agentDir) {
        const std::string asked = agentDir.file("asked"), gate = agentDir.file("gate"),
                          answered = agentDir.file("answered");
        return StartSnmpAgent(agentDir,
                              "$A.1) printf '%s\\nstring\\nB\xC3\xBCro 2\\n' \"$2\";;\n"
                              "$A.2) printf '%s\\noctet\\n00 11 22 AA BB CC\\n' \"$2\";;\n"
                              "$A.6) : > " + asked + "; i=0\n"
                              "  while [ ! -e " + gate + " ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
                              "  : > " + answered + "; printf '%s\\ninteger\\n7\\n' \"$2\";;\n",
                              "rocommunity public 127.0.0.1\n"
                              "override " + kAgentArc + ".1.0 integer 3\n"
                              "override " + kAgentArc + ".1.1 octet_str \"AB\"\n",
                              "udp:127.0.0.1:161");
    }
    // net-snmp's own client tells when the agent serves.
    static bool AgentAnswers() {
        return testsupport::run({"/usr/bin/snmpget", "-v1", "-c", "public", "-r", "0", "-t", "0.3", "127.0.0.1",
                                 kArc + ".1.0"})
                   .exitCode == 0;
    }

protected:
    // One tool run with eight request arguments: 3 the community, 6 the host, 7 the OID.
    static testsupport::RunResult snmpGet(const std::string& oid, const std::string& type,
                                          const std::string& hexFlag, const std::string& cancelFlag,
                                          const std::string& cancelFile, const std::string& timeout = "2000",
                                          const std::string& community = "public") {
        return runTool({"PdeSnmpGet_XPC", type, cancelFlag, cancelFile, timeout, "1", hexFlag, "a0", "a1", "a2",
                        community, "a4", "a5", "127.0.0.1", oid});
    }
};

TEST_F(SnmpThroughTheTool, PrintsEachReplyAsItsHexadecimalLine) {
    struct Case {
        std::string oid, type, hexFlag, community, reply;
    };
    const Case cases[] = {
        {kArc + ".1.0", "2", "0", "public", "TRUE:uResult.integer=3"},
        {kArc + ".1.1", "4", "0", "public", "TRUE:uResult.string=AB"},
        {kArc + ".2.1", "4", "0", "public", "TRUE:uResult.string=B\xC3\xBCro 2"},
        {kArc + ".2.2", "4", "1", "public", "TRUE:uResult.string=00:11:22:AA:BB:CC"},
        {kArc + ".9.9", "2", "0", "public", "FALSE:rtn_ExitValue=-50"},   // noSuchName
        {kArc + ".1.0", "2", "0", "wrong", "FALSE:rtn_ExitValue=-9780"},  // the agent stays silent
    };
    for (const Case& c : cases) {
        const auto run = snmpGet(c.oid, c.type, c.hexFlag, "NULL", peers_.file("cancel"), "500", c.community);
        EXPECT_EQ(run.out, snmpLine(c.reply)) << c.oid << " " << c.reply;
        EXPECT_EQ(run.exitCode, 0);
    }
    EXPECT_EQ(snmpGet(kArc + ".1.0", "2", "0", "NULL", peers_.file("cancel")).out,
              "506465536E6D704765745F5850433D545255453A75526573756C742E696E74656765723D33\n");
    EXPECT_EQ(tooltest::serviceChildren().size(), 1u) << "every run is served by the one service";
}

TEST_F(SnmpThroughTheTool, ASecondRunCancelsASlowRead) {
    const std::string cancel = peers_.file("slow.cancel");
    auto slow = std::async(std::launch::async, [&] { return snmpGet(kArc + ".2.6", "2", "0", "0", cancel, "20000"); });
    // The request has reached the agent, and the service made the cancel file it watches.
    ASSERT_TRUE(WaitFor([&] { return testsupport::fileExists(AgentDir().file("asked")) && testsupport::fileExists(cancel); }));

    const auto canceller = runTool({"CancelFileWrite_XPC", cancel});
    EXPECT_EQ(canceller.out, "CancelFileWrite_XPC=TRUE\n");
    const auto cancelled = slow.get();
    EXPECT_EQ(cancelled.out, snmpLine("FALSE:rtn_ExitValue=-1"));
    EXPECT_FALSE(testsupport::fileExists(AgentDir().file("answered"))) << "the read ended before the agent answered";
    EXPECT_TRUE(WaitFor([&] { return !testsupport::fileExists(cancel); })) << "the watch takes the file away";

    // Let the agent finish the slow answer; it goes to a socket that is gone.
    testsupport::writeFile(AgentDir().file("gate"), "");
    // The cancel holds in the service for the runs that follow and bring no
    // cancel flag, until one brings "0".
    const std::string other = peers_.file("other.cancel");
    EXPECT_EQ(snmpGet(kArc + ".1.0", "2", "0", "NULL", other).out, snmpLine("FALSE:rtn_ExitValue=-1"));
    EXPECT_EQ(snmpGet(kArc + ".1.0", "2", "0", "0", other, "10000").out, snmpLine("TRUE:uResult.integer=3"));
}

// A read-only view of a folder, in a mount namespace of this process that
// the service it starts shares; false without the right to make one.
bool mountReadOnly(const std::string& source, const std::string& target) {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

class FileCommands : public ToolWithService {
protected:
    void TearDown() override {
        ToolWithService::TearDown();
        if (readOnly_) umount2(peers_.file("ro").c_str(), MNT_DETACH);
    }
    bool readOnly_ = false;
};

TEST_F(FileCommands, IsFilePathWritableProbesWithoutATrace) {
    ASSERT_EQ(mkdir(peers_.file("src").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(peers_.file("ro").c_str(), 0755), 0);
    testsupport::writeFile(peers_.file("src/kept"), "keep");
    testsupport::writeFile(peers_.file("kept"), "keep");
    readOnly_ = mountReadOnly(peers_.file("src"), peers_.file("ro"));
    if (!readOnly_) GTEST_SKIP() << "needs the right to make a read-only mount";

    struct Case {
        std::string path, answer;
    };
    const Case cases[] = {
        {peers_.file("new"), "TRUE"},
        {peers_.file("kept"), "TRUE"},
        {peers_.file("ro/kept"), "FALSE"},  // root too is refused by the mount
        {peers_.file("ro/new"), "FALSE"},
        {peers_.file("none/new"), "FALSE"},
        {"new", "FALSE"},  // relative
    };
    for (const Case& c : cases) EXPECT_EQ(runTool({"IsFilePathWritable_XPC", c.path}).out,
                                          "IsFilePathWritable_XPC=" + c.answer + "\n") << c.path;
    EXPECT_FALSE(testsupport::fileExists(peers_.file("new")));
    EXPECT_FALSE(testsupport::fileExists(peers_.file("src/new")));
    EXPECT_EQ(testsupport::readFile(peers_.file("kept")), "keep");
    EXPECT_EQ(testsupport::readFile(peers_.file("src/kept")), "keep");
}

TEST_F(FileCommands, WriteDictionaryToPlistFileReplacesTheFileOfTheUrl) {
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>Name</key>\n\t<string>B\xC3\xBCro 2</string>\n"
        "\t<key>Copies</key>\n\t<integer>3</integer>\n</dict>\n</plist>\n";
    const std::string target = peers_.file("my settings.plist");
    testsupport::writeFile(target, std::string(4096, 'x'));  // longer than what replaces it

    const std::string url = "file://localhost" + peers_.path() + "/my%20settings.plist";
    EXPECT_EQ(runTool({"WriteDictionaryToPlistFile_XPC", url, plist}).out, "WriteDictionaryToPlistFile_XPC=TRUE\n");
    EXPECT_EQ(testsupport::readFile(target), plist);  // as it came, nothing of the old file left
    const cf::Value read = cf::readDictionary(target);
    ASSERT_TRUE(read.get("Name").asString());
    EXPECT_EQ(*read.get("Name").asString(), "B\xC3\xBCro 2");
    EXPECT_EQ(read.get("Copies").asInteger(), 3);

    for (const std::string& refused : {"file://" + peers_.path() + "/none/a.plist", std::string("http://127.0.0.1/a.plist"),
                                       peers_.path() + "/plain-path.plist"})
        EXPECT_EQ(runTool({"WriteDictionaryToPlistFile_XPC", refused, plist}).out,
                  "WriteDictionaryToPlistFile_XPC=FALSE\n")
            << refused;
    EXPECT_FALSE(testsupport::fileExists(peers_.file("plain-path.plist")));
}

TEST_F(FileCommands, CancelFileWriteNeedsAnExistingFile) {
    EXPECT_EQ(runTool({"CancelFileWrite_XPC", peers_.file("missing")}).out, "CancelFileWrite_XPC=FALSE\n");
    EXPECT_FALSE(testsupport::fileExists(peers_.file("missing")));
    testsupport::writeFile(peers_.file("cancel"), "");
    EXPECT_EQ(runTool({"CancelFileWrite_XPC", peers_.file("cancel")}).out, "CancelFileWrite_XPC=TRUE\n");
    EXPECT_EQ(testsupport::readFile(peers_.file("cancel")), "\x01");
}

TEST_F(FileCommands, PdeGetIpAddressWithoutADaemonAnswersFalse) {
    // The service started below inherits a system bus address where nothing listens.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + peers_.file("no-bus")).c_str(), 1);
    for (const char* name : {"Office Printer._ipp._tcp.local.", "Floor%2E2 Printer._ipp._tcp.local", "printer.local"})
        EXPECT_EQ(runTool({"PdeGetIpAddress_XPC", name}).out, "pdeGetIpAddress_XPC=FALSE\n") << name;
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
