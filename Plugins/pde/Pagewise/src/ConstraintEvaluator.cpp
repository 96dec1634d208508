/*
 * Decides which rows of a page list break the printer's constraint rules and helps the user settle
 * them. A check clears the old conflict flags, then tests the range rows against the rules aimed
 * at one of the editor's controls, taking condition values from the row, the list's options or the
 * job. Hits go into the shared context block: a flag on the row and its list and, for the current
 * list, the rule's index in the row. The alert step turns those indices into proposals and a
 * message, and the OK step writes accepted proposals back. The indices are positions in the rule
 * table, so the alert needs the table the check used.
 */
#include "pagewise/ConstraintEvaluator.h"

#include <cstring>

#include <algorithm>

#include "pde/Constraints.h"
#include "pde/JobTicket.h"
#include "pde/PPD.h"

namespace {

// The keys whose value a condition takes from the row itself.
struct RowKey {
    const char* key;
    std::string _ListDetailTable::*field;  // null: the list's option (or none)
    bool listOption;
};

// A key listed here is not looked up directly in the job. Keys with a field read the row, the two
// option keys go through the list's option, and the two with neither make their condition false.
constexpr RowKey gstPPDinDB[] = {
    {"PP-PrintType", &_ListDetailTable::printTypeValue, false},
    {"PP-InputSlot", &_ListDetailTable::paperSourceValue, false},
    {"PP-PunchSet", &_ListDetailTable::holePunchValue, false},
    {kPagewisePunchOptionKey, nullptr, true},
    {"PP-IndexPrint", nullptr, false},
    {"PP-TabPosition", nullptr, false},
    {"PP-TextOnTab", &_ListDetailTable::textOnTabValue, false},
    {"PP-StapleSet", &_ListDetailTable::stapleValue, false},
    {kPagewiseStapleOptionKey, nullptr, true},
    {"PP-FinishStapling", &_ListDetailTable::finishStaplingValue, false},
};

const RowKey* rowKeyOf(const char* key) {
    for (const RowKey& k : gstPPDinDB)
        if (strcmp(k.key, key) == 0) return &k;
    return nullptr;
}

// What the job has for a key: the list's option when one is given, else the
// ticket, else the paper name for PageSize, else the PPD default; converted
// where the framework converts it; else what the framework's rule engine finds (a number).
ConstraintKeyValue jobValue(ZRSession session, const std::string& key, const std::string& listOption) {
    cf::Value found;
    if (!listOption.empty()) found = cf::Value::string(listOption);
    else if (PDECustomGetJobTicketPPDDict(session, key, &found) != 0 || !found.asString()) {
        found = cf::Value();
        if (key == "PageSize") found = GetPaperNameByStandardTicketArgument(nullptr, session);
        if (found.isNull()) {
            PPDReference ppd;
            if (GetPPDReference(session, &ppd, 0) == 0) found = PDECustomGetPPDDefaultItem(ppd, key);
        }
    }
    if (!found.asString()) return ConstraintJobValueOf(session, key);
    // A conversion that yields no text keeps the unconverted value, so a value found above is not
    // lost here.
    cf::Value converted = MyTicketGetConvertedSetting(session, key, found, 1);
    ConstraintKeyValue v;
    v.hasText = true;
    v.text = converted.asString() ? *converted.asString() : *found.asString();
    return v;
}

bool conditionHolds(const ConstraintItem& c, const _ListDetailTable& row, const PagewiseListOptions& list,
                    ZRSession session) {
    std::string option;
    if (const RowKey* k = rowKeyOf(c.key)) {
        if (k->field) {
            ConstraintKeyValue v;
            // An empty field is still passed as text, so a condition is tested against the empty
            // string and does not fall back to the job's setting.
            v.hasText = true;
            v.text = row.*k->field;
            return ConstraintConditionHolds(c, v);
        }
        if (!k->listOption) return false;  // the tab keys have no value in a row
        // What the row punches or staples with, as the writer prints it.
        option = PagewiseListOption(k->key == std::string(kPagewisePunchOptionKey) ? list.punch : list.staple, k->key,
                                    PagewiseTicketText(session));
    }
    // For a key outside the row table option is still empty here, which sends jobValue to the
    // ticket first.
    return ConstraintConditionHolds(c, jobValue(session, c.key, option));
}

// A new row that has no page yet (kStartPageNewRow) also passes, so it is checked like a finished
// range. Only unused rows and the Body and End rows are left out.
bool isRangeRow(const _ListDetailTable& row) {
    return row.valid && row.startPage != kStartPageBody && row.startPage != kStartPageEnd;
}

// With indices false the remembered rule numbers stay. The check over all lists relies on this: it
// refreshes the flags and leaves the current list's alert data alone.
void clearFlags(ListRows& rows, bool indices) {
    for (_ListDetailTable& row : rows) {
        row.conflict = 0;
        if (indices) row.constraintIndex.fill(-1);
    }
}

// Rules from the first end marker on are ignored, even when ruleCount goes further: with ruleCount
// 5 and the marker at index 3 the result is 3. A missing table gives 0, so the loops over it do
// nothing.
int32_t rulesBeforeEnd(const ConstraintHelpTable* rules) {
    if (!rules || !rules->rules) return 0;
    int32_t n = 0;
    while (n < rules->ruleCount && rules->rules[n].kind != kCstKindEnd) ++n;
    return n;
}

// A list without a name row gets empty options, and its rows are then judged with the job's own.
PagewiseListOptions optionsOf(const _PagewisePluginContextBlock* context, size_t list) {
    if (list >= context->mainDialogListNameTable.size()) return {};
    const _ListMainTable& name = context->mainDialogListNameTable[list];
    return {name.punchOption, name.stapleOption};
}

// Checks rows of one list against every rule whose target is one of the editor's keys.
void checkRows(_PagewisePluginContextBlock* context, size_t list, ListRows& rows, PDEControlTableRef table,
               const ConstraintHelpTable* rules, bool keepIndices) {
    PagewiseListOptions options = optionsOf(context, list);
    for (int32_t k = 0; k < rulesBeforeEnd(rules); ++k) {
        const ConstraintRule& rule = rules->rules[k];
        // A rule aimed at a setting the editor has no control for is skipped, since the user could
        // not resolve it here.
        if (!bListEditEntry(rule.target.key, table)) continue;
        for (_ListDetailTable& row : rows) {
            if (!isRangeRow(row) || !PagewiseRuleMatchesRow(rule, row, options, context->ZRSession)) continue;
            // The flag is only ever raised in this loop, so one broken rule is enough and later
            // rules cannot take it back. Callers clear the flags beforehand.
            row.conflict = 1;
            if (list < context->mainDialogListNameTable.size()) context->mainDialogListNameTable[list].conflict = 1;
            // A rule of another kind still marks the row but leaves no index, so a row can be in
            // conflict with nothing to propose in the alert.
            if (!keepIndices || rule.kind != kCstKindControl) continue;
            // With 31 slots, s runs from 0 to 29, so at most 30 rules are remembered and further
            // ones are dropped. The free last slot keeps a -1 at the end of the indices.
            for (size_t s = 0; s + 1 < row.constraintIndex.size(); ++s)  // the last slot stays free
                if (row.constraintIndex[s] == -1) {
                    row.constraintIndex[s] = k;
                    break;
                }
        }
    }
}

// The rows the editor shows and, for a list that prints more than those, the rows that print.
void checkList(_PagewisePluginContextBlock* context, size_t list, PDEControlTableRef table,
               const ConstraintHelpTable* rules, bool keepIndices) {
    // The array access is unchecked: list must be below kPagewiseListTables, which both callers
    // ensure.
    ListRows& shown = context->listEditDialogDetailListTable[list];
    checkRows(context, list, shown, table, rules, keepIndices);
    ListRows* printed = PagewisePrintedRows(context, list);
    // The pointers differ for a cut list, whose stored rows are a table of their own. Without the
    // comparison an ordinary list would be checked twice and its rule indices entered twice.
    if (printed && printed != &shown) checkRows(context, list, *printed, table, rules, keepIndices);
}

std::string aliasOf(ZRSession session, const std::string& key, const std::string& choice) {
    PPDReference ppd;
    // Without a PPD, or without an alias in it, the raw choice is shown, so the alert text never
    // loses the value.
    if (choice.empty() || GetPPDReference(session, &ppd, 0) != 0) return choice;
    std::string alias = PagewiseText(PDECustomGetPPDAliasItem(key, cf::Value::string(choice), ppd, session));
    return alias.empty() ? choice : alias;
}

std::string optionName(ZRSession session, const std::string& key) {
    PPDReference ppd;
    if (GetPPDReference(session, &ppd, 0) != 0) return {};
    PPDUIOptionRef option = CreatePPDUIOptionWithCFKey(ppd, cf::Value::string(key), session);
    return option ? PagewiseText(PPDUIOptionGetSelfAlias(session, option.get())) : std::string();
}

}  // namespace

