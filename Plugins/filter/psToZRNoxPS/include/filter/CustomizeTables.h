// The loader of the filter customisation file.
#pragma once

#include <string>

#include "cf/Value.h"
#include "pdl/PdlTables.h"

// Loads the rules of the model's customisation file at its fixed path.
// 0 when loaded; -1 when the model name is unusable or the file has no "PDL_Compornents".
int ossFilterCreatePsPjlTables(PsPjlTables* tables, const char* modelFolder);
// The same from a given file: from its prepared form next to it when that
// was made of the file as it is (PreparedTables.h), else from the XML.
int ossFilterCreatePsPjlTablesFromPath(PsPjlTables* tables, const std::string& path);
// The same from the XML alone.
int ossFilterCreatePsPjlTablesFromXml(PsPjlTables* tables, const std::string& path);
// The same from a customisation dictionary already read.
int ossFilterCreatePsPjlTablesFromDictionary(PsPjlTables* tables, const cf::Value& customize);
int ossFilterFreePsPjlTables(PsPjlTables* tables);

// The model's customisation file as a path.
std::string MyEntryPListPath(const char* modelFolder);
// One top-level value of the model's customisation file, read anew; null when missing.
cf::Value MyEntryPListCreateCustomDictionary(const char* modelFolder, const char* key);
cf::Value MyPListCreateDictionaryFromPath(const char* path);

// A row of the group table: the print-dialog group and its option names.
struct DictEntry {
    cf::Value groupName;  // null ends the table
    std::vector<std::string> optionNames;
    int32_t count = 0;
};
// The groups used when the file does not name its own.
const std::vector<DictEntry>& stDictEntries();
