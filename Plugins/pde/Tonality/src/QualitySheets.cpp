/*
 * Runs the quality adjustment sheets of the print dialog: loads and saves their settings, fills
 * their profile pop-ups and writes their summaries. The shared base class finds controls through
 * mCTLtableRef, which registerControls sets, and the session through mPluginContext, which
 * CMInitialize sets. Settings travel in container 1, the job, or container 2, the user settings,
 * and the two are treated differently. In the 2M and 3M sheets driver profiles are appended after
 * the PPD choices of a pop-up, so mRebuildProfilePopups must run before a saved profile can be
 * selected. Summaries grow as two parallel lists, labels and values, which CMSummary adjusts one
 * line at a time.
 */
#include <cstring>

#include "Tonality.h"
#include "TonalityTables.h"
#include "pde/DialogButtons.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"

namespace {

// Holds the state of the save box in the user settings. Saving to the job removes it, and
// appendControlLines leaves it out of the summary.
constexpr const char* kSaveKey = "QualityAdjSaveSettings";
constexpr const char* kCustomProfile = "__Custom_Profile__";

// The first control of each group of a sheet, where its summary heading goes.
constexpr int32_t kText1MColorMatchingID = 3202;
constexpr int32_t kPhoto1MColorMatchingID = 3302;
constexpr int32_t kFigure1MColorID = 3402;
// On this sheet the heading is added after the line of the control named here: 7002 is followed by
// the Photo heading, 7104 by the Figure heading.
constexpr int32_t kText4MScreenID = 7002;
constexpr int32_t kPhoto4MSmoothingID = 7104;
// The profile buttons of the 2M and 3M sheets, from the sheet's base.
constexpr int32_t kDownloadOffset = 501;
constexpr int32_t kManageProfileOffset = 502;

// CMSummary of the 1M sheet compares these IDs with its group constants, so 3202, 3302 and 3402
// must change in both places together.
constexpr _SummaryKeyTable kSummaryKeyTable1M[] = {
    {3202, "QualityAdjustment1M_TextColorMatching", 1}, {3204, "QualityAdjustment1M_TextPureBlack", 1},
    {3206, "QualityAdjustment1M_TextScreen", 1},        {3302, "QualityAdjustment1M_PhotoColorMatching", 1},
    {3304, "QualityAdjustment1M_PhotoPureBlack", 1},    {3306, "QualityAdjustment1M_PhotoScreen", 1},
    {3308, "QualityAdjustment1M_PhotoSmoothing", 1},    {3402, "QualityAdjustment1M_FigureColor", 1},
    {3404, "QualityAdjustment1M_FigureScreen", 1},      {0, nullptr, 0},
};
// The sheet writes its summary itself.
constexpr _SummaryKeyTable kSummaryWritten[] = {{0, nullptr, 1}};

// The profile pop-ups, by offset from the variant's base.
constexpr QualityAdjDlg2M::ProfilePopupRow kProfilePopups2M[] = {
    {10, kProfileKindInput, "TextSourceProfile"},     {12, kProfileKindOutput, "TextDestinationProfile"},
    {110, kProfileKindInput, "PhotoSourceProfile"},   {112, kProfileKindOutput, "PhotoDestinationProfile"},
    {206, kProfileKindInput, "GraphicSourceProfile"}, {208, kProfileKindOutput, "GraphicDestinationProfile"},
    {302, kProfileKindSimulation, "SimulationProfile"},
};
// Differs from the 2M rows only in the Graphic offsets, 210 and 212 instead of 206 and 208.
// Neither table has an end row: the loops run to kProfilePopupCount, so both must hold that many
// rows.
constexpr QualityAdjDlg2M::ProfilePopupRow kProfilePopups3M[] = {
    {10, kProfileKindInput, "TextSourceProfile"},     {12, kProfileKindOutput, "TextDestinationProfile"},
    {110, kProfileKindInput, "PhotoSourceProfile"},   {112, kProfileKindOutput, "PhotoDestinationProfile"},
    {210, kProfileKindInput, "GraphicSourceProfile"}, {212, kProfileKindOutput, "GraphicDestinationProfile"},
    {302, kProfileKindSimulation, "SimulationProfile"},
};

// A value that is not a string, or is missing, becomes an empty string.
std::string textOf(const cf::Value& v) { return v.asString() ? *v.asString() : std::string(); }

// Takes off the last entry of a list and gives it.
cf::Value takeLast(cf::MutableArray* list) {
    // A null or empty list gives an empty value, so callers need no check of their own.
    if (!list || list->count() == 0) return {};
    cf::Value last = list->at(list->count() - 1);
    list->remove(list->count() - 1);
    return last;
}

// Labels and values are matched by position, so a line must add one entry to each list, even a
// heading that has no value.
void addLine(cf::MutableArray* labels, cf::MutableArray* values, const std::string& label, const std::string& value) {
    labels->append(cf::Value::string(label));
    values->append(cf::Value::string(value));
}

// Needs a label already in the list. On an empty list it would append a lone label of four spaces
// and put labels and values out of step.
void indentLastLabel(cf::MutableArray* labels) {
    cf::Value label = takeLast(labels);
    labels->append(cf::Value::string("    " + textOf(label)));
}

// Builds the names of the extra job entries, for example "TextSourceProfile" and "_2" give
// "TextSourceProfile_2".
std::string twinKey(const char* key, const char* suffix) { return std::string(key) + suffix; }

}  // namespace

