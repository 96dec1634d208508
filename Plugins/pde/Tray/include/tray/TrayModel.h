// The tray model: what each input slot of the PPD holds (paper type,
// colour, pre-punched, weight, second side, custom size), the custom media
// the device may define, and per property the PPD option and the table
// that turns device values into PPD choices. Built from the PPD and the
// product's custom information ("Tray" section) when the plug-in starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "common/PrintSettings.h"
#include "pde/PPD.h"
#include "pde/Session.h"
#include "pde/Tables.h"

// One property of a tray or custom medium.
struct TrOption {
    std::string oid;  // base OID "." device index; empty when the section gives none
    cf::Value key;    // the current PPD choice keyword; null until set
};

struct TrListItem {
    int64_t mibIndex = 0;  // 0: no TrayIndex table; -1: no usable index
    cf::Value key;         // the ZRInputSlot choice keyword
    uint8_t isEnabled = 0;
    TrOption optInputSlot;
    TrOption optMediaType;
    TrOption optMediaColor;
    TrOption optMediaHole;
    TrOption optMediaWeight;
    TrOption optSecondSide;
    uint8_t isConstraints = 0;  // a warning rule hits the tray
    TrOption optCustomPSize;
};

struct CmListItem {
    int64_t mibIndex = 0;
    cf::Value key;  // the MediaType choice keyword
    uint8_t isEnabled = 0;
    TrOption optInputSlot;
    TrOption optMediaType;
    TrOption optMediaColor;
    TrOption optMediaHole;
    TrOption optMediaWeight;
    TrOption optSecondSide;
    TrOption optMediaTypeName;
    TrOption optCustomPSize;
};

// One row of a property's key table: the device values that mean a PPD choice; -1 for none.
struct TrKeyItem {
    cf::Value key;
    int32_t mediaType = -1;
    int32_t mediaColor = -1;
    int32_t mediaHole = -1;
    int32_t mediaWeight = -1;
    int32_t secondSide = -1;
    int32_t customPSize = -1;
};

struct TrSpec {
    uint8_t isEnable = 0;   // the device is asked for this property
    uint8_t hasPPDKey = 0;  // the PPD has the property's option
    PPDUIOptionRef ppd;
    int64_t keyCount = 0;
    std::vector<TrKeyItem> keyTable;
};

struct TrDebug {
    uint8_t bDispEnable = 0;
    uint8_t bLoopBackEnable = 0;
    int32_t mibMediaType = 0;
    int32_t mibMediaColor = 0;
    int32_t mibMediaHole = 0;
    int32_t mibMediaWeight = 0;
    int32_t mibSecondSide = 0;
    int32_t mibCustomPSize = 0;
};

struct TrContext {
    int64_t trayIndex = 0;
    int64_t trayCount = 0;
    std::vector<TrListItem> trayList;
    int64_t customMediaCount = 0;
    std::vector<CmListItem> customMediaList;
    TrSpec specInputSlot;
    TrSpec specMediaType;
    TrSpec specMediaColor;
    TrSpec specMediaHole;
    TrSpec specMediaWeight;
    TrSpec specSecondSide;
    TrSpec specCustomPSize;
    uint8_t saveToPlist = 0;
    uint8_t defSaveState = 0;
    TrDebug debug;
    PPDReference ppd;  // kept open while the specs' options come from it
};

// Property codes.
constexpr uint32_t kTrPropName = FourCharCode("name");
constexpr uint32_t kTrPropType = FourCharCode("type");
constexpr uint32_t kTrPropColor = FourCharCode("colr");
constexpr uint32_t kTrPropPunch = FourCharCode("pnch");
constexpr uint32_t kTrPropWeight = FourCharCode("wght");
constexpr uint32_t kTrPropSecond = FourCharCode("scnd");
constexpr uint32_t kTrPropCustomSize = FourCharCode("cpsz");

// What a property code ties together.
struct TrProperty {
    uint32_t code;
    TrOption TrListItem::*option;
    TrSpec TrContext::*spec;
    const char* ppdKey;      // the PPD option, also the settings key
    const char* sectionKey;  // the key in the custom information
};

inline constexpr TrProperty kTrProperties[] = {
    {kTrPropName, &TrListItem::optInputSlot, &TrContext::specInputSlot, "ZRInputSlot", "InputSlot"},
    {kTrPropType, &TrListItem::optMediaType, &TrContext::specMediaType, "MediaType", "MediaType"},
    {kTrPropColor, &TrListItem::optMediaColor, &TrContext::specMediaColor, "ZRMediaColor", "MediaColor"},
    {kTrPropPunch, &TrListItem::optMediaHole, &TrContext::specMediaHole, "Prepunched", "MediaHole"},
    {kTrPropWeight, &TrListItem::optMediaWeight, &TrContext::specMediaWeight, "ZRMediaWeight", "MediaWeight"},
    {kTrPropSecond, &TrListItem::optSecondSide, &TrContext::specSecondSide, "MediaPreprinted", "SecondSide"},
    {kTrPropCustomSize, &TrListItem::optCustomPSize, &TrContext::specCustomPSize, "CustomPaperSize",
     "CustomPaperSize"},
};

// The paper properties of a tray (every code but 'name'), in their fixed order.
inline constexpr uint32_t kTrPaperCodes[] = {kTrPropType,  kTrPropColor,  kTrPropPunch,
                                             kTrPropWeight, kTrPropSecond, kTrPropCustomSize};

