// Building and serialising SNMPv1 messages.
#include "snmp/SNMPMessage.h"

#include <charconv>

namespace {

constexpr size_t kMaxOidText = 255;
// One more than the longest content copyOid accepts; 255 is also the most a uint8_t length can
// hold.
constexpr size_t kOidBufferSize = 256;
// Shorter contents take one length byte; from 128 on, the marker 0x82 and two bytes are written.
constexpr uint32_t kShortFormLimit = 128;
constexpr uint8_t kLongFormTwoBytes = 0x82;
constexpr uint8_t kConstructed = 0x20;

// The arcs of a dotted OID text. The first two arcs are single digits that
// share the first content byte; every arc fits 32 bits.
std::optional<std::vector<uint32_t>> parseOidText(std::string_view oid) {
    auto digit = [&](size_t i) { return i < oid.size() && oid[i] >= '0' && oid[i] <= '9'; };
    // Fixes the shape of the first two arcs before any indexing: "1.3" and "1.3.6" pass, "1.30"
    // and ".1.3" do not.
    if (oid.size() > kMaxOidText || !digit(0) || oid.size() < 3 || oid[1] != '.' || !digit(2) ||
        (oid.size() > 3 && oid[3] != '.'))
        return std::nullopt;
    // Both arcs must fit one byte as 40 * first + second: "6.9" gives 249 and passes, "7.0" gives
    // 280 and fails.
    if (40 * (oid[0] - '0') + (oid[2] - '0') > 255) return std::nullopt;
    std::vector<uint32_t> arcs;
    size_t pos = 0;
    for (;;) {
        size_t dot = oid.find('.', pos);
        std::string_view arc = oid.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        uint32_t value = 0;
        auto [end, ec] = std::from_chars(arc.data(), arc.data() + arc.size(), value);
        // The whole piece between two dots must be a number. This refuses "1.3..6", a trailing
        // dot, stray letters, and 4294967296, which from_chars reports as out of range.
        if (arc.empty() || ec != std::errc() || end != arc.data() + arc.size()) return std::nullopt;
        arcs.push_back(value);
        if (dot == std::string_view::npos) return arcs;
        pos = dot + 1;
    }
}

int base128Size(uint32_t value) {
    // Zero still needs one byte: 0 to 127 take 1, 128 takes 2, the largest 32-bit value takes 5.
    int n = 1;
    while (value >>= 7) ++n;
    return n;
}

int oidContentLength(const std::vector<uint32_t>& arcs) {
    int n = 0;
    for (uint32_t arc : arcs) n += base128Size(arc);
    return n - 1;  // the first two arcs share one byte
}

}  // namespace

void SNMPMessage::clearVarbind() {
    // The two lists are paired by index, so they are cleared and filled together.
    varbindOids_.clear();
    varbindValues_.clear();
}

void SNMPMessage::setSnmpVar(SnmpVar& var, uint8_t type, uint8_t length, const uint8_t* value) {
    var.type = type;
    // The length is kept even when value is null; copyVar then refuses a non-header field whose
    // length is not 0.
    var.length = length;
    if (value)
        var.value.assign(value, value + length);
    else
        var.value.clear();
}

void SNMPMessage::setSnmpVar(SnmpVar& var, uint8_t type, uint8_t length) {
    setSnmpVar(var, type, length, nullptr);
}

void SNMPMessage::setMessageSequenceLength(uint32_t length) {
    message_ = {snmp_tag::kSequence, length, {}};
}

void SNMPMessage::setVersion(uint8_t version) { setSnmpVar(version_, snmp_tag::kInteger, 1, &version); }

bool SNMPMessage::setCommunityString(std::string_view community) {
    // A longer text would wrap in the uint8_t cast below: 256 would become 0.
    if (community.size() > 255) return false;
    setSnmpVar(communityString_, snmp_tag::kOctetString, static_cast<uint8_t>(community.size()),
               reinterpret_cast<const uint8_t*>(community.data()));
    return true;
}

void SNMPMessage::setPduWithType(uint8_t type, uint32_t length) { pdu_ = {type, length, {}}; }

void SNMPMessage::setRequestId(const uint8_t* value, uint8_t type, uint8_t length) {
    setSnmpVar(requestId_, type, length, value);
}

void SNMPMessage::setError(uint8_t error) { setSnmpVar(error_, snmp_tag::kInteger, 1, &error); }

void SNMPMessage::setErrorIndex(uint8_t errorIndex) {
    setSnmpVar(errorIndex_, snmp_tag::kInteger, 1, &errorIndex);
}

void SNMPMessage::setVarbindListSequenceLength(uint32_t length) {
    varbindList_ = {snmp_tag::kSequence, length, {}};
}

void SNMPMessage::setVarbindSequenceLength(uint32_t length) { varbind_ = {snmp_tag::kSequence, length, {}}; }

int SNMPMessage::seventhBitHasMoreValue(uint32_t value, uint8_t* bytes) {
    int n = base128Size(value);
    // Fills from the last byte backwards, taking the low seven bits each time. For 300 the last
    // byte is 2C, then the remaining 2 becomes 82, giving 82 2C.
    for (int i = n - 1; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>((value & 0x7F) | (i == n - 1 ? 0 : 0x80));
        value >>= 7;
    }
    return n;
}

int SNMPMessage::getVarbindOIDLength(std::string_view oid) {
    auto arcs = parseOidText(oid);
    return arcs ? oidContentLength(*arcs) : -1;
}

