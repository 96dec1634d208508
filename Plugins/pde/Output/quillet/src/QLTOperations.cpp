/*
 * Runs each device operation as one request and one reply over the session held by a
 * QLTAccessHandle. The QLT functions check the handle, version, item and record, and the soap_
 * functions below them have the session's builder make the request and then send it. Replies to
 * queries are decoded into the caller's record. State carries over between calls:
 * QLTGetAuthCapability stores the AuthType that QLTLogin reads, and soap_Login puts its key in the
 * builder that later requests share. A handle therefore goes through init, capability, login,
 * queries, logout and end, in that order.
 */
#include <cstring>
#include <new>

#include "quillet/QLTAccess.h"
#include "quillet/QLTDebugDump.h"
#include "quillet/QLTDecoder.h"
#include "quillet/QLTExchange.h"
#include "quillet/QLTLog.h"
#include "quillet/QLTText.h"
#include "quillet/QLTVersionTable.h"
#include "quillet/QLTXmlTree.h"

namespace {

// Limit handed to QLTUTF8PrefixLength when soap_Login shortens the key taken from a reply.
constexpr size_t kMaxAuthKey = 31;

// Reads the handle without a test, so callers rule out null first.
bool supported(const QLTAccessHandle* handle, uint32_t operation) {
    return mCheckQLTVersion(operation, handle->version) == 1;
}

// The pointer is borrowed from the session and is gone once soap_AccessEnd resets it. Null covers
// both a null handle and one whose session was never set up.
MyXMLObject* builderOf(QLTAccessHandle* handle) {
    return handle && handle->session ? handle->session->builder.get() : nullptr;
}

// Builds the operation's request with the handle's builder, dumps it and
// sends it; the reply goes to *reply.
template <class Build>
int exchange(QLTAccessHandle* handle, const std::string& operation, QLTReply* reply, Build&& build) {
    // Cleared before anything can fail, so a reply object used twice never shows the earlier
    // answer after an early return.
    if (reply) reply->reset();
    MyXMLObject* builder = builderOf(handle);
    if (!builder) return kQLTIllegalRequest;
    // For "Login" the action is "AppReqLogin" and the dumps are send_Login.xml and
    // reply_Login.xml.
    std::string action = "AppReq" + operation;
    std::optional<std::string> request = build(*builder, action.c_str());
    if (!request) return kQLTNoErr;  // counts as sent without a reply
    mDebugFile(*request, "send_" + operation + ".xml");
    std::string replyName = "reply_" + operation + ".xml";
    return mSendAndGetRes(handle, action.c_str(), request, replyName.c_str(), reply);
}

// The common shape of a query: version, request item and record checks,
// then the exchange, and the reply decoded into the zeroed record.
template <class Send>
int query(QLTAccessHandle* handle, uint32_t operation, bool itemAllowed, void* record, size_t recordSize,
          const char* response, int item, Send&& send) {
    // The order of the checks decides which code the caller sees when several things are wrong.
    // The null test has to come first because supported() reads the handle's version.
    if (!handle) return kQLTUnknownErr;
    if (!supported(handle, operation)) return kQLTVersionNotSupported;
    if (!itemAllowed) return kQLTIllegalRequest;
    if (!record) return kQLTUnknownErr;
    // Zeroed only once all checks have passed: a refused version or item leaves the caller's
    // record as it was. recordSize must not exceed the memory behind record, as nothing here can
    // verify it.
    memset(record, 0, recordSize);
    QLTReply reply;
    // send runs before query returns, which is why the callers' lambdas may capture their
    // parameters by reference.
    int code = send(&reply);
    if (code != kQLTNoErr) return code;
    // Reached when the builder made no request, since exchange reports that as kQLTNoErr with an
    // empty reply.
    if (!reply) return kQLTQuilletErr;
    if (GetStructFromRes(reply->data(), reply->size(), response, item, record, recordSize) != 0)
        return kQLTIllegalRequest;
    return kQLTNoErr;
}

// Both ends count as inside.
bool itemIn(int item, int low, int high) { return item >= low && item <= high; }

}  // namespace

