/*
 * Finds a known filter name within a line and stores its type in gFilterType, untouched when
 * nothing matches.
 */
#include "pdl/FilterName.h"

#include <cstring>

#include "pdl/FilterGlobals.h"

// Matching is by substring, so cgpdftops must precede pdftops, and pictwpstops precede pstops; the
// zero length ends the walk.
const FilterNameEntry stFilterName[] = {
    {"cgpdftops", kFilterCgpdftops, 9},
    {"hpgltops", kFilterHpgltops, 8},
    {"imagetops", kFilterImagetops, 9},
    {"pdftops", kFilterPdftops, 7},
    {"pictwpstops", kFilterPictwpstops, 11},
    {"pstops", kFilterPstops, 6},
    {"texttops", kFilterTexttops, 8},
    {"", kFilterUnknown, 0},
};

bool bSupportedMainSetFilterName(const char* line) {
    if (!line) return false;
    for (const FilterNameEntry* e = stFilterName; e->nameLength > 0; ++e) {
        if (strstr(line, e->name)) {
            gFilterType = e->type;
            return true;
        }
    }
    return false;
}
