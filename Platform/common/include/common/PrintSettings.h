// Accessors of the job's print settings. Every accessor does nothing, or
// answers null or false, for null settings.
#pragma once

#include <string>

#include "cf/Value.h"

using PMPrintSettings = cf::MutableDictionary*;

void ZRDictionarySetValue(PMPrintSettings settings, const std::string& key, const cf::Value& value);
void ZRDictionaryRemoveValue(PMPrintSettings settings, const std::string& key);
cf::Value ZRDictionaryGetValue(PMPrintSettings settings, const std::string& key);
bool ZRDictionaryContainsKey(PMPrintSettings settings, const std::string& key);
bool ZRDictionaryGetValueIfPresent(PMPrintSettings settings, const std::string& key, cf::Value* out);
