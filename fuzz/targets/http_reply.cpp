// The HTTP reply reader of the web-service client, fed what a device sends in
// the pieces a socket might deliver: the first byte sets the piece length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "quillet/QLTHttp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t left = size - 1;
    // A small body limit so that the over-long paths are reached too.
    QLTHttpResponseReader reader(4096);
    while (left > 0 && !reader.complete() && !reader.failed()) {
        const size_t n = std::min(piece, left);
        reader.feed(bytes, n);
        bytes += n;
        left -= n;
    }
    reader.finish();
    if (reader.body().size() > 4096) abort();
    return 0;
}
