// Variant 3M of the per-tray dialog: paper type and custom paper size.
#include "TrayListDlg.h"

namespace {
constexpr ConstraintRule cstDefinitionTrayList3M[] = {
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr},
};
}  // namespace

std::vector<TrOption TrListItem::*> TrayListDlg3M::editedOptions() const {
    return {&TrListItem::optMediaType, &TrListItem::optCustomPSize};
}

void TrayListDlg3M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {3000, oMainList.get(), kControlKindDataBrowser, nullptr},
        {3001, oTrayTitle, kControlKindStaticText, nullptr},
        {3002, oTrayGroup, kControlKindGroupBox, nullptr},
        {3011, oPaperTypeTitle, kControlKindStaticText, nullptr},
        {3012, oPaperTypePopup, kControlKindPopupButton, "MediaType"},
        {3518, oCustomPaperSizeTitle, kControlKindStaticText, nullptr},
        {3519, oCustomPaperSizePopup, kControlKindPopupButton, "CustomPaperSize"},
        {3003, oGatherInfoButton, kControlKindPushButton, nullptr},
        {3004, oSaveSettingCBox, kControlKindCheckBox, "TrayListSaveConfig"},
        {3013, oHintText, kControlKindStaticText, nullptr},
        {3014, oHintIcon, kControlKindIcon, nullptr},
        {3101, oOKButton, kControlKindPushButton, nullptr},
        {3102, oCancelButton, kControlKindPushButton, nullptr},
        {3103, oResetButton, kControlKindPushButton, nullptr},
        {3104, oHelpButton, kControlKindPushButton, nullptr},
        {3511, oPaperTypeTitleIcon, kControlKindIcon, nullptr},
        {3512, oPaperTypePopupIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, 3101, 3102);
    PDEControlDataSetHiddenByTblID(mCTLtableRef, 3104, true);
    if (PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, 3004))
        mDefSaveSettingCheckBox = PDEControlDataDefValue(box);
}

void TrayListDlg3M::showTrayInControls(int64_t index) {
    TrayListDlg1M::showTrayInControls(index);
    if (PDEControlDataRef size = PDEControlDataGetByID(mCTLtableRef, 3519))
        PDEControlDataSetIntValue(size, TrUtilGetTrayIndex(mTrayContext, index, kTrPropCustomSize), 0);
}

void TrayListDlg3M::CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) {
    if (controlID == 3519) {
        takeChoice(3519, kTrPropCustomSize);
        return;
    }
    TrayListDlg1M::CMActEvent(sender, controlID, outDoUpdate);
}

const ConstraintRule* TrayListDlg3M::CMCstTableSOLID() { return cstDefinitionTrayList3M; }

cf::Value TrayListDlg3M::tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                            int32_t row) {
    if (table == oMainList.get() && column == "cpsz")
        return TrUtilGetTrayAlias(session(), mTrayContext, getIndexByRow(row), kTrPropCustomSize);
    return TrayListDlg1M::tableViewObjectValueForTableColumn(table, column, row);
}
