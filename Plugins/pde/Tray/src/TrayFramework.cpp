// Until the framework's constraint help table is merged these answer
// "no rule": nothing is forbidden and conditions give no tray index.
#include "TrayFramework.h"

int32_t TrayIndexFromConditions(const cf::Value&, ZRSession) { return -1; }

bool TrayRuleForbids(ZRSession, const std::vector<TrayKeyValuePair>&, const TrayKeyValuePair&) { return false; }

void TrayEnsureHelpTable(ZRSession) {}
