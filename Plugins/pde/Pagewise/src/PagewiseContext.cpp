/*
 * Sets up the context block that the views share and gives checked access to it. Initialising
 * reads the product's row limit and sizes the row table of each list from it; until then the
 * accessors find empty tables and return null. The accessors follow listEditDialogListIndex, while
 * printing asks for a list by number and may get its stored rows instead. The text helpers turn
 * missing or mistyped values into plain strings, so callers need no type tests.
 */
#include "pagewise/PagewiseContext.h"

#include <cctype>

#include "common/CFUtilities.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"

// Null stands for a bad index as well as for an empty table, so a non-null result has at least row
// 0, the body row.
ListRows* _PagewisePluginContextBlock::currentRows() {
    if (listEditDialogListIndex < 0 || listEditDialogListIndex >= kPagewiseListTables) return nullptr;
    ListRows& rows = listEditDialogDetailListTable[static_cast<size_t>(listEditDialogListIndex)];
    return rows.empty() ? nullptr : &rows;
}

_ListMainTable* _PagewisePluginContextBlock::currentNameRow() {
    if (listEditDialogListIndex < 0 || static_cast<size_t>(listEditDialogListIndex) >= mainDialogListNameTable.size())
        return nullptr;
    return &mainDialogListNameTable[static_cast<size_t>(listEditDialogListIndex)];
}

// Unlike currentRows, this looks at the index alone and gives a count even for a list without
// rows.
int64_t* _PagewisePluginContextBlock::currentCount() {
    if (listEditDialogListIndex < 0 || listEditDialogListIndex >= kPagewiseListTables) return nullptr;
    return &listEditDialogDetailListCount[static_cast<size_t>(listEditDialogListIndex)];
}

ListRows* PagewisePrintedRows(_PagewisePluginContextBlock* context, size_t list) {
    if (!context || list >= context->listEditDialogDetailListTable.size()) return nullptr;
    if (list < context->mainDialogListNameTable.size()) {
        _ListMainTable& name = context->mainDialogListNameTable[list];
        // When the rows were cut to fit, the table lacks some of them, so the stored rows are the
        // ones to print.
        if (name.rowsCut && !name.storedRows.empty()) return &name.storedRows;
    }
    ListRows& rows = context->listEditDialogDetailListTable[list];
    return rows.empty() ? nullptr : &rows;
}

// The list's own option wins, then the job's value for the key. job may be an empty function,
// which gives an empty string.
std::string PagewiseListOption(const std::string& own, const std::string& key, const PagewiseJobText& job) {
    return !own.empty() ? own : job ? job(key) : std::string();
}

// The function returned holds a copy of the session handle, so it must not be called once the
// session has ended. A failed lookup and a value that is no string both give an empty text.
PagewiseJobText PagewiseTicketText(ZRSession session) {
    return [session](const std::string& key) {
        cf::Value v;
        return PDECustomGetJobTicketPPDDict(session, key, &v) == 0 ? PagewiseText(v) : std::string();
    };
}

// A level that is missing makes the lookups after it come up empty, so a single test at the end
// covers the whole path.
uint16_t PagewiseMaxDetailCount(const cf::Value& section) {
    cf::Value listEdit = CFDictionaryGetValueWithType(section, "ListEdit", kZRTypeDictionary);
    cf::Value enable = CFDictionaryGetValueWithType(listEdit, "PP-Enable", kZRTypeDictionary);
    cf::Value max = CFDictionaryGetValueWithType(enable, "MaxValue", kZRTypeNumber);
    std::optional<int64_t> n = max.asInteger();
    if (!n) return kPagewiseDefaultMaxDetail;
    auto value = static_cast<int16_t>(*n);  // the file's number is a signed 16-bit value
    // 40000 wraps to -25536 in the cast and so gets the default, as 0 does; a value above the
    // limit is lowered to it instead.
    if (value < 1) return kPagewiseDefaultMaxDetail;
    return value > kPagewiseMaxDetailLimit ? kPagewiseMaxDetailLimit : static_cast<uint16_t>(value);
}

void PagewiseContextInitialize(_PagewisePluginContextBlock* context, ZRSession session) {
    context->ZRSession = session;
    context->mainDialogListNameTable.assign(kPagewiseListTables, _ListMainTable());
    // Set first, so that the default stands when the product has no name.
    context->maxDetailCount = kPagewiseDefaultMaxDetail;
    cf::Value product = PDECoreGetPPDProductNameArgument(session);
    if (!product.isNull())
        context->maxDetailCount = PagewiseMaxDetailCount(MyPListCreateCustomInfoDictionary(product, "Pagewise", session));
    for (size_t i = 0; i < kPagewiseListTables; ++i) {
        // Three rows more than the limit: a limit of 50 gives 53 blank rows.
        context->listEditDialogDetailListTable[i].assign(static_cast<size_t>(context->maxDetailCount) + 3,
                                                         _ListDetailTable());
        context->listEditDialogDetailListCount[i] = 0;
    }
    context->listEditDialogPaperViewTable = std::make_unique<_ListEditPaperViewTable>();
}

std::string PagewiseText(const cf::Value& value) {
    return value.is(cf::Type::String) ? *value.asString() : std::string();
}

bool PagewiseEqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // Bytes are folded one by one, so accented letters in UTF-8 that differ only in case count as
    // different. The casts are needed because tolower is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Falls back to the key itself, so a missing translation shows as text and not as a blank.
std::string PagewiseLocalized(ZRSession session, const char* key, const char* table) {
    cf::Value v = ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(key), table, nullptr);
    return v.is(cf::Type::String) ? *v.asString() : std::string(key);
}

