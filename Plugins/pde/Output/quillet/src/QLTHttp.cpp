/*
 * Reads HTTP responses piece by piece and builds the requests that go with them. QLTReadHttpReply
 * pulls bytes from a channel and feeds them to the reader, which collects the header, picks a
 * framing from it and then gathers the body until it is done or failed. The pending_ buffer first
 * holds header bytes and later partial chunk lines, so it must be emptied between the two uses.
 * Once the reader is done or failed, further input is ignored.
 */
#include "quillet/QLTHttp.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "quillet/MyXMLObject.h"

namespace {

constexpr size_t kMaxChunkLine = 1024;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// A decimal count of digits only; false for anything else or an overflow.
bool parseDecimal(const std::string& text, unsigned long long* out) {
    // Nineteen digits always fit in 64 bits, so no overflow test is needed in the loop.
    if (text.empty() || text.size() > 19) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    *out = v;
    return true;
}

// The chunk size at the start of a chunk line (extensions after ';' ignored).
bool parseChunkSize(const std::string& line, unsigned long long* out) {
    // Fifteen hex digits are 60 bits, which cannot overflow. "1A;x=y" is cut to "1A" and gives 1 *
    // 16 + 10 = 26.
    std::string size = trim(line.substr(0, line.find(';')));
    if (size.empty() || size.size() > 15) return false;
    unsigned long long v = 0;
    for (char c : size) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'a' && c <= 'f')                   ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')                   ? c - 'A' + 10
                                                           : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    *out = v;
    return true;
}

}  // namespace

void QLTHttpResponseReader::feed(const char* data, size_t length) {
    if (length == 0 || state_ == State::Done || state_ == State::Failed) return;
    if (state_ == State::Header) {
        size_t before = pending_.size();
        pending_.append(data, length);
        // The blank line may be split between two pieces, so the search backs up three bytes. If
        // the last piece ended in CR LF CR, the LF that starts this one is still matched.
        size_t from = before >= 3 ? before - 3 : 0;
        size_t end = pending_.find("\r\n\r\n", from);
        if (end == std::string::npos) {
            // Without this limit a peer that never ends its header would make the buffer grow on
            // and on.
            if (pending_.size() > kQLTMaxResponseHeader) state_ = State::Failed;
            return;
        }
        if (end > kQLTMaxResponseHeader) {
            state_ = State::Failed;
            return;
        }
        // Bytes after the blank line already belong to the body or the next header, so they are
        // copied out before pending_ is cut.
        std::string rest = pending_.substr(end + 4);
        pending_.resize(end);
        parseHeader();
        if (state_ == State::Header) {
            // An interim response (1xx): the real one follows.
            pending_.clear();
            feed(rest.data(), rest.size());
            return;
        }
        pending_.clear();
        if (state_ == State::Body) feedBody(rest.data(), rest.size());
        return;
    }
    feedBody(data, length);
}

