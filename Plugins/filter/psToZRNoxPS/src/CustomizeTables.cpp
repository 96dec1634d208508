/*
 * Turns a model's customisation property list into the PS and PJL rule tables. A load by model
 * name builds the path, takes the prepared form if there is one and otherwise parses the XML,
 * which ends in the dictionary loader. That loader walks the group table and each group's option
 * names, so the order of those lists sets the order of the rules, not the file's rule
 * dictionaries. Many values of the wrong type become empty strings, zeros or skipped rules rather
 * than failing the load.
 */
#include "filter/CustomizeTables.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <utility>

#include "cf/PropertyList.h"
#include "filter/PreparedTables.h"
#include "common/CFUtilities.h"
#include "zr_paths.h"

namespace {

constexpr size_t kGroupNameRow = 1024;  // option names of a group row

std::vector<std::string> namesOf(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// Zero padding gives PP-Enable_01 to PP-Enable_30; the names are looked up as keys, so the padding
// matters.
std::vector<std::string> pagewiseNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= 30; ++i) {
        char buf[16];
        snprintf(buf, sizeof buf, "PP-Enable_%02d", i);
        names.emplace_back(buf);
    }
    return names;
}

DictEntry row(const char* group, std::vector<std::string> names) {
    DictEntry e;
    e.groupName = cf::Value::string(group);
    // Taken before the move below, after which the size of names can no longer be relied on.
    e.count = static_cast<int32_t>(names.size());
    e.optionNames = std::move(names);
    return e;
}

// A missing value and a non-string both give an empty string, so callers that need the difference
// test the type themselves, as hasTemplate does.
std::string stringOr(const cf::Value& v, size_t field) {
    const std::string* s = v.is(cf::Type::String) ? v.asString() : nullptr;
    return s ? fitField(*s, field) : std::string();
}

// Keeps one row per array element: a non-string becomes an empty row instead of being dropped, so
// positions and counts match the array. In a group's option names such a row ends that group's
// walk.
std::vector<std::string> nameRows(const cf::Value& array, size_t field) {
    std::vector<std::string> rows;
    if (const cf::Array* a = array.asArray())
        for (const cf::Value& e : *a) rows.push_back(stringOr(e, field));
    return rows;
}

