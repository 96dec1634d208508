// HTTP/1.1 framing of the client: the requests it sends and an incremental
// reader of one response (Content-Length, chunked, or ended by the close).
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

#include "quillet/QLTSocket.h"

// Largest response header and body the client takes; more is a failure.
inline constexpr size_t kQLTMaxResponseHeader = 32 * 1024;
inline constexpr size_t kQLTMaxResponseBody = 16 * 1024 * 1024;

class QLTHttpResponseReader {
public:
    enum class State { Header, Body, Done, Failed };

    explicit QLTHttpResponseReader(size_t maxBody = kQLTMaxResponseBody) : maxBody_(maxBody) {}

    // Takes the next bytes from the peer.
    void feed(const char* data, size_t length);
    // The peer has closed: a body that the close delimits is complete now.
    void finish();

    State state() const { return state_; }
    bool headerComplete() const { return state_ == State::Body || state_ == State::Done; }
    bool complete() const { return state_ == State::Done; }
    bool failed() const { return state_ == State::Failed; }
    int status() const { return status_; }
    // Header fields by lower-case name (the last of a repeated one).
    const std::map<std::string, std::string>& headers() const { return headers_; }
    const std::string& body() const { return body_; }
    std::string takeBody() { return std::move(body_); }

private:
    enum class Framing { None, Length, Chunked, Close };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    void parseHeader();
    void feedBody(const char* data, size_t length);
    bool appendBody(const char* data, size_t length);
    void feedChunked(const char* data, size_t length);

    State state_ = State::Header;
    size_t maxBody_;
    std::string pending_;  // header bytes, or a chunk line not yet complete
    int status_ = 0;
    std::map<std::string, std::string> headers_;
    Framing framing_ = Framing::Close;
    unsigned long long remaining_ = 0;  // of the body, or of the current chunk
    Chunk chunk_ = Chunk::Size;
    std::string body_;
};

// Moves bytes over an open connection: the plain socket or TLS on it.
class QLTByteChannel {
public:
    virtual ~QLTByteChannel() = default;
    // As QLTSocketReadSome: > 0 bytes, 0 end, -1 deadline, -2 error.
    virtual long readSome(void* buffer, size_t length, QLTDeadline deadline) = 0;
    // 0 when all was written before the deadline.
    virtual int writeAll(const void* data, size_t length, QLTDeadline deadline) = 0;
};

// The plain socket as a channel.
class QLTSocketChannel final : public QLTByteChannel {
public:
    explicit QLTSocketChannel(int fd) : fd_(fd) {}
    long readSome(void* buffer, size_t length, QLTDeadline deadline) override;
    int writeAll(const void* data, size_t length, QLTDeadline deadline) override;

private:
    int fd_;
};

struct QLTHttpReadTimes {
    std::chrono::milliseconds firstBody;  // from the start of the read to the first body byte
    std::chrono::milliseconds idle;       // between two reads once the body has begun
    std::chrono::milliseconds total;      // the whole read
    size_t piece;                         // bytes asked per read
};

struct QLTHttpReply {
    bool bodyBegan = false;  // a body byte arrived before the first-body wait ended
    bool complete = false;   // the body ended as its framing says
    bool failed = false;     // malformed or too large
    int status = 0;
    std::string body;        // what was decoded of the body
};

// Reads one response from the channel.
QLTHttpReply QLTReadHttpReply(QLTByteChannel& channel, const QLTHttpReadTimes& times);

// The SOAP request of an action: POST /Quillet with the client's header fields.
std::string QLTBuildSoapHttpRequest(const std::string& body, const std::string& action, const std::string& hostHeader,
                                    bool tls);

// A GET of path on host, closed after the response.
std::string QLTBuildHttpGet(const std::string& hostHeader, const std::string& path);
