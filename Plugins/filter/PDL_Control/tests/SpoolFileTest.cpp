/*
 * Checks the life of the two spool files on a real temporary folder: naming, creation, writing
 * through the wrapped calls, closing and removal. Failures are kept in process-wide flags that the
 * tests query afterwards, so the fixture clears them before and after each test.
 */
#include "pdl/SpoolFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/Process.h"

namespace fs = std::filesystem;

namespace {

class SpoolFolder : public ::testing::Test {
protected:
    void SetUp() override { vResetWriteFailures(); }
    // Close comes before removal, and both also run when a test stopped early at a failed
    // assertion.
    void TearDown() override {
        vCloseSpoolFile();
        vRemoveSpoolFiles();
        vResetWriteFailures();
    }
    std::string named(char which) const {
        return dir + "/pstoMacNox2Spool" + which + ".tmp." + std::to_string(getpid());
    }
    testsupport::TempDir folder;
    std::string dir = folder.path();
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST_F(SpoolFolder, NamesCarryTheProcessId) {
    vCreateSpoolFileName(dir.c_str());
    EXPECT_EQ(cpSpoolFileAwithPID, named('A'));
    EXPECT_EQ(cpSpoolFileBwithPID, named('B'));
}

TEST_F(SpoolFolder, AStaleFileOrPlantedLinkIsReplacedByAPrivateFile) {
    std::ofstream(dir + "/victim") << "keep";
    // The link must be replaced, not followed; otherwise the write below would end up in victim.
    fs::create_symlink(dir + "/victim", named('A'));
    vCreateSpoolFile(dir.c_str());
    ASSERT_GE(giSpoolHandle, 0);
    // A last argument of 1 sends the data to the spool file although stdout is named; 0 writes to
    // the given stream.
    vWrappedFwrite("abc", 1, 3, stdout, 1);
    vWrappedFprintf(stdout, "def", 1);
    vCloseSpoolFile();
    EXPECT_FALSE(bSpoolWriteFailed());
    EXPECT_EQ(contents(dir + "/victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(named('A')));
    EXPECT_EQ(contents(named('A')), "abcdef");
    struct stat st {};
    ASSERT_EQ(stat(named('A').c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::ofstream(named('B')) << "b";
    vRemoveSpoolFiles();
    EXPECT_FALSE(fs::exists(named('A')));
    EXPECT_FALSE(fs::exists(named('B')));
    EXPECT_TRUE(cpSpoolFileAwithPID.empty());
}

TEST_F(SpoolFolder, FailuresAreRemembered) {
    vCreateSpoolFile((dir + "/missing").c_str());
    EXPECT_EQ(giSpoolHandle, -1);
    EXPECT_TRUE(bSpoolWriteFailed());
    vResetWriteFailures();
    vWrappedFwrite("x", 1, 1, stdout, 1);  // no spool file to take it
    EXPECT_TRUE(bSpoolWriteFailed());
    FILE* full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Without a buffer the write itself meets the full device, instead of a later flush or fclose.
    setvbuf(full, nullptr, _IONBF, 0);
    vWrappedFwrite("x", 1, 1, full, 0);
    fclose(full);
    EXPECT_TRUE(bStreamWriteFailed());
}