// ---------------------------------------------------------------------------
// Common to every sheet

void QualityAdjDlg::registerControls(const ControlTableEntry* table) {
    // The table reference set here is what the control lookups of the sheets go through, so this
    // has to come before loading, saving or summaries.
    Buttons b = buttons();
    // The headless framework draws no title bar: there are no window buttons to disable.
    mCTLtableRef = SpInitControls(table, b.ok, b.cancel);
}

// Gives null when the table has no control with the save ID. Callers then treat the box as off or
// leave it alone.
pde::Control* QualityAdjDlg::saveBox() {
    PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, buttons().save);
    return d ? PDEControlDataControl(d) : nullptr;
}

// The lines of the sheet's own controls, for the sheets that write their
// summary themselves: each bound control's label (the text beside it) and
// its value, then the sheet's own touches to the line.
void QualityAdjDlg::appendControlLines(cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    ZRSession session = mPluginContext ? mPluginContext->session : nullptr;
    int32_t n = PDEControlDataTblGetCount(mCTLtableRef);
    for (int32_t i = 0; i < n; ++i) {
        PDEControlDataRef d = PDEControlDataGetByIndex(mCTLtableRef, i);
        // Only controls that carry a value and have a settings key get a line. The save box has
        // both but is not a print setting.
        if (!ControlKindHasValue(PDEControlDataKind(d)) || d->key.empty() || d->key == kSaveKey) continue;
        if (PDEControlDataIsHidden(d)) continue;
        // Relies on the ID layout of the table: the text beside a control has the ID just below
        // it, so control 7002 looks for its label at 7001.
        PDEControlDataRef label = PDEControlDataGetByID(mCTLtableRef, PDEControlDataID(d) - 1);
        pde::Control* labelControl = PDEControlDataControl(label);
        pde::Control* own = PDEControlDataControl(d);
        // When the neighbour is not static text, the control's own title serves as the label.
        std::string text = labelControl && PDEControlDataKind(label) == kControlKindStaticText ? labelControl->text
                                                                                                : own ? own->title : "";
        // A label beside its control may end in a colon; the summary adds its own.
        if (!text.empty() && text.back() == ':') text.pop_back();
        labels->append(cf::Value::string(text));
        cf::Value value = PDEControlDataGetPPDAliasKey(session, d, d->setting);
        // A control without a string value still gets an empty entry, which keeps the two lists
        // the same length.
        values->append(value.asString() ? value : cf::Value::string(""));
        // The line must already be in the lists, because CMSummary works on their last entries.
        // The row carries the control's real ID: an ID of 0 would make the self-writing sheets
        // start their whole summary again.
        CMSummary(_SummaryKeyTable{PDEControlDataID(d), nullptr, 1}, labels, values, indent);
    }
}

