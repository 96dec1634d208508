/*
 * Keeps a usable and a driver table of profiles for each of three kinds, and moves entries between
 * the device, the settings dictionaries and popup choices. A store is first created from the
 * product's custom info; a device read then collects rows and sorts them into the usable tables,
 * marking the driver entries it finds again. Driver tables are loaded from and saved to the
 * IQ-ProfileList dictionary. The first item with an empty file name ends a table, so entries must
 * stay packed from slot 0. The last functions start a separate download manager program.
 */
#include "tonality/ProfileStore.h"

#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "tonality/ImageContext.h"
#include "common/CFUtilities.h"
#include "pde/ControlData.h"
#include "pde/Device.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"
#include "pde/Waiting.h"

extern char** environ;

// In these key tables the row with id -1 ends the search, so new rows go before it. The class and
// color space ids are also compared with the integers the device reports, which is why they cannot
// be renumbered freely.
const ProfileKeyRow kProfileClassKeyTable[] = {
    {0, "other"}, {1, "scnr"}, {2, "mntr"}, {3, "prtr"}, {4, "link"},
    {5, "spec"},  {6, "abst"}, {7, "nmcl"}, {-1, nullptr},
};

const ProfileKeyRow kProfileColorSpaceKeyTable[] = {
    {0, "Other"},  {1, "Xyz"},   {2, "Lab"},   {3, "Luv"},   {4, "YCbCr"}, {5, "Yxy"},   {6, "Rgb"},
    {7, "Gray"},   {8, "Hsv"},   {9, "Hls"},   {10, "Cmyk"}, {11, "Cmy"},  {12, "Clr2"}, {13, "Clr3"},
    {14, "Clr4"},  {15, "Clr5"}, {16, "Clr6"}, {17, "Clr7"}, {18, "Clr8"}, {19, "Clr9"}, {20, "ClrA"},
    {21, "ClrB"},  {22, "ClrC"}, {23, "ClrD"}, {24, "ClrE"}, {25, "ClrF"}, {-1, nullptr},
};

// The ids 0 to 5 double as indexes into the store's sourceNames, and a row's sourceType selects
// its name through the same number.
const ProfileKeyRow kProfileSourceKeyTable[] = {
    {0, "unknown"},    {1, "internalROM"}, {2, "internalHD"},      {3, "downLoadRAM"},
    {4, "downLoadHD"}, {5, "downLoadFlashROM"}, {-1, nullptr},
};

// These spellings are the ones stored in profile items and compared by exact match, so locationOf
// turns a configured name into the spelling found here.
const ProfileKeyRow kProfileLocationKeyTable[] = {
    {0, "---"}, {1, "ROM"}, {2, "RAM"}, {3, "Disk"}, {4, "Flash"}, {-1, nullptr},
};