// The new session is put together apart from the handle and moved in only when transport and
// builder both exist, so a failure leaves the handle's present session alone. handle->version must
// already be set, because the builder is constructed with it.
int soap_AccessInit(QLTAccessHandle* handle, const char* address, long port, bool tls) {
    if (!handle) return kQLTIllegalRequest;
    auto session = std::unique_ptr<QLTSession>(new (std::nothrow) QLTSession());
    if (!session) return kQLTUnknownErr;
    session->transport = SOAPClient023::initWithServerName(address, port, tls);
    session->builder.reset(new (std::nothrow) MyXMLObject(handle->version));
    if (!session->transport || !session->builder) return kQLTUnknownErr;
    handle->session = std::move(session);
    return kQLTNoErr;
}

// The handle itself survives; requests made through it afterwards end with kQLTIllegalRequest in
// exchange.
void soap_AccessEnd(QLTAccessHandle* handle) {
    if (handle) handle->session.reset();
}

// The caller owns the returned handle and gives it back through QLTAccessEnd or
// QLTAccessHandleEnd. Null means the version was refused or memory ran out, not that the session
// failed.
QLTAccessHandle* QLTAccessInit(const char* address, long port, bool tls, double version) {
    if (!mCheckQLTVersion(kQLTOpAccessInit, version)) return nullptr;
    auto* handle = new (std::nothrow) QLTAccessHandle();
    if (!handle) return nullptr;
    handle->version = version;
    soap_AccessInit(handle, address, port, tls);  // without a session the handle's requests fail
    return handle;
}

// Frees the handle only on kQLTNoErr. After kQLTVersionNotSupported the handle is still alive and
// still belongs to the caller.
int QLTAccessEnd(QLTAccessHandle* handle) {
    if (!handle) return kQLTUnknownErr;
    if (!supported(handle, kQLTOpAccessEnd)) return kQLTVersionNotSupported;
    soap_AccessEnd(handle);
    delete handle;
    return kQLTNoErr;
}

// Deletes the handle itself in the one case where QLTAccessEnd leaves a non-null handle alive, so
// it is freed exactly once whatever its version.
void QLTAccessHandleEnd::operator()(QLTAccessHandle* handle) const {
    if (QLTAccessEnd(handle) == kQLTVersionNotSupported) delete handle;
}

// Hands out the handle's own errorDetail without copying it.
const char* QLTGetErrorDetail(const QLTAccessHandle* handle) {
    if (!handle || !supported(handle, kQLTOpGetErrorDetail)) return nullptr;
    return handle->errorDetail;
}

int soap_GetAuthCapability(QLTAccessHandle* handle, QLTReply* reply) {
    return exchange(handle, "GetAuthCapability", reply,
                    [](MyXMLObject& b, const char* action) { return b.CreateXML_GetAuthCapability(action); });
}

// Returns the exchange's code alone: a reply that cannot be parsed still gives kQLTNoErr, but
// leaves the builder without a key.
int soap_Login(QLTAccessHandle* handle, const _OperatorInfo* operatorInfo, const char* language, QLTReply* reply) {
    int code = exchange(handle, "Login", reply, [&](MyXMLObject& b, const char* action) {
        return b.CreateXML_Login(action, operatorInfo, nullptr, language);
    });
    // Every Login replaces the key, also one the device refuses or leaves
    // unanswered: an earlier user's key must not go with the next request.
    // The key goes to the builder alone; it is never logged.
    std::string key;
    if (code == kQLTNoErr && reply && *reply) {
        pugi::xml_document doc;
        if (QLTParseXml((*reply)->data(), (*reply)->size(), &doc) == 0) mQLTConfigurationGetXML(doc, "AuthKey", &key);
        key.resize(QLTUTF8PrefixLength(key, kMaxAuthKey));
    }
    // An empty key is passed as null, which covers a failed exchange, a missing reply and one that
    // does not parse. The builder is looked up again because it may be null when there is no
    // session.
    if (MyXMLObject* builder = builderOf(handle)) builder->SetAuthKey(key.empty() ? nullptr : key.c_str());
    return code;
}

