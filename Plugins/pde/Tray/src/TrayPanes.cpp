#include <strings.h>

#include "TrayPane.h"
#include "CarbonCopyDlg.h"
#include "TrayListDlg.h"
#include "pde/JobConstraints.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

namespace {

constexpr int32_t kIds1001[] = {1001};
constexpr int32_t kIds1003[] = {1003};
constexpr int32_t kIds1011[] = {1011};
constexpr int32_t kIds1013[] = {1013};
constexpr int32_t kIds1016[] = {1016};
constexpr int32_t kIds4001[] = {4001};
constexpr int32_t kIds4003[] = {4003};
constexpr int32_t kIds4200[] = {4200, 4202};
constexpr int32_t kIds4100[] = {4100};
constexpr _ST_RELATED_ID kRel1001{1, kIds1001};
constexpr _ST_RELATED_ID kRel1003{1, kIds1003};
constexpr _ST_RELATED_ID kRel1011{1, kIds1011};
constexpr _ST_RELATED_ID kRel1013{1, kIds1013};
constexpr _ST_RELATED_ID kRel1016{1, kIds1016};
constexpr _ST_RELATED_ID kRel4001{1, kIds4001};
constexpr _ST_RELATED_ID kRel4003{1, kIds4003};
constexpr _ST_RELATED_ID kRel4200{2, kIds4200};
constexpr _ST_RELATED_ID kRel4100{1, kIds4100};

// Covers the carbon-copy dialog's controls too.
constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTableTrayMain1M[] = {
    {"ZRInputSlot", 1002, &kRel1001},
    {"MediaType", 1004, &kRel1003},
    {"OutputBin", 1012, &kRel1011},
    {"OutputFaceup", 1014, &kRel1013},
    {"CarbonCopySet", 1015, &kRel1016},
    {"SupportPageSize", 1100, nullptr},
    {"MediaType", 3012, nullptr},
    {"CarbonCopyBoby", 4002, &kRel4001},
    {"CarbonCopyHintMessage", 4004, &kRel4003},
    {"CarbonCopyOrder", 4201, &kRel4200},
    {"CarbonCopyTray1", 4101, &kRel4100},
    {"CarbonCopyTray2", 4102, &kRel4100},
    {"CarbonCopyTray3", 4103, &kRel4100},
    {"CarbonCopyTray4", 4104, &kRel4100},
    {"CarbonCopyTray5", 4105, &kRel4100},
    {"CarbonCopyTray6", 4106, &kRel4100},
    {"CarbonCopyTray7", 4110, &kRel4100},
    {"CarbonCopySaveSettings", 4301, nullptr},
    {"CarbonCopyDoNotShowDialog", 4303, nullptr},
    {"", 0, nullptr},
};

constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTableTrayMain2M[] = {
    {"ZRInputSlot", 1002, &kRel1001}, {"ZRMediaTypeButton", 1003, nullptr}, {"OutputBin", 1012, &kRel1011},
    {"OutputFaceup", 1014, &kRel1013}, {"PileMode", 1015, nullptr},          {"Tandem", 1016, nullptr},
    {"", 0, nullptr},
};

constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTableTrayMain1P[] = {
    {"ZRInputSlot", 1002, &kRel1001}, {"MediaType", 1004, &kRel1003}, {"PrintBackside", 1005, nullptr},
    {"TrayChain", 1006, nullptr},     {"OutputBin", 1012, &kRel1011}, {"OutputFaceup", 1014, &kRel1013},
    {"", 0, nullptr},
};

constexpr _SummaryKeyTable kSummaryTrayMain1M[] = {
    {1002, "InputSlot", 1}, {1012, "OutputBin", 0}, {1014, "OutputFaceup", 0}, {1015, "CarbonCopy", 1}, {0, nullptr, 0},
};
constexpr _SummaryKeyTable kSummaryTrayMain2M[] = {
    {1002, "InputSlot", 0}, {1012, "OutputBin", 0}, {1014, "OutputFaceup", 0},
    {1015, "PileMode", 0},  {1016, "Tandem", 0},    {0, nullptr, 0},
};
constexpr _SummaryKeyTable kSummaryTrayMain1P[] = {
    {1002, "InputSlot", 0}, {1004, "MediaType", 0}, {1005, "PrintBackside", 0}, {1006, "TrayChain", 0},
    {0, nullptr, 0},
};

constexpr ConstraintRule kEndRule{kCstKindEnd, 0, 0, nullptr, 0, nullptr, {}, {}, 0, nullptr};
constexpr ConstraintRule cstDefinitionTrayMain1M[] = {kEndRule};
constexpr ConstraintRule cstDefinitionTrayMain1P[] = {kEndRule};

// A tray or the manual feed as the paper source puts the media-type button at its first position, greyed.
constexpr ConstraintItem kTrayMain2MConditions[] = {
    {"ZRInputSlot", "Tray1", 2, kCstOpEqual}, {"ZRInputSlot", "Tray2", 3, kCstOpEqual},
    {"ZRInputSlot", "Tray3", 4, kCstOpEqual}, {"ZRInputSlot", "Tray4", 5, kCstOpEqual},
    {"ZRInputSlot", "Tray5", 6, kCstOpEqual}, {"ZRInputSlot", "Manual", 7, kCstOpEqual},
    {"", "", -1, kCstTerminator},
};
constexpr int32_t kTrayMain2MTokens[] = {0, 1, kCstTokenOr, 2, kCstTokenOr, 3, kCstTokenOr,
                                         4, kCstTokenOr, 5, kCstTokenOr, kCstTerminator};
constexpr ConstraintAction kGrayOut[] = {{kCstActionGrayOut, 0}};
constexpr ConstraintRule cstDefinitionTrayMain2M[] = {
    {kCstKindControl, 0, 6, kTrayMain2MConditions, 12, kTrayMain2MTokens,
     {"ZRMediaTypeButton", "", 0, kCstOpSetValue}, {"ZRMediaTypeButton", "", 0, kCstOpSetValue}, 1, kGrayOut},
    kEndRule,
};

constexpr int32_t rowCount(const _KEYTABLE_UICST_PPD* table) {
    int32_t n = 1;
    while (table[n - 1].controlID != 0) ++n;
    return n;
}

bool equalsIgnoringCase(const cf::Value& v, const char* text) {
    const std::string* s = v.asString();
    return s && strcasecmp(s->c_str(), text) == 0;
}

bool isAuto(const cf::Value& key) { return key.asString() && *key.asString() == "Auto"; }

struct SummaryProperty {
    const char* label;
    uint32_t code;
};
constexpr SummaryProperty kTraySummary[] = {
    {"MediaType", kTrPropType}, {"MediaColor", kTrPropColor}, {"Prepunched", kTrPropPunch}, {"MediaWeight", kTrPropWeight},
};

}  // namespace