// The heading lines, then the controls' lines.
void QualityAdjDlg::writeSummary(cf::MutableArray* labels, cf::MutableArray* values, const std::string& prefix,
                                 bool indent) {
    // Text keys are the sheet's prefix plus the item, for example "QualityAdjustment4M_" and "Top"
    // give "QualityAdjustment4M_Top".
    auto localized = [&](const char* item) { return textOf(SpLocalizedString(cf::Value::string(prefix + item))); };
    addLine(labels, values, localized("Top"), "");
    // Only the first group's heading is written here. The later ones are added by CMSummary after
    // the last line of the group before them.
    addLine(labels, values, "    " + localized("Text"), "");
    appendControlLines(labels, values, indent);
}

// The context is kept as a plain pointer and not owned. Methods that need the session read it from
// here and pass a null session while it is unset.
void QualityAdjDlg::CMInitialize(void* context) {
    mPluginContext = static_cast<_ImagePluginContextBlock*>(context);
    mIsPreferenceLoad = 0;
}

void QualityAdjDlg::CMActEvent(pde::Control*, int32_t controlID, bool*) {
    Buttons b = buttons();
    pde::ActOnDialogButton(*this, controlID, {b.ok, b.cancel, b.reset});
}

bool QualityAdjDlg::CMIsSavePreference(uint8_t*) {
    pde::Control* box = saveBox();
    return box && box->state == 1;
}

// A missing key or a value that is not a boolean counts as off: the first test is for presence,
// the second for the value itself.
bool QualityAdjDlg::CMIsLoadPreference(PMPrintSettings userSettings) {
    auto on = ZRDictionaryGetValue(userSettings, kSaveKey).asBoolean();
    return on && *on;
}

bool QualityAdjDlg::CMIsLoadJobTicket(PMPrintSettings, bool) { return true; }

// Either pointer may be null when the caller does not want that ID. The second ID is reported as
// 0.
void QualityAdjDlg::CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) {
    if (saveControlID) *saveControlID = buttons().save;
    if (dontShowControlID) *dontShowControlID = 0;
}

void QualityAdjDlg::CMLoadValueIfPresetFromID(int32_t, bool* ifLoad) {
    if (ifLoad) *ifLoad = true;
}

// The save box belongs to the user settings, never to the job.
int32_t QualityAdjDlg::CMSaveValues(PMPrintSettings settings, int32_t container) {
    // Container 1 is the job ticket and container 2 the user settings, here and in the other load
    // and save methods.
    if (container == 1) ZRDictionaryRemoveValue(settings, kSaveKey);
    return 0;
}

int32_t QualityAdjDlg::CMLoadValues(PMPrintSettings settings, int32_t container, bool) {
    if (container == 2) {
        auto on = ZRDictionaryGetValue(settings, kSaveKey).asBoolean();
        // The box is cleared when the key is absent, so an earlier tick does not survive the load.
        // The state is set on the control directly, hence the update of its data record that
        // follows.
        if (pde::Control* box = saveBox()) box->state = on && *on ? 1 : 0;
        if (PDEControlDataRef d = PDEControlDataGetByID(mCTLtableRef, buttons().save)) PDEControlDataUpdateSetting(d);
    }
    return 0;
}

const ConstraintRule* QualityAdjDlg::CMCstTableSOLID() { return kNoRules; }

// ---------------------------------------------------------------------------
// 1M

const _SummaryKeyTable* QualityAdjDlg1M::CMSummaryTable() { return kSummaryKeyTable1M; }

