// The static tables of the panes, with their row counts (end row included).
#pragma once

#include "pde/Tables.h"

extern const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain1MP[];
extern const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain2M[];
extern const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain3M[];
extern const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain4M[];
extern const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain5M[];
extern const int32_t SetupPPDKeyTableImageMain1MPCount;
extern const int32_t SetupPPDKeyTableImageMain2MCount;
extern const int32_t SetupPPDKeyTableImageMain3MCount;
extern const int32_t SetupPPDKeyTableImageMain4MCount;
extern const int32_t SetupPPDKeyTableImageMain5MCount;

// A view's rule table with no rule: only the end rule.
extern const ConstraintRule kNoRules[];