int SNMPMessage::copyOid(std::string_view oid, uint8_t* bytes) {
    auto arcs = parseOidText(oid);
    if (!arcs) return -1;
    const int count = oidContentLength(*arcs);
    if (count < 1 || static_cast<size_t>(count) >= kOidBufferSize) return -1;
    bytes[0] = static_cast<uint8_t>(40 * (*arcs)[0] + (*arcs)[1]);
    int n = 1;
    for (size_t i = 2; i < arcs->size() && n < count; ++i) n += seventhBitHasMoreValue((*arcs)[i], bytes + n);
    return n;
}

bool SNMPMessage::setVarbindOidsWithNilValues(const std::vector<std::string>& oids) {
    clearVarbind();
    for (const std::string& oid : oids) {
        uint8_t buffer[kOidBufferSize] = {};
        int n = copyOid(oid, buffer);
        if (n < 0) {
            // One bad OID drops those already added, so the message never holds part of the list.
            clearVarbind();
            return false;
        }
        SnmpVar name, value;
        setSnmpVar(name, snmp_tag::kObjectId, static_cast<uint8_t>(n), buffer);
        setSnmpVar(value, snmp_tag::kNull, 0);
        varbindOids_.push_back(std::move(name));
        varbindValues_.push_back(std::move(value));
    }
    return true;
}

int SNMPMessage::copyVar(const SnmpVar& var) {
    // Two length bytes reach no further than 65535.
    if (var.length > 0xFFFF) return -1;
    // The PDU tags from 0xA0 carry the constructed bit as SEQUENCE does. Only tag and length are
    // written for them; their content follows as separate fields.
    const bool header = (var.type & kConstructed) != 0 || var.type == snmp_tag::kNull;
    // Checked before the first push, so a refused field leaves no bytes behind.
    if (!header && var.value.size() < var.length) return -1;
    data_.push_back(var.type);
    if (var.length < kShortFormLimit) {
        data_.push_back(static_cast<uint8_t>(var.length));
    } else {
        // A length of 200 goes out as 82 00 C8.
        data_.push_back(kLongFormTwoBytes);
        data_.push_back(static_cast<uint8_t>(var.length >> 8));
        data_.push_back(static_cast<uint8_t>(var.length));
    }
    if (!header) data_.insert(data_.end(), var.value.begin(), var.value.begin() + var.length);
    return 0;
}

uint32_t SNMPMessage::getTotalByteCount(uint32_t contentLength) {
    // Must agree with the length forms copyVar writes, or the computed headers would not match the
    // data: 127 gives 129, 128 gives 132.
    return contentLength < kShortFormLimit ? contentLength + 2 : contentLength + 4;
}

void SNMPMessage::autoComputeLength() {
    uint32_t list = 0;
    for (size_t i = 0; i < varbindOids_.size(); ++i) {
        uint32_t one = getTotalByteCount(varbindOids_[i].length) + getTotalByteCount(varbindValues_[i].length);
        // varbind_ holds the size of the first varbind only; the writer computes each header anew.
        if (i == 0) varbind_.length = one;
        list += getTotalByteCount(one);
    }
    varbindList_.length = list;
    pdu_.length = getTotalByteCount(varbindList_.length) + getTotalByteCount(errorIndex_.length) +
                  getTotalByteCount(error_.length) + getTotalByteCount(requestId_.length);
    message_.length = getTotalByteCount(pdu_.length) + getTotalByteCount(communityString_.length) +
                      getTotalByteCount(version_.length);
}

bool SNMPMessage::isSnmpValid() {
    const size_t n = data_.size();
    bool valid = false;
    if (n >= 2 && data_[1] < kShortFormLimit)
        valid = data_[1] == n - 2;
    else if (n >= 4 && data_[1] == kLongFormTwoBytes)
        valid = ((size_t{data_[2]} << 8) | data_[3]) == n - 4;
    if (!valid) data_.clear();
    return valid;
}

int SNMPMessage::writeSnmpMessageToData() {
    data_.clear();
    autoComputeLength();
    int rc = 0;
    // This is the order on the wire, and each header must come directly before its content. A -1
    // stays in rc through the later calls.
    for (const SnmpVar* field :
         {&message_, &version_, &communityString_, &pdu_, &requestId_, &error_, &errorIndex_, &varbindList_})
        rc |= copyVar(*field);
    for (size_t i = 0; i < varbindOids_.size(); ++i) {
        // A varbind header that was never set has type 0, so SEQUENCE is used instead.
        SnmpVar header{varbind_.type ? varbind_.type : snmp_tag::kSequence,
                       getTotalByteCount(varbindOids_[i].length) + getTotalByteCount(varbindValues_[i].length),
                       {}};
        rc |= copyVar(header);
        rc |= copyVar(varbindOids_[i]);
        rc |= copyVar(varbindValues_[i]);
    }
    if (rc != 0 || !isSnmpValid()) {
        data_.clear();
        return -1;
    }
    return 0;
}

std::optional<int64_t> SNMPMessage::requestIdValue() const {
    // Guards the span below against a length set without content; an unset id has length 0 and
    // decodeInteger gives none.
    if (requestId_.value.size() < requestId_.length) return std::nullopt;
    return decodeInteger(Bytes(requestId_.value.data(), requestId_.length));
}
