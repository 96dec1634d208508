#include "Finishing.h"

namespace {
enum : int32_t { kOK = 6201, kCancel = 6202, kReset = 6204 };
}

void ChapterDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {6001, oChapterPageNumberLabelText, kControlKindStaticText, nullptr},
        {6002, oChapterPageNumberEditText, kControlKindEditText, "PageNumber"},
        {6003, oChapterPageNumberExapleText, kControlKindStaticText, nullptr},
        {kOK, oOKButton, kControlKindPushButton, nullptr},
        {kCancel, oCancelButton, kControlKindPushButton, nullptr},
        {6203, oHelpButton, kControlKindPushButton, nullptr},
        {kReset, oResetButton, kControlKindPushButton, nullptr},
        {6500, oDialogIcon, kControlKindIcon, nullptr},
        {6501, oChapterPageNumberLabelIcon, kControlKindIcon, nullptr},
        {6702, oChapterSaveConfigCheckBox, kControlKindCheckBox, "ChapterSaveSettings"},
        {6703, oChapterSaveConfigDontShowCheckBox, kControlKindCheckBox, "ChapterSaveSettingsDontShow"},
        {6704, oChapterSaveConfigDontShowIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOK, kCancel);
}

void ChapterDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = 6702;
    if (dontShowControlID) *dontShowControlID = 6703;
}

void ChapterDlg1M::CMInitialize(void* context) { mDialogData = static_cast<_FinishingPluginContextBlock*>(context); }

void ChapterDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == kReset) SpSetDefault();
    else if (controlID == kCancel) SpCloseWindow(false);
    else if (controlID == kOK) SpCloseWindow(true);
}

const _SummaryKeyTable* ChapterDlg1M::CMSummaryTable() {
    static constexpr _SummaryKeyTable kOwnSummary[] = {{0, nullptr, 1}};
    return kOwnSummary;
}