bool bListEditEntry(const std::string& key, PDEControlTableRef table) {
    // An empty key must not match a control whose key has no text, because PagewiseText turns that
    // into an empty string too.
    if (key.empty()) return false;
    for (int32_t i = 0; i < PDEControlDataTblGetCount(table); ++i)
        if (PagewiseText(PDEControlDataKey(PDEControlDataGetByIndex(table, i))) == key) return true;
    return false;
}

bool PagewiseRuleMatchesRow(const ConstraintRule& rule, const _ListDetailTable& row, const PagewiseListOptions& list,
                            ZRSession session) {
    // Reading the count as unsigned keeps values above 127 positive: 200 stays 200 and does not
    // become -56.
    int32_t n = static_cast<unsigned char>(rule.nConditions);
    if (n > 0 && !rule.conditions) return false;
    bool results[256] = {};  // nConditions is a byte
    // The conditions are all evaluated before the expression, each result at the index of its
    // condition, so the tokens can combine them in any order.
    for (int32_t i = 0; i < n; ++i) results[i] = conditionHolds(rule.conditions[i], row, list, session);
    return ConstraintExpressionHolds(rule.tokens, rule.nTokens, results, n, TokenDialect::WithNot);
}

// Without rules the flags and indices are still cleared and none are set, so the list ends up free
// of conflicts. PagewiseCheckAllLists differs: it returns early and keeps the old flags.
void PagewiseCheckCurrentList(_PagewisePluginContextBlock* context, PDEControlTableRef table,
                              const ConstraintHelpTable* rules) {
    if (!context || !context->currentRows()) return;
    size_t list = static_cast<size_t>(context->listEditDialogListIndex);
    clearFlags(context->listEditDialogDetailListTable[list], true);
    // A cut list keeps its printing rows apart from the shown ones, so their old flags have to be
    // cleared separately.
    if (ListRows* printed = PagewisePrintedRows(context, list)) clearFlags(*printed, true);
    if (list < context->mainDialogListNameTable.size()) context->mainDialogListNameTable[list].conflict = 0;
    checkList(context, list, table, rules, true);
}

