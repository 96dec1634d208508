/*
 * Pins down, byte by byte, the SNMP requests that a MIBConnection builds and the rules its
 * SNMPMessage helpers keep while encoding. The connection tests pass a community, an OID text and
 * a 16-bit id to one call, then read the result through msg(), either as hex or by parsing it
 * back. The SNMPMessage tests go below that, to OID encoding, the framing check and the field
 * setters that end in writeSnmpMessageToData(). A connection builds a single request, so a test
 * that needs another one creates another object.
 */
#include "snmp/MIBConnection.h"

#include <gtest/gtest.h>

#include "testsupport/BerBuilder.h"

namespace {

std::string requestHex(std::string_view community, std::string_view oid, uint16_t id) {
    MIBConnection c;
    EXPECT_TRUE(c.requestGenericWithSingleResponse(community, nullptr, oid, id));
    return ber::toHex(c.msg().data());
}

TEST(MIBConnection, GetRequestBytesOfSixByteCommunity) {
    // Each length counts what follows it: 0x27 (39) is 3 bytes of version, 8 of community and 28
    // of PDU; 0x1A (26) is 4 of id, 3 + 3 of error fields and 16 of varbind list. The first two
    // arcs share one byte, 1 * 40 + 3 = 0x2B.
    EXPECT_EQ(requestHex("public", "1.3.6.1.2.1.1.1.0", 0x1234),
              "30 27 02 01 00 04 06 70 75 62 6C 69 63 A0 1A 02 02 34 12 02 01 00 02 01 00 "
              "30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00");
}

TEST(MIBConnection, LongCommunityUsesTwoByteLengths) {
    const std::string community(200, 'c');
    MIBConnection c;
    ASSERT_TRUE(c.requestGenericWithSingleResponse(community, nullptr, "1.3.6.1.2.1.1.1.0", 0x0102));
    const ber::Bytes& d = c.msg().data();
    // 4 header bytes plus 0xEB (235) of content: 3 for the version, 4 + 200 for the community and
    // 28 for the PDU. The PDU therefore starts at 11 + 200 = 211, where its lengths are in the
    // short form again.
    ASSERT_EQ(d.size(), 239u);
    EXPECT_EQ(ber::toHex(ber::Bytes(d.begin(), d.begin() + 11)), "30 82 00 EB 02 01 00 04 82 00 C8");
    EXPECT_EQ(ber::toHex(ber::Bytes(d.begin() + 211, d.end())),
              "A0 1A 02 02 02 01 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00");
}

// A community must have 1 to 255 bytes. A refused request leaves the message empty, not half
// built.
TEST(MIBConnection, CommunityLimits) {
    MIBConnection ok;
    EXPECT_TRUE(ok.requestGenericWithSingleResponse(std::string(255, 'x'), nullptr, "1.3.6", 1));
    MIBConnection tooLong;
    EXPECT_FALSE(tooLong.requestGenericWithSingleResponse(std::string(256, 'x'), nullptr, "1.3.6", 1));
    EXPECT_TRUE(tooLong.msg().data().empty());
    MIBConnection empty;
    EXPECT_FALSE(empty.requestGenericWithSingleResponse("", nullptr, "1.3.6", 1));
}

TEST(MIBConnection, BuildsOneRequestOnly) {
    MIBConnection c;
    EXPECT_EQ(c.reqType(), 0);
    ASSERT_TRUE(c.requestGenericWithSingleResponse("public", nullptr, "1.3.6.1", 7));
    // A copy, so the check after the second call compares with the bytes as they were before it.
    const ber::Bytes first = c.msg().data();
    EXPECT_EQ(c.reqType(), 4);
    // The refused call must leave both the bytes and the identifier of the first request
    // untouched.
    EXPECT_FALSE(c.requestGenericWithSingleResponse("other", nullptr, "1.3.6.2", 8));
    EXPECT_EQ(c.msg().data(), first);
    EXPECT_EQ(c.requestIdentifier(), 7);
    EXPECT_TRUE(c.getRawDataCopy().empty());
}

// The id travels low byte first, so what an agent decodes (and echoes) is
// the swapped 16-bit value read as a signed INTEGER.
TEST(MIBConnection, RequestIdAsTheAgentDecodesIt) {
    struct Case {
        uint16_t id;
        int64_t decoded;
    };
    // 0x0080 is sent as 80 00 and read back high byte first as 0x8000, which is -32768 in 16
    // signed bits; 0x7F00 is sent as 00 7F and stays positive, 127.
    for (Case c : {Case{0x1234, 0x3412}, Case{0x0080, -32768}, Case{0x00FF, -256}, Case{0x7F00, 0x007F}}) {
        MIBConnection m;
        ASSERT_TRUE(m.requestGenericWithSingleResponse("public", nullptr, "1.3.6", c.id));
        EXPECT_EQ(m.msg().requestIdValue(), c.decoded) << c.id;
    }
}

TEST(MIBConnection, RequestParsesBackAsGetRequest) {
    MIBConnection c;
    // Mixes arcs of one, two (300), three (99999) and five (4294967295) encoded bytes, so a slip
    // in any width shows in the round trip.
    const std::string oid = "1.3.6.1.4.1.99999.300.4294967295.0";
    ASSERT_TRUE(c.requestGenericWithSingleResponse("pub lic", nullptr, oid, 0xBEEF));
    auto info = SNMPMessage::parseMessage(c.msg().data());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 0);
    EXPECT_EQ(info->community, "pub lic");
    EXPECT_EQ(info->pduType, 0xA0);
    EXPECT_EQ(info->requestId, c.msg().requestIdValue());
    EXPECT_EQ(info->errorStatus, 0);
    ASSERT_EQ(info->varbinds.size(), 1u);
    const SnmpVarbindInfo& v = info->varbinds[0];
    // The offsets in a varbind count from the start of the whole message, so they index this span
    // directly.
    auto bytes = std::span<const uint8_t>(c.msg().data());
    EXPECT_EQ(SNMPMessage::convertOIDDataToString(bytes.subspan(v.oidContent, v.oidLength)), oid);
    EXPECT_EQ(c.msg().data()[v.valueTypeIndex], 0x05);
}

