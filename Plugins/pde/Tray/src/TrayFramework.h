// The framework's constraint-help services as the Tray bundle uses them:
// the device index of a conditions array and the warning rules at Print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "pde/Session.h"

// A {key, value} pair of a condition or target.
struct TrayKeyValuePair {
    std::string key;
    std::string value;
};

// The device index a TrayIndex conditions array gives; below 1 for none.
int32_t TrayIndexFromConditions(const cf::Value& conditions, ZRSession session);
// True when a warning-icon rule of the framework's constraint rules forbids
// the target under the conditions.
bool TrayRuleForbids(ZRSession session, const std::vector<TrayKeyValuePair>& conditions,
                     const TrayKeyValuePair& target);
// Builds the framework's constraint help table unless it has one.
void TrayEnsureHelpTable(ZRSession session);
