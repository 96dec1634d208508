/*
 * Turns an XML reply into a fixed-layout record, guided by tables that pair element names with a
 * field's offset, size and type. GetStructFromRes finds the row for a response name, parses the
 * reply, clears the record and hands the element to GetStructFromResRecursive. That looks each
 * child up by name and either descends into a nested table or lets getXmlTagValueFromTree convert
 * the text. The tables are built and checked at compile time, and offsets are checked against the
 * record's size again while decoding. A row may name a finishing step that runs on the filled
 * record.
 */
#include "quillet/QLTDecoder.h"

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <string>
#include <type_traits>

#include "quillet/QLTRecords.h"
#include "quillet/QLTText.h"
#include "quillet/QLTTypes.h"
#include "quillet/QLTXmlTree.h"

namespace {

// Element texts are read as at most this many bytes of UTF-8.
constexpr size_t kMaxValueText = 1023;

// The sizes are those getXmlTagValueFromTree stores for each type, so a field of another width is
// caught while building. A type without a case gives false, so a new one has to be added in both
// places.
consteval bool typeFits(int type, size_t size) {
    switch (type) {
    case kQLTValueNone:
    case kQLTValueIgnore: return true;
    case kQLTValueText: return size > 0;
    case kQLTValueU8Based:
    case kQLTValueBoolean: return size == 1;
    case kQLTValueU16:
    case kQLTValueU16Based: return size == 2;
    case kQLTValueI64:
    case kQLTValueU64Based:
    case kQLTValueDouble: return size == 8;
    case kQLTValueFloat: return size == 4;
    case kQLTValueNested: return size > 0;
    default: return false;
    }
}

// As the function is consteval, each throw becomes a compile error. A maxRepeat of -1 means no
// limit and goes with a spacing of 0, so an element that comes twice is written to the same field
// again.
consteval XMLToStructRow makeRow(const char* name, size_t offset, size_t size, size_t spacing, int maxRepeat,
                                 int type, const XMLToStructRow* nested = nullptr, size_t nestedCount = 0) {
    if (!typeFits(type, size)) throw "value type does not fit its field";
    if ((type == kQLTValueNested) != (nested != nullptr)) throw "nested rows and only they have a table";
    if (maxRepeat < 0 && spacing != 0) throw "a repeated field needs a limit";
    return {name, offset, size, spacing, maxRepeat, type, nested, nestedCount};
}

// Every entry of every level lies inside the record it writes to.
constexpr bool tableFits(const XMLToStructRow* table, size_t count, size_t recordSize) {
    for (size_t i = 0; i < count; ++i) {
        const XMLToStructRow& r = table[i];
        // Four entries of 10 bytes at offset 2 reach 2 + 3 * 10 + 10 = 42, so the record needs at
        // least 42 bytes. A nested table is measured against a single entry, because its offsets
        // start at that entry.
        size_t last = r.maxRepeat > 0 ? static_cast<size_t>(r.maxRepeat - 1) * r.spacing : 0;
        if (r.offset + last + r.size > recordSize) return false;
        if (r.nested && !tableFits(r.nested, r.nestedCount, r.size)) return false;
    }
    return true;
}

}  // namespace

// A single field, a nested level, and their repeated forms (as many entries
// as the record's array holds, laid out by the entry's own size).
#define QLT_ROW(elem, R, m, type) makeRow(elem, offsetof(R, m), sizeof(R::m), 0, -1, type)
// The nested table has to be defined before its parent, because its length is taken here.
#define QLT_NESTED(elem, R, m, table) \
    makeRow(elem, offsetof(R, m), sizeof(R::m), 0, -1, kQLTValueNested, table, std::size(table))
// extent_v gives the first dimension, so a char field [8][32] becomes 8 entries of 32 bytes, each
// a text of its own.
#define QLT_REPEATED(elem, R, m, type) \
    makeRow(elem, offsetof(R, m), sizeof(R::m[0]), sizeof(R::m[0]), std::extent_v<decltype(R::m)>, type)
#define QLT_REPEATED_NESTED(elem, R, m, table)                                                                  \
    makeRow(elem, offsetof(R, m), sizeof(R::m[0]), sizeof(R::m[0]), std::extent_v<decltype(R::m)>, kQLTValueNested, \
            table, std::size(table))

// GetAuthCapability

