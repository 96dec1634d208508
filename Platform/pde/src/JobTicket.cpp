/*
 * Reads and writes the settings of a print job, and translates them through a conversion
 * dictionary kept in the session's context. Reading a PPD setting falls back from the print
 * settings to the PPD default, so callers get a value even where the job holds none. Writing to
 * the job ticket passes a list of refused keys, which are kept out by each path that stores there.
 */
#include "pde/JobTicket.h"

#include <climits>

#include "SessionRecord.h"
#include "common/TextUtil.h"
#include "pde/Encoding.h"
#include "pde/PPD.h"

namespace {

// Keys that never go into the job's settings: the filter does not need them.
constexpr const char* kNeverInJobTicket[] = {"CustomAESKeyInfo"};

bool refusedInJobTicket(const std::string& key) {
    for (const char* k : kNeverInJobTicket) {
        if (key == k) return true;
    }
    return false;
}

// Limits instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number.
int32_t clampToInt32(int64_t n) {
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(n);
}

// A number, or a text of only decimal digits with an optional leading "-".
bool numberOf(const cf::Value& v, int32_t* out) {
    if (v.is(cf::Type::Number)) {
        *out = clampToInt32(*v.asInteger());
        return true;
    }
    const std::string* t = v.is(cf::Type::String) ? v.asString() : nullptr;
    if (!t || t->empty()) return false;
    // The sign is skipped in the digit test, and a lone "-" is refused because no digit follows.
    // So "-5" is a number, while "-", "+5" and "12a" are not.
    size_t digits = (*t)[0] == '-' ? 1 : 0;
    if (digits == t->size() || t->find_first_not_of("0123456789", digits) != std::string::npos) return false;
    *out = str2num(t->c_str());
    return true;
}

// Returns -1 for a missing key or a value that is no number, and then leaves *out untouched, so a
// caller may preset its default.
int numberIn(PMPrintSettings settings, const char* key, int32_t* out) {
    if (!settings || !key || !out) return -1;
    return numberOf(ZRDictionaryGetValue(settings, key), out) ? 0 : -1;
}

// Looks up two levels, first the key and then its value: PageSize with A4 leads to the dictionary
// under PageSize, then A4. The fields of that entry are the converted forms.
cf::Value conversionEntry(ZRSession session, const std::string& key, const cf::Value& value) {
    PDECoreContext* context = PDECoreGetContextArgument(session);
    const std::string* v = value.asString();
    if (!context || !v) return {};
    cf::Value table = CFDictionaryGetValueWithType(context->convertDictionary, key.c_str(), kZRTypeDictionary);
    return CFDictionaryGetValueWithType(table, v->c_str(), kZRTypeDictionary);
}

}  // namespace

namespace pde {

bool IsRefusedInJobTicket(const std::string& key) { return refusedInJobTicket(key); }

// Copies entry by entry rather than as a whole so that refused keys can be left out. It does not
// remove one that is already in the ticket; DropRefusedJobTicketKeys does that.
void CopyIntoJobTicket(PMPrintSettings ticket, const cf::Value& settings) {
    const cf::Dictionary* entries = settings.asDictionary();
    if (!ticket || !entries) return;
    for (const auto& [key, value] : *entries) {
        if (!refusedInJobTicket(key)) ticket->set(key, value);
    }
}

void DropRefusedJobTicketKeys(PMPrintSettings ticket) {
    if (!ticket) return;
    for (const char* key : kNeverInJobTicket) ticket->remove(key);
}

}  // namespace pde

int PDECustomGetJobTicketPPDDict(ZRSession session, const std::string& key, cf::Value* out) {
    if (!out) return -1;
    cf::Value value = ZRDictionaryGetValue(PDECoreGetPrintSettingZRDictionary(session), key);
    // A stored value that is not a text counts as missing. On -1 *out has still been written, with
    // null, so an earlier value in it is lost.
    if (!value.is(cf::Type::String)) value = CopyPPDDefaultItem(session, key);
    *out = value;
    return value.isNull() ? -1 : 0;
}