const TrProperty* TrUtilProperty(uint32_t code);  // null for an unknown code

// Set-up and clean-up. A missing or broken MIB gives a model of the PPD's trays without device data.
int TrUtilSetupContext(TrContext* model, ZRSession session, const cf::Value& section);
void TrUtilResetContext(TrContext* model, bool skipFirst);
void TrUtilClearContext(TrContext* model);
int TrUtilRefreshSpecs(TrContext* model, ZRSession session, const cf::Value& section);

// Records.
bool TrUtilSetupOption(TrOption* option, int64_t index, const cf::Value& baseOid);
void TrUtilUpdateOption(TrOption* option, const cf::Value& key);
void TrUtilClearOption(TrOption* option);
int TrUtilSetupListItem(TrListItem* item, const cf::Value& mib, const cf::Value& keyword, ZRSession session);
int TrUtilSetupCMListItem(CmListItem* item, const cf::Value& mib, const cf::Value& keyword, ZRSession session);
void TrUtilClearListItem(TrListItem* item);
void TrUtilClearCMListItem(CmListItem* item);
void TrUtilSetupSpec(TrSpec* spec, const PPDReference& ppd, const char* ppdKey, const char* sectionKey,
                     const cf::Value& mib, ZRSession session);
void TrUtilClearSpec(TrSpec* spec);

// Accessors; an index outside the tray list gives the "none" answer.
int64_t TrUtilGetCurrentIndex(const TrContext* model);
void TrUtilSetCurrentIndex(TrContext* model, int64_t index);
int64_t TrUtilGetTrayCount(const TrContext* model);
uint8_t TrUtilGetTrayIsEnabled(const TrContext* model, int64_t index);
void TrUtilGetTraySetEnabled(TrContext* model, int64_t index, uint8_t enabled);
uint8_t TrUtilGetTrayIsConstraints(const TrContext* model, int64_t index);
cf::Value TrUtilGetTrayOption(const TrContext* model, int64_t index, uint32_t code);
// The tray's option and the property's spec; false for an unknown code or an index outside the list.
bool mGetTrayInfoByPropertyID(TrContext* model, int64_t index, uint32_t code, TrOption** option, TrSpec** spec);
int32_t TrUtilGetTrayIndex(TrContext* model, int64_t index, uint32_t code);
cf::Value TrUtilGetTrayKey(ZRSession session, TrContext* model, int64_t index, uint32_t code);
cf::Value TrUtilGetTrayAlias(ZRSession session, TrContext* model, int64_t index, uint32_t code);
void TrUtilSetTrayIndex(TrContext* model, int64_t index, uint32_t code, int32_t choice);
void TrUtilSetTrayKey(TrContext* model, int64_t index, uint32_t code, const cf::Value& key);
cf::Value TrUtilGetTraySpecKey(ZRSession session, TrContext* model, uint32_t code, int32_t choice);
cf::Value TrUtilGetTraySpecAlias(ZRSession session, TrContext* model, uint32_t code, int32_t choice);
int32_t TrUtilGetTraySpecDefaultIndex(TrContext* model, uint32_t code);
cf::Value TrUtilGetTraySpecDefaultKey(TrContext* model, uint32_t code);
cf::Value TrUtilCopyOptionAlias(ZRSession session, TrContext* model, int64_t index, uint32_t code);

// Storage in the settings containers and the session's ModelDictionary.
int TrUtilSaveContext(TrContext* model, PMPrintSettings settings, int32_t container, ZRSession session);
int TrUtilLoadContext(TrContext* model, PMPrintSettings settings, int32_t container, ZRSession session);
// 0 when MIBCustom was written; -1 when UserPList could not be read or written.
int TrUtilSavePrtCustom(TrContext* model, ZRSession session);

// ---------------------------------------------------------------------------
// Reading the trays from the device (worker thread; the dialog's thread only waits).

constexpr int32_t kTrReadIndexOutOfRange = -30882;
constexpr int32_t kTrReadNoStatusOid = -50;
constexpr int32_t kTrReadTrayUnusable = -30887;
constexpr int32_t kTrReadNoUsableValue = -30889;
constexpr uint32_t kTrStatusUnusableBit = 0x00100000;

// A lost device: the read stops at once.
bool TrUtilIsDeviceLost(int32_t code);

int32_t TrUtilGetTrayMIBStatusArgument(TrContext* model, int64_t index, int32_t* status, ZRSession session,
                                       std::atomic<int32_t>* cancelFlag);
int32_t TrUtilGetTrayMIBOptionArgument(TrContext* model, int64_t index, ZRSession session,
                                       std::atomic<int32_t>* cancelFlag);
int32_t TrUtilGetCustomPaperMIBOptionArgument(TrContext* model, int64_t index, ZRSession session,
                                              std::atomic<int32_t>* cancelFlag);
// The best-scoring key-table row for the device values; 1 when its key is a PPD choice.
int TrUtilFindOptionKey(const TrSpec* spec, int32_t mediaType, int32_t mediaColor, int32_t mediaHole,
                        int32_t mediaWeight, int32_t secondSide, cf::Value* result, bool debug);
// key, with "_2nd" when the medium's keyword ends in it, when that is a choice; else "NoSetting".
cf::Value CreateSecondSideAddValueStr(const cf::Value& mediumKey, const cf::Value& key, const TrSpec* spec);

// Where the debug lines of the device read go (the system log unless a test sets a sink).
void TrUtilSetDebugSink(std::function<void(const std::string&)> sink);
