// Descriptor writes that finish or fail whole.
#pragma once

#include <cstddef>

namespace cf {

// Writes all n bytes, going on after short writes and signals; false on an error.
bool writeFully(int fd, const void* data, size_t n);

}  // namespace cf
