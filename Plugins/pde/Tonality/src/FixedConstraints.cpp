/*
 * Runs the profile manager's rules: each tests the state of the dialog's lists and fields, and
 * when the test holds it greys out controls, limits the focus or shows a hint. Initialisation
 * turns the names in a dictionary into IDs, and those IDs index the condition and action tables
 * below. Applying walks the rules in their stored order; the actions only disable, limit or show,
 * so the constraints must be cleared first to give back what an earlier pass took away. The table
 * on the dialog record keeps the outcome of a pass, in which the first focus limit wins and a hint
 * normally gives way to one already shown.
 */
#include "tonality/FixedConstraints.h"

#include <strings.h>
#include <syslog.h>

#include <algorithm>
#include <iterator>
#include <span>

#include "pde/Localization.h"
#include "pde/TableView.h"

// ---------------------------------------------------------------------------
// The manager's lists

Profile1MKindSlot* Profile1MDlgCurrentSlot(_Profile1MDlg* dlg) {
    // curProfileID counts slots from zero, so 3, though a valid profile kind, is out of range
    // here.
    if (!dlg || dlg->curProfileID < 0 || dlg->curProfileID >= kProfile1MKindSlots) return nullptr;
    return &dlg->slots[dlg->curProfileID];
}

// Walks the list from its head, so row 2 follows next twice. The stored count and the end of the
// chain both bound the walk, should they disagree.
_MyUserProfile* Profile1MDlgDriverNodeAt(Profile1MKindSlot* slot, int32_t row) {
    if (!slot || row < 0 || row >= slot->driverProfileCount) return nullptr;
    _MyUserProfile* node = slot->driverProfileStart;
    for (int32_t i = 0; node && i < row; ++i) node = node->next;
    return node;
}

namespace {
// The number of entries that can be read from both the status vector and the profile table: the
// smallest of the three lengths. A count of 5 with 4 table items and 3 statuses gives 3.
int32_t usableEntries(const Profile1MKindSlot* slot) {
    if (!slot || !slot->usableProfileTable) return 0;
    int64_t n = std::min<int64_t>(slot->usableProfileCount, UserProfileTableGetCount(slot->usableProfileTable));
    n = std::min<int64_t>(n, static_cast<int64_t>(slot->usableProfileStatus.size()));
    return static_cast<int32_t>(std::max<int64_t>(n, 0));
}
}  // namespace

// Rows on screen skip the profiles already taken: with statuses 1, 0, 1, row 1 is table index 2. A
// negative row or one past the last offered profile gives null and leaves index as it was.
_UserProfile* Profile1MDlgOfferedUsableAt(Profile1MKindSlot* slot, int32_t row, int32_t* index) {
    int32_t n = usableEntries(slot);
    for (int32_t i = 0, seen = 0; i < n; ++i) {
        if (slot->usableProfileStatus[i] != 1) continue;
        if (seen++ == row) {
            if (index) *index = i;
            return UserProfileTableGetItem(slot->usableProfileTable, i);
        }
    }
    return nullptr;
}

// Counts by the same test as the row lookup above, so rows 0 to count - 1 are the ones that lookup
// can find.
int32_t Profile1MDlgOfferedUsableCount(const Profile1MKindSlot* slot) {
    int32_t n = usableEntries(slot), offered = 0;
    for (int32_t i = 0; i < n; ++i) offered += slot->usableProfileStatus[i] == 1;
    return offered;
}

// ---------------------------------------------------------------------------
// Controls

