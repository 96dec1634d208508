// Page lists of the range rows: their start page, the overlap check between
// rows (a blank sheet may share pages with a printed page, nothing else may),
// and the duplicate-name check of a list name.
#pragma once

#include "pagewise/PagewiseContext.h"
#include "pde/PageNumbers.h"

enum class RowKind { Blank, Printing, Other };

// The kind of a row, by its print type and the Body row's.
RowKind PagewiseRowKind(const std::string& printType, const std::string& bodyPrintType);

// The longest page text the filter takes: it reads an option's value into a
// record of 1,028 bytes with its closing NUL, and drops a longer one.
constexpr int16_t kPagewiseMaxPageText = 1027;
// The page field's rule: the editor's field and the check of stored rows.
constexpr ControlTextInfo kPagewisePageRule = {kTextRulePageList, 1, kPagewiseMaxPageText};

// A row's page list under the rule. Rows go to the filter in their packaged
// form only, so a long run of pages is one short range and never too many.
PageNumListRef PagewiseParsePages(const std::string& text, const ControlTextInfo* rule, ZRSession session,
                                  int32_t* error, cf::Value* message);

// The first page of a page text; 0 for an empty or unparsable text.
int16_t MyBrowserGetStartPage(const cf::Value& text, ZRSession session);

// The overlap check of row r (0-based) with the normalised text t against the
// other rows of the list, page range by page range: 0 when accepted, else the
// parser's error (kPageNumDuplicate for a page another row names) with its message.
int32_t PagewiseCheckRowOverlap(const ListRows& rows, int64_t r, const std::string& text,
                                const ControlTextInfo* rule, ZRSession session, cf::Value* message);

// The same for the current list, with the page field's rule; row is 1-based.
int32_t ListEditCheckPageNumber(_PagewisePluginContextBlock* context, const cf::Value& text, cf::Value* message,
                                const int64_t* row);
// Parses, normalises and checks a row's stored page text; on success the row
// keeps the normalised text and its start page. 0, or -50 with the message.
int32_t PagewiseNormaliseRow(_PagewisePluginContextBlock* context, int64_t row, cf::Value* message);
int32_t ListEditChekPageNumberByUpDownCursorMoveKey(_PagewisePluginContextBlock* context, const int64_t* row,
                                                    cf::Value* message);
// YES when the selected row may be left: the Body and End rows always.
bool bRecheckPageNumber(int32_t selectedRow, int32_t rowCount, _PagewisePluginContextBlock* context,
                        cf::Value* message);
// 0, or -50 when another list already has the name (ignoring case).
int32_t PagewiseCheckDuplicateName(const _PagewisePluginContextBlock* context, const std::string& name);
int32_t ListEditCheckDuplicateListName(_PagewisePluginContextBlock* context);

// The page field's text rule in the editor's control table, or null.
const ControlTextInfo* PagewisePageFieldRule(const _PagewisePluginContextBlock* context);

// Control IDs the rules read.
constexpr int32_t kListNameFieldID = 3001;
constexpr int32_t kRowListID = 3006;
constexpr int32_t kPageFieldID = 3202;
