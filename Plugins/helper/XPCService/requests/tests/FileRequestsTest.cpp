// Writability test, property-list write and cancel-file write on real files,
// as root and as an unprivileged user or on a read-only mount.
#include <gtest/gtest.h>
#include <sched.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FileRequests.h"
#include "testsupport/Peers.h"
#include "cf/PropertyList.h"
#include "helper/ServiceRequests.h"

namespace {

constexpr uid_t kNobody = 65534;

// The order matters: once the user id is dropped, the process may no longer change its groups.
// There is no way back, so call it in a child process.
bool becomeNobody() { return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0; }

// Counts direct entries, hidden ones included, which is how the tests notice a leftover temporary
// file.
size_t entries(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

struct timespec modified(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtim;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
}

TEST(IsFilePathWritable, ProbesWithoutLeavingATrace) {
    TempDir dir;
    EXPECT_EQ(ZRServiceIsFilePathWritable(dir.file("new")), "TRUE");
    EXPECT_FALSE(testsupport::fileExists(dir.file("new")));

    const std::string old = dir.file("old");
    testsupport::writeFile(old, "keep", 0640);
    // Content, mode and modification time are compared after the probe, so a probe that truncates
    // or rewrites the file is caught.
    const auto before = modified(old);
    EXPECT_EQ(ZRServiceIsFilePathWritable(old), "TRUE");
    EXPECT_EQ(testsupport::readFile(old), "keep");
    EXPECT_EQ(modeOf(old), 0640u);
    // The nanoseconds catch a write within the same second.
    EXPECT_EQ(modified(old).tv_nsec, before.tv_nsec);
    EXPECT_EQ(modified(old).tv_sec, before.tv_sec);

    // 255 bytes is the longest path taken.
    const std::string prefix = dir.path() + "/";
    // The limit counts the whole path: the name is filled up so that folder, slash and name make
    // exactly kMaxPathBytes, and then one byte more.
    EXPECT_EQ(ZRServiceIsFilePathWritable(prefix + std::string(kMaxPathBytes - prefix.size(), 'n')), "TRUE");
    EXPECT_EQ(ZRServiceIsFilePathWritable(prefix + std::string(kMaxPathBytes + 1 - prefix.size(), 'n')), "FALSE");
    // Just "old" is left; neither "new" nor the long name may stay behind.
    EXPECT_EQ(entries(dir.path()), 1u);

    // Opening a dangling link for creation would make its target, so this shows whether the probe
    // follows links.
    ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("dangling").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    // Folders, relative names, an empty path, a missing parent, a link and an embedded NUL. C
    // calls would read the last one as the path ending in "nul", which could be created.
    for (const std::string& path : {dir.path(), dir.file("folder"), std::string("relative/new"), std::string("new"),
                                    std::string(""), dir.file("missing/new"), dir.file("dangling"),
                                    dir.file("nul") + std::string(1, '\0') + "x"})
        EXPECT_EQ(ZRServiceIsFilePathWritable(path), "FALSE") << path;
    // The probe must neither create the link's target nor remove the link.
    EXPECT_FALSE(testsupport::fileExists(dir.file("target")));
    EXPECT_TRUE(testsupport::fileExists(dir.file("dangling")));
}

TEST(IsFilePathWritable, FalseWithoutTheRightOrOnAReadOnlyMount) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to switch users and mount";
    TempDir dir;
    testsupport::writeFile(dir.file("root-owned"), "x", 0644);
    // Covers both ways to fail: creating a new file and opening an existing one.
    auto probeFails = [&] {
        return ZRServiceIsFilePathWritable(dir.file("new")) == "FALSE" &&
               ZRServiceIsFilePathWritable(dir.file("root-owned")) == "FALSE";
    };
    // The child reports by its exit code, 0 for success. The other user may neither add to the
    // folder nor write the root-owned 0644 file.
    EXPECT_EQ(RunInChild([&] { return becomeNobody() && probeFails() ? 0 : 1; }), 0);
    EXPECT_EQ(RunInChild([&] {
                  const char* d = dir.path().c_str();
                  // The mounts stay in the child's own namespace; making them private first keeps
                  // them from spreading back. The folder is bound onto itself because only a mount
                  // point can be remounted read-only, and that stops even root.
                  const bool readOnly = unshare(CLONE_NEWNS) == 0 &&
                                        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                                        mount(d, d, nullptr, MS_BIND, nullptr) == 0 &&
                                        mount(nullptr, d, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
                  return readOnly && probeFails() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(testsupport::readFile(dir.file("root-owned")), "x");
    EXPECT_FALSE(testsupport::fileExists(dir.file("new")));
}

// The non-ASCII character shows that UTF-8 passes through unharmed; the tests compare the written
// file with this text byte for byte.
const std::string kPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n\t<key>Name</key>\n\t<string>Caf\xC3\xA9</string>\n</dict>\n</plist>\n";

TEST(WriteDictionaryToPlistFile, ReplacesTheFileOfAFileUrl) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("My Folder").c_str(), 0755), 0);
    const std::string path = dir.file("My Folder/Settings.plist");
    // The old content is longer than the new list, so a write without truncation would leave a
    // tail of '#'.
    testsupport::writeFile(path, std::string(4000, '#'), 0640);

    const std::string url = "file://" + dir.path() + "/My%20Folder/Settings.plist";
    // The argument is the URL, the marker and then the file's content. "%20" must be decoded to
    // reach "My Folder".
    EXPECT_EQ(ZRServiceWriteDictionaryToPlistFile(url + ":AddURL:END" + kPlist), "TRUE");
    EXPECT_EQ(testsupport::readFile(path), kPlist);
    // The replaced file keeps its old mode and does not get a default one.
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(entries(dir.file("My Folder")), 1u);  // no temporary file left
    // Reading the file back through the property-list code shows that it parses, beyond having
    // equal bytes.
    const cf::Value read = cf::readDictionary(path);
    ASSERT_NE(read.get("Name").asString(), nullptr);
    EXPECT_EQ(*read.get("Name").asString(), "Caf\xC3\xA9");

    const std::string fresh = dir.file("fresh.plist");
    // "localhost" counts as this machine, and a file that does not exist yet is created.
    EXPECT_EQ(ZRServiceWriteDictionaryToPlistFile("file://localhost" + fresh + ":AddURL:END<plist/>"), "TRUE");
    EXPECT_EQ(testsupport::readFile(fresh), "<plist/>");
    // The scheme is matched in any case and without slashes; nothing after the marker writes an
    // empty file.
    EXPECT_EQ(ZRServiceWriteDictionaryToPlistFile("FILE:" + fresh + ":AddURL:END"), "TRUE");
    EXPECT_EQ(testsupport::readFile(fresh), "");
}

TEST(WriteDictionaryToPlistFile, RefusesWhatIsNoWritableFile) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    testsupport::writeFile(dir.file("real"), "real", 0644);
    ASSERT_EQ(symlink(dir.file("real").c_str(), dir.file("link").c_str()), 0);
    const std::string file = "file://" + dir.path();
    // In order: no marker, another scheme, a foreign host, a missing folder, a folder as target, a
    // relative path, a bad escape, a link and an empty URL.
    for (const std::string& argument :
         {file + "/x.plist" + kPlist, "http://printer/x.plist:AddURL:END" + kPlist,
          "file://printer" + dir.path() + "/x.plist:AddURL:END" + kPlist, file + "/missing/x.plist:AddURL:END",
          file + "/folder:AddURL:END", std::string("file:x.plist:AddURL:END"), file + "/%G0.plist:AddURL:END",
          file + "/link:AddURL:END" + kPlist, ":AddURL:END" + kPlist})
        EXPECT_EQ(ZRServiceWriteDictionaryToPlistFile(argument), "FALSE") << argument;
    EXPECT_EQ(testsupport::readFile(dir.file("real")), "real");
    // "folder", "real" and "link" are the three; a refused write may leave no temporary file.
    EXPECT_EQ(entries(dir.path()), 3u);
}

TEST(WriteDictionaryToPlistFile, KeepsAReadOnlyFileOfTheUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to switch users";
    TempDir dir;
    // The user owns the folder and could replace any file in it by renaming. The refusal must
    // therefore come from the mode of the file itself.
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
    testsupport::writeFile(dir.file("locked.plist"), "old", 0444);
    testsupport::writeFile(dir.file("open.plist"), "old", 0644);
    ASSERT_EQ(chown(dir.file("locked.plist").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(dir.file("open.plist").c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(RunInChild([&] {
                  // Exit code 2 tells a failed user switch from a wrong reply, which gives 1.
                  if (!becomeNobody()) return 2;
                  const std::string url = "file://" + dir.path();
                  const bool locked = ZRServiceWriteDictionaryToPlistFile(url + "/locked.plist:AddURL:END" + kPlist) == "FALSE";
                  const bool open = ZRServiceWriteDictionaryToPlistFile(url + "/open.plist:AddURL:END" + kPlist) == "TRUE";
                  return locked && open ? 0 : 1;
              }),
              0);
    EXPECT_EQ(testsupport::readFile(dir.file("locked.plist")), "old");
    EXPECT_EQ(testsupport::readFile(dir.file("open.plist")), kPlist);
}

TEST(CancelFileWrite, AppendsTheCancelByteToAnExistingFile) {
    TempDir dir;
    const std::string file = dir.file("cancel");
    // A missing file is not created: a cancel for a request that never made its file must leave
    // nothing behind.
    EXPECT_EQ(ZRServiceCancelFileWrite(file + ":CancelFileName:"), "FALSE");
    EXPECT_FALSE(testsupport::fileExists(file));

    testsupport::writeFile(file, "");
    EXPECT_EQ(ZRServiceCancelFileWrite(file + ":CancelFileName:"), "TRUE");
    // Each call adds one byte of value 1, so a repeated cancel makes the file longer and does not
    // replace its content.
    EXPECT_EQ(testsupport::readFile(file), "\x01");
    EXPECT_EQ(ZRServiceCancelFileWrite(file + ":CancelFileName:"), "TRUE");
    EXPECT_EQ(testsupport::readFile(file), "\x01\x01");

    EXPECT_EQ(ZRServiceCancelFileWrite(file), "FALSE");  // no marker
    // A folder in place of the file is refused as well.
    EXPECT_EQ(ZRServiceCancelFileWrite(dir.path() + ":CancelFileName:"), "FALSE");
    EXPECT_EQ(testsupport::readFile(file), "\x01\x01");
}

TEST(CancelFileWrite, NeitherThroughALinkNorFromARelativeName) {
    TempDir dir;
    testsupport::writeFile(dir.file("other"), "keep");
    std::filesystem::create_symlink(dir.file("other"), dir.file("cancel"));
    // Following the link would add the byte to "other", which the next check would show.
    EXPECT_EQ(ZRServiceCancelFileWrite(dir.file("cancel") + ":CancelFileName:"), "FALSE");
    EXPECT_EQ(testsupport::readFile(dir.file("other")), "keep");

    const auto here = std::filesystem::current_path();
    // From inside the folder the relative name would hit a real file, so the refusal is due to the
    // name's form. The working folder is process-wide and is restored for later tests.
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(ZRServiceCancelFileWrite("other:CancelFileName:"), "FALSE");
    std::filesystem::current_path(here);
    EXPECT_EQ(testsupport::readFile(dir.file("other")), "keep");
}

}  // namespace
