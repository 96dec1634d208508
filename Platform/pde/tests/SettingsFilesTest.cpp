// Settings files and driver data: paths from product and queue names,
// modes, links, broken files, and secrets sealed at rest.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Seal.h"
#include "TestSupport.h"
#include "pde/SettingsFiles.h"

namespace {

using pdetest::Str;

// Writes settings through the session functions and the pde functions below them, then reads the
// files back through the framework and with outside readers. The user's file and its seal key are
// private, while the administrator's pair can be read by everyone. Secret values are sealed on the
// way out and opened on the way in, so only a look at the raw file shows the sealed form. Some
// tests fork, because the user id, the process-wide roots and a rival writer each need a process
// of their own.
mode_t ModeOf(const std::string& path) {
    // lstat looks at the name itself, so a link is not followed. A missing file gives 0, which
    // equals none of the modes expected here.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// What python3's plistlib reads from the file: one "key=value" line per entry.
std::string ReadWithPlistlib(const std::string& path) {
    // The shell passes the program and the path on in single quotes, so spaces in product names do
    // no harm but the path must hold no single quote. The line breaks are needed, as Python wants
    // the for statement on a line of its own.
    std::string cmd = "python3 -c 'import plistlib,sys\n"
                      "d=plistlib.load(open(sys.argv[1],\"rb\"))\n"
                      "for k in sorted(d): print(k+\"=\"+str(d[k]))' '" + path + "'";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // If Python fails, whatever it printed is replaced by a text that no test expects, so half an
    // output cannot pass.
    return pclose(p) == 0 ? out : "python3 failed";
}

class SettingsFilesTest : public pdetest::SessionTest {
protected:
    void SetUp() override { Open(); }
    // The path is used without a check. That holds for the fixture's own names; an unsafe name
    // would give a null value here.
    std::string UserPath() { return *pde::UserPListPath(paths, product, queue).asString(); }
    std::string AdminPath() { return *pde::AdminPListPath(paths, product, queue).asString(); }
    // One value to stay readable, one to be sealed and one that is not text. All three keys begin
    // with "Secure", so the tests show that sealing does not go by that prefix.
    cf::Value Settings() {
        cf::MutableDictionary d;
        d.set("SecureName", Str("4A6F"));     // an identifier: stays readable
        d.set("SecureKey", Str("7365637265"));  // a password in its job-ticket form
        d.set("SecureSaveConfig", cf::Value::boolean(true));
        return d.build();
    }
};

TEST(SettingsNames, PathsRejectNamesThatLeaveTheirFolder) {
    // The literal with \x01 is split because the b would otherwise be read as a further hex digit.
    // The last name is built with its length, since a plain C string would end at the zero byte.
    const std::string bad[] = {"", ".", "..", "a/b", "/etc", "x..y", "a\x01" "b", "tab\t", "del\x7f",
                               std::string("a\0b", 3)};
    pde::Paths paths = pdetest::PathsUnder("/root-of-test");
    for (const std::string& name : bad) {
        EXPECT_FALSE(pde::IsSafeFileName(name)) << name;
        // Each name is tried in both places, as a queue and as a product, because both become
        // parts of the path.
        EXPECT_EQ(pde::UserPListPath(paths, Str("VELORAN 48Q-5t"), cf::Value::string(name)), cf::Value()) << name;
        EXPECT_EQ(pde::AdminPListPath(paths, cf::Value::string(name), Str("Office")), cf::Value()) << name;
    }
    // Spaces and a single dot are allowed: the dot in "Floor 2.Office" stays, and ".plist" is
    // added after it.
    EXPECT_EQ(pde::UserPListPath(paths, Str("VELORAN 48Q-5t"), Str("Floor 2.Office")),
              Str("/root-of-test/home/Library/Preferences/VELORAN/48Q-5t/VELORAN 48Q-5t/Floor 2.Office.plist"));
    EXPECT_EQ(pde::UserPListPath(paths, cf::Value(), Str("Office")), cf::Value());
}

TEST_F(SettingsFilesTest, UserPListRoundTripsWithItsSecretsSealed) {
    // A missing file gives an empty dictionary to fill; a null pointer is kept for a file that
    // exists but cannot be read as settings.
    auto settings = CreateUserPlistZRDictionaryArgument(session);  // no file yet: empty
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->count(), 0u);
    *settings = cf::MutableDictionary(Settings());
    ASSERT_EQ(WriteUserPlistZRDictionaryArgument(session, settings.get()), 0);

    EXPECT_EQ(ModeOf(UserPath()), 0600u);
    EXPECT_EQ(ModeOf(paths.userSealKeyPath), 0600u);
    // Read by another program, because the framework's own reader would open the seal and hide
    // what is really stored.
    std::string seen = ReadWithPlistlib(UserPath());
    EXPECT_NE(seen.find("SecureName=4A6F\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("SecureSaveConfig=True\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("SecureKey=ZRSEAL1:"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("7365637265"), std::string::npos) << seen;  // the secret is not in the file

    auto back = CreateUserPlistZRDictionaryArgument(session);
    ASSERT_NE(back, nullptr);
    // Reading opens the seal again, so the caller gets the plain value and never sees the ZRSEAL1
    // text.
    EXPECT_EQ(back->build(), Settings());
}

TEST(InstalledPaths, TheUserFilesLiveInTheHomeFolder) {
    pdetest::TempDir home;
    const char* old = getenv("HOME");
    // Copied before setenv, which may make the pointer from getenv invalid. Afterwards the pointer
    // only tells whether HOME was set at all.
    std::string saved = old ? old : "";
    setenv("HOME", home.path().c_str(), 1);
    cf::Value path = CreateUserPListPathString(Str("VELORAN 48Q-5t"), Str("Office"));
    pde::Paths installed = pde::Paths::Installed();
    // Put back before the checks, so a failing check cannot leave the changed HOME to other tests.
    // A HOME that was not set is removed again, as an empty one would not be the same.
    if (old) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
    EXPECT_EQ(path, cf::Value::string(home.path() + "/Library/Preferences/VELORAN/48Q-5t/VELORAN 48Q-5t/Office.plist"));
    EXPECT_EQ(installed.userSealKeyPath, home.path() + "/Library/Preferences/VELORAN/48Q-5t/.SettingsSealKey");
    // Only the end is compared, because this path does not lie under the temporary home.
    EXPECT_TRUE(installed.entryPlistPath.ends_with("/Library/Printers/VELORAN/48Q-5t/Plist/FilterCustomize.plist"));
}

TEST_F(SettingsFilesTest, ASealedSecretWithoutItsKeyIsDropped) {
    ASSERT_EQ(pde::WriteUserPList(paths, product, queue, Settings()), 0);
    std::filesystem::remove(paths.userSealKeyPath);
    pde::SealKey other;
    // The key file was just removed, so this call has to make a new one in its place, and the
    // stored secret was sealed under the old one.
    ASSERT_TRUE(pde::LoadSealKey(paths.userSealKeyPath, pde::SealKeyAccess::Private, true, &other));
    cf::Value read = pde::ReadUserPList(paths, product, queue);
    EXPECT_EQ(read.get("SecureKey"), cf::Value());  // does not open under another key
    // Losing one secret does not cost the rest of the file: the plain values are still returned.
    EXPECT_EQ(read.get("SecureName"), Str("4A6F"));
}

TEST_F(SettingsFilesTest, AKeyOpenToOthersIsNotUsed) {
    ASSERT_EQ(pde::WriteUserPList(paths, product, queue, Settings()), 0);
    // The user's key must be private. The same mode is right for the administrator's key, which
    // others have to read.
    chmod(paths.userSealKeyPath.c_str(), 0644);
    EXPECT_EQ(pde::ReadUserPList(paths, product, queue).get("SecureKey"), cf::Value());
    // The whole write fails, not just the secret, so the caller learns that nothing was saved.
    EXPECT_EQ(pde::WriteUserPList(paths, product, queue, Settings()), -1);  // never in the clear
    EXPECT_EQ(pde::ReadUserPList(paths, product, queue).get("SecureName"), Str("4A6F"));  // the old file stands
}

TEST_F(SettingsFilesTest, BrokenFilesAndLinks) {
    pdetest::WriteTextFile(UserPath(), "<plist><dict><key>a</key>");
    // Null and not an empty dictionary: a caller that took a broken file for a new one would save
    // over it.
    EXPECT_EQ(CreateUserPlistZRDictionaryArgument(session), nullptr);
    EXPECT_EQ(WriteUserPlistZRDictionaryArgument(session, nullptr), -1);

    std::string target = dir.path() + "/elsewhere.plist";
    pdetest::WritePlist(target, cf::Value::dictionary({{"Other", Str("x")}}));
    std::filesystem::remove(UserPath());
    std::filesystem::create_symlink(target, UserPath());
    EXPECT_EQ(pde::ReadUserPList(paths, product, queue), cf::Value());  // not followed
    // The link's target could be written, so the refusal must come from the link. The next check
    // reads the target directly to show that it kept its content.
    EXPECT_EQ(pde::WriteUserPList(paths, product, queue, Settings()), -1);
    EXPECT_EQ(pde::ReadPropertyListNoFollow(target).get("Other"), Str("x"));  // untouched

    // Removes the link and not its target; mkfifo would fail while the name is taken.
    std::filesystem::remove(UserPath());
    ASSERT_EQ(mkfifo(UserPath().c_str(), 0600), 0);  // a FIFO must not hang the reader
    EXPECT_EQ(pde::ReadUserPList(paths, product, queue), cf::Value());
}

TEST_F(SettingsFilesTest, AdminPListIsSharedReadable) {
    // Unlike the user's function, this one gives null while there is no file; the call below
    // supplies an empty dictionary to start from.
    EXPECT_EQ(CreateAdminPListDictionaryArgument(session), nullptr);  // none yet
    auto admin = CreateAdminPlistZRDictionary(session);
    ASSERT_NE(admin, nullptr);
    admin->set("PopupAuthentication", Str("True"));
    admin->set("CustomAESKeyInfo", Str("site key"));
    ASSERT_EQ(WriteAdminPlistDictionaryArgument(session, admin.get()), 0);
    EXPECT_EQ(ModeOf(AdminPath()), 0644u);
    // Other users need this key to open the sealed values, so it gets the same open mode as the
    // file.
    EXPECT_EQ(ModeOf(paths.adminSealKeyPath), 0644u);
    // Sealing holds for the administrator's file too: the plain value must not appear in its raw
    // text.
    EXPECT_EQ(pdetest::ReadTextFile(AdminPath()).find("site key"), std::string::npos);
    auto back = CreateAdminPListDictionaryArgument(session);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get("CustomAESKeyInfo"), Str("site key"));
    EXPECT_EQ(back->get("PopupAuthentication"), Str("True"));
}

TEST_F(SettingsFilesTest, WritesGoOnlyToTheSettingsFiles) {
    cf::MutableDictionary d;
    d.set("A", Str("b"));
    std::string outside = dir.path() + "/outside.plist";
    // The path is a parameter, but a good product and queue do not open the way to any place: the
    // same function accepts the administrator's path in the forked test further down.
    EXPECT_EQ(WriteDictionaryToPlistFile(d.build(), Str(outside.c_str()), product, queue), -1);
    EXPECT_EQ(WriteZRDictionaryToPlistFile(&d, Str(outside.c_str())), -1);
    EXPECT_EQ(WriteZRDictionaryToPlistFile(&d, Str("/etc/passwd")), -1);
    // The refusal comes before anything is created, so not even an empty file is left behind.
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(SettingsFilesTest, WritableMeansTheFileOrTheFolderItWouldBeMadeIn) {
    // Neither folder exists yet, so the answer has to come from the test's folder above them.
    std::string free = dir.path() + "/new/folder/file.plist";
    EXPECT_TRUE(pde::IsPathWritable(free));
    std::filesystem::create_directories(dir.path() + "/locked");
    chmod((dir.path() + "/locked").c_str(), 0555);
    std::string locked = dir.path() + "/locked/sub/file.plist";
    // Root passes every permission test: ask as another user.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        // Exit code 3 keeps a failed switch apart from a wrong answer, which is 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        // _exit ends the child without running destructors or exit handlers, so it neither cleans
        // up the parent's objects nor reports test results of its own.
        _exit(pde::IsPathWritable(locked) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status below has a meaning only if the child ended by itself and not by a signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(pde::IsPathWritable(""));
}

TEST_F(SettingsFilesTest, DriverDataIsReadFromItsFolders) {
    cf::Value tray = cf::Value::dictionary({{"DialogType", Str("2M")}});
    // Each product has a custom info file named after it, with one top-level key per control; the
    // entry file written next is a single file with a path of its own.
    pdetest::WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"Tray", tray}}));
    pdetest::WritePlist(paths.entryPlistPath,
                        cf::Value::dictionary({{"AccountTrack", cf::Value::dictionary({{"DialogType", Str("1P")}})}}));
    EXPECT_EQ(MyPListCreateCustomInfoDictionary(product, "Tray", session), tray);
    // A key that is not in the file gives a null value, just like a file that is missing.
    EXPECT_EQ(MyPListCreateCustomInfoDictionary(product, "Cover", session), cf::Value());
    EXPECT_EQ(MyPListCreateRootDictionary(product, session).count(), 1u);
    // The name would climb out of the folder and is refused before a path is built from it.
    EXPECT_EQ(MyPListCreateCustomInfoDictionary(Str("../VELORAN 48Q-5t"), "Tray", session), cf::Value());
    EXPECT_EQ(MyEntryPListCreateCustomDictionaryArgument(product, session).get("AccountTrack").get("DialogType"),
              Str("1P"));
    EXPECT_EQ(MyPListCreateDictionaryFromPath(Str((dir.path() + "/missing.plist").c_str())), cf::Value());
    // This function takes no session and so does not follow the fixture's paths; only the tail of
    // its answer can be compared.
    EXPECT_NE(PDECoreCopyPDEPlistPathString(product).asString()->find("/Plist/PDE/VELORAN 48Q-5t.plist"),
              std::string::npos);
    EXPECT_EQ(PDECoreCopyPictDirectoryPathString(Str("a/b")), cf::Value());
}

