/*
 * Reads typed entries out of dictionaries and arrays and offers a few string operations on the
 * same value type. The typed getters share one type check and report a missing entry and one of
 * the wrong type alike, as the null value. The boolean getters build on the dictionary getter. The
 * string functions treat a value that is not a string as having no text, and the Unicode work is
 * done by libunistring.
 */
#include "common/CFUtilities.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <strings.h>
#include <unistr.h>
#include <uninorm.h>

namespace {

// An unknown code accepts whatever is there, but still not the null value.
bool hasTypeCode(const cf::Value& v, int code) {
    switch (code) {
    case kZRTypeDictionary: return v.is(cf::Type::Dictionary);
    case kZRTypeArray: return v.is(cf::Type::Array);
    case kZRTypeString: return v.is(cf::Type::String);
    case kZRTypeURL: return v.is(cf::Type::URL);
    case kZRTypeNumber: return v.is(cf::Type::Number);
    case kZRTypeBoolean: return v.is(cf::Type::Boolean);
    default: return !v.isNull();
    }
}

// strftime formats of the date and time styles (0 none ... 4 full), which
// follow the LC_TIME locale.
constexpr const char* kDateStyleFormats[] = {"", "%x", "%e %b %Y", "%e %B %Y", "%A %e %B %Y"};
// Styles 3 and 4 give the same time text. Both tables need five entries, since the style number is
// the index.
constexpr const char* kTimeStyleFormats[] = {"", "%H:%M", "%X", "%X %Z", "%X %Z"};

}  // namespace

bool CFTypeIsValid(const cf::Value& object, cf::Type type) { return !object.isNull() && object.type() == type; }

cf::Value CFDictionaryGetValueWithType(const cf::Value& dict, const char* key, int typeCode) {
    if (!key || !dict.is(cf::Type::Dictionary) || dict.count() == 0) return {};
    cf::Value v = dict.get(key);
    if (v.isNull()) return {};
    return hasTypeCode(v, typeCode) ? v : cf::Value();
}

// On a miss, out is overwritten with the null value, so a default placed there beforehand is lost.
bool CFDictionaryGetValueIfPresentWithType(const cf::Value& dict, const char* key, cf::Value* out, int typeCode) {
    if (!out) return false;
    *out = CFDictionaryGetValueWithType(dict, key, typeCode);
    return !out->isNull();
}

int CFDictionaryGetBooleanIfPresent(const cf::Value& dict, const char* key, uint8_t* out) {
    cf::Value v = CFDictionaryGetValueWithType(dict, key, kZRTypeBoolean);
    // Written only for a boolean entry, so the caller's default survives a missing key or another
    // type.
    if (out && !v.isNull()) *out = *v.asBoolean() ? 1 : 0;
    return 0;
}

bool CFDictionaryGetBoolean(const cf::Value& dict, const char* key) {
    cf::Value v = CFDictionaryGetValueWithType(dict, key, kZRTypeBoolean);
    return !v.isNull() && *v.asBoolean();
}

cf::Value CFArrayGetValueAtIndexWithType(const cf::Value& array, long index, int typeCode) {
    if (!array.is(cf::Type::Array) || index < 0 || static_cast<size_t>(index) >= array.count()) return {};
    cf::Value v = array.at(static_cast<size_t>(index));
    return hasTypeCode(v, typeCode) ? v : cf::Value();
}

// Anything that is not a string, null included, counts as empty.
bool CFStringIsEmpty(const cf::Value& s) {
    const std::string* t = s.asString();
    return !t || t->empty();
}

cf::Value CFStringCreateWithIntValue(int value) { return cf::Value::string(std::to_string(value)); }

bool CFStringEqualTo(const cf::Value& a, const cf::Value& b, int exact) {
    const std::string* x = a.asString();
    const std::string* y = b.asString();
    if (!x || !y) return false;
    // Only the low byte decides: 1 compares exactly, but 0x100 ignores case.
    if (exact & 0xFF) return *x == *y;
    if (x->size() != y->size()) return false;
    return strncasecmp(x->c_str(), y->c_str(), x->size()) == 0;
}

cf::Value CFStringCreateWithCurrentLocaleDateTime(int dateStyle, int timeStyle) {
    // Keeps both styles within the format tables they index.
    if (dateStyle < 0 || dateStyle > 4 || timeStyle < 0 || timeStyle > 4) return {};
    std::string format = kDateStyleFormats[dateStyle];
    if (timeStyle > 0) {
        // The space goes in only between two parts: date style 2 with time style 1 gives "%e %b %Y
        // %H:%M", and time style 1 alone gives "%H:%M".
        if (!format.empty()) format += ' ';
        format += kTimeStyleFormats[timeStyle];
    }
    time_t now = time(nullptr);
    struct tm local {};
    if (!localtime_r(&now, &local)) return {};
    char buf[256];
    size_t n = format.empty() ? 0 : strftime(buf, sizeof buf, format.c_str(), &local);
    return cf::Value::string(std::string(buf, n));
}

bool UTF8NormalizeToNFC(const std::string& in, std::string* out) {
    auto* s = reinterpret_cast<const uint8_t*>(in.data());
    // u8_check returns null for valid text, otherwise a pointer to the first bad unit. On failure
    // out is left unchanged.
    if (u8_check(s, in.size()) != nullptr) return false;
    size_t n = 0;
    // With no buffer passed, the library allocates the result, which is freed below once copied.
    // An "e" followed by the combining acute accent, 3 bytes, becomes the single letter é, 2
    // bytes.
    uint8_t* r = u8_normalize(UNINORM_NFC, s, in.size(), nullptr, &n);
    if (!r && !in.empty()) return false;
    out->assign(reinterpret_cast<char*>(r), n);
    free(r);
    return true;
}

// Text that is not valid UTF-8 gives null too, just as a value that is not a string does.
cf::Value UTF8CreateChangeEncodingStr(const cf::Value& s) {
    const std::string* t = s.asString();
    if (!t) return {};
    std::string nfc;
    if (!UTF8NormalizeToNFC(*t, &nfc)) return {};
    return cf::Value::string(std::move(nfc));
}
