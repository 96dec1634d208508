// Runs the staged helper tool as a caller would, with a private runtime
// folder so that no two tests share a service.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helper/XPCProtocol.h"
#include "testsupport/Process.h"
#include "xpc/Peer.h"
#include "zr_paths.h"

namespace tooltest {

inline testsupport::RunResult runProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::run(argv);
}

// The installed tool; its output is read to the end, which comes only when
// every holder of its standard output has closed it.
inline testsupport::RunResult runTool(const std::vector<std::string>& args) {
    return runProgram(ZR_HELPER_TOOL_PATH, args);
}

// A private runtime folder as $XDG_RUNTIME_DIR for the test and what it starts.
class PrivateRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chmod(dir_.path().c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }

    std::string socketPath() const { return dir_.file(kZRHelperServiceName); }
    bool runtimeFolderIsEmpty() const { return std::filesystem::is_empty(dir_.path()); }

    testsupport::TempDir dir_;
};

// The parent of pid, or -1; a process that ends while it is read is no error.
inline pid_t parentOf(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* stat = std::fopen(path.c_str(), "re");
    if (!stat) return -1;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, stat);
    std::fclose(stat);
    buf[n] = '\0';
    const char* close = std::strrchr(buf, ')');
    if (!close) return -1;
    char state;
    int parent = -1;
    return std::sscanf(close + 1, " %c %d", &state, &parent) == 2 ? parent : -1;
}

// Children of this process that run the staged HelperService.
inline std::vector<pid_t> serviceChildren() {
    std::vector<pid_t> found;
    std::string service = std::filesystem::canonical(ZR_HELPER_SERVICE_PATH).string();
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    for (dirent* e; (e = readdir(proc));) {
        pid_t pid = std::atoi(e->d_name);
        if (pid > 0 && parentOf(pid) == getpid() && xpc::ExecutablePathOf(pid) == service) found.push_back(pid);
    }
    closedir(proc);
    return found;
}

// A private runtime folder whose service the test stops: the service leaves
// the tool's process tree, and as child subreaper the test becomes its parent.
class ServiceRuntime : public PrivateRuntime {
protected:
    void SetUp() override {
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        PrivateRuntime::SetUp();
    }
    void TearDown() override {
        for (pid_t service : serviceChildren()) {
            kill(service, SIGTERM);
            waitpid(service, nullptr, 0);
        }
    }
};

}  // namespace tooltest
