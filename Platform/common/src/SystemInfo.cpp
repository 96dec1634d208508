/*
 * Loads property lists from disk, reports the system version as text, as a packed number and as a
 * yes or no, and offers a PPD name extractor and a logger. The version functions all draw on one
 * cached string.
 */
#include "common/SystemInfo.h"

#include <cups/ppd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cf/PropertyList.h"
#include "common/TextUtil.h"
#include "zr_paths.h"

cf::Value CreateDictionaryFromPath(const char* path) {
    if (!path) return {};
    return cf::readPropertyList(path);
}

const char* GetSystemVersionStr() {
    // Read once and kept for the life of the process.
    static const std::string* version = [] {
        cf::Value v = cf::readDictionary(ZR_SYSTEM_VERSION_PLIST).get("ProductVersion");
        // The string is never freed, so the returned pointer stays valid. A failed first read is
        // kept as well and not tried again.
        return v.is(cf::Type::String) ? new std::string(*v.asString()) : nullptr;
    }();
    return version ? version->c_str() : nullptr;
}

long GetSystemVersion() {
    const char* v = GetSystemVersionStr();
    if (!v) return 0;
    // The packed form 0xMMmp of the old selector.
    int major = str2num(v);
    const char* p = strchr(v, '.');
    int minor = p ? str2num(p + 1) : 0;
    const char* q = p ? strchr(p + 1, '.') : nullptr;
    int bugfix = q ? str2num(q + 1) : 0;
    auto bcd = [](int x) { return ((x / 10) % 10) * 16 + x % 10; };
    // Minor and bugfix have one digit each and stop at 9: "10.4.11" gives 0x1049 and "10.15.7"
    // gives 0x1097.
    return (bcd(major % 100) << 8) | (bcd(minor > 9 ? 9 : minor) << 4) | (bugfix > 9 ? 9 : bugfix);
}

bool bIsSystemAtLeast_10_5() {
    // An unknown version compares as 0, which makes the answer true.
    static const bool atLeast = CompareVersionStr(GetSystemVersionStr(), "10.5.0") >= 0;
    return atLeast;
}

cf::Value CreateProductNameCFStringFromPPD(const ppd_file_t* ppd) {
    if (!ppd || !ppd->product) return {};
    const char* open = strchr(ppd->product, '(');
    if (!open) return {};
    const char* close = strrchr(ppd->product, ')');
    // Without a usable ")" the name runs to the end of the text.
    if (!close || close < open) close = open + strlen(open);
    return cf::Value::string(std::string(open + 1, close));
}

void MyCFPrintf(const char* format, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the full length the text needed, so longer text is cut to the 4095
    // characters buf holds.
    if (n >= static_cast<int>(sizeof buf)) n = sizeof buf - 1;
    fprintf(stderr, "%.*s\n\n", n, buf);
    fflush(stderr);
}
