// One SNMPv1 GET for the helper's "PdeSnmpGet_XPC" request.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "snmp/SNMPMessage.h"

// Process-wide, shared by every request on every connection.
extern std::atomic<int64_t> gSnmpTimeout;  // reply wait in ms of a request that names none
extern std::atomic<int> gSnmpRetries;      // kept, not used
extern std::atomic<int> gCancelFlag;       // non-zero: requests end with -1

// A request's own time-out holds for that request alone, and at most this
// long: one slow caller must neither keep the service from going idle nor
// slow down the requests after it.
constexpr int64_t kSnmpTimeoutMaxMs = 10000;
// The wait of a request whose time-out field holds text (0 or less: the default).
int64_t SnmpRequestTimeout(const std::optional<std::string>& field);

constexpr int kSnmpCancelled = -1;
constexpr int kSnmpBadValue = -50;
constexpr int kSnmpNoAnswer = -9780;
constexpr int kSnmpNotText = -30896;

// Longest result text, in bytes.
constexpr size_t kSnmpResultTextMax = 255;

// The fields of the request string.
struct SnmpRequest {
    std::optional<std::string> valueType;
    std::optional<std::string> cancelFlag;
    std::optional<std::string> cancelFile;
    std::optional<std::string> timeout;
    std::optional<std::string> retries;
    std::optional<std::string> hexFlag;
    std::vector<std::string> arguments;  // number 3 the community, 6 the host, 7 the OID
};

SnmpRequest ParseSnmpRequest(std::string_view argument);

struct SnmpResult {
    int type = snmp_type::kOther;
    int32_t integer = 0;
    std::string text;
};

// Reads one value from port 161 of the numeric host. 0, or kSnmpCancelled,
// kSnmpBadValue (the agent reported an error, or a value that is no integer,
// text or object id), kSnmpNoAnswer, kSnmpNotText.
// timeoutMs is the reply wait (SnmpRequestTimeout).
int PdeSnmpGet(const std::vector<std::string>& arguments, SnmpResult& result, int wantedType, int rtnCharFlag,
               int64_t timeoutMs);
