/*
 * Turns a community, an OID and a request id into the bytes of one SNMPv1 GetRequest, which stay
 * in msg_.
 */
#include "snmp/MIBConnection.h"

namespace {
constexpr uint8_t kSnmpVersion1 = 0;
}

bool MIBConnection::requestGenericWithSingleResponse(std::string_view community, const void* userData,
                                                     std::string_view oid, uint16_t requestID) {
    (void)userData;
    if (reqType_ != 0) return false;
    // Set before the checks, so a failed call uses up the connection too.
    reqType_ = kGetRequestType;
    if (!requestIdentifier_) requestIdentifier_ = requestID;
    if (community.empty() || !msg_.setCommunityString(community)) return false;

    // The zero lengths are placeholders; writeSnmpMessageToData computes the real ones.
    msg_.setMessageSequenceLength(0);
    msg_.setVersion(kSnmpVersion1);
    msg_.setPduWithType(snmp_tag::kGetRequest, 0);
    // The id goes out low byte first: agents echo whatever INTEGER they decode.
    const uint8_t id[2] = {static_cast<uint8_t>(requestID & 0xFF), static_cast<uint8_t>(requestID >> 8)};
    msg_.setRequestId(id, snmp_tag::kInteger, 2);
    msg_.setError(0);
    msg_.setErrorIndex(0);
    msg_.setVarbindListSequenceLength(0);
    msg_.setVarbindSequenceLength(0);
    if (!msg_.setVarbindOidsWithNilValues({std::string(oid)})) return false;
    return msg_.writeSnmpMessageToData() == 0;
}
