// Running the built programs from tests, and small file helpers.
#pragma once

#include <functional>
#include <map>
#include <sys/types.h>
#include <string>
#include <vector>

namespace testsupport {

struct RunResult {
    int exitCode = -1;  // -1 when killed by a signal or not started
    std::string out;
    std::string err;
};

struct RunOptions {
    std::map<std::string, std::string> env;  // added to (or replacing in) the environment
    std::vector<std::string> unsetEnv;
    std::string input;  // standard input
    int timeoutSeconds = 60;
    // Runs in the child just before the program starts (standard streams in place).
    std::function<void()> inChild;
};

// Runs argv[0] with argv, without a shell.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// A private folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// The same, then the file's mode set to mode.
void writeFile(const std::string& path, const std::string& content, mode_t mode);
bool fileExists(const std::string& path);

}  // namespace testsupport
