/*
 * Exercises the choice of a service's runtime directory: a private XDG folder is taken as it is,
 * otherwise a per-user fallback under the root is created, or nothing is returned when that
 * fallback cannot be trusted. Each test builds its folders below its own temporary root and passes
 * that root to the resolver, so the system's real runtime folders stay out of it. Results are
 * compared with the fallback path, which ends in the effective user id.
 */
#include "xpc/RuntimeDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testsupport/Process.h"

namespace {

namespace fs = std::filesystem;

class RuntimeFolder : public ::testing::Test {
protected:

    // mkdir's mode is cut by the umask, chmod's is not, so the exact mode needs the second call.
    std::string folder(const std::string& name, mode_t mode) {
        std::string path = root_ + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }
    std::string fallback() const { return root_ + "/svc-" + std::to_string(geteuid()); }
    std::optional<std::string> resolve(const char* xdg) { return xpc::RuntimeDirectoryFor("svc", xdg, root_); }

    testsupport::TempDir dir_;
    // Refers into dir_, so it must stay declared after it.
    const std::string& root_ = dir_.path();
};

TEST_F(RuntimeFolder, UsesAPrivateXdgFolder) {
    std::string xdg = folder("xdg", 0700);
    EXPECT_EQ(resolve(xdg.c_str()), xdg);
    EXPECT_FALSE(fs::exists(fallback()));
}

TEST_F(RuntimeFolder, FallsBackWhenTheXdgFolderIsNotPrivate) {
    std::string open = folder("open", 0755);
    std::string foreign = folder("foreign", 0700);
    // Another owner can be set up only by root; otherwise the folder stays ours and is left out.
    const char* foreignCase = chown(foreign.c_str(), 65534, 65534) == 0 ? foreign.c_str() : nullptr;
    std::string link = root_ + "/link";
    fs::create_directory_symlink(folder("target", 0700), link);
    const char* cases[] = {nullptr, "", "relative/xdg", open.c_str(), foreignCase, link.c_str(), "/nonexistent/xdg"};
    for (const char* xdg : cases) {
        EXPECT_EQ(resolve(xdg), fallback()) << (xdg ? xdg : "(unset)");
        EXPECT_TRUE(xpc::IsPrivateDirectory(fallback()));
    }
}

TEST_F(RuntimeFolder, CreatesTheFallbackPrivateWhateverTheUmask) {
    // This umask would turn a plain mkdir of 0700 into 0500, so the expected mode proves that the
    // umask has no say.
    mode_t old = umask(0277);
    auto dir = resolve(nullptr);
    umask(old);
    ASSERT_EQ(dir, fallback());
    struct stat st{};
    ASSERT_EQ(lstat(dir->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(RuntimeFolder, RefusesAFallbackThatIsALinkOrNotPrivate) {
    fs::create_directory_symlink(folder("elsewhere", 0700), fallback());
    EXPECT_EQ(resolve(nullptr), std::nullopt);
    // Removes the link itself, not its target, which frees the name for a real folder.
    fs::remove(fallback());
    folder("svc-" + std::to_string(geteuid()), 0755);
    EXPECT_EQ(resolve(nullptr), std::nullopt);
    struct stat st{};
    ASSERT_EQ(lstat(fallback().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);  // left as it was
}

}  // namespace
