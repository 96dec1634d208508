// Variant 2M of the per-tray dialog: paper type, colour, pre-punched and weight.
#include "TrayListDlg.h"

namespace {
constexpr ConstraintRule cstDefinitionTrayList2M[] = {
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr},
};
}  // namespace

std::vector<TrOption TrListItem::*> TrayListDlg2M::editedOptions() const {
    return {&TrListItem::optMediaType, &TrListItem::optMediaColor, &TrListItem::optMediaHole,
            &TrListItem::optMediaWeight};
}

void TrayListDlg2M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {3000, oMainList.get(), kControlKindDataBrowser, nullptr},
        {3001, oTrayTitle, kControlKindStaticText, nullptr},
        {3002, oTrayGroup, kControlKindGroupBox, nullptr},
        {3011, oPaperTypeTitle, kControlKindStaticText, nullptr},
        {3012, oPaperTypePopup, kControlKindPopupButton, "MediaType"},
        {3014, oColorPopup, kControlKindPopupButton, "ZRMediaColor"},
        {3015, oPrePunchedCBox, kControlKindCheckBox, "Prepunched"},
        {3017, oWeightPopup, kControlKindPopupButton, "ZRMediaWeight"},
        {3003, oGatherInfoButton, kControlKindPushButton, nullptr},
        {3004, oSaveSettingCBox, kControlKindCheckBox, "TrayListSaveConfig"},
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
    PDEControlDataSetHiddenByTblID(mCTLtableRef, 3511, true);
    PDEControlDataSetHiddenByTblID(mCTLtableRef, 3512, true);
    for (pde::Control* icon : {oPrePunchedCBoxIcon.get(), oColorTitleIcon.get(), oColorPopupIcon.get(),
                               oWeightTitleIcon.get(), oWeightPopupIcon.get()})
        if (icon) icon->hidden = true;
    if (PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, 3004))
        mDefSaveSettingCheckBox = PDEControlDataDefValue(box);
}

void TrayListDlg2M::showTrayInControls(int64_t index) {
    TrayListDlg1M::showTrayInControls(index);
    const std::pair<int32_t, uint32_t> controls[] = {{3014, kTrPropColor}, {3015, kTrPropPunch}, {3017, kTrPropWeight}};
    for (const auto& [id, code] : controls)
        if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, id))
            PDEControlDataSetIntValue(d, TrUtilGetTrayIndex(mTrayContext, index, code), 0);
}

void TrayListDlg2M::CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) {
    switch (controlID) {
    case 3000:
        break;  // the selection's own notice follows the tray; the update pass runs
    case 3012:
        takeChoice(3012, kTrPropType);
        if (outDoUpdate) *outDoUpdate = false;
        break;
    case 3014:
        takeChoice(3014, kTrPropColor);
        break;
    case 3015:
        takeChoice(3015, kTrPropPunch);
        break;
    case 3017:
        takeChoice(3017, kTrPropWeight);
        break;
    default:
        TrayListDlg1M::CMActEvent(sender, controlID, outDoUpdate);
        break;
    }
}

// Its 3014 is the colour pop-up; the variant has no hint controls.
void TrayListDlg2M::CMSetHintInfo(pde::Control**, pde::Control**) {}

const ConstraintRule* TrayListDlg2M::CMCstTableSOLID() { return cstDefinitionTrayList2M; }

cf::Value TrayListDlg2M::tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                            int32_t row) {
    if (table != oMainList.get()) return {};
    int64_t tray = getIndexByRow(row);
    const std::pair<const char*, uint32_t> columns[] = {
        {"name", kTrPropName}, {"type", kTrPropType}, {"colr", kTrPropColor}, {"pnch", kTrPropPunch}, {"wght", kTrPropWeight}};
    for (const auto& [id, code] : columns)
        if (column == id) return TrUtilGetTrayAlias(session(), mTrayContext, tray, code);
    return cf::Value::string("-");
}
