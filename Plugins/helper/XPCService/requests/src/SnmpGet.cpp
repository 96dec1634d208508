/*
 * Runs one SNMP GET over UDP for a request string and words the outcome as a "TRUE:" or "FALSE"
 * reply. The string is split into optional fields and arguments; the cancel file must exist and
 * the process-wide flag must be set before the message is built. PdeSnmpGet encodes the message,
 * sends it once and passes the socket to awaitAnswer, which waits in short slices so that a change
 * of gCancelFlag is noticed. A matching answer goes to decodeAnswer, which fills the result or
 * gives a negative code. Concurrent requests share the atomics, so a cancel flag set by one also
 * ends the others.
 */
#include "SnmpGet.h"

#include <netdb.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <thread>

#include "CancelWatch.h"
#include "helper/RequestText.h"
#include "common/TextUtil.h"
#include "helper/ServiceRequests.h"
#include "snmp/MIBConnection.h"

std::atomic<int64_t> gSnmpTimeout{250};
std::atomic<int> gSnmpRetries{3};
std::atomic<int> gCancelFlag{0};

namespace {

using Clock = std::chrono::steady_clock;

// Arguments past this number are dropped by the split.
constexpr size_t kMaxArguments = 512;
// Zero-based places in the argument list; argumentAt gives an empty view where the list is too
// short.
constexpr size_t kCommunityArgument = 3;
constexpr size_t kHostArgument = 6;
constexpr size_t kOidArgument = 7;
// recv cuts a longer datagram to this size, so the parser then sees a truncated message.
constexpr size_t kMaxDatagram = 2000;
// How often a wait looks at the cancel flag, as often as the poller sets it.
constexpr Clock::duration kCancelCheck = std::chrono::milliseconds(20);
constexpr int kWantText = 4;
constexpr size_t kMacTextDigits = 12;

struct Socket {
    int fd = -1;
    // Closes the descriptor on each return path of PdeSnmpGet, a failed connect or send included;
    // -1 means there is none.
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

struct AddrInfoFree {
    void operator()(addrinfo* a) const { ::freeaddrinfo(a); }
};

bool cancelled() { return gCancelFlag.load() != 0; }

// The id is cut to 16 bits, 0 to 65535. If the system gives no random bytes, the clock supplies
// them, so a request still gets an id that varies.
uint16_t randomRequestId() {
    uint32_t r = 0;
    if (::getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r))
        r = static_cast<uint32_t>(Clock::now().time_since_epoch().count());
    return static_cast<uint16_t>(r);
}

std::string_view argumentAt(const std::vector<std::string>& arguments, size_t i) {
    return i < arguments.size() ? std::string_view(arguments[i]) : std::string_view();
}

std::string trimmed(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(kSpace) - first + 1));
}

// The next slice of a wait: up to the deadline, at most kCancelCheck, never negative.
Clock::duration until(Clock::time_point deadline) {
    // A deadline 50 ms away gives 20 ms, one 5 ms away gives 5 ms, and a past one gives 0.
    return std::clamp<Clock::duration>(deadline - Clock::now(), Clock::duration::zero(), kCancelCheck);
}

void sleepUntil(Clock::time_point deadline) {
    while (!cancelled() && Clock::now() < deadline) std::this_thread::sleep_for(until(deadline));
}

// At most kSnmpResultTextMax bytes, ending at a NUL and on a character boundary.
std::string resultText(std::string_view text) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    if (text.size() > kSnmpResultTextMax) {
        // text[n] is the first byte cut off. While it is a UTF-8 continuation byte the cut would
        // split a character, so n moves back: a two-byte character at 254 and 255 is dropped whole
        // and 254 bytes remain.
        size_t n = kSnmpResultTextMax;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        text = text.substr(0, n);
    }
    return std::string(text);
}

// The first twelve characters as six pairs: "00:11:22:AA:BB:CC".
std::string macText(std::string_view t) {
    // Twelve digits, five colons and the NUL make 18. The caller must pass at least twelve
    // characters, as t is indexed without a check.
    char out[18];
    std::snprintf(out, sizeof out, "%c%c:%c%c:%c%c:%c%c:%c%c:%c%c", t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8],
                  t[9], t[10], t[11]);
    return out;
}