// Clamps instead of truncating: 3000000000 becomes 2147483647. A value with no integer reading
// gives 0.
int32_t int32Of(const cf::Value& v) {
    auto n = v.asInteger();
    if (!n) return 0;
    if (*n > INT32_MAX) return INT32_MAX;
    if (*n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(*n);
}

// The group table the file asks for, or the built-in one.
std::vector<DictEntry> groupTable(const cf::Value& customize) {
    cf::Value reserve = CFDictionaryGetValueWithType(customize, "Reserve", kZRTypeDictionary);
    cf::Value pdeNames = CFDictionaryGetValueWithType(reserve, "PDEName", kZRTypeArray);
    // An array without elements is not null: it gives an empty table, and so no rules, rather than
    // the built-in groups.
    if (pdeNames.isNull()) return stDictEntries();

    cf::Value ticketNames = CFDictionaryGetValueWithType(reserve, "JobTicketName", kZRTypeDictionary);
    std::vector<DictEntry> table(pdeNames.count());
    for (size_t i = 0; i < pdeNames.count(); ++i) {
        cf::Value group = CFArrayGetValueAtIndexWithType(pdeNames, static_cast<long>(i), kZRTypeString);
        // This row stays empty too, so a null second name out of three also cuts off the third.
        if (group.isNull()) continue;
        cf::Value names = CFDictionaryGetValueWithType(ticketNames, group.asString()->c_str(), kZRTypeArray);
        if (names.count() < 1) continue;  // the row stays empty and ends the walk
        table[i].groupName = group;
        table[i].optionNames = nameRows(names, kGroupNameRow);
        table[i].count = static_cast<int32_t>(names.count());
    }
    return table;
}

PdlComplexItem complexItem(const cf::Value& d) {
    PdlComplexItem c;
    c.item = stringOr(d.get("Item"), kPdlNameField);
    c.value = stringOr(d.get("Value"), kPdlNameField);
    cf::Value templ = d.get("String");
    c.hasTemplate = templ.is(cf::Type::String);
    c.templ = stringOr(templ, kPdlTemplateField);
    c.arguments = nameRows(d.get("Argument"), kPdlNameField);
    c.argumentCount = static_cast<int32_t>(c.arguments.size());
    return c;
}

// Reads one of two shapes: Argument with its template, or Complex with a list of sub-items; count
// is the length of whichever was read. A non-dictionary gives a default item, which still keeps
// its place in the rule's list.
PdlSyntaxItem syntaxItem(const cf::Value& d) {
    PdlSyntaxItem item;
    if (!d.is(cf::Type::Dictionary)) return item;
    item.value = stringOr(d.get("Value"), kPdlNameField);
    cf::Value arguments = d.get("Argument");
    if (!arguments.isNull()) {
        // Set for any non-null Argument. One that is not an array gives count 0 and still keeps
        // Complex from being read.
        item.hasArguments = true;
        cf::Value templ = d.get("String");
        item.hasTemplate = templ.is(cf::Type::String);
        item.templ = stringOr(templ, kPdlTemplateField);
        item.arguments = nameRows(arguments, kPdlNameField);
        item.count = static_cast<int32_t>(item.arguments.size());
    } else if (const cf::Array* complex = d.get("Complex").asArray()) {
        for (const cf::Value& c : *complex) item.complexItems.push_back(complexItem(c));
        item.count = static_cast<int32_t>(complex->size());
    }
    return item;
}

PdlEntry ruleEntry(const std::string& optionName, const cf::Value& rule, bool ps) {
    PdlEntry e;
    e.optionName = fitField(optionName, kPdlNameField);
    if (const cf::Array* syntax = rule.get("Syntax").asArray()) {
        for (const cf::Value& s : *syntax) e.items.push_back(syntaxItem(s));
        e.syntaxCount = static_cast<int32_t>(syntax->size());
    }
    cf::Value serial = rule.get("Serial");
    if (serial.is(cf::Type::Number)) e.serial = int32Of(serial);
    if (ps) {
        cf::Value dsc = rule.get("PS_DSC");
        // A keyword over 1024 bytes is dropped whole, not shortened; the rule itself stays in the
        // table.
        if (const std::string* k = dsc.is(cf::Type::String) ? dsc.asString() : nullptr)
            if (k->size() <= 1024) e.featureKeyword = *k;
    }
    return e;
}

}  // namespace

const std::vector<DictEntry>& stDictEntries() {
    // Built on the first call and shared by reference after that. Groups without names are
    // harmless rows: only a null group name ends the walk.
    static const std::vector<DictEntry> table = {
        row("GENERAL", namesOf({"jp.zr-VELORAN.printers.loginName", "JobNameType", "com.apple.print.JobInfo.PMJobName"})),
        row("Output", namesOf({"ZRCollate", "Offset", "OutputMethod", "SendEMail", "ZRAuthentication", "ZRSection",
                               "CertServerType", "CertServerNum"})),
        row("Finishing", namesOf({"ImageShift", "Chapter", "DivideOutput", "EdgeMatching"})),
        row("Tray", {}),
        row("Cover", {}),
        row("Pagewise", pagewiseNames()),
        row("Image", {}),
        row("Stamp", namesOf({"CopyProtectSet", "DateTimeSet", "DtstpColorOption", "DtstpDateOption",
                              "DtstpPageOption", "DtstpPositionOption", "DtstpTimeOption", "JimonCharacter",
                              "JimonBackPatternOption", "JimonJobIDSet", "JimonDateTimeSet", "JimonModeHideOption",
                              "JimonNumberingSet", "JimonPattern", "JimonTextSet", "PageColorOption",
                              "PageNumberSet", "PagePositionOption", "HeaderFooterSet", "HFRecallOption",
                              "HFPrintInHeaderSet", "HFPrintInFooterSet", "HFNumberingOption", "HFPageOption",
                              "HFColorOption", "HeaderFooterStartNum", "HFNumberingOption_01"})),
        DictEntry{},  // the ending row
    };
    return table;
}

