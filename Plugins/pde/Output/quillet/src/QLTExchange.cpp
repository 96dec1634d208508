/*
 * Reads a device's description to learn its versions, port and TLS setting, and sends requests to
 * the device and sorts out the replies. QLTConfigurationCheck tests the versions and resets the
 * result; soap_ConfigurationCheck then pings the host, fetches the description over HTTP and fills
 * the result. mSendAndGetRes needs a handle whose session has a transport. It sends the request,
 * passes the reply to the debug dump if asked, and turns an error report into a code and a text on
 * the handle.
 */
#include "quillet/QLTExchange.h"

#include <cstring>
#include <vector>

#include "common/TextUtil.h"
#include "quillet/QLTDebugDump.h"
#include "quillet/QLTHostText.h"
#include "quillet/QLTHttp.h"
#include "quillet/QLTLog.h"
#include "quillet/QLTPing.h"
#include "quillet/QLTText.h"
#include "quillet/QLTVersionTable.h"
#include "quillet/QLTXmlTree.h"

namespace {

constexpr auto kDescriptionWait = std::chrono::seconds(10);
constexpr size_t kDescriptionPiece = 4096;

// The device description's body; empty when it could not be fetched.
std::string fetchDescription(const std::string& host) {
    QLTSocket socket;
    // Connecting and sending get ten seconds each, because every step takes a new deadline from
    // the current time.
    if (MakeServerConnection(host, kQLTDescriptionPort, QLTClock::now() + kDescriptionWait, &socket, nullptr) != 0) {
        QLTLog("CFReadStreamOpen error");
        return {};
    }
    QLTSocketChannel channel(socket.get());
    std::string request = QLTBuildHttpGet(QLTHostForURL(host), kQLTDescriptionPath);
    if (channel.writeAll(request.data(), request.size(), QLTClock::now() + kDescriptionWait) != 0) {
        QLTLog("CFReadStreamOpen error");
        return {};
    }
    QLTHttpReply reply =
        QLTReadHttpReply(channel, {kDescriptionWait, kDescriptionWait, kQLTReadTotal, kDescriptionPiece});
    // A member of a local is not moved on return by itself, so std::move saves copying the body.
    return std::move(reply.body);
}

std::vector<pugi::xml_node> elementsNamed(pugi::xml_node tree, const char* name) {
    struct Walker : pugi::xml_tree_walker {
        const char* name;
        std::vector<pugi::xml_node> found;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element && strcmp(node.name(), name) == 0) found.push_back(node);
            // Returning true keeps the traversal going, so matches at any depth are collected, in
            // document order.
            return true;
        }
    } walker;
    walker.name = name;
    tree.traverse(walker);
    return walker.found;
}

int numberIn(pugi::xml_node tree, const char* name) {
    std::string text;
    // A missing tree or element counts as 0, so a version without Minor reads as .0 and a missing
    // list as empty.
    if (!tree || mQLTConfigurationGetXML(tree, name, &text) != 0) return 0;
    return str2num(text.c_str());
}

// The text of an error report: its text nodes joined; empty when it has none.
std::string errorText(pugi::xml_node element) {
    std::string text;
    struct Walker : pugi::xml_tree_walker {
        std::string* text;
        bool for_each(pugi::xml_node& node) override {
            // Text of nested elements is included without separators: "x<B>y</B>" gives "xy".
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) *text += node.value();
            return true;
        }
    } walker;
    walker.text = &text;
    element.traverse(walker);
    return text;
}

}  // namespace

// The versions are tested before the pointer, so an unsupported version is reported even with a
// null configuration. The reset puts the defaults in place, and they stay for whatever the
// description does not set.
int QLTConfigurationCheck(const char* address, QLTConfiguration* configuration, double interfaceVersion,
                          double clientVersion) {
    if (clientVersion != kQLTClientVersion) return kQLTVersionNotSupported;
    if (!mCheckQLTVersion(kQLTOpConfigurationCheck, interfaceVersion)) return kQLTVersionNotSupported;
    if (!configuration) return kQLTUnknownErr;
    *configuration = QLTConfiguration();
    return soap_ConfigurationCheck(address, configuration, interfaceVersion);
}