// Uses the first varbind alone. result.type is set before the switch, so callers must look at the
// return code first; 0 means the result can be used.
int decodeAnswer(std::span<const uint8_t> reply, const SnmpMessageInfo& info, SnmpResult& result, int wantedType,
                 int rtnCharFlag) {
    if (info.errorStatus != 0 || info.varbinds.empty()) return kSnmpBadValue;
    int type = snmp_type::kOther;
    const auto text = SNMPMessage::extractValueStringFromMessage(reply, info.varbinds.front().valueTypeIndex, type,
                                                                 rtnCharFlag);
    result.type = type;
    switch (type) {
    case snmp_type::kInteger:
        result.integer = text ? static_cast<int32_t>(std::strtol(text->c_str(), nullptr, 10)) : 0;
        return 0;
    case snmp_type::kText:
        // With the flag set, a text of fewer than twelve characters leaves the result empty but
        // still answers 0.
        if (text && rtnCharFlag == 0)
            result.text = resultText(*text);
        else if (text && text->size() >= kMacTextDigits)
            result.text = macText(*text);
        return 0;
    case snmp_type::kOther:
        // A value of another kind, such as time ticks, becomes an empty text for a caller that
        // asked for text (4) and an error for the rest.
        if (wantedType != kWantText) return kSnmpNotText;
        result.type = snmp_type::kText;
        return 0;
    case snmp_type::kObjectId:
        if (text) result.text = resultText(*text);
        return 0;
    default:
        return kSnmpBadValue;
    }
}

// Waits for the GetResponse that carries our request id; every other datagram
// is skipped. The socket is connected, so only the destination reaches it.
int awaitAnswer(int fd, int64_t requestId, Clock::time_point deadline, SnmpResult& result, int wantedType,
                int rtnCharFlag) {
    std::vector<uint8_t> buffer(kMaxDatagram);
    for (;;) {
        // The cancel is checked before the deadline, so it wins when both hold.
        if (cancelled()) return kSnmpCancelled;
        if (Clock::now() >= deadline) return kSnmpNoAnswer;
        pollfd p{fd, POLLIN, 0};
        // Rounding up matters: a rest below 1 ms would become a poll time of 0 and the loop would
        // spin until the deadline.
        const auto slice = std::chrono::ceil<std::chrono::milliseconds>(until(deadline));
        // A timed-out slice and a failed or interrupted poll both go back to the two checks above.
        if (::poll(&p, 1, static_cast<int>(slice.count())) <= 0) continue;
        // Empties the queue without blocking, so a run of foreign datagrams costs no new poll, and
        // looks at the cancel flag before each one.
        for (;;) {
            if (cancelled()) return kSnmpCancelled;
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;  // drained, or an ICMP error: wait on
            const std::span<const uint8_t> reply(buffer.data(), static_cast<size_t>(n));
            const auto info = SNMPMessage::parseMessage(reply);
            // Ids are compared as numbers, so an agent may encode the same id with more bytes.
            if (info && info->pduType == snmp_tag::kGetResponse && info->requestId == requestId)
                return decodeAnswer(reply, *info, result, wantedType, rtnCharFlag);
        }
    }
}

}  // namespace

SnmpRequest ParseSnmpRequest(std::string_view argument) {
    // The argument count in fields[0] is not read; the ":arg:" markers decide how many arguments
    // there are.
    const MarkedFields f = SplitMarkedFields(argument, {":argCount:", ":iType:", ":cancelFlag:", ":CancelFileName:",
                                                        ":gSnmpTimeout:", ":gSnmpRetries:", ":rtnCharFlag:"});
    SnmpRequest r;
    r.valueType = f.fields[1];
    r.cancelFlag = f.fields[2];
    r.cancelFile = f.fields[3];
    r.timeout = f.fields[4];
    r.retries = f.fields[5];
    r.hexFlag = f.fields[6];
    if (f.rest) r.arguments = SplitTerminated(*f.rest, ":arg:", kMaxArguments);
    return r;
}

