/*
 * Reads, writes and locks the per-queue settings files of the user and the administrator, and
 * reads the product plists beside them. A path is built from root, product and queue; a read goes
 * through a cache of parsed files and then opens the sealed secrets, while a write checks the
 * text, seals the secrets and replaces the file. The cache, the table of held locks and the last
 * write failure are shared state, the first two under a mutex and the last kept per thread.
 * SettingsFileLock is separate from the write calls, so a caller that reads, changes and saves
 * must hold one around the whole stretch.
 */
#include "pde/SettingsFiles.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "Seal.h"
#include "SessionRecord.h"
#include "cf/FileIO.h"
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
    // Given to folders that have to be made; the mode of an existing folder is left alone.
    mode_t folderMode;
    pde::SealKeyAccess keyAccess;
};
// The administrator's file is read by other users, so its key has to be readable by them as well,
// while the user's file and key stay closed to others.
constexpr SettingsFileKind kUserFile = {0600, 0700, pde::SealKeyAccess::Private};
constexpr SettingsFileKind kAdminFile = {0644, 0755, pde::SealKeyAccess::Shared};


// lstat does not follow links, so a link with no target still counts as existing.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// "/a/b.plist" gives "/a", "/b" gives "/", and a bare "b" gives ".".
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
    // The root is its own folder, so without this stop the recursion would not end.
    if (folder.empty() || folder == "/") return false;
    // Parents come first: for "/a/b/c" with just "/a" present, the calls climb to "/a", then make
    // "/a/b" and last "/a/b/c".
    if (!makeFolders(folderOf(folder), mode)) return false;
    // EEXIST means that somebody else made the entry since the lstat above, which serves as well.
    return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

// Root "/r", product "P" and queue "q" give "/r/P/q.plist". Names that are missing or could lead
// out of the root give null, and the read and write calls take that null as failure.
cf::Value settingsPath(const std::string& root, const cf::Value& product, const cf::Value& queue) {
    const std::string* p = product.asString();
    const std::string* q = queue.asString();
    if (root.empty() || !p || !q || !pde::IsSafeFileName(*p) || !pde::IsSafeFileName(*q)) return {};
    return cf::Value::string(root + "/" + *p + "/" + *q + ".plist");
}

// What tells one version of a file from another: a save replaces the file
// (a new inode), an edit in place changes its size or times.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // The change time catches an edit that keeps the size and sets the modification time back.
    struct timespec modified {}, changed {};
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stampOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

// Settings files as last parsed, by path: a dialog reads its files many
// times a run, and parses each version once.
struct ParsedFile {
    FileStamp stamp;
    // Secrets are opened after the cache, not before it, so a new or repaired seal key takes
    // effect although the settings file has not changed.
    cf::Value stored;  // the dictionary as the file holds it (secrets sealed)
};
// Guards gParsed. It is held for the lookup or update alone, not while a file is read or parsed.
std::mutex gParsedMutex;
std::map<std::string, ParsedFile> gParsed;

void forgetParsed(const std::string& path) {
    std::lock_guard<std::mutex> hold(gParsedMutex);
    gParsed.erase(path);
}

void rememberParsed(const std::string& path, const FileStamp& stamp, const cf::Value& stored) {
    std::lock_guard<std::mutex> hold(gParsedMutex);
    gParsed[path] = ParsedFile{stamp, stored};
}

// The difference matters to callers: a missing file reads as empty settings, a broken one as null.
enum class FileState { Missing, Broken, Read };

// The file's dictionary as stored: not following a link, never waiting on a
// FIFO, refusing a file larger than a settings file may be.
FileState readStored(const std::string& path, cf::Value* stored) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        // Any other error, such as a link refused by O_NOFOLLOW or a lack of permission, means
        // that something is there but cannot be used.
        if (errno != ENOENT) return FileState::Broken;
        forgetParsed(path);
        return FileState::Missing;
    }
    struct stat st {};
    // The size limit is tested before the buffer is made, so a huge file costs no memory.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > pde::kSettingsFileMaxBytes) {
        ::close(fd);
        return FileState::Broken;
    }
    // The stamp is taken before the bytes are read. If the file changes during the read, the
    // remembered stamp no longer matches and the next call parses it again.
    const FileStamp stamp = stampOf(st);
    {
        std::lock_guard<std::mutex> hold(gParsedMutex);
        auto found = gParsed.find(path);
        if (found != gParsed.end() && found->second.stamp == stamp) {
            ::close(fd);
            *stored = found->second.stored;
            return FileState::Read;
        }
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    const size_t got = cf::readFully(fd, bytes.data(), bytes.size());
    ::close(fd);
    // Fewer bytes than fstat promised means that the file shrank or the read failed; half a
    // settings file must not be parsed.
    if (got != bytes.size()) return FileState::Broken;
    cf::Value dict = cf::parsePropertyList(bytes.data(), bytes.size());
    if (!dict.is(cf::Type::Dictionary)) return FileState::Broken;
    rememberParsed(path, stamp, dict);
    *stored = dict;
    return FileState::Read;
}