void PagewiseCheckAllLists(_PagewisePluginContextBlock* context, PDEControlTableRef table,
                           const ConstraintHelpTable* rules) {
    if (!context || rulesBeforeEnd(rules) == 0) return;
    // Covers the ten real lists, 0 to 9; the spare eleventh table is not checked.
    for (size_t list = 0; list < kPagewiseMaxLists; ++list) {
        if (list < context->mainDialogListNameTable.size()) context->mainDialogListNameTable[list].conflict = 0;
        clearFlags(context->listEditDialogDetailListTable[list], false);
        if (ListRows* printed = PagewisePrintedRows(context, list)) clearFlags(*printed, false);
    }
    for (size_t list = 0; list < kPagewiseMaxLists; ++list) checkList(context, list, table, rules, false);
}

int oPPCstUpdateUIConstraintsArgument(_PagewisePluginContextBlock* context, PDEControlTableRef table, bool) {
    if (context) PagewiseCheckCurrentList(context, table, PDECoreGetCSTHelpTablePtrArgument(context->ZRSession, false));
    return 0;
}

int oPPCstUpdateUIConstraintsFullArgument(_PagewisePluginContextBlock* context, PDEControlTableRef table, bool) {
    if (context) PagewiseCheckAllLists(context, table, PDECoreGetCSTHelpTablePtrArgument(context->ZRSession, false));
    return 0;
}