constexpr XMLToStructRow XMLToStruct_AuthenticationServerInfo_in_AuthCapability[] = {
    QLT_ROW("Index", _AuthenticationServerInfo, Index, kQLTValueU16),
    QLT_ROW("ServerName", _AuthenticationServerInfo, ServerName, kQLTValueText),
};

// ArraySize is stored as the number the device sent; decoding does not compare it with the entries
// that follow. finishAuthCapability runs on the record afterwards.
constexpr XMLToStructRow XMLToStruct_AuthenticationServerInfoList_in_AuthCapability[] = {
    QLT_ROW("ArraySize", _AuthenticationServerInfoList, ArraySize, kQLTValueU16),
    QLT_REPEATED_NESTED("AuthenticationServerInfo_in_AuthCapability", _AuthenticationServerInfoList,
                        AuthenticationServerInfo, XMLToStruct_AuthenticationServerInfo_in_AuthCapability),
};

// Rows are found by name, so their order need not match the reply. An element the reply leaves out
// leaves its field at zero.
constexpr XMLToStructRow XMLToStruct_AuthCapability[] = {
    QLT_ROW("EntryEnable", AuthCapability, EntryEnable, kQLTValueBoolean),
    QLT_ROW("MaxEntry", AuthCapability, MaxEntry, kQLTValueI64),
    QLT_ROW("MaxAuth", AuthCapability, MaxAuth, kQLTValueI64),
    QLT_ROW("MaxTrack", AuthCapability, MaxTrack, kQLTValueI64),
    QLT_ROW("AuthType", AuthCapability, AuthType, kQLTValueText),
    QLT_NESTED("AuthenticationServerInfoList_in_AuthCapability", AuthCapability, AuthenticationServerInfoList,
               XMLToStruct_AuthenticationServerInfoList_in_AuthCapability),
    QLT_ROW("TrackType", AuthCapability, TrackType, kQLTValueText),
    QLT_ROW("Public", AuthCapability, Public, kQLTValueBoolean),
    QLT_ROW("BoxAdmin", AuthCapability, BoxAdmin, kQLTValueBoolean),
    QLT_ROW("MiddleServerRenewalFlag", AuthCapability, MiddleServerRenewalFlag, kQLTValueI64),
};
constexpr size_t XMLToStruct_AuthCapabilityCount = std::size(XMLToStruct_AuthCapability);

// GetMiddleServerSetting: the controls

constexpr XMLToStructRow XMLToStruct_StringControl[] = {
    QLT_ROW("Value", _StringControl, Value, kQLTValueText),
    QLT_ROW("DisplayType", _StringControl, DisplayType, kQLTValueU8Based),
    QLT_ROW("KeyBoardType", _StringControl, KeyBoardType, kQLTValueU8Based),
    QLT_ROW("Min", _StringControl, Min, kQLTValueU8Based),
    QLT_ROW("Max", _StringControl, Max, kQLTValueU8Based),
};

// Value, Min and Max are signed, so a bound such as -10 is kept; the unsigned types would read it
// as 0.
constexpr XMLToStructRow XMLToStruct_NumericControl[] = {
    QLT_ROW("Value", _NumericControl, Value, kQLTValueI64),
    QLT_ROW("DisplayType", _NumericControl, DisplayType, kQLTValueU8Based),
    QLT_ROW("InputType", _NumericControl, InputType, kQLTValueU8Based),
    QLT_ROW("Min", _NumericControl, Min, kQLTValueI64),
    QLT_ROW("Max", _NumericControl, Max, kQLTValueI64),
};

constexpr XMLToStructRow XMLToStruct_ToggleControl[] = {
    QLT_ROW("Value", _ToggleControl, Value, kQLTValueBoolean),
    QLT_ROW("TrueButtonName", _ToggleControl, TrueButtonName, kQLTValueText),
    QLT_ROW("FalseButtonName", _ToggleControl, FalseButtonName, kQLTValueText),
};

// Both parts stay text, so a sign or a leading zero, as in "+09", is not lost.
constexpr XMLToStructRow XMLToStruct_TimeZone[] = {
    QLT_ROW("Hour", _TimeZone, Hour, kQLTValueText),
    QLT_ROW("Minute", _TimeZone, Minute, kQLTValueText),
};

