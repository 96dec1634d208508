/*
 * Answers queries about a Quillet device and keeps a middle server's setting and flag in an admin
 * property list. A query goes from MyQLTGetInformartion through the configured entry type and
 * address to askDevice, which checks the device, opens a handle and asks for the wanted kind. The
 * load, save and clear functions get a whole dictionary through the context's callbacks, so each
 * change is a read, an edit and a write back. Settings and user interface callbacks come from the
 * context too, and no global state is kept here.
 */
#include "quillet/QLTFrontEnd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "cf/PropertyList.h"
#include "quillet/QLTAccess.h"
#include "quillet/QLTExchange.h"
#include "quillet/QLTMiddleServerDict.h"
#include "quillet/QLTText.h"
#include "quillet/QLTTypes.h"

namespace {

constexpr const char* kIntermediateData = "IntermediateData";
constexpr const char* kIntermediateFlag = "IntermediateFlag";

const std::string* settingText(const QLTFrontEndContext& context, const char* key) {
    return context.quillet.get(key).asString();
}

// Requires both callbacks, so no caller starts an edit that it could not write back. An empty
// optional means the store is unavailable, while an empty dictionary is a valid starting point.
std::optional<cf::MutableDictionary> adminDictionary(const QLTFrontEndContext& context) {
    if (!context.adminPList.copyDictionary || !context.adminPList.writeDictionary) return std::nullopt;
    return context.adminPList.copyDictionary();
}

bool writeAdmin(const QLTFrontEndContext& context, const cf::MutableDictionary& dict) {
    return context.adminPList.writeDictionary(dict.build()) == 0;
}

// The type behind out depends on kind: uint8_t, int16_t, int32_t, PrinterEncryptionSetting or a
// unique_ptr to _MiddleServerSetting. As out is a void pointer, a wrong pairing is not detected.
int askDevice(const QLTFrontEndContext& context, int kind, void* out, int entry, const std::string& address) {
    QLTConfiguration configuration;
    int check = QLTConfigurationCheck(address.c_str(), &configuration, kQLTInterfaceVersion, kQLTClientVersion);
    // This kind is settled by the configuration check alone, so out is filled on failure too and
    // no handle is opened.
    if (kind == kQLTInfoServiceUsable) {
        *static_cast<uint8_t*>(out) = check == kQLTNoErr ? 1 : 0;
        return check;
    }
    long port = entry == kQLTEntrySimulate ? MyGetSimuratorPortNo(context) : configuration.port;
    if (check != kQLTNoErr) return check;
    QLTAccessHandleOwner handle(QLTAccessInit(address.c_str(), port, configuration.tls != 0, kQLTInterfaceVersion));
    // Nothing could be opened: no success without an answer.
    if (!handle || !handle->session) return kQLTUnknownErr;

    auto capability = std::make_unique<AuthCapability>();
    int result = QLTGetAuthCapability(handle.get(), capability.get());
    if (result != kQLTNoErr) return result;
    char language[8] = "";
    CustomQuilletGetLanguage(language, sizeof language);
    language[4] = '\0';

    switch (kind) {
    case kQLTInfoServerType: *static_cast<int16_t*>(out) = MyQLTConvertIntServerType(capability->AuthType); break;
    // Keeps the low 32 bits; going through unsigned types makes the cut explicit, so 4294967295
    // comes out as -1.
    case kQLTInfoRenewalFlag:
        *static_cast<int32_t*>(out) =
            static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(capability->MiddleServerRenewalFlag)));
        break;
    case kQLTInfoEncryptionSetting: {
        _OperatorInfo publicUser;
        publicUser.userType = kQLTUserTypePublic;
        // An intermediate server's login wants a custom setting; the public user has none of its own.
        _CustomSetting noCustomSetting;
        result = QLTLogin(handle.get(), &publicUser, language, &noCustomSetting);
        // Logout belongs to a successful login only, and it runs even if the setting could not be
        // read. Its own result is not kept, so the read's result is what the caller sees.
        if (result == kQLTNoErr) {
            result = QLTGetPrinterEncryptionSetting(handle.get(), static_cast<PrinterEncryptionSetting*>(out));
            QLTLogout(handle.get());
        }
        break;
    }
    case kQLTInfoMiddleServerSetting: {
        // Another server type leaves out untouched while the result stays kQLTNoErr, so callers
        // must test the pointer as well as the code.
        if (QLTFieldText(capability->AuthType) != "MiddleServer") break;
        auto record = QLTCreateMiddleServerSetting();
        if (!record) return kQLTUnknownErr;
        // The record is handed over whatever this returns; only the result tells whether it was
        // filled.
        result = QLTGetMiddleServerSetting(handle.get(), language, record.get());
        *static_cast<std::unique_ptr<_MiddleServerSetting>*>(out) = std::move(record);
        break;
    }
    default: break;
    }
    return result;
}

}  // namespace

