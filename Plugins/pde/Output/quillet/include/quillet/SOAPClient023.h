// Carries one SOAP request to the device and brings back the reply body:
// plain HTTP/1.1 or TLS (OpenSSL) over the client's own socket.
#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/types.h>

// Waits of the transport.
inline constexpr auto kQLTHttpReplyWait = std::chrono::seconds(3);   // plain HTTP: first body byte
inline constexpr auto kQLTHandshakeTime = std::chrono::seconds(30);  // TLS: connect and handshake
inline constexpr auto kQLTReadIdle = std::chrono::seconds(10);       // between reads of a reply
inline constexpr auto kQLTReadTotal = std::chrono::seconds(60);      // one whole reply

// Certificate notes of a TLS attempt that sent nothing.
inline constexpr const char* kQLTCertNotYetValid = "errSSLCertNotYetValid";
inline constexpr const char* kQLTCertExpired = "errSSLCertExpired";

struct QLTSSLContextFree {
    void operator()(SSL_CTX* ctx) const;
};

class SOAPClient023 {
public:
    // None when the address holds no safe host text, the port is not 1 to
    // 65535, or TLS cannot be set up.
    static std::unique_ptr<SOAPClient023> initWithServerName(const char* address, long port, bool ssl);
    ~SOAPClient023();
    SOAPClient023(const SOAPClient023&) = delete;
    SOAPClient023& operator=(const SOAPClient023&) = delete;

    // Plain HTTP: the reply body, or none when no body byte came within three
    // seconds of the start (an empty body counts as none).
    std::optional<std::string> sendMessage(std::string_view request, const char* action, bool waitForReply);
    // TLS: the reply body; empty when no request could be sent, which is
    // always so when the device's certificate did not pass the check.
    std::string sendMessageSSL(std::string_view request, const char* action, bool waitForReply);
    // The one of the two that the TLS flag chooses.
    std::optional<std::string> send(std::string_view request, const char* action);

    // The note of the last TLS attempt: a certificate error's name, or the
    // path of the saved certificate; none otherwise.
    const std::optional<std::string>& certPath() const { return mCertPath; }

    // Sets mHostname from the common name of the certificate's issuer when
    // that name with ".local" resolves to the device's address: 0, else -1.
    int mMakeHostName(X509* certificate);
    // 1 when the first certificate of the chain is, byte for byte, one of
    // the trusted anchors, else 0.
    int IsEntryX509(STACK_OF(X509) * chain);

    const std::string& url() const { return mURL; }
    const std::string& ipAddress() const { return mIPAddress; }
    const std::string& hostname() const { return mHostname; }
    long portNo() const { return mPortNo; }
    bool ssl() const { return mSSL; }
    int x509EntryFlag() const { return mX509entryF; }

private:
    SOAPClient023() = default;
    enum class Attempt { Sent, Retry, Stop };
    Attempt attemptSSL(std::string_view request, const char* action, std::string* reply);
    std::string hostHeader() const;
    void saveCertificate(X509* certificate);

    std::string mURL;        // "http://host:port"
    std::string mIPAddress;  // the device's address or host text
    std::string mHostname;   // the name the certificate must carry; empty for a numeric address
    long mPortNo = 0;
    bool mSSL = false;
    std::unique_ptr<SSL_CTX, QLTSSLContextFree> mContext;
    int mX509entryF = 0;  // 1: the device's certificate is a trusted anchor
    std::optional<std::string> mCertPath;
};

// A UTC time of 13 ("YYMMDDHHMMSSZ") or 15 ("YYYYMMDDHHMMSSZ") characters
// (a trailing NUL not counted): 0 and the broken-down time, else 1. Two-digit
// years 0-49 are 2000-2049, 70-99 are 1970-1999, 50-69 are refused.
int appTimeStringToTm(const char* text, size_t length, struct tm* out);

// The common name of the certificate's issuer (at most 63 bytes, UTF-8);
// logs the serial number and the start of validity. Empty when there is none.
std::string _getCertCommonName(X509* certificate);
