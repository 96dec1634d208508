// The per-page lists in UserPList (container 2): PP-Array of list
// dictionaries, each with its rows as eleven parallel arrays.
//
// What is stored and what is shown never disagree on positions: every
// reader and every writer goes through UsableLists, which leaves out the
// lists that cannot be loaded and names the unnamed ones, so list i of the
// name table is entry i of the array the writers store. A broken list stays
// in the file until the user saves something; then it is dropped.
//
// Stored rows are checked at loading as the editor checks typed ones: a row
// whose pages do not parse or meet an earlier row's is left out whole. A list
// with more range rows than MaxValue shows its first ones; its dictionary
// stays in the file as it is until the user saves that list, and until then
// it prints with all its rows.
#pragma once

#include "pagewise/PagewiseContext.h"

// A stored list that loads, with the name it shows.
struct UsableList {
    cf::Value entry;  // the dictionary, its PP-Name set to name
    std::string name;
    ListRows rows;
    int64_t count = 0;
    bool cut = false;  // more range rows are stored than the rows show
    ListRows whole;    // then: all of them, Body to End, as they print
};

// The row count of a stored list: the longest of its row arrays.
int64_t _GetMaxArrayCount(const cf::Value& list);
// Loads one stored list into rows (maxDetailCount + 3 of them); false when it is broken.
// cut, when given, says whether range rows beyond maxDetailCount were left out;
// whole, when given, then takes every row of the list (else it is emptied).
bool PagewiseLoadStoredList(_PagewisePluginContextBlock* context, const cf::Value& list, ListRows* rows,
                            int64_t* count, bool* cut = nullptr, ListRows* whole = nullptr);
std::vector<UsableList> UsableLists(_PagewisePluginContextBlock* context, const cf::Value& array);

int MyMainBrowserLoadDataArgument(cf::Value* selectedName, _PagewisePluginContextBlock* context,
                                  PMPrintSettings userSettings);
void MyListEditBrowserLoadDataAllArgument(_PagewisePluginContextBlock* context, PMPrintSettings userSettings);
int64_t MyListEditBrowserLoadDataArgument(_PagewisePluginContextBlock* context);
int _ListEditSaveDataPropertyList(_PagewisePluginContextBlock* context, PDEControlTableRef table,
                                  PMPrintSettings settings);
int ListEditSaveData(_PagewisePluginContextBlock* context, PDEControlTableRef table, PMPrintSettings settings,
                     int32_t container);
int MyBrowserSaveSortedList(_PagewisePluginContextBlock* context);
cf::Value PagewiseMainGetNewListNameArgument(_PagewisePluginContextBlock* context);
int PagewiseMainDeleteListArgument(const cf::Value& listName, _PagewisePluginContextBlock* context);
void DeleteListDetailTableArgument(int32_t numberOfLists, int64_t index, _PagewisePluginContextBlock* context);
void MyBrowserTableClearArgument(_PagewisePluginContextBlock* context);
void MyBrowserClearRowsArgument(_PagewisePluginContextBlock* context, int32_t row);
int PagewiseMainReLoadDataArgument(_PagewisePluginContextBlock* context, int64_t selectedRow);

// The number of used name-table rows (up to the first empty name, at most 10).
int32_t PagewiseListCount(const _PagewisePluginContextBlock* context);