// Both lambdas hold their own copy of path, so the access object may outlive the argument.
QLTAdminPListAccess QLTAdminPListFile(std::string path) {
    QLTAdminPListAccess access;
    access.copyDictionary = [path]() -> std::optional<cf::MutableDictionary> {
        if (path.empty()) return std::nullopt;
        struct stat st {};
        // Only a file that does not exist counts as an empty dictionary. An unreadable one gives
        // nothing, which stops the savers from replacing its contents with a nearly empty
        // dictionary. lstat looks at a link itself, so a dangling link is not taken for a missing
        // file.
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return cf::MutableDictionary();
            return std::nullopt;
        }
        cf::Value dict = cf::readDictionary(path);
        if (!dict) return std::nullopt;
        return cf::MutableDictionary(dict);
    };
    access.writeDictionary = [path](const cf::Value& dictionary) {
        if (path.empty()) return -1;
        return cf::writePropertyList(path, dictionary, 0644);
    };
    return access;
}

QLTWaitMessage::QLTWaitMessage(const QLTFrontEndContext& context) : context_(context) {
    if (context_.waitMessageStart) context_.waitMessageStart();
}

// Ending the message here covers early returns and exceptions in the scope that holds the object.
QLTWaitMessage::~QLTWaitMessage() {
    if (context_.waitMessageEnd) context_.waitMessageEnd();
}

cf::Value QLTReadQuilletSettings(const std::string& pdePlistPath) {
    cf::Value quillet = cf::readDictionary(pdePlistPath).get("Quillet");
    return quillet.is(cf::Type::Dictionary) ? quillet : cf::Value();
}

// The comparison is exact, and a missing or unknown text means disabled.
int CustomQuilletEntryCheck(const QLTFrontEndContext& context) {
    const std::string* type = settingText(context, "EntryType");
    if (!type) return kQLTEntryDisable;
    if (*type == "Enable") return kQLTEntryEnable;
    if (*type == "Simulate") return kQLTEntrySimulate;
    return kQLTEntryDisable;
}

std::optional<std::string> MyCopySimuratorIPAddress(const QLTFrontEndContext& context) {
    const std::string* address = settingText(context, "SimIPAddress");
    if (!address) return std::nullopt;
    return *address;
}

std::optional<std::string> GetCutomQuilletIPAddress(const QLTFrontEndContext& context, int entryType) {
    std::optional<std::string> address;
    if (entryType == kQLTEntryEnable && context.copyConnectionAddress) address = context.copyConnectionAddress();
    if (entryType == kQLTEntrySimulate) address = MyCopySimuratorIPAddress(context);
    // A disabled entry reaches this point without an address, so it ends the same way as an empty
    // or non-ASCII one.
    if (!address || address->empty() || !QLTIsASCII(*address)) return std::nullopt;
    return address;
}

uint16_t MyGetSimuratorPortNo(const QLTFrontEndContext& context) {
    const std::string* text = settingText(context, "SimPortNo");
    // Five digits give at most 99999, so the sum cannot overflow before the range check. "8080"
    // builds up as 8, 80, 808, 8080, while "70000" and "80a" both give 0.
    if (!text || text->empty() || text->size() > 5) return 0;
    unsigned long port = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return 0;
        port = port * 10 + static_cast<unsigned>(c - '0');
    }
    return port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

void CustomQuilletGetLanguage(char* buffer, size_t size) {
    // Four letters and the terminator need five bytes; a smaller buffer is left untouched.
    if (!buffer || size < 5) return;
    const char* locale = nullptr;
    // The first variable that is set and not empty wins, in the usual locale order of precedence.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    std::string code;
    // Stops at the first character that is not a lower-case letter, so "ja_JP.UTF-8" gives "ja".
    for (const char* p = locale ? locale : ""; *p >= 'a' && *p <= 'z' && code.size() < 4; ++p) code += *p;
    if (code.size() < 2) code = "en";  // "C", "POSIX" or nothing
    QLTCopyText(buffer, size, code);
}

int16_t MyQLTConvertIntServerType(const char* text) {
    if (!text) return kQLTServerNone;
    static constexpr struct {
        const char* text;
        QLTServerType type;
    } kTypes[] = {{"None", kQLTServerNone},
                  {"Server", kQLTServerServer},
                  {"Device", kQLTServerDevice},
                  {"MiddleServer", kQLTServerMiddleServer},
                  {"Unidentified", kQLTServerUnidentified}};
    for (const auto& t : kTypes) {
        if (strcmp(text, t.text) == 0) return t.type;
    }
    return kQLTServerNone;
}