// Year is the one part stored as a number. Month, Day, Hour and Minute stay text, so "07" keeps
// its zero.
constexpr XMLToStructRow XMLToStruct_Value[] = {
    QLT_ROW("Year", _Value, Year, kQLTValueU16),
    QLT_ROW("Month", _Value, Month, kQLTValueText),
    QLT_ROW("Day", _Value, Day, kQLTValueText),
    QLT_ROW("Hour", _Value, Hour, kQLTValueText),
    QLT_ROW("Minute", _Value, Minute, kQLTValueText),
    QLT_NESTED("TimeZone", _Value, TimeZone, XMLToStruct_TimeZone),
};

// Value is a nested level here and a plain field in other controls. Names are looked up only in
// the table of the current level, so the two do not clash.
constexpr XMLToStructRow XMLToStruct_DateAndTimeControl[] = {
    QLT_NESTED("Value", _DateAndTimeControl, Value, XMLToStruct_Value),
    QLT_ROW("DisplayType", _DateAndTimeControl, DisplayType, kQLTValueU8Based),
    QLT_ROW("DefaultType", _DateAndTimeControl, DefaultType, kQLTValueU8Based),
};

constexpr XMLToStructRow XMLToStruct_TextControl[] = {
    QLT_ROW("Value", _TextControl, Value, kQLTValueText),
};

// The element is recognised but nothing is stored for it, so the field keeps the zero that
// GetStructFromRes put there.
constexpr XMLToStructRow XMLToStruct_SelectionIcon[] = {
    QLT_ROW("No", _SelectionIcon, No, kQLTValueIgnore),
};

constexpr XMLToStructRow XMLToStruct_Selection[] = {
    QLT_ROW("Id", _Selection, Id, kQLTValueText),
    QLT_ROW("Name", _Selection, Name, kQLTValueText),
    QLT_NESTED("Icon", _Selection, Icon, XMLToStruct_SelectionIcon),
};

// Shared by both static selection controls. Entries beyond the array's length are dropped by the
// decoder, while ArraySize still holds the number sent, up to 255.
constexpr XMLToStructRow XMLToStruct_SelectionList[] = {
    QLT_ROW("ArraySize", _SelectionList, ArraySize, kQLTValueU8Based),
    QLT_REPEATED_NESTED("Selection", _SelectionList, Selection, XMLToStruct_Selection),
};

constexpr XMLToStructRow XMLToStruct_StaticSelectionControl[] = {
    QLT_ROW("Value", _StaticSelectionControl, Value, kQLTValueText),
    QLT_ROW("ListType", _StaticSelectionControl, ListType, kQLTValueU8Based),
    QLT_NESTED("SelectionList", _StaticSelectionControl, SelectionList, XMLToStruct_SelectionList),
};

// Consecutive Value elements take one slot each: the third is written two slot sizes after the
// array's start.
constexpr XMLToStructRow XMLToStruct_ValueList[] = {
    QLT_ROW("ArraySize", _ValueList, ArraySize, kQLTValueU8Based),
    QLT_REPEATED("Value", _ValueList, Value, kQLTValueText),
};
constexpr size_t XMLToStruct_ValueListCount = std::size(XMLToStruct_ValueList);

constexpr XMLToStructRow XMLToStruct_StaticMultipleSelectionControl[] = {
    QLT_NESTED("ValueList", _StaticMultipleSelectionControl, ValueList, XMLToStruct_ValueList),
    QLT_ROW("ListType", _StaticMultipleSelectionControl, ListType, kQLTValueU8Based),
    QLT_NESTED("SelectionList", _StaticMultipleSelectionControl, SelectionList, XMLToStruct_SelectionList),
};

// Describes one button, not a list: a second ListButton in the same control is written over the
// first.
constexpr XMLToStructRow XMLToStruct_StringSelectionListControl[] = {
    QLT_ROW("Id", _StringSelectionList, Id, kQLTValueText),
    QLT_ROW("Name", _StringSelectionList, Name, kQLTValueText),
};

// The device spells the keyboard type "KeyBoarType" in the selection controls.
constexpr XMLToStructRow XMLToStruct_StringSelectionControl[] = {
    QLT_ROW("Value", _StringSelectionControl, Value, kQLTValueText),
    QLT_ROW("ListType", _StringSelectionControl, ListType, kQLTValueU8Based),
    QLT_NESTED("ListButton", _StringSelectionControl, ListButton, XMLToStruct_StringSelectionListControl),
    QLT_ROW("KeyBoarType", _StringSelectionControl, KeyBoardType, kQLTValueU8Based),
    QLT_ROW("Min", _StringSelectionControl, Min, kQLTValueU8Based),
    QLT_ROW("Max", _StringSelectionControl, Max, kQLTValueU8Based),
};

