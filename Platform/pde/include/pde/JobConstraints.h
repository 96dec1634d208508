// The PPD's constraints applied to the job's print settings, for a pane
// that is being hidden and can no longer grey its controls.
#pragma once

#include <cstdint>

#include "pde/ControlData.h"
#include "pde/Session.h"

// When a UIConstraints line of the PPD forbids the current value of key
// together with the job's value of otherKey, the job's otherKey goes back
// to its PPD default (or the first choice the PPD allows with key) and *hit
// is set. With fromControl non-zero key's value is the setting of the
// table's control bound to it, when there is one; otherwise (and for
// otherKey always) the job's value, else the PPD default. 0, or -1 without
// a PPD.
int UpdateConstraintsPPDArgument(PDEControlTableRef table, ZRSession session, const char* key, const char* otherKey,
                                 int32_t fromControl, bool* hit);

// The job's SupportPageSize back to the PPD default (nothing when the PPD lacks the option).
void UpdateSupportPageSize(ZRSession session);
