// Shared codes and argument records of the device web-service client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Result codes of the client; each has an alert key in the string table.
enum QLTResult : int {
    kQLTNoErr = 0,
    kQLTUnknownErr = 1,            // missing argument or address
    kQLTQuilletOff = 2,
    kQLTInvalidVersion = 3,        // no interface version at or above the one asked
    kQLTQuilletErr = 4,            // error details in the reply, or no reply
    kQLTIllegalRequest = 5,        // the reply could not be decoded
    kQLTTimeout = 6,
    kQLTInternetNameNotResolved = 7,
    kQLTInternetCannotConnect = 8, // unreachable, empty description or empty TLS reply
    kQLTHTTPInvalidServerResponse = 9,
    kQLTVersionNotSupported = 10,  // client version or operation not offered by the interface version
};

// Operation ids of the interface version table.
enum QLTOperationID : uint32_t {
    kQLTOpConfigurationCheck = 1000,
    kQLTOpAccessInit = 1001,
    kQLTOpAccessEnd = 1002,
    kQLTOpGetErrorDetail = 1003,
    kQLTOpGetAuthCapability = 1004,
    kQLTOpLogin = 1005,
    kQLTOpLogout = 1006,
    kQLTOpGetDeviceInfo = 1007,
    kQLTOpGetDeviceInfoDetail = 1008,
    kQLTOpGetPrinterEncryptionSetting = 1009,
    kQLTOpGetDevicePermanentSetting = 1010,
    kQLTOpGetFileInfo = 1011,
    kQLTOpGetMiddleServerSetting = 1012,
};

// The interface version the client speaks and its own version.
inline constexpr double kQLTInterfaceVersion = 3.1;
inline constexpr double kQLTClientVersion = 0.23;

// Request items (the RequestItem element and the reply tables' items).
enum QLTRequestItem : int {
    kQLTReqItemAny = -1,
    kQLTReqItemSystem = 1,
    kQLTReqItemOption = 2,
    kQLTReqItemAuthentication = 3,
    kQLTReqItemPrint = 4,
    kQLTReqItemHeaderFooter = 5,
    kQLTReqItemTintBlack = 6,
    kQLTReqItemStamp = 7,
    kQLTReqItemIccProfile = 8,
};

// User types of the OperatorInfo element.
enum QLTUserType : int {
    kQLTUserTypeUser = 0,
    kQLTUserTypeAdmin = 1,
    kQLTUserTypePublic = 2,
    kQLTUserTypeBoxAdmin = 3,
};

// Who a request acts for. Absent texts are written as empty elements.
struct _OperatorInfo {
    int userType = kQLTUserTypePublic;
    std::optional<std::string> userName;
    std::optional<std::string> password;
    std::optional<std::string> trackName;
    std::optional<std::string> trackPassword;
    int16_t serverIndex = 0;
    std::optional<std::string> directServerName;
};

struct _OffsetRange {
    uint64_t start;
    uint64_t length;
};

// What GetFileInfo asks for: type 0 an offset range, type 1 one numbered entry.
struct _ObtainCondition {
    int type;
    _OffsetRange offsetRange;
    uint64_t specifiedNo;
};

// The login's custom setting travels with Login but is never written into a
// request, so this client gives it no fields; an intermediate server's login
// only needs one to be there.
struct _CustomSetting {};
