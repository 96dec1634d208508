/*
 * Sends SOAP requests over HTTP, in the clear or over TLS, with a new connection per attempt.
 * OpenSSL does its I/O through a custom BIO onto SocketRead and SocketWrite, with a TlsState
 * carrying the deadline in and the socket result and certificate errors out. The handshake is
 * allowed to finish despite certificate errors; attemptSSL then judges them and writes the request
 * only if there are none. When the check fails, mCertPath may receive a marker or the path of the
 * saved certificate, and a name taken from the certificate can lead to one more attempt.
 */
#include "quillet/SOAPClient023.h"

#include <netdb.h>
#include <unistd.h>
#include <sys/socket.h>

#include <cstring>
#include <mutex>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "quillet/QLTHostText.h"
#include "quillet/QLTHttp.h"
#include "quillet/QLTLog.h"
#include "quillet/QLTPrivateFiles.h"
#include "quillet/QLTSocket.h"
#include "quillet/QLTText.h"

namespace {

constexpr size_t kReadPiece = 1024;

// What one TLS connection's I/O and certificate check need.
struct TlsState {
    int fd = -1;
    // BIO callbacks take no deadline, so it is set here before each SSL call that may do I/O.
    QLTDeadline deadline;
    // Keeps the exact socket result, which a BIO return value cannot express; TlsChannel uses it
    // to tell a timeout from a failure.
    int lastResult = 0;
    std::vector<std::pair<int, int>> errors;  // (depth, verify error) as the check found them
};

int bioWrite(BIO* bio, const char* data, int length) {
    auto* state = static_cast<TlsState*>(BIO_get_data(bio));
    // The retry flags stay clear because SocketWrite has already waited until the deadline.
    // OpenSSL thus takes -1 as final and does not ask for a retry.
    BIO_clear_retry_flags(bio);
    if (length <= 0) return 0;
    size_t n = static_cast<size_t>(length);
    state->lastResult = SocketWrite(state->fd, data, &n, state->deadline);
    // Bytes that went out are reported even if the deadline then passed; OpenSSL comes back for
    // the rest and meets the error there.
    return n > 0 ? static_cast<int>(n) : -1;
}

int bioRead(BIO* bio, char* buffer, int length) {
    auto* state = static_cast<TlsState*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    if (length <= 0) return 0;
    size_t n = static_cast<size_t>(length);
    // SocketRead waits for the full length. That fits OpenSSL's default of asking for a record's
    // 5-byte header and then for just its body; with read-ahead turned on, such a read could wait
    // for bytes the peer has no reason to send.
    state->lastResult = SocketRead(state->fd, buffer, &n, state->deadline);
    if (n > 0) return static_cast<int>(n);
    return state->lastResult == kQLTSocketClosedGraceful ? 0 : -1;
}

// OpenSSL flushes during the handshake and needs success for it. There is no buffer here, so
// nothing has to be done.
long bioCtrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int bioCreate(BIO* bio) {
    // Without this flag OpenSSL refuses to read or write through the BIO.
    BIO_set_init(bio, 1);
    return 1;
}

// The TLS layer does its I/O through SocketRead and SocketWrite.
BIO_METHOD* socketMethod() {
    // One method table serves all connections; C++ runs the initialiser once even if several
    // threads arrive together.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "quillet socket");
        if (m) {
            BIO_meth_set_write(m, bioWrite);
            BIO_meth_set_read(m, bioRead);
            BIO_meth_set_ctrl(m, bioCtrl);
            BIO_meth_set_create(m, bioCreate);
        }
        return m;
    }();
    return method;
}

// Every error of the chain is noted and the check goes on, so that the
// whole picture is known; the connection is judged after the handshake,
// before a byte of the request is written.
int verifyCallback(int ok, X509_STORE_CTX* store) {
    if (!ok) {
        // The callback gets no argument of its own, so the way to TlsState leads from the store
        // context to the SSL and on to the app data set in attemptSSL.
        auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto* state = ssl ? static_cast<TlsState*>(SSL_get_app_data(ssl)) : nullptr;
        if (state) state->errors.emplace_back(X509_STORE_CTX_get_error_depth(store), X509_STORE_CTX_get_error(store));
    }
    // With 1 returned, SSL_connect can succeed on a bad chain. Code that uses the connection must
    // therefore look at state.errors first.
    return 1;
}

