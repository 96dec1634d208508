/*
 * Plays the device for the tests with small HTTP servers, plain or TLS, inside the test process.
 * Each Server has one thread that accepts a connection, reads a request, records it, asks the
 * handler for a Reply and writes it in the framing its style names, one connection after the
 * other. Device puts two servers on one loopback address: port 80 describes the device and names
 * the port of the second, which answers SOAP requests by their action. The list of requests is
 * shared under a mutex, and a stop flag with a wake pipe ends the thread.
 */
#include "SimDevice.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace sim {

namespace {

// After a complete reply the connection stays open this long, so a client that waits for the close
// instead of using the framing is held up.
constexpr auto kHoldAfterReply = std::chrono::seconds(5);
constexpr auto kHoldSilent = std::chrono::seconds(20);

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// One accepted connection, plain or TLS, with blocking I/O bounded by socket time-outs.
class Connection {
public:
    // Takes over the descriptor and closes it in the destructor, also after a failed handshake.
    // The 5-second limits on reading and writing are set before SSL_accept, so a client that never
    // starts the handshake cannot block the server thread for good.
    Connection(int fd, SSL_CTX* ctx) : fd_(fd) {
        timeval tv{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (ctx) {
            ssl_ = SSL_new(ctx);
            SSL_set_fd(ssl_, fd_);
            if (SSL_accept(ssl_) != 1) {
                SSL_free(ssl_);
                ssl_ = nullptr;
                failed_ = true;
            }
        }
    }
    ~Connection() {
        // SSL_set_fd leaves the descriptor with the caller, so freeing the SSL object does not
        // close it.
        if (ssl_) SSL_free(ssl_);
        close(fd_);
        // OpenSSL's error queue belongs to the thread, and the next connection is served on the
        // same one, so entries must not be left behind.
        ERR_clear_error();
    }
    bool failed() const { return failed_; }
    // Zero or less means the end of the stream, a time-out or an error; the callers treat these
    // alike.
    long read(char* buffer, size_t length) {
        if (ssl_) return SSL_read(ssl_, buffer, static_cast<int>(length));
        return recv(fd_, buffer, length, 0);
    }
    bool write(const std::string& data) {
        size_t done = 0;
        // A single call may take only part of the data, so the loop goes on from the bytes already
        // accepted. On the plain path MSG_NOSIGNAL turns a client that has gone into an error
        // return instead of a signal.
        while (done < data.size()) {
            long n = ssl_ ? SSL_write(ssl_, data.data() + done, static_cast<int>(data.size() - done))
                          : send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Waits until the client closes, the span ends or the server stops.
    void hold(std::chrono::seconds span, const std::atomic<bool>& stop) {
        auto end = std::chrono::steady_clock::now() + span;
        char buffer[1024];
        while (!stop && std::chrono::steady_clock::now() < end) {
            // Bytes that OpenSSL has already decrypted no longer show on the socket, so poll would
            // wait although there is something to read.
            if (!(ssl_ && SSL_pending(ssl_) > 0)) {
                pollfd p{fd_, POLLIN, 0};
                // Waiting in slices of 100 ms lets the loop see the stop flag and the end of the
                // span soon.
                if (poll(&p, 1, 100) <= 0) continue;
            }
            if (read(buffer, sizeof buffer) <= 0) return;
        }
    }

private:
    int fd_;
    SSL* ssl_ = nullptr;
    bool failed_ = false;
};

// Reads one request in two steps: up to the blank line, then as many body bytes as Content-Length
// says. False means that the client closed, timed out or sent no usable request line, or that the
// header passed about 64 KB.
bool readRequest(Connection& c, Request* out) {
    std::string data;
    char buffer[4096];
    size_t end;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        long n = c.read(buffer, sizeof buffer);
        if (n <= 0 || data.size() > 65536) return false;
        data.append(buffer, static_cast<size_t>(n));
    }
    std::string head = data.substr(0, end);
    // The read that brought the blank line may have brought the start of the body too, so those
    // bytes are kept.
    std::string body = data.substr(end + 4);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t sp1 = requestLine.find(' ');
    // If the first space is missing, sp1 + 1 wraps round to 0; the search is still valid and the
    // check below rejects the line.
    size_t sp2 = requestLine.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
    out->method = requestLine.substr(0, sp1);
    out->target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t next = head.find("\r\n", pos);
        // The header was cut before its blank line, so the last field has no line end of its own.
        if (next == std::string::npos) next = head.size();
        std::string line = head.substr(pos, next - pos);
        pos = next + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // Names are stored in lower case so that lookups do not depend on the client's spelling.
        // Of a repeated field the last value stays.
        out->headers[lower(line.substr(0, colon))] = value;
    }
    size_t length = 0;
    if (auto it = out->headers.find("content-length"); it != out->headers.end()) length = std::stoul(it->second);
    while (body.size() < length) {
        long n = c.read(buffer, sizeof buffer);
        if (n <= 0) return false;
        body.append(buffer, static_cast<size_t>(n));
    }
    out->body = body.substr(0, length);
    return true;
}

std::string statusLine(int status) { return "HTTP/1.1 " + std::to_string(status) + " OK\r\n"; }

// The length is that of the full body even when the caller sends less, which is what makes
// EarlyClose and SilentAfterHeaders break their promise.
std::string lengthHeader(const Reply& r, const std::string& extra = "") {
    return statusLine(r.status) + "Content-Type: text/xml; charset=utf-8\r\n" + extra +
           "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n";
}

// Cuts the body into chunks of 7, up to 100 and the rest. 250 bytes give 7, 100 and 143, written
// as "7;name=value", "64" and "8F". The extension on the first chunk and the trailer at the end
// are parts a client has to skip.
std::string chunked(const std::string& body) {
    std::string out;
    size_t sizes[] = {7, 100};
    size_t pos = 0;
    for (size_t i = 0; pos < body.size(); ++i) {
        size_t n = i < 2 ? std::min(sizes[i], body.size() - pos) : body.size() - pos;
        char line[64];
        snprintf(line, sizeof line, i == 0 ? "%zx;name=value\r\n" : "%zX\r\n", n);
        out += line + body.substr(pos, n) + "\r\n";
        pos += n;
    }
    return out + "0\r\nX-Trailer: done\r\n\r\n";
}

void writeReply(Connection& c, const Reply& r, const std::atomic<bool>& stop) {
    switch (r.style) {
    case Style::Normal:
        // The junk follows directly after the announced length, so a client that reads too far
        // would show it in the body.
        c.write(lengthHeader(r) + r.body + kJunkAfterBody);
        c.hold(kHoldAfterReply, stop);
        return;
    case Style::Chunked:
        c.write(statusLine(r.status) + "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n" +
                chunked(r.body) + kJunkAfterBody);
        c.hold(kHoldAfterReply, stop);
        return;
    case Style::CloseDelimited:
        c.write(statusLine(r.status) + "Content-Type: text/xml\r\nConnection: close\r\n\r\n" + r.body);
        // Returning lets serve() destroy the connection, and that close is the only end mark of
        // this body.
        return;
    case Style::SilentAfterHeaders:
        c.write(lengthHeader(r));
        c.hold(kHoldSilent, stop);
        return;
    case Style::SlowBody: {
        c.write(lengthHeader(r));
        // Adding 1 keeps the piece above zero for bodies under 5 bytes, where the loop would not
        // advance. 65 bytes give 14 per piece: four full ones and a last one of 9, each sent after
        // a pause of 150 ms.
        size_t piece = r.body.size() / 5 + 1;
        for (size_t pos = 0; pos < r.body.size() && !stop; pos += piece) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            c.write(r.body.substr(pos, piece));
        }
        c.hold(kHoldAfterReply, stop);
        return;
    }
    case Style::EarlyClose: c.write(lengthHeader(r) + r.body.substr(0, r.body.size() / 2)); return;
    case Style::LongHeader: {
        std::string filler;
        // Forty lines of about 115 bytes make a header of more than 4 KB.
        for (int i = 0; i < 40; ++i) filler += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
        c.write(lengthHeader(r, filler) + r.body + kJunkAfterBody);
        c.hold(kHoldAfterReply, stop);
        return;
    }
    case Style::CloseAtOnce: return;
    }
}

}  // namespace

