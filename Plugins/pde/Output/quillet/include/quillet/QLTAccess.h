// The device's web-service operations on an access handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "quillet/MyXMLObject.h"
#include "quillet/QLTRecords.h"
#include "quillet/QLTTypes.h"
#include "quillet/SOAPClient023.h"

// The exchange state of one access: transport and request builder.
struct QLTSession {
    std::unique_ptr<SOAPClient023> transport;
    std::unique_ptr<MyXMLObject> builder;
};

struct QLTAccessHandle {
    std::unique_ptr<QLTSession> session;  // none when it could not be made: requests then fail
    char errorDetail[256] = {};           // error details or certificate note of the last request
    uint8_t Public = 0;                   // of the last GetAuthCapability reply
    char AuthType[32] = {};
    double version = 0;                   // interface version
};

// A new handle (freed by QLTAccessEnd), or none when the interface version
// does not offer AccessInit or no memory is left.
QLTAccessHandle* QLTAccessInit(const char* address, long port, bool tls, double version);
// Disposes of the handle when its version offers AccessEnd: 0. Otherwise the
// handle is left as it is (10), or there is none (1).
int QLTAccessEnd(QLTAccessHandle* handle);

// Ends a handle: QLTAccessEnd, and plain deletion when that refuses.
struct QLTAccessHandleEnd {
    void operator()(QLTAccessHandle* handle) const;
};
using QLTAccessHandleOwner = std::unique_ptr<QLTAccessHandle, QLTAccessHandleEnd>;

// The handle's error detail, or none when the version does not offer it.
const char* QLTGetErrorDetail(const QLTAccessHandle* handle);

// Result codes 0, 1, 4, 5 or 10 (QLTResult).
int QLTGetAuthCapability(QLTAccessHandle* handle, AuthCapability* out);
int QLTLogin(QLTAccessHandle* handle, const _OperatorInfo* operatorInfo, const char* language,
             const _CustomSetting* customSetting);
void QLTLogout(QLTAccessHandle* handle);
int QLTGetPrinterEncryptionSetting(QLTAccessHandle* handle, PrinterEncryptionSetting* out);
int QLTGetMiddleServerSetting(QLTAccessHandle* handle, const char* language, _MiddleServerSetting* out);
// The replies of these four have no decoding tables in this client: they are
// sent and checked for error details, and their decoding then gives 5.
int QLTGetDeviceInfo(QLTAccessHandle* handle, int reqItem, void* record, size_t recordSize);
int QLTGetDeviceInfoDetail(QLTAccessHandle* handle, int reqItem, void* record, size_t recordSize);
int QLTGetDevicePermanentSetting(QLTAccessHandle* handle, int reqItem, void* record, size_t recordSize);
int QLTGetFileInfo(QLTAccessHandle* handle, int reqItem, const _ObtainCondition* condition, void* record,
                   size_t recordSize);

// Exchange functions: build the operation's request, dump it, send it and
// give the reply. 5 without a handle; a request that could not be built
// gives 0 and no reply.
using QLTReply = std::optional<std::string>;
int soap_AccessInit(QLTAccessHandle* handle, const char* address, long port, bool tls);
void soap_AccessEnd(QLTAccessHandle* handle);
int soap_GetAuthCapability(QLTAccessHandle* handle, QLTReply* reply);
int soap_Login(QLTAccessHandle* handle, const _OperatorInfo* operatorInfo, const char* language, QLTReply* reply);
int soap_Logout(QLTAccessHandle* handle, QLTReply* reply);
int soap_GetDeviceInfo(QLTAccessHandle* handle, int reqItem, QLTReply* reply);
int soap_GetDeviceInfoDetail(QLTAccessHandle* handle, int reqItem, QLTReply* reply);
int soap_GetPrinterEncryptionSetting(QLTAccessHandle* handle, QLTReply* reply);
int soap_GetDevicePermanentSetting(QLTAccessHandle* handle, int reqItem, QLTReply* reply);
int soap_GetFileInfo(QLTAccessHandle* handle, int reqItem, const _ObtainCondition* condition, QLTReply* reply);
int soap_GetMiddleServerSetting(QLTAccessHandle* handle, const char* language, QLTReply* reply);
