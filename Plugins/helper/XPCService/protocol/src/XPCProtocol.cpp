/*
 * Carries protocol calls by way of kZRHelperMethods: the client looks up a method's name there,
 * and the service uses the message's index into the same table, so both ends need the same order.
 */
#include "helper/XPCProtocol.h"

xpc::Interface ZRHelperProtocolInterface() {
    xpc::Interface interface{kZRHelperProtocolName, {}};
    for (const auto& entry : kZRHelperMethods) interface.methods.emplace_back(entry.name);
    return interface;
}

void ZRHelperRemoteProxy::call(ZRHelperMethod method, const std::string& argument, const xpc::Reply& reply) {
    for (const auto& entry : kZRHelperMethods)
        if (entry.method == method) connection_.sendMessage(entry.name, argument, reply, replyTimeout_);
}

void ZRHelperExportedObject::invoke(std::size_t method, const std::string& argument, const xpc::Reply& reply) {
    // An index past the table is dropped without running the reply.
    if (method >= std::size(kZRHelperMethods)) return;
    const ZRHelperMethodEntry& entry = kZRHelperMethods[method];
    (object_.get()->*entry.method)(argument, reply);
}
