// Scanning and decoding SNMP reply bytes.
#include <arpa/inet.h>
#include <unistr.h>

#include <cstdint>
#include <cstdio>

#include "snmp/SNMPMessage.h"

namespace {

using Bytes = SNMPMessage::Bytes;

// One BER field inside msg: its tag, where its content starts and how long it is.
struct Tlv {
    uint8_t tag = 0;
    // Positions count from the start of msg, not of the enclosing field, so end() is also where
    // the next field begins.
    size_t content = 0;
    size_t length = 0;
    size_t end() const { return content + length; }
};

// The field at pos, which must end at or before limit (at most msg.size()).
// Short and long length forms; single-byte tags only, as SNMP uses.
std::optional<Tlv> readTlv(Bytes msg, size_t pos, size_t limit) {
    // A field needs at least a tag and a length byte. pos is compared with limit first, so the
    // subtraction cannot wrap.
    if (limit > msg.size() || pos >= limit || limit - pos < 2) return std::nullopt;
    Tlv t;
    t.tag = msg[pos];
    // All five low bits set announce a tag of several bytes.
    if ((t.tag & 0x1F) == 0x1F) return std::nullopt;
    size_t p = pos + 1;
    const uint8_t first = msg[p++];
    if (first < 0x80) {
        t.length = first;
    } else {
        // In the long form the low seven bits count the length bytes that follow: 82 01 2C means
        // 300. A count of 0 is the indefinite form, which is refused, as are more than four bytes.
        const size_t count = first & 0x7F;
        if (count == 0 || count > 4 || count > limit - p) return std::nullopt;
        for (size_t i = 0; i < count; ++i) t.length = (t.length << 8) | msg[p++];
    }
    // Compares with the room left instead of adding to p, so a huge length cannot wrap past the
    // check.
    if (t.length > limit - p) return std::nullopt;
    t.content = p;
    return t;
}

std::optional<Tlv> expectTlv(Bytes msg, size_t pos, size_t limit, uint8_t tag) {
    auto t = readTlv(msg, pos, limit);
    if (!t || t->tag != tag) return std::nullopt;
    return t;
}

std::optional<int64_t> readInteger(Bytes msg, const Tlv& t) {
    // t must come from readTlv on the same msg, which makes the range valid.
    return SNMPMessage::decodeInteger(msg.subspan(t.content, t.length));
}

std::string hexText(Bytes content) {
    std::string out;
    out.reserve(content.size() * 2);
    // Two digits and the terminator snprintf writes.
    char pair[3];
    for (uint8_t b : content) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out;
}

// u8_check returns the first invalid position, or null when the whole text is valid.
bool isUtf8(Bytes s) { return u8_check(s.data(), s.size()) == nullptr; }

// INTEGER content as the signed 32-bit value it encodes; none when it is
// empty, longer than the codec reads or outside 32 bits (its low bytes
// alone would read as another number, FF...FF as -1).
std::optional<int32_t> signed32(Bytes content) {
    const auto v = SNMPMessage::decodeInteger(content);
    // FF FF FF FF is -1 and passes; 00 FF FF FF FF is 4294967295 and gives none.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*v);
}

uint32_t unsigned32(Bytes content) {
    uint32_t v = 0;
    // A leading zero byte, which keeps a large value positive, shifts out: 00 FF FF FF FF gives
    // 4294967295. Empty content gives 0.
    for (uint8_t b : content) v = (v << 8) | b;
    return v;
}

// Typed reports a type code and readable text; Plain leaves the code at kOther, indents octet
// strings as hexadecimal and gives unsigned values as empty text.
enum class Form { Typed, Plain };

std::optional<std::string> decodeValue(Bytes msg, size_t index, int& type, int rtnChar, Form form) {
    // Set first, so every early return leaves a defined code.
    type = snmp_type::kOther;
    // Position 0 is the tag of the whole message and can never be a value.
    if (msg.empty() || index == 0) return std::nullopt;
    auto t = readTlv(msg, index, msg.size());
    if (!t) return std::nullopt;
    const Bytes content = msg.subspan(t->content, t->length);
    switch (t->tag) {
    case snmp_tag::kInteger: {
        const auto value = signed32(content);
        if (!value) {
            if (form == Form::Typed) type = snmp_type::kMalformed;
            return std::nullopt;
        }
        if (form == Form::Typed) type = snmp_type::kInteger;
        return std::to_string(*value);
    }
    case snmp_tag::kOctetString:
        if (form == Form::Plain) return "    " + hexText(content);
        type = snmp_type::kText;
        // Bytes that are not UTF-8 come back as hexadecimal even when not asked for; the type is
        // kText either way, so it does not tell the two apart.
        if (rtnChar == 1 || !isUtf8(content)) return hexText(content);
        return std::string(content.begin(), content.end());
    case snmp_tag::kNull:
        // No text at all, unlike the empty text returned for unknown tags, which callers count as
        // found.
        return std::nullopt;
    case snmp_tag::kObjectId:
        // The type is set before the conversion, so it reads kObjectId even when the OID gives no
        // text.
        if (form == Form::Typed) type = snmp_type::kObjectId;
        return SNMPMessage::convertOIDDataToString(content);
    case snmp_tag::kIpAddress: {
        if (content.size() != 4) return std::nullopt;
        // Four numbers of up to three digits, three dots and the terminator need exactly 16.
        char text[16];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", content[0], content[1], content[2], content[3]);
        return std::string(text);
    }
    case snmp_tag::kCounter:
    case snmp_tag::kGauge:
    case snmp_tag::kTimeTicks:
    case snmp_tag::kUInteger:
        // For these four tags the type stays kOther in both forms.
        if (form == Form::Plain) return std::string();
        return std::to_string(unsigned32(content));
    default:
        return std::string();
    }
}

// The first varbind the scan finds: its OID content and its value's tag position.
struct ScannedVarbind {
    size_t oidContent;
    size_t oidLength;
    size_t valueTypeIndex;
};

std::optional<ScannedVarbind> scanned(Bytes msg, const SnmpOidPosition& at) {
    const size_t content = at.oidLengthIndex + 1;
    // The scan has seen the length byte inside msg, so content is at most msg.size() and the
    // subtraction cannot wrap. The value position may equal msg.size(); readTlv then refuses it.
    if (at.oidLength > msg.size() - content) return std::nullopt;
    return ScannedVarbind{content, at.oidLength, content + at.oidLength};
}

std::optional<ScannedVarbind> firstScanned(Bytes msg) {
    SnmpOidPosition at;
    if (!SNMPMessage::extractOIDPositionAndLengthFromMessage(msg, at.oidPosition, at.oidLengthIndex, at.oidLength))
        return std::nullopt;
    return scanned(msg, at);
}

}  // namespace

