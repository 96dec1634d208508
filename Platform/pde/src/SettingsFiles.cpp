#include "pde/SettingsFiles.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Seal.h"
#include "SessionRecord.h"
#include "cf/PropertyList.h"
#include "common/CFUtilities.h"

namespace {

// Values that are secrets of the user (passwords, keys) and never stand in
// a file as they stand in the job ticket.
constexpr const char* kSecretKeys[] = {
    "UserKey",
    "SectionKey",
    "SecureKey",
    "EasySecureKey",
    "NameServerPassword",
    "NameServerPassword_2",
    "NameServerProjectPassword",
    "NameServerProjectPassword_2",
    "CustomAESKeyInfo",
};

// The two kinds of settings file and how each is kept.
struct SettingsFileKind {
    mode_t fileMode;
    mode_t folderMode;
    pde::SealKeyAccess keyAccess;
};
constexpr SettingsFileKind kUserFile = {0600, 0700, pde::SealKeyAccess::Private};
constexpr SettingsFileKind kAdminFile = {0644, 0755, pde::SealKeyAccess::Shared};


bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder and its missing parents with mode; an existing link or
// file where a folder belongs fails.
bool makeFolders(const std::string& folder, mode_t mode) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (folder.empty() || folder == "/") return false;
    if (!makeFolders(folderOf(folder), mode)) return false;
    return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

cf::Value settingsPath(const std::string& root, const cf::Value& product, const cf::Value& queue) {
    const std::string* p = product.asString();
    const std::string* q = queue.asString();
    if (root.empty() || !p || !q || !pde::IsSafeFileName(*p) || !pde::IsSafeFileName(*q)) return {};
    return cf::Value::string(root + "/" + *p + "/" + *q + ".plist");
}

// A missing file is an empty one; a broken one gives null.
cf::Value readSettingsFile(const cf::Value& path, const std::string& keyPath, const SettingsFileKind& kind) {
    const std::string* p = path.asString();
    if (!p) return {};
    if (!exists(*p)) return cf::Value::dictionary({});
    cf::Value dict = pde::ReadPropertyListNoFollow(*p);
    if (!dict.is(cf::Type::Dictionary)) return {};
    pde::SealKey key;
    bool haveKey = pde::LoadSealKey(keyPath, kind.keyAccess, false, &key);
    cf::Value opened = pde::UnsealSecrets(dict, haveKey ? &key : nullptr);
    OPENSSL_cleanse(key.data(), key.size());
    return opened;
}

int writeSettingsFile(const cf::Value& path, const std::string& keyPath, const SettingsFileKind& kind,
                      const cf::Value& dict) {
    const std::string* p = path.asString();
    if (!p || !dict.is(cf::Type::Dictionary) || !makeFolders(folderOf(*p), kind.folderMode)) return -1;
    cf::Value stored = dict;
    if (pde::HoldsSecrets(dict)) {
        pde::SealKey key;
        if (!makeFolders(folderOf(keyPath), kind.folderMode) ||
            !pde::LoadSealKey(keyPath, kind.keyAccess, true, &key))
            return -1;  // never write a secret in the clear
        stored = pde::SealSecrets(dict, key);
        OPENSSL_cleanse(key.data(), key.size());
    }
    return stored.isNull() ? -1 : cf::writePropertyList(*p, stored, kind.fileMode);
}

cf::Value dictionaryOf(PMPrintSettings settings) { return settings ? settings->build() : cf::Value(); }

ZRSettingsOwner settingsObject(const cf::Value& dict) {
    if (!dict.is(cf::Type::Dictionary)) return nullptr;
    return std::make_unique<cf::MutableDictionary>(dict);
}

pde::PrintSession* printOf(ZRSession session) { return pde::PrintOf(session); }

cf::Value queueOf(const pde::PrintSession* print) { return cf::Value::string(print->queueName); }

}  // namespace

bool IsSettingsSecretKey(const std::string& key) {
    for (const char* k : kSecretKeys) {
        if (key == k) return true;
    }
    return false;
}

namespace pde {

bool IsSafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;  // NUL and control characters
    }
    return true;
}

cf::Value UserPListPath(const Paths& paths, const cf::Value& product, const cf::Value& queue) {
    return settingsPath(paths.userPreferencesDir, product, queue);
}

cf::Value AdminPListPath(const Paths& paths, const cf::Value& product, const cf::Value& queue) {
    return settingsPath(paths.adminPreferencesDir, product, queue);
}

cf::Value ReadUserPList(const Paths& paths, const cf::Value& product, const cf::Value& queue) {
    return readSettingsFile(UserPListPath(paths, product, queue), paths.userSealKeyPath, kUserFile);
}

