/*
 * Runs the dialog in which the user copies profiles read from the device into a driver list for
 * each kind, adds entries by hand, and edits or deletes them. Showing the dialog copies the stored
 * tables into linked lists; edits touch only those lists, OK writes them back and Cancel drops
 * them. A status array beside each device table tells which profiles are still on offer. A worker
 * thread reads the device behind a modal window, with mCancelFlag and isMIB carrying the outcome.
 * The control table must exist before CMInitialize fills the pop-ups.
 */
#include "ProfileManager.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "pde/Device.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/Waiting.h"

namespace {

constexpr int32_t kProfile1MCancel = kProfile1MCancelButton;
constexpr int32_t kProfile1MOK = kProfile1MOKButton;

std::string textOf(const cf::Value& v) { return v.asString() ? *v.asString() : std::string(); }

// The strings of a custom-information list, or the defaults.
std::vector<std::string> entriesOf(const cf::Value& list, std::initializer_list<const char*> defaults) {
    std::vector<std::string> out;
    if (const cf::Array* a = list.asArray())
        for (const cf::Value& v : *a)
            if (const std::string* s = v.asString()) out.push_back(*s);
    // The defaults stand in only when the value is no array at all. An array that is empty or
    // holds no strings gives an empty result, and the pop-up is then left without new choices.
    if (out.empty() && !list.asArray()) out.assign(defaults.begin(), defaults.end());
    return out;
}

// The kind a name of the kind list stands for.
int32_t kindNamed(const std::string& key) {
    // The comparison ignores case, and any name other than these two counts as an input kind,
    // including "RGBColor" and names not known here.
    if (strcasecmp(key.c_str(), "Simulation") == 0) return kProfileKindSimulation;
    if (strcasecmp(key.c_str(), "Destination") == 0) return kProfileKindOutput;
    return kProfileKindInput;
}

void freeList(Profile1MKindSlot* slot) {
    // The head moves on before its node is deleted. The slot ends with null ends and a zero count,
    // so releasing it again does nothing; CMTerminate followed by the destructor depends on that.
    while (_MyUserProfile* node = slot->driverProfileStart) {
        slot->driverProfileStart = node->next;
        delete node;
    }
    slot->driverProfileLast = nullptr;
    slot->driverProfileCount = 0;
}

// Adds a copy of the profile at the end and returns its node, which the slot owns until freeList
// or mEventDelete deletes it. When memory runs out it returns null and leaves the list unchanged.
_MyUserProfile* appendNode(Profile1MKindSlot* slot, const _UserProfile& profile) {
    auto* node = new (std::nothrow) _MyUserProfile;
    if (!node) return nullptr;
    CopyUserProfile(&node->profile, &profile);
    (slot->driverProfileLast ? slot->driverProfileLast->next : slot->driverProfileStart) = node;
    slot->driverProfileLast = node;
    ++slot->driverProfileCount;
    return node;
}

// The profile the device offers taken as it would be in the driver list.
bool offeredEquals(const _UserProfile& usable, const _UserProfile& node) {
    // The comparison uses a copy marked as a device profile, so an entry that differs from the
    // offered one only in its source still matches, and the entry itself is not altered.
    _UserProfile asDevice;
    CopyUserProfile(&asDevice, &node);
    asDevice.source = kProfileSourceDevice;
    return IsSameProfile(&usable, &asDevice);
}

}  // namespace

ImageProfile1M::~ImageProfile1M() {
    mDriverProfListRelease();
    Profile1MDlg_FreeFixedCSTContext(&mProfile1MDlgData);
}

// Gives null until CMMakeCTLtable has run, which is why callers test the result before using a
// control.
PDEControlDataRef ImageProfile1M::data(int32_t id) { return mCTLtableRef ? PDEControlDataGetByID(mCTLtableRef, id) : nullptr; }