std::optional<int64_t> SNMPMessage::decodeInteger(Bytes content) {
    if (content.empty() || content.size() > 8) return std::nullopt;
    // Starting with all ones extends the sign: 80 gives -128, while 00 80 gives 128. The shifts
    // are done unsigned so that no signed value overflows.
    uint64_t v = (content[0] & 0x80) ? ~uint64_t{0} : 0;
    for (uint8_t b : content) v = (v << 8) | b;
    return static_cast<int64_t>(v);
}

std::optional<SnmpMessageInfo> SNMPMessage::parseMessage(Bytes msg) {
    auto outer = expectTlv(msg, 0, msg.size(), snmp_tag::kSequence);
    // The outer SEQUENCE must span all the bytes, so trailing data is refused. Below, each field
    // is read within the end of its parent, not of msg.
    if (!outer || outer->end() != msg.size()) return std::nullopt;
    SnmpMessageInfo info;
    auto version = expectTlv(msg, outer->content, outer->end(), snmp_tag::kInteger);
    if (!version) return std::nullopt;
    auto community = expectTlv(msg, version->end(), outer->end(), snmp_tag::kOctetString);
    if (!community) return std::nullopt;
    auto pdu = readTlv(msg, community->end(), outer->end());
    // The accepted PDU tags are the range A0 to A3, and the PDU must be the last field of the
    // message.
    if (!pdu || pdu->tag < snmp_tag::kGetRequest || pdu->tag > snmp_tag::kSetRequest || pdu->end() != outer->end())
        return std::nullopt;
    auto id = expectTlv(msg, pdu->content, pdu->end(), snmp_tag::kInteger);
    // Once one field is missing, the ones after it become none as well, so testing list covers all
    // four.
    auto status = id ? expectTlv(msg, id->end(), pdu->end(), snmp_tag::kInteger) : std::nullopt;
    auto index = status ? expectTlv(msg, status->end(), pdu->end(), snmp_tag::kInteger) : std::nullopt;
    auto list = index ? expectTlv(msg, index->end(), pdu->end(), snmp_tag::kSequence) : std::nullopt;
    if (!list || list->end() != pdu->end()) return std::nullopt;
    auto v = readInteger(msg, *version);
    auto i = readInteger(msg, *id);
    auto s = readInteger(msg, *status);
    auto x = readInteger(msg, *index);
    if (!v || !i || !s || !x) return std::nullopt;
    info.version = *v;
    info.community.assign(msg.begin() + community->content, msg.begin() + community->end());
    info.pduType = pdu->tag;
    info.requestId = *i;
    info.errorStatus = *s;
    info.errorIndex = *x;
    // An empty list is accepted and gives no varbinds. Each round moves pos by at least the two
    // header bytes, so the loop ends.
    for (size_t pos = list->content; pos < list->end();) {
        auto varbind = expectTlv(msg, pos, list->end(), snmp_tag::kSequence);
        auto name = varbind ? expectTlv(msg, varbind->content, varbind->end(), snmp_tag::kObjectId) : std::nullopt;
        auto value = name ? readTlv(msg, name->end(), varbind->end()) : std::nullopt;
        // The value must fill the rest of its varbind; a further field inside it refuses the whole
        // message.
        if (!value || value->end() != varbind->end()) return std::nullopt;
        // The value's tag directly follows the OID content, so the end of the name is its index.
        info.varbinds.push_back({name->content, name->length, name->end()});
        pos = varbind->end();
    }
    return info;
}

