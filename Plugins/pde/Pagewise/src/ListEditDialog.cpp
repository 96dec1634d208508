#include "ListStore.h"
#include "Pagewise.h"

namespace {

constexpr int32_t kOKButtonID = 3300;
constexpr int32_t kCancelButtonID = 3301;

}  // namespace

void ListEditDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {3001, oListEditListNameEditText, kControlKindEditText, "PP-ListName"},
        {3002, oListEditHoldPunchButton, kControlKindPushButton, "PP-PunchOption"},
        {3003, oListEditHoldPunchButtonStaticText, kControlKindStaticText, nullptr},
        {3004, oListEditStapleButton, kControlKindPushButton, "PP-StapleOption"},
        {3005, oListEditStapleButtonStaticText, kControlKindStaticText, nullptr},
        {3006, oListEditListView.get(), kControlKindDataBrowser, nullptr},
        {3007, oListEditListUpButton, kControlKindPushButton, nullptr},
        {3008, oListEditListDownButton, kControlKindPushButton, nullptr},
        {3009, oListEditAddButton, kControlKindPushButton, nullptr},
        {3010, oListEditDeleteButton, kControlKindPushButton, nullptr},
        {3011, oListEditTabSetButton, kControlKindPushButton, nullptr},
        {3100, oListEditPictGroupBox, kControlKindGroupBox, nullptr},
        {3101, oListEditPictPageNumStaticText, kControlKindStaticText, nullptr},
        {3104, oListEditPict, kControlKindPicture, nullptr},
        {3200, oListEditEditGroupBox, kControlKindGroupBox, nullptr},
        {3201, oListEditEditPageNumStaticText, kControlKindStaticText, nullptr},
        {3202, oListEditPageNumEditText, kControlKindEditText, "PP-PageNumber"},
        {3203, oListEditEntryExampleStaticText, kControlKindStaticText, nullptr},
        {3204, oListEditPrintTypeStaticText, kControlKindStaticText, nullptr},
        {3205, oListEditPrintTypeChoiceList, kControlKindPopupButton, "PP-PrintType"},
        {3206, oListEditPaperSourceStaticText, kControlKindStaticText, nullptr},
        {3207, oListEditPaperSourceChoiceList, kControlKindPopupButton, "PP-InputSlot"},
        {3208, oListEditHolePunchStaticText, kControlKindStaticText, nullptr},
        {3209, oListEditHolePunchChoiceList, kControlKindPopupButton, "PP-PunchSet"},
        {3210, oListEditUseTabPaperCheckBox, kControlKindCheckBox, nullptr},
        {3211, oListEditUseTabPaperChoiceList, kControlKindPopupButton, nullptr},
        {3212, oListEditTextOnTabCheckBox, kControlKindCheckBox, nullptr},
        {3213, oListEditTextOnTabButton, kControlKindPushButton, nullptr},
        {3214, oListEditStapleChoiceStaticText, kControlKindStaticText, nullptr},
        {3215, oListEditStapleChoiceList, kControlKindPopupButton, "PP-StapleSet"},
        {3216, oListEditFinishStaplingCheckBox, kControlKindCheckBox, "PP-FinishStapling"},
        {3217, oListEditConstraintsCheckBox, kControlKindCheckBox, "PP-Constraints"},
        {3300, oListEditOKButton, kControlKindPushButton, nullptr},
        {3301, oListEditCancelButton, kControlKindPushButton, nullptr},
        {3302, oListEditMessageIcon, kControlKindIcon, nullptr},
        {3304, oListEditHelpIcon, kControlKindIcon, nullptr},
        {3500, pListEditEditPageNumHelp, kControlKindIcon, nullptr},
        {3501, oListEditPrintTypeTextHelp, kControlKindIcon, nullptr},
        {3502, oListEditPrintTypeChoiceHelp, kControlKindIcon, nullptr},
        {3503, oListEditPaperSourceTextHelp, kControlKindIcon, nullptr},
        {3504, oListEditPaperSourceChoiceHelp, kControlKindIcon, nullptr},
        {3505, oListEditHolePunchTextHelp, kControlKindIcon, nullptr},
        {3506, oListEditHolePunchChoiceHelp, kControlKindIcon, nullptr},
        {3507, oListEditUseTabPaperCheckHelp, kControlKindIcon, nullptr},
        {3508, oListEditUseTabPaperChoiceHelp, kControlKindIcon, nullptr},
        {3509, oListEditUseTextOnTabCheckHelp, kControlKindIcon, nullptr},
        {3510, oListEditStapleTextHelp, kControlKindIcon, nullptr},
        {3511, oListEditStapleChoiceHelp, kControlKindIcon, nullptr},
        {3512, oListEditFinishStaplingCheckHelp, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kOKButtonID, kCancelButtonID);
}

void ListEditDlg1M::CMInitialize(void* context) {
    mDialogData = static_cast<_PagewisePluginContextBlock*>(context);
    if (!mDialogData) return;
    MAX_DETAILCOUNT = static_cast<uint16_t>(mDialogData->maxDetailCount + 2);
    mDialogData->listEditCtlTable = mCTLtableRef;
    if (oListEditOKButton) mDialogData->okButtonString = cf::Value::string(oListEditOKButton->title);
    if (oListEditCancelButton) mDialogData->canselButtonString = cf::Value::string(oListEditCancelButton->title);
}

void ListEditDlg1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "Punch" && !oPunchWindow) oPunchWindow = window;
    if (kind == "Staple" && !oStapleWindow) oStapleWindow = window;
}

bool ListEditDlg1M::CMIsPlistConstraint() { return false; }

int32_t ListEditDlg1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (container == 1 || container == 2) ListEditSaveData(mDialogData, mCTLtableRef, settings, container);
    return 0;
}

int32_t ListEditDlg1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (container == 2) MyListEditBrowserLoadDataAllArgument(mDialogData, settings);
    return 0;
}

bool ListEditDlg1M::CMIsLoadPreference(PMPrintSettings) { return true; }
bool ListEditDlg1M::CMIsSavePreference(uint8_t*) { return true; }

int32_t ListEditDlg1M::numberOfRowsInTableView(pde::TableView*) {
    int64_t* count = mDialogData ? mDialogData->currentCount() : nullptr;
    return count ? static_cast<int32_t>(*count) : 0;
}

cf::Value ListEditDlg1M::tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column, int32_t row) {
    ListRows* rows = mDialogData ? mDialogData->currentRows() : nullptr;
    if (!rows || row < 0 || row >= numberOfRowsInTableView(nullptr)) return {};
    if (column == "page") return cf::Value::string((*rows)[static_cast<size_t>(row)].pageText);
    return {};
}