void ImageProfile1M::CMMakeCTLtable() {
    const ControlTableEntry table[] = {
        {5001, oProfileListPopupList, kControlKindPopupButton, "ProfileList"},
        {5003, oProfileUsableListView, kControlKindDataBrowser, nullptr},
        {5101, oProfileDriverListView, kControlKindDataBrowser, nullptr},
        {5102, oProfileDriverNewButton, kControlKindPushButton, nullptr},
        {5103, oProfileDriverDeleteButton, kControlKindPushButton, nullptr},
        {5004, oProfileUsableBodyButton, kControlKindPushButton, "AcquireInfoSetting"},
        {5200, oProfileOneAddButton, kControlKindPushButton, nullptr},
        {5201, oProfileAllAddButton, kControlKindPushButton, nullptr},
        {5203, oProfileHelpIcon, kControlKindIcon, nullptr},
        {5204, oProfileHelpText, kControlKindStaticText, nullptr},
        {5300, oProfileEditGroupBox, kControlKindGroupBox, nullptr},
        {5301, oProfileEditFileNameLabel, kControlKindStaticText, nullptr},
        {5302, oProfileEditFileNameEdit, kControlKindEditText, "EditFileName"},
        {5303, oProfileEditBrowseButton, kControlKindPushButton, nullptr},
        {5304, oProfileEditProfileNameLabel, kControlKindStaticText, nullptr},
        {5305, oProfileEditProfileNameEdit, kControlKindEditText, "EditProfileName"},
        {5306, oProfileEditLocationLabel, kControlKindStaticText, nullptr},
        {5307, oProfileEditLocationPopupList, kControlKindPopupButton, "ProfileLocation"},
        {5403, oProfileCancelButton, kControlKindPushButton, nullptr},
        {5404, oProfileOKButton, kControlKindPushButton, nullptr},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table, kProfile1MOK, kProfile1MCancel);
    // The Profile1MDlg helpers receive only this structure, so it needs its own reference to the
    // control table.
    mProfile1MDlgData.CTLtableRef = mCTLtableRef;
    // The names must fit the store's fields, terminator included.
    const std::pair<int32_t, int32_t> limits[] = {{kProfile1MFileNameEdit, kProfileFileNameSize - 1},
                                                  {kProfile1MProfileNameEdit, kProfileNameSize - 1}};
    for (auto [id, max] : limits) {
        PDEControlDataRef field = data(id);
        if (!field) continue;
        PDEControlDataSetMinMaxValue(field, 1, max);
        // Any characters but control characters: a name must fit a settings file.
        ControlTextInfo rule;
        rule.kind = kTextRulePrintable;
        rule.minLength = 1;
        rule.maxLength = static_cast<int16_t>(max);
        PDEControlDataSetTextInfo(field, rule);
    }
    // The lists hold no rows of their own; they ask this object for counts and cell texts, so a
    // change to a slot becomes visible only after reloadData.
    for (pde::TableView* list : {oProfileUsableListView.get(), oProfileDriverListView.get()})
        if (list) list->dataSource = this;
    if (PDEControlDataRef icon = data(kProfile1MHintIcon)) PDEControlDataSetIcon(icon, GetIconRefArgument("Hint", nullptr, nullptr, 0));
}

void ImageProfile1M::CMInitialize(void* context) {
    auto* block = static_cast<_ImagePluginContextBlock*>(context);
    _Profile1MDlg& d = mProfile1MDlgData;
    d.PluginContext = block;
    d.profileContext = block ? ImagePluginGetProfileContext(block) : nullptr;
    d.session = block ? block->session : nullptr;
    d.CTLtableRef = mCTLtableRef;
    if (cf::Value dict = SpGetDialogDictOfPlist()) Profile1MDlg_InitFixedCSTContext(&d, dict);
    cf::Value kinds = d.profileContext ? d.profileContext->UserProfileType : cf::Value();
    cf::Value locations = d.profileContext ? d.profileContext->UserProfileSource : cf::Value();
    // With the default list, slot 0 is the input kind, slot 1 the simulation kind and slot 2 the
    // output kind. A list from the profile context may put them in another order.
    mProfileDlgInitPopupListData(kProfile1MKindPopup, "ProfileList", kinds, {"RGBColor", "Simulation", "Destination"});
    mProfileDlgInitPopupListData(kProfile1MLocationPopup, "ProfileLocation", locations, {"Disk"});
    mCancelFlag = 0;
    mIsSkipValidate = 0;
}

void ImageProfile1M::mProfileDlgInitPopupListData(int32_t controlID, const char* optionKey, const cf::Value& list,
                                                  std::initializer_list<const char*> defaults) {
    PDEControlDataRef d = data(controlID);
    if (!d) return;
    const bool kinds = controlID == kProfile1MKindPopup;
    _PPDUIOption option;
    option.key = optionKey;
    option.alias = textOf(SpLocalizedString(cf::Value::string(optionKey)));
    option.defaultIndex = 0;
    std::vector<int32_t> listed;
    // For the kind pop-up, a list of "RGBColor", "Simulation", "simulation", "Destination" gives
    // three choices: the third name maps to a kind already listed and is skipped, and
    // "Destination" still gets the last slot.
    for (const std::string& e : entriesOf(list, defaults)) {
        if (e.empty()) continue;
        // The manager has three kind slots, one for each kind: further kinds
        // and a kind named again are not offered.
        if (kinds && (listed.size() == static_cast<size_t>(kProfile1MKindSlots) ||
                      std::find(listed.begin(), listed.end(), kindNamed(e)) != listed.end()))
            continue;
        // This list and the choices grow together, so the position of a choice in the kind pop-up
        // is also its slot number, which kindOfIndex relies on. For the location pop-up the
        // recorded kinds are not consulted.
        listed.push_back(kindNamed(e));
        option.choices.push_back({e, textOf(SpLocalizedString(cf::Value::string(e)))});
    }
    if (option.choices.empty()) return;
    PDEControlDataSetPPDInfo(d, option);
    PDEControlDataSetDefault(d);  // the first entry is the one shown
}

void ImageProfile1M::CMTerminate() {
    mDriverProfListRelease();
    Profile1MDlg_FreeFixedCSTContext(&mProfile1MDlgData);
}

// Puts the pop-up back on the kind whose slot is current, since CMWillShow reads the pop-up's
// state to choose the slot.
void ImageProfile1M::CMPreWillShow() {
    if (oProfileListPopupList) oProfileListPopupList->state = mProfile1MDlgData.curProfileID;
}