namespace {

// Both name lists run parallel to the typeSpecs, usable and driver arrays, and their order must
// agree with kindIndex. The plain names are looked up in the device settings, the IQ- names in the
// saved profile list.
constexpr const char* kKindNames[3] = {"RGBColor", "Destination", "Simulation"};
constexpr const char* kStoredKindNames[3] = {"IQ-RGBColor", "IQ-Destination", "IQ-Simulation"};
// Entry i names the setting that fills baseOids[i], and readRow picks its column with the kOid
// constants, so this order has to follow those constants.
constexpr const char* kOidNames[kProfileOidCount] = {"ProfileIndex",    "SourceType",   "ProfileName",
                                                     "ProfileFileName", "ProfileClass", "ProfileColorSpace",
                                                     "ProfileAvailability"};

// There is no error value: a kind that is neither output nor simulation selects the first table.
int kindIndex(int32_t kind) { return kind == kProfileKindOutput ? 1 : kind == kProfileKindSimulation ? 2 : 0; }

const std::string* stringIn(const cf::Value& dict, const char* key) {
    return CFDictionaryGetValueWithType(dict, key, kZRTypeString).asString();
}

// Turns the configured class and color space names into ids and drops names the key tables do not
// know. If either array is missing, the spec stays empty, and rowSuits then accepts all rows for
// that kind. For example, the classes "prtr" and "foo" leave only the id 3.
void fillTypeSpec(ProfileTypeSpec* spec, const cf::Value& kindDict) {
    cf::Value classes = CFDictionaryGetValueWithType(kindDict, "ProfileClass", kZRTypeArray);
    cf::Value spaces = CFDictionaryGetValueWithType(kindDict, "ProfileColorSpace", kZRTypeArray);
    if (classes.isNull() || spaces.isNull()) return;
    for (const cf::Value& c : *classes.asArray()) {
        int32_t id = c.asString() ? ProfileKeyTableFindID(kProfileClassKeyTable, c.asString()->c_str()) : -1;
        // The limit of 8 matches the eight class ids, and the 26 below matches the color space
        // ids, so a list without repeats fits in full. A repeated name takes another place.
        if (id >= 0 && spec->classCount < 8) spec->classIDs[spec->classCount++] = id;
    }
    for (const cf::Value& s : *spaces.asArray()) {
        int32_t id = s.asString() ? ProfileKeyTableFindID(kProfileColorSpaceKeyTable, s.asString()->c_str()) : -1;
        if (id >= 0 && spec->colorSpaceCount < 26) spec->colorSpaceIDs[spec->colorSpaceCount++] = id;
    }
}

void readMibSettings(_ProfileContext* store, const cf::Value& mib) {
    cf::Value base = CFDictionaryGetValueWithType(mib, "BaseOid", kZRTypeDictionary);
    for (int i = 0; i < kProfileOidCount; ++i) {
        // A cut OID would name another object: one that does not fit stays empty.
        const std::string* oid = stringIn(base, kOidNames[i]);
        // The strict comparison leaves one byte for the terminating null, which the copy of size()
        // + 1 bytes includes.
        if (oid && oid->size() < sizeof store->baseOids[i]) std::memcpy(store->baseOids[i], oid->c_str(), oid->size() + 1);
    }
    cf::Value types = CFDictionaryGetValueWithType(mib, "ProfileTypeTable", kZRTypeDictionary);
    for (int k = 0; k < 3; ++k)
        fillTypeSpec(&store->typeSpecs[k], CFDictionaryGetValueWithType(types, kKindNames[k], kZRTypeDictionary));
    cf::Value sources = CFDictionaryGetValueWithType(mib, "ProfileSourceTable", kZRTypeDictionary);
    // Each source id leads to a named entry whose "Name" text becomes the location of profiles
    // from that source. An id without an entry keeps its empty name, for which locationOf gives
    // "---".
    for (int32_t id = 0; id < 6; ++id) {
        cf::Value entry =
            CFDictionaryGetValueWithType(sources, ProfileKeyTableFindName(kProfileSourceKeyTable, id), kZRTypeDictionary);
        if (const std::string* name = stringIn(entry, "Name"))
            CopyProfileText(store->sourceNames[id], sizeof store->sourceNames[id], name->c_str());
    }
    store->UserProfileType = CFDictionaryGetValueWithType(mib, "UserProfileType", kZRTypeArray);
    store->UserProfileSource = CFDictionaryGetValueWithType(mib, "UserProfileSource", kZRTypeArray);
}

// Besides clearing the items, this numbers the tables 1 to 3, so a new store needs it before its
// tables carry a kind.
void resetTables(_UserProfileTable* tables) {
    for (int k = 0; k < 3; ++k) {
        tables[k].kind = k + 1;
        UserProfileTableDeleteAll(&tables[k]);
    }
}

bool contains(const int32_t* ids, int32_t count, int32_t id) {
    for (int32_t i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}

// An empty id list sets no limit, while a filled one must contain the row's value, and both tests
// must pass. With classes {3} and color spaces {10}, a row of class 3 and color space 6 is turned
// down.
bool rowSuits(const MibProfileEntry& row, const ProfileTypeSpec& spec) {
    bool classOk = spec.classCount == 0 || contains(spec.classIDs, spec.classCount, row.profileClass);
    bool spaceOk = spec.colorSpaceCount == 0 || contains(spec.colorSpaceIDs, spec.colorSpaceCount, row.colorSpace);
    return classOk && spaceOk;
}

// A source type outside 0 to 5 is treated as 0. The configured name is looked up without regard to
// case and replaced by the table's spelling, so "disk" gives id 3 and then "Disk". The result
// points to static text, so a row can keep the pointer.
const char* locationOf(const _ProfileContext* store, int32_t sourceType) {
    if (sourceType < 0 || sourceType > 5) sourceType = 0;
    int32_t id = ProfileKeyTableFindID(kProfileLocationKeyTable, store->sourceNames[sourceType]);
    const char* key = id >= 0 ? ProfileKeyTableFindName(kProfileLocationKeyTable, id) : nullptr;
    return key ? key : "---";
}

// One row of the device's table: 0, or the first read's failure.
int32_t readRow(_ProfileContext* store, ZRSession session, int32_t r, std::atomic<int32_t>* cancelFlag,
                MibProfileEntry* row) {
    char buffer[kPDEMibBufferSize];
    // Addresses one cell by appending ".1." and the row number to the column's base: a base B and
    // row 3 give B.1.3.
    auto oidOf = [&](int column) {
        char oid[160];
        std::snprintf(oid, sizeof oid, "%s.1.%d", store->baseOids[column], r);
        return std::string(oid);
    };
    auto integer = [&](int column, int32_t* out) {
        std::memset(buffer, 0, sizeof buffer);
        int32_t rc = PDECoreGetMibValue(session, kPDEMibInteger, oidOf(column).c_str(), buffer, cancelFlag, 0);
        // Copying the bytes avoids reading an int32_t through a char buffer that may not be
        // aligned for it. After a failure the target keeps its former value.
        if (rc == 0) std::memcpy(out, buffer, sizeof *out);
        return rc;
    };
    auto text = [&](int column, char* field, size_t size) {
        std::memset(buffer, 0, sizeof buffer);
        int32_t rc = PDECoreGetMibValue(session, kPDEMibOctetString, oidOf(column).c_str(), buffer, cancelFlag, 0);
        // Forces an end into a reply that fills the buffer, because CopyProfileText measures the
        // text with strlen.
        buffer[sizeof buffer - 1] = 0;
        if (rc == 0) CopyProfileText(field, size, buffer);
        return rc;
    };
    int32_t availability = 0;
    // Each read runs only while rc is still 0, so the first failure skips the rest and its code is
    // what the caller gets. The row may then be partly filled, and the caller discards it.
    int32_t rc = integer(kOidProfileIndex, &row->index);
    if (rc == 0) rc = integer(kOidProfileClass, &row->profileClass);
    if (rc == 0) rc = integer(kOidSourceType, &row->sourceType);
    if (rc == 0) rc = text(kOidProfileName, row->name, sizeof row->name);
    if (rc == 0) rc = text(kOidProfileFileName, row->fileName, sizeof row->fileName);
    if (rc == 0) rc = integer(kOidColorSpace, &row->colorSpace);
    if (rc == 0) rc = integer(kOidAvailability, &availability);
    // Only the low byte is kept: 257 becomes 1 and 256 becomes 0.
    row->availability = static_cast<uint8_t>(availability & 0xff);
    return rc;
}

// Compares the collected device rows with the driver table of one kind. A driver entry found on
// the device is marked as coming from the device; a row without such an entry goes into the usable
// table. The caller empties the usable table first, otherwise old rows would stay and new ones
// would follow them.
void updateKind(_ProfileContext* store, int k, int32_t mode) {
    _UserProfileTable* usable = &store->usable[k];
    _UserProfileTable* driver = &store->driver[k];
    for (int32_t i = 0; i < store->mibProfileCount; ++i) {
        const MibProfileEntry& row = store->mibProfiles[i];
        // Source type 2 and those above 3 pass, so rows of types 0, 1 and 3 appear in neither
        // step.
        if (!(row.sourceType == 2 || row.sourceType > 3) || !row.suitsKind[k]) continue;
        int32_t n = UserProfileTableGetCount(driver);
        bool confirmed = false;
        for (int32_t d = 0; d < n; ++d) {
            _UserProfile* p = &driver->items[d];
            if (std::strcmp(p->fileName, row.fileName) == 0 && std::strcmp(p->profileName, row.name) == 0 &&
                std::strcmp(p->location, row.locationKey) == 0) {
                // The texts are passed from the row, not from p, because SetUserProfile clears the
                // item before it copies them.
                SetUserProfile(p, 1, kProfileSourceDevice, row.fileName, row.name, row.locationKey);
                confirmed = true;
                break;
            }
        }
        // Mode 1 lists confirmed rows as usable too; in other modes a profile already in the
        // driver table is left out of the usable one.
        if (confirmed && mode != 1) continue;
        if (UserProfileTableGetCount(usable) >= kUserProfileMax) return;
        UserProfileTableAddItemWithParam(usable, kProfileSourceDevice, row.fileName, row.name, row.locationKey);
    }
}

int32_t sourceOf(const cf::Value& entry) {
    if (auto n = entry.asInteger()) return static_cast<int32_t>(*n);
    const std::string* s = entry.asString();
    // The empty string is caught first because strtol would stop at once at its end and yield 0,
    // as if a number had been read.
    if (!s || s->empty()) return kProfileSourceUnknown;
    char* end = nullptr;
    long v = std::strtol(s->c_str(), &end, 10);
    // The whole string must be a number: "2" is accepted, while "2x" stops at the x and counts as
    // unknown. SetUserProfile later turns numbers that are neither the device nor the driver
    // source into unknown as well.
    return *end == 0 ? static_cast<int32_t>(v) : kProfileSourceUnknown;
}

// Rebuilds one driver table from four parallel arrays, where index i in each describes the same
// profile. If one array is missing nothing is added, and a bad element drops only its own entry.
void readKind(_UserProfileTable* table, const cf::Value& kindDict) {
    cf::Value kinds = CFDictionaryGetValueWithType(kindDict, "IQ-kind", kZRTypeArray);
    cf::Value files = CFDictionaryGetValueWithType(kindDict, "IQ-FileName", kZRTypeArray);
    cf::Value names = CFDictionaryGetValueWithType(kindDict, "IQ-ProfileName", kZRTypeArray);
    cf::Value locations = CFDictionaryGetValueWithType(kindDict, "OQ-Location", kZRTypeArray);
    if (kinds.isNull() || files.isNull() || names.isNull() || locations.isNull()) return;
    // A hand-edited file may hold arrays of unequal length: the shortest decides.
    size_t n = std::min({kinds.count(), files.count(), names.count(), locations.count()});
    for (size_t i = 0; i < n; ++i) {
        const std::string* file = files.at(i).asString();
        const std::string* name = names.at(i).asString();
        const std::string* location = locations.at(i).asString();
        // An empty profile name is allowed at this point, but an empty file name is not, since it
        // would mark the end of the table.
        if (!file || !name || !location || file->empty()) continue;
        if (!IsCleanProfileText(file->c_str()) || !IsCleanProfileText(name->c_str()) ||
            !IsCleanProfileText(location->c_str()))
            continue;
        _UserProfile item;
        // Filling the item before the search means that the clipped texts are compared, so two
        // long names that become equal when cut count as one profile.
        SetUserProfile(&item, 1, sourceOf(kinds.at(i)), file->c_str(), name->c_str(), location->c_str());
        int32_t count = UserProfileTableGetCount(table);
        _UserProfile* same = nullptr;
        for (int32_t p = 0; p < count && !same; ++p) {
            _UserProfile* q = &table->items[p];
            if (std::strcmp(q->fileName, item.fileName) == 0 && std::strcmp(q->profileName, item.profileName) == 0 &&
                std::strcmp(q->location, item.location) == 0)
                same = q;
        }
        // A repeated entry replaces the earlier one in place, so the later source wins and the
        // order of the list is kept.
        if (same) CopyUserProfile(same, &item);
        else UserProfileTableAddItem(table, &item);
    }
}

// Writes the four arrays that readKind takes apart. Each profile adds to all four or to none,
// because a single missing element would shift the later entries against each other. An item of
// unknown source ends the list just as an empty one does.
cf::Value kindDictionary(const _UserProfileTable& table) {
    cf::MutableArray kinds, files, names, locations;
    for (int32_t i = 0; i < kUserProfileMax; ++i) {
        const _UserProfile& p = table.items[i];
        if (p.source == kProfileSourceUnknown || p.fileName[0] == 0) break;
        // A name no settings file can hold is left out, not the whole file.
        if (!IsCleanProfileText(p.fileName) || !IsCleanProfileText(p.profileName) || !IsCleanProfileText(p.location))
            continue;
        kinds.append(cf::Value::string(std::to_string(p.source)));
        files.append(cf::Value::string(p.fileName));
        names.append(cf::Value::string(p.profileName));
        locations.append(cf::Value::string(p.location));
    }
    return cf::Value::dictionary({{"IQ-kind", kinds.build()},
                                  {"IQ-FileName", files.build()},
                                  {"IQ-ProfileName", names.build()},
                                  {"OQ-Location", locations.build()}});
}

// Returns an empty string when the plug-in name or the configured path is missing, which both
// callers treat as having no program.
std::string applicationPath(ZRSession session) {
    cf::Value plugin = PDECoreGetPluginNameArgument(session);
    if (!plugin.asString()) return {};
    cf::Value section =
        MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session), *plugin.asString(), session);
    const std::string* path = stringIn(CFDictionaryGetValueWithType(section, "QualityAdjustment", kZRTypeDictionary),
                                       "ApplicationPath");
    return path ? *path : std::string();
}

