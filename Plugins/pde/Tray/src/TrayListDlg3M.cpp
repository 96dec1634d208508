// Variant 3M of the per-tray dialog: paper type and custom paper size.
#include "TrayListDlg.h"

namespace {
// The table holds its end row alone, so this variant brings no constraint rules of its own. A new
// rule belongs before that row.
constexpr ConstraintRule cstDefinitionTrayList3M[] = {
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr},
};
}  // namespace

// The two members match the two popups of the control table that carry a PPD key, MediaType and
// CustomPaperSize. As member pointers they fit whichever tray item the caller applies them to.
std::vector<TrOption TrListItem::*> TrayListDlg3M::editedOptions() const {
    return {&TrListItem::optMediaType, &TrListItem::optCustomPSize};
}

void TrayListDlg3M::CMMakeCTLtable() {
    // The row with ID 0 closes the list: SpInitControls is given no count, so a new control must
    // be added above it. Three rows also name a key: the two popups and the save check box.
    const ControlTableEntry table[] = {
        {kTrayListMainListID, oMainList.get(), kControlKindDataBrowser, nullptr},
        {kTrayListTrayTitleID, oTrayTitle, kControlKindStaticText, nullptr},
        {kTrayListTrayGroupID, oTrayGroup, kControlKindGroupBox, nullptr},
        {kTrayListPaperTypeTitleID, oPaperTypeTitle, kControlKindStaticText, nullptr},
        {kTrayListPaperTypePopupID, oPaperTypePopup, kControlKindPopupButton, "MediaType"},
        {kTrayListCustomPaperSizeTitleID, oCustomPaperSizeTitle, kControlKindStaticText, nullptr},
        {kTrayListCustomPaperSizePopupID, oCustomPaperSizePopup, kControlKindPopupButton, "CustomPaperSize"},
        {kTrayListGatherInfoButtonID, oGatherInfoButton, kControlKindPushButton, nullptr},
        {kTrayListSaveSettingCBoxID, oSaveSettingCBox, kControlKindCheckBox, "TrayListSaveConfig"},
        {kTrayListHintTextID, oHintText, kControlKindStaticText, nullptr},
        {kTrayListHintIconID, oHintIcon, kControlKindIcon, nullptr},
        {kTrayListOKButtonID, oOKButton, kControlKindPushButton, nullptr},
        {kTrayListCancelButtonID, oCancelButton, kControlKindPushButton, nullptr},
        {kTrayListResetButtonID, oResetButton, kControlKindPushButton, nullptr},
        {kTrayListHelpButtonID, oHelpButton, kControlKindPushButton, nullptr},
        {kTrayListPaperTypeTitleIconID, oPaperTypeTitleIcon, kControlKindIcon, nullptr},
        {kTrayListPaperTypePopupIconID, oPaperTypePopupIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kTrayListOKButtonID, kTrayListCancelButtonID);
    // Hiding goes through the table reference, so it has to follow SpInitControls. The help button
    // stays in the table and keeps its ID.
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kTrayListHelpButtonID, true);
    // If the lookup finds no check box, mDefSaveSettingCheckBox keeps the value it had.
    if (PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, kTrayListSaveSettingCBoxID))
        mDefSaveSettingCheckBox = PDEControlDataDefValue(box);
}

void TrayListDlg3M::showTrayInControls(int64_t index) {
    // The base class fills its controls first, and the custom size is then added for the same
    // tray.
    TrayListDlg1M::showTrayInControls(index);
    // The popup gets the position of the tray's key among the PPD choices, or -1 when the tray
    // index is out of range.
    if (PDEControlDataRef size = PDEControlDataGetByID(mCTLtableRef, kTrayListCustomPaperSizePopupID))
        PDEControlDataSetIntValue(size, TrUtilGetTrayIndex(mTrayContext, index, kTrPropCustomSize), 0);
}

void TrayListDlg3M::CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) {
    // This popup is handled here completely: the base class doesn't see the event, and outDoUpdate
    // is left untouched.
    if (controlID == kTrayListCustomPaperSizePopupID) {
        takeChoice(kTrayListCustomPaperSizePopupID, kTrPropCustomSize);
        return;
    }
    TrayListDlg1M::CMActEvent(sender, controlID, outDoUpdate);
}

const ConstraintRule* TrayListDlg3M::CMCstTableSOLID() { return cstDefinitionTrayList3M; }

cf::Value TrayListDlg3M::tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                            int32_t row) {
    // The custom size column belongs to this variant. The table row is turned into a tray index by
    // getIndexByRow first, since the model is addressed by tray and not by row.
    if (table == oMainList.get() && column == "cpsz")
        return TrUtilGetTrayAlias(session(), mTrayContext, getIndexByRow(row), kTrPropCustomSize);
    return TrayListDlg1M::tableViewObjectValueForTableColumn(table, column, row);
}