void ImageProfile1M::CMWillShow() {
    for (int32_t id : {kProfile1MHintIcon, kProfile1MHintText})
        if (PDEControlDataRef d = data(id)) PDEControlDataSetHidden(d, true);
    // Marking the index invalid makes the next call treat the kind as newly chosen even when it is
    // unchanged, so an old selection and old field texts do not survive from an earlier showing.
    mCurrentIndexValid = false;
    mEventProfileListPopup();
    emptyEditFields(false);
    if (_ProfileContext* store = mProfile1MDlgData.profileContext) ImagePluginSetKindUserProfileAllContext(store);
    isMIB = PDECoreCheckIPAddress(mProfile1MDlgData.session) ? 1 : 0;
    // Rebuilding from the store discards whatever an earlier, cancelled showing had edited. The
    // kind handler runs once more afterwards because the lists must be reloaded from the new
    // nodes.
    mDriverProfListCreate();
    mEventProfileListPopup();
}

void ImageProfile1M::CMUIUpdate(bool) {
    // Constraints are cleared before they are applied, so a limit whose condition no longer holds
    // does not linger. The default hint appears only when applying them has put up no other.
    Profile1MDlg_ClearFixedConstraints(&mProfile1MDlgData);
    Profile1MDlg_ApplyFixedConstraints(&mProfile1MDlgData);
    if (!Profile1MDlg_IsHintShown(&mProfile1MDlgData)) Profile1MDlg_ShowDefaultHint(&mProfile1MDlgData);
    PDEControlDataRef acquire = data(kProfile1MUsableBodyButton);
    // The button that reads the device can be used only while isMIB is set, so a failed read also
    // turns it off until CMWillShow checks the address again.
    if (acquire && PDEControlDataInitEnable(acquire)) PDEControlDataSetEnabled(acquire, isMIB != 0);
}

void ImageProfile1M::CMPostUIUpdate() {
    // Headless: the file-name field becomes the focused control.
    if (mEventID == kProfile1MNewButton) mProfile1MDlgData.focusedControl = oProfileEditFileNameEdit.get();
    // The event ID lives from CMActEvent to the end of the update that follows. Clearing it keeps
    // later calls made by the program from being taken for a user's choice in the kind pop-up.
    mEventID = 0;
}

void ImageProfile1M::CMActEvent(pde::Control* sender, int32_t controlID, bool*) {
    // The event ID and the focused control are recorded before the dispatch because the handlers
    // and the helpers they call work from them; mEventProfileListPopup, for one, validates only
    // when the ID is that of the pop-up.
    mEventID = controlID;
    mProfile1MDlgData.focusedControl = sender;
    switch (controlID) {
        case kProfile1MKindPopup: mEventProfileListPopup(); break;
        case kProfile1MUsableBodyButton: mEventUsableBodyButton(); break;
        case kProfile1MNewButton: mEventNew(); break;
        case kProfile1MDeleteButton: mEventDelete(); break;
        case kProfile1MOneAddButton: mEventOneAddButton(true); break;
        case kProfile1MAllAddButton: mEventAllAdd(); break;
        case kProfile1MFileNameEdit:
        case kProfile1MProfileNameEdit: mEventNameEdit(controlID); break;
        case kProfile1MLocationPopup: mEventLocation(); break;
        case kProfile1MCancel: mEventOK_Cancel(false); break;
        case kProfile1MOK: mEventOK_Cancel(true); break;
        default: break;
    }
}

bool ImageProfile1M::CMIsSavePreference(uint8_t*) { return true; }
bool ImageProfile1M::CMIsLoadPreference(PMPrintSettings) { return true; }
// The edit fields name a profile being edited; they are no job option.
bool ImageProfile1M::CMIsCommomSaveJobTicket() { return false; }

int32_t ImageProfile1M::CMSaveValues(PMPrintSettings settings, int32_t container) {
    // Profiles are written only for the user property list. Requests for other containers, or
    // without a profile context, do nothing and still return 0.
    if (container == kContainerUserPList && mProfile1MDlgData.profileContext)
        ImagePluginSaveProfileContext(mProfile1MDlgData.profileContext, settings);
    return 0;
}

int32_t ImageProfile1M::CMLoadValues(PMPrintSettings, int32_t, bool) { return 0; }

void ImageProfile1M::callTextDidChange(pde::Control* field) {
    // Typing does not pass through CMActEvent, so the focus is recorded here, the text is stored
    // in the selected node, and only then is the interface updated against the new content.
    mProfile1MDlgData.focusedControl = field;
    if (field == oProfileEditFileNameEdit.get()) mEventNameEdit(kProfile1MFileNameEdit);
    else if (field == oProfileEditProfileNameEdit.get()) mEventNameEdit(kProfile1MProfileNameEdit);
    UIUpdate(true);
}

void ImageProfile1M::callBecomeFirstResponder(pde::Control* field) {
    mProfile1MDlgData.focusedControl = field;
    UIUpdate(true);
}

// ---------------------------------------------------------------------------
// Lists