struct SSLFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// TLS on the connected socket as a byte channel.
class TlsChannel final : public QLTByteChannel {
public:
    // Both pointers are borrowed and have to outlive the channel.
    TlsChannel(SSL* ssl, TlsState* state) : ssl_(ssl), state_(state) {}
    // Follows the result codes of QLTSocketReadSome: a count, 0 at the end, -1 for the deadline,
    // -2 for other errors.
    long readSome(void* buffer, size_t length, QLTDeadline deadline) override {
        state_->deadline = deadline;
        int n = SSL_read(ssl_, buffer, static_cast<int>(length));
        if (n > 0) return n;
        int error = SSL_get_error(ssl_, n);
        // A plain close of the socket is treated like a close notify, since some devices send
        // none.
        if (error == SSL_ERROR_ZERO_RETURN || state_->lastResult == kQLTSocketClosedGraceful) return 0;
        QLTLog("SSLRead error:%d\n", error);
        return state_->lastResult == kQLTSocketWouldBlock ? -1 : -2;
    }
    int writeAll(const void* data, size_t length, QLTDeadline deadline) override {
        state_->deadline = deadline;
        size_t written = 0;
        while (written < length) {
            size_t piece = length - written;
            // SSL_write takes an int, so the cap keeps the cast from overflowing on very long
            // data.
            int n = SSL_write(ssl_, static_cast<const char*>(data) + written, static_cast<int>(std::min<size_t>(piece, 1 << 30)));
            if (n <= 0) return -1;
            written += static_cast<size_t>(n);
        }
        return 0;
    }

private:
    SSL* ssl_;
    TlsState* state_;
};

std::string derOf(X509* certificate) {
    unsigned char* der = nullptr;
    // With a null der, i2d_X509 allocates the buffer itself, which is why OPENSSL_free has to
    // release it. The bytes may contain zeros, so the string is built with its length.
    int length = i2d_X509(certificate, &der);
    if (length <= 0 || !der) return {};
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return out;
}

// Looks at every depth, so an expired issuer counts just like an expired leaf.
bool hasError(const TlsState& state, int error) {
    for (const auto& [depth, e] : state.errors) {
        if (e == error) return true;
    }
    return false;
}

}  // namespace

void QLTSSLContextFree::operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }

SOAPClient023::~SOAPClient023() = default;

// Returns null for an unusable address or port and when the TLS context cannot be set up. No
// connection is made yet.
std::unique_ptr<SOAPClient023> SOAPClient023::initWithServerName(const char* address, long port, bool ssl) {
    std::optional<std::string> host = address ? QLTHostFromAddress(address) : std::nullopt;
    if (!host || port <= 0 || port > 65535) {
        QLTLog("QLT:url is NULL");
        return nullptr;
    }
    std::unique_ptr<SOAPClient023> client(new SOAPClient023());
    // An empty mHostname means that only a numeric address is known. attemptSSL then checks the
    // certificate against the address, and mMakeHostName may fill the name in later.
    if (!QLTIsNumericHost(*host)) {
        client->mHostname = QLTCutLocalSuffix(*host);
        if (QLTIsNumericHost(client->mHostname)) client->mHostname.clear();
    }
    // Holds the host to connect to, which can be a name as well as a number. It stays the same
    // when mHostname is taken from a certificate.
    client->mIPAddress = *host;
    client->mPortNo = port;
    client->mSSL = ssl;
    client->mURL = "http://" + QLTHostForURL(*host) + ":" + std::to_string(port);
    if (ssl) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        // The default paths load the system's trusted certificates, the same store that
        // IsEntryX509 searches. SSL_CTX_free accepts null, so one branch covers each failed step.
        if (!ctx || SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_default_verify_paths(ctx) != 1) {
            SSL_CTX_free(ctx);
            QLTLog("***Error connecting to CSSM cert module; aborting cert display");
            return nullptr;
        }
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, verifyCallback);
        SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);  // devices close without a close notify
        client->mContext.reset(ctx);
    }
    return client;
}

std::string SOAPClient023::hostHeader() const { return QLTHostForURL(mIPAddress) + ":" + std::to_string(mPortNo); }

// Failure looks different on the two ways: sendMessage gives no value, while sendMessageSSL gives
// an empty string. Callers have to test for both.
std::optional<std::string> SOAPClient023::send(std::string_view request, const char* action) {
    if (mSSL) return sendMessageSSL(request, action, true);
    return sendMessage(request, action, true);
}

