// Certificates made with the openssl command, and openssl s_server as a TLS
// peer that records what it receives.
#pragma once

#include <sys/types.h>

#include <string>

namespace sim {

struct CertFiles {
    std::string cert;
    std::string key;
};

// Self-signed certificates in a folder of the test.
class CertMaker {
public:
    explicit CertMaker(std::string dir);
    // commonName and subjectAltName (for example "IP:127.0.0.1,DNS:localhost");
    // validity from start to end (openssl's YYYYMMDDHHMMSSZ), or 30 days from now.
    CertFiles make(const std::string& name, const std::string& commonName, const std::string& altNames,
                   const std::string& start = "", const std::string& end = "");
    // A trust file holding the given certificates.
    std::string bundle(const std::string& name, const std::initializer_list<std::string>& certs);

private:
    std::string dir_;
};

// openssl s_server on address:port (a free port is chosen) with -quiet: what
// it prints is what it received (its input is kept open: at the end of its
// input it would stop printing). Stopped by its process id.
class OpenSSLServer {
public:
    OpenSSLServer(const std::string& address, const CertFiles& files, const std::string& outFile);
    ~OpenSSLServer();
    OpenSSLServer(const OpenSSLServer&) = delete;
    OpenSSLServer& operator=(const OpenSSLServer&) = delete;
    bool ok() const { return pid_ > 0 && ready_; }
    unsigned port() const { return port_; }
    // Stops the server and gives what it printed.
    std::string received();

private:
    void stop();
    pid_t pid_ = -1;
    int stdin_ = -1;
    bool ready_ = false;
    unsigned port_ = 0;
    std::string outFile_;
};

// A port on address that nothing listens on right now.
unsigned FreePort(const std::string& address);

}  // namespace sim