int soap_Logout(QLTAccessHandle* handle, QLTReply* reply) {
    return exchange(handle, "Logout", reply,
                    [](MyXMLObject& b, const char* action) { return b.CreateXML_Logout(action); });
}

// reqItem is passed on untested here and in the other soap_ functions that take one; the QLT
// functions hold the item checks.
int soap_GetDeviceInfo(QLTAccessHandle* handle, int reqItem, QLTReply* reply) {
    return exchange(handle, "GetDeviceInfo", reply,
                    [&](MyXMLObject& b, const char* action) { return b.CreateXML_GetDeviceInfo(action, reqItem); });
}

int soap_GetDeviceInfoDetail(QLTAccessHandle* handle, int reqItem, QLTReply* reply) {
    return exchange(handle, "GetDeviceInfoDetail", reply, [&](MyXMLObject& b, const char* action) {
        return b.CreateXML_GetDeviceInfoDetail(action, reqItem);
    });
}

int soap_GetPrinterEncryptionSetting(QLTAccessHandle* handle, QLTReply* reply) {
    return exchange(handle, "GetPrinterEncryptionSetting", reply, [](MyXMLObject& b, const char* action) {
        return b.CreateXML_GetPrinterEncryptionSetting(action);
    });
}

int soap_GetDevicePermanentSetting(QLTAccessHandle* handle, int reqItem, QLTReply* reply) {
    return exchange(handle, "GetDevicePermanentSetting", reply, [&](MyXMLObject& b, const char* action) {
        return b.CreateXML_GetDevicePermanentSetting(action, reqItem);
    });
}

int soap_GetFileInfo(QLTAccessHandle* handle, int reqItem, const _ObtainCondition* condition, QLTReply* reply) {
    return exchange(handle, "GetFileInfo", reply, [&](MyXMLObject& b, const char* action) {
        return b.CreateXML_GetFileInfo(action, reqItem, condition);
    });
}

int soap_GetMiddleServerSetting(QLTAccessHandle* handle, const char* language, QLTReply* reply) {
    return exchange(handle, "GetMiddleServerSetting", reply, [&](MyXMLObject& b, const char* action) {
        return b.CreateXML_GetMiddleServerSetting(action, language);
    });
}

int QLTGetAuthCapability(QLTAccessHandle* handle, AuthCapability* out) {
    // The record is checked and zeroed before the handle.
    if (!out) return kQLTUnknownErr;
    // Even a null handle or a refused version therefore leaves the caller with a zeroed record.
    memset(out, 0, sizeof *out);
    int code = query(handle, kQLTOpGetAuthCapability, true, out, sizeof *out, "m:AppResGetAuthCapability",
                     kQLTReqItemAny, [handle](QLTReply* r) { return soap_GetAuthCapability(handle, r); });
    if (code != kQLTNoErr) return code;
    // Kept only after a successful query, so a failed one leaves the values of the last success in
    // place.
    handle->Public = out->Public;
    QLTCopyText(handle->AuthType, QLTFieldText(out->AuthType));
    return kQLTNoErr;
}

