/*
 * Runs the openssl command line for tests, to make key and certificate files and to act as a TLS
 * peer that writes what it receives to a file. Certificates come from one req call, or from a
 * request signed through a throwaway CA folder when the dates are chosen. The server side picks a
 * port, spawns s_server with a pipe as its input, and polls by TCP until it answers. Reading the
 * output stops the process first, so a server object gives one recording and then is finished.
 */
#include "TestPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <cerrno>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "testsupport/Process.h"

extern char** environ;

namespace sim {

namespace {

// Waits for the command to end, at most 30 seconds, and counts only exit code 0 as success.
bool openssl(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/openssl"};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::RunOptions options;
    options.timeoutSeconds = 30;
    return testsupport::run(argv, options).exitCode == 0;
}

// Tests the TCP connection alone and closes it at once, with no TLS handshake and nothing sent.
bool canConnect(const std::string& address, unsigned port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}

}  // namespace

CertMaker::CertMaker(std::string dir) : dir_(std::move(dir)) {}

CertFiles CertMaker::make(const std::string& name, const std::string& commonName, const std::string& altNames,
                          const std::string& start, const std::string& end) {
    // On failure the caller gets two empty paths instead of these.
    CertFiles files{dir_ + "/" + name + ".pem", dir_ + "/" + name + ".key"};
    // Both branches share these arguments: a new P-256 key, written without a passphrase (-nodes)
    // so that s_server can load it unattended.
    std::vector<std::string> key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                                    "-subj", "/CN=" + commonName, "-addext", "subjectAltName=" + altNames,
                                    "-keyout", files.key};
    // Only start chooses the branch; an end given without a start is ignored.
    if (start.empty()) {
        std::vector<std::string> args = {"req", "-x509", "-days", "30", "-out", files.cert};
        args.insert(args.end(), key.begin(), key.end());
        if (!openssl(args)) return {};
        return files;
    }
    // Dates of one's own choosing need the CA command and its small database.
    std::string ca = dir_ + "/" + name + "-ca";
    mkdir(ca.c_str(), 0700);
    mkdir((ca + "/new").c_str(), 0700);
    // The ca command needs both files to exist beforehand: an empty index and the next serial
    // number, in hexadecimal.
    testsupport::writeFile(ca + "/index.txt", "");
    testsupport::writeFile(ca + "/serial", "1000\n");
    // copy_extensions carries the subjectAltName from the request into the certificate; without it
    // the ca command would drop the names.
    testsupport::writeFile(ca + "/ca.cnf", "[ca]\ndefault_ca = d\n[d]\ndatabase = " + ca + "/index.txt\nnew_certs_dir = " +
                                               ca + "/new\nserial = " + ca +
                                               "/serial\ndefault_md = sha256\npolicy = p\ncopy_extensions = copy\n"
                                               "unique_subject = no\n[p]\ncommonName = supplied\n");
    std::vector<std::string> request = {"req", "-new", "-out", ca + "/r.csr"};
    request.insert(request.end(), key.begin(), key.end());
    if (!openssl(request)) return {};
    // The request is signed with the key it was made with, which makes the result self-signed.
    // -batch avoids the prompts and -notext leaves just the PEM block.
    if (!openssl({"ca", "-batch", "-config", ca + "/ca.cnf", "-selfsign", "-keyfile", files.key, "-in", ca + "/r.csr",
                  "-out", files.cert, "-startdate", start, "-enddate", end, "-notext"}))
        return {};
    return files;
}

std::string CertMaker::bundle(const std::string& name, const std::initializer_list<std::string>& certs) {
    std::string all;
    for (const std::string& c : certs) all += testsupport::readFile(c);
    std::string path = dir_ + "/" + name;
    testsupport::writeFile(path, all);
    return path;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. Returns 0 when
// the bind fails. The port is free again on return, so another process can take it before the
// caller does.
unsigned FreePort(const std::string& address) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    unsigned port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        socklen_t len = sizeof sa;
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
    }
    close(fd);
    return port;
}

OpenSSLServer::OpenSSLServer(const std::string& address, const CertFiles& files, const std::string& outFile)
    : outFile_(outFile) {
    // Each attempt first clears away the pipe and process of the one before, then takes a new
    // port.
    for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
        stop();
        port_ = FreePort(address);
        if (!port_) continue;
        // s_server stops passing on what it receives once its input ends, so
        // its input stays open until it is stopped.
        int input[2];
        // Close-on-exec keeps the write end out of the child, so that closing stdin_ here really
        // ends its input. The dup2 onto 0 gives the child a read end that survives the exec.
        if (pipe2(input, O_CLOEXEC) != 0) continue;
        stdin_ = input[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"openssl", "s_server", "-accept", address + ":" + std::to_string(port_),
                                         "-cert", files.cert, "-key", files.key, "-quiet"};
        // These pointers refer to the strings in args, which must stay unchanged until the spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, "/usr/bin/openssl", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        if (pid_ <= 0) continue;
        // Up to 100 waits of 50 ms, so about 5 seconds for each attempt.
        for (int i = 0; i < 100 && !ready_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ready_ = canConnect(address, port_);
        }
    }
}

OpenSSLServer::~OpenSSLServer() { stop(); }

// May be called repeatedly: closed or reaped members go back to -1. The pid_ check matters, since
// kill with -1 would signal every process the user may signal.
void OpenSSLServer::stop() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // A signal can interrupt the wait; it is repeated so that the child is reaped before its
    // output is read.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// After this call ok() is false, because stop() resets pid_.
std::string OpenSSLServer::received() {
    stop();
    return testsupport::readFile(outFile_);
}

}  // namespace sim
