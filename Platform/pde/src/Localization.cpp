/*
 * Finds the text to show for a key in the language of the environment. String tables are read from
 * the bundle's resources, most wanted language first, and kept in the session, so later lookups do
 * not read files. Bundle texts fall back to the key itself; the framework's own texts try the
 * "Core" table, then the built-in list, then the key.
 */
#include "pde/Localization.h"

#include <cstdlib>
#include <cstring>

#include "SessionRecord.h"
#include "pde/SettingsFiles.h"

namespace {

// The framework's own texts; a bundle's "Core" table may replace them.
struct FrameworkTextRow {
    const char* key;
    const char* text;
};

constexpr FrameworkTextRow kFrameworkTexts[] = {
    {"PageNumList_TooShort", "Enter the page numbers."},
    {"PageNumList_TooLong", "The page numbers are too long."},
    {"PageNumList_IllegalCharacter", "Use only digits, \",\" and \"-\" in the page numbers."},
    {"PageNumList_Syntax", "Separate the pages with \",\" and give a range as first-last, for example 1-3,7."},
    {"PageNumList_OutOfRange", "Enter pages from 1 to 9999."},
    {"PageNumList_ReversedRange", "A range must begin with its lower page."},
    {"PageNumList_Duplicate", "A page is given more than once."},
    {"PageNumList_TooManyPages", "Too many pages are given."},
    {"Alert_OK", "OK"},
    {"Summary_On", "On"},
    {"Summary_Off", "Off"},
    {"Wait_Message", "Communicating with the printer..."},
    {"Wait_NoWorker", "The printer cannot be asked now. Try again later."},
    {"EditText_TooShort", "\"%@\" is too short."},
    {"EditText_TooLong", "\"%@\" is too long."},
    {"EditText_IllegalCharacter", "\"%@\" holds characters that cannot be used there."},
    {"EditText_NotUTF8", "\"%@\" holds text that cannot be read."},
};

// Language folders to try, most wanted first.
std::vector<std::string> languageFolders() {
    std::vector<std::string> folders;
    const char* lang = nullptr;
    // The first variable that is set and not empty decides alone, in the usual POSIX order: with
    // LC_ALL=C and LANG=ja_JP.UTF-8 no Japanese folder is tried.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(var);
        if (v && *v) {
            lang = v;
            break;
        }
    }
    if (lang && strcmp(lang, "C") != 0 && strcmp(lang, "POSIX") != 0) {
        std::string name(lang, strcspn(lang, ".@"));  // "ja_JP.UTF-8" -> "ja_JP"
        // The name comes from the environment and becomes part of a path, so one that is no plain
        // file name is ignored.
        if (pde::IsSafeFileName(name)) {
            // The full name goes before the bare language: ja_JP.UTF-8 gives ja_JP, ja, en, Base.
            folders.push_back(name);
            size_t underscore = name.find('_');
            if (underscore != std::string::npos) folders.push_back(name.substr(0, underscore));
        }
    }
    folders.push_back("en");
    folders.push_back("Base");
    return folders;
}

// The table's dictionaries in lookup order, read once per session.
const std::vector<cf::Value>& tablesOf(ZRSession session, const std::string& table) {
    auto found = session->stringTables.find(table);
    if (found != session->stringTables.end()) return found->second;
    std::vector<cf::Value> dictionaries;
    // The table name becomes part of a path too. A refused name yields an empty list.
    if (!session->resourcesDir.empty() && pde::IsSafeFileName(table)) {
        std::vector<std::string> paths;
        for (const std::string& folder : languageFolders())
            paths.push_back(session->resourcesDir + "/" + folder + ".lproj/" + table + ".strings");
        // The table outside any language folder comes last, as the final fallback.
        paths.push_back(session->resourcesDir + "/" + table + ".strings");
        for (const std::string& path : paths) {
            cf::Value d = pde::ReadPropertyListNoFollow(path);
            if (d.is(cf::Type::Dictionary)) dictionaries.push_back(d);
        }
    }
    // An empty list is stored as well, so missing files are not looked for again in this session.
    // A changed file is not noticed either.
    return session->stringTables.emplace(table, std::move(dictionaries)).first->second;
}

const std::string* lookUp(ZRSession session, const std::string& key, const char* table) {
    if (!session) return nullptr;
    // The fallback works key by key, not file by file: a key missing from the ja table can still
    // be found in the en one.
    for (const cf::Value& d : tablesOf(session, table ? table : "Localizable")) {
        cf::Value text = d.get(key);
        if (text.is(cf::Type::String)) return text.asString();
    }
    return nullptr;
}

}  // namespace

cf::Value ZRCopyLocalizedStringFromTableInBundle(ZRSession session, const cf::Value& key, const char* table,
                                                 const char*) {
    const std::string* k = key.asString();
    if (!k) return {};
    const std::string* text = lookUp(session, *k, table);
    // Returning the key makes an untranslated text show up as its key rather than as nothing.
    return text ? cf::Value::string(*text) : key;
}

namespace pde {

std::string FrameworkText(ZRSession session, const char* key) {
    if (!key) return {};
    // Without a session this finds nothing, and the built-in texts below still answer.
    if (const std::string* text = lookUp(session, key, "Core")) return *text;
    for (const FrameworkTextRow& row : kFrameworkTexts) {
        if (strcmp(row.key, key) == 0) return row.text;
    }
    return key;
}

}  // namespace pde
