// SNMPv1 messages as BER fields: building and serialising requests, and
// scanning and decoding reply bytes. Every position and length read from a
// reply is checked against the bytes received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// BER tags of SNMPv1.
namespace snmp_tag {
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kNull = 0x05;
constexpr uint8_t kObjectId = 0x06;
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kIpAddress = 0x40;
constexpr uint8_t kCounter = 0x41;
constexpr uint8_t kGauge = 0x42;
constexpr uint8_t kTimeTicks = 0x43;
constexpr uint8_t kUInteger = 0x47;
constexpr uint8_t kGetRequest = 0xA0;
constexpr uint8_t kGetNextRequest = 0xA1;
constexpr uint8_t kGetResponse = 0xA2;
constexpr uint8_t kSetRequest = 0xA3;
}  // namespace snmp_tag

// Type codes of a decoded value.
namespace snmp_type {
constexpr int kInteger = 2;
constexpr int kMalformed = 3;  // an INTEGER that no 32-bit value stands for
constexpr int kText = 4;
constexpr int kOther = 5;  // any other tag, or no value
constexpr int kObjectId = 6;
}  // namespace snmp_type

// One BER field: tag, content length and content. Headers (SEQUENCE, PDU),
// whose content is the fields that follow, and NULL carry no content.
struct SnmpVar {
    uint8_t type = 0;
    uint32_t length = 0;
    std::vector<uint8_t> value;
};

// A varbind header found by the reply scan: the OID's tag position, the
// position of its length byte and that length.
struct SnmpOidPosition {
    size_t oidPosition = 0;
    size_t oidLengthIndex = 0;
    size_t oidLength = 0;
};

// One varbind of a well-formed message: where its OID content lies and where
// its value's tag is.
struct SnmpVarbindInfo {
    size_t oidContent = 0;
    size_t oidLength = 0;
    size_t valueTypeIndex = 0;
};

// The header of a well-formed SNMPv1 message and its varbinds.
struct SnmpMessageInfo {
    int64_t version = 0;
    std::string community;
    uint8_t pduType = 0;
    int64_t requestId = 0;
    int64_t errorStatus = 0;
    int64_t errorIndex = 0;
    std::vector<SnmpVarbindInfo> varbinds;
};

class SNMPMessage {
public:
    using Bytes = std::span<const uint8_t>;

    SNMPMessage() = default;
    SNMPMessage(const SNMPMessage&) = delete;
    SNMPMessage& operator=(const SNMPMessage&) = delete;

    // Frees every varbind OID and value and sets the count to 0.
    void clearVarbind();

    // Fill one field; the first copies length bytes of value (none when null).
    static void setSnmpVar(SnmpVar& var, uint8_t type, uint8_t length, const uint8_t* value);
    static void setSnmpVar(SnmpVar& var, uint8_t type, uint8_t length);

    void setMessageSequenceLength(uint32_t length);
    void setVersion(uint8_t version);
    // False, leaving the field as it was, for more than 255 bytes.
    bool setCommunityString(std::string_view community);
    void setPduWithType(uint8_t type, uint32_t length);
    void setRequestId(const uint8_t* value, uint8_t type, uint8_t length);
    void setError(uint8_t error);
    void setErrorIndex(uint8_t errorIndex);
    void setVarbindListSequenceLength(uint32_t length);
    void setVarbindSequenceLength(uint32_t length);

    // Writes value in base 128, most significant group first, the top bit set
    // on all bytes but the last; returns the count (1 to 5). bytes holds 5.
    static int seventhBitHasMoreValue(uint32_t value, uint8_t* bytes);
    // The content bytes of a dotted OID text into bytes (256 of them); the
    // count, or -1 for a text that cannot be encoded.
    static int copyOid(std::string_view oid, uint8_t* bytes);
    // The content byte count of a dotted OID text; -1 when it cannot be encoded.
    static int getVarbindOIDLength(std::string_view oid);

    // One varbind per OID text, each with a NULL value; false (and no
    // varbinds) when one of them cannot be encoded.
    bool setVarbindOidsWithNilValues(const std::vector<std::string>& oids);