TEST(SNMPMessage, OidContentBytes) {
    struct Case {
        const char* oid;
        const char* bytes;
    };
    // Arcs after the second are written in groups of 7 bits, with the high bit set on all but the
    // last byte: 128 becomes 81 00, and 16384 is the first to need three bytes. Leading zeros are
    // accepted, so 06 encodes as 6.
    for (Case c : {Case{"1.3.6.1.2.1.1.1.0", "2B 06 01 02 01 01 01 00"}, Case{"1.3.127", "2B 7F"},
                   Case{"1.3.128", "2B 81 00"}, Case{"1.3.16383", "2B FF 7F"}, Case{"1.3.16384", "2B 81 80 00"},
                   Case{"1.3.4294967295", "2B 8F FF FF FF 7F"}, Case{"0.0", "00"}, Case{"2.5.0", "55 00"},
                   Case{"1.3.06", "2B 06"}}) {
        uint8_t buffer[256] = {};
        int n = SNMPMessage::copyOid(c.oid, buffer);
        ASSERT_GT(n, 0) << c.oid;
        EXPECT_EQ(ber::toHex(ber::Bytes(buffer, buffer + n)), c.bytes) << c.oid;
        // The length computed without writing must equal the count copyOid returns.
        EXPECT_EQ(SNMPMessage::getVarbindOIDLength(c.oid), n) << c.oid;
    }
}