namespace {

constexpr int32_t kSelectableDriverRows = kUserProfileMax;

// Null stands for a control that cannot be reached; the helpers and conditions below check for it,
// so a dialog without some control still works.
PDEControlDataRef controlData(_Profile1MDlg* dlg, int32_t id) {
    return dlg && dlg->CTLtableRef ? PDEControlDataGetByID(dlg->CTLtableRef, id) : nullptr;
}

void _EnableControl(_Profile1MDlg* dlg, int32_t id, bool flag) {
    if (PDEControlDataRef data = controlData(dlg, id)) PDEControlDataSetEnabled(data, flag);
}

// The cast yields null when the control with this ID is not a table, which callers treat like a
// missing list.
pde::TableView* tableOf(_Profile1MDlg* dlg, int32_t id) {
    PDEControlDataRef data = controlData(dlg, id);
    return data ? dynamic_cast<pde::TableView*>(PDEControlDataControl(data)) : nullptr;
}

// The field's text; pushed first when asked, so the setting is what is read.
std::string fieldText(_Profile1MDlg* dlg, int32_t id, bool push) {
    PDEControlDataRef data = controlData(dlg, id);
    if (!data) return {};
    // Pushing changes the control's setting, so a condition that asks for it has a side effect. A
    // setting that is not a string reads as empty, just like a blank field.
    if (push) {
        PDEControlDataUpdateSetting(data);
        const std::string* s = data->setting.asString();
        return s ? *s : std::string();
    }
    const std::string* s = PDEControlDataGetEditTextString(data);
    return s ? *s : std::string();
}

// Minimum first, then maximum: the hint's text takes its numbers in this order. A missing control
// still gives two numbers, so a text with two conversions can be filled.
std::vector<int64_t> minMaxOf(_Profile1MDlg* dlg, int32_t id) {
    PDEControlDataRef data = controlData(dlg, id);
    if (!data) return {0, 0};
    return {PDEControlDataMinValue(data), PDEControlDataMaxValue(data)};
}

// A list with no rows or no selection; a missing list has no rows.
bool listEmptyOrUnselected(_Profile1MDlg* dlg, int32_t id, int32_t rows) {
    pde::TableView* table = tableOf(dlg, id);
    if (!table || rows <= 0) return true;
    // The selection is checked against the row count of the dialog's own lists: with 3 rows, a
    // selected row 3 counts as none.
    int32_t selected = table->SelectedRow();
    return selected < 0 || selected >= rows;
}

// Without a current slot the count is 0, so the driver list counts as empty and not as full.
int32_t driverCount(_Profile1MDlg* dlg) {
    Profile1MKindSlot* slot = Profile1MDlgCurrentSlot(dlg);
    return slot ? slot->driverProfileCount : 0;
}

// The selected entry if its fields are the user's to fill in. A source of unknown counts here as
// well as driver; only device is excluded.
_MyUserProfile* selectedDriverNotOnDevice(_Profile1MDlg* dlg) {
    _MyUserProfile* node = _Profile1MDlgGetSelectedDriverProfile(dlg);
    return node && node->profile.source != kProfileSourceDevice ? node : nullptr;
}

// Without such an entry or without the field there is nothing to judge, and the answer is false.
// Otherwise the field is pushed into its setting before the check, and a result other than 0
// counts as a broken rule.
bool fileNameBreaksRules(_Profile1MDlg* dlg) {
    if (!selectedDriverNotOnDevice(dlg)) return false;
    PDEControlDataRef data = controlData(dlg, kProfile1MFileNameEdit);
    if (!data) return false;
    PDEControlDataUpdateSetting(data);
    return PDEControlDataCheckTextEx(data, 0, 0, dlg->session, 0) != 0;
}

bool fileNameTakenByAnother(_Profile1MDlg* dlg, bool push) {
    if (!controlData(dlg, kProfile1MFileNameEdit)) return false;
    std::string name = fieldText(dlg, kProfile1MFileNameEdit, push);
    // A blank name is no duplicate; blank fields have conditions of their own.
    if (name.empty()) return false;
    Profile1MKindSlot* slot = Profile1MDlgCurrentSlot(dlg);
    if (!slot) return false;
    // The selected entry is left out by its address, not its name, so it does not clash with
    // itself while a second entry of the same name still does. With nothing selected, the name is
    // compared with the whole list.
    _MyUserProfile* selected = _Profile1MDlgGetSelectedDriverProfile(dlg);
    int32_t i = 0;
    // Case is ignored: "Press.icc" and "press.ICC" count as the same file.
    for (_MyUserProfile* node = slot->driverProfileStart; node && i < slot->driverProfileCount; node = node->next, ++i)
        if (node != selected && strcasecmp(node->profile.fileName, name.c_str()) == 0) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Conditions

bool conditionNone(_Profile1MDlg*) { return true; }
// Uses the number of offered profiles, not the table's size, because the list's rows are the
// offered ones.
bool usableListEmptyOrUnselected(_Profile1MDlg* dlg) {
    return listEmptyOrUnselected(dlg, kProfile1MUsableList, Profile1MDlgOfferedUsableCount(Profile1MDlgCurrentSlot(dlg)));
}
bool driverListEmptyOrUnselected(_Profile1MDlg* dlg) {
    return listEmptyOrUnselected(dlg, kProfile1MDriverList, driverCount(dlg));
}
bool driverListFull(_Profile1MDlg* dlg) { return driverCount(dlg) == kUserProfileMax; }
// Not the opposite of selectedDriverNotOnDevice: with nothing selected, neither holds.
bool selectedIsOnDevice(_Profile1MDlg* dlg) {
    _MyUserProfile* node = _Profile1MDlgGetSelectedDriverProfile(dlg);
    return node && node->profile.source == kProfileSourceDevice;
}
// A choice needs at least two enabled items: three items with one enabled still count as none, and
// so does a missing pop-up.
bool locationHasNoChoice(_Profile1MDlg* dlg) {
    PDEControlDataRef data = controlData(dlg, kProfile1MLocationPopup);
    if (!data) return true;
    int32_t count = PDEControlDataItemGetCount(data), enabled = 0;
    for (int32_t i = 0; i < count; ++i) enabled += PDEControlDataItemIsEnabled(data, i);
    return count == 0 || enabled < 2;
}
bool fileNameDuplicate(_Profile1MDlg* dlg) { return fileNameTakenByAnother(dlg, false); }
// The control is tested separately because fieldText also returns an empty text for a missing
// field, which must not pass for a blank name.
bool newEntryWithoutFileName(_Profile1MDlg* dlg) {
    return selectedDriverNotOnDevice(dlg) && controlData(dlg, kProfile1MFileNameEdit) &&
           fieldText(dlg, kProfile1MFileNameEdit, false).empty();
}
// The push comes last in the chain, so the setting is touched only while the focus is in the file
// name field and a driver entry is selected.
bool typingFileName(_Profile1MDlg* dlg) {
    PDEControlDataRef data = controlData(dlg, kProfile1MFileNameEdit);
    return selectedDriverNotOnDevice(dlg) && data && dlg->focusedControl &&
           dlg->focusedControl == PDEControlDataControl(data) && !fieldText(dlg, kProfile1MFileNameEdit, true).empty();
}
// Unlike the file name test above, this one pushes the field and reads its setting.
bool newEntryWithoutProfileName(_Profile1MDlg* dlg) {
    return selectedDriverNotOnDevice(dlg) && controlData(dlg, kProfile1MProfileNameEdit) &&
           fieldText(dlg, kProfile1MProfileNameEdit, true).empty();
}
// The same comparison as fileNameDuplicate, made with the pushed setting instead of the edit text.
bool pushedFileNameDuplicate(_Profile1MDlg* dlg) { return fileNameTakenByAnother(dlg, true); }

// Ties the name used in a rule to its test. The ID is also the row's place in the table, counted
// from 1.
struct ConditionRow {
    int64_t id;
    const char* name;
    bool (*check)(_Profile1MDlg*);
};
// Looked up by ID - 1, so rows must stay in ID order without gaps. Mind the shift in the names:
// "Condition_001" has ID 2. Two rows share fileNameBreaksRules, so rules naming either behave
// alike.
constexpr ConditionRow kProfile1MConditionKeyTable[] = {
    {1, "Condition_None", conditionNone},
    {2, "Condition_001", usableListEmptyOrUnselected},
    {3, "Condition_002", driverListEmptyOrUnselected},
    {4, "Condition_003", driverListFull},
    {5, "Condition_004", selectedIsOnDevice},
    {6, "Condition_005", locationHasNoChoice},
    {7, "Condition_006", fileNameDuplicate},
    {8, "Condition_007", newEntryWithoutFileName},
    {9, "Condition_008", typingFileName},
    {10, "Condition_009", newEntryWithoutProfileName},
    {11, "Condition_010", fileNameBreaksRules},
    {12, "Condition_011", pushedFileNameDuplicate},
    {13, "Condition_012", fileNameBreaksRules},
};
// Catches a row added without raising the count that bounds the lookup; it does not check the
// order of the IDs.
static_assert(std::size(kProfile1MConditionKeyTable) == kProfile1MConditionCount);

// ---------------------------------------------------------------------------
// Actions

enum class ActionKind { GrayOut, GrayOutOtherKinds, LimitFocus, Hint };
// Where a message's numbers come from.
enum class HintArgs { None, ListMax, FileNameMinMax, ProfileNameMinMax };

// The controls IsFocusLimited answers true for while a limit is on. The delete, browse and cancel
// buttons and the edit fields are absent, so the limit does not cover them. The dialog's table
// keeps a pointer to this array, which must therefore have static storage.
constexpr int32_t kLimitedControls[] = {kProfile1MKindPopup,     kProfile1MUsableList,   kProfile1MDriverList,
                                        kProfile1MNewButton,     kProfile1MOneAddButton, kProfile1MAllAddButton,
                                        kProfile1MUsableBodyButton, kProfile1MOKButton};

// The action table holds spans over these arrays, not copies, so they too need static storage.
constexpr int32_t kGrayUsable[] = {kProfile1MUsableList};
constexpr int32_t kGrayDriver[] = {kProfile1MDriverList};
constexpr int32_t kGrayAdd[] = {kProfile1MOneAddButton, kProfile1MAllAddButton};
constexpr int32_t kGrayNew[] = {kProfile1MNewButton};
constexpr int32_t kGrayDelete[] = {kProfile1MDeleteButton};
// The box is listed together with each label and field in it. The next three lists split the same
// fields by row, for rules that grey just one of them.
constexpr int32_t kGrayEditGroup[] = {kProfile1MEditGroupBox,     kProfile1MFileNameLabel,  kProfile1MFileNameEdit,
                                      kProfile1MBrowseButton,     kProfile1MProfileNameLabel, kProfile1MProfileNameEdit,
                                      kProfile1MLocationLabel,    kProfile1MLocationPopup};
constexpr int32_t kGrayFileName[] = {kProfile1MFileNameLabel, kProfile1MFileNameEdit, kProfile1MBrowseButton};
constexpr int32_t kGrayProfileName[] = {kProfile1MProfileNameLabel, kProfile1MProfileNameEdit};
constexpr int32_t kGrayLocation[] = {kProfile1MLocationLabel, kProfile1MLocationPopup};
constexpr int32_t kGrayOK[] = {kProfile1MOKButton};

struct ActionRow {
    int64_t id;
    const char* name;
    ActionKind kind;
    std::span<const int32_t> controls;  // GrayOut
    const char* message;                // LimitFocus and Hint
    HintArgs args;
};
// Looked up by ID - 1 like the conditions, so order matters here too. A focus limit and a hint may
// share a text: IDs 14 and 23 both use "ProfileHint_006", the first keeping it for later and the
// second showing it at once.
constexpr ActionRow kProfile1MActionKeyTable[] = {
    {1, "GrayOut_001", ActionKind::GrayOut, kGrayUsable, nullptr, HintArgs::None},
    {2, "GrayOut_002", ActionKind::GrayOut, kGrayDriver, nullptr, HintArgs::None},
    {3, "GrayOut_003", ActionKind::GrayOut, kGrayAdd, nullptr, HintArgs::None},
    {4, "GrayOut_004", ActionKind::GrayOut, kGrayNew, nullptr, HintArgs::None},
    {5, "GrayOut_005", ActionKind::GrayOut, kGrayDelete, nullptr, HintArgs::None},
    {6, "GrayOut_006", ActionKind::GrayOut, kGrayEditGroup, nullptr, HintArgs::None},
    {7, "GrayOut_007", ActionKind::GrayOut, kGrayFileName, nullptr, HintArgs::None},
    {8, "GrayOut_008", ActionKind::GrayOut, kGrayProfileName, nullptr, HintArgs::None},
    {9, "GrayOut_009", ActionKind::GrayOut, kGrayLocation, nullptr, HintArgs::None},
    {10, "GrayOut_010", ActionKind::GrayOutOtherKinds, {}, nullptr, HintArgs::None},
    {11, "GrayOut_011", ActionKind::GrayOut, kGrayOK, nullptr, HintArgs::None},
    {12, "LimitFocus_001", ActionKind::LimitFocus, {}, "ProfileHint_004", HintArgs::None},
    {13, "LimitFocus_002", ActionKind::LimitFocus, {}, "ProfileHint_005", HintArgs::None},
    {14, "LimitFocus_003", ActionKind::LimitFocus, {}, "ProfileHint_006", HintArgs::FileNameMinMax},
    {15, "LimitFocus_004", ActionKind::LimitFocus, {}, "ProfileHint_010", HintArgs::None},
    {16, "LimitFocus_005", ActionKind::LimitFocus, {}, "ProfileHint_011", HintArgs::None},
    {17, "Hint_000", ActionKind::Hint, {}, "ProfileHint_000", HintArgs::None},
    {18, "Hint_001", ActionKind::Hint, {}, "ProfileHint_001", HintArgs::None},
    {19, "Hint_002", ActionKind::Hint, {}, "ProfileHint_002", HintArgs::ListMax},
    {20, "Hint_003", ActionKind::Hint, {}, "ProfileHint_003", HintArgs::None},
    {21, "Hint_004", ActionKind::Hint, {}, "ProfileHint_004", HintArgs::None},
    {22, "Hint_005", ActionKind::Hint, {}, "ProfileHint_005", HintArgs::None},
    {23, "Hint_006", ActionKind::Hint, {}, "ProfileHint_006", HintArgs::FileNameMinMax},
    {24, "Hint_007", ActionKind::Hint, {}, "ProfileHint_007", HintArgs::None},
    {25, "Hint_008", ActionKind::Hint, {}, "ProfileHint_008", HintArgs::ProfileNameMinMax},
    {26, "Hint_009", ActionKind::Hint, {}, "ProfileHint_009", HintArgs::None},
    {27, "Hint_010", ActionKind::Hint, {}, "ProfileHint_010", HintArgs::None},
    {28, "Hint_011", ActionKind::Hint, {}, "ProfileHint_011", HintArgs::None},
};
static_assert(std::size(kProfile1MActionKeyTable) == kProfile1MActionCount);

// The order and number of the values must suit the conversions in the localized text: a text with
// %d in a row marked None cannot be filled and comes out empty.
std::vector<int64_t> argsOf(_Profile1MDlg* dlg, HintArgs args) {
    switch (args) {
        case HintArgs::ListMax: return {kUserProfileMax};
        case HintArgs::FileNameMinMax: return minMaxOf(dlg, kProfile1MFileNameEdit);
        case HintArgs::ProfileNameMinMax: return minMaxOf(dlg, kProfile1MProfileNameEdit);
        case HintArgs::None: break;
    }
    return {};
}

// The localized text filled with its numbers; empty when there is no text or it cannot be made.
std::string messageText(_Profile1MDlg* dlg, const char* key, HintArgs args) {
    cf::Value key_ = cf::Value::string(key);
    cf::Value localized = ZRCopyLocalizedStringFromTableInBundle(dlg->session, key_, "Localizable", nullptr);
    const std::string* format = localized.asString();
    // Getting the key itself back means that no translation was found, and a bare key is not shown
    // to the user.
    if (!format || *format == key) return {};
    std::string text;
    return FormatProfileHint(*format, argsOf(dlg, args), &text) ? text : std::string();
}

void limitFocus(_Profile1MDlg* dlg, const ActionRow& row) {
    FixedCSTTable* table = dlg->fixedCSTContext;
    // The first limit of a pass wins, so the order of the rules decides which message the user
    // gets; clearing the constraints makes room for a new one.
    if (!table || table->focusLimited) return;
    table->focusLimited = 1;
    table->limitedIDs = kLimitedControls;
    table->limitedCount = static_cast<int64_t>(std::size(kLimitedControls));
    // The text is built now and kept, so it holds the numbers as they were when the rule fired.
    table->limitMessage = cf::Value::string(messageText(dlg, row.message, row.args));
}

void showHint(_Profile1MDlg* dlg, const char* key, HintArgs args, bool always) {
    FixedCSTTable* table = dlg->fixedCSTContext;
    // A hint already shown stays unless the caller insists. Without a table there is no flag to
    // look at, and each call shows its hint.
    if (!always && table && table->hintShown) return;
    // Clearing the constraints resets the flag but leaves the icon and the text control as they
    // are.
    if (PDEControlDataRef icon = controlData(dlg, kProfile1MHintIcon)) PDEControlDataSetHidden(icon, false);
    if (PDEControlDataRef text = controlData(dlg, kProfile1MHintText)) {
        PDEControlDataSetStringValue(text, cf::Value::string(messageText(dlg, key, args)));
        PDEControlDataSetHidden(text, false);
    }
    // Set even when the dialog lacks the icon or the text control, so later hints of the pass are
    // held back all the same.
    if (table) table->hintShown = 1;
}

void grayOutOtherKinds(_Profile1MDlg* dlg) {
    PDEControlDataRef data = controlData(dlg, kProfile1MKindPopup);
    if (!data) return;
    pde::Control* popup = PDEControlDataControl(data);
    // Without a control there is no selected item; -1 matches no index, so each item is disabled.
    int32_t selected = popup ? popup->state : -1;
    int32_t count = PDEControlDataItemGetCount(data);
    for (int32_t i = 0; i < count; ++i)
        if (i != selected) PDEControlDataItemSetEnabled(data, i, false);
}

void execute(_Profile1MDlg* dlg, const ActionRow& row) {
    switch (row.kind) {
        case ActionKind::GrayOut:
            for (int32_t id : row.controls) _EnableControl(dlg, id, false);
            break;
        case ActionKind::GrayOutOtherKinds: grayOutOtherKinds(dlg); break;
        case ActionKind::LimitFocus: limitFocus(dlg, row); break;
        // ID 17, the default hint, replaces a hint already on show; the other hints give way to
        // it.
        case ActionKind::Hint: showHint(dlg, row.message, row.args, row.id == 17); break;
    }
}

// Returns 0 for no match, which is free because the IDs start at 1.
template <typename Row>
int64_t idOfName(std::span<const Row> table, const std::string& name) {
    for (const Row& row : table)
        if (strcasecmp(row.name, name.c_str()) == 0) return row.id;
    return 0;
}

// Turns one dictionary of the plist into a rule. False tells the caller to drop it; the remaining
// rules are still read.
bool setupFixedCSTItem(const cf::Value& element, FixedCSTItem* item) {
    const std::string* condition = element.get("Condition").asString();
    const cf::Array* actions = element.get("Actions").asArray();
    if (!condition || !actions) {
        syslog(LOG_WARNING, "Tonality: a FixedCST rule without a condition name or action list is skipped");
        return false;
    }
    item->conditionID = _Profile1MConditionKeyToID(*condition);
    if (item->conditionID == 0) {
        syslog(LOG_WARNING, "Tonality: FixedCST condition \"%s\" is unknown; its rule is skipped", condition->c_str());
        return false;
    }
    for (const cf::Value& action : *actions) {
        const std::string* name = action.asString();
        // An element that is not a string gets 0 too and takes the same path as an unknown name.
        int64_t id = name ? _Profile1MActionKeyToID(*name) : 0;
        if (id == 0) {
            syslog(LOG_WARNING, "Tonality: FixedCST action \"%s\" is unknown and skipped", name ? name->c_str() : "");
            // One bad action does not cost the rule its others: of three names with one unknown,
            // two are kept in their order.
            continue;
        }
        item->actionIDs.push_back(id);
    }
    // A rule left without actions would do nothing, so it is dropped.
    return !item->actionIDs.empty();
}

}  // namespace

// ---------------------------------------------------------------------------
// The engine

int64_t _Profile1MConditionKeyToID(const std::string& name) {
    return idOfName(std::span<const ConditionRow>(kProfile1MConditionKeyTable), name);
}

int64_t _Profile1MActionKeyToID(const std::string& name) {
    return idOfName(std::span<const ActionRow>(kProfile1MActionKeyTable), name);
}

bool _Profile1MDlg_CheckCondition(_Profile1MDlg* dlg, int64_t conditionID) {
    if (!dlg || conditionID < 1 || conditionID > kProfile1MConditionCount) return false;
    // The range check above makes this index valid: ID 1 is row 0 and ID 13 is row 12.
    return kProfile1MConditionKeyTable[conditionID - 1].check(dlg);
}

void _Profile1MDlg_ExecuteAction(_Profile1MDlg* dlg, int64_t actionID) {
    if (!dlg || actionID < 1 || actionID > kProfile1MActionCount) return;
    execute(dlg, kProfile1MActionKeyTable[actionID - 1]);
}

const FixedCSTTable* _Profile1MDlg_GetFixeConstraints(_Profile1MDlg* dlg) { return dlg ? dlg->fixedCSTContext : nullptr; }

// Joins the selection on screen to the list behind it. Null covers a missing table, no selection
// and a row beyond the list. The node still belongs to the slot's list, so the pointer lasts no
// longer than the node.
_MyUserProfile* _Profile1MDlgGetSelectedDriverProfile(_Profile1MDlg* dlg) {
    pde::TableView* table = tableOf(dlg, kProfile1MDriverList);
    if (!table) return nullptr;
    int32_t row = table->SelectedRow();
    if (row < 0 || row >= kSelectableDriverRows) return nullptr;
    return Profile1MDlgDriverNodeAt(Profile1MDlgCurrentSlot(dlg), row);
}

int Profile1MDlg_InitFixedCSTContext(_Profile1MDlg* dlg, const cf::Value& dialogDict) {
    if (!dlg) return 0;
    // Dropping the old table first means that a second call does not leak it, and that a
    // dictionary without rules leaves none of the old ones behind.
    Profile1MDlg_FreeFixedCSTContext(dlg);
    const cf::Array* rules = dialogDict.get("FixedCST").asArray();
    if (!rules) return 0;
    auto* table = new FixedCSTTable;
    for (const cf::Value& element : *rules) {
        // An element of another type is passed over without a log entry, unlike the faulty rules
        // reported by setupFixedCSTItem.
        if (!element.asDictionary()) continue;
        FixedCSTItem item;
        if (setupFixedCSTItem(element, &item)) table->rules.push_back(std::move(item));
    }
    // The dialog owns the table from here on. It is kept, and 1 returned, even if no rule proved
    // usable.
    dlg->fixedCSTContext = table;
    return 1;
}

void Profile1MDlg_FreeFixedCSTContext(_Profile1MDlg* dlg) {
    if (!dlg) return;
    delete dlg->fixedCSTContext;
    // With the pointer reset, a second call does nothing and applying the rules returns at once.
    dlg->fixedCSTContext = nullptr;
}

// Undoes a pass, to be called before the next one. Controls are enabled whether or not a rule had
// disabled them, and also when the dialog has no rule table.
void Profile1MDlg_ClearFixedConstraints(_Profile1MDlg* dlg) {
    if (!dlg) return;
    for (int32_t id : {kProfile1MKindPopup, kProfile1MOKButton}) _EnableControl(dlg, id, true);
    // Relies on the edit group's IDs being consecutive, 5300 to 5307. A control added outside this
    // range needs a line of its own here if an action greys it.
    for (int32_t id = kProfile1MEditGroupBox; id <= kProfile1MLocationPopup; ++id) _EnableControl(dlg, id, true);
    // Enabling the pop-up does not enable its items; this takes back what grayOutOtherKinds did.
    if (PDEControlDataRef kinds = controlData(dlg, kProfile1MKindPopup))
        for (int32_t i = 0, n = PDEControlDataItemGetCount(kinds); i < n; ++i) PDEControlDataItemSetEnabled(kinds, i, true);
    for (int32_t id : {kProfile1MUsableList, kProfile1MDriverList, kProfile1MNewButton, kProfile1MDeleteButton,
                       kProfile1MOneAddButton, kProfile1MAllAddButton})
        _EnableControl(dlg, id, true);
    // Resetting both flags lets the first hint and the first focus limit of the next pass through
    // again.
    if (FixedCSTTable* table = dlg->fixedCSTContext) {
        table->hintShown = 0;
        table->focusLimited = 0;
        table->limitedIDs = nullptr;
        table->limitedCount = 0;
        table->limitMessage = cf::Value();
    }
}

void Profile1MDlg_ApplyFixedConstraints(_Profile1MDlg* dlg) {
    if (!dlg || !dlg->fixedCSTContext) return;
    for (const FixedCSTItem& rule : dlg->fixedCSTContext->rules) {
        // Conditions are tested one at a time between the actions, so a rule sees what the rules
        // before it changed, including fields pushed into their settings.
        if (!_Profile1MDlg_CheckCondition(dlg, rule.conditionID)) continue;
        for (int64_t action : rule.actionIDs) _Profile1MDlg_ExecuteAction(dlg, action);
    }
}

// Insists on being shown, so it replaces a hint already there and then counts as the hint shown.
void Profile1MDlg_ShowDefaultHint(_Profile1MDlg* dlg) {
    if (dlg) showHint(dlg, "ProfileHint_000", HintArgs::None, true);
}

// The flag lives in the rule table, so without one the answer is false even after the default hint
// was shown.
bool Profile1MDlg_IsHintShown(_Profile1MDlg* dlg) { return dlg && dlg->fixedCSTContext && dlg->fixedCSTContext->hintShown; }

// message is written only when the answer is true, and may then be an empty text if none could be
// made.
bool Profile1MDlg_IsFocusLimited(_Profile1MDlg* dlg, int32_t controlID, cf::Value* message) {
    const FixedCSTTable* table = dlg ? dlg->fixedCSTContext : nullptr;
    if (!table || !table->focusLimited || !table->limitedIDs) return false;
    for (int64_t i = 0; i < table->limitedCount; ++i) {
        if (table->limitedIDs[i] != controlID) continue;
        if (message) *message = table->limitMessage;
        return true;
    }
    return false;
}

// Builds the result aside, so out is untouched when the answer is false. "%d to %d" with 1 and 31
// gives "1 to 31".
bool FormatProfileHint(const std::string& format, const std::vector<int64_t>& args, std::string* out) {
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            text += format[i];
            continue;
        }
        // j moves ahead to the conversion letter while i stays on the percent sign. The loop below
        // skips at most two 'l': in "%lld" it stops on 'd', while a third 'l' is taken for the
        // conversion and refused.
        size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            text += '%';
            i = j;
            continue;
        }
        while (j < format.size() && format[j] == 'l' && j - i <= 2) ++j;
        // The text ended inside a conversion, as with a lone "%" at its end.
        if (j >= format.size()) return false;
        char conversion = format[j];
        if (conversion != 'd' && conversion != 'i' && conversion != 'u' && conversion != '@') return false;
        // Arguments left over at the end are ignored; one too few is a failure.
        if (next >= args.size()) return false;
        // Each accepted conversion prints a signed decimal number, %u and %@ included, so the
        // length letters have no effect on the result.
        text += std::to_string(args[next++]);
        // Leaves i on the conversion letter; the loop's own step then moves past it.
        i = j;
    }
    *out = std::move(text);
    return true;
}