std::optional<std::string> SOAPClient023::sendMessage(std::string_view request, const char* action, bool) {
    // The reply flag of the wait belongs to this request alone.
    bool responseF = false;
    QLTDeadline start = QLTClock::now();
    // Counted from before the connect, so if connecting takes 2 s, the wait for the reply is 2 s
    // shorter. Writing has a limit of its own.
    QLTDeadline replyDeadline = start + kQLTHttpReplyWait;
    QLTSocket socket;
    if (!action || MakeServerConnection(mIPAddress, static_cast<unsigned>(mPortNo), replyDeadline, &socket, nullptr) != 0) {
        QLTLog("no response");
        return std::nullopt;
    }
    std::string message = QLTBuildSoapHttpRequest(std::string(request), action, hostHeader(), false);
    QLTSocketChannel channel(socket.get());
    if (channel.writeAll(message.data(), message.size(), QLTClock::now() + kQLTReadIdle) != 0) {
        QLTLog("no response");
        return std::nullopt;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(replyDeadline - QLTClock::now());
    QLTHttpReply reply = QLTReadHttpReply(
        channel, {std::max(left, std::chrono::milliseconds(0)), kQLTReadIdle, kQLTReadTotal, kReadPiece});
    responseF = reply.bodyBegan;
    // A reply without a body is treated as no reply.
    if (!responseF || reply.body.empty()) {
        QLTLog("no response");
        return std::nullopt;
    }
    QLTLog("response:%d", 1);
    return std::move(reply.body);
}

std::string SOAPClient023::sendMessageSSL(std::string_view request, const char* action, bool) {
    std::string reply;
    // Cleared first so that, after the call, mCertPath speaks of this request and not of an
    // earlier one.
    mCertPath.reset();
    if (!mContext || !action) return reply;
    // A second attempt only follows when the certificate's own name was
    // taken up, which happens once per transport.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attemptSSL(request, action, &reply) != Attempt::Retry) break;
    }
    return reply;
}

// Runs one connection from connect to close. Stop means that the request was not sent, Retry that
// mHostname was just filled in and a new handshake may pass, and Sent that writing the request was
// at least begun.
SOAPClient023::Attempt SOAPClient023::attemptSSL(std::string_view request, const char* action, std::string* reply) {
    QLTDeadline handshakeDeadline = QLTClock::now() + kQLTHandshakeTime;
    QLTSocket socket;
    sockaddr_storage peer{};
    int connected = MakeServerConnection(mIPAddress, static_cast<unsigned>(mPortNo), handshakeDeadline, &socket, &peer);
    if (connected != 0) {
        QLTLog("SSLHandshake:%d", connected);
        return Attempt::Stop;
    }
    // Declared before ssl, so it is destroyed after it; the BIO and the verify callback hold
    // pointers to it.
    TlsState state;
    state.fd = socket.get();
    state.deadline = handshakeDeadline;
    std::unique_ptr<SSL, SSLFree> ssl(SSL_new(mContext.get()));
    BIO* bio = ssl ? BIO_new(socketMethod()) : nullptr;
    if (!bio) return Attempt::Stop;
    BIO_set_data(bio, &state);
    // The same BIO serves both directions. From here on ssl owns it, and freeing ssl frees it.
    SSL_set_bio(ssl.get(), bio, bio);
    SSL_set_app_data(ssl.get(), &state);

    const std::string& peerName = mHostname.empty() ? mIPAddress : mHostname;
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl.get());
    // Allows "*" as a whole label but not as part of one, such as "pr*".
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    bool named = !QLTIsNumericHost(peerName);
    // A name is checked against the certificate and also sent as server name in the handshake. A
    // numeric address is compared with the certificate's address entries instead and not sent, as
    // that extension carries only DNS names.
    bool nameSet = named ? X509_VERIFY_PARAM_set1_host(param, peerName.c_str(), 0) == 1 &&
                               SSL_set_tlsext_host_name(ssl.get(), peerName.c_str()) == 1
                         : X509_VERIFY_PARAM_set1_ip_asc(param, peerName.c_str()) == 1;
    if (!nameSet) return Attempt::Stop;

    int handshake = SSL_connect(ssl.get());
    QLTLog("SSLHandshake:%d", handshake == 1 ? 0 : SSL_get_error(ssl.get(), handshake));
    // Borrowed from ssl, so it must not be freed here or used after ssl is gone.
    X509* certificate = SSL_get0_peer_certificate(ssl.get());
    // A finished handshake alone proves nothing, because verifyCallback lets each error pass. The
    // noted errors and the final verify result must both be clear.
    bool verified = handshake == 1 && certificate && state.errors.empty() &&
                    SSL_get_verify_result(ssl.get()) == X509_V_OK;
    if (!verified) {
        // Date errors come before all others. A self-signed certificate that has also expired
        // gives kQLTCertExpired, and neither the name lookup nor the saving is tried.
        if (hasError(state, X509_V_ERR_CERT_NOT_YET_VALID)) {
            mCertPath = kQLTCertNotYetValid;
        } else if (hasError(state, X509_V_ERR_CERT_HAS_EXPIRED)) {
            mCertPath = kQLTCertExpired;
        } else {
            QLTLog("CHECK ERROR:%d", state.errors.empty() ? -1 : state.errors.front().second);
            // A retry needs an empty mHostname, and success fills it, so the next attempt cannot
            // end here again.
            if (certificate && mHostname.empty() && mMakeHostName(certificate) == 0) return Attempt::Retry;
            // Only a found entry is remembered; while the flag is 0, each failure searches the
            // store again. A certificate that is already in the store is not saved.
            if (certificate && mX509entryF == 0) mX509entryF = IsEntryX509(SSL_get_peer_cert_chain(ssl.get()));
            if (certificate && mX509entryF == 0) saveCertificate(certificate);
        }
        // The error queue belongs to the thread, and leftovers would mislead SSL_get_error on a
        // later connection.
        ERR_clear_error();
        return Attempt::Stop;  // nothing is sent over this connection
    }

    TlsChannel channel(ssl.get(), &state);
    std::string message = QLTBuildSoapHttpRequest(std::string(request), action, hostHeader(), true);
    if (channel.writeAll(message.data(), message.size(), QLTClock::now() + kQLTReadIdle) == 0) {
        QLTHttpReply answer = QLTReadHttpReply(channel, {kQLTReadIdle, kQLTReadIdle, kQLTReadTotal, kReadPiece});
        *reply = std::move(answer.body);
    }
    // The channel's last deadline may be used up, so the close notify gets one second of its own.
    // SSL_shutdown is called once, without waiting for the peer's answer.
    state.deadline = QLTClock::now() + std::chrono::seconds(1);
    int shutdown = SSL_shutdown(ssl.get());
    ERR_clear_error();
    // Released first so that the destructor does not close the descriptor again. Freeing ssl later
    // does not touch it, as the BIO has no destroy callback.
    int closed = close(socket.release());
    QLTLog("SSLClose:%d close:%d", shutdown, closed);
    // Reached even if the write failed or no answer came. Part of the request may have arrived by
    // then, so it is not sent again.
    return Attempt::Sent;
}

