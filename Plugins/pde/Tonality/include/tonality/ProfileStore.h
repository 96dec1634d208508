// The bundle's colour profiles: for each kind the profiles the device offers
// ("usable") and the ones the user registered with the driver ("driver"),
// the device's profile table read over SNMP, the driver profiles kept in
// UserPList, pop-up titles and the profile download manager.
#pragma once

#include <atomic>
#include <cstdint>

#include "cf/Value.h"
#include "common/PrintSettings.h"
#include "pde/Session.h"

struct PDEControlData;

struct _ImagePluginContextBlock;

// Profile kinds; a table is chosen by kind, anything but 2 and 3 giving kind 1.
constexpr int32_t kProfileKindInput = 1;       // "RGBColor"
constexpr int32_t kProfileKindOutput = 2;      // "Destination"
constexpr int32_t kProfileKindSimulation = 3;  // "Simulation"

// Sources of a profile.
constexpr int32_t kProfileSourceUnknown = 0;
constexpr int32_t kProfileSourceDevice = 1;
constexpr int32_t kProfileSourceDriver = 2;

constexpr int kUserProfileSlots = 31;  // the last slot stays empty
constexpr int kUserProfileMax = 30;
constexpr int kMibProfileRows = 20;
constexpr int kProfileFileNameSize = 64;
constexpr int kProfileNameSize = 32;
constexpr int kProfileLocationSize = 32;

// UserPList: the driver profiles and the status it took them from.
constexpr int32_t kProfileLoadFailed = -9584;

struct _UserProfile {
    uint8_t flag = 1;
    int32_t source = kProfileSourceUnknown;
    char fileName[kProfileFileNameSize] = {};
    char profileName[kProfileNameSize] = {};
    int32_t reserved = 0;
    char location[kProfileLocationSize] = {};
};

struct _UserProfileTable {
    int32_t kind = kProfileKindInput;
    int64_t count = 0;
    _UserProfile items[kUserProfileSlots];
};

struct ProfileTypeSpec {
    int32_t classCount = 0;
    int32_t classIDs[8] = {};
    int32_t colorSpaceCount = 0;
    int32_t colorSpaceIDs[26] = {};
};

// One row of the device's profile table.
struct MibProfileEntry {
    int32_t index = 0;
    int32_t profileClass = 0;
    int32_t sourceType = 0;
    int32_t colorSpace = 0;
    char name[kProfileNameSize + 1] = {};
    char fileName[kProfileFileNameSize + 1] = {};
    uint8_t availability = 0;
    uint8_t suitsKind[3] = {};
    cf::Value fileNameString;
    cf::Value nameString;
    const char* locationKey = nullptr;  // a row of kProfileLocationKeyTable, not owned
};

// The device table's columns, in the order of the base OIDs.
enum ProfileOidColumn {
    kOidProfileIndex,
    kOidSourceType,
    kOidProfileName,
    kOidProfileFileName,
    kOidProfileClass,
    kOidColorSpace,
    kOidAvailability,
    kProfileOidCount
};

struct _ProfileContext {
    uint8_t enable = 0;
    char baseOids[kProfileOidCount][128] = {};
    ProfileTypeSpec typeSpecs[3];
    char sourceNames[6][32] = {};
    int32_t mibProfileCount = 0;
    MibProfileEntry mibProfiles[kMibProfileRows];
    cf::Value UserProfileType;    // arrays of the custom information, listed by the profile manager
    cf::Value UserProfileSource;
    _UserProfileTable usable[3];
    _UserProfileTable driver[3];
};

// The key tables: an ID and a name per row, ended by ID -1.
struct ProfileKeyRow {
    int32_t id;
    const char* name;
};
extern const ProfileKeyRow kProfileClassKeyTable[];
extern const ProfileKeyRow kProfileColorSpaceKeyTable[];
extern const ProfileKeyRow kProfileSourceKeyTable[];
extern const ProfileKeyRow kProfileLocationKeyTable[];
// The row's ID for a name (case ignored), or -1.
int32_t ProfileKeyTableFindID(const ProfileKeyRow* table, const char* name);
// The row's name for an ID, or null.
const char* ProfileKeyTableFindName(const ProfileKeyRow* table, int32_t id);