// ---------------------------------------------------------------------------
// Shared by the panes

void TrayMain::CMInitialize(void* context) {
    mPluginContext = static_cast<_TrayPluginContextBlock*>(context);
    mTrayContext = mPluginContext ? &mPluginContext->trayContext : nullptr;
}

void TrayMain::CMShouldHideConstraints() {
    bool hit = false;
    UpdateConstraintsPPDArgument(mCTLtableRef, session(), "MediaType", "OHPInterleave", 1, &hit);
    if (!hit) return;
    bool ignored = false;
    UpdateConstraintsPPDArgument(mCTLtableRef, session(), "OHPInterleave", "OHPInterOption", 0, &ignored);
    UpdateConstraintsPPDArgument(mCTLtableRef, session(), "OHPInterleave", "OHPOpTray", 0, &ignored);
}

void TrayMain::appendTraySummary(cf::MutableArray* labels, cf::MutableArray* values) {
    if (!labels || !values || !mTrayContext) return;
    int64_t current = TrUtilGetCurrentIndex(mTrayContext);
    for (const SummaryProperty& line : kTraySummary) {
        cf::Value label = SpLocalizedString(cf::Value::string(line.label));
        cf::Value alias = TrUtilGetTrayAlias(session(), mTrayContext, current, line.code);
        if (label.isNull() || alias.isNull()) continue;
        labels->append(label);
        values->append(alias);
    }
}

void TrayMain::loadTrayModel(PMPrintSettings settings, int32_t container, bool couldBePreset) {
    if (!mTrayContext) return;
    if (couldBePreset && !ZRDictionaryContainsKey(settings, "IsPresetCustom")) TrUtilResetContext(mTrayContext, true);
    TrUtilLoadContext(mTrayContext, settings, container, session());
}

// ---------------------------------------------------------------------------
// The paper pane

