// Settings files and the driver's read-only property lists.
//
//   UserPList    <user preferences>/<product>/<queue>.plist, mode 0600
//   AdminPList   <admin preferences>/<product>/<queue>.plist, mode 0644
//   CustomInfoPList, the PDE property list: <dir>/<product>.plist
//   entry dictionary: the filter customisation file
//
// Product and queue names come from the PPD and the queue: a name that is
// empty, ".", holds "/", "..", NUL or a control character gives no path.
// Files are read and written without following a symbolic link; writes are
// atomic and hold only what a standard property-list reader reads (a text
// that is not valid UTF-8 fails the write). Each version of a file is parsed
// once per process. Secrets (SettingsSecretKeys) are sealed in the files with
// AES-256-GCM under a random 32-byte key kept in its own file (the user's key
// 0600; AdminPList's an installation key that every printing user can read);
// in memory they keep the encoded form the job ticket uses.
#pragma once

#include <memory>
#include <string>

#include "cf/Value.h"
#include "common/PrintSettings.h"
#include "pde/Session.h"

using ZRSettingsOwner = std::unique_ptr<cf::MutableDictionary>;  // a settings object the caller owns

// Keys whose values are sealed at rest.
bool IsSettingsSecretKey(const std::string& key);

namespace pde {
bool IsSafeFileName(const std::string& name);

// A settings file larger than this is refused as broken (and never
// overwritten): parsing a huge file would keep the dialog busy.
constexpr long kSettingsFileMaxBytes = 4L << 20;

// Holds the lock of a settings file from before it is read until after it is
// replaced, so that two dialogs saving the same file at once do not lose a
// save. The lock is "<file>.lock" beside the file; a lock taken again inside
// a locked stretch of this process only counts. A lock that another dialog
// holds for more than 10 s (or that cannot be made) is not waited for.
class SettingsFileLock {
public:
    explicit SettingsFileLock(const cf::Value& settingsPath);
    explicit SettingsFileLock(ZRSession session);  // the session's UserPList
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;
    bool Held() const { return !lockPath_.empty(); }

private:
    std::string lockPath_;
};

// The same services with explicit paths; the functions below use the
// process's paths (Paths::Process()), or the session's.
cf::Value UserPListPath(const Paths& paths, const cf::Value& product, const cf::Value& queue);
cf::Value AdminPListPath(const Paths& paths, const cf::Value& product, const cf::Value& queue);
cf::Value ReadUserPList(const Paths& paths, const cf::Value& product, const cf::Value& queue);
cf::Value ReadAdminPList(const Paths& paths, const cf::Value& product, const cf::Value& queue);
int WriteUserPList(const Paths& paths, const cf::Value& product, const cf::Value& queue, const cf::Value& dict);
int WriteAdminPList(const Paths& paths, const cf::Value& product, const cf::Value& queue, const cf::Value& dict);
bool IsPathWritable(const std::string& path);  // the file, or the folder it would be made in
cf::Value ProductFilePath(const std::string& dir, const cf::Value& product, const char* suffix);

// Why the user's (or with admin the administrator's) settings file cannot be
// read, or with writing written: names the file and what is wrong with it.
std::string DescribeSettingsFileProblem(const Paths& paths, const cf::Value& product, const cf::Value& queue,
                                        bool admin, bool writing);

// A property list read without following a symbolic link; null for anything broken.
cf::Value ReadPropertyListNoFollow(const std::string& path);
}  // namespace pde

// Paths (null for bad names).
cf::Value CreateUserPListPathString(const cf::Value& product, const cf::Value& queue);
cf::Value CreateAdminPListPathString(const cf::Value& product, const cf::Value& queue);
bool IsUserPListWritable(const cf::Value& product, const cf::Value& queue);
bool IsAdminPListWritable(const cf::Value& product, const cf::Value& queue);

// UserPList. A missing file reads as empty; an unreadable or broken one as null.
cf::Value CreateUserPListDictionary(const cf::Value& product, const cf::Value& queue);
ZRSettingsOwner CreateUserPlistZRDictionaryArgument(ZRSession session);
int WriteUserPlistZRDictionaryArgument(ZRSession session, PMPrintSettings settings);  // 0 or -1

// AdminPList, the same way.
ZRSettingsOwner CreateAdminPListDictionaryArgument(ZRSession session);
ZRSettingsOwner CreateAdminPlistZRDictionary(ZRSession session);
int WriteAdminPlistDictionaryArgument(ZRSession session, PMPrintSettings dictionary);
// Writes AdminPList of product and queue at path, which must be that file's path.
int WriteDictionaryToPlistFile(const cf::Value& dictionary, const cf::Value& path, const cf::Value& product,
                               const cf::Value& queue);
// Writes a settings object to the UserPList or AdminPList path it names.
int WriteZRDictionaryToPlistFile(PMPrintSettings settings, const cf::Value& path);

// Driver data, read only. Each call reads the file anew.
cf::Value MyPListCreateDictionaryFromPath(const cf::Value& path);
cf::Value MyPListCreateRootDictionary(const cf::Value& product, ZRSession session);  // whole CustomInfoPList
cf::Value MyPListCreateCustomInfoDictionary(const cf::Value& product, const std::string& section,
                                            ZRSession session);
cf::Value MyEntryPListCreateCustomDictionaryArgument(const cf::Value& product, ZRSession session);
cf::Value PDECoreCopyPDEPlistPathString(const cf::Value& product);
cf::Value PDECoreCopyPictDirectoryPathString(const cf::Value& product);
