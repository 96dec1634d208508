// The stored form of texts whose keys the filter decodes.
//
// The encoded keys are the filter customisation file's JobTicketEncodeType,
// so the dialogs encode exactly what the filter decodes:
//   - a listed key stores the uppercase hexadecimal of the text's UTF-8
//     bytes (the ZRCStringEncode form);
//   - a key also in JobTicketAesType, while the administrator's custom key is
//     on, stores the hexadecimal of the bytes enciphered with that key:
//       AES-256-SIV (RFC 5297, deterministic: the same text and key give the
//       same value), key = SHA-512 of the custom key text's UTF-8 bytes,
//       stored bytes = the 16-byte synthetic IV followed by the ciphertext;
//   - keys in JobTicketDesType are stored as plain hexadecimal: no DES
//     cipher is kept.
// Any other key stores its text unchanged. Decoding checks the form (even
// length, uppercase hexadecimal digits, an authentic cipher text, valid
// UTF-8) and gives null for anything else.
#pragma once

#include <string>

#include "cf/Value.h"
#include "pde/Session.h"

// New stored form of text under key; customKey is the key text or null. Null
// for a null text or one that cannot be encoded.
cf::Value MyCFStringCreateCopyWithEncodeArgument(const std::string& key, const cf::Value& text,
                                                 const cf::Value& customKey, ZRSession session);
// New plain text of a stored value; null for a value that is not a valid stored form.
cf::Value MyCFStringCreateCopyWithDecodeArgument(const std::string& key, const cf::Value& stored,
                                                 const cf::Value& customKey, ZRSession session);
// The administrator's custom key text while AdminPList's CustomAESEnable is
// "True"; null when it is off or has no key.
cf::Value MyCopyCustomEncryptionKeyArgument(ZRSession session);

namespace pde {
// Membership of the session's encode lists (exact comparison).
bool IsEncodedKey(ZRSession session, const std::string& key);
bool IsAESKey(ZRSession session, const std::string& key);

// The custom-key cipher on its own: hexadecimal in and out; empty on failure.
std::string EncipherWithCustomKey(const std::string& plain, const std::string& keyText);
bool DecipherWithCustomKey(const std::string& hex, const std::string& keyText, std::string* plain);
}  // namespace pde