void TrayMain1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {1001, oInputSlotTitle, kControlKindStaticText, nullptr},
        {1002, oInputSlotMenu, kControlKindPopupButton, "ZRInputSlot"},
        {1003, oMediaTypeTitle, kControlKindStaticText, nullptr},
        {1004, oMediaTypeMenu, kControlKindPopupButton, "MediaType"},
        {1005, oEachTraySetButton, kControlKindPushButton, nullptr},
        {1010, oAreaSeparator, kControlKindSeparator, "AreaSeparator"},
        {1011, oOutputBinTitle, kControlKindStaticText, nullptr},
        {1012, oOutputBinMenu, kControlKindPopupButton, "OutputBin"},
        {1013, oOutFaceupTitle, kControlKindStaticText, nullptr},
        {1014, oOutFaceupMenu, kControlKindPopupButton, "OutputFaceup"},
        {1015, oCarbonCopyCheckBox, kControlKindCheckBox, "CarbonCopySet"},
        {1016, oCarbonCopySetButton, kControlKindPushButton, nullptr},
        {1501, oInputSlotTitleIcon, kControlKindIcon, nullptr},
        {1502, oInputSlotMenuIcon, kControlKindIcon, nullptr},
        {1503, oMediaTypeTitleIcon, kControlKindIcon, nullptr},
        {1504, oMediaTypeMenuIcon, kControlKindIcon, nullptr},
        {1511, oOutputBinTitleIcon, kControlKindIcon, nullptr},
        {1512, oOutputBinMenuIcon, kControlKindIcon, nullptr},
        {1513, oOutFaceupTitleIcon, kControlKindIcon, nullptr},
        {1514, oOutFaceupMenuIcon, kControlKindIcon, nullptr},
        {1100, oSupportPSizePopupList, kControlKindPopupButton, "SupportPageSize"},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

void TrayMain1M::CMInitialize(void* context) {
    TrayMain::CMInitialize(context);
    mSimplifiedPaperType = 0;
}

cf::Value TrayMain1M::CMPanelName_UnLocalizedKey() { return cf::Value::string("Tray1M_Title"); }

void TrayMain1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "TrayList" && !oPaperSetWindow) oPaperSetWindow = window;
    if (kind == "CarbonCopy" && !oCarbonCopyWindow) oCarbonCopyWindow = window;
}

const _KEYTABLE_UICST_PPD* TrayMain1M::CMPPDKeyTable(int32_t* count) {
    if (count) *count = rowCount(SetupPPDKeyTableTrayMain1M);
    return SetupPPDKeyTableTrayMain1M;
}
const _SummaryKeyTable* TrayMain1M::CMSummaryTable() { return kSummaryTrayMain1M; }
const ConstraintRule* TrayMain1M::CMCstTableSOLID() { return cstDefinitionTrayMain1M; }

int32_t TrayMain1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    TrUtilSaveContext(mTrayContext, settings, container, session());
    return 0;
}

int32_t TrayMain1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) {
    loadTrayModel(settings, container, couldBePreset);
    PDEControlDataRef type = control(1004);
    if (!type || !mTrayContext) return 0;
    int64_t current = TrUtilGetCurrentIndex(mTrayContext);
    if (current == 0)
        TrUtilSetTrayKey(mTrayContext, 0, kTrPropType, PDEControlDataGetPPDValueString(session(), type, 0));
    else
        PDEControlDataSetPPDValueString(type, TrUtilGetTrayKey(session(), mTrayContext, current, kTrPropType));
    return 0;
}

void TrayMain1M::readSimplifiedPaperType() {
    cf::Value value;
    if (PDECustomGetJobTicketPPDDict(session(), "SimplifiedPaperType", &value) == 0 && equalsIgnoringCase(value, "False"))
        mSimplifiedPaperType = 1;
}

void TrayMain1M::CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) {
    readSimplifiedPaperType();
    if (!ifLoad) return;
    *ifLoad = true;
    if (controlID == 1015) {
        ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session());
        *ifLoad = user && user->get("CarbonCopySaveSettings").asBoolean().value_or(false);
    } else if (controlID == 1004) {
        if (!CoreJobTicketValueCompareArgument("ZRInputSlot", cf::Value::string("Auto"), session()) && trayMode())
            *ifLoad = false;  // in tray mode a tray's type is the tray's, not the preset's
    }
}

int32_t TrayMain1M::selectedSlot() {
    PDEControlDataRef slot = control(1002);
    return slot ? PDEControlDataGetIntValue(slot, 1) : -1;
}

