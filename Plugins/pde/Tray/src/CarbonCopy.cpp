// The carbon-copy dialog, the paper type dialog and the carbon-copy PJL value.
#include "CarbonCopyDlg.h"
#include "PaperTypeDlg.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"

namespace {

constexpr int32_t kCopyTrayIds[] = {4101, 4102, 4103, 4104, 4105, 4106, 4110};
constexpr const char* kCopyTrayKeys[] = {"CarbonCopyTray1", "CarbonCopyTray2", "CarbonCopyTray3", "CarbonCopyTray4",
                                         "CarbonCopyTray5", "CarbonCopyTray6", "CarbonCopyTray7"};

// While the save box is off, the do-not-show-again box is off and greyed out.
constexpr ConstraintItem kSaveOffCondition[] = {
    {"CarbonCopySaveSettings", "UnChecked", 0, kCstOpEqual},
    {"", "", -1, kCstTerminator},
};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
constexpr ConstraintRule cstDefinitionCarbonCopy1M[] = {
    {kCstKindControl, 0, 1, kSaveOffCondition, 0, nullptr,
     {"CarbonCopyDoNotShowDialog", "UnChecked", 0, kCstOpSetValue},
     {"CarbonCopyDoNotShowDialog", "UnChecked", 0, kCstOpSetValue}, 1, kGrayOut},
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr},
};
constexpr ConstraintRule cstDefinitionPaperType2M[] = {
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr},
};

constexpr _SummaryKeyTable kSummaryCarbonCopy1M[] = {
    {4002, "CarbonCopy1M_Boby", 1},  {4201, "CarbonCopy1M_Order", 0}, {4101, "CarbonCopy1M_Tray1", 0},
    {4102, "CarbonCopy1M_Tray2", 0}, {4103, "CarbonCopy1M_Tray3", 0}, {4104, "CarbonCopy1M_Tray4", 0},
    {4105, "CarbonCopy1M_Tray5", 0}, {4106, "CarbonCopy1M_Tray6", 0}, {4110, "CarbonCopy1M_Tray7", 0},
    {0, nullptr, 0},
};

bool userFlag(ZRSession session, const char* key) {
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    return user && user->get(key).asBoolean().value_or(false);
}

}  // namespace

void CarbonCopyDlg1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {4001, oBobyLabelText, kControlKindStaticText, nullptr},
        {4002, oBobyEditText, kControlKindEditText, "CarbonCopyBoby"},
        {4003, oHintIcon, kControlKindIcon, nullptr},
        {4004, oHintText, kControlKindStaticText, "CarbonCopyHintMessage"},
        {4107, oTrayGroupTitle, kControlKindStaticText, nullptr},
        {4100, oTrayGroup, kControlKindGroupBox, nullptr},
        {4101, oTray1CheckBox, kControlKindCheckBox, "CarbonCopyTray1"},
        {4102, oTray2CheckBox, kControlKindCheckBox, "CarbonCopyTray2"},
        {4103, oTray3CheckBox, kControlKindCheckBox, "CarbonCopyTray3"},
        {4104, oTray4CheckBox, kControlKindCheckBox, "CarbonCopyTray4"},
        {4105, oTray5CheckBox, kControlKindCheckBox, "CarbonCopyTray5"},
        {4106, oTray6CheckBox, kControlKindCheckBox, "CarbonCopyTray6"},
        {4110, oTray7CheckBox, kControlKindCheckBox, "CarbonCopyTray7"},
        {4202, oOrderGroupTitle, kControlKindStaticText, nullptr},
        {4200, oOrderGroup, kControlKindGroupBox, nullptr},
        {4201, oOrderRadio, kControlKindRadioGroup, "CarbonCopyOrder"},
        {4300, oConfigGroup, kControlKindGroupBox, nullptr},
        {4301, oSaveConfigCheckBox, kControlKindCheckBox, "CarbonCopySaveSettings"},
        {4302, oSetDefaultIcon, kControlKindIcon, nullptr},
        {4303, oDoNotShowDialogCheckBox, kControlKindCheckBox, "CarbonCopyDoNotShowDialog"},
        {4504, oHelpButton, kControlKindRoundButton, nullptr},
        {4503, oResetButton, kControlKindPushButton, nullptr},
        {4502, oCancelButton, kControlKindPushButton, nullptr},
        {4501, oOKButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, 4501, 4502);
    PDEControlDataSetHiddenByTblID(mCTLtableRef, 4504, true);
}

