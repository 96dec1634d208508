// Runs a test in a user locale (en_US for inches, de_DE for the decimal
// comma): the locales are compiled once into a private folder with
// localedef and found there through LOCPATH, so the machine's own locale
// set does not matter. glibc keeps a small allocation per newlocale call
// while LOCPATH is set; only these tests set it, so the leak checker is
// told to pass over it (include this header in one file per test program).
#pragma once

#include <cstdlib>
#include <string>

#include "TestSupport.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace finishingtest {

class UserLocale {
public:
    // "C" leaves the environment's locale settings out.
    explicit UserLocale(const std::string& name) {
        static pdetest::TempDir folder;
        static bool built = build(folder.path());
        ok_ = built;
        setenv("LOCPATH", folder.path().c_str(), 1);
        setenv("LC_ALL", name.c_str(), 1);
    }
    ~UserLocale() {
        unsetenv("LC_ALL");
        unsetenv("LOCPATH");
    }
    bool ok() const { return ok_; }

private:
    static bool build(const std::string& dir) {
        for (const char* name : {"en_US", "de_DE"}) {
            std::string cmd = "localedef -i " + std::string(name) + " -f UTF-8 '" + dir + "/" + name +
                              ".UTF-8' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) return false;
        }
        return true;
    }
    bool ok_ = false;
};

}  // namespace finishingtest
