// The constraint help table: the rule sets the framework evaluates beyond
// the views' own tables, for the plug-ins that evaluate rules themselves
// (Tray's per-tray dialogs, Pagewise's ranges) and for the framework's
// settings-file pass.
//
// Its rules come from the PDE property list's "UIConstraints" array, then
// from the PPD's UIConstraints (README.md gives the form). Two tables are
// kept per print session: the one for the UI holds every rule, the one
// without it leaves out the hint rules (1029).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "pde/Objects.h"
#include "pde/Session.h"
#include "pde/Tables.h"

struct ConstraintHelpTable {
    ConstraintHelpTable() = default;
    ConstraintHelpTable(const ConstraintHelpTable&) = delete;  // the pointers point into this one's storage
    ConstraintHelpTable& operator=(const ConstraintHelpTable&) = delete;

    int32_t ruleCount = 0;                   // rules before the end rule
    const ConstraintRule* rules = nullptr;   // ruleCount rules, then one of kind 1023
    int32_t plistRuleCount = 0;              // the first rules, from the PDE property list
    // The condition items of each rule, by its ruleIndex (rules[i].ruleIndex == i):
    // its nConditions items, then the terminator item; the rule's conditions
    // point to the same items.
    std::vector<std::vector<ConstraintItem>> conditionLists;

    // The storage the pointers above point into.
    std::vector<ConstraintRule> ruleStorage;
    std::vector<std::vector<int32_t>> tokenStorage;
    std::vector<std::vector<ConstraintAction>> actionStorage;
};

// What a view's update pass hands to the settings-file rules and to the
// view's CMPostUpdateUIConstraintsPLISTArgument: the value the user chose
// last (hint rules about that value are shown) and the hints shown.
struct ConstraintHelpRecord {
    std::string name;
    std::vector<std::string> hints;
};

// Builds the session's tables: the one without the UI, and with isUI also the
// one for the UI; a table already built is kept. 0, or -1 without a session.
int PDECoreCreateCSTHelpTableArgument(ZRSession session, bool isUI);
// The table for the UI (isUI) or the one without it; null when none is built.
const ConstraintHelpTable* PDECoreGetCSTHelpTablePtrArgument(ZRSession session, bool isUI);
// Shows a hint: adds text to the help record's hints (the framework puts them
// in the view's hint text). Nothing for an empty text or no record.
void PDECoreCSTHelpDisplayArgument(const cf::Value& text, ZRSession session, ConstraintHelpRecord* help);

// A key and a value that stand in for the job's value of the key.
struct CSTLimitedPair {
    std::string key;
    std::string value;
    int64_t reserved = 0;
};

// YES when a rule of the given kind in the session's table (isUI) names one
// of the target pairs (its target key and value) and its expression holds
// with the first limitedCount condition pairs standing in for the job's
// values (other keys: the job's values). NO without a table.
bool bMatchLimitedConditionArgument(ZRSession session, const CSTLimitedPair* conditions, const CSTLimitedPair* targets,
                                    int32_t conditionCount, int32_t targetCount, int32_t limitedCount, int32_t kind,
                                    bool isUI);

// A choice among condition sets: conditions is an array of dictionaries
// {"Conditions": [condition items], "Tokens": [numbers] (optional; default all
// conditions ANDed), "Index": number}; *result takes the Index of the first
// entry that holds for the job's values. 0 when one holds, -1 otherwise
// (*result unchanged).
int MyCSTItemConditionsArrayGetTrayIndex(const cf::Value& conditions, ZRSession session, int32_t flag,
                                         int32_t* result);

namespace pde {
// A rule set read from a property-list array (the "UIConstraints" form); rules
// that do not parse are left out.
std::unique_ptr<ConstraintHelpTable> ConstraintHelpTableFromPlist(const cf::Value& rules, bool withHints);
// One condition item from its dictionary {"Key", "Value", "Index", "Op"}; false when it has no key.
bool ConstraintItemFromPlist(const cf::Value& dictionary, ConstraintItem* out);
}  // namespace pde
