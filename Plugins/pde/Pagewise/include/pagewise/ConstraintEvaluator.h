// The constraint help table's rules over the range rows: a row whose own
// values (standing in for the job's) make a rule hold is in conflict, and so
// is its list. The editor's conflict alert lists what each rule asks for and
// can apply it.
#pragma once

#include "pagewise/PagewiseContext.h"
#include "pde/ConstraintHelp.h"

constexpr int32_t kPagewiseMaxAlertItems = 30;

// 1 when a registered control of the table has exactly that key.
bool bListEditEntry(const std::string& key, PDEControlTableRef table);
// A list's own punch and staple options (PP-PunchOfDlg, PP-StapleOfDlg); empty: the job's.
struct PagewiseListOptions {
    std::string punch, staple;
};
// Whether the rule holds for the row of a list with those options.
bool PagewiseRuleMatchesRow(const ConstraintRule& rule, const _ListDetailTable& row, const PagewiseListOptions& list,
                            ZRSession session);

// The passes over a given table (null: no rules).
void PagewiseCheckCurrentList(_PagewisePluginContextBlock* context, PDEControlTableRef table,
                              const ConstraintHelpTable* rules);
void PagewiseCheckAllLists(_PagewisePluginContextBlock* context, PDEControlTableRef table,
                           const ConstraintHelpTable* rules);
// The same over the session's help table.
int oPPCstUpdateUIConstraintsArgument(_PagewisePluginContextBlock* context, PDEControlTableRef table, bool flag);
int oPPCstUpdateUIConstraintsFullArgument(_PagewisePluginContextBlock* context, PDEControlTableRef table, bool flag);

// What a conflict alert asks of a row: the rules' targets (key, required value, the row's current value).
struct PagewiseAlertItem {
    std::string name;
    std::string required;
    std::string current;
};

// Collects the row's items and builds the alert text; 2.
int16_t s16ShowAlertWithConstraintsItemSelected(_PagewisePluginContextBlock* context, const ListRows& rows,
                                                int64_t oneBasedRow, const ConstraintHelpTable* rules,
                                                std::vector<PagewiseAlertItem>* items, cf::Value* message);
// Applies the required values to the row: only the settings listed change.
void vOKButtonAtCstAlertWindows(_PagewisePluginContextBlock* context, ListRows* rows, int64_t oneBasedRow,
                                const std::vector<PagewiseAlertItem>& items);
