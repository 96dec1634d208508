/*
 * Opens a printer's PPD through libcups and turns single options of it into _PPDUIOption records
 * of key, localised alias and choices. Lookups by keyword go through findOption, and the create
 * and setup functions all end in fillOption. A filled record is then queried by the index, key and
 * alias functions without another PPD lookup. The default and nickname queries read the PPD
 * directly. Missing input or an unknown option gives an empty result or a failure code.
 */
#include "pde/PPD.h"

// The PPD interface of libcups is marked deprecated in favour of IPP
// destinations, but the driver's options live in its PPD.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <cstring>

#include "PPDFile.h"
#include "SessionRecord.h"
#include "pde/Tables.h"

namespace pde {

// Runs when the last PPDReference goes, which also ends the life of the ppd_option_t pointers
// taken from it.
PPDFile::~PPDFile() {
    if (ppd_) ppdClose(ppd_);
}

PPDReference OpenPPDFile(const std::string& path) {
    if (path.empty()) return nullptr;
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    if (!ppd) return nullptr;
    // Both steps change the PPD, so they are done here, before it is shared as const; ppdLocalize
    // swaps the texts for those of the current locale.
    ppdMarkDefaults(ppd);
    ppdLocalize(ppd);
    return std::make_shared<const PPDFile>(ppd);
}

}  // namespace pde

namespace {

ppd_option_t* findOption(const PPDReference& ppd, const char* keyword) {
    // A keyword must be shorter than kPPDKeyLength; a longer one counts as not found.
    if (!ppd || !keyword || !*keyword || strlen(keyword) >= kPPDKeyLength) return nullptr;
    return ppdFindOption(ppd->get(), keyword);
}

// Fills storage from the option; aliases are the PPD's (localised) texts.
bool fillOption(_PPDUIOption* storage, const PPDReference& ppd, const char* keyword) {
    if (!storage) return false;
    *storage = _PPDUIOption();
    // The storage is already reset here, so a failed lookup leaves an empty record and not the
    // previous option's data.
    ppd_option_t* option = findOption(ppd, keyword);
    if (!option) return false;
    storage->key = option->keyword;
    // An option without a text shows its keyword, and so does a choice below.
    storage->alias = option->text[0] ? option->text : option->keyword;
    for (int i = 0; i < option->num_choices; ++i) {
        const ppd_choice_t& c = option->choices[i];
        storage->choices.push_back({c.choice, c.text[0] ? c.text : c.choice});
        // Keeps its initial value when defchoice names none of the choices, which
        // PPDUIOptionGetDefaultAlias has to allow for.
        if (strcmp(c.choice, option->defchoice) == 0) storage->defaultIndex = i;
    }
    return true;
}

}  // namespace

// Gives 0 only when the session has a print record with a PPD; otherwise out, if given, is set to
// null and the result is -1.
int GetPPDReference(ZRSession session, PPDReference* out, int) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!out) return -1;
    *out = print ? print->ppd : nullptr;
    return *out ? 0 : -1;
}

void FreePPDReference(PPDReference& ppd) { ppd.reset(); }

// The record is freed again on failure, so a caller gets a filled one or null.
PPDUIOptionRef CreatePPDUIOption(const PPDReference& ppd, const char* keyword, ZRSession) {
    auto option = std::make_unique<_PPDUIOption>();
    if (!fillOption(option.get(), ppd, keyword)) return nullptr;
    return option;
}

PPDUIOptionRef CreatePPDUIOptionWithCFKey(const PPDReference& ppd, const cf::Value& keyword, ZRSession session) {
    const std::string* k = keyword.asString();
    return k ? CreatePPDUIOption(ppd, k->c_str(), session) : nullptr;
}

void DeletePPDUIOption(PPDUIOptionRef& option) { option.reset(); }

bool SetupPPDUIOption(_PPDUIOption* storage, const PPDReference& ppd, const char* keyword, ZRSession) {
    return fillOption(storage, ppd, keyword);
}

