// The upstream filter that wrote the job, from its "%%Creator:" comment.
#pragma once

#include <cstdint>

struct FilterNameEntry {
    char name[32];
    int32_t type;
    int32_t nameLength;
};

enum UpstreamFilter : int {
    kFilterUnknown = 0,
    kFilterCgpdftops = 1,
    kFilterHpgltops = 2,
    kFilterImagetops = 3,
    kFilterPdftops = 4,
    kFilterPictwpstops = 5,
    kFilterPstops = 6,
    kFilterTexttops = 7,
};

// Ends with a row of length 0. The order makes "cgpdftops" win over
// "pdftops" and "pictwpstops" over "pstops".
extern const FilterNameEntry stFilterName[];

// True, and gFilterType set, when a table name occurs in the line.
bool bSupportedMainSetFilterName(const char* line);
