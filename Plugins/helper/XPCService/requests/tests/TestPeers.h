// What the request tests share: private folders, peers started and stopped
// by process id, and a private network.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/Process.h"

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

// Moves this process into a new network namespace with loopback up; false
// when that is not permitted (not root).
bool EnterPrivateNetwork();

// Polls until the condition holds or the bound has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = std::chrono::seconds(15));

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content, mode_t mode = 0644);
bool FileExists(const std::string& path);

// Runs fn in a child process and gives its exit status (-1 when it died).
int RunInChild(const std::function<int()>& fn);