// Each line is indented under its group's heading.
void QualityAdjDlg1M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                                bool) {
    // The line for this row must already be at the end of both lists. It is taken off, a group
    // heading is put in if the row opens a group, and the line goes back, so the heading lands
    // above it.
    if (!labels || !values) return;
    cf::Value label = takeLast(labels);
    cf::Value value = takeLast(values);
    cf::Value indented = MyCopyCFStringWithIndent(value, 8, 0);
    auto heading = [&](const char* key, const char* text) {
        addLine(labels, values, textOf(SpLocalizedString(cf::Value::string(key))), text);
    };
    // Row 3202 opens the sheet as well as the Text group, so it brings two headings. For row 3302
    // the end of the list changes from the line alone to the Photo heading followed by the line.
    if (row.controlID == kText1MColorMatchingID) {
        heading("QualityAdjustment1M_Top", "");
        heading("QualityAdjustment1M_Text", "    ");
    } else if (row.controlID == kPhoto1MColorMatchingID) {
        heading("QualityAdjustment1M_Photo", "");
    } else if (row.controlID == kFigure1MColorID) {
        heading("QualityAdjustment1M_Figure", "");
    }
    labels->append(label);
    values->append(indented);
}

// ---------------------------------------------------------------------------
// 4M

const _SummaryKeyTable* QualityAdjDlg4M::CMSummaryTable() { return kSummaryWritten; }

void QualityAdjDlg4M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                                bool indent) {
    if (!labels || !values) return;
    auto localized = [&](const char* key) { return textOf(SpLocalizedString(cf::Value::string(key))); };
    // ID 0 is the request for the whole summary. writeSummary then comes back here once per
    // control line with a real ID, and only those calls reach the code below.
    if (row.controlID == 0) return writeSummary(labels, values, "QualityAdjustment4M_", indent);
    // Indenting comes before the headings are added, since it acts on the last label and would
    // otherwise shift the heading instead of the control's line.
    indentLastLabel(labels);
    if (row.controlID == kText4MScreenID) addLine(labels, values, "    " + localized("QualityAdjustment4M_Photo"), "");
    if (row.controlID == kPhoto4MSmoothingID) addLine(labels, values, "    " + localized("QualityAdjustment4M_Figure"), "");
}

// ---------------------------------------------------------------------------
// 2M and 3M

const QualityAdjDlg2M::ProfilePopupRow* QualityAdjDlg2M::profilePopups() const {
    // The base ID tells the variants apart: 6000 is the 3M sheet, any other base uses the 2M rows.
    return base() == 6000 ? kProfilePopups3M : kProfilePopups2M;
}

// Gives null for a control that is not a profile pop-up. With base 6000, control 6212 finds the
// row with offset 212, GraphicDestinationProfile.
const QualityAdjDlg2M::ProfilePopupRow* QualityAdjDlg2M::popupOf(int32_t controlID) const {
    const ProfilePopupRow* rows = profilePopups();
    for (size_t i = 0; i < kProfilePopupCount; ++i)
        if (base() + rows[i].offset == controlID) return &rows[i];
    return nullptr;
}

PDEControlDataRef QualityAdjDlg2M::dataOf(int32_t controlID) { return PDEControlDataGetByID(mCTLtableRef, controlID); }

_ProfileContext* QualityAdjDlg2M::store() { return ImagePluginGetProfileContext(mPluginContext); }

// Gives the driver profile chosen in a pop-up, or null when a PPD choice is selected or the ID is
// not a profile pop-up. The result points into the profile table, so do not keep it across changes
// to that table.
const _UserProfile* QualityAdjDlg2M::selectedProfile(int32_t controlID) {
    const ProfilePopupRow* row = popupOf(controlID);
    PDEControlDataRef d = dataOf(controlID);
    pde::Control* c = d ? PDEControlDataControl(d) : nullptr;
    if (!row || !c) return nullptr;
    // PPD choices come first in the pop-up and driver profiles follow in table order. With 5 PPD
    // items, state 6 gives 1, the second profile, while state 3 gives -2, a PPD choice.
    int32_t at = c->state - PDEControlDataGetPPDItemCount(d);
    if (at < 0) return nullptr;
    _UserProfileTable* table = ProfileContextGetDriverProfileTable(store(), row->kind);
    if (at >= UserProfileTableGetCount(table)) return nullptr;
    return UserProfileTableGetItem(table, at);
}

