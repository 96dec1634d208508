// The keyboard focus of a sub-dialog: which field the user types into next.
// A dialog that refuses an entry puts the focus back on that field; one that
// closes clears it first, so the field's text is taken as it stands.
#pragma once

#include <cstdint>

#include "pde/Objects.h"
#include "pde/Session.h"

class ZRSubWindow;

// Makes the field with the ID the first responder; nothing for an unknown ID.
void SpMakeFirstResponder(ZRSubWindow* window, int32_t controlID);
// Ends editing: the field's text becomes its setting, and no field has the focus.
void SpClearFirstResponder(ZRSubWindow* window);
// The field that has the focus, or null.
pde::Control* SpFirstResponder(const ZRSubWindow* window);

// Whether the session's AdminPList may be written by this process.
bool IsAdminPListWritableArgument(ZRSession session);
