// The framework's constraint-help services the Tray bundle calls, behind
// one seam so the bundle's code names each call once.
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
