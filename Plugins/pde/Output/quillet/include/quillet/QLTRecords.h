// Fixed-layout records that the device's replies are decoded into. Texts are
// NUL-terminated UTF-8 (identifiers ASCII) in arrays whose size includes the
// terminator; each field is named after the reply element that fills it.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

// Limits of the screen description's lists.
inline constexpr int kQLTMaxControls = 100;
inline constexpr int kQLTMaxSelections = 20;
inline constexpr int kQLTMaxValues = 16;
inline constexpr int kQLTMaxLinkButtons = 3;
inline constexpr int kQLTMaxAuthServers = 20;

// Control kinds (the Type of a control): which sub-record is meaningful.
enum QLTControlType : uint8_t {
    kQLTControlString = 1,
    kQLTControlNumeric = 2,
    kQLTControlToggle = 3,
    kQLTControlDateAndTime = 4,
    kQLTControlText = 5,
    kQLTControlStaticSelection = 6,
    kQLTControlStaticMultipleSelection = 7,
    kQLTControlNone = 8,
    kQLTControlStringSelection = 9,
    kQLTControlSearchString = 10,
};

struct _StringControl {
    char Value[128];
    uint8_t DisplayType;
    uint8_t KeyBoardType;
    uint8_t Min;
    uint8_t Max;
};

struct _NumericControl {
    int64_t Value;
    uint8_t DisplayType;
    uint8_t InputType;
    int64_t Min;
    int64_t Max;
};

struct _ToggleControl {
    uint8_t Value;  // 1 true
    char TrueButtonName[32];
    char FalseButtonName[32];
};

struct _TimeZone {
    char Hour[8];
    char Minute[8];
};

struct _Value {
    int16_t Year;
    char Month[8];  // decimal texts
    char Day[8];
    char Hour[8];
    char Minute[8];
    _TimeZone TimeZone;
};

struct _DateAndTimeControl {
    _Value Value;
    uint8_t DisplayType;
    uint8_t DefaultType;
};

struct _TextControl {
    char Value[256];
};

struct _SelectionIcon {
    int8_t No;
};

struct _Selection {
    char Id[16];
    char Name[256];
    _SelectionIcon Icon;
};

struct _SelectionList {
    uint8_t ArraySize;
    _Selection Selection[kQLTMaxSelections];
};

struct _StaticSelectionControl {
    char Value[16];  // id of the selected entry
    uint8_t ListType;
    _SelectionList SelectionList;
};

struct _ValueList {
    uint8_t ArraySize;
    char Value[kQLTMaxValues][32];
};

struct _StaticMultipleSelectionControl {
    _ValueList ValueList;
    uint8_t ListType;
    _SelectionList SelectionList;
};

struct _StringSelectionList {
    char Id[16];
    char Name[32];
};

struct _StringSelectionControl {
    char Value[128];
    uint8_t ListType;
    _StringSelectionList ListButton;
    uint8_t KeyBoardType;
    uint8_t Min;
    uint8_t Max;
};

struct _SearchStringList {
    char Id[16];
    char Name[32];
};

struct _SearchStringControl {
    char Value[128];
    uint8_t ListType;
    _SearchStringList ListButton;
    uint8_t KeyBoardType;
    uint8_t Min;
    uint8_t Max;
};

struct _Control {
    uint8_t Name;
    char CustomName[32];
    char Message[256];
    char Id[16];
    uint8_t UsageType;
    uint8_t EditType;
    uint8_t Type;  // QLTControlType
    _StringControl StringControl;
    _NumericControl NumericControl;
    _ToggleControl ToggleControl;
    _DateAndTimeControl DateAndTimeControl;
    _TextControl TextControl;
    _StaticSelectionControl StaticSelectionControl;
    _StaticMultipleSelectionControl StaticMultipleSelectionControl;
    _StringSelectionControl StringSelectionControl;
    _SearchStringControl SearchStringControl;
};

struct _ControlList {
    int16_t ArraySize;  // controls in use
    _Control Control[kQLTMaxControls];
};

struct _LinkButton {
    char Id[16];
    char Name[32];
    uint8_t Entry;
};

struct _LinkButtonList {
    uint8_t ArraySize;
    _LinkButton LinkButton[kQLTMaxLinkButtons];
};

struct _ExtensionSetting {
    char Id[16];
    uint8_t Type;
    char Name[32];
};

struct _Authentication {
    char Title[128];
    _ExtensionSetting ExtensionSetting;
};

struct _Screen {
    char Id[16];
    char Message[512];
    uint8_t Type;
    _LinkButtonList LinkButtonList;
    _Authentication Authentication;
};

// The intermediate server's screen as the device describes it.
struct _MiddleServerSetting {
    char Language[32];
    _ControlList ControlList;
    _Screen Screen;
};

struct _AuthenticationServerInfo {
    uint16_t Index;
    char ServerName[32];
};

struct _AuthenticationServerInfoList {
    uint16_t ArraySize;
    _AuthenticationServerInfo AuthenticationServerInfo[kQLTMaxAuthServers];
};

// What the device's authentication offers.
struct AuthCapability {
    uint8_t EntryEnable;
    int64_t MaxEntry;
    int64_t MaxAuth;
    int64_t MaxTrack;
    char AuthType[32];
    _AuthenticationServerInfoList AuthenticationServerInfoList;
    char TrackType[32];
    uint8_t Public;
    uint8_t BoxAdmin;
    int64_t MiddleServerRenewalFlag;
};

struct PrinterEncryptionSetting {
    char Type[32];
    char EncryptionWord[32];
};

static_assert(std::is_standard_layout_v<_MiddleServerSetting> && std::is_trivially_copyable_v<_MiddleServerSetting>);
static_assert(std::is_standard_layout_v<AuthCapability> && std::is_trivially_copyable_v<AuthCapability>);
static_assert(std::is_standard_layout_v<PrinterEncryptionSetting>);

// Lowers every count of the record to its list's limit, so that no reader
// walks past an array. The control count is read as the unsigned number the
// device sent.
void QLTClampCounts(_MiddleServerSetting* record);
void QLTClampCounts(AuthCapability* record);

// A zeroed record on the heap; the record is one block, freed by its owner.
std::unique_ptr<_MiddleServerSetting> QLTCreateMiddleServerSetting();
