// Container 1, the job's print settings ("job ticket"), as the dialogs read
// and write it: PPD option values with the PPD default as fallback, encoded
// texts, and the paper-type conversion of the device's custom media.
//
// The raw accessors (ZRDictionaryGetValue and siblings) and the typed getters
// (CFDictionaryGetValueWithType and siblings) are the common ones, offered
// here unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "cf/Value.h"
#include "common/CFUtilities.h"
#include "common/PrintSettings.h"
#include "pde/Session.h"

// Settings containers.
enum ContainerType : int32_t {
    kContainerJobTicket = 1,  // the job's print settings
    kContainerUserPList = 2,
    kContainerAdminPList = 3,
};

namespace pde {
// Keys that never go into the job's settings (the administrator's custom key).
bool IsRefusedInJobTicket(const std::string& key);
// Copies every entry of a settings dictionary into the job's settings but the refused keys.
void CopyIntoJobTicket(PMPrintSettings ticket, const cf::Value& settings);
// Takes the refused keys out of the job's settings (before the job options are made).
void DropRefusedJobTicketKeys(PMPrintSettings ticket);
}  // namespace pde

// The job's value of key, else its PPD default. 0 with *out set, -1 when neither exists.
int PDECustomGetJobTicketPPDDict(ZRSession session, const std::string& key, cf::Value* out);
// Stores a text into the job's print settings; 0, or -1 for a key that never goes there.
int PDECustomSetJobTicketPPDDict(ZRSession session, const std::string& key, const cf::Value& value);
// True when the job's value of key (else the PPD default) equals text exactly.
bool CoreJobTicketValueCompareArgument(const std::string& key, const cf::Value& text, ZRSession session);
// Display text of the job's value of key, or null.
cf::Value CoreJobTicketGetPpdAliasArgument(const std::string& key, ZRSession session);

// Stores value under key in settings (any container), through the framework's
// encoding when encoded is set. 0, or -1 for a refused key or an unencodable text.
int MyTicketSetKeyValueArgument(PMPrintSettings settings, int32_t container, const std::string& key,
                                const cf::Value& value, bool encoded, ZRSession session);

// A number the print settings (or the page format) hold for key, as a number
// or a decimal text. 0 with *out set, -1 otherwise.
int PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(ZRSession session, const char* key, int32_t* out);
int PDECustomGetJobTicketSInt32DictPMPageFormatRef(ZRSession session, const char* key, int32_t* out);

// The job's paper: its PageSize, else the PPD default. *release is set to 1
// (the caller owns the result, as every result here).
cf::Value GetPaperNameByStandardTicketArgument(uint8_t* release, ZRSession session);
// The document's paper name from the page format (PMPaperName), or null.
cf::Value CopyDocumentPaperNameArgument(ZRSession session);

// Paper-type conversion: {key: {custom keyword: {CSTValue, DeviceName}}}.
// Modes of MyTicketGetConvertedSetting.
enum : int32_t {
    kConvertToPPDKeyword = 1,  // the PPD MediaType keyword the custom medium stands for
    kConvertToDeviceName = 2,  // the name the device gives it
};
bool MyTicketIsConvertedKey(ZRSession session, const std::string& key);
cf::Value MyTicketGetConvertedSetting(ZRSession session, const std::string& key, const cf::Value& value,
                                      int32_t mode);
cf::Value CreateJobTicketConvertDictionary(ZRSession session);  // a copy, or null
void DeleteJobTicketConvertDictionary(ZRSession session);