int32_t ImageProfile1M::numberOfRowsInTableView(pde::TableView* table) {
    Profile1MKindSlot* slot = Profile1MDlgCurrentSlot(&mProfile1MDlgData);
    if (!slot) return 0;
    // This list shows only profiles still on offer, so its row numbers are not indexes into the
    // device table. The driver list shows each node, in list order.
    if (table == oProfileUsableListView.get()) return Profile1MDlgOfferedUsableCount(slot);
    if (table == oProfileDriverListView.get()) return slot->driverProfileCount;
    return 0;
}

cf::Value ImageProfile1M::tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                             int32_t row) {
    Profile1MKindSlot* slot = Profile1MDlgCurrentSlot(&mProfile1MDlgData);
    const _UserProfile* profile = nullptr;
    if (table == oProfileUsableListView.get()) profile = Profile1MDlgOfferedUsableAt(slot, row);
    else if (table == oProfileDriverListView.get())
        if (_MyUserProfile* node = Profile1MDlgDriverNodeAt(slot, row)) profile = &node->profile;
    if (!profile) return cf::Value::string("");
    if (column == "fnam") return cf::Value::string(profile->fileName);
    if (column == "pnam") return cf::Value::string(profile->profileName);
    // Only the location is translated for display; the node keeps the untranslated text, which is
    // also what fillEditFields hands to the pop-up.
    if (column == "loca") return SpLocalizedString(cf::Value::string(profile->location));
    return cf::Value::string("");
}

void ImageProfile1M::tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                              int32_t row) {
    cell->fontSize = 12.0;
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
    if (table != oProfileDriverListView.get() || column != "fnam") return;
    auto* iconed = dynamic_cast<IconedCell*>(cell);
    _MyUserProfile* node = Profile1MDlgDriverNodeAt(Profile1MDlgCurrentSlot(&mProfile1MDlgData), row);
    // The icon is set to null explicitly for other rows, because a cell object may serve several
    // rows and would otherwise keep the icon of a device profile.
    if (iconed)
        iconed->icon = node && node->profile.source == kProfileSourceDevice
                           ? GetIconRefArgument("fileExist650", "iq/", nullptr, 0)
                           : nullptr;
}

bool ImageProfile1M::selectionShouldChangeInTableView(pde::TableView* table) {
    // The flag excuses one selection change and is used up by it, so handlers that move the
    // selection themselves set it first and the user's next click is validated again.
    if (mIsSkipValidate) {
        mIsSkipValidate = 0;
        return true;
    }
    int32_t id = table == oProfileUsableListView.get() ? kProfile1MUsableList : kProfile1MDriverList;
    return mValidation(id);
}

void ImageProfile1M::tableViewSelectionDidChange(pde::TableView*) {
    // The fields are filled from the newly selected node before the edit handlers run. Those
    // handlers copy the field texts into the selected node, so in the reverse order the new entry
    // would receive the names of the old one.
    fillEditFields();
    mEventNameEdit(kProfile1MFileNameEdit);
    mEventNameEdit(kProfile1MProfileNameEdit);
    UIUpdate(true);
}

void ImageProfile1M::reloadLists() {
    for (pde::TableView* list : {oProfileUsableListView.get(), oProfileDriverListView.get()})
        if (list) list->reloadData();
}

// With disable set the fields are also switched off; without it their enabled state stays as it
// was, since this method does not switch them on.
void ImageProfile1M::emptyEditFields(bool disable) {
    for (int32_t id : {kProfile1MFileNameEdit, kProfile1MProfileNameEdit}) {
        PDEControlDataRef d = data(id);
        if (!d) continue;
        PDEControlDataSetStringValue(d, cf::Value::string(""));
        if (disable) PDEControlDataSetEnabled(d, false);
    }
}

void ImageProfile1M::fillEditFields() {
    _MyUserProfile* node = _Profile1MDlgGetSelectedDriverProfile(&mProfile1MDlgData);
    // With no entry selected the fields keep their texts, so a caller that wants them blank calls
    // emptyEditFields itself.
    if (!node) return;
    if (PDEControlDataRef d = data(kProfile1MFileNameEdit)) PDEControlDataSetStringValue(d, cf::Value::string(node->profile.fileName));
    if (PDEControlDataRef d = data(kProfile1MProfileNameEdit))
        PDEControlDataSetStringValue(d, cf::Value::string(node->profile.profileName));
    // A location the pop-up does not list leaves its choice as it is.
    if (PDEControlDataRef d = data(kProfile1MLocationPopup)) PDEControlDataSetPPDValueString(d, cf::Value::string(node->profile.location));
}

// The location chosen for an entry made by hand; a device profile keeps its own.
void ImageProfile1M::mEventLocation() {
    PDEControlDataRef d = data(kProfile1MLocationPopup);
    _MyUserProfile* node = _Profile1MDlgGetSelectedDriverProfile(&mProfile1MDlgData);
    if (!d || !node || node->profile.source == kProfileSourceDevice) return;
    std::string chosen = textOf(PDEControlDataGetPPDValueString(mProfile1MDlgData.session, d, 0));
    if (chosen.empty()) return;
    CopyProfileText(node->profile.location, sizeof node->profile.location, chosen.c_str());
    // The selected row is remembered across the reload and set again, so the entry being edited
    // remains the selected one.
    int32_t selected = oProfileDriverListView ? oProfileDriverListView->SelectedRow() : -1;
    if (oProfileDriverListView) {
        oProfileDriverListView->reloadData();
        oProfileDriverListView->setSelectedRow(selected);
    }
}