cf::Value QualityAdjDlg2M::mCustomProfileValueByID(int32_t controlID) {
    const _UserProfile* p = selectedProfile(controlID);
    return p ? cf::Value::string(p->fileName) : cf::Value();
}

// The reverse of selectedProfile: finds the profile by file name and selects its item. The first
// match wins, and a name that is not in the table leaves the selection as it was.
void QualityAdjDlg2M::mCustomProfileSelectWithValue(const cf::Value& value, int32_t controlID) {
    const ProfilePopupRow* row = popupOf(controlID);
    PDEControlDataRef d = dataOf(controlID);
    const std::string* name = value.asString();
    if (!row || !d || !name) return;
    _UserProfileTable* table = ProfileContextGetDriverProfileTable(store(), row->kind);
    int32_t n = UserProfileTableGetCount(table);
    for (int32_t i = 0; i < n; ++i) {
        if (*name != table->items[i].fileName) continue;
        // The profile's item must already be in the pop-up. With 5 PPD items, the profile at table
        // position 1 is item 6.
        PDEControlDataSetIntValue(d, PDEControlDataGetPPDItemCount(d) + i, 0);
        return;
    }
}

// Refills the pop-ups in three steps: remember each selection, rebuild and append the driver
// profiles, then restore the selections. Without a profile store the pop-ups stay untouched.
void QualityAdjDlg2M::mRebuildProfilePopups() {
    if (!store()) return;
    const ProfilePopupRow* rows = profilePopups();
    struct Kept {
        // An index of -1 stands for no remembered selection and leads to the default at the end.
        int32_t index = -1;
        std::string title;
    } kept[kProfilePopupCount];
    for (size_t i = 0; i < kProfilePopupCount; ++i) {
        PDEControlDataRef d = dataOf(base() + rows[i].offset);
        pde::Control* c = d ? PDEControlDataControl(d) : nullptr;
        if (!c) continue;
        kept[i].index = c->state;
        if (c->state >= 0 && c->state < static_cast<int32_t>(c->items.size())) kept[i].title = c->items[c->state].title;
    }
    // The lists must hold just the PPD items before profiles are appended, because selectedProfile
    // takes the PPD item count as the position of the first profile.
    for (size_t i = 0; i < kProfilePopupCount; ++i) SpCTLRebuildPopup(base() + rows[i].offset);
    for (int32_t kind = kProfileKindInput; kind <= kProfileKindSimulation; ++kind) {
        _UserProfileTable* table = ProfileContextGetDriverProfileTable(store(), kind);
        int32_t n = UserProfileTableGetCount(table);
        // Profiles are appended in table order, which keeps an item's position equal to the PPD
        // count plus the table index. Sorting or skipping items here would make selectedProfile
        // return the wrong profile.
        for (int32_t p = 0; p < n; ++p) {
            cf::Value title = ProfileContextCreateAliasArgument(&table->items[p], mPluginContext->session);
            for (size_t i = 0; i < kProfilePopupCount; ++i) {
                if (rows[i].kind != kind) continue;
                PDEControlDataRef d = dataOf(base() + rows[i].offset);
                // A driver profile stands for no PPD choice: its item has no keyword.
                if (pde::Control* c = d ? PDEControlDataControl(d) : nullptr) c->items.push_back({textOf(title), "", true, {}});
            }
        }
    }
    for (size_t i = 0; i < kProfilePopupCount; ++i) {
        PDEControlDataRef d = dataOf(base() + rows[i].offset);
        pde::Control* c = d ? PDEControlDataControl(d) : nullptr;
        if (!c) continue;
        // A selection is kept only if the same position still has the same title. With 5 PPD items
        // and profiles A and B, B is item 6; if A goes, B becomes item 5, position 6 is past the
        // end and the pop-up takes its default.
        if (kept[i].index >= 0 && kept[i].index < static_cast<int32_t>(c->items.size()) &&
            c->items[kept[i].index].title == kept[i].title)
            PDEControlDataSetIntValue(d, kept[i].index, 0);
        else
            PDEControlDataSetDefault(d);
    }
}