// Gives the part of the SOAPAction value after the first '#'. A missing field or a value without
// '#' gives an empty string, which Device answers as an unknown action.
std::string Request::action() const {
    auto it = headers.find("soapaction");
    if (it == headers.end()) return {};
    size_t hash = it->second.find('#');
    return hash == std::string::npos ? std::string() : it->second.substr(hash + 1);
}

// Each failure returns before the port, the listening socket and the thread are set, so a failed
// server has nothing running.
Server::Server(const std::string& address, unsigned port, Handler handler, const std::string& certFile,
               const std::string& keyFile)
    : handler_(std::move(handler)) {
    if (!certFile.empty()) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            SSL_CTX_free(ctx);
            return;
        }
        tls_ = ctx;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 8) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0) {
        if (fd >= 0) close(fd);
        return;
    }
    socklen_t len = sizeof sa;
    // With port 0 the system picks the port at bind, so the real number has to be asked for.
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    listen_ = fd;
    // Started last, because run() uses the listening socket, the wake pipe and the TLS context at
    // once.
    thread_ = std::thread([this] { run(); });
}

// The order matters: set the flag, wake the thread, join it, and only then close the descriptors
// and free the context it uses. Without the wake byte an idle poll could take up to a second to
// notice the flag.
Server::~Server() {
    stop_ = true;
    if (wake_[1] >= 0) {
        char b = 1;
        (void)!write(wake_[1], &b, 1);
    }
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) close(listen_);
    for (int f : wake_)
        if (f >= 0) close(f);
    SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