int PDECustomSetJobTicketPPDDict(ZRSession session, const std::string& key, const cf::Value& value) {
    PMPrintSettings settings = PDECoreGetPrintSettingZRDictionary(session);
    if (!settings || !value.is(cf::Type::String)) return -1;
    if (refusedInJobTicket(key)) {
        // A refused key is also removed, so a value that got in some other way does not outlive
        // the attempt to set it.
        ZRDictionaryRemoveValue(settings, key);
        return -1;
    }
    ZRDictionarySetValue(settings, key, value);
    return 0;
}

bool CoreJobTicketValueCompareArgument(const std::string& key, const cf::Value& text, ZRSession session) {
    cf::Value value;
    return PDECustomGetJobTicketPPDDict(session, key, &value) == 0 && CFStringEqualTo(value, text, 1);
}

// Null when there is no value or no PPD; otherwise the alias is looked up for the value in effect,
// which may be the PPD default.
cf::Value CoreJobTicketGetPpdAliasArgument(const std::string& key, ZRSession session) {
    cf::Value value;
    PPDReference ppd;
    if (PDECustomGetJobTicketPPDDict(session, key, &value) != 0 || GetPPDReference(session, &ppd, 0) != 0) return {};
    return PDECustomGetPPDAliasItem(key, value, ppd, session);
}

int MyTicketSetKeyValueArgument(PMPrintSettings settings, int32_t container, const std::string& key,
                                const cf::Value& value, bool encoded, ZRSession session) {
    if (!settings || !value.is(cf::Type::String)) return -1;
    // The refusal applies to the job ticket alone; other containers may store these keys.
    if (container == kContainerJobTicket && refusedInJobTicket(key)) {
        ZRDictionaryRemoveValue(settings, key);
        return -1;
    }
    cf::Value stored = value;
    if (encoded) {
        stored = MyCFStringCreateCopyWithEncodeArgument(key, value, MyCopyCustomEncryptionKeyArgument(session), session);
        // Failing here keeps the plain value from being stored where an encoded one was asked for.
        if (stored.isNull()) return -1;
    }
    ZRDictionarySetValue(settings, key, stored);
    return 0;
}

int PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(ZRSession session, const char* key, int32_t* out) {
    return numberIn(PDECoreGetPrintSettingZRDictionary(session), key, out);
}

int PDECustomGetJobTicketSInt32DictPMPageFormatRef(ZRSession session, const char* key, int32_t* out) {
    return numberIn(PDECoreGetPageFormatZRDictionary(session), key, out);
}

cf::Value GetPaperNameByStandardTicketArgument(uint8_t* release, ZRSession session) {
    // Set whether or not a paper is found; the result is null when neither the job nor the PPD
    // names one.
    if (release) *release = 1;
    cf::Value paper;
    PDECustomGetJobTicketPPDDict(session, "PageSize", &paper);
    return paper;
}

// Reads the page format only, with no fallback to the PPD: a missing name or one that is not a
// text gives null.
cf::Value CopyDocumentPaperNameArgument(ZRSession session) {
    cf::Value name = ZRDictionaryGetValue(PDECoreGetPageFormatZRDictionary(session), "PMPaperName");
    return name.is(cf::Type::String) ? name : cf::Value();
}

bool MyTicketIsConvertedKey(ZRSession session, const std::string& key) {
    PDECoreContext* context = PDECoreGetContextArgument(session);
    return context && !CFDictionaryGetValueWithType(context->convertDictionary, key.c_str(), kZRTypeDictionary).isNull();
}

cf::Value MyTicketGetConvertedSetting(ZRSession session, const std::string& key, const cf::Value& value,
                                      int32_t mode) {
    // The mode selects which field of the conversion entry is returned; a mode other than these
    // two gives null.
    const char* field = mode == kConvertToPPDKeyword ? "CSTValue" : mode == kConvertToDeviceName ? "DeviceName" : nullptr;
    if (!field) return {};
    return CFDictionaryGetValueWithType(conversionEntry(session, key, value), field, kZRTypeString);
}

cf::Value CreateJobTicketConvertDictionary(ZRSession session) {
    PDECoreContext* context = PDECoreGetContextArgument(session);
    return context ? context->convertDictionary : cf::Value();
}

// The context itself stays; only its dictionary is reset to null.
void DeleteJobTicketConvertDictionary(ZRSession session) {
    if (PDECoreContext* context = PDECoreGetContextArgument(session)) context->convertDictionary = cf::Value();
}