const _SummaryKeyTable* QualityAdjDlg2M::CMSummaryTable() { return kSummaryWritten; }

void QualityAdjDlg2M::CMSetSubWindow(const std::string& kind, ZRSubWindow* window) {
    // The first window handed in is kept, and later ones do not replace it.
    if (kind == "ProfileManage" && !oProfileManageWindow) oProfileManageWindow = window;
}

void QualityAdjDlg2M::CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) {
    // The shared OK, Cancel and Reset handling runs first; the two profile buttons are this
    // sheet's addition.
    QualityAdjDlg::CMActEvent(sender, controlID, outDoUpdate);
    if (controlID == base() + kDownloadOffset) {
        QualityAdjustmentDownloadManagerArgument(mPluginContext ? mPluginContext->session : nullptr);
    } else if (controlID == base() + kManageProfileOffset && oProfileManageWindow) {
        // The profile table may have changed in that window, so a result of 1 refills the pop-ups.
        // Other results leave them as they are.
        if (oProfileManageWindow->willShow(this, false) == 1) mRebuildProfilePopups();
    }
}

void QualityAdjDlg2M::CMWillShow() { mRebuildProfilePopups(); }

// While a driver profile is chosen the ticket's PPD value of its key is the
// custom-profile mark; the file name goes only in the "_2" twin, never in a PPD key.
void QualityAdjDlg2M::CMPreUIUpdate() {
    if (!mPluginContext) return;
    const ProfilePopupRow* rows = profilePopups();
    // The profile pointer is passed as a yes or no: null means a PPD choice, for which an empty
    // value replaces the mark.
    for (size_t i = 0; i < kProfilePopupCount; ++i) markCustomProfile(rows[i].key, selectedProfile(base() + rows[i].offset));
}

void QualityAdjDlg2M::markCustomProfile(const char* key, bool chosen) {
    PDECoreSetJobTicketPPDMark(mPluginContext ? mPluginContext->session : nullptr, key,
                               chosen ? cf::Value::string(kCustomProfile) : cf::Value());
}

void QualityAdjDlg2M::CMPostUIUpdate() {
    ZRSession session = mPluginContext ? mPluginContext->session : nullptr;
    // These checks only switch buttons off. A button that was already disabled for another reason
    // is not enabled again here.
    if (!IsUserPListWritable(PDECoreGetPPDProductNameArgument(session), PDECoreGetPrintQueueNameArgument(session)))
        PDEControlDataSetEnabled(dataOf(base() + kManageProfileOffset), false);
    PDEControlDataRef download = dataOf(base() + kDownloadOffset);
    if (PDEControlDataIsEnabled(download) && !QualityAdjustmentIsDownloadManagerEnable(session))
        PDEControlDataSetEnabled(download, false);
}

