/*
 * Unpacks the marked text of a helper request, runs the matching operation and hands its result to
 * the reply callback as text. The magic packet and echo methods parse their argument here and pass
 * absent fields on as null pointers; the other methods give the whole argument to a ZRService
 * function. Each method calls reply once, before it returns.
 */
#include "helper/MacNoxServiceXPC.h"

#include "common/WakeOnLan.h"
#include "helper/Markers.h"
#include "helper/ServiceRequests.h"

namespace {

// The match is exact: "NULL" becomes absent, while "null" and an empty field stay as they are.
std::optional<std::string> presentUnlessNull(std::optional<std::string> field) {
    if (field && *field == "NULL") return std::nullopt;
    return field;
}

// The pointer borrows from the field, so the request must outlive the call that uses it. An empty
// field gives a pointer to "", not null.
const char* orNull(const std::optional<std::string>& field) { return field ? field->c_str() : nullptr; }

}  // namespace

ZRMagicPacketRequest ZRParseMagicPacketRequest(const std::string& argument) {
    ZRMarkedFields fields(argument);
    ZRMagicPacketRequest request;
    request.address = presentUnlessNull(fields.next(":ARGipAddressStr:"));
    request.mac = presentUnlessNull(fields.next(":ARGmacAddressStr:"));
    request.password = presentUnlessNull(fields.next(":ARGpasswordStr:"));
    // An empty password would otherwise reach SendMagicPacket as "" instead of null.
    if (request.password && request.password->empty()) request.password.reset();
    return request;
}

ZREchoRequest ZRParseEchoRequest(const std::string& argument) {
    ZRMarkedFields fields(argument);
    ZREchoRequest request;
    request.address = fields.next(":sIpAddr:END");
    // Without the marker the time-out keeps its default, even if the text holds digits.
    if (request.address) request.timeoutMs = ZRLeadingDecimal(fields.rest());
    return request;
}

void MacNoxServiceXPC::isFilePathWritable_XPC(const std::string& argument, const Reply& reply) {
    reply(ZRServiceIsFilePathWritable(argument));
}

void MacNoxServiceXPC::writeDictionaryToPlistFile_XPC(const std::string& argument, const Reply& reply) {
    reply(ZRServiceWriteDictionaryToPlistFile(argument));
}

void MacNoxServiceXPC::sendMagicPacket_XPC(const std::string& argument, const Reply& reply) {
    auto request = ZRParseMagicPacketRequest(argument);
    reply(std::to_string(SendMagicPacket(orNull(request.address), orNull(request.mac), orNull(request.password))));
}

void MacNoxServiceXPC::sendEchoAndRecvReply_XPC(const std::string& argument, const Reply& reply) {
    auto request = ZRParseEchoRequest(argument);
    // Only a result of exactly 1 is a success; any other value replies "FALSE".
    reply(sendEchoAndRecvReply(orNull(request.address), request.timeoutMs) == 1 ? "TRUE" : "FALSE");
}

void MacNoxServiceXPC::pdeSnmpGet_XPC(const std::string& argument, const Reply& reply) {
    reply(ZRServicePdeSnmpGet(argument));
}

void MacNoxServiceXPC::cancelFileWrite_XPC(const std::string& argument, const Reply& reply) {
    reply(ZRServiceCancelFileWrite(argument));
}

void MacNoxServiceXPC::pdeGetIpAddress_XPC(const std::string& argument, const Reply& reply) {
    reply(ZRServicePdeGetIpAddress(argument));
}
