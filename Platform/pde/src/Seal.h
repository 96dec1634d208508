// Secrets at rest: values of a settings file sealed with AES-256-GCM.
//
// Sealed text: "ZRSEAL1:" followed by the uppercase hexadecimal of
// nonce (12 bytes) | cipher text | tag (16 bytes); the value's key is the
// associated data, so a sealed value cannot be moved to another key. The key
// is 32 random bytes in a file of its own.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>

#include "cf/Value.h"

namespace pde {

using SealKey = std::array<uint8_t, 32>;

enum class SealKeyAccess {
    Private,  // the user's own: owned by the user, no access for others (0600)
    Shared,   // readable by every user, writable by its owner only (0644)
};

// Reads the key file; with create, makes it first when it is missing. False
// when it is missing (and not made), not a regular file, of another size, or
// open to others beyond what its access allows.
bool LoadSealKey(const std::string& path, SealKeyAccess access, bool create, SealKey* key);

constexpr const char kSealPrefix[] = "ZRSEAL1:";
bool IsSealedText(const std::string& text);
std::string SealText(const std::string& plain, const std::string& keyName, const SealKey& key);
bool UnsealText(const std::string& sealed, const std::string& keyName, const SealKey& key, std::string* plain);

// The dictionary with the values of its secret keys sealed; null when a
// secret cannot be sealed.
cf::Value SealSecrets(const cf::Value& dictionary, const SealKey& key);
// The dictionary with the sealed values of its secret keys opened; a value
// that does not open (no key, another key, damaged) is dropped. Unsealed
// secrets stay as they are (they are sealed at the next write).
cf::Value UnsealSecrets(const cf::Value& dictionary, const SealKey* key);
// True when the dictionary holds a secret that needs sealing.
bool HoldsSecrets(const cf::Value& dictionary);

}  // namespace pde
