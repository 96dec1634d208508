// The front end of the device web-service client: one entry for the
// dialogs' questions, and the cache of the intermediate server's screen
// description in the queue's administrator settings (AdminPList).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cf/Value.h"
#include "quillet/QLTRecords.h"

// AdminPList of the dialog's queue, as the print-dialog framework offers it.
struct QLTAdminPListAccess {
    // A copy of the file's dictionary (empty for a missing file); none when
    // the queue has no such file path or the file cannot be read.
    std::function<std::optional<cf::MutableDictionary>()> copyDictionary;
    // Writes the dictionary back: 0, or a failure.
    std::function<int(const cf::Value& dictionary)> writeDictionary;
};

// AdminPList at a known path, read and written as a plain property list
// (mode 0644); an empty path has no file.
QLTAdminPListAccess QLTAdminPListFile(std::string path);

// What the front end needs from the print-dialog framework for one queue.
struct QLTFrontEndContext {
    // The "Quillet" dictionary of the product's PDE property list; null when
    // the list or the dictionary is missing.
    cf::Value quillet;
    // The queue's device address (the connection address of the queue); none
    // when it has none.
    std::function<std::optional<std::string>()> copyConnectionAddress;
    QLTAdminPListAccess adminPList;
    // Shows the simple alert of a string-table key (style 2).
    std::function<void(const char* alertKey)> showSimpleAlert;
    // The framework's wait message, shown around a synchronous query.
    std::function<void()> waitMessageStart;
    std::function<void()> waitMessageEnd;
};

// Shows the context's wait message for its lifetime.
class QLTWaitMessage {
public:
    explicit QLTWaitMessage(const QLTFrontEndContext& context);
    ~QLTWaitMessage();
    QLTWaitMessage(const QLTWaitMessage&) = delete;
    QLTWaitMessage& operator=(const QLTWaitMessage&) = delete;

private:
    const QLTFrontEndContext& context_;
};

// The "Quillet" dictionary of a PDE property list file; null when missing.
cf::Value QLTReadQuilletSettings(const std::string& pdePlistPath);

// What MyQLTGetInformartion is asked, and what out points to.
enum QLTInformationKind : int {
    kQLTInfoServiceUsable = 0,       // uint8_t: 1 when the configuration check passed
    kQLTInfoServerType = 1,          // int16_t: QLTServerType of AuthType
    kQLTInfoRenewalFlag = 2,         // int32_t: low 32 bits of MiddleServerRenewalFlag
    kQLTInfoEncryptionSetting = 3,   // PrinterEncryptionSetting
    kQLTInfoMiddleServerSetting = 4, // std::unique_ptr<_MiddleServerSetting>: a new record
};

enum QLTEntryType : int {
    kQLTEntryDisable = 0,
    kQLTEntryEnable = 1,
    kQLTEntrySimulate = 2,
};

enum QLTServerType : int16_t {
    kQLTServerNone = 0,
    kQLTServerServer = 1,
    kQLTServerDevice = 2,
    kQLTServerMiddleServer = 3,
    kQLTServerUnidentified = 4,
};

// Asks the device, synchronously on the caller's thread; the result code
// (QLTResult). out is written only as its kind says; a kind 4 record is
// handed out whatever the query's result.
int MyQLTGetInformartion(const QLTFrontEndContext& context, int kind, void* out);

// EntryType of the settings: 0 "Disable" (also missing or another value), 1 "Enable", 2 "Simulate".
int CustomQuilletEntryCheck(const QLTFrontEndContext& context);
// The device address for the entry type (ASCII); none for 0 or an empty address.
std::optional<std::string> GetCutomQuilletIPAddress(const QLTFrontEndContext& context, int entryType);
std::optional<std::string> MyCopySimuratorIPAddress(const QLTFrontEndContext& context);
// SimPortNo; 0 when missing, empty or not a port number.
uint16_t MyGetSimuratorPortNo(const QLTFrontEndContext& context);
// The current language code ("en", "ja"), when buffer holds at least 5 bytes.
void CustomQuilletGetLanguage(char* buffer, size_t size);
// "None" 0, "Server" 1, "Device" 2, "MiddleServer" 3, "Unidentified" 4; any other text 0.
int16_t MyQLTConvertIntServerType(const char* text);

// The cache in AdminPList: IntermediateData (the record's dictionary form)
// and IntermediateFlag (the renewal flag that came with it).
int LoadCustomQuilletStruct(const QLTFrontEndContext& context, std::unique_ptr<_MiddleServerSetting>* out);
int SaveCustomQuilletStruct(const QLTFrontEndContext& context, const _MiddleServerSetting* record);
int LoadCustomQuilletFlag(const QLTFrontEndContext& context, int32_t* out);
// The record and the renewal flag it came with, in one write: 1 when stored.
int SaveCustomQuilletCache(const QLTFrontEndContext& context, const _MiddleServerSetting* record, int32_t flag);
void SaveCustomQuilletFlag(const QLTFrontEndContext& context, int32_t flag);
void ClearCustomQuilletSaveData(const QLTFrontEndContext& context);

// The string-table key of a result code's alert (each ends with a line feed).
const char* QLTAlertKey(int code);
// 0 for code 0; otherwise shows the code's alert and returns -1.
int CustomQuilletErrCheck(const QLTFrontEndContext& context, int code);
