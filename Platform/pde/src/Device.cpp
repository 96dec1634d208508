#include "pde/Device.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <unistr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "SessionRecord.h"
#include "common/CFUtilities.h"
#include "common/TextUtil.h"
#include "common/WakeOnLan.h"
#include "dnssd/AddressLookup.h"
#include "snmp/MIBConnection.h"
#include "snmp/SNMPMessage.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

namespace pde {
namespace {

using Clock = std::chrono::steady_clock;

// A cancel is seen at least this often during a wait.
constexpr auto kCancelCheck = std::chrono::milliseconds(20);
// How long one echo of the wake-up is awaited before the next is sent.
constexpr int64_t kEchoSliceMs = 200;
constexpr size_t kMaxDatagram = 65536;
constexpr size_t kMaxCommunity = 255;
constexpr int32_t kMaxTimeoutMs = 60000;
constexpr int32_t kMaxWakeTimeoutMs = 600000;

// Schemes whose host is the device on the network; any other (usb, file,
// serial, ...) names no address.
constexpr std::string_view kNetworkSchemes[] = {"socket", "lpd", "ipp", "ipps", "http", "https", "dnssd"};

bool isCancelled(const std::atomic<int32_t>* flag) { return flag && flag->load() != 0; }

bool isServiceName(std::string_view host) {
    for (std::string_view protocol : {"._tcp", "._udp"}) {
        const size_t at = host.find(protocol);
        if (at == std::string_view::npos) continue;
        const size_t after = at + protocol.size();
        if (after == host.size() || host[after] == '.') return true;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An IPv6 literal's zone as a URI writes it ("fe80::1%25eth0", its own
// characters percent-encoded) in the form getaddrinfo reads ("fe80::1%eth0").
std::string withZoneDecoded(const std::string& host) {
    const size_t at = host.find('%');
    if (host.find(':') == std::string::npos || at == std::string::npos) return host;
    std::string_view zone = std::string_view(host).substr(at + 1);
    if (zone.starts_with("25")) zone.remove_prefix(2);
    std::string decoded = host.substr(0, at + 1);
    for (size_t i = 0; i < zone.size(); ++i) {
        const bool escape = zone[i] == '%' && i + 2 < zone.size() && hexDigit(zone[i + 1]) >= 0 &&
                            hexDigit(zone[i + 2]) >= 0 && (zone[i + 1] != '0' || zone[i + 2] != '0');
        if (!escape) {
            decoded += zone[i];
            continue;
        }
        decoded += static_cast<char>(hexDigit(zone[i + 1]) * 16 + hexDigit(zone[i + 2]));
        i += 2;
    }
    return decoded;
}

std::string textOf(const cf::Value& v) {
    const std::string* s = v.asString();
    return s ? *s : std::string();
}

template <class T>
T numberIn(const cf::Value& dict, const char* key, T fallback, int64_t low, int64_t high) {
    const auto n = CFDictionaryGetValueWithType(dict, key, kZRTypeNumber).asInteger();
    return n && *n >= low && *n <= high ? static_cast<T>(*n) : fallback;
}

uint16_t randomRequestId() {
    uint16_t r = 0;
    if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r))
        r = static_cast<uint16_t>(Clock::now().time_since_epoch().count());
    return r;
}

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) close(fd);
    }
};

struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
using AddrInfo = std::unique_ptr<addrinfo, AddrInfoFree>;

// The addresses of a host, in the order getaddrinfo gives them, ports unset.
using Endpoints = std::vector<sockaddr_storage>;
// A name with more addresses than this is tried with its first ones only.
constexpr size_t kMaxEndpoints = 8;

