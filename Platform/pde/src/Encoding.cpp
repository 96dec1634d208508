/*
 * Turns setting values into their stored text and back. The session's encodeKeys list decides
 * whether a key is encoded at all; the aesKeys list and a non-empty custom key then choose AES-SIV
 * over bare hex. Encoding and decoding make these choices in the same order, so both need the same
 * lists and custom key for a value to survive the round trip. The custom key itself is read from
 * the admin settings.
 */
#include "pde/Encoding.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistr.h>

#include <algorithm>
#include <memory>

#include "Crypto.h"
#include "Hex.h"
#include "SessionRecord.h"
#include "common/CFUtilities.h"
#include "pde/SettingsFiles.h"

namespace {

constexpr size_t kSivTagLength = pde::kAEADTagLength;
constexpr size_t kSivKeyLength = 64;  // two AES-256 keys

// A list that is not an array matches no key, and items that are not strings are passed over.
bool listHolds(const cf::Value& list, const std::string& key) {
    const cf::Array* items = list.asArray();
    if (!items) return false;
    for (const cf::Value& item : *items) {
        const std::string* s = item.is(cf::Type::String) ? item.asString() : nullptr;
        if (s && *s == key) return true;
    }
    return false;
}

// A text that can travel as a C string and a property-list string.
bool isPlainText(const std::string& bytes) {
    if (bytes.find('\0') != std::string::npos) return false;
    // u8_check returns null when all the bytes are valid UTF-8, otherwise a pointer to the first
    // bad sequence.
    return u8_check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == nullptr;
}

bool sivKey(const std::string& keyText, unsigned char key[kSivKeyLength]) {
    unsigned int n = 0;
    // SHA-512 yields exactly 64 bytes, which fills both AES-256 keys from a key text of whatever
    // length.
    return EVP_Digest(keyText.data(), keyText.size(), key, &n, EVP_sha512(), nullptr) == 1 && n == kSivKeyLength;
}

// One AES-256-SIV pass (see pde::RunAEAD for the tag).
bool sivRun(bool encrypt, const std::string& keyText, const std::string& in, std::string* out,
            unsigned char tag[kSivTagLength]) {
    unsigned char key[kSivKeyLength];
    // Empty input is refused before a key is derived, so callers deal with empty text themselves.
    if (in.empty() || !sivKey(keyText, key)) return false;
    pde::CipherOwner cipher(EVP_CIPHER_fetch(nullptr, "AES-256-SIV", nullptr));
    bool ok = pde::RunAEAD(cipher.get(), encrypt, key, nullptr, std::string(), in, out, tag);
    // Runs whether or not the pass succeeded, so the derived key does not linger on the stack.
    OPENSSL_cleanse(key, sizeof key);
    return ok;
}

}  // namespace

namespace pde {

bool IsEncodedKey(ZRSession session, const std::string& key) {
    PrintSession* print = PrintOf(session);
    return print && listHolds(print->context.encodeKeys, key);
}

bool IsAESKey(ZRSession session, const std::string& key) {
    PrintSession* print = PrintOf(session);
    return print && listHolds(print->context.aesKeys, key);
}

std::string EncipherWithCustomKey(const std::string& plain, const std::string& keyText) {
    unsigned char tag[kSivTagLength];
    std::string cipherText;
    if (keyText.empty() || !sivRun(true, keyText, plain, &cipherText, tag)) return {};
    // The tag goes first because decoding cuts it off the front. With a 16-byte tag, a 5-byte text
    // becomes 21 bytes, or 42 hex digits.
    return pde::ToHex(std::string(reinterpret_cast<char*>(tag), kSivTagLength) + cipherText);
}

bool DecipherWithCustomKey(const std::string& hex, const std::string& keyText, std::string* plain) {
    std::string bytes;
    // Input no longer than the tag has no ciphertext, which enciphering never produces.
    if (keyText.empty() || !plain || !pde::FromHex(hex, &bytes) || bytes.size() <= kSivTagLength) return false;
    unsigned char tag[kSivTagLength];
    std::copy(bytes.begin(), bytes.begin() + kSivTagLength, tag);
    return sivRun(false, keyText, bytes.substr(kSivTagLength), plain, tag);
}

}  // namespace pde

namespace {

// The custom key text when one is given and the key is AES-listed.
const std::string* customKeyFor(ZRSession session, const std::string& key, const cf::Value& customKey) {
    const std::string* k = customKey.asString();
    // Null sends both callers down the bare hex path.
    if (!k || k->empty() || !pde::IsAESKey(session, key)) return nullptr;
    return k;
}

}  // namespace

cf::Value MyCFStringCreateCopyWithEncodeArgument(const std::string& key, const cf::Value& text,
                                                 const cf::Value& customKey, ZRSession session) {
    const std::string* t = text.asString();
    if (!t) return {};
    // Unlisted keys and empty text are copied unchanged.
    if (!pde::IsEncodedKey(session, key) || t->empty()) return cf::Value::string(*t);
    if (const std::string* k = customKeyFor(session, key, customKey)) {
        std::string hex = pde::EncipherWithCustomKey(*t, *k);
        // A failed encryption gives no value instead of falling back to bare hex.
        return hex.empty() ? cf::Value() : cf::Value::string(hex);
    }
    return cf::Value::string(pde::ToHex(*t));
}

cf::Value MyCFStringCreateCopyWithDecodeArgument(const std::string& key, const cf::Value& stored,
                                                 const cf::Value& customKey, ZRSession session) {
    const std::string* s = stored.asString();
    if (!s) return {};
    if (!pde::IsEncodedKey(session, key) || s->empty()) return cf::Value::string(*s);
    std::string plain;
    if (const std::string* k = customKeyFor(session, key, customKey)) {
        if (!pde::DecipherWithCustomKey(*s, *k, &plain)) return {};
    } else if (!pde::FromHex(*s, &plain)) {
        return {};
    }
    // Hex 4162 decodes to "Ab", but 4100 holds a NUL byte and gives no value.
    return isPlainText(plain) ? cf::Value::string(plain) : cf::Value();
}

cf::Value MyCopyCustomEncryptionKeyArgument(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!print) return {};
    cf::Value admin = pde::ReadAdminPList(print->paths, print->productName, cf::Value::string(print->queueName));
    cf::Value enable = CFDictionaryGetValueWithType(admin, "CustomAESEnable", kZRTypeString);
    // The setting must be the string True; a boolean does not pass the type check above.
    if (!CFStringEqualTo(enable, cf::Value::string("True"), 0)) return {};
    cf::Value stored = CFDictionaryGetValueWithType(admin, "CustomAESKeyInfo", kZRTypeString);
    // The empty custom key argument keeps this entry off the AES path, since the key cannot
    // decrypt itself.
    cf::Value key = MyCFStringCreateCopyWithDecodeArgument("CustomAESKeyInfo", stored, cf::Value(), session);
    return CFStringIsEmpty(key) ? cf::Value() : key;
}
