// The framework's constraint rules evaluated by the per-tray dialogs: the
// conditions see the tray selected in the dialog rather than the job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "pde/ConstraintHelp.h"
#include "pde/Constraints.h"
#include "pde/ControlData.h"
#include "pde/Objects.h"
#include "tray/TrayContext.h"

// What the per-tray dialog's last rule pass did, undone by the next one.
struct TrayRulePass {
    struct WarnedItem {
        PDEControlDataRef popup;
        int32_t position;
        pde::IconRef before;
    };
    ConstraintPassState state;
    std::vector<WarnedItem> warnedItems;
};

// The rules applied to the dialog's controls for the selected tray.
void TrayListApplyRules(PDEControlTableRef table, const _KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                        ZRSession session, _TrayPluginContextBlock* context, ConstraintHelpRecord* help,
                        TrayRulePass* pass);
// Each tray's warning mark: a rule that forbids the paper type the tray holds.
void TrayListMarkTrays(PDEControlTableRef table, ZRSession session, _TrayPluginContextBlock* context);
bool bTrayCstMatchConditionArgument(const ConstraintRule& rule, const ConstraintHelpTable& help,
                                    _TrayPluginContextBlock* context, ZRSession session);

// One remembered answer of cfTrayGetPpdSelectionArgument: an option keyword
// and its selected choice, each NUL-terminated.
constexpr size_t kTrayPpdSelectionTextSize = 42;
struct TrayPpdSelection {
    char keyword[kTrayPpdSelectionTextSize];
    char selection[kTrayPpdSelectionTextSize];
};
static_assert(sizeof(TrayPpdSelection) == 84);

// The selected (default) choice keyword of the session's PPD option keyword;
// null for an empty keyword or one of more than 41 bytes, without a PPD, an
// option or a default. With a cache, an entry for the keyword with a
// selection answers, and a choice read from the PPD is added to it.
cf::Value cfTrayGetPpdSelectionArgument(const std::string& keyword, std::vector<TrayPpdSelection>* cache,
                                        ZRSession session);
