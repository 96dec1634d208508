// The OK, Cancel and Reset buttons of a sub-dialog: the dispatch the dialogs share.
#pragma once

#include <cstdint>
#include <functional>

#include "pde/Views.h"

namespace pde {

// A dialog's button IDs; 0 where it has no such button.
struct DialogButtonIDs {
    constexpr DialogButtonIDs(int32_t okID, int32_t cancelID, int32_t resetID = 0)
        : ok(okID), cancel(cancelID), reset(resetID) {}
    int32_t ok, cancel, reset;
};

// OK and Cancel close the dialog, Reset sets its defaults. OK closes only
// when onOK answers true (a check that failed has told the user why);
// onCancel runs before Cancel closes. False when the control is none of the
// dialog's buttons.
inline bool ActOnDialogButton(ZRSubWindow& dialog, int32_t controlID, const DialogButtonIDs& ids,
                              const std::function<bool()>& onOK = {}, const std::function<void()>& onCancel = {}) {
    if (controlID == 0) return false;
    if (controlID == ids.ok) {
        if (!onOK || onOK()) dialog.SpCloseWindow(true);
    } else if (controlID == ids.cancel) {
        if (onCancel) onCancel();
        dialog.SpCloseWindow(false);
    } else if (controlID == ids.reset) {
        dialog.SpSetDefault();
    } else {
        return false;
    }
    return true;
}

}  // namespace pde
