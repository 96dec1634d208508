// The queue's PPD, read through libcups, and the option records built from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "pde/Session.h"

namespace pde {
class PPDFile;  // an opened PPD with its defaults marked
}
using PPDReference = std::shared_ptr<const pde::PPDFile>;

struct _PPDUIChoice {
    std::string key;    // the choice keyword
    std::string alias;  // its display text
};

// One PPD option with its choices, as the dialogs use it.
struct _PPDUIOption {
    std::string key;    // the option keyword
    std::string alias;  // its display text
    std::vector<_PPDUIChoice> choices;
    int32_t defaultIndex = -1;  // -1 when the PPD names no default
};
using PPDUIOptionRef = std::unique_ptr<_PPDUIOption>;

namespace pde {
// Opens a PPD file and marks its defaults; null when it cannot be read.
PPDReference OpenPPDFile(const std::string& path);
}

// The session's PPD; 0 with *out set, -1 when the queue has none.
int GetPPDReference(ZRSession session, PPDReference* out, int flags);
void FreePPDReference(PPDReference& ppd);

// New option records; null when the PPD has no such option.
PPDUIOptionRef CreatePPDUIOption(const PPDReference& ppd, const char* keyword, ZRSession session);
PPDUIOptionRef CreatePPDUIOptionWithCFKey(const PPDReference& ppd, const cf::Value& keyword, ZRSession session);
void DeletePPDUIOption(PPDUIOptionRef& option);

// Fill or clear an option record the caller keeps; false when the PPD has no such option.
bool SetupPPDUIOption(_PPDUIOption* storage, const PPDReference& ppd, const char* keyword, ZRSession session);
bool SetupPPDUIOptionWithCFKey(_PPDUIOption* storage, const PPDReference& ppd, const cf::Value& keyword,
                               ZRSession session);
bool SetupPPDUIOptionTiny(_PPDUIOption* storage, const PPDReference& ppd, const char* keyword);
void ClearPPDUIOption(_PPDUIOption* storage);
void ClearPPDUIOptionTiny(_PPDUIOption* storage);

// Option records. Indexes are choice positions; a missing option counts 0 choices.
int32_t PPDUIOptionGetItemCount(const _PPDUIOption* option);
cf::Value PPDUIOptionIndexToKey(const _PPDUIOption* option, int32_t index);  // null outside the choices
int32_t PPDUIOptionKeyToIndex(const _PPDUIOption* option, const cf::Value& key);  // -1 for no choice
cf::Value PPDUIOptionKeyToAlias(ZRSession session, const _PPDUIOption* option, const cf::Value& key);
cf::Value PPDUIOptionGetDefaultAlias(const _PPDUIOption* option);
cf::Value PPDUIOptionGetSelfKey(const _PPDUIOption* option);
cf::Value PPDUIOptionGetSelfAlias(ZRSession session, const _PPDUIOption* option);

// Lookups by keyword.
cf::Value CopyPPDDefaultItem(ZRSession session, const std::string& key);          // default choice keyword
cf::Value PDECustomGetPPDDefaultItem(const PPDReference& ppd, const std::string& key);
cf::Value PDECustomGetPPDAliasItem(const std::string& key, const cf::Value& choice, const PPDReference& ppd,
                                   ZRSession session);                                // a choice's display text
cf::Value CreateNickNameCFStringFromPPDArgument(ZRSession session);                  // *NickName
