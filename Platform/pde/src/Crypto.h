// OpenSSL helpers of the framework's two ciphers (private to the framework).
#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <memory>
#include <string>

namespace pde {

struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
using CipherOwner = std::unique_ptr<EVP_CIPHER, CipherFree>;

constexpr size_t kAEADTagLength = 16;

// One pass of an AEAD cipher (AES-GCM, AES-SIV): for decryption tag holds
// the expected tag, for encryption it receives the tag. iv may be null (SIV);
// an empty aad is left out. False on any failure, a wrong tag included.
bool RunAEAD(const EVP_CIPHER* cipher, bool encrypt, const unsigned char* key, const unsigned char* iv,
             const std::string& aad, const std::string& in, std::string* out, unsigned char tag[kAEADTagLength]);

}  // namespace pde