    // Appends one field to data(); -1 when content is due but missing.
    int copyVar(const SnmpVar& var);
    // Encoded size of a field with this content length.
    static uint32_t getTotalByteCount(uint32_t contentLength);
    void autoComputeLength();
    // Checks the outer length of data(); an invalid message is emptied.
    bool isSnmpValid();
    // Serialises the fields into data(); 0, or -1 with data() empty.
    int writeSnmpMessageToData();

    const std::vector<uint8_t>& data() const { return data_; }
    void setData(std::vector<uint8_t> data) { data_ = std::move(data); }

    const SnmpVar& message() const { return message_; }
    const SnmpVar& version() const { return version_; }
    const SnmpVar& communityString() const { return communityString_; }
    const SnmpVar& pdu() const { return pdu_; }
    const SnmpVar& requestId() const { return requestId_; }
    const SnmpVar& error() const { return error_; }
    const SnmpVar& errorIndex() const { return errorIndex_; }
    const SnmpVar& varbindList() const { return varbindList_; }
    const SnmpVar& varbind() const { return varbind_; }
    int varbindCount() const { return static_cast<int>(varbindOids_.size()); }
    const std::vector<SnmpVar>& varbindOids() const { return varbindOids_; }
    const std::vector<SnmpVar>& varbindValues() const { return varbindValues_; }
    // The request id as a decoded INTEGER, as an agent reads it; none when unset.
    std::optional<int64_t> requestIdValue() const;

    // --- Reply bytes, without a message object ---

    // Walks the whole BER structure; none unless every length fits.
    static std::optional<SnmpMessageInfo> parseMessage(Bytes msg);
    // Signed big-endian INTEGER content of 1 to 8 bytes.
    static std::optional<int64_t> decodeInteger(Bytes content);

    // Every position where a short SEQUENCE header is directly followed by an OID.
    static std::vector<SnmpOidPosition> extractAllOIDPositionAndLengthFromMessage(Bytes msg);
    // The first of them; false when there is none.
    static bool extractOIDPositionAndLengthFromMessage(Bytes msg, size_t& oidPositionIndex,
                                                       size_t& oidLengthIndex, size_t& oidLengthValue);
    // The value whose tag is at valueTypeIndex as text, and its type code;
    // rtnChar 1 gives an OCTET STRING as hexadecimal. None when there is no text.
    static std::optional<std::string> extractValueStringFromMessage(Bytes msg, size_t valueTypeIndex,
                                                                    int& type, int rtnChar);
    // The same without a type code; an OCTET STRING as four spaces and hexadecimal.
    static std::optional<std::string> extractValueStringFromMessage(Bytes msg, size_t valueTypeIndex);
    // The raw content of the value whose tag is at valueTypeIndex.
    static std::optional<std::vector<uint8_t>> extractValueDataFromMessage(Bytes msg, size_t valueTypeIndex);
    // Dotted text of OID content bytes; none when an arc is cut off or too large.
    static std::optional<std::string> convertOIDDataToString(Bytes content);

    // The first varbind's value text; empty, and false, when there is none.
    static bool extractSysIDFromMsg(Bytes msg, std::string& sysID);
    // The first varbind's raw value. The community must be present.
    static bool extractDataFromMsg(Bytes msg, const char* community, std::vector<uint8_t>& contents);
    // The first varbind's value text.
    static bool extractStringFromMsg(Bytes msg, const char* community, std::string& contents);
    // The first varbind's OID text and value text.
    static bool extractStringFromMsg(Bytes msg, const char* community, std::string& nextOID,
                                     std::string& contents);
    // OID and value texts of every varbind header found (empty where one has none).
    static bool extractAllStringsFromMsg(Bytes msg, const char* community, std::vector<std::string>& oids,
                                         std::vector<std::string>& contents);

    static bool isIPv4Address(std::string_view text);
    static bool isIPv6Address(std::string_view text);

private:
    SnmpVar message_;
    SnmpVar version_;
    SnmpVar communityString_;
    SnmpVar pdu_;
    SnmpVar requestId_;
    SnmpVar error_;
    SnmpVar errorIndex_;
    SnmpVar varbindList_;
    SnmpVar varbind_;
    std::vector<SnmpVar> varbindOids_;
    std::vector<SnmpVar> varbindValues_;
    std::vector<uint8_t> data_;
};
