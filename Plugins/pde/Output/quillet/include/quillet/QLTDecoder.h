// Table-driven decoding of the device's SOAP replies into fixed records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <pugixml.hpp>

// How an element's text is stored.
enum QLTValueType : int {
    kQLTValueNone = 0,
    kQLTValueText = 1,       // terminated text, cut to the field
    kQLTValueIgnore = 2,
    kQLTValueU8Based = 3,    // base prefix: 0x hexadecimal, leading 0 octal, else decimal
    kQLTValueU16 = 4,        // decimal
    kQLTValueU16Based = 5,
    kQLTValueI64 = 6,        // decimal
    kQLTValueU64Based = 7,
    kQLTValueDouble = 8,
    kQLTValueFloat = 9,
    kQLTValueBoolean = 10,   // 1 for exactly "true"
    kQLTValueNested = 11,    // children decoded with the nested table
};

// One element of one level: where it goes and how. A repeated element fills
// successive entries spacing bytes apart, at most maxRepeat of them (-1: no
// limit, for a single field that a repeat overwrites).
struct XMLToStructRow {
    const char* name;
    size_t offset;  // of the field in this level's record
    size_t size;    // of the field, or of one entry of a repeated field
    size_t spacing;
    int maxRepeat;
    int type;       // QLTValueType
    const XMLToStructRow* nested;
    size_t nestedCount;
};

// One reply: its response element, the request item (-1 any), the record
// and the table of its top level. finish settles the decoded record.
struct QLTResTableRow {
    const char* name;
    int item;
    size_t recordSize;
    const XMLToStructRow* table;
    size_t count;
    void (*finish)(void* record);
};

extern const QLTResTableRow resTable[];
extern const size_t resTableCount;

// The top-level tables of the decoded replies and the levels that callers
// may want to check.
extern const XMLToStructRow XMLToStruct_AuthCapability[];
extern const size_t XMLToStruct_AuthCapabilityCount;
extern const XMLToStructRow XMLToStruct_MiddleServerSetting[];
extern const size_t XMLToStruct_MiddleServerSettingCount;
extern const XMLToStructRow XMLToStruct_PrinterEncryptionSetting[];
extern const size_t XMLToStruct_PrinterEncryptionSettingCount;
extern const XMLToStructRow XMLToStruct_ValueList[];
extern const size_t XMLToStruct_ValueListCount;

// Decodes a reply into record (recordSize bytes, at least the table's record):
// 0; -50 for a missing argument, a record too small or a reply without a
// table; -1 when the reply is not XML; -2 when the response element is
// missing; otherwise the result of the last field stored.
int GetStructFromRes(const void* reply, size_t length, const char* responseName, int reqItem, void* record,
                     size_t recordSize);

template <class Record>
int GetStructFromRes(std::string_view reply, const char* responseName, int reqItem, Record* record) {
    return GetStructFromRes(reply.data(), reply.size(), responseName, reqItem, record, sizeof(Record));
}

// Decodes the children of element with one level's table into the record at
// base (limit bytes). The result of the last field stored (0), or -1 for a
// null element.
int GetStructFromResRecursive(pugi::xml_node element, const XMLToStructRow* table, size_t count, void* base,
                              size_t limit);

// Stores the text of element by type into field (size bytes); -1 for a null element.
int getXmlTagValueFromTree(pugi::xml_node element, int type, void* field, size_t size);