TEST(SNMPMessage, OidTextsThatCannotBeEncodedAreRefused) {
    std::string longest = "1.3";
    while (longest.size() < 255) longest += ".1";
    // "1.3" plus 126 times ".1" is 3 + 252 = 255 characters and encodes to 1 + 126 = 127 bytes.
    // Adding a "1" only turns the last arc into 11, so that text is refused for its 256
    // characters, not for its encoded size.
    ASSERT_EQ(longest.size(), 255u);
    uint8_t buffer[256];
    EXPECT_EQ(SNMPMessage::copyOid(longest, buffer), 127);

    for (std::string oid : {std::string(""), std::string("1"), std::string("1."), std::string("1.3."),
                            std::string("1..3"), std::string(".1.3.6"), std::string("a.3"), std::string("1.3.x"),
                            std::string("1.3.-1"), std::string("1.3.+5"), std::string("1.3.4294967296"),
                            std::string("12.3.4"), std::string("1.34"), std::string("7.9.1"), std::string("1.3.6 "),
                            longest + "1"}) {
        EXPECT_EQ(SNMPMessage::copyOid(oid, buffer), -1) << oid;
        EXPECT_EQ(SNMPMessage::getVarbindOIDLength(oid), -1) << oid;
        MIBConnection c;
        EXPECT_FALSE(c.requestGenericWithSingleResponse("public", nullptr, oid, 1)) << oid;
        EXPECT_TRUE(c.msg().data().empty()) << oid;
    }
}

// Only the outer frame counts here: the accepted samples have no community or PDU. The tag's
// length must match the bytes present, so 30 04 with three bytes fails, and a failure clears the
// data. A length may take the short form or 82 with two bytes; the 81 form is refused even when
// its count fits.
TEST(SNMPMessage, ValidityCheckEmptiesABrokenMessage) {
    SNMPMessage m;
    m.setData(ber::hex("30 03 02 01 00"));
    EXPECT_TRUE(m.isSnmpValid());
    m.setData(ber::hex("30 04 02 01 00"));
    EXPECT_FALSE(m.isSnmpValid());
    EXPECT_TRUE(m.data().empty());
    m.setData(ber::hex("30 82 00 02 05 00"));
    EXPECT_TRUE(m.isSnmpValid());
    m.setData(ber::hex("30 81 02 05 00"));
    EXPECT_FALSE(m.isSnmpValid());
}

// An OCTET STRING that announces 3 bytes but holds none writes nothing and returns -1. A 0x30
// sequence may lack content, because its members are written as separate fields; just its header
// goes out, with 300 as 01 2C.
TEST(SNMPMessage, FieldWithoutItsContentIsNotWritten) {
    SNMPMessage m;
    SnmpVar missing;
    SNMPMessage::setSnmpVar(missing, 0x04, 3);
    EXPECT_EQ(m.copyVar(missing), -1);
    SnmpVar header{0x30, 300, {}};
    EXPECT_EQ(m.copyVar(header), 0);
    EXPECT_EQ(ber::toHex(m.data()), "30 82 01 2C");
}

TEST(SNMPMessage, SeveralVarbindsSerialise) {
    SNMPMessage m;
    m.setVersion(0);
    ASSERT_TRUE(m.setCommunityString("p"));
    m.setPduWithType(0xA1, 0);
    const uint8_t id = 9;
    m.setRequestId(&id, 0x02, 1);
    m.setError(0);
    m.setErrorIndex(0);
    // The zeros given as sequence lengths do not reach the output. The written ones follow from
    // the content: varbinds of 8 and 9 bytes make a list of 0x11 (17), and with three 3-byte
    // fields the PDU holds 9 + 19 = 0x1C (28).
    m.setMessageSequenceLength(0);
    m.setVarbindListSequenceLength(0);
    m.setVarbindSequenceLength(0);
    ASSERT_TRUE(m.setVarbindOidsWithNilValues({"1.3.6", "1.3.200"}));
    ASSERT_EQ(m.writeSnmpMessageToData(), 0);
    EXPECT_EQ(ber::toHex(m.data()),
              "30 24 02 01 00 04 01 70 A1 1C 02 01 09 02 01 00 02 01 00 30 11 30 06 06 02 2B 06 05 00 "
              "30 07 06 03 2B 81 48 05 00");
    // One bad OID rejects the whole list and also drops the two varbinds stored before.
    EXPECT_FALSE(m.setVarbindOidsWithNilValues({"1.3.6", "bad"}));
    EXPECT_EQ(m.varbindCount(), 0);
}

}  // namespace
