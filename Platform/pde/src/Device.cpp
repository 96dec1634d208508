#include "pde/Device.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "SessionRecord.h"
#include "common/CFUtilities.h"
#include "common/WakeOnLan.h"
#include "helper/AddressLookup.h"
#include "mib/MIBConnection.h"
#include "mib/SNMPMessage.h"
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

AddrInfo resolve(const std::string& host, const char* service, int family) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), service, &hints, &found) != 0) return nullptr;
    return AddrInfo(found);
}

// One GetResponse to our request, with the reply kept for decoding.
struct Answer {
    std::vector<uint8_t> bytes;
    SnmpMessageInfo info;
};

// Sends a GET of oid to the host and waits for the GetResponse with its id.
// The socket is connected, so datagrams from any other address or port are
// never delivered; other ids and broken datagrams are passed over.
int32_t exchange(const std::string& host, const DeviceSettings& settings, const char* oid,
                 std::atomic<int32_t>* cancelFlag, Answer& answer) {
    if (!oid) return kPDEDeviceBadArgument;
    if (isCancelled(cancelFlag)) return kPDEDeviceCancelled;
    MIBConnection connection;
    if (!connection.requestGenericWithSingleResponse(settings.community, nullptr, oid, randomRequestId()))
        return kPDEDeviceBadArgument;
    const std::vector<uint8_t>& request = connection.msg().data();
    const int64_t requestId = connection.msg().requestIdValue().value_or(-1);

    const AddrInfo address = resolve(host, std::to_string(settings.port).c_str(), AF_UNSPEC);
    if (!address) return kPDEDeviceNoAddress;
    Socket s{socket(address->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (s.fd < 0 || connect(s.fd, address->ai_addr, address->ai_addrlen) != 0) return kPDEDeviceNoAnswer;
    if (send(s.fd, request.data(), request.size(), 0) < 1) return kPDEDeviceNoAnswer;

    const auto deadline = Clock::now() + std::chrono::milliseconds(settings.timeoutMs);
    std::vector<uint8_t> buffer(kMaxDatagram);
    for (;;) {
        if (isCancelled(cancelFlag)) return kPDEDeviceCancelled;
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return kPDEDeviceNoAnswer;
        const auto slice = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(left, kCancelCheck));
        pollfd p{s.fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(slice.count())) <= 0) continue;
        const ssize_t n = recv(s.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n <= 0) continue;  // nothing, or an ICMP error: wait on
        const std::span<const uint8_t> reply(buffer.data(), static_cast<size_t>(n));
        auto info = SNMPMessage::parseMessage(reply);
        if (!info || info->pduType != snmp_tag::kGetResponse || info->requestId != requestId) continue;
        answer.bytes.assign(reply.begin(), reply.end());
        answer.info = std::move(*info);
        return 0;
    }
}

// At most limit bytes of text, ending before a NUL and on a UTF-8 character boundary.
std::string_view cutText(std::string_view text, size_t limit) {
    text = text.substr(0, text.find('\0'));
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
    const std::string_view raw(reinterpret_cast<const char*>(content->data()), content->size());
    const std::string_view text = cutText(raw, kPDEMibBufferSize - 1);
    std::memcpy(buffer, text.data(), text.size());
    static_cast<char*>(buffer)[text.size()] = '\0';
    return 0;
}

// The queue's device address, kept once found: the device calls come many
// times per dialog and from worker threads.
struct AddressCache {
    std::mutex mutex;
    std::optional<std::string> address[3];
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

// The host in IPv4 dotted form, for the echo; empty when it has none.
std::string ipv4Of(const std::string& host) {
    const AddrInfo found = resolve(host, nullptr, AF_INET);
    if (!found) return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    return inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) ? text : std::string();
}

std::string deviceAddress(ZRSession session) {
    return textOf(CopyIPAddressLpdOrBonjour(session, GetConnectionType(session)));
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
    return result;
}

std::string SessionDeviceURI(ZRSession session) {
    PrintSession* print = PrintOf(session);
    if (!print) return {};
    return print->deviceUri.empty() ? schedulerDeviceURI(print->queueName) : print->deviceUri;
}

int32_t MibGet(const std::string& host, const DeviceSettings& settings, int32_t type, const char* oid, void* buffer,
               std::atomic<int32_t>* cancelFlag) {
    if (!buffer || (type != kPDEMibInteger && type != kPDEMibOctetString)) return kPDEDeviceBadArgument;
    Answer answer;
    if (int32_t rc = exchange(host, settings, oid, cancelFlag, answer); rc != 0) return rc;
    return decodeValue(answer, type, buffer);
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

bool IstWakeOnLanEnable(ZRSession session) { return CoreJobTicketValueCompareArgument("WoLEnable", cf::Value::string("True"), session); }

int32_t PDECoreSendMPAndPing(ZRSession session, pde::WaitingWindow*, std::atomic<int32_t>* cancelFlag) {
    for (const char* key : {"DestMainMacAddr", "DestMacAddr"}) {
        cf::Value mac;
        if (PDECustomGetJobTicketPPDDict(session, key, &mac) != 0) continue;
        if (const std::string text = pde::textOf(mac); !text.empty()) SendMagicPacket(nullptr, text.c_str(), nullptr);
    }
    const std::string address = pde::ipv4Of(pde::deviceAddress(session));
    if (address.empty()) return 0;
    const pde::DeviceSettings settings = pde::DeviceSettingsOf(session);
    const auto deadline = pde::Clock::now() + std::chrono::milliseconds(settings.wakeTimeoutMs);
    while (!pde::isCancelled(cancelFlag) && pde::Clock::now() < deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - pde::Clock::now()).count();
        if (sendEchoAndRecvReply(address.c_str(), std::min<int64_t>(left, pde::kEchoSliceMs)) == 1) return 1;
    }
    return 0;
}

int32_t PDECoreSleepReleaseByMIB(ZRSession session, pde::WaitingWindow*, std::atomic<int32_t>* cancelFlag) {
    const std::string address = pde::deviceAddress(session);
    if (address.empty()) return kPDEDeviceNoAddress;
    const pde::DeviceSettings settings = pde::DeviceSettingsOf(session);
    // Any answer wakes it, an error status too.
    pde::Answer answer;
    return pde::exchange(address, settings, settings.sleepReleaseOid.c_str(), cancelFlag, answer);
}

int32_t PDECoreGetMibValue(ZRSession session, int32_t type, const char* oid, void* buffer,
                           std::atomic<int32_t>* cancelFlag, int32_t) {
    if (!session) return kPDEDeviceBadArgument;
    const std::string address = pde::deviceAddress(session);
    if (address.empty()) return kPDEDeviceNoAddress;
    return pde::MibGet(address, pde::DeviceSettingsOf(session), type, oid, buffer, cancelFlag);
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