// For the job, a chosen driver profile puts the PPD default under the plain key, the file name
// under "_2" and "True" under "_MIB". A PPD choice puts its own value under "_2" and "False" under
// "_MIB". The user settings have no twins: the plain key holds the file name or the PPD value.
int32_t QualityAdjDlg2M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    if (container == 1) ZRDictionaryRemoveValue(settings, kSaveKey);
    ZRSession session = mPluginContext ? mPluginContext->session : nullptr;
    const ProfilePopupRow* rows = profilePopups();
    for (size_t i = 0; i < kProfilePopupCount; ++i) {
        int32_t id = base() + rows[i].offset;
        PDEControlDataRef d = dataOf(id);
        if (!d) continue;
        const _UserProfile* chosen = selectedProfile(id);
        cf::Value value;
        if (chosen) {
            if (container == 1) {
                cf::Value def = PDEControlDataGetPPDDefaultString(d, 0);
                // The plain key has to hold something the PPD knows, which a driver profile's file
                // name is not.
                if (def) ZRDictionarySetValue(settings, rows[i].key, def);
            }
            value = cf::Value::string(chosen->fileName);
        } else {
            value = PDEControlDataGetPPDValueString(session, d, 0);
        }
        if (container == 1) markCustomProfile(rows[i].key, chosen);
        if (container == 1) {
            // An empty value writes no "_2" entry, but "_MIB" is written regardless, so an earlier
            // "True" does not linger.
            if (value) ZRDictionarySetValue(settings, twinKey(rows[i].key, "_2"), value);
            ZRDictionarySetValue(settings, twinKey(rows[i].key, "_MIB"), cf::Value::string(chosen ? "True" : "False"));
        } else if (container == 2 && value) {
            ZRDictionarySetValue(settings, rows[i].key, value);
        }
    }
    return 0;
}

int32_t QualityAdjDlg2M::CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) {
    if (container == 2) QualityAdjDlg::CMLoadValues(settings, container, couldBePreset);
    // Selecting by file name sets an item position, so the driver items have to be in the pop-ups
    // before the loop below.
    mRebuildProfilePopups();
    const ProfilePopupRow* rows = profilePopups();
    for (size_t i = 0; i < kProfilePopupCount; ++i) {
        int32_t id = base() + rows[i].offset;
        if (container == 2) {
            // The key may hold a PPD value here. It then normally matches no file name, and the
            // selection stays as the rebuild left it.
            mCustomProfileSelectWithValue(ZRDictionaryGetValue(settings, rows[i].key), id);
        } else if (container == 1) {
            cf::Value mib = ZRDictionaryGetValue(settings, twinKey(rows[i].key, "_MIB"));
            // "_2" also holds plain PPD values, so it is read as a file name only when "_MIB" says
            // "True".
            if (textOf(mib) == "True") mCustomProfileSelectWithValue(ZRDictionaryGetValue(settings, twinKey(rows[i].key, "_2")), id);
        }
    }
    return 0;
}

// The sheet's own lines: group headings, indented labels, driver profiles by their titles.
void QualityAdjDlg2M::CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                                bool indent) {
    if (!labels || !values) return;
    std::string prefix = summaryPrefix();
    auto localized = [&](const char* item) { return textOf(SpLocalizedString(cf::Value::string(prefix + item))); };
    if (row.controlID == 0) return writeSummary(labels, values, prefix, indent);
    indentLastLabel(labels);
    // A profile found here means the control and its data exist, so both are used without a check.
    // Its item has no PPD keyword, so the value already in the list is replaced by the item's
    // title.
    if (selectedProfile(row.controlID)) {
        PDEControlDataRef d = dataOf(row.controlID);
        pde::Control* c = PDEControlDataControl(d);
        takeLast(values);
        values->append(cf::Value::string(c->items[c->state].title));
    }
    int32_t offset = row.controlID - base();
    // The last profile pop-up of the Figure group sits at 212 on the 3M sheet and 208 on the 2M
    // sheet, as in the pop-up tables. Change them together.
    int32_t figureEnd = base() == 6000 ? 212 : 208;
    // Headings follow the last line of the group before. On the 3M sheet, control 6012 brings the
    // Photo heading, 6112 Figure and 6212 Simulation. This needs the control table to list each
    // destination profile last in its group.
    if (offset == 12) addLine(labels, values, "    " + localized("Photo"), "");
    if (offset == 112) addLine(labels, values, "    " + localized("Figure"), "");
    if (offset == figureEnd) addLine(labels, values, "    " + localized("Simulation"), "");
}
