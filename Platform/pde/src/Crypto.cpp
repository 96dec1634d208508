/*
 * Runs one AEAD encryption or decryption through OpenSSL's EVP calls, with the result held in a
 * scratch buffer until every step has succeeded.
 */
#include "Crypto.h"

#include <openssl/crypto.h>

#include <vector>

namespace pde {
namespace {
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
}  // namespace

bool RunAEAD(const EVP_CIPHER* cipher, bool encrypt, const unsigned char* key, const unsigned char* iv,
             const std::string& aad, const std::string& in, std::string* out, unsigned char tag[kAEADTagLength]) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx || !out) return false;
    // The extra 16 bytes keep the pointer non-null for empty input; EVP_CipherUpdate would take
    // data with a null output as AAD.
    std::vector<unsigned char> buf(in.size() + kAEADTagLength);
    int n = 0, tail = 0, aadLength = 0;
    bool ok = EVP_CipherInit_ex2(ctx.get(), cipher, key, iv, encrypt ? 1 : 0, nullptr) == 1;
    // SIV needs the expected tag before any ciphertext, GCM before the final call.
    if (ok && !encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kAEADTagLength, tag) == 1;
    if (ok && !aad.empty())
        ok = EVP_CipherUpdate(ctx.get(), nullptr, &aadLength, reinterpret_cast<const unsigned char*>(aad.data()),
                              static_cast<int>(aad.size())) == 1;
    ok = ok && EVP_CipherUpdate(ctx.get(), buf.data(), &n, reinterpret_cast<const unsigned char*>(in.data()),
                                static_cast<int>(in.size())) == 1;
    // GCM decryption checks the tag here; until then buf holds unauthenticated plaintext.
    ok = ok && EVP_CipherFinal_ex(ctx.get(), buf.data() + n, &tail) == 1;
    if (ok && encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kAEADTagLength, tag) == 1;
    // On failure out keeps its old content.
    if (ok) out->assign(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(n + tail));
    OPENSSL_cleanse(buf.data(), buf.size());
    return ok;
}

}  // namespace pde
