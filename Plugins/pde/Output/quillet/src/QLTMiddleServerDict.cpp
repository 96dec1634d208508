/*
 * Converts a _MiddleServerSetting record to a nested dictionary and back, with the same keys in
 * both directions. Savers fill a child dictionary and then set it in its parent; loaders fetch
 * children by key and type and fill the record's fields. Both sides share small helpers that check
 * text, limit numbers to 32 bits and keep array counts within the record's arrays. A key that is
 * missing or of the wrong type leaves its field as it was, so a record should hold usable defaults
 * before loading.
 */
#include "quillet/QLTMiddleServerDict.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "common/CFUtilities.h"
#include "common/TextUtil.h"
#include "quillet/QLTText.h"

using cf::MutableArray;
using cf::MutableDictionary;
using cf::Value;

namespace {

// Maps a field's C++ type to the number kind that stMySetDictionary reads back, so size and kind
// cannot disagree. A type outside this list, such as uint32_t, stops the build.
template <class T>
constexpr int numberTypeOf() {
    if constexpr (std::is_same_v<T, uint8_t>) return kQLTNumberUInt8;
    else if constexpr (std::is_same_v<T, int8_t>) return kQLTNumberSInt8;
    else if constexpr (std::is_same_v<T, uint16_t>) return kQLTNumberUInt16;
    else if constexpr (std::is_same_v<T, int16_t>) return kQLTNumberSInt16;
    else if constexpr (std::is_same_v<T, int32_t>) return kQLTNumberSInt32;
    else {
        static_assert(std::is_same_v<T, int64_t>);
        return kQLTNumberSInt64;
    }
}

// The number of type T at value, when the field holds one.
template <class T>
std::optional<int64_t> readNumber(const void* value, size_t size) {
    // A buffer smaller than the type gives no number instead of a read past its end. The copy
    // avoids any need for alignment, as the source is only a void pointer.
    if (size < sizeof(T)) return std::nullopt;
    T v;
    memcpy(&v, value, sizeof v);
    return static_cast<int64_t>(v);
}

int64_t clampTo(int64_t v, int64_t lo, int64_t hi) { return std::min(std::max(v, lo), hi); }

// Out-of-range numbers stop at the nearest limit and do not wrap: 5000000000 becomes 2147483647.
int64_t clampToInt32(int64_t v) {
    return clampTo(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// Savers

template <size_t N>
void setText(MutableDictionary& d, const char* key, const char (&field)[N], int encoding = kQLTEncodingUTF8) {
    // The array length goes along as N, so reading is bounded by the field. Text that fails the
    // encoding check leaves the key absent, and no error is reported.
    stMySetDictionary(d, key, field, N, kQLTDictText, encoding);
}

// Identifiers must be ASCII here and in getId, while other text may be UTF-8.
template <size_t N>
void setId(MutableDictionary& d, const char* key, const char (&field)[N]) {
    setText(d, key, field, kQLTEncodingASCII);
}

template <class T>
void setNumber(MutableDictionary& d, const char* key, const T& field) {
    stMySetDictionary(d, key, &field, sizeof field, kQLTDictNumber, numberTypeOf<T>());
}

void setDecimalText(MutableDictionary& d, const char* key, const char* field, size_t size) {
    // The field's text is a view, so it is copied to a terminated string that lives until the call
    // is over.
    int n = str2num(std::string(QLTFieldText(field, size)).c_str());
    d.set(key, Value::integer(n));
}

template <class Count>
int limitedCount(Count count, int limit) {
    // Negative counts become 0 and large ones the limit, so the loops that use the result stay
    // inside the fixed arrays.
    return std::clamp(static_cast<int>(count), 0, limit);
}

int setSelectionList(MutableDictionary& parent, const _SelectionList& list) {
    MutableDictionary d;
    // The stored count and the loop use the same limited n, so arraySize matches the entries
    // written. The limit must fit in uint8_t, or the cast would cut it.
    uint8_t n = static_cast<uint8_t>(limitedCount(list.ArraySize, kQLTMaxSelections));
    setNumber(d, "arraySize", n);
    MutableArray entries;
    for (int i = 0; i < n; ++i) {
        MutableDictionary e;
        setId(e, "id", list.Selection[i].Id);
        setText(e, "name", list.Selection[i].Name);
        entries.append(e.build());
    }
    d.set("selection", entries.build());
    parent.set("selectionList", d.build());
    return 0;
}

// A template, so the button types of both control kinds can use it as long as they have Id and
// Name.
template <class ListButton>
void setListButton(MutableDictionary& parent, const ListButton& button) {
    MutableDictionary d;
    setId(d, "id", button.Id);
    setText(d, "name", button.Name);
    parent.set("listButton", d.build());
}

// The string selection and the search string control share one form.
template <class Control>
void setListedString(MutableDictionary& control, const char* key, const Control& s) {
    // Key names and value types must stay in step with getListedString, which reads this same
    // form.
    MutableDictionary d;
    setText(d, "value", s.Value);
    setNumber(d, "listType", s.ListType);
    setListButton(d, s.ListButton);
    setNumber(d, "keyBoardType", s.KeyBoardType);
    setNumber(d, "min", s.Min);
    setNumber(d, "max", s.Max);
    control.set(key, d.build());
}

// Loaders

Value child(const Value& parent, const char* key) { return CFDictionaryGetValueWithType(parent, key, kZRTypeDictionary); }

template <size_t N>
void getText(const Value& d, const char* key, char (&field)[N], int encoding = kQLTEncodingUTF8) {
    Value v = CFDictionaryGetValueWithType(d, key, kZRTypeString);
    const std::string* s = v.asString();
    // A missing or wrongly typed entry leaves the field alone; it is not cleared.
    if (!s) return;
    // An identifier with other characters is skipped as a whole, so the field keeps its earlier
    // value.
    if (encoding == kQLTEncodingASCII && !QLTIsASCII(*s)) return;
    QLTCopyText(field, N, *s);
}

template <size_t N>
void getId(const Value& d, const char* key, char (&field)[N]) {
    getText(d, key, field, kQLTEncodingASCII);
}

// Numbers are clamped to the field's range; 64-bit fields keep the 32-bit
// range of the stored form.
template <class T>
void getNumber(const Value& d, const char* key, T& field, int64_t lo = std::numeric_limits<T>::min(),
               int64_t hi = std::numeric_limits<T>::max()) {
    Value v = CFDictionaryGetValueWithType(d, key, kZRTypeNumber);
    std::optional<int64_t> n = v.asInteger();
    if (!n) return;
    // Two limits apply, first the 32-bit range and then the field's own or the caller's. A stored
    // 300 loads into a uint8_t as 255, and -5 as 0.
    field = static_cast<T>(clampTo(clampToInt32(*n), lo, hi));
}

template <size_t N>
void getDecimalText(const Value& d, const char* key, char (&field)[N]) {
    Value v = CFDictionaryGetValueWithType(d, key, kZRTypeNumber);
    std::optional<int64_t> n = v.asInteger();
    if (!n) return;
    // The longest text is "-2147483648", 11 characters and a terminator, so 16 bytes are enough.
    // No zero is put in front: 7 becomes "7".
    char text[16];
    snprintf(text, sizeof text, "%d", static_cast<int>(clampToInt32(*n)));
    QLTCopyText(field, N, text);
}

template <class Count>
void getCount(const Value& d, Count& count, int limit) {
    // This limit is what keeps the loaders' loops inside the record's arrays, whatever number the
    // dictionary holds. If arraySize is missing the count keeps its earlier value, which must
    // therefore be within the limit already.
    getNumber(d, "arraySize", count, 0, limit);
}

void getSelectionList(const Value& parent, _SelectionList& list) {
    Value d = child(parent, "selectionList");
    if (d.isNull()) return;
    getCount(d, list.ArraySize, kQLTMaxSelections);
    Value entries = CFDictionaryGetValueWithType(d, "selection", kZRTypeArray);
    for (int i = 0; i < list.ArraySize; ++i) {
        Value e = CFArrayGetValueAtIndexWithType(entries, i, kZRTypeDictionary);
        // A null entry is skipped but i still moves on, so the entries after it keep their
        // positions.
        if (e.isNull()) continue;
        getId(e, "id", list.Selection[i].Id);
        getText(e, "name", list.Selection[i].Name);
    }
}

template <class Control>
void getListedString(const Value& control, const char* key, Control& s) {
    Value d = child(control, key);
    if (d.isNull()) return;
    getText(d, "value", s.Value);
    getNumber(d, "listType", s.ListType);
    // The button is optional within the control; without it the remaining fields are still read.
    Value button = child(d, "listButton");
    if (!button.isNull()) {
        getId(button, "id", s.ListButton.Id);
        getText(button, "name", s.ListButton.Name);
    }
    getNumber(d, "keyBoardType", s.KeyBoardType);
    getNumber(d, "min", s.Min);
    getNumber(d, "max", s.Max);
}

}  // namespace

void stMySetDictionary(MutableDictionary& dict, const char* key, const void* value, size_t size, int kind,
                       int typeOrEncoding) {
    // Stores one field, or nothing at all if the input is unfit: a null pointer, an unknown kind
    // or encoding, invalid text, or a number buffer that is too small. It returns no status, so a
    // caller that must know has to look the key up afterwards.
    if (!key || !value) return;
    if (kind == kQLTDictText) {
        std::string_view text = QLTFieldText(static_cast<const char*>(value), size);
        bool valid = typeOrEncoding == kQLTEncodingASCII ? QLTIsASCII(text)
                     : typeOrEncoding == kQLTEncodingUTF8 ? QLTIsValidUTF8(text)
                                                          : false;
        if (valid) dict.set(key, Value::string(std::string(text)));
        return;
    }
    if (kind != kQLTDictNumber) return;
    // Stays empty for an unknown number kind or a short buffer, and then the key is not set.
    std::optional<int64_t> n;
    switch (typeOrEncoding) {
    case kQLTNumberUInt8: n = readNumber<uint8_t>(value, size); break;
    case kQLTNumberSInt8: n = readNumber<int8_t>(value, size); break;
    case kQLTNumberUInt16: n = readNumber<uint16_t>(value, size); break;
    case kQLTNumberSInt16: n = readNumber<int16_t>(value, size); break;
    case kQLTNumberSInt32: n = readNumber<int32_t>(value, size); break;
    case kQLTNumberSInt64: n = readNumber<int64_t>(value, size); break;
    default: break;
    }
    // All number kinds are stored as integers in the 32-bit range, so a larger 64-bit field is
    // clamped and does not come back with its full value.
    if (n) dict.set(key, Value::integer(clampToInt32(*n)));
}

// Savers

int MySetQLTControlCommonToDict(MutableDictionary& control, const _Control& c) {
    // These fields exist for all control types. The type saved here is what the loader uses to
    // pick the part to read.
    setNumber(control, "name", c.Name);
    setText(control, "customName", c.CustomName);
    setText(control, "message", c.Message);
    setId(control, "id", c.Id);
    setNumber(control, "usageType", c.UsageType);
    setNumber(control, "editType", c.EditType);
    setNumber(control, "type", c.Type);
    return 0;
}

int MySetQLTControlStringToDict(MutableDictionary& control, const _StringControl& s) {
    // The part is built on its own and set last, under the key that MyGetQLTControlStringToDict
    // looks for.
    MutableDictionary d;
    setText(d, "value", s.Value);
    setNumber(d, "displayType", s.DisplayType);
    setNumber(d, "keyBoardType", s.KeyBoardType);
    setNumber(d, "min", s.Min);
    setNumber(d, "max", s.Max);
    control.set("stringControl", d.build());
    return 0;
}

int MySetQLTControlNumericToDict(MutableDictionary& control, const _NumericControl& n) {
    MutableDictionary d;
    // Wide values are limited to 32 bits inside setNumber, which matches the bounds used when
    // loading.
    setNumber(d, "value", n.Value);
    setNumber(d, "displayType", n.DisplayType);
    setNumber(d, "inputType", n.InputType);
    setNumber(d, "min", n.Min);
    setNumber(d, "max", n.Max);
    control.set("numericControl", d.build());
    return 0;
}

int MySetQLTControlToggleToDict(MutableDictionary& control, const _ToggleControl& t) {
    MutableDictionary d;
    // Stored as a boolean, not a number, and only 1 counts as true: a value of 2 is saved as false
    // and loads back as 0.
    d.set("value", Value::boolean(t.Value == 1));
    setText(d, "trueButtonName", t.TrueButtonName);
    setText(d, "falseButtonName", t.FalseButtonName);
    control.set("toggleControl", d.build());
    return 0;
}

int MySetQLTControlDateAndTimeToDict(MutableDictionary& control, const _DateAndTimeControl& dt) {
    const _Value& v = dt.Value;
    MutableDictionary value;
    // The year is a number field in the record, while the other parts of the date are decimal text
    // that is stored as numbers.
    setNumber(value, "year", v.Year);
    setDecimalText(value, "month", v.Month, sizeof v.Month);
    setDecimalText(value, "day", v.Day, sizeof v.Day);
    setDecimalText(value, "hour", v.Hour, sizeof v.Hour);
    setDecimalText(value, "minute", v.Minute, sizeof v.Minute);
    MutableDictionary zone;
    setDecimalText(zone, "hour", v.TimeZone.Hour, sizeof v.TimeZone.Hour);
    setDecimalText(zone, "minute", v.TimeZone.Minute, sizeof v.TimeZone.Minute);
    // The inner dictionaries are built from the inside out: zone goes into value, value into the
    // control's part, and that into the control.
    value.set("timeZone", zone.build());
    MutableDictionary d;
    d.set("value", value.build());
    setNumber(d, "displayType", dt.DisplayType);
    setNumber(d, "defaultType", dt.DefaultType);
    control.set("dateAndTimeControl", d.build());
    return 0;
}

int MySetQLTControlTextToDict(MutableDictionary& control, const _TextControl& t) {
    MutableDictionary d;
    setText(d, "value", t.Value);
    control.set("textControl", d.build());
    return 0;
}

int MySetQLTControlStaticSelectionToDict(MutableDictionary& control, const _StaticSelectionControl& s) {
    MutableDictionary d;
    // The chosen value is treated as an identifier, so text that is not ASCII leaves the key out.
    setId(d, "value", s.Value);
    setNumber(d, "listType", s.ListType);
    setSelectionList(d, s.SelectionList);
    control.set("staticSelectionControl", d.build());
    return 0;
}

int MySetQLTControlStringSelectionToDict(MutableDictionary& control, const _StringSelectionControl& s) {
    // Differs from the search string saver only in the key, so a change to the shared form affects
    // both.
    setListedString(control, "stringSelectionControl", s);
    return 0;
}

int MySetQLTControlSearchStringToDict(MutableDictionary& control, const _SearchStringControl& s) {
    setListedString(control, "searchStringControl", s);
    return 0;
}

int MySetQLTControlStaticMultiSelectionToDict(MutableDictionary& control, const _StaticMultipleSelectionControl& s) {
    MutableDictionary values;
    uint8_t n = static_cast<uint8_t>(limitedCount(s.ValueList.ArraySize, kQLTMaxValues));
    setNumber(values, "arraySize", n);
    MutableArray list;
    for (int i = 0; i < n; ++i) {
        // setText reports nothing, so the text goes into a scratch dictionary first and is taken
        // from there only if it passed the UTF-8 check.
        MutableDictionary holder;  // a text that cannot be stored leaves no entry
        setText(holder, "v", s.ValueList.Value[i]);
        Value text = holder.get("v");
        if (!text.isNull()) list.append(text);
    }
    values.set("value", list.build());
    MutableDictionary d;
    d.set("valueList", values.build());
    setNumber(d, "listType", s.ListType);
    // The list of choices is saved beside the chosen values, in the same form that the static
    // selection uses.
    setSelectionList(d, s.SelectionList);
    control.set("staticMultipleSelectionControl", d.build());
    return 0;
}

int MySetQLTControlListToDict(MutableDictionary& parent, const _ControlList& list) {
    MutableDictionary d;
    // The count is taken as an unsigned 16-bit number before the limit is applied.
    auto n = static_cast<int16_t>(limitedCount(static_cast<uint16_t>(list.ArraySize), kQLTMaxControls));
    setNumber(d, "arraySize", n);
    MutableArray controls;
    for (int i = 0; i < n; ++i) {
        const _Control& c = list.Control[i];
        MutableDictionary entry;
        MySetQLTControlCommonToDict(entry, c);
        // Only the part that matches the type is saved; contents of the other parts are not
        // carried over. A new control type needs a case both here and in
        // MyGetQLTControlListToDict.
        switch (c.Type) {
        case kQLTControlString: MySetQLTControlStringToDict(entry, c.StringControl); break;
        case kQLTControlNumeric: MySetQLTControlNumericToDict(entry, c.NumericControl); break;
        case kQLTControlToggle: MySetQLTControlToggleToDict(entry, c.ToggleControl); break;
        case kQLTControlDateAndTime: MySetQLTControlDateAndTimeToDict(entry, c.DateAndTimeControl); break;
        case kQLTControlText: MySetQLTControlTextToDict(entry, c.TextControl); break;
        case kQLTControlStaticSelection: MySetQLTControlStaticSelectionToDict(entry, c.StaticSelectionControl); break;
        case kQLTControlStringSelection: MySetQLTControlStringSelectionToDict(entry, c.StringSelectionControl); break;
        case kQLTControlSearchString: MySetQLTControlSearchStringToDict(entry, c.SearchStringControl); break;
        default: break;  // kinds 7 and 8 keep their common fields only
        }
        // Appended for unknown types too, so the entries match arraySize and keep their order.
        controls.append(entry.build());
    }
    d.set("control", controls.build());
    parent.set("controlList", d.build());
    return 0;
}

int MySetQLTScreenlinkButtonToDict(MutableDictionary& screen, const _LinkButtonList& list) {
    MutableDictionary d;
    // As with the selections, one limited count drives both arraySize and the loop.
    uint8_t n = static_cast<uint8_t>(limitedCount(list.ArraySize, kQLTMaxLinkButtons));
    setNumber(d, "arraySize", n);
    MutableArray buttons;
    for (int i = 0; i < n; ++i) {
        MutableDictionary b;
        setId(b, "id", list.LinkButton[i].Id);
        setText(b, "name", list.LinkButton[i].Name);
        setNumber(b, "entry", list.LinkButton[i].Entry);
        buttons.append(b.build());
    }
    d.set("linkButton", buttons.build());
    screen.set("linkButtonList", d.build());
    return 0;
}

int MySetQLTScreenAuthenticationToDict(MutableDictionary& screen, const _Authentication& a) {
    // The extension setting is a dictionary of its own inside the authentication one, so it is
    // built first.
    MutableDictionary ext;
    setId(ext, "id", a.ExtensionSetting.Id);
    setNumber(ext, "type", a.ExtensionSetting.Type);
    setText(ext, "name", a.ExtensionSetting.Name);
    MutableDictionary d;
    setText(d, "title", a.Title);
    d.set("extensionSetting", ext.build());
    screen.set("authentication", d.build());
    return 0;
}

int MySetQLTScreenToDict(MutableDictionary& parent, const _Screen& screen) {
    MutableDictionary d;
    setId(d, "id", screen.Id);
    setText(d, "message", screen.Message);
    setNumber(d, "type", screen.Type);
    // Both helpers get this screen's dictionary, not parent, so their keys end up inside "screen".
    MySetQLTScreenlinkButtonToDict(d, screen.LinkButtonList);
    MySetQLTScreenAuthenticationToDict(d, screen.Authentication);
    parent.set("screen", d.build());
    return 0;
}

int MyQLTConvertDataToDict(const _MiddleServerSetting* record, Value* out) {
    // Only a null argument gives -1. Running out of memory returns 0 with a null value in out, so
    // callers have to check both the result and the value.
    if (!record || !out) return -1;
    try {
        MutableDictionary d;
        setText(d, "language", record->Language);
        MySetQLTControlListToDict(d, record->ControlList);
        MySetQLTScreenToDict(d, record->Screen);
        *out = d.build();
    } catch (const std::bad_alloc&) {
        *out = Value();
    }
    return 0;
}

// Loaders

int MyGetQLTControlCommonToDict(const Value& control, _Control& c) {
    // In spite of its name this reads the dictionary and fills the record, as do the other MyGet
    // functions below. Its saver counterpart is MySetQLTControlCommonToDict.
    getNumber(control, "name", c.Name);
    getText(control, "customName", c.CustomName);
    getText(control, "message", c.Message);
    getId(control, "id", c.Id);
    getNumber(control, "usageType", c.UsageType);
    getNumber(control, "editType", c.EditType);
    getNumber(control, "type", c.Type);
    return 0;
}

int MyGetQLTControlStringToDict(const Value& control, _StringControl& s) {
    Value d = child(control, "stringControl");
    // A missing part is not an error: the control keeps what it held, and 0 is returned as on
    // success.
    if (d.isNull()) return 0;
    getText(d, "value", s.Value);
    getNumber(d, "displayType", s.DisplayType);
    getNumber(d, "keyBoardType", s.KeyBoardType);
    getNumber(d, "min", s.Min);
    getNumber(d, "max", s.Max);
    return 0;
}

int MyGetQLTControlNumericToDict(const Value& control, _NumericControl& n) {
    Value d = child(control, "numericControl");
    if (d.isNull()) return 0;
    // The explicit bounds match the 32-bit range in which the saver stores these numbers.
    getNumber(d, "value", n.Value, INT32_MIN, INT32_MAX);
    getNumber(d, "displayType", n.DisplayType);
    getNumber(d, "inputType", n.InputType);
    getNumber(d, "min", n.Min, INT32_MIN, INT32_MAX);
    getNumber(d, "max", n.Max, INT32_MIN, INT32_MAX);
    return 0;
}

int MyGetQLTControlToggleToDict(const Value& control, _ToggleControl& t) {
    Value d = child(control, "toggleControl");
    if (d.isNull()) return 0;
    // The entry must be a boolean; a value of any other type leaves t.Value unchanged.
    std::optional<bool> on = CFDictionaryGetValueWithType(d, "value", kZRTypeBoolean).asBoolean();
    if (on) t.Value = *on ? 1 : 0;
    getText(d, "trueButtonName", t.TrueButtonName);
    getText(d, "falseButtonName", t.FalseButtonName);
    return 0;
}

int MyGetQLTControlDateAndTimeToDict(const Value& control, _DateAndTimeControl& dt) {
    Value d = child(control, "dateAndTimeControl");
    if (d.isNull()) return 0;
    Value value = child(d, "value");
    // Value and time zone are each optional, and the display and default types are read even
    // without them.
    if (!value.isNull()) {
        _Value& v = dt.Value;
        // The year is limited to its field's range, while the parts below are turned from numbers
        // back into text.
        getNumber(value, "year", v.Year);
        getDecimalText(value, "month", v.Month);
        getDecimalText(value, "day", v.Day);
        getDecimalText(value, "hour", v.Hour);
        getDecimalText(value, "minute", v.Minute);
        Value zone = child(value, "timeZone");
        if (!zone.isNull()) {
            getDecimalText(zone, "hour", v.TimeZone.Hour);
            getDecimalText(zone, "minute", v.TimeZone.Minute);
        }
    }
    getNumber(d, "displayType", dt.DisplayType);
    getNumber(d, "defaultType", dt.DefaultType);
    return 0;
}

int MyGetQLTControlTextToDict(const Value& control, _TextControl& t) {
    Value d = child(control, "textControl");
    // The text is the only field of this part, so no early return is needed.
    if (!d.isNull()) getText(d, "value", t.Value);
    return 0;
}

int MyGetQLTControlStaticSelectionToDict(const Value& control, _StaticSelectionControl& s) {
    Value d = child(control, "staticSelectionControl");
    if (d.isNull()) return 0;
    // Checked as ASCII like the selection ids, so a value in another script is ignored.
    getId(d, "value", s.Value);
    getNumber(d, "listType", s.ListType);
    getSelectionList(d, s.SelectionList);
    return 0;
}

int MyGetQLTControlStringSelectionToDict(const Value& control, _StringSelectionControl& s) {
    // Reads the form that setListedString writes; the key must be the one used by the matching
    // saver.
    getListedString(control, "stringSelectionControl", s);
    return 0;
}

int MyGetQLTControlSearchStringToDict(const Value& control, _SearchStringControl& s) {
    getListedString(control, "searchStringControl", s);
    return 0;
}

int MyGetQLTControlStaticMultiSelectionToDict(const Value& control, _StaticMultipleSelectionControl& s) {
    Value d = child(control, "staticMultipleSelectionControl");
    if (d.isNull()) return 0;
    Value values = child(d, "valueList");
    if (!values.isNull()) {
        // The count is set before the loop because the loop runs on the limited field, not on the
        // length of the stored array.
        getCount(values, s.ValueList.ArraySize, kQLTMaxValues);
        Value list = CFDictionaryGetValueWithType(values, "value", kZRTypeArray);
        for (int i = 0; i < s.ValueList.ArraySize; ++i) {
            const std::string* text = CFArrayGetValueAtIndexWithType(list, i, kZRTypeString).asString();
            // An entry that is not a string leaves its slot unchanged, and the values after it
            // stay at their own index.
            if (text) QLTCopyText(s.ValueList.Value[i], *text);
        }
    }
    getNumber(d, "listType", s.ListType);
    getSelectionList(d, s.SelectionList);
    return 0;
}

int MyGetQLTControlListToDict(const Value& parent, _ControlList& list) {
    Value d = child(parent, "controlList");
    if (d.isNull()) return 0;
    // For example, an arraySize of -3 becomes 0 and no control is read, while an excessive one
    // stops at kQLTMaxControls.
    getCount(d, list.ArraySize, kQLTMaxControls);
    Value controls = CFDictionaryGetValueWithType(d, "control", kZRTypeArray);
    for (int i = 0; i < list.ArraySize; ++i) {
        Value entry = CFArrayGetValueAtIndexWithType(controls, i, kZRTypeDictionary);
        if (entry.isNull()) continue;
        _Control& c = list.Control[i];
        // Must run before the switch, because it loads the c.Type that the switch tests. If the
        // entry has no type, the one already in the record decides.
        MyGetQLTControlCommonToDict(entry, c);
        switch (c.Type) {
        case kQLTControlString: MyGetQLTControlStringToDict(entry, c.StringControl); break;
        case kQLTControlNumeric: MyGetQLTControlNumericToDict(entry, c.NumericControl); break;
        case kQLTControlToggle: MyGetQLTControlToggleToDict(entry, c.ToggleControl); break;
        case kQLTControlDateAndTime: MyGetQLTControlDateAndTimeToDict(entry, c.DateAndTimeControl); break;
        case kQLTControlText: MyGetQLTControlTextToDict(entry, c.TextControl); break;
        case kQLTControlStaticSelection: MyGetQLTControlStaticSelectionToDict(entry, c.StaticSelectionControl); break;
        case kQLTControlStringSelection: MyGetQLTControlStringSelectionToDict(entry, c.StringSelectionControl); break;
        case kQLTControlSearchString: MyGetQLTControlSearchStringToDict(entry, c.SearchStringControl); break;
        // A type without a part of its own has everything it needs from the common fields.
        default: break;
        }
    }
    return 0;
}

int MyGetQLTScreenlinkButtonToDict(const Value& screen, _LinkButtonList& list) {
    Value d = child(screen, "linkButtonList");
    if (d.isNull()) return 0;
    // Limits the count first, so the index into LinkButton stays within the array.
    getCount(d, list.ArraySize, kQLTMaxLinkButtons);
    Value buttons = CFDictionaryGetValueWithType(d, "linkButton", kZRTypeArray);
    for (int i = 0; i < list.ArraySize; ++i) {
        Value b = CFArrayGetValueAtIndexWithType(buttons, i, kZRTypeDictionary);
        if (b.isNull()) continue;
        getId(b, "id", list.LinkButton[i].Id);
        getText(b, "name", list.LinkButton[i].Name);
        getNumber(b, "entry", list.LinkButton[i].Entry);
    }
    return 0;
}

int MyGetQLTScreenAuthenticationToDict(const Value& screen, _Authentication& a) {
    Value d = child(screen, "authentication");
    if (d.isNull()) return 0;
    getText(d, "title", a.Title);
    Value ext = child(d, "extensionSetting");
    // The title is kept even when the extension setting is absent.
    if (!ext.isNull()) {
        getId(ext, "id", a.ExtensionSetting.Id);
        getNumber(ext, "type", a.ExtensionSetting.Type);
        getText(ext, "name", a.ExtensionSetting.Name);
    }
    return 0;
}

int MyGetQLTScreenToDict(const Value& parent, _Screen& screen) {
    Value d = child(parent, "screen");
    // Without a screen entry the whole _Screen stays as it was, buttons and authentication
    // included.
    if (d.isNull()) return 0;
    getId(d, "id", screen.Id);
    getText(d, "message", screen.Message);
    getNumber(d, "type", screen.Type);
    // These get the "screen" dictionary, mirroring the nesting in MySetQLTScreenToDict.
    MyGetQLTScreenlinkButtonToDict(d, screen.LinkButtonList);
    MyGetQLTScreenAuthenticationToDict(d, screen.Authentication);
    return 0;
}

int MyQLTConvertDictToData(const Value& dict, _MiddleServerSetting* record) {
    // The only failure: a null record or a value that is not a dictionary. Missing or unfit
    // entries deeper down are passed over, so 0 does not mean that every field was filled.
    if (!record || !dict.is(cf::Type::Dictionary)) return -1;
    getText(dict, "language", record->Language);
    MyGetQLTControlListToDict(dict, record->ControlList);
    MyGetQLTScreenToDict(dict, record->Screen);
    return 0;
}
