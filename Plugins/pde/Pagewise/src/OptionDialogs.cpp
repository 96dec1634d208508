// The punch and staple options of the list being edited.
#include "Pagewise.h"
#include "pde/DialogButtons.h"

namespace {

// What one of the two dialogs edits.
struct ListOption {
    int32_t choiceID, offID, okID, cancelID;
    std::string _ListMainTable::*listField;
    std::string _PagewisePluginContextBlock::*editField;
};
constexpr ListOption kPunch{5001, 5005, 5010, 5011, &_ListMainTable::punchOption,
                            &_PagewisePluginContextBlock::listEditPunchOptionKey};
constexpr ListOption kStaple{4001, 4005, 4010, 4011, &_ListMainTable::stapleOption,
                             &_PagewisePluginContextBlock::listEditStapleOptionKey};

_ListMainTable* listRow(_PagewisePluginContextBlock* context) {
    if (!context || context->listEditDialogListIndex < 0 || context->listEditDialogListIndex >= kPagewiseMaxLists)
        return nullptr;
    return &context->mainDialogListNameTable[static_cast<size_t>(context->listEditDialogListIndex)];
}

void showOption(const ListOption& o, _PagewisePluginContextBlock* context, PDEControlTableRef table) {
    _ListMainTable* row = listRow(context);
    std::string current = row && !(row->*o.listField).empty() ? row->*o.listField
                                                              : context ? context->*o.editField : std::string();
    PDEControlDataRef choice = PDEControlDataGetByID(table, o.choiceID);
    if (!current.empty() && PDEControlDataSetPPDValueString(choice, cf::Value::string(current)) == 0)
        PDEControlDataUpdateSetting(choice);
}

// OK keeps the chosen option for the list; both buttons close.
void actOption(const ListOption& o, ZRSubWindow* dialog, _PagewisePluginContextBlock* context,
               PDEControlTableRef table, int32_t controlID) {
    auto keepChoice = [&] {
        if (!context) return true;
        std::string chosen =
            PagewiseText(PDEControlDataGetPPDValueString(context->ZRSession, PDEControlDataGetByID(table, o.choiceID), 0));
        if (!chosen.empty()) {
            context->*o.editField = chosen;
            if (_ListMainTable* row = listRow(context)) row->*o.listField = chosen;
        }
        return true;
    };
    pde::ActOnDialogButton(*dialog, controlID, {o.okID, o.cancelID}, keepChoice);
}

}  // namespace

void PunchDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {5001, oPunchHolePunchChoiceList, kControlKindPopupButton, "PP-PunchOption"},
        {5005, oPunchHolePunchOffCheckBox, kControlKindCheckBox, "PP-PunchOptOff"},
        {5010, oPunchOKButton, kControlKindPushButton, nullptr},
        {5011, oPunchCancelButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kPunch.okID, kPunch.cancelID);
}
void PunchDlg1M::CMInitialize(void* context) { mDialogData = static_cast<_PagewisePluginContextBlock*>(context); }
void PunchDlg1M::CMWillShow() { showOption(kPunch, mDialogData, mCTLtableRef); }
void PunchDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    actOption(kPunch, this, mDialogData, mCTLtableRef, controlID);
}

void StapleDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {4001, oStapleStapleChoiceList, kControlKindPopupButton, "PP-StapleOption"},
        {4005, oStapleStapleOffCheckBox, kControlKindCheckBox, "PP-StapleOptOff"},
        {4010, oStapleOKButton, kControlKindPushButton, nullptr},
        {4011, oStapleCancelButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kStaple.okID, kStaple.cancelID);
}
void StapleDlg1M::CMInitialize(void* context) { mDialogData = static_cast<_PagewisePluginContextBlock*>(context); }
void StapleDlg1M::CMWillShow() { showOption(kStaple, mDialogData, mCTLtableRef); }
void StapleDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    actOption(kStaple, this, mDialogData, mCTLtableRef, controlID);
}