// Returns a copy made under the lock, so the caller can look through it while the server goes on.
std::vector<Request> Server::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void Server::run() {
    while (!stop_) {
        pollfd p[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(p, 2, 1000) <= 0) continue;
        // Anything on the wake pipe means shutdown, even if a client is waiting as well.
        if (p[1].revents) break;
        int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) serve(fd);
    }
}

void Server::serve(int fd) {
    // Counted before the handshake, so connections that fail in TLS are included.
    ++connections_;
    Connection c(fd, static_cast<SSL_CTX*>(tls_));
    if (c.failed()) return;
    Request request;
    if (!readRequest(c, &request)) return;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the reply is written, so a client that has its answer can rely on
        // finding the request in requests().
        requests_.push_back(request);
    }
    writeReply(c, handler_(request), stop_);
}

// Both parts go in as raw XML, so the caller has to escape texts. The response name is written
// with its prefix, and m: is declared on the envelope.
std::string SoapReply(const std::string& response, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:m=\"http://www.zr-veloran.jp/Quillet/service/Quillet-3-1\">\n <SOAP-ENV:Body>\n  <" +
           response + ">\n   <Result><ResultInfo>Ack</ResultInfo></Result>\n   " + body + "\n  </" + response +
           ">\n </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
}

std::string ScreenDescriptionBody() {
    // Each ArraySize has to match the entries after it, two controls and one link button. The
    // ampersand is already escaped because SoapReply inserts the text unchanged.
    return "<Language>en</Language><ControlList><ArraySize>2</ArraySize>"
           "<Control><Name>1</Name><CustomName>Project</CustomName><Message>Enter the project</Message>"
           "<Id>C1</Id><Type>1</Type><StringControl><Value>p-1</Value><Min>1</Min><Max>32</Max></StringControl>"
           "</Control>"
           "<Control><Name>2</Name><Id>C2</Id><Type>3</Type><ToggleControl><Value>true</Value>"
           "<TrueButtonName>On</TrueButtonName><FalseButtonName>Off</FalseButtonName></ToggleControl></Control>"
           "</ControlList><Screen><Id>S1</Id><Message>Sign in &amp; print</Message><Type>1</Type>"
           "<LinkButtonList><ArraySize>1</ArraySize><LinkButton><Id>L1</Id><Name>Help</Name><Entry>1</Entry>"
           "</LinkButton></LinkButtonList><Autheintication><Title>Server</Title></Autheintication></Screen>";
}

