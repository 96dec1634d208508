/*
 * Ties a dialog with one page-section field and two check boxes to their settings keys, and routes
 * its OK and Cancel buttons through the shared button helper.
 */
#include "finishing/Finishing.h"
#include "pde/DialogButtons.h"

// What the framework's sub-window gives every dialog: the controls bound to
// their keys, OK and Cancel, the save and do-not-show boxes.
namespace {
enum : int32_t { kOK = 7201, kCancel = 7202, kSave = 7702, kDontShow = 7703 };
}

void DivideOutputDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {7002, oPageSectionEditText, kControlKindEditText, "PageSection"},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {kSave, oSaveConfigCheckBox, kControlKindCheckBox, "DivideOutputSaveSettings"},
        {kDontShow, oSaveConfigDontShowCheckBox, kControlKindCheckBox, "DivideOutputSaveSettingsDontShow"},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOK, kCancel);
}

void DivideOutputDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    // No check is passed along here, unlike in ChapterDlg1M, so this method does not test the
    // typed section text before OK.
    pde::ActOnDialogButton(*this, controlID, {kOK, kCancel});
}

// Null pointers are skipped, so a caller can ask for one ID alone.
void DivideOutputDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = kSave;
    if (dontShowControlID) *dontShowControlID = kDontShow;
}