void CarbonCopyDlg1M::CMInitialize(void* context) { mPluginContext = static_cast<_TrayPluginContextBlock*>(context); }

void CarbonCopyDlg1M::mSetCurrentTray() {
    ZRSession session = mPluginContext ? mPluginContext->ZRSession : nullptr;
    cf::Value tray = CoreJobTicketGetPpdAliasArgument("ZRInputSlot", session);
    PDEControlDataRef field = PDEControlDataGetByID(mCTLtableRef, 4002);
    if (field && !tray.isNull()) PDEControlDataSetStringValue(field, tray);
}

bool CarbonCopyDlg1M::mIsCarbonCopyTrayDeselectAll() {
    for (int32_t id : kCopyTrayIds) {
        PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, id);
        if (box && PDEControlDataGetIntValue(box, 1) == 1) return false;
    }
    return true;
}

void CarbonCopyDlg1M::CMWillShow() {
    mSetCurrentTray();
    if (PDEControlDataRef icon = PDEControlDataGetByID(mCTLtableRef, 4003))
        PDEControlDataSetIcon(icon, GetIconRefArgument("Hint", nullptr, nullptr, FourCharCode("ICNC")));
    if (PDEControlDataRef hint = PDEControlDataGetByID(mCTLtableRef, 4004))
        PDEControlDataSetStringValue(hint, SpLocalizedString(cf::Value::string("CarbonCopy1M_HintMessage")));
}

void CarbonCopyDlg1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    switch (controlID) {
    case 4501:
        if (mIsCarbonCopyTrayDeselectAll())
            SpShowAlertAndSetAppDelegate(cf::Value(), SpLocalizedString(cf::Value::string("CarbonCopy1M_AllTrayOffAlert")),
                                         cf::Value());
        else
            SpCloseWindow(true);
        break;
    case 4502:
        SpCloseWindow(false);
        break;
    case 4503:
        SpSetDefault();
        mSetCurrentTray();
        break;
    default:
        break;
    }
}

// The paper source line shows the job's source, not the field's stored text.
void CarbonCopyDlg1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray*, cf::MutableArray* values, bool) {
    if (row.controlID != 4002 || !values || values->count() == 0) return;
    cf::Value tray = CoreJobTicketGetPpdAliasArgument("ZRInputSlot", mPluginContext ? mPluginContext->ZRSession : nullptr);
    if (tray.isNull()) return;
    values->set(values->count() - 1, tray);
}

bool CarbonCopyDlg1M::CMIsSavePreference(uint8_t*) {
    PDEControlDataRef box = PDEControlDataGetByID(mCTLtableRef, 4301);
    return box && PDEControlDataGetIntValue(box, 0) == 1;
}

bool CarbonCopyDlg1M::CMIsLoadPreference(PMPrintSettings) {
    return userFlag(mPluginContext ? mPluginContext->ZRSession : nullptr, "CarbonCopySaveSettings");
}

void CarbonCopyDlg1M::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = 4301;
    if (dontShowControlID) *dontShowControlID = 4303;
}

int32_t CarbonCopyDlg1M::CMSaveValues(PMPrintSettings, int32_t) { return 0; }
int32_t CarbonCopyDlg1M::CMLoadValues(PMPrintSettings, int32_t, bool) { return 0; }
const ConstraintRule* CarbonCopyDlg1M::CMCstTableSOLID() { return cstDefinitionCarbonCopy1M; }
const _SummaryKeyTable* CarbonCopyDlg1M::CMSummaryTable() { return kSummaryCarbonCopy1M; }

