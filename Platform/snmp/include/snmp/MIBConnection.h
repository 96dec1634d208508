// Builds one SNMPv1 GetRequest for one OID.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "snmp/SNMPMessage.h"

class MIBConnection {
public:
    MIBConnection() = default;
    MIBConnection(const MIBConnection&) = delete;
    MIBConnection& operator=(const MIBConnection&) = delete;

    // Builds the GetRequest into msg().data(). A connection builds one request
    // only; false for a second one, an empty community, or a community or OID
    // that cannot be encoded. userData is not used.
    bool requestGenericWithSingleResponse(std::string_view community, const void* userData,
                                          std::string_view oid, uint16_t requestID);

    const std::vector<uint8_t>& getRawDataCopy() const { return rawDataCopy_; }

    const SNMPMessage& msg() const { return msg_; }
    int reqType() const { return reqType_; }
    std::optional<uint16_t> requestIdentifier() const { return requestIdentifier_; }

private:
    static constexpr int kGetRequestType = 4;

    SNMPMessage msg_;
    int reqType_ = 0;
    std::optional<uint16_t> requestIdentifier_;
    // Never filled: kept for callers of getRawDataCopy().
    std::vector<uint8_t> rawDataCopy_;
};
