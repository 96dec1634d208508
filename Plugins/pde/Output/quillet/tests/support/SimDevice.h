// A simulated device on a loopback address for the web-service client's
// tests: HTTP or TLS servers on threads of the test, recording what they
// receive and scriptable to misbehave.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

struct Request {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
    // The action of the SOAPACTION header: the text after its '#'.
    std::string action() const;
};

// How a reply is written.
enum class Style {
    Normal,              // Content-Length, then bytes beyond the body that are not part of it
    Chunked,             // chunked, with an extension and a trailer, then bytes beyond the end
    CloseDelimited,      // no length: the body ends with the close
    SilentAfterHeaders,  // the header, then nothing until the client goes
    SlowBody,            // Content-Length, the body in small pieces with pauses
    EarlyClose,          // Content-Length, half of the body, close
    LongHeader,          // Content-Length after header lines of several kilobytes
    CloseAtOnce,         // close without an answer
};

struct Reply {
    std::string body;
    Style style = Style::Normal;
    int status = 200;
};

// Bytes written after a framed body, which a client must not take.
inline constexpr const char* kJunkAfterBody = "JUNK-AFTER-BODY";

class Server {
public:
    using Handler = std::function<Reply(const Request&)>;
    // Listens on address:port (0 picks a free port); TLS when certFile and
    // keyFile are given.
    Server(const std::string& address, unsigned port, Handler handler, const std::string& certFile = "",
           const std::string& keyFile = "");
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool ok() const { return listen_ >= 0; }
    unsigned port() const { return port_; }
    std::vector<Request> requests() const;
    int connections() const { return connections_; }

private:
    void run();
    void serve(int fd);

    int listen_ = -1;
    int wake_[2] = {-1, -1};
    unsigned port_ = 0;
    Handler handler_;
    void* tls_ = nullptr;  // SSL_CTX
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

// The device: its description on port 80 and its SOAP service on a port of
// its own, both on one loopback address.
struct DeviceSetup {
    bool tls = false;
    // For TLS: makes the certificate and key files for the chosen address.
    std::function<bool(const std::string& address, std::string* certFile, std::string* keyFile)> certificateFor;
    std::optional<unsigned> describedPort;  // PortNo of the standard description; the SOAP port when unset
    std::string authType = "MiddleServer";
    long long renewalFlag = 4294967301LL;  // low 32 bits: 5
    std::string authKey = "K3y-7f3a9c";
    std::string encryptionType = "AES256";
    std::string encryptionWord = "W0rd-Secret-91";
    std::string errorDetails;  // when set, GetAuthCapability answers with it
    std::optional<std::string> description;  // when set, the whole description body
    std::optional<std::string> screen;       // when set, the screen description (ScreenDescriptionBody's form)
    std::map<std::string, Style> styles;  // by action
};

// Both servers sit on a random loopback address whose port 80 is free; ok()
// is false when none could be bound (port 80 needs root).
class Device {
public:
    explicit Device(DeviceSetup setup);
    bool ok() const { return description_ && description_->ok() && soap_ && soap_->ok(); }
    const std::string& address() const { return address_; }
    unsigned soapPort() const { return soap_->port(); }
    std::vector<Request> soapRequests() const { return soap_->requests(); }
    std::vector<Request> descriptionRequests() const { return description_->requests(); }
    std::vector<std::string> actions() const;
    // The standard description for this device.
    std::string descriptionBody() const;

private:
    Reply answer(const Request& request) const;

    DeviceSetup setup_;
    std::string address_;
    std::unique_ptr<Server> description_;
    std::unique_ptr<Server> soap_;
};

// A SOAP reply document holding body inside the response element.
std::string SoapReply(const std::string& response, const std::string& body);

// A screen description of two controls and one link button.
std::string ScreenDescriptionBody();

}  // namespace sim