// The regular file test matters because directories, application bundles included, usually carry
// the execute bit too and would pass access alone. stat follows links, so a link to an executable
// file is accepted.
bool isAbsoluteExecutable(const std::string& path) {
    struct stat st {};
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace

int32_t ProfileKeyTableFindID(const ProfileKeyRow* table, const char* name) {
    if (!table || !name) return -1;
    // The loop stops on the row with id -1 before its null name could reach strcasecmp.
    for (; table->id != -1; ++table)
        if (strcasecmp(table->name, name) == 0) return table->id;
    return -1;
}

const char* ProfileKeyTableFindName(const ProfileKeyRow* table, int32_t id) {
    if (!table) return nullptr;
    for (; table->id != -1; ++table)
        if (table->id == id) return table->name;
    return nullptr;
}

// Copies at most size - 1 bytes and steps back when the cut falls inside a UTF-8 character. With
// size 4 and the bytes 61 61 C3 A9, n starts at 3; the byte there, A9, continues a character, so n
// drops to 2 and the field holds "aa".
void CopyProfileText(char* field, size_t size, const char* text) {
    if (!field || size == 0) return;
    size_t length = text ? std::strlen(text) : 0;
    size_t n = length < size - 1 ? length : size - 1;
    // Never end inside a character: the byte after the cut must not continue one.
    if (n < length)
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    if (n) std::memcpy(field, text, n);
    // Clearing the whole rest both ends the text and removes older bytes, which IsSameProfile
    // needs because it compares the complete location field.
    std::memset(field + n, 0, size - n);
}

bool IsCleanProfileText(const char* text) {
    return text && CheckTextWithRule(text, ControlTextInfo{kTextRulePrintable, 0, 0}) == kTextCheckOK;
}

// ---------------------------------------------------------------------------
// The store

int ImagePluginCreateProfileContextArgument(_ImagePluginContextBlock* block) {
    if (!block) return 0;
    // All the settings are fetched and the new store allocated before the old one is deleted, so a
    // failure leaves the block with the store it had. On success, pointers into the old store are
    // no longer valid.
    cf::Value product = PDECoreGetPPDProductNameArgument(block->session);
    cf::Value plugin = PDECoreGetPluginNameArgument(block->session);
    if (!product.asString() || !plugin.asString()) return 0;
    cf::Value section = MyPListCreateCustomInfoDictionary(product, *plugin.asString(), block->session);
    cf::Value mib = CFDictionaryGetValueWithType(section, "MIB", kZRTypeDictionary);
    if (mib.isNull()) return 0;
    auto* store = new (std::nothrow) _ProfileContext();
    if (!store) return 0;
    ImagePluginDeleteProfileContext(&block->ProfileTableData);
    block->ProfileTableData = store;
    auto enable = CFDictionaryGetValueWithType(mib, "Enable", kZRTypeBoolean).asBoolean();
    // A missing "Enable" counts as off. The store still exists then, and its driver tables can be
    // loaded and saved, but the device read returns false.
    store->enable = enable && *enable;
    if (store->enable) readMibSettings(store, mib);
    ProfileContextResetMIBProfiles(store);
    ProfileContextResetUsableProfiles(store);
    ProfileContextResetDriverProfiles(store);
    return 1;
}

// Takes the address of the owner's pointer so that it can be set to null, which makes a second
// call harmless.
void ImagePluginDeleteProfileContext(_ProfileContext** store) {
    if (!store || !*store) return;
    (*store)->UserProfileType = cf::Value();
    (*store)->UserProfileSource = cf::Value();
    ProfileContextResetMIBProfiles(*store);
    ProfileContextResetUsableProfiles(*store);
    ProfileContextResetDriverProfiles(*store);
    delete *store;
    *store = nullptr;
}

_ProfileContext* ImagePluginGetProfileContext(_ImagePluginContextBlock* block) {
    return block ? block->ProfileTableData : nullptr;
}

void ProfileContextResetMIBProfiles(_ProfileContext* store) {
    if (!store) return;
    // Assigning a fresh entry also lets go of the string values the row holds, which setting the
    // count to 0 alone would not do.
    for (MibProfileEntry& row : store->mibProfiles) row = MibProfileEntry();
    store->mibProfileCount = 0;
}

void ProfileContextResetUsableProfiles(_ProfileContext* store) {
    if (store) resetTables(store->usable);
}

void ProfileContextResetDriverProfiles(_ProfileContext* store) {
    if (store) resetTables(store->driver);
}

// Null comes back only for a null store. The pointer leads into the store itself, so it must not
// be freed and ends with the store.
_UserProfileTable* ProfileContextGetUsableProfileTable(_ProfileContext* store, int32_t kind) {
    return store ? &store->usable[kindIndex(kind)] : nullptr;
}

_UserProfileTable* ProfileContextGetDriverProfileTable(_ProfileContext* store, int32_t kind) {
    return store ? &store->driver[kindIndex(kind)] : nullptr;
}

void ImagePluginSetKindUserProfileAllContext(_ProfileContext* store) {
    if (!store) return;
    for (_UserProfileTable& table : store->driver) {
        int32_t n = UserProfileTableGetCount(&table);
        // Overwrites the device mark that updateKind sets and also unknown sources, so a
        // registered entry counts as the driver's own wherever it came from.
        for (int32_t i = 0; i < n; ++i) table.items[i].source = kProfileSourceDriver;
    }
}

// ---------------------------------------------------------------------------
// Tables and items

int32_t UserProfileTableGetCount(const _UserProfileTable* table) {
    if (!table) return 0;
    // Counts by scanning to the first empty item and does not read table->count. With slots 0, 1
    // and 3 filled and slot 2 empty the answer is 2, and slot 3 is out of reach for code that goes
    // by this count.
    int32_t n = 0;
    while (n < kUserProfileMax && !_IsEmptyUserProfile(&table->items[n])) ++n;
    return n;
}

_UserProfile* UserProfileTableGetItem(_UserProfileTable* table, int32_t index) {
    // The limit is the capacity, not the number of entries, so an index past the last entry
    // returns an empty slot and not null.
    if (!table || index < 0 || index >= kUserProfileMax) return nullptr;
    return &table->items[index];
}

void SetUserProfile(_UserProfile* item, uint8_t flag, int32_t source, const char* fileName, const char* profileName,
                    const char* location) {
    if (!item) return;
    // The reset comes before the texts are read, so the arguments must not point into this same
    // item. CopyUserProfile passes texts from a local copy for that reason.
    ResetUserProfile(item);
    item->flag = flag;
    item->source = source == kProfileSourceDevice || source == kProfileSourceDriver ? source : kProfileSourceUnknown;
    CopyProfileText(item->fileName, sizeof item->fileName, fileName);
    CopyProfileText(item->profileName, sizeof item->profileName, profileName);
    CopyProfileText(item->location, sizeof item->location, location);
}

void ResetUserProfile(_UserProfile* item) {
    if (item) *item = _UserProfile();
}

void CopyUserProfile(_UserProfile* to, const _UserProfile* from) {
    if (!to || !from || to == from) return;
    _UserProfile copy = *from;
    SetUserProfile(to, copy.flag, copy.source, copy.fileName, copy.profileName, copy.location);
}

// The file name alone decides: an item with only a profile name or location still counts as empty,
// and so does null.
bool _IsEmptyUserProfile(const _UserProfile* item) { return !item || item->fileName[0] == 0; }

// Names are compared without regard to case, but the location byte by byte over its full field.
// Flag and source must match too, so one profile held once as a device entry and once as a driver
// entry is not the same here.
bool IsSameProfile(const _UserProfile* a, const _UserProfile* b) {
    if (!a || !b) return false;
    return a->flag == b->flag && a->source == b->source && strcasecmp(a->fileName, b->fileName) == 0 &&
           strcasecmp(a->profileName, b->profileName) == 0 && std::memcmp(a->location, b->location, sizeof a->location) == 0;
}

// Copies the item into the first free slot and returns that slot's index, or -1 for a null
// argument or a full table. The caller keeps its own item.
int32_t UserProfileTableAddItem(_UserProfileTable* table, const _UserProfile* item) {
    if (!table || !item) return -1;
    int32_t slot = UserProfileTableGetCount(table);
    if (slot >= kUserProfileMax) return -1;
    CopyUserProfile(&table->items[slot], item);
    ++table->count;
    return slot;
}

int32_t UserProfileTableAddItemWithParam(_UserProfileTable* table, int32_t source, const char* fileName,
                                         const char* profileName, const char* location) {
    _UserProfile item;
    SetUserProfile(&item, 1, source, fileName, profileName, location);
    return UserProfileTableAddItem(table, &item);
}

// Replaces any slot within the capacity and leaves count alone. Writing beyond the first free slot
// would leave a gap at which UserProfileTableGetCount stops.
bool UserProfileTableSetItem(_UserProfileTable* table, int32_t index, const _UserProfile* item) {
    if (!table || !item || index < 0 || index >= kUserProfileMax) return false;
    CopyUserProfile(&table->items[index], item);
    return true;
}

bool UserProfileTableSetItemWithParam(_UserProfileTable* table, int32_t index, int32_t source, const char* fileName,
                                      const char* profileName, const char* location) {
    _UserProfile item;
    SetUserProfile(&item, 1, source, fileName, profileName, location);
    return UserProfileTableSetItem(table, index, &item);
}

// Closes the gap by moving later items down. With four entries and index 1, items 2 and 3 move to
// 1 and 2, and slot 3 is cleared; without that clearing the last profile would appear twice. To
// delete several by index, start with the highest.
void UserProfileTableDeleteItem(_UserProfileTable* table, int32_t index) {
    int32_t n = UserProfileTableGetCount(table);
    if (index < 0 || index >= n) return;
    for (int32_t i = index; i + 1 < n; ++i) table->items[i] = table->items[i + 1];
    ResetUserProfile(&table->items[n - 1]);
    if (table->count > 0) --table->count;
}

void UserProfileTableDeleteAll(_UserProfileTable* table) {
    if (!table) return;
    // Goes through all slots, not just the counted ones, so entries behind a gap are cleared as
    // well.
    for (_UserProfile& item : table->items) ResetUserProfile(&item);
    table->count = 0;
}

// ---------------------------------------------------------------------------
// The device

bool ProfileContextGetMibProfilesArgument(_ProfileContext* store, ZRSession session, int32_t mode,
                                          std::atomic<int32_t>* cancelFlag, uint8_t* outCancelled) {
    // The result tells whether at least one row was accepted, not whether the read reached the
    // table's end. A cancel is reported apart, through outCancelled, and rows read before it are
    // still used.
    if (outCancelled) *outCancelled = 0;
    if (!store || !store->enable) return false;
    ProfileContextResetMIBProfiles(store);
    for (int32_t r = 1; r <= kMibProfileRows; ++r) {
        MibProfileEntry row;
        if (readRow(store, session, r, cancelFlag, &row) != 0) {
            // The end of a shorter table, or a failure: the rows read so far stand.
            if (outCancelled) *outCancelled = cancelFlag && cancelFlag->load() == 1;
            break;
        }
        // Device texts with control bytes never reach a job option.
        if (!IsCleanProfileText(row.name) || !IsCleanProfileText(row.fileName)) continue;
        for (int k = 0; k < 3; ++k) row.suitsKind[k] = rowSuits(row, store->typeSpecs[k]);
        row.fileNameString = cf::Value::string(row.fileName);
        row.nameString = cf::Value::string(row.name);
        row.locationKey = locationOf(store, row.sourceType);
        // The count grows only for accepted rows, so a skipped one leaves no hole and positions
        // here can differ from the device's row numbers.
        store->mibProfiles[store->mibProfileCount++] = row;
    }
    // Only the usable tables are emptied. The driver tables must keep their entries, since
    // updateKind looks for the device's rows in them.
    ProfileContextResetUsableProfiles(store);
    for (int k = 0; k < 3; ++k) updateKind(store, k, mode);
    return store->mibProfileCount > 0;
}

// ---------------------------------------------------------------------------
// UserPList

void ImagePluginSaveProfileContext(_ProfileContext* store, PMPrintSettings settings) {
    // This has to come before the write, because kindDictionary stops at the first item of unknown
    // source and would drop it and all entries behind it.
    ImagePluginSetKindUserProfileAllContext(store);
    ProfileContextWriteDictionary(store, settings);
}

int ProfileContextWriteDictionary(_ProfileContext* store, PMPrintSettings settings) {
    if (!store || !settings) return 0;
    ZRDictionaryRemoveValue(settings, "IQ-ProfileList");
    cf::MutableDictionary list;
    // All three kinds are written, even when empty, so that a deleted last profile does not come
    // back from an older list.
    for (int k = 0; k < 3; ++k) list.set(kStoredKindNames[k], kindDictionary(store->driver[k]));
    ZRDictionarySetValue(settings, "IQ-ProfileList", list.build());
    return 1;
}

int32_t ImagePluginLoadProfileContext(_ImagePluginContextBlock* block) {
    _ProfileContext* store = ImagePluginGetProfileContext(block);
    if (!store) return kProfileLoadFailed;
    cf::Value settings = CreateUserPListDictionary(PDECoreGetPPDProductNameArgument(block->session),
                                                   PDECoreGetPrintQueueNameArgument(block->session));
    if (settings.isNull()) return kProfileLoadFailed;
    // The outcome of this call is not passed on: settings without a profile list still return 0,
    // with the driver tables left empty. Only a missing store or missing settings count as a
    // failure, and then the tables keep what they had.
    ProfileContextReadDictionary(store, settings);
    return 0;
}

int ProfileContextReadDictionary(_ProfileContext* store, const cf::Value& dictionary) {
    if (!store) return 0;
    // Clearing comes before the list is looked up, so a dictionary without one gives empty tables
    // and not the previous entries.
    ProfileContextResetDriverProfiles(store);
    cf::Value list = CFDictionaryGetValueWithType(dictionary, "IQ-ProfileList", kZRTypeDictionary);
    if (list.isNull()) return 0;
    for (int k = 0; k < 3; ++k)
        readKind(&store->driver[k], CFDictionaryGetValueWithType(list, kStoredKindNames[k], kZRTypeDictionary));
    return 1;
}

// Builds the title shown to the user. File "a.icc" with name "Photo" and location "Disk" gives
// "a.icc (Photo) Disk", with the location translated; without a profile name the parentheses are
// left out. A key that has no translation is shown as it is.
cf::Value ProfileContextCreateAliasArgument(const _UserProfile* item, ZRSession session) {
    auto localized = [&](const char* key) {
        cf::Value text = ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(key), "Localizable", nullptr);
        return text.asString() ? *text.asString() : std::string(key);
    };
    if (!item) return cf::Value::string(localized("---"));
    std::string location = localized(item->location);
    if (item->profileName[0] == 0) return cf::Value::string(std::string(item->fileName) + " " + location);
    return cf::Value::string(std::string(item->fileName) + " (" + item->profileName + ") " + location);
}

