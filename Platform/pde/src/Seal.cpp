/*
 * Encrypts single settings values with AES-256-GCM and keeps the key files this depends on. A
 * caller first gets the key from LoadSealKey, then hands it with a dictionary to SealSecrets or
 * UnsealSecrets, which pass the secret strings one by one through SealText or UnsealText. Nothing
 * is kept between calls. Failure comes back as false, an empty string or a null value, so a result
 * must be tested before it is stored.
 */
#include "Seal.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Crypto.h"
#include "Hex.h"
#include "pde/SettingsFiles.h"

namespace pde {
namespace {

constexpr size_t kNonceLength = 12;
constexpr size_t kTagLength = kAEADTagLength;

bool readKeyFile(const std::string& path, SealKeyAccess access, SealKey* key) {
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO, and O_NOFOLLOW makes it fail
    // on a link.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // The checks use the open descriptor, so they describe the same file that is read below even
    // if the path is replaced meanwhile.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(key->size());
    // Mode 0640 & 077 leaves 040 and is refused; 0600 & 077 leaves 0 and passes.
    if (ok && access == SealKeyAccess::Private) ok = st.st_uid == geteuid() && (st.st_mode & 077) == 0;
    if (ok && access == SealKeyAccess::Shared) ok = (st.st_mode & 022) == 0;  // nobody else may replace it
    ok = ok && ::read(fd, key->data(), key->size()) == static_cast<ssize_t>(key->size());
    ::close(fd);
    return ok;
}

// Writes a new random key beside the final name, then links it into place,
// so that a reader never sees half a key and two writers agree on one.
bool createKeyFile(const std::string& path, SealKeyAccess access) {
    SealKey fresh;
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) return false;
    std::string tmp = path + ".XXXXXX";
    // The temporary file lies in the key's own folder because a hard link cannot cross file
    // systems.
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    mode_t mode = access == SealKeyAccess::Private ? 0600 : 0644;
    // fchmod sets the mode whatever the umask is, and fsync puts the bytes on disk before the
    // final name exists.
    bool ok = fchmod(fd, mode) == 0 && ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
              fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    OPENSSL_cleanse(fresh.data(), fresh.size());
    // EEXIST counts as success: another writer linked its key first, and that key is the one to
    // use.
    ok = ok && (::link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST);
    ::unlink(tmp.c_str());
    return ok;
}

bool gcm(bool encrypt, const SealKey& key, const unsigned char* nonce, const std::string& aad,
         const std::string& in, std::string* out, unsigned char* tag) {
    return RunAEAD(EVP_aes_256_gcm(), encrypt, key.data(), nonce, aad, in, out, tag);
}

}  // namespace

bool LoadSealKey(const std::string& path, SealKeyAccess access, bool create, SealKey* key) {
    if (path.empty() || !key) return false;
    if (readKeyFile(path, access, key)) return true;
    struct stat st {};
    if (!create || lstat(path.c_str(), &st) == 0) return false;  // an unusable key is never replaced
    // The file is read back instead of using the key just made, since another writer's key may
    // have won the name.
    return createKeyFile(path, access) && readKeyFile(path, access, key);
}

bool IsSealedText(const std::string& text) { return text.rfind(kSealPrefix, 0) == 0; }

std::string SealText(const std::string& plain, const std::string& keyName, const SealKey& key) {
    unsigned char nonce[kNonceLength];
    unsigned char tag[kTagLength];
    std::string cipherText;
    // GCM must not meet the same nonce twice under one key, so a new random one is drawn for this
    // value.
    if (RAND_bytes(nonce, sizeof nonce) != 1 || !gcm(true, key, nonce, keyName, plain, &cipherText, tag)) return {};
    std::string bytes(reinterpret_cast<char*>(nonce), kNonceLength);
    bytes += cipherText;
    bytes.append(reinterpret_cast<char*>(tag), kTagLength);
    // A plain text of 5 bytes gives 12 + 5 + 16 = 33 bytes, so 66 hexadecimal digits after the
    // 8-character prefix.
    return kSealPrefix + ToHex(bytes);
}

bool UnsealText(const std::string& sealed, const std::string& keyName, const SealKey& key, std::string* plain) {
    std::string bytes;
    if (!IsSealedText(sealed) || !FromHex(sealed.substr(strlen(kSealPrefix)), &bytes) ||
        bytes.size() < kNonceLength + kTagLength)
        return false;
    // With 33 bytes in all, the cipher text is the 33 - 12 - 16 = 5 bytes from offset 12. The
    // smallest accepted input, 28 bytes, leaves an empty cipher text.
    std::string cipherText = bytes.substr(kNonceLength, bytes.size() - kNonceLength - kTagLength);
    unsigned char tag[kTagLength];
    memcpy(tag, bytes.data() + bytes.size() - kTagLength, kTagLength);
    return gcm(false, key, reinterpret_cast<const unsigned char*>(bytes.data()), keyName, cipherText, plain, tag);
}

// Must apply the same test as SealSecrets, because the writer fetches a key on this answer alone.
// An empty string holds nothing to seal and does not count.
bool HoldsSecrets(const cf::Value& dictionary) {
    const cf::Dictionary* entries = dictionary.asDictionary();
    if (!entries) return false;
    for (const auto& [k, v] : *entries) {
        if (IsSettingsSecretKey(k) && v.is(cf::Type::String) && !v.asString()->empty()) return true;
    }
    return false;
}

cf::Value SealSecrets(const cf::Value& dictionary, const SealKey& key) {
    const cf::Dictionary* entries = dictionary.asDictionary();
    if (!entries) return {};
    cf::MutableDictionary out(dictionary);
    for (const auto& [k, v] : *entries) {
        if (!IsSettingsSecretKey(k) || !v.is(cf::Type::String) || v.asString()->empty()) continue;
        std::string sealed = SealText(*v.asString(), k, key);
        // One failure gives up the whole dictionary, so a caller cannot store a mixture of sealed
        // and plain secrets.
        if (sealed.empty()) return {};
        out.set(k, cf::Value::string(sealed));
    }
    return out.build();
}

cf::Value UnsealSecrets(const cf::Value& dictionary, const SealKey* key) {
    const cf::Dictionary* entries = dictionary.asDictionary();
    if (!entries) return {};
    cf::MutableDictionary out(dictionary);
    for (const auto& [k, v] : *entries) {
        if (!IsSettingsSecretKey(k) || !v.is(cf::Type::String) || !IsSealedText(*v.asString())) continue;
        std::string plain;
        bool opened = key && UnsealText(*v.asString(), k, *key, &plain);
        out.set(k, opened ? cf::Value::string(plain) : cf::Value());  // null removes
    }
    return out.build();
}

}  // namespace pde
