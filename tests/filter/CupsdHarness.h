// A private CUPS scheduler for tests: its own ServerRoot, a socket in a
// private folder, queues of the driver's PPD that print into files, and
// psToZRNoxPS as the queue's filter. Stopped by its process id.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "testsupport/Process.h"

namespace cupsdharness {

class PrivateScheduler {
public:
    PrivateScheduler() = default;
    ~PrivateScheduler() { stop(); }
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    std::string socket() const { return dir_.file("cups.sock"); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string errorLog() const { return testsupport::readFile(dir_.file("log/error_log")); }

    // Lays out the scheduler's folders and starts it; false with the reason when it cannot run.
    bool start(std::string* why);
    void stop();

    testsupport::RunResult client(const std::string& program, std::vector<std::string> args) const;
    testsupport::RunResult lpstat(std::vector<std::string> args) const { return client("/usr/bin/lpstat", args); }

    // A queue of the driver's PPD that writes into its own file (<name>.prn).
    bool addQueue(const std::string& name, std::string* why);
    // Prints (with the title, when given) and waits until the job is done; the job's id, or "" on failure.
    std::string print(const std::string& queue, const std::vector<std::string>& options, const std::string& path,
                      const std::string& title = "");
    // Prints without waiting; the job's id, or "" when the scheduler refuses it.
    std::string submit(const std::string& queue, const std::vector<std::string>& options, const std::string& path,
                       const std::string& title = "");

private:
    bool reachRulesForFilterUser(std::vector<std::string>* argv, std::string* why);

    testsupport::TempDir dir_;
    pid_t pid_ = -1;
};

}  // namespace cupsdharness