// Takes up the name in the certificate if that name, with ".local" added, resolves to the address
// already in use. Returns 0 and sets mHostname on success; otherwise -1 with nothing changed.
int SOAPClient023::mMakeHostName(X509* certificate) {
    if (!certificate) return -1;
    std::string name = _getCertCommonName(certificate);
    // A numeric name is refused because attemptSSL would check it as an address. The 6 is the
    // length of ".local".
    if (name.empty() || !QLTIsSafeHostText(name) || QLTIsNumericHost(name) ||
        name.size() + 6 > kQLTMaxHostText)
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::string local = name + ".local";
    if (getaddrinfo(local.c_str(), nullptr, &hints, &list) != 0 || !list) return -1;
    sockaddr_storage first{};
    memcpy(&first, list->ai_addr, list->ai_addrlen);
    freeaddrinfo(list);
    // Only the first address found is compared, as text. The lookup asks for IPv4, so an IPv6
    // mIPAddress does not match.
    if (QLTAddressText(first) != mIPAddress) return -1;
    QLTLog("same IP Address");
    // Stored without ".local", so the next handshake checks the certificate for the bare name.
    mHostname = name;
    return 0;
}

// Tells whether the leaf itself is in the trusted store. The subject narrows the search and equal
// DER bytes decide, since different certificates can share a subject.
int SOAPClient023::IsEntryX509(STACK_OF(X509) * chain) {
    if (!chain || sk_X509_num(chain) < 1 || !mContext) return 0;
    X509* leaf = sk_X509_value(chain, 0);
    std::string der = derOf(leaf);
    if (der.empty()) return 0;
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    if (!ctx) return 0;
    int found = 0;
    // No certificate is given because the context serves only for the store lookup, not for a
    // verification.
    if (X509_STORE_CTX_init(ctx, SSL_CTX_get_cert_store(mContext.get()), nullptr, nullptr) == 1) {
        STACK_OF(X509)* anchors = X509_STORE_CTX_get1_certs(ctx, X509_get_subject_name(leaf));
        for (int i = 0; anchors && i < sk_X509_num(anchors) && !found; ++i) {
            found = derOf(sk_X509_value(anchors, i)) == der ? 1 : 0;
        }
        // The get1 call hands over a stack with its own references, so both the stack and its
        // certificates are released.
        sk_X509_pop_free(anchors, X509_free);
    }
    X509_STORE_CTX_free(ctx);
    return found;
}