// The kind of a slot; none (0) for a slot the kind list does not fill.
int32_t ImageProfile1M::kindOfIndex(int32_t index) {
    // The kind comes from the pop-up's choice at this position, not from the slot number. If the
    // list offers only "Destination", slot 0 is the output kind and slots 1 and 2 have none.
    PDEControlDataRef d = data(kProfile1MKindPopup);
    const _PPDUIOption* option = d ? PDEControlDataPPDInfo(d) : nullptr;
    if (!option || index < 0 || index >= static_cast<int32_t>(option->choices.size())) return kNoKind;
    return kindNamed(option->choices[index].key);
}

_UserProfileTable* ImageProfile1M::usableTableOf(int32_t index) {
    _ProfileContext* store = mProfile1MDlgData.profileContext;
    int32_t kind = kindOfIndex(index);
    return store && kind != kNoKind ? ProfileContextGetUsableProfileTable(store, kind) : nullptr;
}

_UserProfileTable* ImageProfile1M::driverTableOf(int32_t index) {
    _ProfileContext* store = mProfile1MDlgData.profileContext;
    int32_t kind = kindOfIndex(index);
    // Null means that the slot has no kind or that there is no store; mProfileTableRemake uses
    // this to pass over such slots.
    return store && kind != kNoKind ? ProfileContextGetDriverProfileTable(store, kind) : nullptr;
}

void ImageProfile1M::mEventProfileListPopup() {
    _Profile1MDlg& d = mProfile1MDlgData;
    int32_t index = oProfileListPopupList ? oProfileListPopupList->state : 0;
    // The pop-up's state is used as an index into the slots, so a value outside 0 to
    // kProfile1MKindSlots - 1 falls back to the first slot.
    if (index < 0 || index >= kProfile1MKindSlots) index = 0;
    // Only a choice by the user is validated, since other handlers call this method too. If the
    // current entry may not be left, the pop-up returns to the kind still shown.
    if (mEventID == kProfile1MKindPopup && !mValidation(kProfile1MKindPopup)) {
        if (oProfileListPopupList) oProfileListPopupList->state = d.curProfileID;
        return;
    }
    // Removing the selection below may ask selectionShouldChangeInTableView, which must not
    // validate a second time. The flag is reset at the end in case no selection change used it up.
    mIsSkipValidate = 1;
    if (index != d.curProfileID || !mCurrentIndexValid) {
        d.curProfileID = index;
        mCurrentIndexValid = true;
        if (oProfileDriverListView) oProfileDriverListView->setSelectedRow(-1);
        emptyEditFields(true);
    }
    Profile1MKindSlot& slot = d.slots[d.curProfileID];
    // The device table is looked up again on each call, before the reload, so that the list does
    // not draw from a pointer kept from an earlier state of the store.
    slot.usableProfileTable = usableTableOf(d.curProfileID);
    reloadLists();
    fillEditFields();
    mIsSkipValidate = 0;
}

void ImageProfile1M::mDriverProfListRelease() {
    for (Profile1MKindSlot& slot : mProfile1MDlgData.slots) freeList(&slot);
}

void ImageProfile1M::releaseUsableLists() {
    for (Profile1MKindSlot& slot : mProfile1MDlgData.slots) {
        // The loops over device profiles are bounded by the size of this vector, so an empty one
        // means that nothing is matched, whatever the table still holds.
        slot.usableProfileStatus.clear();
        slot.usableProfileCount = 0;
    }
}

void ImageProfile1M::allocateUsableStatus() {
    for (int32_t i = 0; i < kProfile1MKindSlots; ++i) {
        Profile1MKindSlot& slot = mProfile1MDlgData.slots[i];
        slot.usableProfileTable = usableTableOf(i);
        slot.usableProfileCount = UserProfileTableGetCount(slot.usableProfileTable);
        // A status of 1 means still on offer and 0 means already in the driver list. Everything
        // starts on offer, and mDriverProfListUpdate then takes out what the list already has. The
        // lower bound keeps a negative count from becoming a huge size.
        slot.usableProfileStatus.assign(std::max(slot.usableProfileCount, 0), 1);
    }
}

