// The rule tables of a customisation file in a prepared form, kept next to
// the file: what the loader makes of the XML, in a form read without parsing
// it again. The form names the XML's size and modification time; one that
// no longer matches its XML is not used.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "pdl/PdlTables.h"

// Where the prepared form of a customisation file lives.
std::string sPreparedTablesPath(const std::string& customizePath);

// What the loader gave for the XML (0 or -1) and the tables.
struct PreparedTables {
    int result = -1;
    PsPjlTables tables;
};

// The prepared form's bytes, for the XML whose state is given.
std::string sSerializePreparedTables(const PreparedTables& prepared, const struct stat& xml);
// The tables from those bytes when they are whole and made for that state of the XML.
std::optional<PreparedTables> oParsePreparedTables(const std::string& bytes, const struct stat& xml);

// Loads the XML at customizePath and writes its prepared form next to it
// (replacing it whole). False when the XML cannot be read or the form not written.
bool bWritePreparedTables(const std::string& customizePath);
// The prepared form of the XML when there is a usable one.
std::optional<PreparedTables> oReadPreparedTables(const std::string& customizePath);
