// Page-number lists: the pages a user types ("1-3,7").
//
// Syntax: items separated by ","; an item is a page or a range "first-last"
// (first <= last); pages run from 1 to 9999; blanks around numbers are
// ignored; no page may be named twice. A list keeps its items as typed.
//   packaged form  the items sorted and neighbouring pages joined: "7,1-3,4" -> "1-4,7"
//   extended form  every page, ascending: "1-3,7" -> "1,2,3,7"; at most 2047
//                  characters, the most the filter joins from pieces
//   pieces         the extended form cut at commas into texts of at most 125
//                  characters, which the filter joins again with ","
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cf/Value.h"
#include "pde/Session.h"
#include "pde/Text.h"

struct PageNumItem {
    int16_t first;
    int16_t last;
};

struct PageNumList {
    std::vector<PageNumItem> items;
};
using PageNumListRef = std::unique_ptr<PageNumList>;

enum PageNumError : int32_t {
    kPageNumOK = 0,
    kPageNumTooShort = 1,        // shorter than the rule's minimum length
    kPageNumTooLong = 2,         // longer than the rule's maximum length
    kPageNumIllegalCharacter = 3,
    kPageNumSyntax = 4,          // an empty item or a misplaced "-"
    kPageNumOutOfRange = 5,      // a page of 0 or above 9999
    kPageNumReversedRange = 6,   // a range whose first page is above its last
    kPageNumDuplicate = 7,       // a page named twice
    kPageNumTooManyPages = 8,    // the extended form would exceed 2047 characters
};

constexpr int32_t kPageNumMaxPage = 9999;
constexpr size_t kPageNumMaxExtendedLength = 2047;
constexpr size_t kPageNumMaxPieceLength = 125;

// Parses text under the field's rule (null: no rule). On error: null, *error
// set and, when message is given, the user's explanation stored there.
PageNumListRef PageNumListCreate(const cf::Value& text, const ControlTextInfo* rule, ZRSession session,
                                 int32_t* error, cf::Value* message);
// The same without the limit on the extended form, for callers that only
// ever pass on the packaged form: "1-9999" is one short range.
PageNumListRef PageNumListCreateRanges(const cf::Value& text, const ControlTextInfo* rule, ZRSession session,
                                       int32_t* error, cf::Value* message);
void PageNumListRelease(PageNumListRef& list);

int32_t PageNumListGetCount(const PageNumList* list);
const PageNumItem* PageNumListGetItemAtIndex(const PageNumList* list, int32_t index);  // null outside
int16_t PageNumItemGetFirstPage(const PageNumItem* item);  // 0 for null
int16_t PageNumItemGetLastPage(const PageNumItem* item);

cf::Value PageNumListCreatePackagedString(const PageNumList* list);
// The extended form; pieces receives a new array of piece texts and count
// their number, each when given.
cf::Value PageNumListCreateExtendedString(const PageNumList* list, cf::Value* pieces, uint16_t* count);
