/*
 * Checks how SNMPMessage reads received bytes: strict parsing of a whole message, decoding of
 * single values and OIDs, and the scanning extractors that return varbinds as text or raw data.
 * Inputs come from the ber helpers, as built messages or literal hex. parseMessage yields offsets
 * into the message, and the value decoders take such an offset, so the same buffer has to be
 * passed to both. Failures show as an empty optional or false, and the decoders that report a type
 * set it even then.
 */
#include <gtest/gtest.h>

#include <optional>

#include "testsupport/BerBuilder.h"
#include "snmp/SNMPMessage.h"

namespace {

using ber::Bytes;
const Bytes kSysDescr = ber::hex("2B 06 01 02 01 01 01 00");

// The value is a complete element with tag and length, not bare content. The id bytes 34 12 stand
// in sending order.
Bytes response(const Bytes& value, std::string_view community = "public") {
    return ber::message({0x34, 0x12}, 0, {ber::varbind(kSysDescr, value)}, community);
}

TEST(SNMPMessageParse, ReadsHeaderAndVarbinds) {
    // The four-byte id and the non-zero error status make sure that neither field is read at a
    // fixed width or assumed to be zero.
    Bytes msg = ber::message({0x00, 0x00, 0x34, 0x12}, 2,
                             {ber::varbind(kSysDescr, ber::hex("02 01 05")), ber::varbind(ber::hex("2B 06"), ber::hex("05 00"))});
    auto info = SNMPMessage::parseMessage(msg);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pduType, 0xA2);
    EXPECT_EQ(info->requestId, 0x3412);  // a padded INTEGER decodes as the minimal one
    EXPECT_EQ(info->errorStatus, 2);
    ASSERT_EQ(info->varbinds.size(), 2u);
    EXPECT_EQ(msg[info->varbinds[0].valueTypeIndex], 0x02);
    EXPECT_EQ(info->varbinds[1].oidLength, 2u);
    EXPECT_EQ(msg[info->varbinds[1].valueTypeIndex], 0x05);
}

TEST(SNMPMessageParse, LongFormLengthsAreRead) {
    Bytes msg = response(ber::tlv(0x04, Bytes(300, 'x')));
    // Makes sure the sample really uses the long form; with 300 bytes of value, every length that
    // encloses it is above 255 as well.
    ASSERT_EQ(msg[1], 0x82);
    auto info = SNMPMessage::parseMessage(msg);
    ASSERT_TRUE(info);
    int type = 0;
    EXPECT_EQ(SNMPMessage::extractValueStringFromMessage(msg, info->varbinds[0].valueTypeIndex, type, 0),
              std::string(300, 'x'));
    EXPECT_EQ(type, 4);
}

