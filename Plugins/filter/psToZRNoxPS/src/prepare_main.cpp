// zr-prepare-rules <FilterCustomize.plist>...: writes the prepared form of
// each customisation file next to it, as the driver's installation does.
#include <cstdio>

#include "filter/PreparedTables.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s FilterCustomize.plist...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (bWritePreparedTables(argv[i])) continue;
        fprintf(stderr, "%s: cannot prepare the rules of %s\n", argv[0], argv[i]);
        status = 1;
    }
    return status;
}
