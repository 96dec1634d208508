// The whole filter on one job. The input's first line is the job's options
// text; the rest is the job.
#include <cstring>

#include "FilterRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FilterRunner runner;
    const uint8_t* end = static_cast<const uint8_t*>(memchr(data, '\n', size));
    size_t optionsLength = end ? static_cast<size_t>(end - data) : size;
    std::string options(reinterpret_cast<const char*>(data), optionsLength);
    size_t rest = end ? size - optionsLength - 1 : 0;
    runner.run(options, end ? end + 1 : data + size, rest);
    return 0;
}
