/*
 * Loops over write and read until the whole count is moved, an error comes up or no progress is
 * made.
 */
#include "cf/FileIO.h"

#include <cerrno>
#include <unistd.h>

namespace cf {

bool writeFully(int fd, const void* data, size_t n) {
    auto* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        // A signal before any byte moved is no failure; the same piece is tried again.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

size_t readFully(int fd, void* data, size_t n) {
    auto* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

}  // namespace cf