// The configuration is written only after the version test, so an error return leaves it as it
// came in.
int soap_ConfigurationCheck(const char* address, QLTConfiguration* configuration, double interfaceVersion) {
    QLTDeadline start = QLTClock::now();
    QLTLog("soap_ConfigurationCheck()");
    if (!configuration || !address) return kQLTUnknownErr;
    std::optional<std::string> host = QLTHostFromAddress(address);
    if (!host) {
        QLTLog("hostName [not a host name or address]");
        return kQLTUnknownErr;
    }
    std::string url = "http://" + QLTHostForURL(*host) + kQLTDescriptionPath;
    QLTLog("%s", url.c_str());
    QLTLog("hostName [%s]", host->c_str());
    QLTLog("address [%s]", host->c_str());

    int reach = QLTPingHost(*host, start);
    if (reach != kQLTNoErr) return reach;

    std::string body = fetchDescription(*host);
    if (body.empty()) {
        QLTLog("ERR : CFDataGetLength == 0");
        return kQLTInternetCannotConnect;
    }
    pugi::xml_document doc;
    if (QLTParseXml(body.data(), body.size(), &doc) != 0) {
        QLTLog("CFXMLTreeCreateFromData error");
        return kQLTHTTPInvalidServerResponse;
    }

    int count = numberIn(QLTFindFirstElement(doc, "SupportVersionList"), "ArraySize");
    QLTLog("numVersion:%d", count);
    // A missing list or a count of 0 skips the version test altogether.
    if (count > 0) {
        // Entries that are not there cannot reach the version either.
        std::vector<pugi::xml_node> versions = elementsNamed(doc, "SupportVersion");
        bool reached = false;
        for (int i = 0; i < count && static_cast<size_t>(i) < versions.size() && !reached; ++i) {
            pugi::xml_node quillet = QLTFindFirstElement(versions[i], "QuilletVersion");
            // Major 2 and Minor 1 give 2 + 1 / 10.0 = 2.1, enough for an interfaceVersion of 2.0.
            // A single entry that reaches it ends the loop.
            double version = numberIn(quillet, "Major") + numberIn(quillet, "Minor") / 10.0;
            QLTLog("version:%.1f", version);
            reached = !(version < interfaceVersion);
        }
        if (!reached) return kQLTInvalidVersion;
    }

    // Without this element the configuration keeps its values and the check still succeeds.
    if (pugi::xml_node config = QLTFindFirstElement(doc, "QuilletConfiguration")) {
        std::string text;
        mQLTConfigurationGetXML(config, "Ssl", &text);
        mCFStringToBoolean(text.c_str(), &configuration->tls);
        if (mQLTConfigurationGetXML(config, "PortNo", &text) == 0) {
            int port = str2num(text.c_str());
            // Other numbers leave the port as it was; the 16-bit cast would turn 65537 into 1.
            if (port > 0 && port <= 65535) configuration->port = static_cast<uint16_t>(port);
        }
        uint8_t type = 0;
        mQLTConfigurationGetXML(config, "Type", &text);
        mCFStringToBoolean(text.c_str(), &type);
        // The flag is the reverse of the element's value: true gives 0 and false gives 1.
        configuration->typeFlag = type ? 0 : 1;
    }
    return kQLTNoErr;
}

// Without a request nothing is sent, and the result is kQLTNoErr with no reply, so the code alone
// does not tell whether there is one.
int mSendAndGetRes(QLTAccessHandle* handle, const char* action, const std::optional<std::string>& request,
                   const char* debugReplyName, std::optional<std::string>* replyOut) {
    if (replyOut) replyOut->reset();
    if (!handle) return kQLTIllegalRequest;
    // Cleared before the session is tested, so no text from an earlier call remains after the
    // returns below.
    handle->errorDetail[0] = '\0';
    if (!handle->session || !handle->session->transport) return kQLTIllegalRequest;
    SOAPClient023& transport = *handle->session->transport;

    int code = kQLTNoErr;
    std::optional<std::string> reply;
    if (request) {
        QLTLog("QLT:Response");
        reply = transport.send(*request, action);
        QLTLog("QLT:replyData length:%d", reply ? static_cast<int>(reply->size()) : 0);
    }
    // A reply that is present but empty stands for a failed connection. It is dropped, and the
    // transport's certPath text, if there is one, becomes the error detail.
    if (reply && reply->empty()) {
        reply.reset();
        code = kQLTInternetCannotConnect;
        if (const std::optional<std::string>& note = transport.certPath()) {
            QLTLog("QLT:certPath:%s", note->c_str());
            QLTCopyText(handle->errorDetail, *note);
        }
    }
    // Comes before parsing, so a malformed reply is dumped too. The result is ignored: a failed
    // dump does not affect the exchange.
    if (debugReplyName && reply) mDebugFile(*reply, debugReplyName);

    std::optional<std::string> error;
    if (reply) {
        pugi::xml_document doc;
        if (QLTParseXml(reply->data(), reply->size(), &doc) == 0) {
            if (pugi::xml_node details = QLTFindFirstElement(doc, "ErrorDetails")) {
                std::string text = errorText(details);
                // A bare <ErrorDetails/> is no error. One that holds only elements without text is
                // an error with an empty detail.
                if (!text.empty() || details.first_child()) error = text;
            }
        } else {
            size_t open = reply->find("<ErrorDetails>");
            size_t close = open == std::string::npos ? open : reply->find("</ErrorDetails>", open);
            if (close != std::string::npos) {
                // 14 is the length of "<ErrorDetails>": with open at 100 and close at 120, the
                // detail is the 6 characters from 114 on. Here the malformed reply is dropped,
                // whereas one that parses is still handed back along with its error.
                error = reply->substr(open + 14, close - open - 14);
                reply.reset();
            }
        }
    }
    if (error) {
        QLTLog("QLT:ErrorDetails:%s", error->c_str());
        QLTCopyText(handle->errorDetail, *error);
        code = kQLTQuilletErr;
    }
    if (replyOut) *replyOut = std::move(reply);
    return code;
}