TEST_F(SettingsFilesTest, TheFunctionsWithoutASessionUseTheRootsTheHostSetForTheProcess) {
    // In a child, so the other tests keep the installed roots.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Changes the roots for the whole process, and from here on the functions without a
        // session must agree with those given the paths.
        pde::Paths::SetProcess(paths);
        cf::MutableDictionary d;
        d.set("A", Str("b"));
        // The chain stops at the first false, and its order counts: the user file is written
        // before it is read back. A failed EXPECT in the child would not reach the parent, so the
        // result travels as the exit code.
        bool same = CreateUserPListPathString(product, queue) == pde::UserPListPath(paths, product, queue) &&
                    CreateAdminPListPathString(product, queue) == pde::AdminPListPath(paths, product, queue) &&
                    IsUserPListWritable(product, queue) && IsAdminPListWritable(product, queue) &&
                    WriteUserPlistZRDictionaryArgument(session, &d) == 0 &&
                    CreateUserPListDictionary(product, queue).get("A") == Str("b") &&
                    WriteDictionaryToPlistFile(d.build(), pde::AdminPListPath(paths, product, queue), product, queue) == 0 &&
                    PDECoreCopyPDEPlistPathString(product) == Str((paths.pdePlistDir + "/VELORAN 48Q-5t.plist").c_str()) &&
                    PDECoreCopyPictDirectoryPathString(product) == Str((paths.pictureDir + "/VELORAN 48Q-5t").c_str());
        _exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a path function disagrees with the session";
}

}  // namespace