int MyQLTGetInformartion(const QLTFrontEndContext& context, int kind, void* out) {
    // Only the known kinds write through out, so only they need it to be non-null.
    if (kind >= kQLTInfoServiceUsable && kind <= kQLTInfoMiddleServerSetting && !out) return kQLTUnknownErr;
    int entry = CustomQuilletEntryCheck(context);
    std::optional<std::string> address = GetCutomQuilletIPAddress(context, entry);
    if (!address) {
        // With no address the device is never asked, yet this kind still gets a definite 0 beside
        // the error.
        if (kind == kQLTInfoServiceUsable) *static_cast<uint8_t*>(out) = 0;
        return kQLTUnknownErr;
    }
    return askDevice(context, kind, out, entry, *address);
}

int LoadCustomQuilletStruct(const QLTFrontEndContext& context, std::unique_ptr<_MiddleServerSetting>* out) {
    if (!out) return 0;
    std::optional<cf::MutableDictionary> dict = adminDictionary(context);
    if (!dict) return 0;
    cf::Value data = dict->get(kIntermediateData);
    if (!data.is(cf::Type::Dictionary)) return 0;
    // The record is filled apart and moved to the caller last, so a failed load leaves the
    // caller's pointer as it was.
    auto record = QLTCreateMiddleServerSetting();
    if (!record || MyQLTConvertDictToData(data, record.get()) != 0) return 0;
    *out = std::move(record);
    return 1;
}

int SaveCustomQuilletStruct(const QLTFrontEndContext& context, const _MiddleServerSetting* record) {
    if (!record) return 0;
    std::optional<cf::MutableDictionary> dict = adminDictionary(context);
    if (!dict) return 0;
    cf::Value data;
    // The conversion can return 0 with a null value when memory runs out, so both are tested. On
    // failure the old record stays in the dictionary and the function returns 0.
    bool set = MyQLTConvertDataToDict(record, &data) == 0 && data;
    if (set) dict->set(kIntermediateData, data);
    bool written = writeAdmin(context, *dict);  // also when the conversion failed
    return set && written ? 1 : 0;
}

int LoadCustomQuilletFlag(const QLTFrontEndContext& context, int32_t* out) {
    if (!out) return 0;
    std::optional<cf::MutableDictionary> dict = adminDictionary(context);
    if (!dict) return 0;
    // The stored integer is cut to its low 32 bits, not clamped: 4294967297 loads as 1.
    std::optional<int64_t> flag = dict->get(kIntermediateFlag).asInteger();
    if (!flag) return 0;
    *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*flag)));
    return 1;
}

// Record and flag go out in a single write, so they cannot get out of step. Unlike
// SaveCustomQuilletStruct, a failed conversion here leaves the store unwritten.
int SaveCustomQuilletCache(const QLTFrontEndContext& context, const _MiddleServerSetting* record, int32_t flag) {
    if (!record) return 0;
    std::optional<cf::MutableDictionary> dict = adminDictionary(context);
    cf::Value data;
    if (!dict || MyQLTConvertDataToDict(record, &data) != 0 || !data) return 0;
    dict->set(kIntermediateData, data);
    dict->set(kIntermediateFlag, cf::Value::integer(flag));
    return writeAdmin(context, *dict) ? 1 : 0;
}

void SaveCustomQuilletFlag(const QLTFrontEndContext& context, int32_t flag) {
    std::optional<cf::MutableDictionary> dict = adminDictionary(context);
    if (!dict) return;
    dict->set(kIntermediateFlag, cf::Value::integer(flag));
    writeAdmin(context, *dict);
}

void ClearCustomQuilletSaveData(const QLTFrontEndContext& context) {
    std::optional<cf::MutableDictionary> dict = adminDictionary(context);
    if (!dict) return;
    // Both keys go together, and other entries in the dictionary are written back unchanged.
    dict->remove(kIntermediateFlag);
    dict->remove(kIntermediateData);
    writeAdmin(context, *dict);
}

// The code is the index into the table, so the order of the keys must follow the error numbers.
// Code 0 gives null, and a negative code or one above 10 gives the question marks.
const char* QLTAlertKey(int code) {
    static constexpr const char* kKeys[] = {
        nullptr,
        "kQLTUnknownErr\n",
        "kQLTQuilletOff\n",
        "kQLTInvalidVersion\n",
        "kQLTQuilletErr\n",
        "kQLTIllegalRequest\n",
        "kQLTTimeout\n",
        "kQLTInternetNameNotResolved\n",
        "kQLTInternetCannotConnect\n",
        "kQLTHTTPInvalidServerResponse\n",
        "kQLTVersionNotSupported\n",
    };
    if (code >= 0 && code < static_cast<int>(std::size(kKeys))) return kKeys[code];
    return "????\n";
}

// Turns any error into -1 after alerting, and returns before the key lookup when there is none.
int CustomQuilletErrCheck(const QLTFrontEndContext& context, int code) {
    if (code == kQLTNoErr) return 0;
    if (context.showSimpleAlert) context.showSimpleAlert(QLTAlertKey(code));
    return -1;
}
