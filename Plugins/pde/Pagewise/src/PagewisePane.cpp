#include "ListStore.h"
#include "Pagewise.h"
#include "pde/Alerts.h"
#include "pde/SettingsFiles.h"

namespace {

constexpr int32_t kSettingBoxID = 1000;
constexpr int32_t kListNameSummaryID = 1007;

constexpr int32_t kListNameRelated[] = {3000};
constexpr int32_t kPageNumberRelated[] = {3201, 3203};
constexpr int32_t kPrintTypeRelated[] = {3204};
constexpr int32_t kInputSlotRelated[] = {3206};
constexpr int32_t kPunchSetRelated[] = {3208};
constexpr int32_t kTextOnTabRelated[] = {3213};
constexpr int32_t kStapleRelated[] = {3214};
constexpr int32_t kStapleOptionRelated[] = {4000};
constexpr int32_t kPunchOptionRelated[] = {5000};
constexpr _ST_RELATED_ID kRelListName{1, kListNameRelated};
constexpr _ST_RELATED_ID kRelPageNumber{2, kPageNumberRelated};
constexpr _ST_RELATED_ID kRelPrintType{1, kPrintTypeRelated};
constexpr _ST_RELATED_ID kRelInputSlot{1, kInputSlotRelated};
constexpr _ST_RELATED_ID kRelPunchSet{1, kPunchSetRelated};
constexpr _ST_RELATED_ID kRelTextOnTab{1, kTextOnTabRelated};
constexpr _ST_RELATED_ID kRelStaple{1, kStapleRelated};
constexpr _ST_RELATED_ID kRelStapleOption{1, kStapleOptionRelated};
constexpr _ST_RELATED_ID kRelPunchOption{1, kPunchOptionRelated};

// The bundle's key table: it covers the editor and the punch and staple dialogs too.
constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTablePagewiseMain1M[] = {
    {"PagewiseSetting", 1000, nullptr},
    {"PP-PunchOption", 1200, nullptr},
    {"PP-StapleOption", 1201, nullptr},
    {"PP-ListName", 3001, &kRelListName},
    {"PP-PageNumber", 3202, &kRelPageNumber},
    {"PP-PrintType", 3205, &kRelPrintType},
    {"PP-InputSlot", 3207, &kRelInputSlot},
    {"PP-PunchSet", 3209, &kRelPunchSet},
    {"PP-IndexPrint", 3210, nullptr},
    {"PP-TabPosition", 3211, nullptr},
    {"PP-TextOnTab", 3212, &kRelTextOnTab},
    {"PP-StapleSet", 3215, &kRelStaple},
    {"PP-FinishStapling", 3216, &kRelStaple},
    {"PP-StapleOption", 4001, &kRelStapleOption},
    {"PP-StapleOptOff", 4005, nullptr},
    {"PP-PunchOption", 5001, &kRelPunchOption},
    {"PP-PunchOptOff", 5005, nullptr},
    {"", 0, nullptr},
};
static_assert(std::size(SetupPPDKeyTablePagewiseMain1M) == 18);

constexpr _SummaryKeyTable kSummaryKeyTable[] = {
    {kSettingBoxID, "Pagewise_PagewiseSetting", 0},
    {kListNameSummaryID, "Pagewise_ListName", 1},
    {0, nullptr, 0},
};

}  // namespace

void PagewiseMain1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {1000, oPagewiseSettingCheckBox, kControlKindCheckBox, "PagewiseSetting"},
        {1001, oPagewiseListView.get(), kControlKindDataBrowser, nullptr},
        {1002, oPagewiseListUpButton, kControlKindPushButton, nullptr},
        {1003, oPagewiseListDownButton, kControlKindPushButton, nullptr},
        {1004, oPagewiseAddButton, kControlKindPushButton, nullptr},
        {1005, oPagewiseDeleteButton, kControlKindPushButton, nullptr},
        {1006, oPagewiseEditButton, kControlKindPushButton, nullptr},
        {1500, oPagewiseSettingCheckIcon, kControlKindIcon, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

void PagewiseMain1M::CMInitialize(void* context) {
    mDialogData = static_cast<_PagewisePluginContextBlock*>(context);
    if (mDialogData) MAX_DETAILCOUNT = static_cast<uint16_t>(mDialogData->maxDetailCount + 2);
}

void PagewiseMain1M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    if (kind == "ListEdit" && !oListEditWindow) oListEditWindow = window;
}

void PagewiseMain1M::CMWillShow() { mShown = true; }