constexpr XMLToStructRow XMLToStruct_SearchStringListControl[] = {
    QLT_ROW("Id", _SearchStringList, Id, kQLTValueText),
    QLT_ROW("Name", _SearchStringList, Name, kQLTValueText),
};

// The element names equal those of XMLToStruct_StringSelectionControl, but the offsets belong to
// another struct, so the two need separate tables.
constexpr XMLToStructRow XMLToStruct_SearchStringControl[] = {
    QLT_ROW("Value", _SearchStringControl, Value, kQLTValueText),
    QLT_ROW("ListType", _SearchStringControl, ListType, kQLTValueU8Based),
    QLT_NESTED("ListButton", _SearchStringControl, ListButton, XMLToStruct_SearchStringListControl),
    QLT_ROW("KeyBoarType", _SearchStringControl, KeyBoardType, kQLTValueU8Based),
    QLT_ROW("Min", _SearchStringControl, Min, kQLTValueU8Based),
    QLT_ROW("Max", _SearchStringControl, Max, kQLTValueU8Based),
};

// Each kind of control has a field of its own, and the decoder does not consult Type to choose
// one. Whichever kinds appear in the reply are filled, and the others stay zero.
constexpr XMLToStructRow XMLToStruct_Control[] = {
    QLT_ROW("Name", _Control, Name, kQLTValueU8Based),
    QLT_ROW("CustomName", _Control, CustomName, kQLTValueText),
    QLT_ROW("Message", _Control, Message, kQLTValueText),
    QLT_ROW("Id", _Control, Id, kQLTValueText),
    QLT_ROW("UsageType", _Control, UsageType, kQLTValueU8Based),
    QLT_ROW("EditType", _Control, EditType, kQLTValueU8Based),
    QLT_ROW("Type", _Control, Type, kQLTValueU8Based),
    QLT_NESTED("StringControl", _Control, StringControl, XMLToStruct_StringControl),
    QLT_NESTED("NumericControl", _Control, NumericControl, XMLToStruct_NumericControl),
    QLT_NESTED("ToggleControl", _Control, ToggleControl, XMLToStruct_ToggleControl),
    QLT_NESTED("DateAndTimeControl", _Control, DateAndTimeControl, XMLToStruct_DateAndTimeControl),
    QLT_NESTED("TextControl", _Control, TextControl, XMLToStruct_TextControl),
    QLT_NESTED("StaticSelectionControl", _Control, StaticSelectionControl, XMLToStruct_StaticSelectionControl),
    QLT_NESTED("StaticMultipleSelectionControl", _Control, StaticMultipleSelectionControl,
               XMLToStruct_StaticMultipleSelectionControl),
    QLT_NESTED("StringSelectionControl", _Control, StringSelectionControl, XMLToStruct_StringSelectionControl),
    QLT_NESTED("SearchStringControl", _Control, SearchStringControl, XMLToStruct_SearchStringControl),
};

// This count is a 16-bit field read in base 10, unlike the 8-bit counts of the inner lists, which
// also accept hexadecimal and octal forms.
constexpr XMLToStructRow XMLToStruct_ControlList[] = {
    QLT_ROW("ArraySize", _ControlList, ArraySize, kQLTValueU16),
    QLT_REPEATED_NESTED("Control", _ControlList, Control, XMLToStruct_Control),
};

// GetMiddleServerSetting: the screen

constexpr XMLToStructRow XMLToStruct_LinkButton[] = {
    QLT_ROW("Id", _LinkButton, Id, kQLTValueText),
    QLT_ROW("Name", _LinkButton, Name, kQLTValueText),
    QLT_ROW("Entry", _LinkButton, Entry, kQLTValueU8Based),
};

constexpr XMLToStructRow XMLToStruct_LinkButtonList[] = {
    QLT_ROW("ArraySize", _LinkButtonList, ArraySize, kQLTValueU8Based),
    QLT_REPEATED_NESTED("LinkButton", _LinkButtonList, LinkButton, XMLToStruct_LinkButton),
};