std::string MyEntryPListPath(const char* modelFolder) {
    char path[4096];
    snprintf(path, sizeof path, ZR_FILTER_CUSTOMIZE_FMT, modelFolder ? modelFolder : "");
    return path;
}

cf::Value MyPListCreateDictionaryFromPath(const char* path) { return path ? cf::readPropertyList(path) : cf::Value(); }

cf::Value MyEntryPListCreateCustomDictionary(const char* modelFolder, const char* key) {
    if (!modelFolder || !*modelFolder || !key) return {};
    std::string path = MyEntryPListPath(modelFolder);
    return CFDictionaryGetValueWithType(MyPListCreateDictionaryFromPath(path.c_str()), key, 0);
}

// Clears the tables before looking at the dictionary, so a -1 for missing components leaves them
// empty, not holding an earlier load. Components without a single usable rule still give 0.
int ossFilterCreatePsPjlTablesFromDictionary(PsPjlTables* tables, const cf::Value& customize) {
    if (!tables) return -1;
    *tables = PsPjlTables();
    cf::Value components = CFDictionaryGetValueWithType(customize, "PDL_Compornents", 0);
    if (components.isNull()) return -1;

    for (const DictEntry& group : groupTable(customize)) {
        // Ending and skipping differ here: a null group name ends the whole walk and an empty
        // option name ends its group, while a group or option without a rule is only passed over.
        if (group.groupName.isNull()) break;
        cf::Value rules = CFDictionaryGetValueWithType(components, group.groupName.asString()->c_str(), kZRTypeDictionary);
        if (rules.isNull()) continue;
        for (const std::string& name : group.optionNames) {
            if (name.empty()) break;
            cf::Value rule = CFDictionaryGetValueWithType(rules, name.c_str(), kZRTypeDictionary);
            const std::string* type = rule.get("PDL_Type").is(cf::Type::String) ? rule.get("PDL_Type").asString() : nullptr;
            if (!type) continue;
            // The match is exact, so a rule of any other type goes into neither table.
            if (*type == "PJL") tables->pjlEntries.push_back(ruleEntry(name, rule, false));
            else if (*type == "PS") tables->psEntries.push_back(ruleEntry(name, rule, true));
        }
    }
    tables->encodeNames = nameRows(customize.get("JobTicketEncodeType"), kPdlNameField);
    tables->desNames = nameRows(customize.get("JobTicketDesType"), kPdlNameField);
    tables->aesNames = nameRows(customize.get("JobTicketAesType"), kPdlNameField);
    // Without a boolean, embedEnable keeps the default from the reset above.
    if (auto embed = customize.get("PJLEmbedEnable").asBoolean()) tables->embedEnable = *embed;
    return 0;
}

int ossFilterCreatePsPjlTablesFromXml(PsPjlTables* tables, const std::string& path) {
    return ossFilterCreatePsPjlTablesFromDictionary(tables, cf::readDictionary(path));
}

int ossFilterCreatePsPjlTablesFromPath(PsPjlTables* tables, const std::string& path) {
    // Most of a small job's time went into parsing the XML: its prepared form
    // gives the same tables when it was made of the XML as it is now.
    if (!tables) return -1;
    if (std::optional<PreparedTables> prepared = oReadPreparedTables(path)) {
        *tables = std::move(prepared->tables);
        // The stored result can be -1 as well, so an XML already found to lack its components is
        // not parsed again.
        return prepared->result;
    }
    return ossFilterCreatePsPjlTablesFromXml(tables, path);
}

int ossFilterCreatePsPjlTables(PsPjlTables* tables, const char* modelFolder) {
    // Returns before the tables are touched, so unlike a failed dictionary load this leaves their
    // old contents in place.
    if (!modelFolder || !*modelFolder) return -1;
    return ossFilterCreatePsPjlTablesFromPath(tables, MyEntryPListPath(modelFolder));
}

// Empties the tables but leaves the object to its caller, who can load it again; null is accepted.
int ossFilterFreePsPjlTables(PsPjlTables* tables) {
    if (tables) *tables = PsPjlTables();
    return 0;
}