socklen_t lengthOf(const sockaddr_storage& a) {
    return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

sockaddr_storage withPort(sockaddr_storage a, uint16_t port) {
    if (a.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6*>(&a)->sin6_port = htons(port);
    else reinterpret_cast<sockaddr_in*>(&a)->sin_port = htons(port);
    return a;
}

std::optional<Endpoints> resolveNow(const std::string& host, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    if (host.empty() || host.find('\0') != std::string::npos ||
        getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return std::nullopt;
    const AddrInfo owner(found);
    Endpoints endpoints;
    for (const addrinfo* a = found; a && endpoints.size() < kMaxEndpoints; a = a->ai_next) {
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage e{};
        std::memcpy(&e, a->ai_addr, a->ai_addrlen);
        endpoints.push_back(e);
    }
    if (endpoints.empty()) return std::nullopt;
    return endpoints;
}

// A name lookup. getaddrinfo cannot be stopped and may wait on a silent
// name server for many seconds, so it runs on a worker of its own; callers
// wait for it only as long as their time-out and cancel flag let them, and
// the worker leaves its result here for the next caller.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<Endpoints> endpoints;  // none: the name does not resolve

    bool failed() {
        std::lock_guard lock(mutex);
        return done && !endpoints;
    }
};

std::shared_ptr<Lookup> startLookup(const std::string& host) {
    auto lookup = std::make_shared<Lookup>();
    // A numeric address needs no name server.
    if (auto numeric = resolveNow(host, AI_NUMERICHOST)) {
        lookup->endpoints = std::move(numeric);
        lookup->done = true;
        return lookup;
    }
    auto work = [lookup, host] {
        auto endpoints = resolveNow(host, 0);
        std::lock_guard lock(lookup->mutex);
        lookup->endpoints = std::move(endpoints);
        lookup->done = true;
        lookup->finished.notify_all();
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        lookup->done = true;  // no thread to be had: no address this time, a new lookup at the next call
    }
    return lookup;
}

// 0 and the addresses once the lookup is done; the no-address code when the
// name does not resolve, the cancel code when the flag is set, the no-answer
// code when the deadline passes first.
int32_t awaitLookup(Lookup& lookup, Clock::time_point deadline, const std::atomic<int32_t>* cancelFlag,
                    Endpoints* out) {
    std::unique_lock lock(lookup.mutex);
    for (;;) {
        if (lookup.done) {
            if (!lookup.endpoints) return kPDEDeviceNoAddress;
            *out = *lookup.endpoints;
            return 0;
        }
        if (isCancelled(cancelFlag)) return kPDEDeviceCancelled;
        const auto now = Clock::now();
        if (now >= deadline) return kPDEDeviceNoAnswer;
        lookup.finished.wait_for(lock, std::min<Clock::duration>(deadline - now, kCancelCheck));
    }
}

// One GetResponse to our request, with the reply kept for decoding.
struct Answer {
    std::vector<uint8_t> bytes;
    SnmpMessageInfo info;
};

// A GetRequest for one OID, encoded.
struct Request {
    std::vector<uint8_t> bytes;
    int64_t id = -1;
};

std::optional<Request> getRequest(const DeviceSettings& settings, const char* oid) {
    MIBConnection connection;
    if (!oid || !connection.requestGenericWithSingleResponse(settings.community, nullptr, oid, randomRequestId()))
        return std::nullopt;
    return Request{connection.msg().data(), connection.msg().requestIdValue().value_or(-1)};
}

// One of the device's addresses as the request is tried there.
struct Attempt {
    Socket socket;
    bool failed = false;  // no socket, no send, or an ICMP error came back
};

bool sendTo(Attempt& attempt, const sockaddr_storage& address, const std::vector<uint8_t>& request) {
    attempt.socket.fd = socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    attempt.failed = attempt.socket.fd < 0 ||
                     connect(attempt.socket.fd, reinterpret_cast<const sockaddr*>(&address), lengthOf(address)) != 0 ||
                     send(attempt.socket.fd, request.data(), request.size(), 0) < 1;
    return !attempt.failed;
}

// Sends a GET of oid to the device's addresses and waits for the
// GetResponse with its id until the deadline. The addresses are tried in
// order: the next gets the request when the ones before have failed or
// when its share of the time-out has come, and an answer from any counts.
// Each socket is connected, so datagrams from any other address or port are
// never delivered; other ids and broken datagrams are passed over.
int32_t exchange(const Endpoints& endpoints, const DeviceSettings& settings, const Request& get,
                 Clock::time_point deadline, std::atomic<int32_t>* cancelFlag, Answer& answer) {
    if (isCancelled(cancelFlag)) return kPDEDeviceCancelled;
    if (endpoints.empty()) return kPDEDeviceNoAddress;
    const std::vector<uint8_t>& request = get.bytes;
    const int64_t requestId = get.id;

    const auto share = std::chrono::milliseconds(settings.timeoutMs) / static_cast<int64_t>(endpoints.size());
    std::vector<Attempt> attempts(endpoints.size());
    size_t started = 0;
    auto nextStart = Clock::now();
    std::vector<uint8_t> buffer(kMaxDatagram);
    for (;;) {
        if (isCancelled(cancelFlag)) return kPDEDeviceCancelled;
        const auto now = Clock::now();
        if (now >= deadline) return kPDEDeviceNoAnswer;
        const bool allFailed = std::all_of(attempts.begin(), attempts.begin() + static_cast<long>(started),
                                           [](const Attempt& a) { return a.failed; });
        if (started < endpoints.size() && (now >= nextStart || allFailed)) {
            sendTo(attempts[started], withPort(endpoints[started], settings.port), request);
            ++started;
            nextStart = now + share;
            continue;
        }
        auto wait = std::min<Clock::duration>(deadline - now, kCancelCheck);
        if (started < endpoints.size()) wait = std::min<Clock::duration>(wait, nextStart - now);
        std::vector<pollfd> polled;
        for (size_t i = 0; i < started; ++i)
            if (attempts[i].socket.fd >= 0) polled.push_back({attempts[i].socket.fd, POLLIN, 0});
        const int slice = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
        if (poll(polled.data(), polled.size(), slice) <= 0) continue;
        for (const pollfd& p : polled) {
            if (!(p.revents & (POLLIN | POLLERR))) continue;
            const ssize_t n = recv(p.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // An ICMP error: nobody there. The socket is still heard, and the next address is tried.
                for (Attempt& a : attempts)
                    if (a.socket.fd == p.fd) a.failed = true;
                continue;
            }
            if (n <= 0) continue;
            const std::span<const uint8_t> reply(buffer.data(), static_cast<size_t>(n));
            auto info = SNMPMessage::parseMessage(reply);
            if (!info || info->pduType != snmp_tag::kGetResponse || info->requestId != requestId) continue;
            answer.bytes.assign(reply.begin(), reply.end());
            answer.info = std::move(*info);
            return 0;
        }
    }
}

// The text before the first NUL, each byte that begins no valid UTF-8
// sequence replaced by U+FFFD: devices send Latin-1 and worse, and callers
// are promised UTF-8.
std::string validText(std::string_view raw) {
    raw = raw.substr(0, raw.find('\0'));
    const auto* bytes = reinterpret_cast<const uint8_t*>(raw.data());
    std::string text;
    for (size_t at = 0; at < raw.size();) {
        ucs4_t c;
        const int n = u8_mbtoucr(&c, bytes + at, raw.size() - at);
        if (n > 0) {
            text.append(raw.substr(at, static_cast<size_t>(n)));
            at += static_cast<size_t>(n);
        } else {
            text += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return text;
}

// At most limit bytes of valid UTF-8, ending on a character boundary.
std::string_view cutText(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

int32_t decodeValue(const Answer& answer, int32_t type, void* buffer) {
    if (answer.info.errorStatus != 0 || answer.info.varbinds.empty()) return kPDEMibErrorStatus;
    const size_t at = answer.info.varbinds.front().valueTypeIndex;
    const uint8_t tag = answer.bytes[at];
    const auto content = SNMPMessage::extractValueDataFromMessage(answer.bytes, at);
    if (!content) return kPDEMibWrongType;
    if (type == kPDEMibInteger) {
        const auto value = tag == snmp_tag::kInteger ? SNMPMessage::decodeInteger(*content) : std::nullopt;
        if (!value || *value < INT32_MIN || *value > INT32_MAX) return kPDEMibWrongType;
        const int32_t v = static_cast<int32_t>(*value);
        std::memcpy(buffer, &v, sizeof v);
        return 0;
    }
    if (tag != snmp_tag::kOctetString) return kPDEMibWrongType;
    const std::string valid = validText(std::string_view(reinterpret_cast<const char*>(content->data()), content->size()));
    const std::string_view text = cutText(valid, kPDEMibBufferSize - 1);
    std::memcpy(buffer, text.data(), text.size());
    static_cast<char*>(buffer)[text.size()] = '\0';
    return 0;
}

// The queue's device address, kept once found: the device calls come many
// times per dialog and from worker threads.
struct AddressCache {
    std::mutex mutex;
    std::string schedulerURI;
    std::optional<std::string> address[3];
    // The lookup of the device's name: one per session, again only after it failed.
    std::string lookedUp;
    std::shared_ptr<Lookup> lookup;
};

AddressCache& cacheOf(PrintSession* print) {
    static std::mutex guard;
    std::lock_guard lock(guard);
    if (!print->deviceCache) print->deviceCache = std::make_shared<AddressCache>();
    return *static_cast<AddressCache*>(print->deviceCache.get());
}

// The device URI the scheduler keeps for the queue; empty without one.
std::string schedulerDeviceURI(const std::string& queue) {
    if (!IsSafeFileName(queue)) return {};
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                         queue.c_str()) < HTTP_URI_STATUS_OK)
        return {};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "device-uri");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string found;
    if (ipp_attribute_t* a = response ? ippFindAttribute(response, "device-uri", IPP_TAG_URI) : nullptr)
        if (const char* text = ippGetString(a, 0, nullptr)) found = text;
    ippDelete(response);
    return found;
}

std::string deviceAddress(ZRSession session) {
    return textOf(CopyIPAddressLpdOrBonjour(session, GetConnectionType(session)));
}

// The lookup of the device's name, made once for the session (again only
// after it failed); null when the queue gives no address.
std::shared_ptr<Lookup> sessionLookup(ZRSession session) {
    const std::string host = deviceAddress(session);
    if (host.empty()) return nullptr;
    AddressCache& cache = cacheOf(PrintOf(session));
    std::lock_guard lock(cache.mutex);
    if (!cache.lookup || cache.lookedUp != host || cache.lookup->failed()) {
        cache.lookup = startLookup(host);
        cache.lookedUp = host;
    }
    return cache.lookup;
}

Clock::time_point deadlineAfter(int32_t ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// The types a caller may ask a value as.
bool isValueType(int32_t type) { return type == kPDEMibInteger || type == kPDEMibOctetString; }
// Any answer, an error status too, not decoded: the sleep release.
constexpr int32_t kAnyAnswer = 0;

// One GET of oid from the looked-up addresses, the lookup and the read
// within the one time-out: 0 with the value, or a code of Device.h.
int32_t getValue(const std::shared_ptr<Lookup>& lookup, const DeviceSettings& settings, int32_t type,
                 const char* oid, void* buffer, std::atomic<int32_t>* cancelFlag) {
    const auto get = getRequest(settings, oid);
    if (!buffer || !get) return kPDEDeviceBadArgument;
    if (!lookup) return kPDEDeviceNoAddress;
    const auto deadline = deadlineAfter(settings.timeoutMs);
    Endpoints endpoints;
    if (int32_t rc = awaitLookup(*lookup, deadline, cancelFlag, &endpoints); rc != 0) return rc;
    Answer answer;
    if (int32_t rc = exchange(endpoints, settings, *get, deadline, cancelFlag, answer); rc != 0) return rc;
    return type == kAnyAnswer ? 0 : decodeValue(answer, type, buffer);
}

// The first IPv4 address in dotted form, for the echo; empty when there is none.
std::string ipv4Of(const Endpoints& endpoints) {
    for (const sockaddr_storage& e : endpoints) {
        if (e.ss_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(&e);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return text;
    }
    return {};
}

}  // namespace

DeviceSettings DeviceSettingsFrom(const cf::Value& pdePlist) {
    DeviceSettings s;
    const cf::Value d = CFDictionaryGetValueWithType(pdePlist, "Device", kZRTypeDictionary);
    if (!d) return s;
    const std::string community = textOf(CFDictionaryGetValueWithType(d, "SNMPCommunity", kZRTypeString));
    if (!community.empty() && community.size() <= kMaxCommunity) s.community = community;
    s.port = numberIn<uint16_t>(d, "SNMPPort", s.port, 1, 65535);
    s.timeoutMs = numberIn<int32_t>(d, "SNMPTimeout", s.timeoutMs, 1, kMaxTimeoutMs);
    s.wakeTimeoutMs = numberIn<int32_t>(d, "WakeTimeout", s.wakeTimeoutMs, 1, kMaxWakeTimeoutMs);
    if (auto oid = textOf(CFDictionaryGetValueWithType(d, "ModelOID", kZRTypeString)); !oid.empty()) s.modelOid = oid;
    if (auto oid = textOf(CFDictionaryGetValueWithType(d, "SleepReleaseOID", kZRTypeString)); !oid.empty())
        s.sleepReleaseOid = oid;
    const cf::Value names = CFDictionaryGetValueWithType(d, "ModelNames", kZRTypeArray);
    for (size_t i = 0; i < names.count(); ++i)
        if (auto name = textOf(names.at(i)); !name.empty()) s.modelNames.push_back(name);
    return s;
}

DeviceSettings DeviceSettingsOf(ZRSession session) {
    PrintSession* print = PrintOf(session);
    if (!print) return {};
    return DeviceSettingsFrom(
        MyPListCreateDictionaryFromPath(ProductFilePath(print->paths.pdePlistDir, print->productName, ".plist")));
}

DeviceURIHost DeviceHostFromURI(const std::string& uri) {
    char scheme[HTTP_MAX_URI], user[HTTP_MAX_URI], host[HTTP_MAX_URI], resource[HTTP_MAX_URI];
    int port = 0;
    if (uri.empty() || uri.find('\0') != std::string::npos ||
        httpSeparateURI(HTTP_URI_CODING_NONE, uri.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                        &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return {};
    const std::string_view schemeText(scheme);
    if (std::find(std::begin(kNetworkSchemes), std::end(kNetworkSchemes), schemeText) == std::end(kNetworkSchemes) ||
        !host[0])
        return {};
    DeviceURIHost result;
    result.host = host;
    result.connectionType =
        schemeText == "dnssd" || isServiceName(result.host) ? kPDEConnectionBonjour : kPDEConnectionHost;
    if (result.connectionType == kPDEConnectionHost) result.host = withZoneDecoded(result.host);
    return result;
}

std::string SessionDeviceURI(ZRSession session) {
    PrintSession* print = PrintOf(session);
    if (!print) return {};
    if (!print->deviceUri.empty()) return print->deviceUri;
    AddressCache& cache = cacheOf(print);
    {
        std::lock_guard lock(cache.mutex);
        if (!cache.schedulerURI.empty()) return cache.schedulerURI;
    }
    const std::string uri = schedulerDeviceURI(print->queueName);
    std::lock_guard lock(cache.mutex);
    cache.schedulerURI = uri;
    return uri;
}

int32_t MibGet(const std::string& host, const DeviceSettings& settings, int32_t type, const char* oid, void* buffer,
               std::atomic<int32_t>* cancelFlag) {
    if (!isValueType(type)) return kPDEDeviceBadArgument;
    return getValue(startLookup(host), settings, type, oid, buffer, cancelFlag);
}

}  // namespace pde

int32_t GetConnectionType(ZRSession session) {
    return pde::DeviceHostFromURI(pde::SessionDeviceURI(session)).connectionType;
}

cf::Value CopyIPAddressLpdOrBonjour(ZRSession session, int32_t connectionType) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!print || connectionType <= kPDEConnectionNone || connectionType > kPDEConnectionBonjour) return {};
    pde::AddressCache& cache = pde::cacheOf(print);
    {
        std::lock_guard lock(cache.mutex);
        if (cache.address[connectionType]) return cf::Value::string(*cache.address[connectionType]);
    }
    const pde::DeviceURIHost device = pde::DeviceHostFromURI(pde::SessionDeviceURI(session));
    if (device.connectionType != connectionType) return {};
    std::optional<std::string> address = device.host;
    if (connectionType == kPDEConnectionBonjour) address = pdeGetIpAddress_XPC(device.host);
    if (!address || address->empty()) return {};
    std::lock_guard lock(cache.mutex);
    cache.address[connectionType] = *address;
    return cf::Value::string(*address);
}

bool PDECoreCheckIPAddress(ZRSession session) { return !pde::deviceAddress(session).empty(); }

bool IstWakeOnLanEnable(ZRSession session) {
    cf::Value value;
    if (PDECustomGetJobTicketPPDDict(session, "WoLEnable", &value) != 0) return false;
    if (auto on = value.asBoolean()) return *on;
    // The filter's reading of the same option.
    const std::string* text = value.asString();
    return text && bIsTrueValue(text->c_str());
}

int32_t PDECoreSendMPAndPing(ZRSession session, pde::WaitingWindow*, std::atomic<int32_t>* cancelFlag) {
    for (const char* key : {"DestMainMacAddr", "DestMacAddr"}) {
        cf::Value given;
        if (PDECustomGetJobTicketPPDDict(session, key, &given) != 0) continue;
        const std::string mac = ZRCanonicalMacAddress(pde::textOf(given).c_str());
        if (!mac.empty()) SendMagicPacket(nullptr, mac.c_str(), nullptr);
    }
    const pde::DeviceSettings settings = pde::DeviceSettingsOf(session);
    const auto deadline = pde::deadlineAfter(settings.wakeTimeoutMs);
    const auto lookup = pde::sessionLookup(session);
    pde::Endpoints endpoints;
    if (!lookup || pde::awaitLookup(*lookup, deadline, cancelFlag, &endpoints) != 0) return 0;
    const std::string address = pde::ipv4Of(endpoints);
    if (address.empty()) return 0;
    while (!pde::isCancelled(cancelFlag) && pde::Clock::now() < deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - pde::Clock::now()).count();
        if (sendEchoAndRecvReply(address.c_str(), std::min<int64_t>(left, pde::kEchoSliceMs)) == 1) return 1;
    }
    return 0;
}

int32_t PDECoreSleepReleaseByMIB(ZRSession session, pde::WaitingWindow*, std::atomic<int32_t>* cancelFlag) {
    if (!session) return kPDEDeviceBadArgument;
    const pde::DeviceSettings settings = pde::DeviceSettingsOf(session);
    // Any answer wakes it, an error status too: the value is not decoded.
    char ignored[kPDEMibBufferSize];
    return pde::getValue(pde::sessionLookup(session), settings, pde::kAnyAnswer, settings.sleepReleaseOid.c_str(),
                         ignored, cancelFlag);
}

int32_t PDECoreGetMibValue(ZRSession session, int32_t type, const char* oid, void* buffer,
                           std::atomic<int32_t>* cancelFlag, int32_t) {
    if (!session || !pde::isValueType(type)) return kPDEDeviceBadArgument;
    return pde::getValue(pde::sessionLookup(session), pde::DeviceSettingsOf(session), type, oid, buffer, cancelFlag);
}

bool PDECoreCheckMibPrinterModel(ZRSession session, std::atomic<int32_t>* cancelFlag) {
    const pde::DeviceSettings settings = pde::DeviceSettingsOf(session);
    std::vector<std::string> names = settings.modelNames;
    if (names.empty()) names.push_back(pde::textOf(PDECoreGetPPDProductNameArgument(session)));
    char text[kPDEMibBufferSize] = {};
    if (PDECoreGetMibValue(session, kPDEMibOctetString, settings.modelOid.c_str(), text, cancelFlag, 0) != 0)
        return false;
    const std::string_view model(text);
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        if (name.empty() || name.size() > model.size()) return false;
        for (size_t i = 0; i + name.size() <= model.size(); ++i)
            if (strncasecmp(model.data() + i, name.c_str(), name.size()) == 0) return true;
        return false;
    });
}
