// Hand-made BER bytes for tests: fields, varbinds and whole messages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ber {

using Bytes = std::vector<uint8_t>;

// "30 27 02 01 00" to bytes; spaces are optional.
inline Bytes hex(std::string_view text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        // Anything that is not a hex digit yields -1 and is skipped without resetting a pending
        // high digit, so "3 0" still gives the single byte 0x30.
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    // A last digit without a partner is dropped: "30 2" gives only 0x30.
    return out;
}

inline std::string toHex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A field with the shortest length form.
inline Bytes tlv(uint8_t tag, const Bytes& content) {
    // The braces make a vector holding the tag itself; parentheses would make one of tag zero
    // bytes.
    Bytes out{tag};
    const size_t n = content.size();
    if (n < 0x80) {
        out.push_back(static_cast<uint8_t>(n));
    } else if (n < 0x100) {
        // 0x81 announces one length byte, needed from 128 up because a set top bit marks the long
        // form: 200 bytes give 81 C8.
        out.push_back(0x81);
        out.push_back(static_cast<uint8_t>(n));
    } else {
        // Two length bytes, high one first, reach 65535: 300 bytes give 82 01 2C.
        out.push_back(0x82);
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(n));
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// The OID comes as bare content and is wrapped here, but the value must already be a complete
// field with tag and length.
inline Bytes varbind(const Bytes& oidContent, const Bytes& value) {
    return tlv(0x30, cat({tlv(0x06, oidContent), value}));
}

// An SNMPv1 message; idContent is the request id's INTEGER content as the agent writes it.
inline Bytes message(const Bytes& idContent, uint8_t errorStatus, const std::vector<Bytes>& varbinds,
                     std::string_view community = "public", uint8_t pduType = 0xA2) {
    Bytes list;
    for (const Bytes& v : varbinds) list.insert(list.end(), v.begin(), v.end());
    // The request id goes in unchanged, so a test can choose its exact encoding; the error index
    // is always 0.
    Bytes pdu = tlv(pduType, cat({tlv(0x02, idContent), tlv(0x02, {errorStatus}), tlv(0x02, {0}), tlv(0x30, list)}));
    return tlv(0x30, cat({tlv(0x02, {0}), tlv(0x04, text(community)), pdu}));
}

}  // namespace ber
