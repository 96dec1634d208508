// HelperService's exported object, one per accepted connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "helper/XPCProtocol.h"

class MacNoxServiceXPC4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7 final : public ZRHelperProtocol {
public:
    void isFilePathWritable_XPC(const std::string& argument, const Reply& reply) override;
    void writeDictionaryToPlistFile_XPC(const std::string& argument, const Reply& reply) override;
    void sendMagicPacket_XPC(const std::string& argument, const Reply& reply) override;
    void sendEchoAndRecvReply_XPC(const std::string& argument, const Reply& reply) override;
    void pdeSnmpGet_XPC(const std::string& argument, const Reply& reply) override;
    void cancelFileWrite_XPC(const std::string& argument, const Reply& reply) override;
    void pdeGetIpAddress_XPC(const std::string& argument, const Reply& reply) override;
};

using MacNoxServiceXPC = MacNoxServiceXPC4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7;

// address:ARGipAddressStr:mac:ARGmacAddressStr:password:ARGpasswordStr:
// A field is absent when its marker is missing or its text is "NULL"; an
// empty password is absent too.
struct ZRMagicPacketRequest {
    std::optional<std::string> address;
    std::optional<std::string> mac;
    std::optional<std::string> password;
};
ZRMagicPacketRequest ZRParseMagicPacketRequest(const std::string& argument);

// address:sIpAddr:ENDtimeout; the time-out is the leading digits after the
// marker (0 when there are none or the marker is missing).
struct ZREchoRequest {
    std::optional<std::string> address;
    int64_t timeoutMs = 0;
};
ZREchoRequest ZRParseEchoRequest(const std::string& argument);
