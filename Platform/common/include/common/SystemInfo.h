// Files and the running system.
#pragma once

#include <string>

#include "cf/Value.h"

typedef struct ppd_file_s ppd_file_t;

// The property list of a file; null for a null path, an unreadable file or a parse failure.
cf::Value CreateDictionaryFromPath(const char* path);

// "ProductVersion" of the system version file, read once per process; null
// when the file cannot be read (which the callers treat as a current system).
const char* GetSystemVersionStr();
// The system version number; 0 when unavailable.
long GetSystemVersion();
// True on systems of 10.5.0 and later, including when the version is unknown.
bool bIsSystemAtLeast_10_5();

// The PPD's product text between its first "(" and its last ")"; null when there is no "(".
cf::Value CreateProductNameCFStringFromPPD(const ppd_file_t* ppd);

// printf-style text to standard error, followed by an empty line.
void MyCFPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