// Opens no window: it prepares the message and the proposals for the caller and returns 2 in
// either case. For a row number out of range the items are emptied and the message stays as it
// was. Row numbers start at 1, so 3 means rows[2].
int16_t s16ShowAlertWithConstraintsItemSelected(_PagewisePluginContextBlock* context, const ListRows& rows,
                                                int64_t oneBasedRow, const ConstraintHelpTable* rules,
                                                std::vector<PagewiseAlertItem>* items, cf::Value* message) {
    if (items) items->clear();
    if (!context || oneBasedRow < 1 || static_cast<size_t>(oneBasedRow) > rows.size()) return 2;
    const _ListDetailTable& row = rows[static_cast<size_t>(oneBasedRow - 1)];
    std::vector<PagewiseAlertItem> found;
    int32_t count = rulesBeforeEnd(rules);
    for (int32_t index : row.constraintIndex) {
        // Slots are filled from the front, so the first -1 ends the list.
        if (index == -1 || found.size() >= kPagewiseMaxAlertItems) break;
        if (index < 0 || index >= count) continue;  // a rule the table no longer has
        // The check selects rules by target; the proposal, a key and the value it should take,
        // comes from target2.
        const ConstraintItem& target = rules->rules[index].target2;
        PagewiseAlertItem item{target.key, target.value, {}};
        if (item.name == "PP-PrintType") item.current = row.printTypeValue;
        else if (item.name == "PP-InputSlot") item.current = row.paperSourceValue;
        else if (item.name == "PP-PunchSet") item.current = row.holePunchValue;
        else if (item.name == "PP-StapleSet") item.current = row.stapleValue;
        found.push_back(item);
    }
    ZRSession session = context->ZRSession;
    std::string text = PagewiseLocalized(session, "ListEditAlert") + "\n";
    std::vector<std::string> seen;
    for (const PagewiseAlertItem& item : found) {
        // The message names a setting once, with the first value asked for, although several rules
        // may target it. The items handed back still hold every proposal collected.
        if (std::find(seen.begin(), seen.end(), item.name) != seen.end()) continue;
        seen.push_back(item.name);
        // One line per setting, in the form "[Name] current => required". The name or the current
        // value is left out when it is unknown.
        text += "\n";
        std::string name = optionName(session, item.name);
        if (!name.empty()) text += "[" + name + "] ";
        if (!item.current.empty()) text += aliasOf(session, item.name, item.current);
        text += " => " + aliasOf(session, item.name, item.required);
    }
    if (message) *message = cf::Value::string(text);
    if (items) *items = std::move(found);
    return 2;
}

// The rows must belong to the context's current list, because punch and staple options are changed
// in that list's name row. Only the row's flag is cleared here: the rule indices and the list's
// flag stay until the next check.
void vOKButtonAtCstAlertWindows(_PagewisePluginContextBlock* context, ListRows* rows, int64_t oneBasedRow,
                                const std::vector<PagewiseAlertItem>& items) {
    if (!context || !rows || oneBasedRow < 1 || static_cast<size_t>(oneBasedRow) > rows->size()) return;
    _ListDetailTable& row = (*rows)[static_cast<size_t>(oneBasedRow - 1)];
    row.conflict = 0;
    struct Field {
        const char* key;
        std::string _ListDetailTable::*value;
        std::string _ListDetailTable::*alias;
    };
    static const Field kFields[] = {
        {"PP-PrintType", &_ListDetailTable::printTypeValue, &_ListDetailTable::printTypeAlias},
        {"PP-InputSlot", &_ListDetailTable::paperSourceValue, &_ListDetailTable::paperSourceAlias},
        {"PP-StapleSet", &_ListDetailTable::stapleValue, &_ListDetailTable::stapleAlias},
        {"PP-FinishStapling", &_ListDetailTable::finishStaplingValue, &_ListDetailTable::finishStaplingAlias},
        {"PP-PunchSet", &_ListDetailTable::holePunchValue, &_ListDetailTable::holePunchAlias},
        {"PP-TextOnTab", &_ListDetailTable::textOnTabValue, &_ListDetailTable::textOnTabAlias},
        {"PP-IndexPrint", &_ListDetailTable::indexPrintValue, &_ListDetailTable::indexPrintAlias},
        {"PP-TabPosition", &_ListDetailTable::tabPositionValue, &_ListDetailTable::tabPositionAlias},
    };
    ZRSession session = context->ZRSession;
    for (const PagewiseAlertItem& item : items) {
        const std::string& v = item.required;
        bool done = false;
        for (const Field& f : kFields) {
            if (item.name != f.key) continue;
            // An empty field means the row makes no choice for this setting, and it stays that
            // way. Value and alias are tested separately, so one can change without the other.
            if (!(row.*f.value).empty()) row.*f.value = v;
            if (!(row.*f.alias).empty()) row.*f.alias = aliasOf(session, item.name, v);
            done = true;
        }
        if (done) continue;
        bool punch = item.name == "PP-PunchOption", staple = item.name == "PP-StapleOption";
        if (!punch && !staple) continue;
        if (context->listEditDialogListIndex >= kPagewiseMaxLists) return;
        _ListMainTable& list = context->mainDialogListNameTable[static_cast<size_t>(context->listEditDialogListIndex)];
        std::string& option = punch ? list.punchOption : list.stapleOption;
        // An empty option means the list follows the job, so neither the list nor the ticket is
        // changed.
        if (option.empty()) continue;
        option = v;
        // The ticket gets the same value as the list, so a later look-up in the job agrees with
        // it.
        PDECustomSetJobTicketPPDDict(session, item.name, cf::Value::string(v));
    }
}