const _KEYTABLE_UICST_PPD* PagewiseMain1M::CMPPDKeyTable(int32_t* count) {
    if (count) *count = static_cast<int32_t>(std::size(SetupPPDKeyTablePagewiseMain1M));
    return SetupPPDKeyTablePagewiseMain1M;
}

const _SummaryKeyTable* PagewiseMain1M::CMSummaryTable() { return kSummaryKeyTable; }

void PagewiseMain1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                               bool) {
    if (row.controlID != kListNameSummaryID || !mDialogData || !labels || !values) return;
    if (!mDialogData->listEditEnableOverall) return;
    int64_t index = mDialogData->listEditDialogListIndex;
    if (index < 0 || index >= PagewiseListCount(mDialogData)) return;
    labels->append(SpLocalizedString(cf::Value::string(row.labelKey)));
    values->append(cf::Value::string(mDialogData->mainDialogListNameTable[static_cast<size_t>(index)].listName));
}

cf::Value PagewiseMain1M::CMPanelName_UnLocalizedKey() { return cf::Value::string("Pagewise_Title"); }

int32_t PagewiseMain1M::CMSaveValues(PMPrintSettings settings, int32_t) {
    // A pane never shown has no selection of its own: the job's list name stands.
    if (!settings || !mDialogData || !mShown) return 0;
    int64_t index = mDialogData->listEditDialogListIndex;
    if (index < 0 || index >= PagewiseListCount(mDialogData)) return 0;
    const std::string& name = mDialogData->mainDialogListNameTable[static_cast<size_t>(index)].listName;
    ZRDictionarySetValue(settings, "PP-Select", cf::Value::string(name));
    ZRDictionarySetValue(settings, "PagewiseListName", cf::Value::string(name));
    return 0;
}

int32_t PagewiseMain1M::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (container != 2 || !mDialogData) return 0;
    cf::Value selected;  // read, not used to select
    MyMainBrowserLoadDataArgument(&selected, mDialogData, settings);
    MyListEditBrowserLoadDataAllArgument(mDialogData, settings);
    return 0;
}

void PagewiseMain1M::CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) {
    if (ifLoad) *ifLoad = controlID != kSettingBoxID;
}

bool PagewiseMain1M::CMIsLoadPreference(PMPrintSettings) { return true; }

bool PagewiseMain1M::CMIsSavePreference(uint8_t*) {
    ZRSession session = mDialogData ? mDialogData->session : nullptr;
    return IsUserPListWritable(PDECoreGetPPDProductNameArgument(session), PDECoreGetPrintQueueNameArgument(session));
}

void PagewiseMain1M::postRestoreValues() {
    if (!mDialogData) return;
    int32_t lists = PagewiseListCount(mDialogData);
    if (lists == 0) {
        SpSetDefault();
        return;
    }
    cf::Value wanted = ZRDictionaryGetValue(PDECoreGetPrintSettingZRDictionary(mDialogData->session), "PagewiseListName");
    if (wanted.isNull()) return;
    int64_t chosen = 0;
    for (int32_t i = 0; i < lists; ++i)
        if (mDialogData->mainDialogListNameTable[static_cast<size_t>(i)].listName == PagewiseText(wanted)) {
            chosen = i;
            break;
        }
    mDialogData->listEditDialogListIndex = chosen;
    mDialogData->listEditDialogListName = mDialogData->mainDialogListNameTable[static_cast<size_t>(chosen)].listName;
}

bool PagewiseMain1M::CMShouldPrint() {
    if (!mDialogData || !mDialogData->listEditEnableOverall) return true;
    int64_t index = mDialogData->listEditDialogListIndex;
    if (index < 0 || index >= PagewiseListCount(mDialogData)) return true;
    if (!mDialogData->mainDialogListNameTable[static_cast<size_t>(index)].conflict) return true;
    std::string warning = PagewiseLocalized(mDialogData->session, "PagewiseMain1MOnOK");
    if (warning == "PagewiseMain1MOnOK") return true;  // no text: nothing to ask
    return MyShowAlertForActEvtArgument(2, cf::Value::string(warning), cf::Value(), 2, 1, mDialogData->okButtonString,
                                        mDialogData->canselButtonString, cf::Value(), 0,
                                        mDialogData->session) != 0;
}

int32_t PagewiseMain1M::numberOfRowsInTableView(pde::TableView*) { return PagewiseListCount(mDialogData); }

cf::Value PagewiseMain1M::tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column, int32_t row) {
    if (column != "name" || row < 0 || row >= PagewiseListCount(mDialogData)) return {};
    return cf::Value::string(mDialogData->mainDialogListNameTable[static_cast<size_t>(row)].listName);
}