std::vector<SnmpOidPosition> SNMPMessage::extractAllOIDPositionAndLengthFromMessage(Bytes msg) {
    std::vector<SnmpOidPosition> found;
    // Looks for the bytes 30, any length byte, 06, with p on the 06; p starts at 2 for the look
    // back and stops early enough to read the OID's length byte. No structure is followed, so
    // replies that parseMessage refuses can still give varbinds.
    for (size_t p = 2; p + 1 < msg.size(); ++p)
        if (msg[p - 2] == snmp_tag::kSequence && msg[p] == snmp_tag::kObjectId) found.push_back({p, p + 1, msg[p + 1]});
    return found;
}

bool SNMPMessage::extractOIDPositionAndLengthFromMessage(Bytes msg, size_t& oidPositionIndex,
                                                         size_t& oidLengthIndex, size_t& oidLengthValue) {
    const auto all = extractAllOIDPositionAndLengthFromMessage(msg);
    // The three outputs stay untouched when nothing is found.
    if (all.empty()) return false;
    oidPositionIndex = all.front().oidPosition;
    oidLengthIndex = all.front().oidLengthIndex;
    oidLengthValue = all.front().oidLength;
    return true;
}

std::optional<std::string> SNMPMessage::extractValueStringFromMessage(Bytes msg, size_t valueTypeIndex, int& type,
                                                                      int rtnChar) {
    return decodeValue(msg, valueTypeIndex, type, rtnChar, Form::Typed);
}

std::optional<std::string> SNMPMessage::extractValueStringFromMessage(Bytes msg, size_t valueTypeIndex) {
    int type = 0;
    return decodeValue(msg, valueTypeIndex, type, 0, Form::Plain);
}

std::optional<std::vector<uint8_t>> SNMPMessage::extractValueDataFromMessage(Bytes msg, size_t valueTypeIndex) {
    // The tag is not looked at: a NULL gives an empty vector, which still counts as found.
    auto t = readTlv(msg, valueTypeIndex, msg.size());
    if (!t) return std::nullopt;
    return std::vector<uint8_t>(msg.begin() + t->content, msg.begin() + t->end());
}

