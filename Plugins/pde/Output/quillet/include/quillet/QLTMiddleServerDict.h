// The dictionary form of the screen-description record, as it is kept in the
// administrator settings file. Every number is a 32-bit signed number (values
// beyond that range are clamped), every text a string, the toggle value a
// boolean. Counts are clamped to their lists' limits before any walk.
#pragma once

#include <cstddef>

#include "cf/Value.h"
#include "quillet/QLTRecords.h"

// How stMySetDictionary reads the value at its address.
enum QLTDictValueKind : int {
    kQLTDictText = 0,    // NUL-terminated text, within the field's size
    kQLTDictNumber = 1,  // a number of the given number type
};

enum QLTTextEncoding : int {
    kQLTEncodingUTF8 = 0,
    kQLTEncodingASCII = 1,  // identifiers
};

enum QLTNumberType : int {
    kQLTNumberUInt8 = 0,
    kQLTNumberSInt8 = 1,
    kQLTNumberUInt16 = 2,
    kQLTNumberSInt16 = 3,
    kQLTNumberSInt32 = 4,
    kQLTNumberSInt64 = 5,
};

// -1 when no record or no out is given; else 0 with the new dictionary in
// out (the null value when it could not be made).
int MyQLTConvertDataToDict(const _MiddleServerSetting* record, cf::Value* out);

// -1 when the record or the dictionary is missing; else fills the record
// (expected zeroed) and returns 0. Missing or mistyped keys leave their
// fields as they are; counts are clamped to their lists' limits.
int MyQLTConvertDictToData(const cf::Value& dict, _MiddleServerSetting* record);

// Stores the value at value (a field of size bytes) under key: kind 0 as a
// string in the encoding, kind 1 as a 32-bit number read by the number type;
// any other kind, text that is not valid in the encoding, or a field too
// small for the number type stores nothing.
void stMySetDictionary(cf::MutableDictionary& dict, const char* key, const void* value, size_t size, int kind,
                       int typeOrEncoding);

// Savers build a part's dictionary and set it into its parent (the common
// fields go straight into the control's dictionary); loaders look the part's
// key up in the parent and fill the fields. All return 0.
int MySetQLTControlListToDict(cf::MutableDictionary& parent, const _ControlList& list);
int MyGetQLTControlListToDict(const cf::Value& parent, _ControlList& list);
int MySetQLTScreenToDict(cf::MutableDictionary& parent, const _Screen& screen);
int MyGetQLTScreenToDict(const cf::Value& parent, _Screen& screen);
int MySetQLTControlCommonToDict(cf::MutableDictionary& control, const _Control& c);
int MyGetQLTControlCommonToDict(const cf::Value& control, _Control& c);
int MySetQLTControlStringToDict(cf::MutableDictionary& control, const _StringControl& s);
int MyGetQLTControlStringToDict(const cf::Value& control, _StringControl& s);
int MySetQLTControlNumericToDict(cf::MutableDictionary& control, const _NumericControl& n);
int MyGetQLTControlNumericToDict(const cf::Value& control, _NumericControl& n);
int MySetQLTControlToggleToDict(cf::MutableDictionary& control, const _ToggleControl& t);
int MyGetQLTControlToggleToDict(const cf::Value& control, _ToggleControl& t);
int MySetQLTControlDateAndTimeToDict(cf::MutableDictionary& control, const _DateAndTimeControl& d);
int MyGetQLTControlDateAndTimeToDict(const cf::Value& control, _DateAndTimeControl& d);
int MySetQLTControlTextToDict(cf::MutableDictionary& control, const _TextControl& t);
int MyGetQLTControlTextToDict(const cf::Value& control, _TextControl& t);
int MySetQLTControlStaticSelectionToDict(cf::MutableDictionary& control, const _StaticSelectionControl& s);
int MyGetQLTControlStaticSelectionToDict(const cf::Value& control, _StaticSelectionControl& s);
int MySetQLTControlStringSelectionToDict(cf::MutableDictionary& control, const _StringSelectionControl& s);
int MyGetQLTControlStringSelectionToDict(const cf::Value& control, _StringSelectionControl& s);
int MySetQLTControlSearchStringToDict(cf::MutableDictionary& control, const _SearchStringControl& s);
int MyGetQLTControlSearchStringToDict(const cf::Value& control, _SearchStringControl& s);
// Kind 7 is not part of the stored form; these two are kept for completeness.
int MySetQLTControlStaticMultiSelectionToDict(cf::MutableDictionary& control,
                                              const _StaticMultipleSelectionControl& s);
int MyGetQLTControlStaticMultiSelectionToDict(const cf::Value& control, _StaticMultipleSelectionControl& s);
int MySetQLTScreenlinkButtonToDict(cf::MutableDictionary& screen, const _LinkButtonList& list);
int MyGetQLTScreenlinkButtonToDict(const cf::Value& screen, _LinkButtonList& list);
int MySetQLTScreenAuthenticationToDict(cf::MutableDictionary& screen, const _Authentication& a);
int MyGetQLTScreenAuthenticationToDict(const cf::Value& screen, _Authentication& a);