constexpr XMLToStructRow XMLToStruct_ExtensionSetting[] = {
    QLT_ROW("Id", _ExtensionSetting, Id, kQLTValueText),
    QLT_ROW("Type", _ExtensionSetting, Type, kQLTValueU8Based),
    QLT_ROW("Name", _ExtensionSetting, Name, kQLTValueText),
};

constexpr XMLToStructRow XMLToStruct_Authentication[] = {
    QLT_ROW("Title", _Authentication, Title, kQLTValueText),
    QLT_NESTED("ExtensionSetting", _Authentication, ExtensionSetting, XMLToStruct_ExtensionSetting),
};

// The device names the authentication part "Autheintication".
constexpr XMLToStructRow XMLToStruct_Screen[] = {
    QLT_ROW("Id", _Screen, Id, kQLTValueText),
    QLT_ROW("Message", _Screen, Message, kQLTValueText),
    QLT_ROW("Type", _Screen, Type, kQLTValueU8Based),
    QLT_NESTED("LinkButtonList", _Screen, LinkButtonList, XMLToStruct_LinkButtonList),
    QLT_NESTED("Autheintication", _Screen, Authentication, XMLToStruct_Authentication),
};

// The controls and the screen are decoded as two separate branches; finishMiddleServerSetting runs
// once both are filled.
constexpr XMLToStructRow XMLToStruct_MiddleServerSetting[] = {
    QLT_ROW("Language", _MiddleServerSetting, Language, kQLTValueText),
    QLT_NESTED("ControlList", _MiddleServerSetting, ControlList, XMLToStruct_ControlList),
    QLT_NESTED("Screen", _MiddleServerSetting, Screen, XMLToStruct_Screen),
};
constexpr size_t XMLToStruct_MiddleServerSettingCount = std::size(XMLToStruct_MiddleServerSetting);

// GetPrinterEncryptionSetting: the reply wraps the record's fields in one element.

constexpr XMLToStructRow XMLToStruct_PrinterEncryptionSetting_Main[] = {
    QLT_ROW("Type", PrinterEncryptionSetting, Type, kQLTValueText),
    QLT_ROW("EncryptionWord", PrinterEncryptionSetting, EncryptionWord, kQLTValueText),
};

// The wrapper takes no room in the record: its row covers the whole struct from offset 0, so the
// inner offsets count from the record's own start. Without this level the wrapper's name would
// match no row and nothing would be stored.
constexpr XMLToStructRow XMLToStruct_PrinterEncryptionSetting[] = {
    makeRow("PrinterEncryptionSetting", 0, sizeof(PrinterEncryptionSetting), 0, -1, kQLTValueNested,
            XMLToStruct_PrinterEncryptionSetting_Main, std::size(XMLToStruct_PrinterEncryptionSetting_Main)),
};
constexpr size_t XMLToStruct_PrinterEncryptionSettingCount = std::size(XMLToStruct_PrinterEncryptionSetting);

#undef QLT_ROW
#undef QLT_NESTED
#undef QLT_REPEATED
#undef QLT_REPEATED_NESTED

// The assertions start at the three top-level tables and reach the nested ones by recursion. The
// table of a new reply needs an assertion of its own.
static_assert(tableFits(XMLToStruct_AuthCapability, std::size(XMLToStruct_AuthCapability), sizeof(AuthCapability)));
static_assert(tableFits(XMLToStruct_MiddleServerSetting, std::size(XMLToStruct_MiddleServerSetting),
                        sizeof(_MiddleServerSetting)));
static_assert(tableFits(XMLToStruct_PrinterEncryptionSetting, std::size(XMLToStruct_PrinterEncryptionSetting),
                        sizeof(PrinterEncryptionSetting)));

namespace {

// The callbacks take a void pointer, so each cast has to name the same struct whose size stands in
// its resTable row.
void finishAuthCapability(void* record) { QLTClampCounts(static_cast<AuthCapability*>(record)); }
void finishMiddleServerSetting(void* record) { QLTClampCounts(static_cast<_MiddleServerSetting*>(record)); }

}  // namespace