std::optional<std::string> SNMPMessage::convertOIDDataToString(Bytes content) {
    if (content.empty()) return std::nullopt;
    std::string text = content[0] == 0x2B ? "1.3" : "0.0";
    uint64_t arc = 0;
    bool open = false;
    for (size_t i = 1; i < content.size(); ++i) {
        // Each byte adds seven bits until one has its top bit clear: 82 gives 2, then 2C gives 2 *
        // 128 + 44 = 300.
        arc = (arc << 7) | (content[i] & 0x7F);
        // Tested after every byte, so arc is within 32 bits before each shift and cannot overflow
        // its 64.
        if (arc > 0xFFFFFFFFu) return std::nullopt;
        open = (content[i] & 0x80) != 0;
        if (!open) {
            text += '.';
            text += std::to_string(arc);
            arc = 0;
        }
    }
    // The last byte announced another one, so the final arc is incomplete.
    if (open) return std::nullopt;
    return text;
}

bool SNMPMessage::extractSysIDFromMsg(Bytes msg, std::string& sysID) {
    // Cleared first, so a failure leaves it empty; the other extract methods leave their outputs
    // as they were.
    sysID.clear();
    auto first = firstScanned(msg);
    auto text = first ? extractValueStringFromMessage(msg, first->valueTypeIndex) : std::nullopt;
    if (!text) return false;
    sysID = *text;
    return true;
}

bool SNMPMessage::extractDataFromMsg(Bytes msg, const char* community, std::vector<uint8_t>& contents) {
    // community is tested for null only; its text is not compared with the one in the message.
    auto first = community ? firstScanned(msg) : std::nullopt;
    auto data = first ? extractValueDataFromMessage(msg, first->valueTypeIndex) : std::nullopt;
    if (!data) return false;
    contents = std::move(*data);
    return true;
}

bool SNMPMessage::extractStringFromMsg(Bytes msg, const char* community, std::string& contents) {
    auto first = community ? firstScanned(msg) : std::nullopt;
    auto text = first ? extractValueStringFromMessage(msg, first->valueTypeIndex) : std::nullopt;
    if (!text) return false;
    contents = *text;
    return true;
}

bool SNMPMessage::extractStringFromMsg(Bytes msg, const char* community, std::string& nextOID,
                                       std::string& contents) {
    auto first = community ? firstScanned(msg) : std::nullopt;
    if (!first) return false;
    auto oid = convertOIDDataToString(msg.subspan(first->oidContent, first->oidLength));
    auto text = extractValueStringFromMessage(msg, first->valueTypeIndex);
    // Both texts must decode before either output is written, so the caller never gets one without
    // the other.
    if (!oid || !text) return false;
    nextOID = *oid;
    contents = *text;
    return true;
}

bool SNMPMessage::extractAllStringsFromMsg(Bytes msg, const char* community, std::vector<std::string>& oids,
                                           std::vector<std::string>& contents) {
    if (!community) return false;
    bool any = false;
    for (const SnmpOidPosition& at : extractAllOIDPositionAndLengthFromMessage(msg)) {
        auto varbind = scanned(msg, at);
        // A varbind whose OID runs past the end is skipped, and the scan results after it are
        // still tried.
        if (!varbind) continue;
        // Each varbind adds one entry to both lists, an empty one if decoding fails, so their new
        // entries pair up. Entries already in the lists are kept.
        oids.push_back(convertOIDDataToString(msg.subspan(varbind->oidContent, varbind->oidLength)).value_or(""));
        contents.push_back(extractValueStringFromMessage(msg, varbind->valueTypeIndex).value_or(""));
        any = true;
    }
    return any;
}

bool SNMPMessage::isIPv4Address(std::string_view text) {
    in_addr a;
    // The copy supplies the terminator that inet_pton needs and a string_view may lack. A result
    // of 1 means the text parsed; 0 means it is no address of this family.
    return inet_pton(AF_INET, std::string(text).c_str(), &a) == 1;
}

bool SNMPMessage::isIPv6Address(std::string_view text) {
    in6_addr a;
    return inet_pton(AF_INET6, std::string(text).c_str(), &a) == 1;
}