namespace {

// What xmllint says of the file: empty when it is well-formed XML.
std::string XmllintErrors(const std::string& path) {
    // The arguments go as a list and not as one command line, so the path needs no quoting.
    testsupport::RunResult r = testsupport::run({"/usr/bin/xmllint", "--noout", path});
    // The prefix keeps the result non-empty even if xmllint fails without a word.
    return r.exitCode == 0 ? std::string() : "xmllint: " + r.err;
}

TEST_F(SettingsFilesTest, AFailedWriteNamesItsRealCause) {
    struct Case {
        const char* what;
        std::string queue;
        cf::Value value;
        const char* named;
    };
    // With ".plist" the name comes to 306 bytes, more than the 255 that common file systems allow.
    const std::string longQueue(300, 'q');
    // Each text fails for its own reason: \x01 is valid UTF-8 but not allowed in XML, \xe9 starts
    // a sequence that never continues, and \xef\xbf\xbe is the well-formed U+FFFE, which XML shuts
    // out.
    const Case cases[] = {
        {"a control character in a text", "Office", Str("line\x01" "feed"),
         "the text of TraceName is not valid UTF-8 or holds a character"},
        {"invalid UTF-8", "Office", cf::Value::string("caf\xe9"), "the text of TraceName is not valid UTF-8"},
        {"a noncharacter XML refuses", "Office", cf::Value::string("x\xef\xbf\xbe"), "the text of TraceName"},
        {"a queue name too long for a file name", longQueue, Str("Ann"), "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cf::Value q = cf::Value::string(c.queue);
        cf::MutableDictionary d;
        d.set("TraceName", c.value);
        d.set("SecureSaveConfig", cf::Value::boolean(true));
        EXPECT_EQ(pde::WriteUserPList(paths, product, q, d.build()), -1);
        // Asked right after the failed write, with the same paths and names, so that the answer is
        // about that failure.
        std::string why = pde::DescribeSettingsFileProblem(paths, product, q, false, true);
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
        // Neither entry is a secret, so blaming the seal key would send the user after the wrong
        // problem.
        EXPECT_EQ(why.find("seal key"), std::string::npos) << "nothing here is a secret: " << why;
    }
    // A file with a secret and a key that cannot be used still names the key.
    ASSERT_EQ(pde::WriteUserPList(paths, product, queue, Settings()), 0);
    // The first write made the key; opening it to others now makes the next write fail because of
    // the key alone.
    ASSERT_EQ(chmod(paths.userSealKeyPath.c_str(), 0644), 0);
    EXPECT_EQ(pde::WriteUserPList(paths, product, queue, Settings()), -1);
    EXPECT_NE(pde::DescribeSettingsFileProblem(paths, product, queue, false, true).find("seal key"), std::string::npos);
}

TEST_F(SettingsFilesTest, WhatIsWrittenIsWhatStandardReadersRead) {
    cf::MutableDictionary d;
    // Holds what a writer must get right: characters of two and three bytes, and the signs & < >
    // that XML needs escaped.
    d.set("TraceName", cf::Value::string("Zo\xc3\xab & <Ann> \xe2\x82\xac"));
    // A tab is one of the few control characters XML allows, so it must pass where \x01 is
    // refused.
    d.set("Tab", Str("a\tb"));
    ASSERT_EQ(pde::WriteUserPList(paths, product, queue, d.build()), 0);
    EXPECT_EQ(XmllintErrors(UserPath()), "");
    // The helper sorts the keys, and "Tab" comes before "TraceName".
    EXPECT_EQ(ReadWithPlistlib(UserPath()), "Tab=a\tb\nTraceName=Zo\xc3\xab & <Ann> \xe2\x82\xac\n");
    // A refused text leaves the file as it was: never half a file, never one a reader refuses.
    d.set("TraceName", cf::Value::string("\xff\xfe"));
    EXPECT_EQ(pde::WriteUserPList(paths, product, queue, d.build()), -1);
    EXPECT_EQ(XmllintErrors(UserPath()), "");
    // The earlier name is still in the file, so the text was refused before the old content was
    // replaced.
    EXPECT_NE(ReadWithPlistlib(UserPath()).find("TraceName=Zo"), std::string::npos);
}

TEST_F(SettingsFilesTest, AFileLargerThanASettingsFileMayBeIsRefusedAndKept) {
    // The file is made by hand here, without the framework's writer, so its folder has to be made
    // first.
    std::filesystem::create_directories(std::filesystem::path(UserPath()).parent_path());
    std::string big = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    // Counts only the text so far, so the file is over the limit even before the closing tags. The
    // keys differ and the XML is complete, which leaves the size as the one reason to refuse it.
    for (int i = 0; big.size() <= static_cast<size_t>(pde::kSettingsFileMaxBytes); ++i)
        big += "<key>K" + std::to_string(i) + "</key><string>v</string>";
    big += "</dict></plist>\n";
    pdetest::WriteTextFile(UserPath(), big);
    // Null marks a file that is there but cannot be used, while a missing file reads as an empty
    // dictionary.
    EXPECT_EQ(pde::ReadUserPList(paths, product, queue), cf::Value()) << "broken: never overwritten";
    std::string why = pde::DescribeSettingsFileProblem(paths, product, queue, false, false);
    EXPECT_NE(why.find("is larger than the " + std::to_string(pde::kSettingsFileMaxBytes) + " bytes"),
              std::string::npos)
        << why;
    EXPECT_EQ(pdetest::ReadTextFile(UserPath()).size(), big.size());
}

TEST_F(SettingsFilesTest, AFileChangedByAnotherProgramIsReadAgain) {
    cf::MutableDictionary d;
    d.set("TraceName", Str("Ann"));
    ASSERT_EQ(pde::WriteUserPList(paths, product, queue, d.build()), 0);
    EXPECT_EQ(pde::ReadUserPList(paths, product, queue).get("TraceName"), Str("Ann"));
    // Another dialog replaces it; then someone edits it in place, keeping its size.
    const std::string other = UserPath() + ".other";
    pdetest::WriteTextFile(other, "<plist version=\"1.0\"><dict><key>TraceName</key><string>Bob</string></dict></plist>");
    // The rename puts a different file under the same name in one step.
    ASSERT_EQ(rename(other.c_str(), UserPath().c_str()), 0);
    EXPECT_EQ(pde::ReadUserPList(paths, product, queue).get("TraceName"), Str("Bob"));
    // "r+" writes into the existing file without cutting it. Both names have three letters, so the
    // size stays the same and a reader that compared only the size or the file's identity would
    // still answer "Bob".
    FILE* f = fopen(UserPath().c_str(), "r+");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseek(f, static_cast<long>(pdetest::ReadTextFile(UserPath()).find("Bob")), SEEK_SET), 0);
    fputs("Cid", f);
    fclose(f);
    EXPECT_EQ(pde::ReadUserPList(paths, product, queue).get("TraceName"), Str("Cid"));
    ASSERT_EQ(unlink(UserPath().c_str()), 0);
    EXPECT_EQ(pde::ReadUserPList(paths, product, queue), cf::Value::dictionary({})) << "gone: empty again";
}

// One save as the framework makes it: locked read, one key changed, replace.
void SaveOneKey(const pde::Paths& paths, const cf::Value& product, const cf::Value& queue, const std::string& key) {
    // Held until the function returns, so it spans the read, the change and the write. Without it
    // two processes could read the same state, and the later write would drop the other's key.
    pde::SettingsFileLock lock(pde::UserPListPath(paths, product, queue));
    cf::MutableDictionary d(pde::ReadUserPList(paths, product, queue));
    d.set(key, cf::Value::boolean(true));
    pde::WriteUserPList(paths, product, queue, d.build());
}

TEST_F(SettingsFilesTest, TwoProcessesSavingTheSameFileAtOnceLoseNoSave) {
    constexpr int kRounds = 50;
    std::vector<pid_t> children;
    // Both children are started before either is waited for, so their saves can overlap. Their
    // keys, A0 to A49 and B0 to B49, never collide.
    for (const char* who : {"A", "B"}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kRounds; ++i) SaveOneKey(paths, product, queue, who + std::to_string(i));
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    cf::Value saved = pde::ReadUserPList(paths, product, queue);
    ASSERT_TRUE(saved.is(cf::Type::Dictionary));
    // Each save writes the whole file, so a single save that started from an old state would leave
    // fewer than 100 keys.
    EXPECT_EQ(saved.asDictionary()->size(), 2u * kRounds) << "every save of both processes is in the file";
    // A lock taken again inside a locked stretch does not wait for itself.
    pde::SettingsFileLock outer(pde::UserPListPath(paths, product, queue));
    // Both locks belong to this process and name the same file; a second one that waited for the
    // first would never return.
    pde::SettingsFileLock inner(pde::UserPListPath(paths, product, queue));
    EXPECT_TRUE(outer.Held());
    EXPECT_TRUE(inner.Held());
}

}  // namespace
