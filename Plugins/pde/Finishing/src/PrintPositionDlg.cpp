#include "Finishing.h"

namespace {
enum : int32_t { kOK = 8201, kCancel = 8202, kReset = 8204 };
}

void PrintPositionDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {8100, oPrintPositionGroupBox, kControlKindGroupBox, nullptr},
        {8001, oPrintPositionLabelText, kControlKindStaticText, nullptr},
        {8102, oPrintPositionPicLabelText, kControlKindStaticText, nullptr},
        {8101, oPrintPositionPicture, kControlKindPicture, nullptr},
        {8103, oPrintPositionPicICon, kControlKindIcon, nullptr},
        {8003, oPrintPositionChoiceList, kControlKindPopupButton, "PrintPosition"},
        {8002, oPrintPositionRadioGroup, kControlKindRadioGroup, "CustomPrintPosition"},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {8203, oHelpButton, kControlKindRoundButton, nullptr},
        {kReset, oResetButton, kControlKindPushButton, nullptr},
        {8301, oSaveConfigGroupBox, kControlKindGroupBox, nullptr},
        {8302, oSaveConfigCheckBox, kControlKindCheckBox, "PrintPositionSaveSettings"},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOK, kCancel);
}

void PrintPositionDlg1M::CMInitialize(void* context) {
    mDialogData = static_cast<_FinishingPluginContextBlock*>(context);
}

void PrintPositionDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == kReset) SpSetDefault();
    else if (controlID == kCancel) SpCloseWindow(false);
    else if (controlID == kOK) SpCloseWindow(true);
}

const _SummaryKeyTable* PrintPositionDlg1M::CMSummaryTable() {
    static constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};
    return kOwnSummary;
}
