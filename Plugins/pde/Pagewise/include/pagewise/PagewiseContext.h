// The records every view of the Pagewise bundle shares, and the functions
// that work on them: the list store, the page-range rules and the job option
// writer. They take the context block, never a view, so tests drive them
// over a session of their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "common/PrintSettings.h"
#include "pde/ControlData.h"
#include "pde/Session.h"

struct TrayViewInfo;  // the framework's tray record of a detail view

constexpr int kPagewiseMaxLists = 10;       // lists the pane holds
constexpr int kPagewiseListTables = 11;     // one spare that removals shift up
constexpr uint16_t kPagewiseDefaultMaxDetail = 30;
// More range rows than this would give three-digit entry numbers; it also
// keeps a hostile custom-info file from making the writer loop for ever.
constexpr uint16_t kPagewiseMaxDetailLimit = 97;
constexpr int kPagewiseConstraintSlots = 31;

constexpr int16_t kStartPageBody = -1;
constexpr int16_t kStartPageNewRow = 10000;
constexpr int16_t kStartPageEnd = 10001;

// One row of a list: the Body row, a range row or the End row.
struct _ListDetailTable {
    uint8_t valid = 0;
    uint8_t conflict = 0;
    std::array<int32_t, kPagewiseConstraintSlots> constraintIndex{};
    int16_t startPage = 0;
    std::string pageText;
    std::string printTypeAlias, paperSourceAlias, stapleAlias, finishStaplingAlias, holePunchAlias, textOnTabAlias,
        indexPrintAlias, tabPositionAlias;
    std::string printTypeValue, paperSourceValue, stapleValue, finishStaplingValue, holePunchValue, textOnTabValue,
        indexPrintValue, tabPositionValue;

    _ListDetailTable() { constraintIndex.fill(-1); }
};
using ListRows = std::vector<_ListDetailTable>;

// One row of the name table.
struct _ListMainTable {
    uint8_t conflict = 0;
    std::string listName;  // empty: the row is not used (and ends the used rows)
    std::string punchOption;
    std::string stapleOption;
    uint8_t rowsCut = 0;  // the stored list has more range rows than a list holds here
    // A cut list prints as stored until the user saves it: all its rows, Body to End.
    ListRows storedRows;
};

// The job's own preview state, captured when the editor opens.
struct _ListEditPaperViewTable {
    uint8_t duplex = 0;
    uint8_t punch = 0;
    int32_t punchOption = 0;
    uint8_t staple = 0;
    int32_t stapleOption = 0;
};

struct _PagewisePluginContextBlock {
    std::vector<_ListMainTable> mainDialogListNameTable;  // 11 rows once initialised
    void* mainDialogMyRetainCount = nullptr;
    uint8_t listEditDialogListEdit = 0;
    int64_t listEditDialogListIndex = 0;
    std::string listEditDialogListName;
    std::string listEditPunchOptionKey;
    std::string listEditStapleOptionKey;
    int64_t listEditDialogListItemIndex = -1;
    int64_t listEditDialogListItemAlertCancelIndex = 0;
    std::array<ListRows, kPagewiseListTables> listEditDialogDetailListTable;  // maxDetailCount + 3 rows each
    std::array<int64_t, kPagewiseListTables> listEditDialogDetailListCount{};
    std::unique_ptr<_ListEditPaperViewTable> listEditDialogPaperViewTable;
    uint8_t listEditEnableOverall = 0;
    ::ZRSession ZRSession = nullptr;
    TrayViewInfo* detailView = nullptr;
    PDEControlTableRef listEditCtlTable = nullptr;
    cf::Value okButtonString;
    cf::Value canselButtonString;
    uint16_t maxDetailCount = kPagewiseDefaultMaxDetail;

    // The row table of the current list, or null outside the tables.
    ListRows* currentRows();
    // The name-table row of the current list, or null outside the table.
    _ListMainTable* currentNameRow();
    int64_t* currentCount();
};

// Fills a fresh block: session, name table, MaxValue from the custom-info
// section, the row tables.
void PagewiseContextInitialize(_PagewisePluginContextBlock* context, ZRSession session);
// MaxValue of the "ListEdit"/"PP-Enable" section; below 1 or not a number gives 30, capped.
uint16_t PagewiseMaxDetailCount(const cf::Value& section);

// The rows list prints with: the row table, or every stored row of a list the table holds cut.
ListRows* PagewisePrintedRows(_PagewisePluginContextBlock* context, size_t list);

// The ticket keys of a list's punch and staple options, as their dialogs set them.
constexpr const char* kPagewisePunchOptionKey = "PP-PunchOption";
constexpr const char* kPagewiseStapleOptionKey = "PP-StapleOption";
// A job-ticket text by key; empty when the job has none.
using PagewiseJobText = std::function<std::string(const std::string&)>;
// The punch or staple option (key one of the two above) a list's rows print
// with: the list's own (PP-PunchOfDlg, PP-StapleOfDlg), else the job's.
std::string PagewiseListOption(const std::string& own, const std::string& key, const PagewiseJobText& job);
// The session's job-ticket texts.
PagewiseJobText PagewiseTicketText(ZRSession session);

// The text of a string value; empty for anything else.
std::string PagewiseText(const cf::Value& value);
// Texts compared ignoring ASCII case.
bool PagewiseEqualNoCase(const std::string& a, const std::string& b);
std::string PagewiseLocalized(ZRSession session, const char* key, const char* table = "Localizable");