int64_t SnmpRequestTimeout(const std::optional<std::string>& field) {
    // An absent field counts as 0 and takes the default. "700" gives 700 and "86400000" is cut to
    // 10000.
    const int t = field ? str2num(field->c_str()) : 0;
    return t > 0 ? std::min<int64_t>(t, kSnmpTimeoutMaxMs) : gSnmpTimeout.load();
}

int PdeSnmpGet(const std::vector<std::string>& arguments, SnmpResult& result, int wantedType, int rtnCharFlag,
               int64_t timeoutMs) {
    const std::string host = trimmed(argumentAt(arguments, kHostArgument));
    std::vector<uint8_t> request;
    int64_t requestId = 0;
    {
        // The block copies out the bytes and the id, so the connection object is gone before the
        // network wait starts.
        MIBConnection connection;
        if (cancelled()) return kSnmpCancelled;
        if (!connection.requestGenericWithSingleResponse(argumentAt(arguments, kCommunityArgument), nullptr,
                                                         argumentAt(arguments, kOidArgument), randomRequestId()))
            return kSnmpNoAnswer;
        request = connection.msg().data();
        requestId = connection.msg().requestIdValue().value_or(0);
    }

    addrinfo hints{};
    // Either address family is taken, but AI_NUMERICHOST rules out a name lookup, which could
    // block beyond the time-out: "localhost" fails here.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), "161", &hints, &found) != 0 || !found) return kSnmpNoAnswer;
    const std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);

    // Bounded again because timeoutMs is a plain parameter; a negative value becomes 0.
    const auto timeout = std::chrono::milliseconds(std::clamp<int64_t>(timeoutMs, 0, kSnmpTimeoutMaxMs));
    Socket s{::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (s.fd < 0 || ::connect(s.fd, found->ai_addr, found->ai_addrlen) != 0 ||
        ::send(s.fd, request.data(), request.size(), 0) < 1) {
        // A failed send takes as long as a silent device. A cancel shortens the sleep, but the
        // code stays kSnmpNoAnswer.
        sleepUntil(Clock::now() + timeout);
        return kSnmpNoAnswer;
    }
    return awaitAnswer(s.fd, requestId, Clock::now() + timeout, result, wantedType, rtnCharFlag);
}

std::string ZRServicePdeSnmpGet(const std::string& argument) {
    return ReplyOrFalse([&] {
        const SnmpRequest r = ParseSnmpRequest(argument);
        // Without a cancel file the reply is a bare "FALSE" with no exit value, and the shared
        // settings are still untouched.
        if (!r.cancelFile || !CreateCancelFile(*r.cancelFile)) return std::string("FALSE");
        if (int n = r.retries ? str2num(r.retries->c_str()) : 0; n > 0) gSnmpRetries = n;
        const int rtnCharFlag = r.hexFlag ? str2num(r.hexFlag->c_str()) : 0;
        // The request's own flag first, then the poller: a cancel it sees is not overwritten.
        if (r.cancelFlag && *r.cancelFlag != "NULL") {
            // "0" clears a flag left by an earlier cancel, while "NULL" or an absent field keeps
            // it and starts no poller.
            gCancelFlag = str2num(r.cancelFlag->c_str());
            StartCancelWatch(*r.cancelFile);
        }
        SnmpResult result;
        const int wantedType = r.valueType ? str2num(r.valueType->c_str()) : 0;
        const int rc = PdeSnmpGet(r.arguments, result, wantedType, rtnCharFlag, SnmpRequestTimeout(r.timeout));
        if (rc != 0) return "FALSE:rtn_ExitValue=" + std::to_string(rc);
        if (result.type == snmp_type::kInteger) return "TRUE:uResult.integer=" + std::to_string(result.integer);
        // Text and object ids share this form; decodeAnswer lets no other type through with 0.
        return "TRUE:uResult.string=" + result.text;
    });
}
