// Runs the whole filter on one job, as cupsd would: the job in a file, the
// options as the fifth argument, the queue's PPD in $PPD, the job stream to
// /dev/null and the spool files in a private folder.
#pragma once

#include <cups/cups.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "filter/FilterMain.h"
#include "zr_paths.h"

namespace fuzz {

// Options that would reach outside this process: the wake-up runs the helper
// tool, which sends packets.
inline constexpr const char* kOutsideOptions[] = {"WoLEnable", "DestMainMacAddr", "DestMacAddr"};

// The options text with the outside options removed, written back in the
// form cupsParseOptions reads.
inline std::string SafeOptions(const std::string& text) {
    cups_option_t* options = nullptr;
    int count = cupsParseOptions(text.c_str(), 0, &options);
    for (const char* name : kOutsideOptions) count = cupsRemoveOption(name, count, &options);
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += options[i].name;
        out += "=\"";
        for (const char* p = options[i].value; *p; ++p) {
            if (*p == '"' || *p == '\\') out += '\\';
            out += *p;
        }
        out += "\" ";
    }
    cupsFreeOptions(count, options);
    return out;
}

class FilterRunner {
public:
    FilterRunner() {
        char dir[] = "/tmp/zr-fuzz-filter-XXXXXX";
        if (!mkdtemp(dir)) abort();
        folder_ = dir;
        jobPath_ = folder_ + "/job.ps";
        setenv("TMPDIR", folder_.c_str(), 1);
        setenv("PPD", ZR_PPD_DIR "/VELORAN-48Q-5t.ppd", 1);
        // The job stream is not what is looked at; standard error stays, as
        // the fuzzer reports through it.
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull < 0) abort();
        dup2(devnull, STDOUT_FILENO);
        close(devnull);
    }

    void run(const std::string& options, const uint8_t* job, size_t size) {
        FILE* f = fopen(jobPath_.c_str(), "wb");
        if (!f) abort();
        if (size && fwrite(job, 1, size, f) != size) abort();
        fclose(f);
        std::string safe = SafeOptions(options);
        char program[] = "psToZRNoxPS", id[] = "1", user[] = "fuzz", title[] = "fuzz", copies[] = "1";
        char* argv[] = {program, id, user, title, copies, safe.data(), jobPath_.data(), nullptr};
        psToZRNoxPSMain(7, argv);
        fflush(stdout);
    }

private:
    std::string folder_;
    std::string jobPath_;
};

}  // namespace fuzz
