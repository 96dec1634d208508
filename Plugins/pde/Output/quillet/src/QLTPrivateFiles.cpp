/*
 * Keeps small files in a folder that belongs to the current user alone. The constructor makes the
 * folder and holds a descriptor to it only if its checks pass; writeFile works relative to that
 * descriptor, so it needs no second path lookup. A failed constructor shows up later, as -1 from
 * writeFile.
 */
#include "quillet/QLTPrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

bool isSafeNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

std::atomic<unsigned> gTempCounter{0};

}  // namespace

QLTPrivateFolder::QLTPrivateFolder(const std::string& path) : path_(path) {
    if (path.empty()) return;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return;
    // EEXIST was let through above, so what is already there gets checked. O_NOFOLLOW refuses a
    // link as the last component, and fstat looks at the opened folder itself, not at whatever the
    // path names by then.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        return;
    }
    fd_ = fd;
}

QLTPrivateFolder::~QLTPrivateFolder() {
    if (fd_ >= 0) close(fd_);
}

int QLTPrivateFolder::writeFile(const std::string& name, const void* data, size_t length) const {
    // Names that QLTSafeFileName would alter are refused, not silently changed: "a/b" would become
    // "a_b", so it fails.
    if (fd_ < 0 || name.empty() || name != QLTSafeFileName(name)) return -1;
    // Process id and counter keep writers apart, as in ".cert.tmp812-0".
    std::string temp = "." + name + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(gTempCounter++);
    int fd = openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const char* p = static_cast<const char*>(data);
    size_t left = length;
    bool ok = true;
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    // The call stands left of "&& ok" so that it runs even after a failure; otherwise close could
    // be skipped. Syncing before the rename keeps the final name from pointing at unwritten data.
    ok = fchmod(fd, 0600) == 0 && ok;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    // rename replaces a link at the name instead of writing through it.
    if (!ok || renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) {
        unlinkat(fd_, temp.c_str(), 0);
        return -1;
    }
    return 0;
}

// Works byte by byte, so a two-byte character gives two underscores. ".." becomes "_.", and the
// result passes through unchanged a second time.
std::string QLTSafeFileName(std::string_view name) {
    std::string out;
    for (char c : name.substr(0, 64)) out += isSafeNameByte(c) ? c : '_';
    if (out.empty()) return "_";
    if (out.front() == '.') out.front() = '_';
    return out;
}

std::string QLTCertificateFolderPath() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/zr-quillet";
    const char* tmp = getenv("TMPDIR");
    // A temporary folder is shared between users, hence the user id in the name.
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    return base + "/zr-quillet-" + std::to_string(geteuid());
}