// A missing file is an empty one; a broken one gives null.
cf::Value readSettingsFile(const cf::Value& path, const std::string& keyPath, const SettingsFileKind& kind) {
    const std::string* p = path.asString();
    if (!p) return {};
    cf::Value dict;
    FileState state = readStored(*p, &dict);
    if (state == FileState::Missing) return cf::Value::dictionary({});
    if (state == FileState::Broken) return {};
    pde::SealKey key;
    // Reading does not make a key: a new one could not open what is already sealed.
    bool haveKey = pde::LoadSealKey(keyPath, kind.keyAccess, false, &key);
    // Without a usable key the sealed secrets are dropped, yet the other settings still reach the
    // caller.
    cf::Value opened = pde::UnsealSecrets(dict, haveKey ? &key : nullptr);
    // Wipes the key from the stack before it goes out of scope.
    OPENSSL_cleanse(key.data(), key.size());
    return opened;
}

// Why the last write of a settings file failed, for the message that names it.
struct WriteFailure {
    std::string path, reason;
};
// Kept per thread, so the reason must be asked for on the thread that did the write, before its
// next one.
thread_local WriteFailure tLastWriteFailure;

// Returns -1 so that a caller can note the reason and fail in one statement.
int writeFailed(const std::string& path, std::string reason) {
    tLastWriteFailure = {path, std::move(reason)};
    return -1;
}

// The first key (a path of keys in nested values) whose key or text a
// property list cannot carry; empty when there is none.
std::string unwritableText(const cf::Value& v, const std::string& where) {
    if (const std::string* text = v.is(cf::Type::String) ? v.asString() : nullptr)
        return cf::isXmlText(*text) ? std::string() : where;
    if (const cf::Dictionary* entries = v.asDictionary()) {
        for (const auto& [k, e] : *entries) {
            std::string inner = where.empty() ? k : where + "/" + k;
            // The faulty key is not quoted, since its text is the very thing that cannot be shown;
            // its parent's path is given instead.
            if (!cf::isXmlText(k)) return where.empty() ? "a key" : where + "/(a key)";
            std::string found = unwritableText(e, inner);
            if (!found.empty()) return found;
        }
    } else if (const cf::Array* items = v.asArray()) {
        for (size_t i = 0; i < items->size(); ++i) {
            std::string found = unwritableText((*items)[i], where + "[" + std::to_string(i) + "]");
            if (!found.empty()) return found;
        }
    }
    return {};
}

// The steps run from folder to text check, sealing and replacement, so a failure in an early step
// leaves the old file untouched.
int writeSettingsFile(const cf::Value& path, const std::string& keyPath, const SettingsFileKind& kind,
                      const cf::Value& dict) {
    const std::string* p = path.asString();
    if (!p || !dict.is(cf::Type::Dictionary)) return -1;
    if (!makeFolders(folderOf(*p), kind.folderMode))
        return writeFailed(*p, "its folder " + folderOf(*p) + " cannot be made: " + strerror(errno));
    // Checked before sealing, because sealed text is plain hexadecimal and would pass whatever the
    // secret held.
    const std::string bad = unwritableText(dict, "");
    if (!bad.empty())
        return writeFailed(*p, "the text of " + bad +
                                   " is not valid UTF-8 or holds a character a property list cannot carry");
    cf::Value stored = dict;
    // A file without secrets needs no key, so saving one neither makes a key file nor fails for
    // want of it.
    if (pde::HoldsSecrets(dict)) {
        pde::SealKey key;
        // The key may lie in another folder than the settings file, so its folder is made
        // separately.
        if (!makeFolders(folderOf(keyPath), kind.folderMode) ||
            !pde::LoadSealKey(keyPath, kind.keyAccess, true, &key))  // never write a secret in the clear
            return writeFailed(*p, "its secrets need the seal key " + keyPath +
                                       ", which is missing, not its owner's, or open to others");
        stored = pde::SealSecrets(dict, key);
        OPENSSL_cleanse(key.data(), key.size());
        if (stored.isNull()) return writeFailed(*p, "its secrets could not be sealed");
    }
    // Cleared first, so that an error left by an earlier call is not reported as the reason here.
    errno = 0;
    if (cf::writePropertyList(*p, stored, kind.fileMode) != 0)
        return writeFailed(*p, errno ? strerror(errno) : "the file could not be replaced");
    // A success wipes the old reason; otherwise a later message about this file could quote it.
    tLastWriteFailure = {};
    // What was just written is what the next read would parse.
    struct stat st {};
    // The sealed form is remembered, not dict, because readers expect to unseal what the cache
    // gives them.
    if (lstat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode)) rememberParsed(*p, stampOf(st), stored);
    return 0;
}