cf::Value ReadAdminPList(const Paths& paths, const cf::Value& product, const cf::Value& queue) {
    return readSettingsFile(AdminPListPath(paths, product, queue), paths.adminSealKeyPath, kAdminFile);
}

int WriteUserPList(const Paths& paths, const cf::Value& product, const cf::Value& queue, const cf::Value& dict) {
    return writeSettingsFile(UserPListPath(paths, product, queue), paths.userSealKeyPath, kUserFile, dict);
}

int WriteAdminPList(const Paths& paths, const cf::Value& product, const cf::Value& queue, const cf::Value& dict) {
    return writeSettingsFile(AdminPListPath(paths, product, queue), paths.adminSealKeyPath, kAdminFile, dict);
}

bool IsPathWritable(const std::string& path) {
    struct stat st {};
    if (path.empty()) return false;
    if (lstat(path.c_str(), &st) == 0) {
        // Replacing a file means writing its folder too.
        return S_ISREG(st.st_mode) && access(path.c_str(), W_OK) == 0 && access(folderOf(path).c_str(), W_OK) == 0;
    }
    std::string folder = folderOf(path);
    while (lstat(folder.c_str(), &st) != 0) {
        if (folder == "/" || folder == ".") return false;
        folder = folderOf(folder);
    }
    return S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

cf::Value ProductFilePath(const std::string& dir, const cf::Value& product, const char* suffix) {
    const std::string* p = product.asString();
    if (dir.empty() || !p || !IsSafeFileName(*p)) return {};
    return cf::Value::string(dir + "/" + *p + (suffix ? suffix : ""));
}

std::string DescribeSettingsFileProblem(const Paths& paths, const cf::Value& product, const cf::Value& queue,
                                        bool admin, bool writing) {
    const char* which = admin ? "the administrator's settings file" : "the user's settings file";
    const std::string* p = product.asString();
    const std::string* q = queue.asString();
    if (!p) return "the queue is not a queue of this driver, so it has no settings file";
    if (!IsSafeFileName(*p)) return "the product name \"" + *p + "\" cannot name a settings file";
    if (!q || !IsSafeFileName(*q)) return "the queue name \"" + (q ? *q : std::string()) + "\" cannot name a settings file";
    const std::string& root = admin ? paths.adminPreferencesDir : paths.userPreferencesDir;
    if (root.empty()) return std::string("there is no folder for ") + which;
    cf::Value path = admin ? AdminPListPath(paths, product, queue) : UserPListPath(paths, product, queue);
    const std::string& file = *path.asString();
    struct stat st {};
    if (lstat(file.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return std::string(which) + " " + file + " is a symbolic link";
        if (S_ISDIR(st.st_mode)) return std::string(which) + " " + file + " is a folder";
        if (!S_ISREG(st.st_mode)) return std::string(which) + " " + file + " is not a regular file";
        if (!writing && access(file.c_str(), R_OK) != 0)
            return std::string(which) + " " + file + " cannot be read: " + strerror(errno);
        if (!writing && !ReadPropertyListNoFollow(file).is(cf::Type::Dictionary))
            return std::string(which) + " " + file + " is not a property list of settings";
    }
    if (writing) {
        if (!IsPathWritable(file)) return std::string(which) + " " + file + " cannot be written here";
        const std::string& keyPath = admin ? paths.adminSealKeyPath : paths.userSealKeyPath;
        return std::string(which) + " " + file + " could not be written; its secrets need the seal key " + keyPath +
               ", which is missing, not its owner's, or open to others";
    }
    return std::string(which) + " " + file + " cannot be read";
}

cf::Value ReadPropertyListNoFollow(const std::string& path) {
    return path.empty() ? cf::Value() : cf::readPropertyListNoFollow(path);
}

}  // namespace pde

cf::Value CreateUserPListPathString(const cf::Value& product, const cf::Value& queue) {
    return pde::UserPListPath(pde::Paths::Process(), product, queue);
}

cf::Value CreateAdminPListPathString(const cf::Value& product, const cf::Value& queue) {
    return pde::AdminPListPath(pde::Paths::Process(), product, queue);
}

bool IsUserPListWritable(const cf::Value& product, const cf::Value& queue) {
    cf::Value path = CreateUserPListPathString(product, queue);
    return !path.isNull() && pde::IsPathWritable(*path.asString());
}

bool IsAdminPListWritable(const cf::Value& product, const cf::Value& queue) {
    cf::Value path = CreateAdminPListPathString(product, queue);
    return !path.isNull() && pde::IsPathWritable(*path.asString());
}

cf::Value CreateUserPListDictionary(const cf::Value& product, const cf::Value& queue) {
    return pde::ReadUserPList(pde::Paths::Process(), product, queue);
}

ZRSettingsOwner CreateUserPlistZRDictionaryArgument(ZRSession session) {
    pde::PrintSession* print = printOf(session);
    if (!print) return nullptr;
    return settingsObject(pde::ReadUserPList(print->paths, print->productName, queueOf(print)));
}

int WriteUserPlistZRDictionaryArgument(ZRSession session, PMPrintSettings settings) {
    pde::PrintSession* print = printOf(session);
    if (!print || !settings) return -1;
    return pde::WriteUserPList(print->paths, print->productName, queueOf(print), dictionaryOf(settings));
}

ZRSettingsOwner CreateAdminPListDictionaryArgument(ZRSession session) {
    pde::PrintSession* print = printOf(session);
    if (!print) return nullptr;
    cf::Value path = pde::AdminPListPath(print->paths, print->productName, queueOf(print));
    if (path.isNull() || !exists(*path.asString())) return nullptr;  // none: no administrator settings yet
    return settingsObject(pde::ReadAdminPList(print->paths, print->productName, queueOf(print)));
}

ZRSettingsOwner CreateAdminPlistZRDictionary(ZRSession session) {
    pde::PrintSession* print = printOf(session);
    if (!print) return nullptr;
    return settingsObject(pde::ReadAdminPList(print->paths, print->productName, queueOf(print)));
}

int WriteAdminPlistDictionaryArgument(ZRSession session, PMPrintSettings dictionary) {
    pde::PrintSession* print = printOf(session);
    if (!print || !dictionary) return -1;
    return pde::WriteAdminPList(print->paths, print->productName, queueOf(print), dictionaryOf(dictionary));
}

int WriteDictionaryToPlistFile(const cf::Value& dictionary, const cf::Value& path, const cf::Value& product,
                               const cf::Value& queue) {
    pde::Paths paths = pde::Paths::Process();
    cf::Value expected = pde::AdminPListPath(paths, product, queue);
    if (expected.isNull() || !(expected == path)) return -1;
    return pde::WriteAdminPList(paths, product, queue, dictionary);
}

int WriteZRDictionaryToPlistFile(PMPrintSettings settings, const cf::Value& path) {
    const std::string* p = path.asString();
    if (!settings || !p) return -1;
    // The path must be one of the two settings files: <root>/<product>/<queue>.plist.
    pde::Paths paths = pde::Paths::Process();
    const std::string suffix = ".plist";
    for (bool admin : {true, false}) {
        const std::string& root = admin ? paths.adminPreferencesDir : paths.userPreferencesDir;
        if (root.empty() || p->rfind(root + "/", 0) != 0 || p->size() <= root.size() + 1 + suffix.size() ||
            p->compare(p->size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string rest = p->substr(root.size() + 1, p->size() - root.size() - 1 - suffix.size());
        size_t slash = rest.find('/');
        if (slash == std::string::npos) return -1;
        cf::Value product = cf::Value::string(rest.substr(0, slash));
        cf::Value queue = cf::Value::string(rest.substr(slash + 1));
        return admin ? pde::WriteAdminPList(paths, product, queue, dictionaryOf(settings))
                     : pde::WriteUserPList(paths, product, queue, dictionaryOf(settings));
    }
    return -1;
}

cf::Value MyPListCreateDictionaryFromPath(const cf::Value& path) {
    const std::string* p = path.asString();
    if (!p) return {};
    cf::Value v = pde::ReadPropertyListNoFollow(*p);
    return v.is(cf::Type::Dictionary) ? v : cf::Value();
}

cf::Value MyPListCreateRootDictionary(const cf::Value& product, ZRSession session) {
    pde::PrintSession* print = printOf(session);
    if (!print) return {};
    return MyPListCreateDictionaryFromPath(pde::ProductFilePath(print->paths.customInfoDir, product, ".plist"));
}

cf::Value MyPListCreateCustomInfoDictionary(const cf::Value& product, const std::string& section,
                                            ZRSession session) {
    return CFDictionaryGetValueWithType(MyPListCreateRootDictionary(product, session), section.c_str(),
                                        kZRTypeDictionary);
}

cf::Value MyEntryPListCreateCustomDictionaryArgument(const cf::Value& product, ZRSession session) {
    pde::PrintSession* print = printOf(session);
    const std::string* p = product.asString();
    if (!print || !p || !pde::IsSafeFileName(*p)) return {};
    return MyPListCreateDictionaryFromPath(cf::Value::string(print->paths.entryPlistPath));
}

cf::Value PDECoreCopyPDEPlistPathString(const cf::Value& product) {
    return pde::ProductFilePath(pde::Paths::Process().pdePlistDir, product, ".plist");
}

cf::Value PDECoreCopyPictDirectoryPathString(const cf::Value& product) {
    return pde::ProductFilePath(pde::Paths::Process().pictureDir, product, "");
}
