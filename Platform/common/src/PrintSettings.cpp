/*
 * Forwards to the settings dictionary after a null check, so callers need not test for missing
 * settings.
 */
#include "common/PrintSettings.h"

void ZRDictionarySetValue(PMPrintSettings settings, const std::string& key, const cf::Value& value) {
    if (settings) settings->set(key, value);
}

void ZRDictionaryRemoveValue(PMPrintSettings settings, const std::string& key) {
    if (settings) settings->remove(key);
}

cf::Value ZRDictionaryGetValue(PMPrintSettings settings, const std::string& key) {
    return settings ? settings->get(key) : cf::Value();
}

bool ZRDictionaryContainsKey(PMPrintSettings settings, const std::string& key) {
    return settings && settings->contains(key);
}

// With null settings, out keeps its old value; with settings but no such key, it becomes null.
bool ZRDictionaryGetValueIfPresent(PMPrintSettings settings, const std::string& key, cf::Value* out) {
    if (!settings || !out) return false;
    *out = settings->get(key);
    return !out->isNull();
}