void QLTHttpResponseReader::parseHeader() {
    headers_.clear();
    size_t lineEnd = pending_.find("\r\n");
    // With no header lines lineEnd is npos, and the whole text is the status line. "HTTP/1.1 200"
    // is the shortest accepted form, at 12 characters, with the space at index 8 and the code at 9
    // to 11.
    std::string statusLine = pending_.substr(0, lineEnd);
    // "HTTP/1.x nnn reason"
    if (statusLine.compare(0, 5, "HTTP/") != 0 || statusLine.size() < 12 || statusLine[8] != ' ' ||
        !std::isdigit(static_cast<unsigned char>(statusLine[9])) ||
        !std::isdigit(static_cast<unsigned char>(statusLine[10])) ||
        !std::isdigit(static_cast<unsigned char>(statusLine[11]))) {
        state_ = State::Failed;
        return;
    }
    status_ = (statusLine[9] - '0') * 100 + (statusLine[10] - '0') * 10 + (statusLine[11] - '0');
    size_t pos = lineEnd == std::string::npos ? pending_.size() : lineEnd + 2;
    bool haveLength = false;
    unsigned long long length = 0;
    bool chunked = false;
    while (pos < pending_.size()) {
        size_t next = pending_.find("\r\n", pos);
        // The header was cut before its blank line, so the last line has no CR LF of its own.
        if (next == std::string::npos) next = pending_.size();
        std::string line = pending_.substr(pos, next - pos);
        pos = next + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            state_ = State::Failed;
            return;
        }
        std::string name = lower(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        // Names are stored in lower case, and a repeated header keeps its last value.
        headers_[name] = value;
        if (name == "content-length") {
            unsigned long long v = 0;
            // A repeated length is accepted only when it agrees with the first.
            if (!parseDecimal(value, &v) || (haveLength && v != length)) {
                state_ = State::Failed;
                return;
            }
            haveLength = true;
            length = v;
        } else if (name == "transfer-encoding") {
            std::string codings = lower(value);
            // Only the last coding decides the framing, so "gzip, chunked" counts as chunked.
            size_t comma = codings.rfind(',');
            chunked = trim(comma == std::string::npos ? codings : codings.substr(comma + 1)) == "chunked";
        }
    }
    // Leaving the state at Header tells feed to parse the following bytes as a new header.
    if (status_ >= 100 && status_ < 200) return;  // stays in Header
    if (status_ == 204 || status_ == 304) {
        framing_ = Framing::None;
        state_ = State::Done;
        return;
    }
    // Chunked goes before a content length, which is then ignored. With neither, the body runs
    // until the connection closes.
    if (chunked) {
        framing_ = Framing::Chunked;
    } else if (haveLength) {
        if (length > maxBody_) {
            state_ = State::Failed;
            return;
        }
        framing_ = Framing::Length;
        remaining_ = length;
    } else {
        framing_ = Framing::Close;
    }
    state_ = State::Body;
    // An empty body would never bring a byte to feedBody, so it has to be finished here.
    if (framing_ == Framing::Length && remaining_ == 0) state_ = State::Done;
}

bool QLTHttpResponseReader::appendBody(const char* data, size_t length) {
    if (body_.size() + length > maxBody_) {
        body_.clear();  // too large: nothing of it is taken
        state_ = State::Failed;
        return false;
    }
    body_.append(data, length);
    return true;
}

void QLTHttpResponseReader::feedBody(const char* data, size_t length) {
    if (length == 0 || state_ != State::Body) return;
    switch (framing_) {
    case Framing::Length: {
        // Takes no more than the announced length, so a piece that runs past the body is cut
        // there.
        size_t take = static_cast<size_t>(std::min<unsigned long long>(remaining_, length));
        if (!appendBody(data, take)) return;
        remaining_ -= take;
        if (remaining_ == 0) state_ = State::Done;  // anything after the body is not ours
        return;
    }
    case Framing::Close: appendBody(data, length); return;
    case Framing::Chunked: feedChunked(data, length); return;
    case Framing::None: return;
    }
}

// Runs the states Size, Data, DataEnd and back to Size, and leaves through Trailer. For "5",
// "hello", an empty line, "0" and an empty line, remaining_ goes to 5, the data brings it to 0,
// the size 0 selects Trailer, and the last empty line ends the body. A piece may stop anywhere, as
// chunk_, remaining_ and pending_ carry the position over to the next call.
void QLTHttpResponseReader::feedChunked(const char* data, size_t length) {
    size_t i = 0;
    while (i < length && state_ == State::Body) {
        if (chunk_ == Chunk::Data) {
            size_t take = static_cast<size_t>(std::min<unsigned long long>(remaining_, length - i));
            if (!appendBody(data + i, take)) return;
            i += take;
            remaining_ -= take;
            if (remaining_ == 0) chunk_ = Chunk::DataEnd;
            continue;
        }
        // Line-based parts: the size line, the CR LF after the data, the trailer.
        const char* lf = static_cast<const char*>(memchr(data + i, '\n', length - i));
        size_t take = lf ? static_cast<size_t>(lf - (data + i)) + 1 : length - i;
        pending_.append(data + i, take);
        i += take;
        if (!lf) {
            // A line still without its LF is bounded here; a finished one is checked below.
            if (pending_.size() > kMaxChunkLine) state_ = State::Failed;
            continue;
        }
        // The collected line ends in LF, so the byte before it must be CR.
        if (pending_.size() < 2 || pending_[pending_.size() - 2] != '\r') {
            state_ = State::Failed;
            return;
        }
        std::string line = pending_.substr(0, pending_.size() - 2);
        pending_.clear();
        if (line.size() > kMaxChunkLine) {
            state_ = State::Failed;
            return;
        }
        switch (chunk_) {
        case Chunk::Size: {
            unsigned long long size = 0;
            // One oversized chunk is refused at once; the sum of smaller ones is checked by
            // appendBody.
            if (!parseChunkSize(line, &size) || size > maxBody_) {
                state_ = State::Failed;
                return;
            }
            remaining_ = size;
            chunk_ = size == 0 ? Chunk::Trailer : Chunk::Data;
            break;
        }
        case Chunk::DataEnd:
            if (!line.empty()) {
                state_ = State::Failed;
                return;
            }
            chunk_ = Chunk::Size;
            break;
        case Chunk::Trailer:
            // Trailer fields are read and dropped until the empty line.
            if (line.empty()) state_ = State::Done;
            break;
        case Chunk::Data: break;
        }
    }
}