// The replies of GetDeviceInfo, GetDeviceInfoDetail, GetDevicePermanentSetting
// and GetFileInfo have no rows: their records are not laid out here, and no
// caller asks for them.
constexpr QLTResTableRow resTable[] = {
    {"m:AppResGetAuthCapability", kQLTReqItemAny, sizeof(AuthCapability), XMLToStruct_AuthCapability,
     std::size(XMLToStruct_AuthCapability), finishAuthCapability},
    {"m:AppResGetMiddleServerSetting", kQLTReqItemAny, sizeof(_MiddleServerSetting), XMLToStruct_MiddleServerSetting,
     std::size(XMLToStruct_MiddleServerSetting), finishMiddleServerSetting},
    {"m:AppResGetPrinterEncryptionSetting", kQLTReqItemAny, sizeof(PrinterEncryptionSetting),
     XMLToStruct_PrinterEncryptionSetting, std::size(XMLToStruct_PrinterEncryptionSetting), nullptr},
};
constexpr size_t resTableCount = std::size(resTable);

namespace {

// A null node has neither type, so a missing child gives false.
bool isText(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

// The element's text: that of its first child when it is a text node.
std::string_view valueText(pugi::xml_node element) {
    // An element that is empty or begins with a child element gives an empty text. The view points
    // into the parsed document and is valid only as long as that is.
    pugi::xml_node child = element.first_child();
    if (!isText(child)) return {};
    std::string_view text = child.value();
    return text.substr(0, QLTUTF8PrefixLength(text, kMaxValueText));
}

// Numbers are read as strtoul and its siblings read them, but a value beyond
// the field's range stops at the range's end instead of wrapping.
uint64_t readUnsigned(const std::string& text, int base, uint64_t max) {
    // Base 0 follows the number's own prefix: "0x1F" gives 31, "010" gives 8. Reading stops at the
    // first character that does not fit, so "12xy" gives 12, and a text without digits gives 0.
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // strtoull accepts a minus sign and negates in unsigned arithmetic, so "-1" would come out as
    // the largest value; here it becomes 0.
    if (*p == '-') return 0;
    // strtoull sets errno on overflow but does not clear it on success, so an ERANGE left from an
    // earlier call would be taken for an overflow.
    errno = 0;
    unsigned long long v = strtoull(p, nullptr, base);
    // For a one-byte field max is 255, so "300" is stored as 255 and not as 44.
    if (errno == ERANGE || v > max) return max;
    return v;
}

// strtoll itself stops at the limits of its 64-bit range, so no further check is needed.
int64_t readSigned(const std::string& text) { return strtoll(text.c_str(), nullptr, 10); }

// The locale object is made once, on first use, and kept. Under a locale with a decimal comma,
// plain strtod would stop "1.5" at the point and give 1; it serves only when the C locale cannot
// be made.
double readDouble(const std::string& text) {
    // The dialog's locale must not change the decimal point of the device's numbers.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale ? strtod_l(text.c_str(), nullptr, cLocale) : strtod(text.c_str(), nullptr);
}

float narrow(double d) {
    // Casting a finite double beyond float's range is undefined in C++, so a value such as 1e40
    // becomes infinity with its sign. Infinity and NaN themselves go through the cast.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return d > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(d);
}

template <class T>
void put(void* field, T value) {
    // Copying bytes asks nothing of the field's alignment. The caller must have made sure that the
    // field has room for the value.
    memcpy(field, &value, sizeof value);
}

}  // namespace

// Returns -1 for a null element, -50 for a null field and otherwise 0, even when the text is no
// number. A numeric or boolean field smaller than its type is left as it was, also with 0.
int getXmlTagValueFromTree(pugi::xml_node element, int type, void* field, size_t size) {
    if (!element) return -1;
    if (!field) return -50;
    std::string_view view = valueText(element);
    // The number readers need a terminating zero, which a view does not promise.
    std::string text(view);
    auto fits = [size](size_t n) { return size >= n; };
    switch (type) {
    case kQLTValueText: QLTCopyText(static_cast<char*>(field), size, text); break;
    case kQLTValueU8Based:
        if (fits(1)) put(field, static_cast<uint8_t>(readUnsigned(text, 0, UINT8_MAX)));
        break;
    case kQLTValueU16:
        // In base 10 "010" is 10, while the based type below reads it as 8.
        if (fits(2)) put(field, static_cast<uint16_t>(readUnsigned(text, 10, UINT16_MAX)));
        break;
    case kQLTValueU16Based:
        if (fits(2)) put(field, static_cast<uint16_t>(readUnsigned(text, 0, UINT16_MAX)));
        break;
    case kQLTValueI64:
        if (fits(8)) put(field, static_cast<int64_t>(readSigned(text)));
        break;
    case kQLTValueU64Based:
        if (fits(8)) put(field, static_cast<uint64_t>(readUnsigned(text, 0, UINT64_MAX)));
        break;
    case kQLTValueDouble:
        if (fits(8)) put(field, readDouble(text));
        break;
    case kQLTValueFloat:
        if (fits(4)) put(field, narrow(readDouble(text)));
        break;
    case kQLTValueBoolean:
        // Only the exact text "true" gives 1; "1", "TRUE" and " true" give 0.
        if (fits(1)) put(field, static_cast<uint8_t>(text == "true" ? 1 : 0));
        break;
    default: break;  // nothing stored
    }
    return 0;
}

// Stores those children of one element that have a row and skips the rest. base and limit describe
// this level's struct alone, so a nested call stays inside its own entry. The result is that of
// the last row applied, or 0 if none was.
int GetStructFromResRecursive(pugi::xml_node element, const XMLToStructRow* table, size_t count, void* base,
                              size_t limit) {
    if (!element) return -1;
    if (!table || !base) return -50;
    int result = 0;
    // repeat counts the same-named neighbours stored so far and picks the array slot. A sibling
    // with another name sets it back to 0, so the entries of one array have to follow each other
    // directly.
    size_t repeat = 0;
    const char* previous = nullptr;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        const char* name = child.name();  // empty for text
        if (previous && strcmp(previous, name) != 0) repeat = 0;
        previous = name;
        if (child.type() != pugi::node_element) continue;
        for (size_t i = 0; i < count; ++i) {
            const XMLToStructRow& row = table[i];
            if (strcmp(row.name, name) != 0) continue;
            // With an array of 4, the fifth entry finds repeat at 4 and is dropped. A negative
            // maxRepeat switches the test off.
            if (row.maxRepeat >= 0 && repeat >= static_cast<size_t>(row.maxRepeat)) continue;
            // With offset 2 and spacing 10, the third entry has repeat 2 and starts at byte 22.
            size_t offset = row.offset + repeat * row.spacing;
            // Testing offset first keeps limit - offset from wrapping, and the subtraction avoids
            // the overflow that offset + size could have.
            if (offset > limit || row.size > limit - offset) continue;
            void* target = static_cast<unsigned char*>(base) + offset;
            if (row.type == kQLTValueNested) {
                result = GetStructFromResRecursive(child, row.nested, row.nestedCount, target, row.size);
            } else {
                result = getXmlTagValueFromTree(child, row.type, target, row.size);
            }
            ++repeat;
        }
    }
    return result;
}

