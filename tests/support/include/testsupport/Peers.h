// Peers started and stopped by process id, bounded waits and work in a child
// process, for the tests of the helper programs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/Network.h"
#include "testsupport/Process.h"

using testsupport::EnterPrivateNetwork;
using testsupport::TempDir;  // a private folder, removed with everything in it

// A program in a process group of its own, output to a file; the group is
// stopped by its id when the object goes.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile);
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    pid_t pid() const { return pid_; }
    bool running();
    void stop();

private:
    pid_t pid_ = -1;
};

// Polls until the condition holds or the bound has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = std::chrono::seconds(15));

// net-snmp's agent as the device, started in dir: a pass script (at
// dir/pass.sh) answering the "case" branches given for OIDs below
// .1.3.6.1.4.1.99999.2 (each `$A.n) printf ...;;`), and snmpd.conf's text
// (the pass line for the script is added) on the addresses given
// ("udp:127.0.0.1:161"). The agent's log is dir/snmpd.log.
ChildProcess* StartSnmpAgent(const TempDir& dir, const std::string& passCases, const std::string& config,
                             const std::string& addresses);
// The same agent with snmpd.conf's whole text as given.
ChildProcess* StartSnmpAgentWithConfig(const TempDir& dir, const std::string& config, const std::string& addresses);

// Runs fn in a child process and gives its exit status (-1 when it died).
int RunInChild(const std::function<int()>& fn);
