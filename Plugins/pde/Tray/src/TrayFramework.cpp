/*
 * Adapts the Tray bundle's simple key and value pairs to the framework's constraint calls,
 * building the help table on demand before a rule is matched.
 */
#include "TrayFramework.h"

#include "pde/ConstraintHelp.h"

int32_t TrayIndexFromConditions(const cf::Value& conditions, ZRSession session) {
    // Stays -1, meaning no tray, if the call stores no index.
    int32_t result = -1;
    MyCSTItemConditionsArrayGetTrayIndex(conditions, session, 0, &result);
    return result;
}

bool TrayRuleForbids(ZRSession session, const std::vector<TrayKeyValuePair>& conditions,
                     const TrayKeyValuePair& target) {
    // Must come before the match, so that a session without a table gets one first.
    TrayEnsureHelpTable(session);
    std::vector<CSTLimitedPair> pairs;
    for (const TrayKeyValuePair& c : conditions) pairs.push_back({c.key, c.value, 0});
    CSTLimitedPair wanted{target.key, target.value, 0};
    return bMatchLimitedConditionArgument(session, pairs.data(), &wanted, static_cast<int32_t>(pairs.size()), 1, 2,
                                          kCstKindWarningIcon, false);
}

void TrayEnsureHelpTable(ZRSession session) {
    PDECoreContext* context = PDECoreGetContextArgument(session);
    if (context && !context->constraintHelpTable) PDECoreCreateCSTHelpTableArgument(session, true);
}