// ---------------------------------------------------------------------------

void PaperTypeDlg2M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {3003, oPopPaperType, kControlKindPopupButton, "MediaType"},
        {3005, oPopColor, kControlKindPopupButton, "ZRMediaColor"},
        {3006, oBtnPrePunched, kControlKindCheckBox, "Prepunched"},
        {3008, oPopWeight, kControlKindPopupButton, "ZRMediaWeight"},
        {3001, oTxtTitle, kControlKindStaticText, nullptr},
        {3002, oTxtPaperTypeTitle, kControlKindStaticText, nullptr},
        {3004, oTxtColorTitle, kControlKindStaticText, nullptr},
        {3007, oTxtWeightTitle, kControlKindStaticText, nullptr},
        {3101, oBtnOK, kControlKindPushButton, nullptr},
        {3102, oBtnCancel, kControlKindPushButton, nullptr},
        {3103, oBtnDefault, kControlKindPushButton, nullptr},
        {3104, oBtnHelp, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    PDEControlTableRef ref = SpInitControls(table, 3101, 3102);
    PDEControlDataSetHiddenByTblID(ref, 3104, true);
    // The pictures are not part of the table; they stay out of sight.
    for (pde::Control* picture : {oImgPaperType.get(), oImgPaperTypeTitle.get(), oImgColor.get(), oImgColorTitle.get(),
                                  oImgWeight.get(), oImgWeightTitle.get()})
        if (picture) picture->hidden = true;
}

void PaperTypeDlg2M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == 3101) SpCloseWindow(true);
    if (controlID == 3102) SpCloseWindow(false);
}

bool PaperTypeDlg2M::CMIsPlistConstraint() { return false; }
const ConstraintRule* PaperTypeDlg2M::CMCstTableSOLID() { return cstDefinitionPaperType2M; }

// ---------------------------------------------------------------------------
// The carbon-copy PJL value

int IsCarbonCopySetArgument(ZRSession session) {
    cf::Value set;
    return PDECustomGetJobTicketPPDDict(session, "CarbonCopySet", &set) == 0 && set.asString() &&
                   *set.asString() == "True"
               ? 1
               : 0;
}

int TrayPpdToPjlArgument(const std::string& key, const cf::Value& value, cf::Value* result, ZRSession session) {
    const std::string* choice = value.asString();
    if (!choice || !result) return 0;
    cf::Value entry = MyEntryPListCreateCustomDictionaryArgument(PDECoreGetPPDProductNameArgument(session), session);
    cf::Value table = entry.get("PjlArgument");
    cf::Value values = table.is(cf::Type::Dictionary) ? table.get(key) : cf::Value();
    cf::Value text = values.is(cf::Type::Dictionary) ? values.get(*choice) : cf::Value();
    if (!text.is(cf::Type::String)) return 0;
    *result = text;
    return 1;
}

int SetCarbonCopyPpdToPjlArgument(ZRSession session) {
    PMPrintSettings settings = PDECoreGetPrintSettingZRDictionary(session);
    if (!settings) return 0;
    std::string text;
    for (const char* key : kCopyTrayKeys) {
        cf::Value value, pjl;
        if (!ZRDictionaryGetValueIfPresent(settings, key, &value)) continue;
        if (!TrayPpdToPjlArgument(key, value, &pjl, session) || pjl.asString()->empty()) continue;
        if (!text.empty()) text += ",";
        text += *pjl.asString();
    }
    if (text.empty()) {
        ZRDictionaryRemoveValue(settings, "CarbonCopyTrayPJL");  // no stale trays from an earlier job
        return -1;
    }
    ZRDictionarySetValue(settings, "CarbonCopyTrayPJL", cf::Value::string(text));
    return 0;
}
