// The SNMP reply decoder on the bytes of one datagram.
#include <span>

#include "snmp/SNMPMessage.h"

// Decodes the datagram varbind by varbind from the indexes parseMessage gives, then through the
// whole-message extractors, which run even when that parse yields nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SNMPMessage::Bytes msg(data, size);
    if (auto info = SNMPMessage::parseMessage(msg)) {
        for (const auto& vb : info->varbinds) {
            // subspan requires offset and length to lie within msg, so this relies on
            // parseMessage's bounds.
            SNMPMessage::convertOIDDataToString(msg.subspan(vb.oidContent, vb.oidLength));
            int type = 0;
            SNMPMessage::extractValueStringFromMessage(msg, vb.valueTypeIndex, type, 0);
            SNMPMessage::extractValueStringFromMessage(msg, vb.valueTypeIndex, type, 1);
            SNMPMessage::extractValueDataFromMessage(msg, vb.valueTypeIndex);
        }
    }
    std::string text, oid;
    std::vector<uint8_t> contents;
    SNMPMessage::extractSysIDFromMsg(msg, text);
    SNMPMessage::extractDataFromMsg(msg, "public", contents);
    SNMPMessage::extractStringFromMsg(msg, "public", oid, text);
    std::vector<std::string> oids, values;
    SNMPMessage::extractAllStringsFromMsg(msg, "public", oids, values);
    // first(n) needs n within the span: 4 bytes of input pass 4, while 20 pass 9.
    SNMPMessage::decodeInteger(msg.first(std::min<size_t>(size, 9)));
    return 0;
}
