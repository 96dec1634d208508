// The rule tables of the filter customisation file, as the filter keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Texts live in fields of this size (the NUL included); a text that does not
// fit is left empty.
constexpr size_t kPdlNameField = 1025;
constexpr size_t kPdlTemplateField = 2048;

struct PdlComplexItem {
    std::string item;                    // the further option to test
    std::string value;                   // its value that selects this item
    std::vector<std::string> arguments;  // options that fill the template, in order
    int32_t argumentCount = 0;
    std::string templ;
    bool hasTemplate = false;
};

struct PdlSyntaxItem {
    int32_t count = 0;  // arguments, or complex items
    std::string value;
    std::vector<std::string> arguments;
    bool hasArguments = false;  // "Argument" present (even empty): a template item
    std::string templ;
    bool hasTemplate = false;
    std::vector<PdlComplexItem> complexItems;
};

struct PdlEntry {
    int32_t serial = 0;
    std::string optionName;
    std::string featureKeyword;  // PS rules: the PPD main keyword without "*"
    int32_t syntaxCount = 0;
    std::vector<PdlSyntaxItem> items;  // in "Syntax" array order
};

struct PsPjlTables {
    std::vector<PdlEntry> psEntries;
    std::vector<PdlEntry> pjlEntries;
    std::vector<std::string> encodeNames;  // JobTicketEncodeType
    std::vector<std::string> desNames;     // JobTicketDesType
    std::vector<std::string> aesNames;     // JobTicketAesType
    bool embedEnable = true;

    int32_t psCount() const { return static_cast<int32_t>(psEntries.size()); }
    int32_t pjlCount() const { return static_cast<int32_t>(pjlEntries.size()); }
};

// The text when it fits a field of fieldSize bytes with its NUL, else empty.
inline std::string fitField(const std::string& text, size_t fieldSize) {
    return text.size() < fieldSize ? text : std::string();
}
