// The protocol between the helper tool and HelperService: seven methods,
// each taking one string and answering one string through its reply.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "xpc/Connection.h"
#include "xpc/Interface.h"

inline constexpr char kZRHelperServiceName[] = "jp.zr-VELORAN.48Q-5t";
inline constexpr char kZRHelperProtocolName[] = "XPC_Protocol4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7";

class XPC_Protocol4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7 {
public:
    using Reply = xpc::Reply;
    virtual ~XPC_Protocol4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7() = default;

    virtual void isFilePathWritable_XPC(const std::string& argument, const Reply& reply) = 0;
    virtual void writeDictionaryToPlistFile_XPC(const std::string& argument, const Reply& reply) = 0;
    virtual void sendMagicPacket_XPC(const std::string& argument, const Reply& reply) = 0;
    virtual void sendEchoAndRecvReply_XPC(const std::string& argument, const Reply& reply) = 0;
    virtual void pdeSnmpGet_XPC(const std::string& argument, const Reply& reply) = 0;
    virtual void cancelFileWrite_XPC(const std::string& argument, const Reply& reply) = 0;
    virtual void pdeGetIpAddress_XPC(const std::string& argument, const Reply& reply) = 0;
};

using ZRHelperProtocol = XPC_Protocol4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7;
using ZRHelperMethod = void (ZRHelperProtocol::*)(const std::string&, const ZRHelperProtocol::Reply&);

// The methods in the order of the protocol, with the names they travel by.
struct ZRHelperMethodEntry {
    const char* name;
    ZRHelperMethod method;
};
inline constexpr ZRHelperMethodEntry kZRHelperMethods[] = {
    {"isFilePathWritable_XPC:reply:", &ZRHelperProtocol::isFilePathWritable_XPC},
    {"writeDictionaryToPlistFile_XPC:reply:", &ZRHelperProtocol::writeDictionaryToPlistFile_XPC},
    {"sendMagicPacket_XPC:reply:", &ZRHelperProtocol::sendMagicPacket_XPC},
    {"sendEchoAndRecvReply_XPC:reply:", &ZRHelperProtocol::sendEchoAndRecvReply_XPC},
    {"pdeSnmpGet_XPC:reply:", &ZRHelperProtocol::pdeSnmpGet_XPC},
    {"cancelFileWrite_XPC:reply:", &ZRHelperProtocol::cancelFileWrite_XPC},
    {"pdeGetIpAddress_XPC:reply:", &ZRHelperProtocol::pdeGetIpAddress_XPC},
};

// The interface made from the protocol, for both ends of a connection.
xpc::Interface ZRHelperProtocolInterface();

// The protocol on the client side: a call of a protocol method becomes one
// message on the connection; its reply runs on the connection's queue.
class ZRHelperRemoteProxy {
public:
    ZRHelperRemoteProxy(xpc::Connection& connection, std::chrono::milliseconds replyTimeout)
        : connection_(connection), replyTimeout_(replyTimeout) {}

    void call(ZRHelperMethod method, const std::string& argument, const xpc::Reply& reply);

private:
    xpc::Connection& connection_;
    std::chrono::milliseconds replyTimeout_;
};

// The service side: hands each message to an object of the protocol.
class ZRHelperExportedObject final : public xpc::ExportedObject {
public:
    explicit ZRHelperExportedObject(std::shared_ptr<ZRHelperProtocol> object) : object_(std::move(object)) {}
    void invoke(std::size_t method, const std::string& argument, const xpc::Reply& reply) override;

private:
    std::shared_ptr<ZRHelperProtocol> object_;
};
