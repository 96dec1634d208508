// Writes the SOAP 1.1 request documents of the device's web service.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillet/QLTTypes.h"

// Namespace base of the device's web service (absolute, no trailing slash);
// the request namespaces and the SOAP action header are built on it.
inline constexpr const char* kQLTVendorNamespaceBase = "http://www.zr-veloran.jp/Quillet";

inline constexpr const char* kQLTSoapEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kQLTSoapEncodingStyle = "http://schemas.xmlsoap.org/soap/encoding/";

// The value of the SOAPACTION header of a request: the base followed by
// "/service/ExtQuillet#" and the action name.
std::string QLTSoapAction(std::string_view action, std::string_view base = kQLTVendorNamespaceBase);

// Operator information bits: which elements OperatorInfo holds.
enum QLTOperatorInfoBits : int {
    kQLTInfoUserType = 1,
    kQLTInfoUserName = 2,
    kQLTInfoPassword = 4,
    kQLTInfoTrackName = 8,
    kQLTInfoTrackPassword = 16,
    kQLTInfoServerIndex = 32,
    kQLTInfoDirectServerName = 64,
    kQLTInfoAuthKey = 128,
};

// One per access handle. Requests are the exact bytes that go into the HTTP
// body: UTF-8, no XML declaration, no white space between elements.
class MyXMLObject {
public:
    explicit MyXMLObject(double version, std::string namespaceBase = kQLTVendorNamespaceBase);
    ~MyXMLObject();
    MyXMLObject(const MyXMLObject&) = delete;
    MyXMLObject& operator=(const MyXMLObject&) = delete;

    // key alone opens an element (key may carry attributes), key and value
    // write a whole element, endKey alone closes one; anything else writes
    // nothing. The value is escaped.
    void appendXMLData(std::string& data, const char* key, const char* value, const char* endKey);

    void Common_Header(std::string& data);
    void Common_OperatorInfo(std::string& data, int setting);
    void Common_ReqItem(std::string& data, int reqItem);
    // part 0 opens the document up to the action element, part 1 closes it.
    void CreateXMLReq(std::string& data, const char* action, int part);

    // Stores the login's key (at most 63 bytes), or clears it for null.
    void SetAuthKey(const char* key);
    // Header user name and password, sent only when both are non-empty.
    void SetUserName(const char* userName, const char* password);

    // One request per operation; none when the action name is not a plain
    // element name or the document cannot be made.
    std::optional<std::string> CreateXML_GetAuthCapability(const char* action);
    std::optional<std::string> CreateXML_GetMiddleServerSetting(const char* action, const char* language);
    std::optional<std::string> CreateXML_Login(const char* action, const _OperatorInfo* operatorInfo,
                                               const _CustomSetting* customSetting, const char* language);
    std::optional<std::string> CreateXML_Logout(const char* action);
    std::optional<std::string> CreateXML_GetPrinterEncryptionSetting(const char* action);
    std::optional<std::string> CreateXML_GetDeviceInfo(const char* action, int reqItem);
    std::optional<std::string> CreateXML_GetDeviceInfoDetail(const char* action, int reqItem);
    std::optional<std::string> CreateXML_GetDevicePermanentSetting(const char* action, int reqItem);
    std::optional<std::string> CreateXML_GetFileInfo(const char* action, int reqItem,
                                                     const _ObtainCondition* obtainCondition);

    int depth() const { return intent; }
    int requestCounter() const { return AppManagementID; }
    double version() const { return QLTVersion; }

private:
    template <class Body>
    std::optional<std::string> build(const char* action, Body&& body);
    void clearOperatorInfo();

    int intent = 0;
    int AppManagementID = 1;
    double QLTVersion;
    _OperatorInfo mOperatorInfo;
    std::string mAuthKey;
    std::string mUserName;
    std::string mPassword;
    std::string mNamespaceBase;
};
