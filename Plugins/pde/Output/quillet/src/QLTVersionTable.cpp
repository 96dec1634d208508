/*
 * Looks up whether an operation supports a given version in a table ended by operation 0.
 */
#include "quillet/QLTVersionTable.h"

int mCheckQLTVersion(uint32_t operationID, double version) {
    for (const QLTSupportEntry* row = QLTSupportTable; row->operationID != 0; ++row) {
        if (row->operationID != operationID) continue;
        // The first matching row decides; a null or empty version list means unsupported.
        for (const double* v = row->versions; v && *v != 0.0; ++v) {
            if (*v == version) return 1;
        }
        return 0;
    }
    return 0;
}
