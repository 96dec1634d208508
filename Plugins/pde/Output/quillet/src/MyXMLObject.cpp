/*
 * Builds the XML text of the SOAP requests, one string per request, by appending elements in
 * document order. The request methods hand build a body writer; build puts the envelope and header
 * before it and the closing tags after it through CreateXMLReq. The operator record, the key and
 * the header's name and password live in the object between calls, so what an earlier
 * CreateXML_Login, SetAuthKey or SetUserName stored shows up in later requests. The request
 * counter also lives there and moves on with each header written.
 */
#include "quillet/MyXMLObject.h"

#include <cmath>
#include <new>
#include <optional>
#include <string_view>

#include "quillet/QLTLog.h"
#include "quillet/QLTText.h"

namespace {

constexpr size_t kMaxHeaderText = 63;  // key, header user name and password

// Works byte by byte into a separate output, so the '&' of an inserted entity is not escaped
// again: a<b becomes a&lt;b. Bytes of multi-byte UTF-8 characters match no case and pass
// unchanged. Both quote kinds are replaced, so the result also fits inside an attribute value.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
}

std::string escaped(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

// Action names become element names: letters, digits and '_' only.
bool isPlainName(const char* name) {
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        // A digit passes except in first place, since an XML name may not start with one: "Login2"
        // is accepted, "2Login" is not.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (p != name && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

const char* userTypeText(int type) {
    switch (type) {
    case kQLTUserTypeUser: return "User";
    case kQLTUserTypeAdmin: return "Admin";
    case kQLTUserTypePublic: return "Public";
    case kQLTUserTypeBoxAdmin: return "BoxAdmin";
    default: return nullptr;
    }
}

const char* requestItemText(int item) {
    static constexpr const char* kItems[] = {"System",    "Option",    "Authentication", "Print",
                                             "HeaderFooter", "TintBlack", "Stamp",          "IccProfile"};
    // Items 1 to 8 map to indexes 0 to 7, so 4 gives "Print". Any other number, kQLTReqItemAny
    // (-1) included, gives the empty text, and Common_ReqItem then writes an empty element.
    return item >= 1 && item <= 8 ? kItems[item - 1] : "";
}

// The elements of the operator information, in the order they are written.
struct OperatorField {
    int bit;
    const char* element;
};
// The row order fixes the order in the request, whatever bits the caller combines. A new row also
// needs a case in operatorValue, whose default would otherwise leave its element out.
constexpr OperatorField kOperatorFields[] = {
    {kQLTInfoUserType, "UserType"},           {kQLTInfoUserName, "UserName"},
    {kQLTInfoPassword, "Password"},           {kQLTInfoTrackName, "TrackName"},
    {kQLTInfoTrackPassword, "TrackPassword"}, {kQLTInfoServerIndex, "ServerIndex"},
    {kQLTInfoDirectServerName, "DirectServerName"}, {kQLTInfoAuthKey, "AuthKey"},
};

// The element's text; none leaves the element out (a user type without a name).
std::optional<std::string> operatorValue(const _OperatorInfo& info, const std::string& authKey, int bit) {
    // An absent text becomes an empty one, not none, so its element is still written, with nothing
    // in it.
    auto text = [](const std::optional<std::string>& s) { return s.value_or(std::string()); };
    switch (bit) {
    case kQLTInfoUserType: {
        const char* type = userTypeText(info.userType);
        return type ? std::optional<std::string>(type) : std::nullopt;
    }
    case kQLTInfoUserName: return text(info.userName);
    case kQLTInfoPassword: return text(info.password);
    case kQLTInfoTrackName: return text(info.trackName);
    case kQLTInfoTrackPassword: return text(info.trackPassword);
    case kQLTInfoServerIndex: return std::to_string(info.serverIndex);
    case kQLTInfoDirectServerName: return text(info.directServerName);
    case kQLTInfoAuthKey: return authKey;
    default: return std::nullopt;
    }
}

// Null gives an empty text. A longer text is cut at a character boundary: with 62 ASCII bytes
// followed by a two-byte character, 62 bytes are kept, not 63.
std::string bounded(const char* text) {
    if (!text) return {};
    std::string_view v(text);
    return std::string(v.substr(0, QLTUTF8PrefixLength(v, kMaxHeaderText)));
}

// Major and first decimal digit of the version; the small allowance keeps
// 3.3 from reading as 3.2 through the binary fraction.
void versionParts(double version, long* major, long* minor) {
    *major = 0;
    *minor = 0;
    // The range is checked before the casts, because converting a NaN or an out-of-range double to
    // long is undefined. Such versions read as 0.0; 3.1 gives 3 and 1, and 3.25 gives 3 and 2, as
    // further digits are dropped.
    if (!std::isfinite(version) || version < 0 || version >= 1e9) return;
    *major = static_cast<long>(version);
    *minor = static_cast<long>((version - static_cast<double>(*major)) * 10 + 1e-9);
}

}  // namespace

// With base "urn:x" and action "Login" the result is "urn:x/service/ExtQuillet#Login". The path
// differs from the one in the body's namespace, which CreateXMLReq writes.
std::string QLTSoapAction(std::string_view action, std::string_view base) {
    std::string out(base);
    out += "/service/ExtQuillet#";
    out += action;
    return out;
}

MyXMLObject::MyXMLObject(double version, std::string namespaceBase)
    : QLTVersion(version), mNamespaceBase(std::move(namespaceBase)) {
    clearOperatorInfo();
}

MyXMLObject::~MyXMLObject() { QLTLog("dealloc"); }

// Assigning a fresh record drops every text and sets the server index to 0. The key and the
// header's name and password are kept outside the record and survive this.
void MyXMLObject::clearOperatorInfo() {
    mOperatorInfo = _OperatorInfo();
    mOperatorInfo.userType = kQLTUserTypePublic;
}

// Which pointers are null selects the form: key alone opens an element, key with value writes a
// whole one, endKey alone closes one; other combinations write nothing. An empty value still
// counts as a value. Only the value is escaped, so key and endKey must already be valid markup.
void MyXMLObject::appendXMLData(std::string& data, const char* key, const char* value, const char* endKey) {
    if (key && !value && !endKey) {
        data += '<';
        data += key;
        data += '>';
        // Counts the elements left open; a whole element does not change it, and balanced calls
        // bring it back to its start.
        ++intent;
    } else if (key && value && !endKey) {
        // The end tag must carry the bare name: the key 'a x="1"' closes as 'a'. Without a space,
        // find gives npos and the whole key is taken.
        std::string_view name(key);
        name = name.substr(0, name.find(' '));  // a whole element carries no attributes
        data += '<';
        data += key;
        data += '>';
        appendEscaped(data, value);
        data += "</";
        data += name;
        data += '>';
    } else if (!key && !value && endKey) {
        data += "</";
        data += endKey;
        data += '>';
        --intent;
    }
}

void MyXMLObject::Common_Header(std::string& data) {
    long major = 0;
    long minor = 0;
    versionParts(QLTVersion, &major, &minor);
    // The base lands inside a quoted attribute, so it is escaped first; a quote in it would
    // otherwise end the attribute early.
    std::string header = "mh31:AppReqHeader xmlns:mh31=\"" + escaped(mNamespaceBase) + "/Header/Quillet-3-1\"";
    appendXMLData(data, "e:Header", nullptr, nullptr);
    appendXMLData(data, header.c_str(), nullptr, nullptr);
    appendXMLData(data, "ApplicationID", "0", nullptr);
    appendXMLData(data, "Version", nullptr, nullptr);
    appendXMLData(data, "Major", std::to_string(major).c_str(), nullptr);
    appendXMLData(data, "Minor", std::to_string(minor).c_str(), nullptr);
    appendXMLData(data, nullptr, nullptr, "Version");
    appendXMLData(data, "AppManagementID", std::to_string(AppManagementID).c_str(), nullptr);
    // Name and password go together: when either is empty, neither element is written.
    if (!mUserName.empty() && !mPassword.empty()) {
        appendXMLData(data, "UserName", mUserName.c_str(), nullptr);
        appendXMLData(data, "Password", mPassword.c_str(), nullptr);
    }
    appendXMLData(data, nullptr, nullptr, "mh31:AppReqHeader");
    appendXMLData(data, nullptr, nullptr, "e:Header");
    // Stepped once the header is complete, so the next request of this object carries the next
    // number, whether or not this one is ever sent.
    ++AppManagementID;
}

void MyXMLObject::Common_OperatorInfo(std::string& data, int setting) {
    appendXMLData(data, "OperatorInfo", nullptr, nullptr);
    for (const OperatorField& field : kOperatorFields) {
        if (!(setting & field.bit)) continue;
        // The log names the field; its value never reaches it.
        if (field.bit == kQLTInfoUserType) {
            QLTLog("UserType:%d", mOperatorInfo.userType);
        } else {
            QLTLog("OperatorInfo:%s", field.element);
        }
        // No value leaves the element out, while an empty value writes an empty element.
        if (auto value = operatorValue(mOperatorInfo, mAuthKey, field.bit)) {
            appendXMLData(data, field.element, value->c_str(), nullptr);
        }
    }
    appendXMLData(data, nullptr, nullptr, "OperatorInfo");
}

void MyXMLObject::Common_ReqItem(std::string& data, int reqItem) {
    appendXMLData(data, "RequestItem", requestItemText(reqItem), nullptr);
}

// Part 0 writes everything up to the action's start tag, part 1 the matching end tags in reverse
// order. Both calls need the same action, or the tags do not match; a refused name or another part
// writes nothing.
void MyXMLObject::CreateXMLReq(std::string& data, const char* action, int part) {
    if (!isPlainName(action)) return;
    std::string element = std::string("ms31:") + action;
    if (part == 0) {
        std::string envelope = std::string("e:Envelope xmlns:e=\"") + kQLTSoapEnvelopeNamespace +
                               "\" e:encodingStyle=\"" + kQLTSoapEncodingStyle + "\"";
        appendXMLData(data, envelope.c_str(), nullptr, nullptr);
        Common_Header(data);
        appendXMLData(data, "e:Body", nullptr, nullptr);
        std::string start = element + " xmlns:ms31=\"" + escaped(mNamespaceBase) + "/service/Quillet-3-1\"";
        appendXMLData(data, start.c_str(), nullptr, nullptr);
    } else if (part == 1) {
        appendXMLData(data, nullptr, nullptr, element.c_str());
        appendXMLData(data, nullptr, nullptr, "e:Body");
        appendXMLData(data, nullptr, nullptr, "e:Envelope");
    }
}

void MyXMLObject::SetAuthKey(const char* key) { mAuthKey = bounded(key); }

// These go into the SOAP header and are separate from the operator record that a login fills. Null
// empties a text, which takes the pair out of later headers.
void MyXMLObject::SetUserName(const char* userName, const char* password) {
    mUserName = bounded(userName);
    mPassword = bounded(password);
}

template <class Body>
std::optional<std::string> MyXMLObject::build(const char* action, Body&& body) {
    // CreateXMLReq returns silently for a bad name, so without this check the body would be built
    // with no envelope around it. Refusing here also leaves the request counter untouched.
    if (!isPlainName(action)) return std::nullopt;
    try {
        std::string data;
        intent = 0;
        CreateXMLReq(data, action, 0);
        body(data);
        CreateXMLReq(data, action, 1);
        return data;
    } catch (const std::bad_alloc&) {
        // Running out of memory can strike with elements still open; the partial text is discarded
        // and the depth goes back to 0. Other exceptions pass to the caller.
        intent = 0;
        return std::nullopt;
    }
}

std::optional<std::string> MyXMLObject::CreateXML_GetAuthCapability(const char* action) {
    return build(action, [this](std::string& data) {
        // Sends the stored user type: Public on a new object, afterwards that of the latest login.
        Common_OperatorInfo(data, kQLTInfoUserType);
        appendXMLData(data, "TimeOut", "10", nullptr);
    });
}

std::optional<std::string> MyXMLObject::CreateXML_GetMiddleServerSetting(const char* action, const char* language) {
    return build(action, [this, language](std::string& data) {
        // A null language still writes the element, empty; CreateXML_Login leaves it out instead.
        appendXMLData(data, "Language", language ? language : "", nullptr);
        appendXMLData(data, "TimeOut", "10", nullptr);
    });
}

std::optional<std::string> MyXMLObject::CreateXML_Login(const char* action, const _OperatorInfo* operatorInfo,
                                                        const _CustomSetting* /*customSetting: not sent*/,
                                                        const char* language) {
    // Checked here as well as in build, so that a refused name does not wipe the stored operator
    // information.
    if (!isPlainName(action)) return std::nullopt;
    // The login replaces the whole operator information, so that no text of
    // an earlier login travels with this one.
    clearOperatorInfo();
    // The record is copied and outlives the request. Without one, the login goes out as Public
    // with empty texts and server index 0.
    if (operatorInfo) mOperatorInfo = *operatorInfo;
    return build(action, [this, language](std::string& data) {
        Common_OperatorInfo(data, kQLTInfoUserType | kQLTInfoUserName | kQLTInfoPassword | kQLTInfoTrackName |
                                      kQLTInfoTrackPassword | kQLTInfoServerIndex);
        appendXMLData(data, "TimeOut", "10", nullptr);
        if (language) appendXMLData(data, "Language", language, nullptr);
    });
}

std::optional<std::string> MyXMLObject::CreateXML_Logout(const char* action) {
    auto request = build(action, [this](std::string& data) { Common_OperatorInfo(data, kQLTInfoAuthKey); });
    // The texts are dropped even when no request could be built. User type, server index and key
    // stay as they were.
    mOperatorInfo.userName.reset();
    mOperatorInfo.password.reset();
    mOperatorInfo.trackName.reset();
    mOperatorInfo.trackPassword.reset();
    mOperatorInfo.directServerName.reset();
    return request;
}

std::optional<std::string> MyXMLObject::CreateXML_GetPrinterEncryptionSetting(const char* action) {
    return build(action, [this](std::string& data) { Common_OperatorInfo(data, kQLTInfoAuthKey); });
}

std::optional<std::string> MyXMLObject::CreateXML_GetDeviceInfo(const char* action, int reqItem) {
    return build(action, [this, reqItem](std::string& data) {
        Common_OperatorInfo(data, kQLTInfoAuthKey);
        Common_ReqItem(data, reqItem);
    });
}

std::optional<std::string> MyXMLObject::CreateXML_GetDeviceInfoDetail(const char* action, int reqItem) {
    // Same body as CreateXML_GetDeviceInfo; the action alone tells the operations apart.
    return CreateXML_GetDeviceInfo(action, reqItem);
}

std::optional<std::string> MyXMLObject::CreateXML_GetDevicePermanentSetting(const char* action, int reqItem) {
    return CreateXML_GetDeviceInfo(action, reqItem);
}

std::optional<std::string> MyXMLObject::CreateXML_GetFileInfo(const char* action, int reqItem,
                                                              const _ObtainCondition* condition) {
    // The captured condition is read before build returns, so the caller needs to keep it alive
    // just for this call.
    return build(action, [this, reqItem, condition](std::string& data) {
        Common_OperatorInfo(data, kQLTInfoAuthKey);
        Common_ReqItem(data, reqItem);
        appendXMLData(data, "ObtainCondition", nullptr, nullptr);
        // A null condition or a type other than 0 and 1 leaves ObtainCondition as an empty
        // element. Type 0 with start 0 and length 512 writes "OffsetList" and a range holding
        // those two numbers in decimal.
        if (condition && condition->type == 0) {
            appendXMLData(data, "Type", "OffsetList", nullptr);
            appendXMLData(data, "OffsetRange", nullptr, nullptr);
            appendXMLData(data, "Start", std::to_string(condition->offsetRange.start).c_str(), nullptr);
            appendXMLData(data, "Length", std::to_string(condition->offsetRange.length).c_str(), nullptr);
            appendXMLData(data, nullptr, nullptr, "OffsetRange");
        } else if (condition && condition->type == 1) {
            appendXMLData(data, "Type", "SpecifedNo", nullptr);
            appendXMLData(data, "SpecifedNo", std::to_string(condition->specifiedNo).c_str(), nullptr);
        }
        appendXMLData(data, nullptr, nullptr, "ObtainCondition");
    });
}