// Locks held by this process, by lock-file path: a lock taken again inside
// a locked stretch (a view's save inside the framework's) only counts up.
struct HeldLock {
    int fd = -1;
    // Counts the SettingsFileLock objects that share the descriptor; it is closed when the count
    // falls to 0.
    int depth = 0;
};
std::mutex gLocksMutex;
std::map<std::string, HeldLock> gLocks;

// How long a save waits for another dialog's save of the same file.
constexpr auto kLockWait = std::chrono::seconds(10);

cf::Value dictionaryOf(PMPrintSettings settings) { return settings ? settings->build() : cf::Value(); }

// Turns the null of a broken file into a null pointer, while the empty dictionary of a missing
// file becomes an object that can be filled.
ZRSettingsOwner settingsObject(const cf::Value& dict) {
    if (!dict.is(cf::Type::Dictionary)) return nullptr;
    return std::make_unique<cf::MutableDictionary>(dict);
}

pde::PrintSession* printOf(ZRSession session) { return pde::PrintOf(session); }

cf::Value queueOf(const pde::PrintSession* print) { return cf::Value::string(print->queueName); }

cf::Value userPListPathOf(ZRSession session) {
    pde::PrintSession* print = printOf(session);
    return print ? pde::UserPListPath(print->paths, print->productName, queueOf(print)) : cf::Value();
}

}  // namespace

// Decides for both sealing and opening. The match is exact, so a new secret key, even a numbered
// variant of a listed one, must be added to the table or it is stored as plain text.
bool IsSettingsSecretKey(const std::string& key) {
    for (const char* k : kSecretKeys) {
        if (key == k) return true;
    }
    return false;
}

