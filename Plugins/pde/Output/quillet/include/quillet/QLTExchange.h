// The configuration check of a device and the request exchange that every
// operation uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quillet/QLTAccess.h"

inline constexpr unsigned kQLTDescriptionPort = 80;
inline constexpr const char* kQLTDescriptionPath = "/Quillet/DeviceDescription/";

// What the device description says about the service.
struct QLTConfiguration {
    uint16_t port = 80;
    uint8_t tls = 0;
    uint8_t typeFlag = 0;  // the inverse of the description's Type
};

// 0, 1 (no configuration, or no usable host in the address), 3, 8, 9, 10.
int QLTConfigurationCheck(const char* address, QLTConfiguration* configuration, double interfaceVersion,
                          double clientVersion);
int soap_ConfigurationCheck(const char* address, QLTConfiguration* configuration, double interfaceVersion);

// Sends the request through the handle's transport and picks error details
// out of the reply: 0; 4 error details (copied into the handle); 5 no
// handle; 8 empty reply (the certificate note, if any, becomes the error
// detail). The reply, when there is one, goes to *reply.
int mSendAndGetRes(QLTAccessHandle* handle, const char* action, const std::optional<std::string>& request,
                   const char* debugReplyName, std::optional<std::string>* reply);
