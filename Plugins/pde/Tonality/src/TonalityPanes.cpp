/*
 * Answers the framework's callbacks for the panes: each supplies a PPD key table, and its title,
 * summary rows and rules come from its own class or from the 3M class. CMInitialize stores the
 * shared plug-in context that the 3M loading methods read, so it has to run before them.
 * CMSetSubWindow takes in the quality sheet, and from then on the button, the summary and the UI
 * update reach it through oQualityWindow. Until a sheet is set, those calls do nothing.
 */
#include "Tonality.h"
#include "TonalityTables.h"

namespace {

constexpr ConstraintItem kEndItem = {"", "", -1, kCstTerminator};

// The rows end at control ID 0 with a null key. ImageMain3M::CMSummary adds the sheet's lines on
// that row, so it must stay last to keep them below the pane's.
constexpr _SummaryKeyTable kSummaryKeyTable3M[] = {
    {1001, "Image3M_ColorMode", 0},  {1004, "Image3M_GlossyMode", 0},   {1010, "Image3M_TonerSave", 0},
    {1011, "Image3M_4Character", 0}, {1003, "Image3M_OrgImage", 0},     {1012, "Image3M_DiminBarcode", 0},
    {1013, "Image3M_AutoTrapping", 0}, {1015, "Image3M_BlackOverPrint", 0}, {0, nullptr, 1},
};
constexpr _SummaryKeyTable kSummaryKeyTable4M[] = {
    {1001, "Image4M_ColorMode", 0}, {1003, "Image4M_OrgImage", 0}, {0, nullptr, 1},
};
constexpr _SummaryKeyTable kSummaryKeyTable1MP[] = {
    {1001, "Image1MP_ColorMode", 0}, {1003, "Image1MP_OrgImage", 0}, {0, nullptr, 0},
};
constexpr _SummaryKeyTable kSummaryKeyTable2M[] = {
    {1001, "Image2M_Smoothing", 0}, {1003, "Image2M_Density", 0}, {1004, "Image2M_TonerSave", 0},
    {1005, "Image2M_DraftPrint", 0}, {0, nullptr, 0},
};

// A null count is allowed for a caller that wants only the table.
const _KEYTABLE_UICST_PPD* keyTable(const _KEYTABLE_UICST_PPD* table, int32_t rows, int32_t* count) {
    if (count) *count = rows;
    return table;
}

}  // namespace

// A const array is local to its file by default; the extern declaration in TonalityTables.h gives
// this one external linkage, so that include must stay.
const ConstraintRule kNoRules[] = {
    {kCstKindEnd, 0, 0, nullptr, 0, nullptr, kEndItem, kEndItem, 0, nullptr},
};

// The cast is unchecked: the caller must pass an _ImagePluginContextBlock, and it must outlive the
// pane's use of it.
void ImageMain::CMInitialize(void* context) { mPluginContext = static_cast<_ImagePluginContextBlock*>(context); }

void ImageMain::CMUIUpdate(bool update) {
    if (oQualityWindow) oQualityWindow->UIUpdate(update);
}

// 1MP

const _KEYTABLE_UICST_PPD* ImageMain1MP::CMPPDKeyTable(int32_t* count) {
    return keyTable(SetupPPDKeyTableImageMain1MP, SetupPPDKeyTableImageMain1MPCount, count);
}
const _SummaryKeyTable* ImageMain1MP::CMSummaryTable() { return kSummaryKeyTable1MP; }
cf::Value ImageMain1MP::CMPanelName_UnLocalizedKey() { return cf::Value::string("Image1MP_Title"); }
const ConstraintRule* ImageMain1MP::CMCstTableSOLID() { return kNoRules; }

// 2M

const _KEYTABLE_UICST_PPD* ImageMain2M::CMPPDKeyTable(int32_t* count) {
    return keyTable(SetupPPDKeyTableImageMain2M, SetupPPDKeyTableImageMain2MCount, count);
}
const _SummaryKeyTable* ImageMain2M::CMSummaryTable() { return kSummaryKeyTable2M; }
cf::Value ImageMain2M::CMPanelName_UnLocalizedKey() { return cf::Value::string("Image2M_Title"); }
const ConstraintRule* ImageMain2M::CMCstTableSOLID() { return kNoRules; }

// 3M, and through it 4M and 5M

const _KEYTABLE_UICST_PPD* ImageMain3M::CMPPDKeyTable(int32_t* count) {
    return keyTable(SetupPPDKeyTableImageMain3M, SetupPPDKeyTableImageMain3MCount, count);
}
const _SummaryKeyTable* ImageMain3M::CMSummaryTable() { return kSummaryKeyTable3M; }
cf::Value ImageMain3M::CMPanelName_UnLocalizedKey() { return cf::Value::string("Image3M_Title"); }
const ConstraintRule* ImageMain3M::CMCstTableSOLID() { return kNoRules; }

void ImageMain3M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    // The first quality sheet wins; a second one, or a window of another kind, changes nothing.
    if (kind == "QualityAdjustment" && !oQualityWindow) oQualityWindow = window;
}

void ImageMain3M::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    if (controlID == kQualityAdjustmentButtonID && oQualityWindow) oQualityWindow->willShow(this, false);
}

// The sheet's lines follow the pane's, indented.
void ImageMain3M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values, bool) {
    if (row.controlID == 0 && oQualityWindow) oQualityWindow->summary(labels, values, true);
}

// The user settings are read into the panes once per plug-in object.
bool ImageMain3M::CMIsLoadPreference(PMPrintSettings) {
    // The flag starts at 1 in ImagePlugin::CMInitialize. The first pane to ask gets true and sets
    // it to 0 in the shared block, so the next call gets false, whichever pane makes it.
    if (!mPluginContext || mPluginContext->isLoadQualitySet != 1) return false;
    mPluginContext->isLoadQualitySet = 0;
    return true;
}

int32_t ImageMain3M::CMLoadValues(PMPrintSettings, int32_t container, bool) {
    // Only container 2 reads the profile context; for any other value nothing is loaded and the
    // result is still 0.
    if (container == 2) ImagePluginLoadProfileContext(mPluginContext);
    return 0;
}

int32_t ImageMain3M::CMSaveValues(PMPrintSettings, int32_t) { return 0; }

// A preset never changes the CUPS colour model.
void ImageMain3M::CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) {
    if (ifLoad) *ifLoad = controlID != 1006;
}

// 4M

const _KEYTABLE_UICST_PPD* ImageMain4M::CMPPDKeyTable(int32_t* count) {
    return keyTable(SetupPPDKeyTableImageMain4M, SetupPPDKeyTableImageMain4MCount, count);
}
const _SummaryKeyTable* ImageMain4M::CMSummaryTable() { return kSummaryKeyTable4M; }
cf::Value ImageMain4M::CMPanelName_UnLocalizedKey() { return cf::Value::string("Image4M_Title"); }

void ImageMain4M::CMInitialize(void* context) {
    // The inherited call stores the context; while that is null, CMIsLoadPreference answers false.
    ImageMain3M::CMInitialize(context);
    if (oMainTab) oMainTab->state = 0;  // the first tab
}

// 5M

const _KEYTABLE_UICST_PPD* ImageMain5M::CMPPDKeyTable(int32_t* count) {
    return keyTable(SetupPPDKeyTableImageMain5M, SetupPPDKeyTableImageMain5MCount, count);
}