namespace pde {

// Checks one path component. Two dots are refused anywhere, so "a..b" fails as well as "..", while
// a single dot inside a name is allowed.
bool IsSafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return false;
    // The unsigned type matters: as a signed char, a UTF-8 byte such as 0xC3 would be negative and
    // be refused as a control character.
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

// Null stands for a name or root that gives no path, or for a broken file; a file that does not
// exist gives an empty dictionary.
cf::Value ReadUserPList(const Paths& paths, const cf::Value& product, const cf::Value& queue) {
    return readSettingsFile(UserPListPath(paths, product, queue), paths.userSealKeyPath, kUserFile);
}

cf::Value ReadAdminPList(const Paths& paths, const cf::Value& product, const cf::Value& queue) {
    return readSettingsFile(AdminPListPath(paths, product, queue), paths.adminSealKeyPath, kAdminFile);
}

// Takes no lock itself; a caller that must not lose another dialog's changes holds a
// SettingsFileLock from its read to this write.
int WriteUserPList(const Paths& paths, const cf::Value& product, const cf::Value& queue, const cf::Value& dict) {
    return writeSettingsFile(UserPListPath(paths, product, queue), paths.userSealKeyPath, kUserFile, dict);
}

int WriteAdminPList(const Paths& paths, const cf::Value& product, const cf::Value& queue, const cf::Value& dict) {
    return writeSettingsFile(AdminPListPath(paths, product, queue), paths.adminSealKeyPath, kAdminFile, dict);
}

// Answers for a file that may not exist yet, changing nothing on disk.
bool IsPathWritable(const std::string& path) {
    struct stat st {};
    if (path.empty()) return false;
    if (lstat(path.c_str(), &st) == 0) {
        // Replacing a file means writing its folder too.
        return S_ISREG(st.st_mode) && access(path.c_str(), W_OK) == 0 && access(folderOf(path).c_str(), W_OK) == 0;
    }
    std::string folder = folderOf(path);
    // Climbs to the nearest existing folder, the one in which a save would start making folders.
    // For "/a/b/c.plist" with just "/a" present it tries "/a/b" and stops at "/a".
    while (lstat(folder.c_str(), &st) != 0) {
        if (folder == "/" || folder == ".") return false;
        folder = folderOf(folder);
    }
    // Making an entry in a folder needs search permission as well as write permission.
    return S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

cf::Value ProductFilePath(const std::string& dir, const cf::Value& product, const char* suffix) {
    const std::string* p = product.asString();
    if (dir.empty() || !p || !IsSafeFileName(*p)) return {};
    // A null or empty suffix gives the bare product name, as used for a picture folder.
    return cf::Value::string(dir + "/" + *p + (suffix ? suffix : ""));
}

// Goes through the conditions in the order a read or write meets them and names the first that
// fails, so it should be called right after the failure, while the file is still in the same
// state.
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
    // The path cannot be null here: the tests above are the ones settingsPath makes on product,
    // queue and root.
    const std::string& file = *path.asString();
    struct stat st {};
    if (lstat(file.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return std::string(which) + " " + file + " is a symbolic link";
        if (S_ISDIR(st.st_mode)) return std::string(which) + " " + file + " is a folder";
        if (!S_ISREG(st.st_mode)) return std::string(which) + " " + file + " is not a regular file";
        if (st.st_size > kSettingsFileMaxBytes)
            return std::string(which) + " " + file + " is larger than the " + std::to_string(kSettingsFileMaxBytes) +
                   " bytes a settings file may have";
        // A save replaces the file and does not need its old content, so readability and format
        // matter for reading alone.
        if (!writing && access(file.c_str(), R_OK) != 0)
            return std::string(which) + " " + file + " cannot be read: " + strerror(errno);
        cf::Value ignored;
        if (!writing && readStored(file, &ignored) != FileState::Read)
            return std::string(which) + " " + file + " is not a property list of settings";
    }
    if (writing) {
        if (!IsPathWritable(file)) return std::string(which) + " " + file + " cannot be written here";
        // The noted failure may belong to another file, so its reason is used only when the path
        // agrees.
        if (tLastWriteFailure.path == file)
            return std::string(which) + " " + file + " could not be written: " + tLastWriteFailure.reason;
        return std::string(which) + " " + file + " could not be written";
    }
    return std::string(which) + " " + file + " cannot be read";
}

cf::Value ReadPropertyListNoFollow(const std::string& path) {
    return path.empty() ? cf::Value() : cf::readPropertyListNoFollow(path);
}

SettingsFileLock::SettingsFileLock(const cf::Value& settingsPath) {
    const std::string* p = settingsPath.asString();
    if (!p) return;
    // The lock sits on a file of its own because a save puts a new inode in place of the settings
    // file, and a lock on the old inode would keep nobody out.
    const std::string lockPath = *p + ".lock";
    std::lock_guard<std::mutex> hold(gLocksMutex);
    auto found = gLocks.find(lockPath);
    if (found != gLocks.end()) {
        // A second open and flock of the same file would conflict with this process's own lock and
        // wait out the whole delay, so the existing lock is counted up instead.
        ++found->second.depth;
        lockPath_ = lockPath;
        return;
    }
    // On this and the later failures lockPath_ stays empty, which tells the destructor that there
    // is nothing to release.
    if (!makeFolders(folderOf(lockPath), 0700)) return;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return;  // the save goes on unlocked: it would fail the same way
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // A save takes a moment; a lock held far longer belongs to a dialog that
    // hangs, and must not hang this one.
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    // A blocking flock has no time limit, so the lock is tried without waiting, every 5
    // milliseconds until the deadline.
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere or an interrupting signal is worth another try; other errors would
        // not go away and end the attempt at once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Recorded after flock has succeeded, so an entry in the table means a lock that is really
    // held.
    gLocks[lockPath] = HeldLock{fd, 1};
    lockPath_ = lockPath;
}

// Locks the user's file of the session's queue; a session without a valid path gives a lock object
// that holds nothing.
SettingsFileLock::SettingsFileLock(ZRSession session) : SettingsFileLock(userPListPathOf(session)) {}

SettingsFileLock::~SettingsFileLock() {
    if (lockPath_.empty()) return;
    std::lock_guard<std::mutex> hold(gLocksMutex);
    auto found = gLocks.find(lockPath_);
    // With two holders the first release takes depth from 2 to 1 and keeps the lock; the second
    // reaches 0 and goes on to close it. The lock file stays on disk, because removing it could
    // leave a waiter locking an inode that newcomers no longer open.
    if (found == gLocks.end() || --found->second.depth > 0) return;
    ::close(found->second.fd);  // releases the lock
    gLocks.erase(found);
}

}  // namespace pde

// This and the other calls without a session use the paths of the process, which may differ from
// those a print session was set up with.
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

// Null means no session or unreadable settings; a queue that has no file yet gives an empty
// object. The caller owns the result, a copy whose changes reach the disk through a write call.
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
    // Tested before reading, because ReadAdminPList turns a missing file into an empty dictionary
    // and the caller could not tell the two apart.
    if (path.isNull() || !exists(*path.asString())) return nullptr;  // none: no administrator settings yet
    return settingsObject(pde::ReadAdminPList(print->paths, print->productName, queueOf(print)));
}