TEST(SNMPMessageParse, EveryCutOrOverlongMessageIsRefused) {
    const Bytes good = response(ber::hex("04 02 41 42"));
    ASSERT_TRUE(SNMPMessage::parseMessage(good));
    // Tries each proper prefix, from no bytes up to one byte short, so a cut inside any header or
    // content is covered.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(SNMPMessage::parseMessage(Bytes(good.begin(), good.begin() + n))) << n;

    Bytes trailing = good;
    trailing.push_back(0);
    Bytes valueTooLong = good;
    // The good message ends in 04 02 41 42, so the third byte from the end is the value's length.
    // The outer lengths stay correct, which leaves the inner bound as the one thing that can catch
    // it.
    valueTooLong[valueTooLong.size() - 3] = 0x03;  // the OCTET STRING claims a byte beyond its varbind
    const std::vector<Bytes> broken = {
        trailing,
        valueTooLong,
        ber::message({0x01}, 0, {ber::tlv(0x30, ber::tlv(0x06, kSysDescr))}),   // varbind without value
        ber::message({}, 0, {ber::varbind(kSysDescr, ber::hex("05 00"))}),      // empty request id
        ber::message({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, {}),                     // id beyond 64 bits
        ber::message({0x01}, 0, {ber::varbind(kSysDescr, ber::hex("05 00"))}, "public", 0xA4),
        ber::hex("30 80 02 01 00 00 00"),                                     // indefinite length
        ber::hex("30 85 00 00 00 00 03 02 01 00"),
        ber::hex("31 03 02 01 00"),
    };
    for (const Bytes& b : broken) EXPECT_FALSE(SNMPMessage::parseMessage(b)) << ber::toHex(b);
}

struct ValueCase {
    const char* value;
    // With 0, an OCTET STRING is given as text if it is valid UTF-8 and as hexadecimal otherwise;
    // with 1 it is given as hexadecimal even if readable, so 41 42 gives "4142" instead of "AB".
    int rtnChar;
    std::optional<std::string> text;
    // The code reported through the out parameter, which is not simply the tag. An INTEGER that
    // gets refused reports 3 instead of 2; NULL, the address and counter tags, and values that
    // overrun the data report 5. Since 5 comes both with and without text, the optional has to be
    // checked for success.
    int type;
};

TEST(SNMPMessageDecode, ValueTextAndTypeByTag) {
    // INTEGER content is sign-extended from its first byte: FF FF is -1, while 00 80 is 128
    // because the leading zero keeps it positive. Padding is allowed as long as the value fits 32
    // signed bits. Tag 41 is read unsigned instead, so 00 FF FF FF FF gives 4294967295.
    const ValueCase cases[] = {
        {"02 02 FF FF", 0, "-1", 2},
        {"02 01 05", 0, "5", 2},
        {"02 02 00 80", 0, "128", 2},
        {"02 04 80 00 00 00", 0, "-2147483648", 2},
        {"02 05 00 7F FF FF FF", 0, "2147483647", 2},  // padded
        // No 32-bit value: refused rather than read from its low bytes.
        {"02 09 FF FF FF FF FF FF FF FF FF", 0, std::nullopt, 3},
        {"02 09 00 00 00 00 00 00 00 00 01", 0, std::nullopt, 3},
        {"02 05 00 FF FF FF FF", 0, std::nullopt, 3},
        {"02 00", 0, std::nullopt, 3},
        {"04 02 41 42", 0, "AB", 4},
        {"04 02 41 42", 1, "4142", 4},
        {"04 06 00 11 22 AA BB CC", 0, "001122AABBCC", 4},  // not UTF-8: hexadecimal
        {"04 03 E2 82 AC", 0, "\xE2\x82\xAC", 4},
        {"04 02 C0 80", 0, "C080", 4},        // overlong form
        {"04 03 ED A0 80", 0, "EDA080", 4},   // surrogate
        {"04 00", 0, "", 4},                  // empty, ending with the data
        {"05 00", 0, std::nullopt, 5},
        {"06 03 2B 06 01", 0, "1.3.6.1", 6},  // ends with the data
        {"06 02 2B 86", 0, std::nullopt, 6},
        {"40 04 7F 00 00 01", 0, "127.0.0.1", 5},
        {"40 03 7F 00 00", 0, std::nullopt, 5},
        {"43 02 30 39", 0, "12345", 5},
        {"41 05 00 FF FF FF FF", 0, "4294967295", 5},
        {"44 01 00", 0, "", 5},
        {"04 05 41 42", 0, std::nullopt, 5},  // runs beyond the data
        {"06 04 2B 06", 0, std::nullopt, 5},
        {"04 81", 0, std::nullopt, 5},
        {"04", 0, std::nullopt, 5},
    };
    for (const ValueCase& c : cases) {
        // Two filler bytes put the value at offset 2, because offset 0 is refused even when a
        // complete value stands there, as the checks after the loop show.
        const Bytes msg = ber::cat({ber::hex("30 00"), ber::hex(c.value)});
        // Starts at a code that no case expects, so a call that leaves type unset fails the
        // comparison.
        int type = -1;
        EXPECT_EQ(SNMPMessage::extractValueStringFromMessage(msg, 2, type, c.rtnChar), c.text) << c.value;
        EXPECT_EQ(type, c.type) << c.value;
    }
    int type = -1;
    EXPECT_EQ(SNMPMessage::extractValueStringFromMessage(ber::hex("02 01 05"), 0, type, 0), std::nullopt);
    EXPECT_EQ(SNMPMessage::extractValueStringFromMessage(Bytes{}, 2, type, 0), std::nullopt);
    EXPECT_EQ(SNMPMessage::extractValueStringFromMessage(ber::hex("02 01 05"), 7, type, 0), std::nullopt);
    EXPECT_EQ(type, 5);
}

// The overload without a type formats differently: an OCTET STRING comes out as hexadecimal after
// four spaces, even when it is readable, and tag 43 gives an empty string, not a number.
TEST(SNMPMessageDecode, UntypedValueText) {
    struct Case {
        const char* value;
        std::optional<std::string> text;
    };
    for (Case c : {Case{"02 01 05", "5"}, Case{"04 02 41 42", "    4142"}, Case{"05 00", std::nullopt},
                   Case{"06 02 2B 06", "1.3.6"}, Case{"40 04 0A 00 00 01", "10.0.0.1"}, Case{"43 01 01", ""}}) {
        const Bytes msg = ber::cat({ber::hex("30 00"), ber::hex(c.value)});
        EXPECT_EQ(SNMPMessage::extractValueStringFromMessage(msg, 2), c.text) << c.value;
    }
    // Raw extraction returns the content without tag and length, zero bytes included. A length of
    // 3 with two bytes left gives nothing rather than a shortened value.
    EXPECT_EQ(SNMPMessage::extractValueDataFromMessage(ber::hex("30 00 04 02 00 FF"), 2), ber::hex("00 FF"));
    EXPECT_EQ(SNMPMessage::extractValueDataFromMessage(ber::hex("30 00 04 03 00 FF"), 2), std::nullopt);
}

TEST(SNMPMessageDecode, OidContentToText) {
    struct Case {
        const char* content;
        std::optional<std::string> text;
    };
    // An arc may reach 4294967295; 90 80 80 80 00 is 16 * 2^28 = 2^32, one too many. 2B 86 is
    // refused because its last byte still has the high bit set, which announces another byte.
    for (Case c : {Case{"2B 06 01 02 01 01 01 00", "1.3.6.1.2.1.1.1.0"}, Case{"2B 81 00", "1.3.128"},
                   Case{"2B 7F", "1.3.127"}, Case{"2B 8F FF FF FF 7F", "1.3.4294967295"}, Case{"2B", "1.3"},
                   Case{"2A 03", "0.0.3"}, Case{"2B 90 80 80 80 00", std::nullopt}, Case{"2B 86", std::nullopt},
                   Case{"", std::nullopt}})
        EXPECT_EQ(SNMPMessage::convertOIDDataToString(ber::hex(c.content)), c.text) << c.content;
}

TEST(SNMPMessageScan, FindsShortVarbindHeaders) {
    // A seven-byte community puts the first OID tag at byte 30.
    const Bytes msg = response(ber::hex("04 02 41 42"), "private");
    size_t position = 0, lengthIndex = 0, length = 0;
    ASSERT_TRUE(SNMPMessage::extractOIDPositionAndLengthFromMessage(msg, position, lengthIndex, length));
    // Bytes before the OID tag: 2 outer header, 3 version, 9 community, 2 PDU header, 4 id, 3 + 3
    // error fields, 2 list header and 2 varbind header, 30 in all. The tag and length take two
    // more and the content eight, so the value starts at 40, where parseMessage must also place
    // it.
    EXPECT_EQ(position, 30u);
    EXPECT_EQ(lengthIndex, 31u);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(msg[30 + 2 + length], 0x04);
    EXPECT_EQ(SNMPMessage::parseMessage(msg)->varbinds[0].valueTypeIndex, 30 + 2 + length);

    const Bytes two = ber::message({1}, 0, {ber::varbind(kSysDescr, ber::hex("02 01 01")),
                                            ber::varbind(ber::hex("2B 06 07"), ber::hex("04 01 5A"))});
    EXPECT_EQ(SNMPMessage::extractAllOIDPositionAndLengthFromMessage(two).size(), 2u);
    EXPECT_FALSE(SNMPMessage::extractOIDPositionAndLengthFromMessage(ber::hex("30 0A 02 01"), position,
                                                                     lengthIndex, length));
}

TEST(SNMPMessageScan, FirstVarbindExtractors) {
    const Bytes msg = ber::message({1}, 0, {ber::varbind(kSysDescr, ber::hex("04 03 61 62 63")),
                                            ber::varbind(ber::hex("2B 06 07"), ber::hex("02 01 2A"))});
    std::string oid, text;
    // Although the message has two varbinds, the single-result extractors return the first one.
    // The string form gives 61 62 63 as spaced hexadecimal, the data form as the bytes of "abc".
    ASSERT_TRUE(SNMPMessage::extractStringFromMsg(msg, "public", oid, text));
    EXPECT_EQ(oid, "1.3.6.1.2.1.1.1.0");
    EXPECT_EQ(text, "    616263");
    std::vector<uint8_t> data;
    ASSERT_TRUE(SNMPMessage::extractDataFromMsg(msg, "public", data));
    EXPECT_EQ(data, ber::text("abc"));
    // A null community makes both extractors fail, even on a message that they read with a
    // community given.
    EXPECT_FALSE(SNMPMessage::extractDataFromMsg(msg, nullptr, data));
    EXPECT_FALSE(SNMPMessage::extractStringFromMsg(msg, nullptr, text));

    std::vector<std::string> oids, values;
    ASSERT_TRUE(SNMPMessage::extractAllStringsFromMsg(msg, "", oids, values));
    EXPECT_EQ(oids, (std::vector<std::string>{"1.3.6.1.2.1.1.1.0", "1.3.6.7"}));
    // Both lists keep the order of the varbinds, so an OID and its value share an index.
    EXPECT_EQ(values, (std::vector<std::string>{"    616263", "42"}));

    // Starts non-empty to show that a failed extraction clears the old text, so a caller cannot
    // mistake it for a new result.
    std::string sysID = "old";
    EXPECT_FALSE(SNMPMessage::extractSysIDFromMsg(ber::message({1}, 0, {ber::varbind(kSysDescr, ber::hex("05 00"))}),
                                                  sysID));
    EXPECT_EQ(sysID, "");
    EXPECT_TRUE(SNMPMessage::extractSysIDFromMsg(msg, sysID));
    EXPECT_EQ(sysID, "    616263");

    // An OID header that claims more bytes than arrived reads nothing.
    Bytes cut = ber::hex("30 05 06 09 2B 06 01");
    EXPECT_FALSE(SNMPMessage::extractStringFromMsg(cut, "public", text));
    // The assignments empty both vectors and pass them on as the output arguments, so results of
    // the earlier call are not carried in.
    EXPECT_FALSE(SNMPMessage::extractAllStringsFromMsg(cut, "public", oids = {}, values = {}));
}

// The IPv4 check wants all four parts and the IPv6 check takes the shortened "::" form. A host
// name is not an IPv6 address, and an IPv6 text does not pass as IPv4.
TEST(SNMPMessage, AddressTexts) {
    EXPECT_TRUE(SNMPMessage::isIPv4Address("192.168.0.1"));
    EXPECT_FALSE(SNMPMessage::isIPv4Address("192.168.0"));
    EXPECT_FALSE(SNMPMessage::isIPv4Address("::1"));
    EXPECT_TRUE(SNMPMessage::isIPv6Address("fe80::1"));
    EXPECT_FALSE(SNMPMessage::isIPv6Address("printer.local"));
}

}  // namespace