void SOAPClient023::saveCertificate(X509* certificate) {
    QLTLog("save certificate");
    std::string der = derOf(certificate);
    QLTPrivateFolder folder(QLTCertificateFolderPath());
    // A numeric address names the file too, so that its note is never lost.
    std::string name = QLTSafeFileName(mHostname.empty() ? mIPAddress : mHostname);
    // The name has been through QLTSafeFileName, as writeFile demands. An unusable folder also
    // ends here, so mCertPath is set only once the file is in place.
    if (der.empty() || folder.writeFile(name, der.data(), der.size()) != 0) return;
    mCertPath = folder.path() + "/" + name;
}

// Reads the two ASN.1 time forms, YYMMDDHHMMSSZ and YYYYMMDDHHMMSSZ. Returns 0 on success and 1
// otherwise, and writes *out only on success.
int appTimeStringToTm(const char* text, size_t length, struct tm* out) {
    if (!text || !out) return 1;
    if (length > 0 && text[length - 1] == '\0') --length;
    if (length != 13 && length != 15) return 1;
    if (text[length - 1] != 'Z') return 1;
    // Everything before the Z must be a digit, because two() computes without checking.
    for (size_t i = 0; i + 1 < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return 1;
    }
    auto two = [text](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    int year;
    size_t at;
    if (length == 13) {
        int yy = two(0);
        // Two-digit years from 00 to 49 fall in the 2000s and from 70 to 99 in the 1900s; those
        // between are refused. So 49 gives 2049 and tm_year 149.
        if (yy <= 49) year = 2000 + yy;
        else if (yy >= 70) year = 1900 + yy;
        else return 1;
        at = 2;
    } else {
        year = two(0) * 100 + two(2);
        at = 4;
    }
    int month = two(at), day = two(at + 2), hour = two(at + 4), minute = two(at + 6), second = two(at + 8);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return 1;
    *out = {};
    out->tm_year = year - 1900;
    out->tm_mon = month - 1;
    out->tm_mday = day;
    out->tm_hour = hour;
    out->tm_min = minute;
    out->tm_sec = second;
    return 0;
}

// Returns the common name of the issuer, not of the subject; in a self-signed certificate the two
// are the same. Serial number and start date are only logged, and trouble with them does not
// affect the result. An empty string means that there is no usable name.
std::string _getCertCommonName(X509* certificate) {
    if (!certificate) return {};
    if (const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate)) {
        BIGNUM* bn = ASN1_INTEGER_to_BN(serial, nullptr);
        char* hex = bn ? BN_bn2hex(bn) : nullptr;
        if (hex) QLTLog("serial:%s", hex);
        OPENSSL_free(hex);
        BN_free(bn);
    }
    if (const ASN1_TIME* start = X509_get0_notBefore(certificate)) {
        struct tm when {};
        if (appTimeStringToTm(reinterpret_cast<const char*>(ASN1_STRING_get0_data(start)),
                              static_cast<size_t>(ASN1_STRING_length(start)), &when) == 0) {
            QLTLog("notBefore:%04d-%02d-%02d %02d:%02d:%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                   when.tm_hour, when.tm_min, when.tm_sec);
        }
    }
    X509_NAME* issuer = X509_get_issuer_name(certificate);
    // Searching from -1 finds the first common name entry if there are several.
    int index = issuer ? X509_NAME_get_index_by_NID(issuer, NID_commonName, -1) : -1;
    if (index < 0) return {};
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(issuer, index));
    unsigned char* utf8 = nullptr;
    int length = data ? ASN1_STRING_to_UTF8(&utf8, data) : -1;
    if (length < 0 || !utf8) return {};
    std::string name(reinterpret_cast<char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
    // Cuts to 63 bytes without splitting a character: if a two-byte character starts at byte 62,
    // 62 bytes remain.
    name.resize(QLTUTF8PrefixLength(name, 63));
    return name;
}