// Tries up to 40 random loopback addresses, since port 80 may be taken on one of them. Both
// servers have to start on the same address; a half-started pair is dropped and the next address
// tried. The handlers hold this, so the object must stay where it was built.
Device::Device(DeviceSetup setup) : setup_(std::move(setup)) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> octet(1, 254);
    for (int attempt = 0; attempt < 40 && !ok(); ++attempt) {
        std::string address = "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) + "." +
                              std::to_string(octet(random));
        auto description =
            std::make_unique<Server>(address, 80, [this](const Request&) {
                Reply r;
                r.body = setup_.description ? *setup_.description : descriptionBody();
                return r;
            });
        if (!description->ok()) continue;
        std::string cert, key;
        // The certificate is asked for per address, because the address is only known now. Without
        // one the constructor gives up at once instead of trying others.
        if (setup_.tls && (!setup_.certificateFor || !setup_.certificateFor(address, &cert, &key))) return;
        auto soap = std::make_unique<Server>(address, 0, [this](const Request& r) { return answer(r); }, cert, key);
        if (!soap->ok()) continue;
        address_ = address;
        soap_ = std::move(soap);
        description_ = std::move(description);
    }
}

std::vector<std::string> Device::actions() const {
    std::vector<std::string> out;
    for (const Request& r : soap_->requests()) out.push_back(r.action());
    return out;
}

// The port comes from the setup if it names one, otherwise from the running SOAP server, or 0
// while there is none yet. A test can thus describe a port other than the real one.
std::string Device::descriptionBody() const {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DeviceDescription>\n <SupportVersionList>\n"
           "  <ArraySize>2</ArraySize>\n"
           "  <SupportVersion><QuilletVersion><Major>3</Major><Minor>0</Minor></QuilletVersion></SupportVersion>\n"
           "  <SupportVersion><QuilletVersion><Major>3</Major><Minor>1</Minor></QuilletVersion></SupportVersion>\n"
           " </SupportVersionList>\n <QuilletConfiguration><Ssl>" +
           std::string(setup_.tls ? "true" : "false") + "</Ssl><PortNo>" + std::to_string(setup_.describedPort ? *setup_.describedPort : soap_ ? soap_->port() : 0) +
           "</PortNo><Type>true</Type></QuilletConfiguration>\n</DeviceDescription>\n";
}

Reply Device::answer(const Request& request) const {
    Reply r;
    std::string action = request.action();
    // The style is chosen by action, so one step of a conversation can misbehave while the others
    // stay normal.
    if (auto it = setup_.styles.find(action); it != setup_.styles.end()) r.style = it->second;
    auto error = [](const std::string& response, const std::string& details) {
        return SoapReply(response, "<ErrorDetails>" + details + "</ErrorDetails>");
    };
    if (action == "AppReqGetAuthCapability") {
        r.body = setup_.errorDetails.empty()
                     ? SoapReply("m:AppResGetAuthCapability",
                                 "<EntryEnable>true</EntryEnable><AuthType>" + setup_.authType +
                                     "</AuthType><Public>true</Public><MiddleServerRenewalFlag>" +
                                     std::to_string(setup_.renewalFlag) + "</MiddleServerRenewalFlag>")
                     : error("m:AppResGetAuthCapability", setup_.errorDetails);
    } else if (action == "AppReqLogin") {
        r.body = SoapReply("m:AppResLogin", "<AuthKey>" + setup_.authKey + "</AuthKey>");
    } else if (action == "AppReqGetPrinterEncryptionSetting") {
        // No login is remembered: the request itself must carry the AuthKey element exactly as
        // written here. A logout therefore does not make the key stop working.
        bool loggedIn = request.body.find("<AuthKey>" + setup_.authKey + "</AuthKey>") != std::string::npos;
        r.body = loggedIn ? SoapReply("m:AppResGetPrinterEncryptionSetting",
                                      "<PrinterEncryptionSetting><Type>" + setup_.encryptionType +
                                          "</Type><EncryptionWord>" + setup_.encryptionWord +
                                          "</EncryptionWord></PrinterEncryptionSetting>")
                          : error("m:AppResGetPrinterEncryptionSetting", "NotLoggedIn");
    } else if (action == "AppReqGetMiddleServerSetting") {
        r.body = SoapReply("m:AppResGetMiddleServerSetting", setup_.screen ? *setup_.screen : ScreenDescriptionBody());
    } else if (action == "AppReqLogout") {
        r.body = SoapReply("m:AppResLogout", "");
    } else {
        r.body = error("m:AppResError", "UnknownAction");
    }
    return r;
}

}  // namespace sim