bool SetupPPDUIOptionWithCFKey(_PPDUIOption* storage, const PPDReference& ppd, const cf::Value& keyword,
                               ZRSession session) {
    const std::string* k = keyword.asString();
    if (!k) {
        // Same outcome as an unknown keyword: the storage is reset, so stale choices do not
        // survive a non-string key.
        if (storage) *storage = _PPDUIOption();
        return false;
    }
    return SetupPPDUIOption(storage, ppd, k->c_str(), session);
}

bool SetupPPDUIOptionTiny(_PPDUIOption* storage, const PPDReference& ppd, const char* keyword) {
    return fillOption(storage, ppd, keyword);
}

void ClearPPDUIOption(_PPDUIOption* storage) {
    if (storage) *storage = _PPDUIOption();
}

void ClearPPDUIOptionTiny(_PPDUIOption* storage) { ClearPPDUIOption(storage); }

int32_t PPDUIOptionGetItemCount(const _PPDUIOption* option) {
    return option ? static_cast<int32_t>(option->choices.size()) : 0;
}

cf::Value PPDUIOptionIndexToKey(const _PPDUIOption* option, int32_t index) {
    // Also covers a null option, whose item count is 0, so no index passes.
    if (index < 0 || index >= PPDUIOptionGetItemCount(option)) return {};
    return cf::Value::string(option->choices[static_cast<size_t>(index)].key);
}

// Matches keys exactly, case included. With the keys "A4" and "Letter", "Letter" gives 1 and
// "letter" gives -1.
int32_t PPDUIOptionKeyToIndex(const _PPDUIOption* option, const cf::Value& key) {
    const std::string* k = key.asString();
    if (!option || !k) return -1;
    for (size_t i = 0; i < option->choices.size(); ++i) {
        if (option->choices[i].key == *k) return static_cast<int32_t>(i);
    }
    return -1;
}

cf::Value PPDUIOptionKeyToAlias(ZRSession, const _PPDUIOption* option, const cf::Value& key) {
    // A null option comes back as -1 as well, so option can be used past the check.
    int32_t i = PPDUIOptionKeyToIndex(option, key);
    if (i < 0) return {};
    return cf::Value::string(option->choices[static_cast<size_t>(i)].alias);
}

cf::Value PPDUIOptionGetDefaultAlias(const _PPDUIOption* option) {
    if (!option || option->defaultIndex < 0 || option->defaultIndex >= PPDUIOptionGetItemCount(option)) return {};
    return cf::Value::string(option->choices[static_cast<size_t>(option->defaultIndex)].alias);
}

cf::Value PPDUIOptionGetSelfKey(const _PPDUIOption* option) {
    return option ? cf::Value::string(option->key) : cf::Value();
}

cf::Value PPDUIOptionGetSelfAlias(ZRSession, const _PPDUIOption* option) {
    return option ? cf::Value::string(option->alias) : cf::Value();
}

cf::Value PDECustomGetPPDDefaultItem(const PPDReference& ppd, const std::string& key) {
    ppd_option_t* option = findOption(ppd, key.c_str());
    if (!option || !option->defchoice[0]) return {};
    return cf::Value::string(option->defchoice);
}

cf::Value CopyPPDDefaultItem(ZRSession session, const std::string& key) {
    pde::PrintSession* print = pde::PrintOf(session);
    return print ? PDECustomGetPPDDefaultItem(print->ppd, key) : cf::Value();
}

cf::Value PDECustomGetPPDAliasItem(const std::string& key, const cf::Value& choice, const PPDReference& ppd,
                                   ZRSession) {
    const std::string* c = choice.asString();
    ppd_option_t* option = findOption(ppd, key.c_str());
    if (!option || !c) return {};
    ppd_choice_t* found = ppdFindChoice(option, c->c_str());
    if (!found) return {};
    return cf::Value::string(found->text[0] ? found->text : found->choice);
}

cf::Value CreateNickNameCFStringFromPPDArgument(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    // nickname is a pointer that libcups leaves null when the PPD has none.
    if (!print || !print->ppd || !print->ppd->get()->nickname) return {};
    return cf::Value::string(print->ppd->get()->nickname);
}
