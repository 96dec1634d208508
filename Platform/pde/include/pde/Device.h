// The device behind the queue: its address, SNMP reads, wake-up.
//
// The address comes from the queue's device URI: the host of socket://,
// lpd://, ipp://, ipps://, http://, https:// (and any other scheme with a
// host), or, for dnssd:// and host names that are DNS-SD service names
// ("Name._ipp._tcp.local."), the address Avahi resolves for that service.
// A URI without a host gives no address. An IPv6 literal's zone is taken as
// RFC 6874 writes it ("[fe80::1%25eth0]").
//
// The settings come from the product's PDE property list, dictionary
// "Device" (each key optional, pde::DeviceSettings gives the defaults):
//   SNMPCommunity (string), SNMPPort (integer), SNMPTimeout (ms),
//   ModelOID (string) and ModelNames (array of strings): the device is a
//   supported model when the text at ModelOID holds one of the names (or,
//   without names, the product name), without regard to case,
//   SleepReleaseOID (string): the value read to wake the device from sleep,
//   WakeTimeout (ms): how long the echo after the magic packet is awaited.
// The magic packet goes to the MAC addresses of the job's `DestMainMacAddr`
// and `DestMacAddr` (ticket value, else the PPD's default; "00:11:22:aa:bb:cc"
// or "00-11-22-AA-BB-CC", any other text sends nothing), when `WoLEnable`
// reads true as the filter reads it ("True", "true" or "TRUE" first).
//
// A host name is looked up once per print session, on a worker thread, so a
// name server that never answers holds no call past its time-out or its
// cancel flag (a failed lookup is made again at the next call). A read tries
// every address the name has, in order: the next when the ones before
// failed or their share of the time-out is over; the first answer counts.
//
// Every call that waits takes the caller's cancel flag: a non-zero value
// ends the wait within 50 ms. Every wait, the lookup's included, is bounded
// by the settings.
// These functions may be called from a worker thread while the dialog's
// thread runs the waiting window; they read the session but change nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "pde/Session.h"

namespace pde {
class WaitingWindow;
}

// Result codes of the device calls.
constexpr int32_t kPDEDeviceNoAnswer = -9780;    // the device did not answer in time (lost)
constexpr int32_t kPDEDeviceNoAddress = -30870;  // the queue gives no device address (lost)
constexpr int32_t kPDEMibErrorStatus = -30871;   // the agent answered with an error status (no such value)
constexpr int32_t kPDEMibWrongType = -30872;     // the value is not of the type asked for
constexpr int32_t kPDEDeviceCancelled = -128;    // the cancel flag was set
constexpr int32_t kPDEDeviceBadArgument = -50;   // no session, buffer, or a type or OID that cannot be asked

// ASN.1 types a value can be asked as.
constexpr int32_t kPDEMibInteger = 2;
constexpr int32_t kPDEMibOctetString = 4;

// The size of the buffer PDECoreGetMibValue fills.
constexpr size_t kPDEMibBufferSize = 256;

// How the queue reaches its device.
constexpr int32_t kPDEConnectionNone = 0;     // no device URI, or one without a host
constexpr int32_t kPDEConnectionHost = 1;     // a host name or address in the URI (LPD, socket, IPP, ...)
constexpr int32_t kPDEConnectionBonjour = 2;  // a DNS-SD service name

// Whether the device is woken by a magic packet (`WoLEnable`, read as above).
bool IstWakeOnLanEnable(ZRSession session);

// Sends the magic packet to each MAC address and then pings the device until
// it answers, the wake time-out passes or the cancel flag is set: 1 when it
// answered, else 0. window may be null (it is not changed).
int32_t PDECoreSendMPAndPing(ZRSession session, pde::WaitingWindow* window, std::atomic<int32_t>* cancelFlag);

// Wakes the device from sleep by reading its SleepReleaseOID value: 0 when
// it answered, else a code above.
int32_t PDECoreSleepReleaseByMIB(ZRSession session, pde::WaitingWindow* window, std::atomic<int32_t>* cancelFlag);

// Reads one value by SNMPv1 GET. type 2: a 32-bit integer at the buffer's
// start; type 4: a NUL-terminated UTF-8 text (cut before a NUL the value
// holds; each byte of it that is not UTF-8 becomes U+FFFD), cut at a
// character boundary to fit the buffer (kPDEMibBufferSize bytes). 0, or a
// code above. Only a
// GetResponse from the device's address and port with the request's id is
// taken. flags: 0.
int32_t PDECoreGetMibValue(ZRSession session, int32_t type, const char* oid, void* buffer,
                           std::atomic<int32_t>* cancelFlag, int32_t flags);

// Whether the queue gives a device address (a DNS-SD name must resolve).
bool PDECoreCheckIPAddress(ZRSession session);

// Whether the device answers as a supported model (see "ModelOID" above).
bool PDECoreCheckMibPrinterModel(ZRSession session, std::atomic<int32_t>* cancelFlag);

// The kind of the queue's device address: one of kPDEConnection....
int32_t GetConnectionType(ZRSession session);

// The device's address text for that kind (a host name or numeric address;
// a resolved address for Bonjour), or null.
cf::Value CopyIPAddressLpdOrBonjour(ZRSession session, int32_t connectionType);

namespace pde {

// The device's settings, with their defaults.
struct DeviceSettings {
    std::string community = "public";
    uint16_t port = 161;
    int32_t timeoutMs = 2000;
    std::string modelOid = "1.3.6.1.2.1.25.3.2.1.3.1";  // hrDeviceDescr of the first device
    std::vector<std::string> modelNames;                 // empty: the product name
    std::string sleepReleaseOid = "1.3.6.1.2.1.1.3.0";   // sysUpTime
    int32_t wakeTimeoutMs = 60000;
};

// The settings of a PDE property list's dictionary (null: every default).
DeviceSettings DeviceSettingsFrom(const cf::Value& pdePlist);
// The settings of the session's product.
DeviceSettings DeviceSettingsOf(ZRSession session);

// What a device URI says about the device.
struct DeviceURIHost {
    int32_t connectionType = kPDEConnectionNone;
    std::string host;  // the host (IPv6 without brackets, "%zone"), or the DNS-SD service name
};
DeviceURIHost DeviceHostFromURI(const std::string& uri);

// The queue's device URI: the one the session was set up with, else the
// scheduler's; empty when there is none.
std::string SessionDeviceURI(ZRSession session);

// One GET of oid from host (a name or numeric address) with the settings;
// the name is looked up for this call alone.
int32_t MibGet(const std::string& host, const DeviceSettings& settings, int32_t type, const char* oid,
               void* buffer, std::atomic<int32_t>* cancelFlag);

}  // namespace pde