void QLTHttpResponseReader::finish() {
    // Closing the connection is a proper end only for this framing. A body with a length or chunks
    // that stops early stays unfinished.
    if (state_ == State::Body && framing_ == Framing::Close) state_ = State::Done;
}

long QLTSocketChannel::readSome(void* buffer, size_t length, QLTDeadline deadline) {
    return QLTSocketReadSome(fd_, buffer, length, deadline);
}

int QLTSocketChannel::writeAll(const void* data, size_t length, QLTDeadline deadline) {
    size_t n = length;
    int r = SocketWrite(fd_, data, &n, deadline);
    return r == kQLTSocketNoErr && n == length ? 0 : r;
}

QLTHttpReply QLTReadHttpReply(QLTByteChannel& channel, const QLTHttpReadTimes& times) {
    QLTHttpReply reply;
    QLTHttpResponseReader reader;
    QLTDeadline start = QLTClock::now();
    QLTDeadline total = start + times.total;
    QLTDeadline firstBody = start + times.firstBody;
    std::string buffer(times.piece ? times.piece : 1024, '\0');
    while (!reader.complete() && !reader.failed()) {
        // Until body data arrives the firstBody limit holds, header included; after that each read
        // gets a fresh idle limit. The total caps both: with 30 s in total and 5 s idle, a read
        // that starts at 28 s must end at 30 s.
        QLTDeadline deadline = reply.bodyBegan ? std::min(total, QLTClock::now() + times.idle) : std::min(total, firstBody);
        long n = channel.readSome(buffer.data(), buffer.size(), deadline);
        if (n <= 0) {
            // Zero is the end of the stream and may complete the reply, while a negative result
            // just stops the loop.
            if (n == 0) reader.finish();
            break;
        }
        reader.feed(buffer.data(), static_cast<size_t>(n));
        if (!reader.body().empty()) reply.bodyBegan = true;
    }
    reply.complete = reader.complete();
    reply.failed = reader.failed();
    reply.status = reader.status();
    reply.body = reader.takeBody();
    return reply;
}

// The order of the headers depends on tls: HOST comes first without it and last with it, where
// CONNECTION: close is added as well. The length counts bytes, not characters.
std::string QLTBuildSoapHttpRequest(const std::string& body, const std::string& action, const std::string& hostHeader,
                                    bool tls) {
    std::string r = "POST /Quillet HTTP/1.1\r\n";
    if (!tls) r += "HOST: " + hostHeader + "\r\n";
    r += "CONTENT-LENGTH: " + std::to_string(body.size()) + "\r\n";
    r += "CONTENT-TYPE: text/xml; charset=\"utf-8\"\r\n";
    r += "SOAPACTION: " + QLTSoapAction(action) + "\r\n";
    if (tls) {
        r += "CONNECTION: close\r\n";
        r += "HOST: " + hostHeader + "\r\n";
    }
    r += "\r\n";
    r += body;
    return r;
}

std::string QLTBuildHttpGet(const std::string& hostHeader, const std::string& path) {
    // The path goes in as given, so it must already be a request target with its leading slash.
    return "GET " + path + " HTTP/1.1\r\nHost: " + hostHeader + "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}