void ImageProfile1M::mDriverProfListCreate() {
    // The old nodes are released first; otherwise a second call would append the stored profiles
    // to those already listed.
    mDriverProfListRelease();
    _ProfileContext* store = mProfile1MDlgData.profileContext;
    if (!store) return;
    for (int32_t i = 0; i < kProfile1MKindSlots; ++i) {
        Profile1MKindSlot& slot = mProfile1MDlgData.slots[i];
        _UserProfileTable* table = driverTableOf(i);
        for (int32_t r = 0, n = UserProfileTableGetCount(table); r < n; ++r) {
            const _UserProfile* item = UserProfileTableGetItem(table, r);
            _MyUserProfile* node = item ? appendNode(&slot, *item) : nullptr;
            // Only entries that came from the device can hide an offered profile. An entry made by
            // hand is listed without touching the status array.
            if (!node || node->profile.source != kProfileSourceDevice) continue;
            for (int32_t u = 0; u < static_cast<int32_t>(slot.usableProfileStatus.size()); ++u) {
                const _UserProfile* usable = UserProfileTableGetItem(slot.usableProfileTable, u);
                if (usable && IsSameProfile(usable, &node->profile)) slot.usableProfileStatus[u] = 0;
            }
        }
    }
}

void ImageProfile1M::mDriverProfListUpdate() {
    for (Profile1MKindSlot& slot : mProfile1MDlgData.slots) {
        int32_t r = 0;
        for (_MyUserProfile* node = slot.driverProfileStart; node && r < slot.driverProfileCount; node = node->next, ++r) {
            // Each entry loses its device mark first and regains it only through a match, so a
            // profile that the device no longer offers becomes an ordinary driver entry. With no
            // statuses, as after a cancelled read, nothing matches.
            node->profile.source = kProfileSourceDriver;
            for (int32_t u = 0; u < static_cast<int32_t>(slot.usableProfileStatus.size()); ++u) {
                const _UserProfile* usable = UserProfileTableGetItem(slot.usableProfileTable, u);
                if (!usable || !offeredEquals(*usable, node->profile)) continue;
                slot.usableProfileStatus[u] = 0;
                // The entry takes over the device's version of the profile, and the source is set
                // afterwards because the copy overwrites it. The first match ends the search.
                CopyUserProfile(&node->profile, usable);
                node->profile.source = kProfileSourceDevice;
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Reading the device

void ImageProfile1M::mEventUsableBodyButton() {
    if (!mValidation(kProfile1MUsableBodyButton)) return;
    mIsSkipValidate = 0;
    for (int32_t id : {kProfile1MHintIcon, kProfile1MHintText})
        if (PDEControlDataRef d = data(id)) PDEControlDataSetHidden(d, true);
    emptyEditFields(true);
    mProfileInfoFromMIB();
    // Matching has to wait until the read has finished, as it needs the new tables and statuses.
    mDriverProfListUpdate();
    fillEditFields();
    // The kind has not changed, but the invalid index makes the handler drop the selection, empty
    // the fields and reload both lists.
    mCurrentIndexValid = false;
    mEventProfileListPopup();
}

void ImageProfile1M::mProfileInfoFromMIB() {
    _ImagePluginContextBlock* block = mProfile1MDlgData.PluginContext;
    pde::WaitingWindow* window = block ? block->waitWindow : nullptr;
    if (!window) return;
    PDEControlDataRef ok = data(kProfile1MOK);
    // OK stays off while the worker runs, since it would write back and free lists during the
    // read.
    PDEControlDataSetEnabled(ok, false);
    // The flag is 0 while the read runs, 1 once a cancel is requested and 2 when the worker has
    // finished. It must be reset before the worker starts, or a leftover 2 would make cancelAction
    // ignore the user.
    mCancelFlag = 0;
    isMIB = 1;
    window->setCancelSelector([this] { cancelAction(); });
    // A zero result means that the worker started, and the modal window then holds this method
    // until the worker calls abortModal. The worker stores 2 before that call, which also ends the
    // wait in cancelAction.
    if (window->detachWorker([this, window] {
            mThread();
            mCancelFlag = 2;
            window->abortModal();
        }) == 0) {
        window->center();
        window->runModal();
        window->close();
    } else {
        isMIB = 0;
    }
    PDEControlDataSetEnabled(ok, true);
}

void ImageProfile1M::mThread() {
    _Profile1MDlg& d = mProfile1MDlgData;
    _ImagePluginContextBlock* block = d.PluginContext;
    // With Wake-on-LAN enabled, only a result of 1 counts as awake. In the other branch the comma
    // expression calls the sleep release and yields true whatever that call did, so the read is
    // then always attempted.
    bool awake = IstWakeOnLanEnable(d.session)
                     ? PDECoreSendMPAndPing(d.session, block->waitWindow, &mCancelFlag) == 1
                     : (PDECoreSleepReleaseByMIB(d.session, block->waitWindow, &mCancelFlag), true);
    if (awake) {
        mPrinterProfListGetMIB();
    } else if (mCancelFlag != 1) {
        // A device that cannot be woken is not readable: its old list is not shown as current.
        isMIB = 0;
        releaseUsableLists();
        if (d.profileContext) ImagePluginSetKindUserProfileAllContext(d.profileContext);
    }
    // Checked after both paths, so a cancel during waking or reading clears any partial offer.
    // isMIB is left alone here, which allows another attempt after a cancelled wake-up.
    if (mCancelFlag == 1) {
        releaseUsableLists();
        if (d.profileContext) ImagePluginSetKindUserProfileAllContext(d.profileContext);
    }
}

void ImageProfile1M::mPrinterProfListGetMIB() {
    _Profile1MDlg& d = mProfile1MDlgData;
    bool walked = false;
    // The model check comes before the walk, and both receive the cancel flag so that a request
    // can reach them while they run.
    if (PDECoreCheckMibPrinterModel(d.session, &mCancelFlag)) {
        uint8_t cancelled = 0;
        walked = d.profileContext &&
                 ProfileContextGetMibProfilesArgument(d.profileContext, d.session, 1, &mCancelFlag, &cancelled);
        // A failed walk leaves the device unreadable; a cancelled one may be tried again.
        isMIB = walked || cancelled ? 1 : 0;
        d.mibConnected = walked ? 1 : 0;
    } else if (mCancelFlag != 1) {
        // Not a supported model now: an earlier read is not current any more.
        isMIB = 0;
        d.mibConnected = 0;
    }
    if (walked) {
        // Statuses are built only after a complete walk, when the table counts they are sized from
        // are final. The other path empties them.
        allocateUsableStatus();
    } else {
        releaseUsableLists();
        if (d.profileContext) ImagePluginSetKindUserProfileAllContext(d.profileContext);
    }
}

void ImageProfile1M::cancelAction() {
    int32_t running = 0;
    // The exchange succeeds only from 0 to 1, so a second press or a finished worker returns at
    // once. After a successful request this call blocks, looking every half second, until the
    // worker stores 2.
    if (mCancelFlag == 2 || !mCancelFlag.compare_exchange_strong(running, 1)) return;
    while (mCancelFlag != 2) usleep(500000);
}

// ---------------------------------------------------------------------------
// Editing

_MyUserProfile* ImageProfile1M::mDriverProfListNewLastItem() {
    Profile1MKindSlot* slot = Profile1MDlgCurrentSlot(&mProfile1MDlgData);
    // The limit applies to each kind separately, since the count belongs to the current slot.
    if (!slot || slot->driverProfileCount >= kUserProfileMax) return nullptr;
    _UserProfile blank;
    return appendNode(slot, blank);
}

void ImageProfile1M::mEventNew() {
    if (!mValidation(kProfile1MNewButton)) return;
    mIsSkipValidate = 0;
    _MyUserProfile* node = mDriverProfListNewLastItem();
    if (!node) return;
    PDEControlDataRef location = data(kProfile1MLocationPopup);
    std::string chosen = location ? textOf(PDEControlDataGetPPDValueString(mProfile1MDlgData.session, location, 0)) : "";
    // A new entry starts with empty names and a driver source, so it never hides an offered
    // profile by itself. Its location is the one chosen in the pop-up, or "Disk" when none is
    // chosen.
    SetUserProfile(&node->profile, 1, kProfileSourceDriver, "", "", chosen.empty() ? "Disk" : chosen.c_str());
    emptyEditFields(false);
    if (oProfileDriverListView) {
        oProfileDriverListView->reloadData();
        // The node was appended at the end, so its row is the count minus one; the reload has to
        // come first for that row to exist in the list.
        oProfileDriverListView->setSelectedRow(Profile1MDlgCurrentSlot(&mProfile1MDlgData)->driverProfileCount - 1);
    }
}

bool ImageProfile1M::mEventOneAddButton(bool fromSelection) {
    Profile1MKindSlot* slot = Profile1MDlgCurrentSlot(&mProfile1MDlgData);
    if (!slot) return false;
    int32_t index = -1;
    // Without a selection the first offered row is taken. Each successful add removes that row
    // from the offer, so mEventAllAdd can ask for row 0 again and again.
    int32_t row = fromSelection ? (oProfileUsableListView ? oProfileUsableListView->SelectedRow() : -1) : 0;
    _UserProfile* usable = row >= 0 ? Profile1MDlgOfferedUsableAt(slot, row, &index) : nullptr;
    if (!usable) return false;
    if (!mValidation(kProfile1MOneAddButton)) return false;
    if (slot->driverProfileCount >= kUserProfileMax || !appendNode(slot, *usable)) return false;
    // The index is the position in the device table, not the row. With statuses 0, 1, 1 the first
    // offered row belongs to index 1, and marking index 0 instead would leave the added profile on
    // offer.
    slot->usableProfileStatus[index] = 0;
    if (fromSelection) {
        reloadLists();
        if (oProfileDriverListView) oProfileDriverListView->setSelectedRow(slot->driverProfileCount - 1);
        if (oProfileUsableListView) oProfileUsableListView->setSelectedRow(-1);
    }
    return true;
}

void ImageProfile1M::mEventAllAdd() {
    Profile1MKindSlot* slot = Profile1MDlgCurrentSlot(&mProfile1MDlgData);
    // The loop ends when nothing is on offer or when an add is refused, for instance because the
    // driver list is full; without the second condition a full list would keep it running forever.
    while (slot && Profile1MDlgOfferedUsableCount(slot) > 0 && mEventOneAddButton(false)) {
    }
    reloadLists();
}

void ImageProfile1M::mEventDelete() {
    Profile1MKindSlot* slot = Profile1MDlgCurrentSlot(&mProfile1MDlgData);
    pde::TableView* list = oProfileDriverListView.get();
    int32_t row = list ? list->SelectedRow() : -1;
    if (!slot || row < 0 || row >= slot->driverProfileCount) return;
    // Validation is skipped because the entry being removed may be unfinished, and an incomplete
    // name must not prevent its deletion.
    mIsSkipValidate = 1;
    // The list is linked in one direction only, so the predecessor is needed to unlink the node.
    // For row 0 there is none, and the head of the slot is moved instead.
    _MyUserProfile* prev = row > 0 ? Profile1MDlgDriverNodeAt(slot, row - 1) : nullptr;
    _MyUserProfile* node = prev ? prev->next : slot->driverProfileStart;
    if (!node) return;
    (prev ? prev->next : slot->driverProfileStart) = node->next;
    // Deleting the last node moves the tail back, to null when it was the only one. appendNode
    // writes through the tail and would otherwise use freed memory.
    if (slot->driverProfileLast == node) slot->driverProfileLast = prev;
    --slot->driverProfileCount;
    if (node->profile.source == kProfileSourceDevice) {
        for (int32_t u = 0; u < static_cast<int32_t>(slot->usableProfileStatus.size()); ++u) {
            const _UserProfile* usable = UserProfileTableGetItem(slot->usableProfileTable, u);
            // A profile that came from the device goes back on offer. The comparison reads the
            // node, so it has to happen before the delete.
            if (usable && IsSameProfile(usable, &node->profile)) slot->usableProfileStatus[u] = 1;
        }
        if (oProfileUsableListView) oProfileUsableListView->reloadData();
    }
    delete node;
    Profile1MDlg_ClearFixedConstraints(&mProfile1MDlgData);
    list->reloadData();
    // The selection stays on the same row, which now holds the next entry. Deleting row 2 of three
    // leaves a count of 2, so row 1 is selected instead.
    if (slot->driverProfileCount == 0) emptyEditFields(false);
    else if (row >= slot->driverProfileCount) list->setSelectedRow(row - 1);
    else list->setSelectedRow(row);
    fillEditFields();
    mIsSkipValidate = 0;
}

void ImageProfile1M::mEventNameEdit(int32_t controlID) {
    PDEControlDataRef d = data(controlID);
    _MyUserProfile* node = _Profile1MDlgGetSelectedDriverProfile(&mProfile1MDlgData);
    if (!d || !node) return;
    // The field text is written straight to the selected node, cut to the size of the store's
    // field by the copy. A missing text is stored as an empty name.
    const std::string* text = PDEControlDataGetEditTextString(d);
    std::string value = text ? *text : std::string();
    if (controlID == kProfile1MFileNameEdit) CopyProfileText(node->profile.fileName, sizeof node->profile.fileName, value.c_str());
    else CopyProfileText(node->profile.profileName, sizeof node->profile.profileName, value.c_str());
    PDEControlDataUpdateSetting(d);
    int32_t selected = oProfileDriverListView ? oProfileDriverListView->SelectedRow() : -1;
    if (oProfileDriverListView) {
        oProfileDriverListView->reloadData();
        oProfileDriverListView->setSelectedRow(selected);
    }
}

bool ImageProfile1M::mValidation(int32_t controlID) {
    // Returns true when the user may go on to the given control. The constraints are rebuilt first
    // so that the decision rests on the current texts; on refusal the alert shows the reason and
    // the caller has to stop.
    Profile1MDlg_ClearFixedConstraints(&mProfile1MDlgData);
    Profile1MDlg_ApplyFixedConstraints(&mProfile1MDlgData);
    cf::Value message;
    if (!Profile1MDlg_IsFocusLimited(&mProfile1MDlgData, controlID, &message)) return true;
    SpShowAlertAndSetAppDelegate(cf::Value(), message, cf::Value());
    return false;
}

void ImageProfile1M::mProfileTableRemake() {
    _ProfileContext* store = mProfile1MDlgData.profileContext;
    if (!store) return;
    ProfileContextResetUsableProfiles(store);
    // Only the kinds the manager lists are rebuilt; the others keep their profiles.
    for (int32_t i = 0; i < kProfile1MKindSlots; ++i) {
        Profile1MKindSlot& slot = mProfile1MDlgData.slots[i];
        _UserProfileTable* table = driverTableOf(i);
        if (!table) continue;
        // The table is emptied and refilled from the linked list, so deletions, edits and order
        // all carry over without tracking single changes.
        UserProfileTableDeleteAll(table);
        int32_t r = 0;
        for (_MyUserProfile* node = slot.driverProfileStart; node && r < slot.driverProfileCount; node = node->next, ++r)
            UserProfileTableAddItem(table, &node->profile);
    }
}

void ImageProfile1M::mEventOK_Cancel(bool ok) {
    if (ok) {
        // A failed validation returns before anything is released, so the dialog stays open with
        // its lists intact.
        if (!mValidation(kProfile1MOK)) return;
        // The store must be rebuilt before the release below, because the linked lists are the
        // only place where the edits exist. Cancel skips this step and leaves the driver tables as
        // they were.
        mProfileTableRemake();
    }
    mDriverProfListRelease();
    SpCloseWindow(ok);
    releaseUsableLists();
}
