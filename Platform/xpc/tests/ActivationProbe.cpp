// A service for the tests: started by the socket-activation convention, it
// writes what it was given to a report file, then serves an echo protocol
// until quiet. Arguments: report path, idle time in milliseconds.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "xpc/Listener.h"

namespace {

std::string report(int socketFd) {
    std::string text = "socket " + std::to_string(socketFd) + "\n";
    // Read after serviceListener() has run, so "-" shows that the variable was removed from the
    // environment.
    const char* left = std::getenv("LISTEN_FDS");
    text += std::string("env ") + (left ? left : "-") + "\n";
    text += "pid " + std::to_string(getpid()) + "\nsid " + std::to_string(getsid(0)) + "\n";
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return text;
    for (dirent* e; (e = readdir(dir));) {
        // Leaves out "." and ".." and the descriptor that this listing itself opened.
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(dir)) continue;
        char target[512];
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        // readlink() adds no terminator; one byte is kept free for it, and a failure gives an
        // empty target.
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        target[n > 0 ? n : 0] = '\0';
        text += std::string("fd ") + e->d_name + " " + target + "\n";
    }
    closedir(dir);
    return text;
}

// Method index 1 with argument "hi" in process 4242 answers "1:hi:4242", so a client can see which
// process served it.
class Echo : public xpc::ExportedObject {
public:
    void invoke(std::size_t method, const std::string& argument, const xpc::Reply& reply) override {
        reply(std::to_string(method) + ":" + argument + ":" + std::to_string(getpid()));
    }
};

class AcceptAll : public xpc::ListenerDelegate {
public:
    // The interface and object are set before resume(), because the serving thread reads them as
    // soon as it starts.
    bool shouldAcceptNewConnection(xpc::Listener&, xpc::ServiceConnection& connection) override {
        connection.setExportedInterface({"ProbeProtocol", {"first", "second"}});
        connection.setExportedObject(std::make_shared<Echo>());
        connection.resume();
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    // Must come before report(), which records the environment and descriptors as they are after
    // the socket was taken.
    auto listener = xpc::Listener::serviceListener();
    std::string path = argv[1];
    std::string text = report(listener ? 3 : -1);  // before the report file adds a descriptor
    {
        // The inner scope closes the stream before the rename, so a test waiting for the final
        // name finds the complete text.
        std::ofstream out(path + ".tmp");
        out << text;
    }
    std::rename((path + ".tmp").c_str(), path.c_str());
    if (!listener) return 0;
    AcceptAll delegate;
    listener->setDelegate(&delegate);
    listener->setIdleTimeout(std::chrono::milliseconds(std::atoi(argv[2])));
    listener->resume();
    return 0;
}
