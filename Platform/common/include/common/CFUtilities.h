// Typed access to property-list values, shared by the filter, the helper
// tool, HelperService and the print-dialog framework.
#pragma once

#include <cstdint>
#include <string>

#include "cf/Value.h"

// Type codes of the typed getters; any other code means no type check.
enum ZRTypeCode : int {
    kZRTypeDictionary = 1,
    kZRTypeArray = 2,
    kZRTypeString = 3,
    kZRTypeURL = 4,
    kZRTypeNumber = 5,
    kZRTypeBoolean = 6,
};

bool CFTypeIsValid(const cf::Value& object, cf::Type type);

// The value when dict is a non-empty dictionary holding key with the required
// type; the null value otherwise. A code outside 1 to 6 returns it unchecked.
cf::Value CFDictionaryGetValueWithType(const cf::Value& dict, const char* key, int typeCode);
bool CFDictionaryGetValueIfPresentWithType(const cf::Value& dict, const char* key, cf::Value* out, int typeCode);
// Stores the boolean through out when present; always returns 0.
int CFDictionaryGetBooleanIfPresent(const cf::Value& dict, const char* key, uint8_t* out);
bool CFDictionaryGetBoolean(const cf::Value& dict, const char* key);
cf::Value CFArrayGetValueAtIndexWithType(const cf::Value& array, long index, int typeCode);

bool CFStringIsEmpty(const cf::Value& s);
cf::Value CFStringCreateWithIntValue(int value);
// exact: any non-zero low byte compares exactly, 0 ignores case.
bool CFStringEqualTo(const cf::Value& a, const cf::Value& b, int exact);
// Date and time styles: 0 none, 1 short, 2 medium, 3 long, 4 full.
cf::Value CFStringCreateWithCurrentLocaleDateTime(int dateStyle, int timeStyle);
// A copy normalised to Unicode form C; null for null.
cf::Value UTF8CreateChangeEncodingStr(const cf::Value& s);
// The same on raw UTF-8; empty optional when the bytes are not UTF-8.
bool UTF8NormalizeToNFC(const std::string& in, std::string* out);
