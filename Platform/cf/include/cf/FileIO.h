// Descriptor reads and writes that finish or fail whole.
#pragma once

#include <cstddef>

namespace cf {

// Writes all n bytes, going on after short writes and signals; false on an error.
bool writeFully(int fd, const void* data, size_t n);

// Reads up to n bytes, going on after short reads and signals; the bytes read
// (fewer at the end of the file or on an error).
size_t readFully(int fd, void* data, size_t n);

}  // namespace cf