// Returns -50 for a null argument, an unknown response or a record that is too small, -1 for a
// reply that does not parse and -2 when the response element is missing. In these cases the record
// is not touched. The name must include its prefix, as in "m:AppResGetAuthCapability".
int GetStructFromRes(const void* reply, size_t length, const char* responseName, int reqItem, void* record,
                     size_t recordSize) {
    if (!reply || !responseName || !record) return -50;
    auto matches = [&](const QLTResTableRow& row) {
        return strcmp(row.name, responseName) == 0 && (row.item == kQLTReqItemAny || row.item == reqItem);
    };
    // The first pass checks the record's size for the matching rows, because the second clears
    // row.recordSize bytes and would run past a smaller record.
    bool known = false;
    for (const QLTResTableRow& row : resTable) {
        if (!matches(row)) continue;
        if (recordSize < row.recordSize) return -50;
        known = true;
    }
    if (!known) return -50;

    pugi::xml_document doc;
    if (QLTParseXml(reply, length, &doc) != 0) return -1;
    pugi::xml_node element = QLTFindFirstElement(doc, responseName);
    if (!element) return -2;

    int result = 0;
    for (const QLTResTableRow& row : resTable) {
        if (!matches(row)) continue;
        // Has to come before decoding, which writes only the fields whose elements are present.
        memset(record, 0, row.recordSize);
        result = GetStructFromResRecursive(element, row.table, row.count, record, row.recordSize);
        // Runs whatever the decoding returned, so a partly filled record gets it too.
        if (row.finish) row.finish(record);
    }
    return result;
}