void TrayMain1M::CMPreUIUpdate() {
    PDEControlDataRef pageSize = control(1100);
    cf::Value supported;
    if (pageSize && PDECustomGetJobTicketPPDDict(session(), "SupportPageSize", &supported) == 0)
        PDEControlDataSetPPDValueString(pageSize, supported);
    int32_t slot = selectedSlot();
    PDEControlDataRef type = control(1004);
    if (slot < 0 || !type || !mTrayContext) return;
    cf::Value tray = TrUtilGetTrayKey(session(), mTrayContext, slot, kTrPropName);
    if (tray.isNull()) return;
    if (!isAuto(tray) && trayMode()) {
        PDEControlDataSetPPDValueString(type, TrUtilGetTrayKey(session(), mTrayContext, slot, kTrPropType));
        SpCTLUpdateTicket(1004);
        return;
    }
    cf::Value chosen = TrUtilGetTraySpecKey(session(), mTrayContext, kTrPropType, PDEControlDataGetIntValue(type, 1));
    TrUtilSetTrayKey(mTrayContext, slot, kTrPropType, chosen);
    if (chosen.isNull() || trayMode()) return;
    PDEControlDataSetPPDValueString(type, chosen);
    UpdateTicketWithPDEControl(type, session());
    PDECustomSetJobTicketPPDDict(session(), "MediaType-" + *tray.asString(), chosen);
}

void TrayMain1M::CMPostUIUpdate() {
    int32_t slot = selectedSlot();
    PDEControlDataRef type = control(1004);
    if (slot < 0 || !type || !mTrayContext) return;
    cf::Value tray = TrUtilGetTrayKey(session(), mTrayContext, slot, kTrPropName);
    if (tray.isNull()) return;
    PDEControlDataRef title = control(1003);
    if (trayMode() && !equalsIgnoringCase(tray, "Auto")) {
        if (title) PDEControlDataSetEnabled(title, false);
        PDEControlDataSetEnabled(type, false);
        PDEControlDataSetPPDValueString(type, TrUtilGetTrayKey(session(), mTrayContext, slot, kTrPropType));
        SpCTLUpdateTicket(1004);
    } else {
        // The automatic source, or any source in direct mode, takes its type from the pop-up.
        if (PDEControlDataInitEnable(type)) {
            PDEControlDataSetEnabled(type, true);
            if (title) PDEControlDataSetEnabled(title, true);
        }
        if (!trayMode()) {
            if (PDEControlDataRef button = control(1005)) PDEControlDataSetEnabled(button, false);
        }
        TrUtilSetTrayKey(mTrayContext, slot, kTrPropType, PDEControlDataGetPPDValueString(session(), type, 0));
    }
    TrUtilSetCurrentIndex(mTrayContext, slot);
    TrUtilSaveContext(mTrayContext, PDECoreGetPrintSettingZRDictionary(session()), kContainerJobTicket, session());
}

void TrayMain1M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    switch (controlID) {
    case 1002:
        if (!trayMode() && control(1004)) {
            PDEControlDataSetPPDValueString(control(1004),
                                            TrUtilGetTrayKey(session(), mTrayContext, selectedSlot(), kTrPropType));
            SpCTLUpdateTicket(1004);
        }
        break;
    case 1005: {
        TrUtilSetCurrentIndex(mTrayContext, selectedSlot());
        if (!oPaperSetWindow) break;
        oPaperSetWindow->willShow(nullptr, false);
        PDEControlDataRef type = control(1004);
        if (!type) break;
        int32_t position = PDEControlDataGetIntValue(type, 1);
        SpCTLRefreshPPDAndPopup(1004);  // the dialog may have renamed paper types
        if (position < 0 || position >= PDEControlDataItemGetCount(type) || !PDEControlDataItemIsEnabled(type, position))
            position = PDEControlDataDefValue(type);
        PDEControlDataSetIntValue(type, position, 0);
        break;
    }
    case 1015: {
        PDEControlDataRef box = control(1015);
        if (!box || !oCarbonCopyWindow || PDEControlDataGetIntValue(box, 0) != 1) break;
        if (oCarbonCopyWindow->willShow(nullptr, true) == 2) PDEControlDataSetIntValue(box, 0, 0);
        break;
    }
    case 1016:
        if (oCarbonCopyWindow) oCarbonCopyWindow->willShow(nullptr, false);
        break;
    default:
        break;
    }
}

void TrayMain1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values, bool) {
    if (row.controlID == 1015) {
        PDEControlDataRef box = control(1015);
        if (box && PDEControlDataGetIntValue(box, 0) == 1 && oCarbonCopyWindow)
            oCarbonCopyWindow->summary(labels, values, true);
    } else if (row.controlID == 1002) {
        appendTraySummary(labels, values);
    }
}