bool ProfileContextExtendPopupButtonArgument(_ProfileContext* store, int32_t kind, PDEControlData* popup,
                                             ZRSession session) {
    if (!store || !popup || PDEControlDataKind(popup) != kControlKindPopupButton) return false;
    PPDReference ppd;
    if (GetPPDReference(session, &ppd, 0) != 0) return false;
    _PPDUIOption option;
    ClearPPDUIOption(&option);
    const bool found = SetupPPDUIOptionWithCFKey(&option, ppd, PDEControlDataKey(popup), session);
    // Released before found is tested, so both ways out have given the reference back.
    FreePPDReference(ppd);
    if (!found) return false;
    const _UserProfileTable* table = ProfileContextGetDriverProfileTable(store, kind);
    const int32_t count = UserProfileTableGetCount(table);
    for (int32_t i = 0; i < count; ++i) {
        const _UserProfile& profile = table->items[i];
        cf::Value title = ProfileContextCreateAliasArgument(&profile, session);
        // Pairs the file name, as the choice's own value, with the readable title. The option is
        // set up anew on each call, so profiles appended by an earlier call are not carried over
        // in it.
        option.choices.push_back({profile.fileName, title.asString() ? *title.asString() : profile.fileName});
    }
    PDEControlDataSetPPDInfo(popup, option);
    return true;
}

