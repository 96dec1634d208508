#include "pdl/Diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool debugOn() {
    static const bool on = [] {
        const char* v = getenv("ZR_FILTER_DEBUG");
        return v && *v && strcmp(v, "0") != 0;
    }();
    return on;
}

}  // namespace

void vDebugMessage(const char* message) {
    if (!message || !debugOn()) return;
    // CUPS reads standard error by lines: each line gets its own prefix,
    // and blank ones are left out.
    for (const char* p = message; *p;) {
        size_t n = strcspn(p, "\r\n");
        size_t shown = n;
        while (shown > 0 && p[shown - 1] == ' ') --shown;
        if (shown > 0) fprintf(stderr, "DEBUG: %.*s\n", static_cast<int>(shown), p);
        p += n;
        p += strspn(p, "\r\n");
    }
}
