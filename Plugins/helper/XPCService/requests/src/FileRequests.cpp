/*
 * Serves the file requests: testing whether a path is writable, replacing a property list and
 * signalling a cancel file. The ZRService functions split the argument string, call the worker
 * functions and turn the result into "TRUE" or "FALSE"; exceptions also become "FALSE". A property
 * list goes from URL to path to a temporary file that is renamed over the target, so a reader sees
 * either the old content or the new.
 */
#include "FileRequests.h"

#include "cf/FileIO.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <strings.h>

#include "common/TextUtil.h"
#include "helper/RequestText.h"
#include "helper/ServiceRequests.h"

namespace {

// Without O_TRUNC, opening an existing file leaves its content alone; O_NONBLOCK keeps the open
// from waiting on a special file.
constexpr int kOpenFlags = O_RDWR | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t kProbeMode = 0664;
constexpr int kTempAttempts = 16;
constexpr char kCancelByte = 0x01;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string randomSuffix() {
    unsigned char r[6] = {};
    // Without random bytes the process ID fills the six bytes, the last two repeating the first
    // two: 0x1234 gives "341200003412".
    if (::getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
        const unsigned pid = static_cast<unsigned>(::getpid());
        for (size_t i = 0; i < sizeof r; ++i) r[i] = static_cast<unsigned char>(pid >> (i % 4 * 8));
    }
    char text[13];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
    return text;
}

// A temporary file beside the target, renamed over it once fully on disk.
bool replaceFile(const std::string& path, std::string_view data) {
    struct stat old;
    // lstat looks at a link itself, so a link fails the regular-file test below.
    const bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;
    if (exists) {
        // Renaming would bypass the file's own write permission.
        const int probe = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) return false;
        ::close(probe);
    }
    // The temporary file shares the target's folder because rename cannot cross file systems:
    // "/a/b.plist" gives "/a/".
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kTempAttempts; ++attempt) {
        temp = folder + ".zr-" + randomSuffix();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name clash is worth another suffix; any other error would come back.
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // The new file takes over the old permission bits, and its data reaches the disk before the
    // rename makes it visible.
    bool ok = cf::writeFully(fd, data.data(), data.size()) && (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

std::optional<std::string> ConvertPath(std::string_view path) {
    // The limit counts bytes: 255 pass, 256 do not. A NUL would cut the path short in the system
    // calls.
    if (path.size() > kMaxPathBytes || path.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(path);
}

void removeXPCFile(std::string_view path) {
    if (auto p = ConvertPath(path)) ::unlink(p->c_str());
}

int isFilePathWritable_XPC(std::string_view path) {
    const auto p = ConvertPath(path);
    if (!p || p->empty() || (*p)[0] != '/') return 0;
    // A file that appears between the two opens is taken as existing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(p->c_str(), kOpenFlags);
        if (fd >= 0) {
            ::close(fd);
            return 1;
        }
        // ENOENT may also mean a missing folder; the creating open then fails with it too and the
        // answer is 0.
        if (errno != ENOENT) return 0;
        fd = ::open(p->c_str(), kOpenFlags | O_CREAT | O_EXCL, kProbeMode);
        if (fd >= 0) {
            struct stat created, now;
            // The path is deleted only if it still names the file just created, compared by device
            // and inode.
            const bool ours = ::fstat(fd, &created) == 0 && ::lstat(p->c_str(), &now) == 0 && sameFile(created, now);
            ::close(fd);
            if (ours) removeXPCFile(*p);
            return 1;
        }
        if (errno != EEXIST) return 0;
    }
    return 0;
}

std::optional<std::string> FilePathFromURL(std::string_view url) {
    constexpr std::string_view kScheme = "file:";
    if (url.size() < kScheme.size() || ::strncasecmp(url.data(), kScheme.data(), kScheme.size()) != 0)
        return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    if (rest.substr(0, 2) == "//") {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(2, slash - 2);
        if (!host.empty() && !(host.size() == 9 && ::strncasecmp(host.data(), "localhost", 9) == 0))
            return std::nullopt;
        rest = rest.substr(slash);
    }
    // Query and fragment are cut before unescaping, so an escaped "%3F" stays part of the file
    // name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto path = PercentUnescape(rest);
    if (!path || path->empty() || (*path)[0] != '/') return std::nullopt;
    return path;
}

bool writeDictionaryToPlistFile_XPC(std::string_view url, std::string_view data) {
    const auto path = FilePathFromURL(url);
    return path && replaceFile(*path, data);
}

std::string ZRServiceIsFilePathWritable(const std::string& argument) {
    return ReplyOrFalse([&] { return std::string(isFilePathWritable_XPC(argument) ? "TRUE" : "FALSE"); });
}

std::string ZRServiceWriteDictionaryToPlistFile(const std::string& argument) {
    return ReplyOrFalse([&] {
        const MarkedFields f = SplitMarkedFields(argument, {":AddURL:END"});
        // With a single marker, a present field means that rest is set too, so both can be
        // dereferenced.
        const bool written = f.fields[0] && writeDictionaryToPlistFile_XPC(*f.fields[0], *f.rest);
        return std::string(written ? "TRUE" : "FALSE");
    });
}

std::string ZRServiceCancelFileWrite(const std::string& argument) {
    return ReplyOrFalse([&] {
        syslog(LOG_ERR, "helper - cancelFileWrite - argString = %s\n", argument.c_str());
        const auto field = SplitMarkedFields(argument, {":CancelFileName:"}).fields[0];
        syslog(LOG_ERR, "helper - cancelFileWrite - argcStr = %s\n", field ? field->c_str() : "(null)");
        const auto path = field ? ConvertPath(*field) : std::nullopt;
        // Only the named file itself: a relative name would resolve from the
        // service's folder, a link would lead to any other file of the user.
        const bool absolute = path && !path->empty() && (*path)[0] == '/';
        // Without O_CREAT, only a cancel file that already exists can be signalled.
        const int fd = absolute ? ::open(path->c_str(), kOpenFlags | O_NOFOLLOW) : -1;
        if (fd < 0) return std::string("FALSE");
        // One byte is enough, as the poller only tests for a size other than 0; a failed write is
        // tried once more.
        ssize_t n = ::write(fd, &kCancelByte, 1);
        if (n < 0) n = ::write(fd, &kCancelByte, 1);
        ::close(fd);
        return std::string(n == 1 ? "TRUE" : "FALSE");
    });
}