// ---------------------------------------------------------------------------
// The download manager

namespace tonality {

// Returns 0 once the program has been started and -1 otherwise; it does not wait for the program,
// whose later exit status is dropped.
int LaunchDetached(const std::string& program) {
    if (!isAbsoluteExecutable(program)) return -1;
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return -1;
    // A session of its own separates the program from the host's terminal and process group, so
    // signals sent to that group do not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // argv needs writable characters, which the const program string cannot give.
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return -1;
    // The manager lives on its own; this thread only collects its exit.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return 0;
}

}  // namespace tonality

void QualityAdjustmentDownloadManagerArgument(ZRSession session) {
    std::string path = applicationPath(session);
    struct stat st {};
    // lstat only asks whether something exists at the path. A directory or a link without a target
    // therefore gets past this point, fails to launch and is shown to the user in the file browser
    // instead.
    if (path.empty() || lstat(path.c_str(), &st) != 0) return;
    if (tonality::LaunchDetached(path) != 0) MyShowFileInFilder(cf::Value::string(path), session);
}

// Needs both writable user settings and a path that can be started directly. A path to a directory
// gives false here, although QualityAdjustmentDownloadManagerArgument would still show it.
bool QualityAdjustmentIsDownloadManagerEnable(ZRSession session) {
    if (!IsUserPListWritable(PDECoreGetPPDProductNameArgument(session), PDECoreGetPrintQueueNameArgument(session)))
        return false;
    return isAbsoluteExecutable(applicationPath(session));
}