// Copies text into a field of size bytes: terminated, cut at a UTF-8 character boundary.
void CopyProfileText(char* field, size_t size, const char* text);
// A text from outside may become a job option only as UTF-8 without control bytes.
bool IsCleanProfileText(const char* text);

// The store of a context block.
int ImagePluginCreateProfileContextArgument(_ImagePluginContextBlock* block);
void ImagePluginDeleteProfileContext(_ProfileContext** store);
_ProfileContext* ImagePluginGetProfileContext(_ImagePluginContextBlock* block);
void ProfileContextResetMIBProfiles(_ProfileContext* store);
void ProfileContextResetUsableProfiles(_ProfileContext* store);
void ProfileContextResetDriverProfiles(_ProfileContext* store);
_UserProfileTable* ProfileContextGetUsableProfileTable(_ProfileContext* store, int32_t kind);
_UserProfileTable* ProfileContextGetDriverProfileTable(_ProfileContext* store, int32_t kind);
void ImagePluginSetKindUserProfileAllContext(_ProfileContext* store);

// Tables and items.
int32_t UserProfileTableGetCount(const _UserProfileTable* table);
_UserProfile* UserProfileTableGetItem(_UserProfileTable* table, int32_t index);
void SetUserProfile(_UserProfile* item, uint8_t flag, int32_t source, const char* fileName, const char* profileName,
                    const char* location);
void ResetUserProfile(_UserProfile* item);
void CopyUserProfile(_UserProfile* to, const _UserProfile* from);
bool _IsEmptyUserProfile(const _UserProfile* item);
bool IsSameProfile(const _UserProfile* a, const _UserProfile* b);
int32_t UserProfileTableAddItem(_UserProfileTable* table, const _UserProfile* item);
int32_t UserProfileTableAddItemWithParam(_UserProfileTable* table, int32_t source, const char* fileName,
                                         const char* profileName, const char* location);
bool UserProfileTableSetItem(_UserProfileTable* table, int32_t index, const _UserProfile* item);
bool UserProfileTableSetItemWithParam(_UserProfileTable* table, int32_t index, int32_t source, const char* fileName,
                                      const char* profileName, const char* location);
void UserProfileTableDeleteItem(_UserProfileTable* table, int32_t index);
void UserProfileTableDeleteAll(_UserProfileTable* table);

// The device's profile table (run on a worker; the cancel flag is passed to every read).
bool ProfileContextGetMibProfilesArgument(_ProfileContext* store, ZRSession session, int32_t mode,
                                          std::atomic<int32_t>* cancelFlag, uint8_t* outCancelled);

// UserPList.
void ImagePluginSaveProfileContext(_ProfileContext* store, PMPrintSettings settings);
int ProfileContextWriteDictionary(_ProfileContext* store, PMPrintSettings settings);
int32_t ImagePluginLoadProfileContext(_ImagePluginContextBlock* block);
int ProfileContextReadDictionary(_ProfileContext* store, const cf::Value& dictionary);

// A profile's pop-up title.
cf::Value ProfileContextCreateAliasArgument(const _UserProfile* item, ZRSession session);

// Rebuilds a pop-up's choices from the PPD option of its key and appends the
// kind's driver profiles (file names as keywords, titles as above); the
// selected value stays where the new choices still hold it. False, and the
// pop-up left alone, without a store, for another kind of control, or when
// the PPD has no such option.
bool ProfileContextExtendPopupButtonArgument(_ProfileContext* store, int32_t kind, PDEControlData* popup,
                                             ZRSession session);

// The profile download manager.
void QualityAdjustmentDownloadManagerArgument(ZRSession session);
bool QualityAdjustmentIsDownloadManagerEnable(ZRSession session);
namespace tonality {
// Starts program detached (its own session, reaped by a thread of ours) with
// the one argument vector {program}: no shell, no search path. 0 when it
// started, -1 for a path that is not an absolute regular executable file.
int LaunchDetached(const std::string& program);
}  // namespace tonality
