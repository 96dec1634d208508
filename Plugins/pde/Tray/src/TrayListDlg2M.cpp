// Variant 2M of the per-tray dialog: paper type, colour, pre-punched and weight.
#include "TrayListDlg.h"

namespace {
// Extends the 1M dialog from one option per tray to four. A choice goes through takeChoice into
// the model, and the shared 1M code calls back into editedOptions and showTrayInControls, so its
// backup, Cancel, Reset and device read cover all four options without code of their own here. An
// option therefore has to appear in the control table, the event switch, editedOptions,
// showTrayInControls and the list columns together.
constexpr ConstraintRule cstDefinitionTrayList2M[] = {
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr},
};
}  // namespace

// One entry for each option that CMActEvent can change; an option missing here would keep its new
// value after Cancel. In a backup row, 0 is the type, 1 the colour, 2 the punching and 3 the
// weight.
std::vector<TrOption TrListItem::*> TrayListDlg2M::editedOptions() const {
    return {&TrListItem::optMediaType, &TrListItem::optMediaColor, &TrListItem::optMediaHole,
            &TrListItem::optMediaWeight};
}

void TrayListDlg2M::CMMakeCTLtable() {
    // There are no hint rows, because ID 3014 belongs to the colour pop-up in this variant.
    const ControlTableEntry table[] = {
        {kTrayListMainListID, oMainList.get(), kControlKindDataBrowser, nullptr},
        {kTrayListTrayTitleID, oTrayTitle, kControlKindStaticText, nullptr},
        {kTrayListTrayGroupID, oTrayGroup, kControlKindGroupBox, nullptr},
        {kTrayListPaperTypeTitleID, oPaperTypeTitle, kControlKindStaticText, nullptr},
        {kTrayListPaperTypePopupID, oPaperTypePopup, kControlKindPopupButton, "MediaType"},
        {kTrayListColorPopupID, oColorPopup, kControlKindPopupButton, "ZRMediaColor"},
        {kTrayListPrePunchedCBoxID, oPrePunchedCBox, kControlKindCheckBox, "Prepunched"},
        {kTrayListWeightPopupID, oWeightPopup, kControlKindPopupButton, "ZRMediaWeight"},
        {kTrayListGatherInfoButtonID, oGatherInfoButton, kControlKindPushButton, nullptr},
        {kTrayListSaveSettingCBoxID, oSaveSettingCBox, kControlKindCheckBox, "TrayListSaveConfig"},
        {kTrayListOKButtonID, oOKButton, kControlKindPushButton, nullptr},
        {kTrayListCancelButtonID, oCancelButton, kControlKindPushButton, nullptr},
        {kTrayListResetButtonID, oResetButton, kControlKindPushButton, nullptr},
        {kTrayListHelpButtonID, oHelpButton, kControlKindPushButton, nullptr},
        {kTrayListPaperTypeTitleIconID, oPaperTypeTitleIcon, kControlKindIcon, nullptr},
        {kTrayListPaperTypePopupIconID, oPaperTypePopupIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kTrayListOKButtonID, kTrayListCancelButtonID);
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kTrayListHelpButtonID, true);
    // The two paper-type icons have rows in the table, so they are hidden by ID.
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kTrayListPaperTypeTitleIconID, true);
    PDEControlDataSetHiddenByTblID(mCTLtableRef, kTrayListPaperTypePopupIconID, true);
    // These five have no row and are hidden through their outlets, each of which may be empty.
    for (pde::Control* icon : {oPrePunchedCBoxIcon.get(), oColorTitleIcon.get(), oColorPopupIcon.get(),
                               oWeightTitleIcon.get(), oWeightPopupIcon.get()})
        if (icon) icon->hidden = true;
    if (PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, kTrayListSaveSettingCBoxID))
        mDefSaveSettingCheckBox = PDEControlDataDefValue(box);
}

// The base call fills the paper type; the loop adds the other three. The check box and the pop-ups
// both take the number that TrUtilGetTrayIndex gives, and a control that is not found is skipped.
void TrayListDlg2M::showTrayInControls(int64_t index) {
    TrayListDlg1M::showTrayInControls(index);
    const std::pair<int32_t, uint32_t> controls[] = {
        {kTrayListColorPopupID, kTrPropColor}, {kTrayListPrePunchedCBoxID, kTrPropPunch}, {kTrayListWeightPopupID, kTrPropWeight}};
    for (const auto& [id, code] : controls)
        if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id))
            PDEControlDataSetIntValue(d, TrUtilGetTrayIndex(mTrayContext, index, code), 0);
}

void TrayListDlg2M::CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) {
    switch (controlID) {
    case kTrayListMainListID:
        break;  // the selection's own notice follows the tray; the update pass runs
    case kTrayListPaperTypePopupID:
        takeChoice(kTrayListPaperTypePopupID, kTrPropType);
        if (outDoUpdate) *outDoUpdate = false;
        break;
    // outDoUpdate is left as the caller set it, here and for the box and the weight.
    case kTrayListColorPopupID:
        takeChoice(kTrayListColorPopupID, kTrPropColor);
        break;
    case kTrayListPrePunchedCBoxID:
        takeChoice(kTrayListPrePunchedCBoxID, kTrPropPunch);
        break;
    case kTrayListWeightPopupID:
        takeChoice(kTrayListWeightPopupID, kTrPropWeight);
        break;
    // OK, Cancel, Reset and the device read end up in the 1M code.
    default:
        TrayListDlg1M::CMActEvent(sender, controlID, outDoUpdate);
        break;
    }
}

// The hint icon's ID is the colour pop-up here; the variant has no hint controls.
void TrayListDlg2M::CMSetHintInfo(pde::Control**, pde::Control**) {}

const ConstraintRule* TrayListDlg2M::CMCstTableSOLID() { return cstDefinitionTrayList2M; }

cf::Value TrayListDlg2M::tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                            int32_t row) {
    if (table != oMainList.get()) return {};
    // Rows skip disabled trays, so the model index can be larger than row + 1: with tray 2
    // disabled, row 1 is tray 3.
    int64_t tray = getIndexByRow(row);
    const std::pair<const char*, uint32_t> columns[] = {
        {"name", kTrPropName}, {"type", kTrPropType}, {"colr", kTrPropColor}, {"pnch", kTrPropPunch}, {"wght", kTrPropWeight}};
    // The column's text is compared with each entry in turn, so "pnch" passes three entries and
    // gives the tray's punching.
    for (const auto& [id, code] : columns)
        if (column == id) return TrUtilGetTrayAlias(session(), mTrayContext, tray, code);
    // A column that is not in the table shows a dash.
    return cf::Value::string("-");
}