// Unlike CreateAdminPListDictionaryArgument, gives an empty object when the administrator's file
// does not exist.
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
    // The caller's path must equal the one derived from product and queue; it serves as a check
    // and does not choose where the file goes.
    if (expected.isNull() || !(expected == path)) return -1;
    return pde::WriteAdminPList(paths, product, queue, dictionary);
}

// Takes the path apart into product and queue and lets the write calls build it again, so the
// names pass the same tests as elsewhere and the right key and modes are used.
int WriteZRDictionaryToPlistFile(PMPrintSettings settings, const cf::Value& path) {
    const std::string* p = path.asString();
    if (!settings || !p) return -1;
    // The path must be one of the two settings files: <root>/<product>/<queue>.plist.
    pde::Paths paths = pde::Paths::Process();
    const std::string suffix = ".plist";
    for (bool admin : {true, false}) {
        const std::string& root = admin ? paths.adminPreferencesDir : paths.userPreferencesDir;
        // The length test demands at least one character between the root's slash and the suffix,
        // which also keeps the substr length below from wrapping round.
        if (root.empty() || p->rfind(root + "/", 0) != 0 || p->size() <= root.size() + 1 + suffix.size() ||
            p->compare(p->size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // With root "/r" and path "/r/P/q.plist", 12 - 2 - 1 - 6 = 3 characters from offset 3 give
        // "P/q", so product "P" and queue "q".
        std::string rest = p->substr(root.size() + 1, p->size() - root.size() - 1 - suffix.size());
        size_t slash = rest.find('/');
        if (slash == std::string::npos) return -1;
        cf::Value product = cf::Value::string(rest.substr(0, slash));
        // A further slash stays in the queue name, where IsSafeFileName refuses it, so a deeper
        // path ends in -1.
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
    // A property list may have an array or a string at its root; callers look up keys, so anything
    // but a dictionary becomes null.
    return v.is(cf::Type::Dictionary) ? v : cf::Value();
}

// The session supplies the folder alone; the product is the caller's and need not be the session's
// own.
cf::Value MyPListCreateRootDictionary(const cf::Value& product, ZRSession session) {
    pde::PrintSession* print = printOf(session);
    if (!print) return {};
    return MyPListCreateDictionaryFromPath(pde::ProductFilePath(print->paths.customInfoDir, product, ".plist"));
}

// Null when the product's file is missing, has no such section, or holds something other than a
// dictionary there.
cf::Value MyPListCreateCustomInfoDictionary(const cf::Value& product, const std::string& section,
                                            ZRSession session) {
    return CFDictionaryGetValueWithType(MyPListCreateRootDictionary(product, session), section.c_str(),
                                        kZRTypeDictionary);
}

cf::Value MyEntryPListCreateCustomDictionaryArgument(const cf::Value& product, ZRSession session) {
    pde::PrintSession* print = printOf(session);
    const std::string* p = product.asString();
    // The product is checked but does not choose the file: the result is the whole entry plist,
    // and the caller looks up the product's part itself.
    if (!print || !p || !pde::IsSafeFileName(*p)) return {};
    return MyPListCreateDictionaryFromPath(cf::Value::string(print->paths.entryPlistPath));
}

cf::Value PDECoreCopyPDEPlistPathString(const cf::Value& product) {
    return pde::ProductFilePath(pde::Paths::Process().pdePlistDir, product, ".plist");
}

// The empty suffix makes this the path of a folder named after the product; whether it exists is
// not tested.
cf::Value PDECoreCopyPictDirectoryPathString(const cf::Value& product) {
    return pde::ProductFilePath(pde::Paths::Process().pictureDir, product, "");
}