void TrayMain1M::CMUpdateDestinationSheet() { UIUpdate(true); }

void TrayMain1M::CMResetPane() {
    SpSetDefault();
    UpdateSupportPageSize(session());
}

bool TrayMain1M::CMShouldHide() {
    CMShouldHideConstraints();
    return true;
}

bool TrayMain1M::CMShouldPrint() {
    int32_t check = mTrayMainCheckAlertMediaType();
    PDEControlDataRef box = control(1015);
    if (box && PDEControlDataInitEnable(box) && IsCarbonCopySetArgument(session()))
        SetCarbonCopyPpdToPjlArgument(session());
    else  // no stale copy trays from an earlier job
        ZRDictionaryRemoveValue(PDECoreGetPrintSettingZRDictionary(session()), "CarbonCopyTrayPJL");
    return check == 0;
}

// ---------------------------------------------------------------------------
// Variant 2M: tables and the tray model only

const _KEYTABLE_UICST_PPD* TrayMain2M::CMPPDKeyTable(int32_t* count) {
    if (count) *count = rowCount(SetupPPDKeyTableTrayMain2M);
    return SetupPPDKeyTableTrayMain2M;
}
const ConstraintRule* TrayMain2M::CMCstTableSOLID() { return cstDefinitionTrayMain2M; }
const _SummaryKeyTable* TrayMain2M::CMSummaryTable() { return kSummaryTrayMain2M; }

int32_t TrayMain2M::CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) {
    loadTrayModel(settings, container, couldBePreset);
    return 0;
}

// ---------------------------------------------------------------------------
// Variant 1P: a plain pane, stored by the framework through its keys

void TrayMain1P::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {1001, oTxtPaperSourceTitle, kControlKindStaticText, nullptr},
        {1002, oPopPaperSource, kControlKindPopupButton, "ZRInputSlot"},
        {1003, oTxtPaperTypeTitle, kControlKindStaticText, nullptr},
        {1004, oPopPaperType, kControlKindPopupButton, "MediaType"},
        {1005, oBtnPrintOnBackside, kControlKindCheckBox, "PrintBackside"},
        {1006, oBtnTrayChain, kControlKindCheckBox, "TrayChain"},
        {1010, oAreaSeparator, kControlKindSeparator, "AreaSeparator"},
        {1011, oTxtOutputTrayTitle, kControlKindStaticText, nullptr},
        {1012, oPopOutputTray, kControlKindPopupButton, "OutputBin"},
        {1013, oTxtOutputOrderTitle, kControlKindStaticText, nullptr},
        {1014, oPopOutputOrder, kControlKindPopupButton, "OutputFaceup"},
        {1501, oImgPaperSourceTitle, kControlKindIcon, nullptr},
        {1502, oImgPaperSource, kControlKindIcon, nullptr},
        {1503, oImgPaperTypeTitle, kControlKindIcon, nullptr},
        {1504, oImgPaperType, kControlKindIcon, nullptr},
        {1505, oImgPrintOnBackside, kControlKindIcon, nullptr},
        {1506, oImgTrayChain, kControlKindIcon, nullptr},
        {1511, oImgOutputTrayTitle, kControlKindIcon, nullptr},
        {1512, oImgOutputTray, kControlKindIcon, nullptr},
        {1513, oImgOutputOrderTitle, kControlKindIcon, nullptr},
        {1514, oImgOutputOrder, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

cf::Value TrayMain1P::CMPanelName_UnLocalizedKey() { return cf::Value::string("Tray1P_Title"); }
const _KEYTABLE_UICST_PPD* TrayMain1P::CMPPDKeyTable(int32_t* count) {
    if (count) *count = rowCount(SetupPPDKeyTableTrayMain1P);
    return SetupPPDKeyTableTrayMain1P;
}
const _SummaryKeyTable* TrayMain1P::CMSummaryTable() { return kSummaryTrayMain1P; }
const ConstraintRule* TrayMain1P::CMCstTableSOLID() { return cstDefinitionTrayMain1P; }

bool TrayMain1P::CMShouldHide() {
    CMShouldHideConstraints();
    return true;
}

void TrayMain1P::CMUpdateDestinationSheet() { UIUpdate(true); }
int32_t TrayMain1P::CMSaveValues(PMPrintSettings, int32_t) { return 0; }
int32_t TrayMain1P::CMLoadValues(PMPrintSettings, int32_t, bool) { return 0; }

void TrayMain1P::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values, bool) {
    if (row.controlID == 1002) appendTraySummary(labels, values);
}