int QLTLogin(QLTAccessHandle* handle, const _OperatorInfo* operatorInfo, const char* language,
             const _CustomSetting* customSetting) {
    if (!handle) return kQLTUnknownErr;
    if (!supported(handle, kQLTOpLogin)) return kQLTVersionNotSupported;
    // Up to and including 3.0 both arguments are dropped, whatever the caller passed.
    if (handle->version <= 3.0) {
        language = nullptr;
        customSetting = nullptr;
    }
    // AuthType is what QLTGetAuthCapability stored, so that call has to come before the login.
    bool middleServer = QLTFieldText(handle->AuthType) == "MiddleServer";
    if (!operatorInfo && !middleServer) return kQLTUnknownErr;
    // With version 3.0 and "MiddleServer", customSetting was cleared above, so the login ends here
    // and nothing is sent.
    if (!customSetting && middleServer) return kQLTUnknownErr;
    QLTReply reply;
    int code = soap_Login(handle, operatorInfo, language, &reply);
    if (code != kQLTNoErr) return code;
    return reply ? kQLTNoErr : kQLTQuilletErr;
}

// Best effort: the result and the reply are both dropped, so the caller does not learn whether the
// device answered.
void QLTLogout(QLTAccessHandle* handle) {
    if (!handle || !supported(handle, kQLTOpLogout)) return;
    QLTReply reply;
    soap_Logout(handle, &reply);
}

// A null out is caught inside query; sizeof *out does not read through the pointer.
int QLTGetPrinterEncryptionSetting(QLTAccessHandle* handle, PrinterEncryptionSetting* out) {
    return query(handle, kQLTOpGetPrinterEncryptionSetting, true, out, sizeof *out,
                 "m:AppResGetPrinterEncryptionSetting", kQLTReqItemAny,
                 [handle](QLTReply* r) { return soap_GetPrinterEncryptionSetting(handle, r); });
}

int QLTGetMiddleServerSetting(QLTAccessHandle* handle, const char* language, _MiddleServerSetting* out) {
    return query(handle, kQLTOpGetMiddleServerSetting, true, out, sizeof *out, "m:AppResGetMiddleServerSetting",
                 kQLTReqItemAny, [&](QLTReply* r) { return soap_GetMiddleServerSetting(handle, language, r); });
}

// Only kQLTReqItemOption gets through; another item returns kQLTIllegalRequest before anything is
// sent. The caller must pass the record type that fits the item, together with its true size.
int QLTGetDeviceInfo(QLTAccessHandle* handle, int reqItem, void* record, size_t recordSize) {
    return query(handle, kQLTOpGetDeviceInfo, reqItem == kQLTReqItemOption, record, recordSize,
                 "m:AppResGetDeviceInfo", reqItem, [&](QLTReply* r) { return soap_GetDeviceInfo(handle, reqItem, r); });
}

int QLTGetDeviceInfoDetail(QLTAccessHandle* handle, int reqItem, void* record, size_t recordSize) {
    return query(handle, kQLTOpGetDeviceInfoDetail, reqItem == kQLTReqItemSystem, record, recordSize,
                 "m:AppResGetDeviceInfoDetail", reqItem,
                 [&](QLTReply* r) { return soap_GetDeviceInfoDetail(handle, reqItem, r); });
}

int QLTGetDevicePermanentSetting(QLTAccessHandle* handle, int reqItem, void* record, size_t recordSize) {
    // A numeric range test, so it depends on the order of the kQLTReqItem values: one added
    // between these two is accepted as well.
    return query(handle, kQLTOpGetDevicePermanentSetting,
                 itemIn(reqItem, kQLTReqItemAuthentication, kQLTReqItemHeaderFooter), record, recordSize,
                 "m:AppResGetDevicePermanentSetting", reqItem,
                 [&](QLTReply* r) { return soap_GetDevicePermanentSetting(handle, reqItem, r); });
}

// condition goes to the builder as given, with no null test on the way.
int QLTGetFileInfo(QLTAccessHandle* handle, int reqItem, const _ObtainCondition* condition, void* record,
                   size_t recordSize) {
    return query(handle, kQLTOpGetFileInfo, itemIn(reqItem, kQLTReqItemTintBlack, kQLTReqItemIccProfile), record,
                 recordSize, "m:AppResGetFileInfo", reqItem,
                 [&](QLTReply* r) { return soap_GetFileInfo(handle, reqItem, condition, r); });
}
