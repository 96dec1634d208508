#include "pagewise/ListStore.h"

#include <algorithm>
#include <cstdio>

#include "pagewise/JobOptionWriter.h"
#include "pagewise/PageRules.h"
#include "common/CFUtilities.h"
#include "pde/JobTicket.h"
#include "pde/PageNumbers.h"
#include "pde/PPD.h"
#include "pde/SettingsFiles.h"

namespace {

constexpr const char* kArrayKey = "PP-Array";
constexpr const char* kSelectKey = "PP-Select";
constexpr const char* kNameKey = "PP-Name";
constexpr const char* kPunchOfDlgKey = "PP-PunchOfDlg";
constexpr const char* kStapleOfDlgKey = "PP-StapleOfDlg";
constexpr const char* kPageNumberKey = "PP-PageNumber";

// One stored setting of a row: its alias and value arrays, and where the
// defaults come from (the job for the Body and End rows, the PPD for range rows).
struct RowField {
    const char* aliasKey;
    const char* valueKey;
    std::string _ListDetailTable::*alias;
    std::string _ListDetailTable::*value;
    const char* jobKey;  // null: the Body and End rows keep it empty
    const char* ppdKey;
};

constexpr RowField kRowFields[] = {
    {"PP-PrintType", "PP-PrintTypeValue", &_ListDetailTable::printTypeAlias, &_ListDetailTable::printTypeValue,
     "ZRDuplex", "PP-PrintType"},
    {"PP-InputSlot", "PP-InputSlotValue", &_ListDetailTable::paperSourceAlias, &_ListDetailTable::paperSourceValue,
     "ZRInputSlot", "PP-InputSlot"},
    {"PP-StapleSet", "PP-StapleValue", &_ListDetailTable::stapleAlias, &_ListDetailTable::stapleValue, "StapleOption",
     "PP-StapleSet"},
    {"PP-FinishStapling", "PP-FinishStaplingValue", &_ListDetailTable::finishStaplingAlias,
     &_ListDetailTable::finishStaplingValue, nullptr, "PP-FinishStapling"},
    {"PP-PunchSet", "PP-PunchValue", &_ListDetailTable::holePunchAlias, &_ListDetailTable::holePunchValue, "PunchSet",
     "PP-PunchSet"},
};

// Element i of key's array when that array has exactly n elements and the element is a non-empty string.
std::string storedElement(const cf::Value& list, const char* key, int64_t n, int64_t i) {
    cf::Value array = CFDictionaryGetValueWithType(list, key, kZRTypeArray);
    if (static_cast<int64_t>(array.count()) != n) return {};
    return PagewiseText(array.at(static_cast<size_t>(i)));
}

struct FieldDefaults {
    bool usable = false;
    std::string jobValue, jobAlias, rangeValue, rangeAlias;
};

FieldDefaults defaultsOf(const RowField& field, ZRSession session, const PPDReference& ppd, bool havePPD) {
    FieldDefaults d;
    if (havePPD) {
        d.rangeValue = PagewiseText(PDECustomGetPPDDefaultItem(ppd, field.ppdKey));
        if (!d.rangeValue.empty())
            d.rangeAlias = PagewiseText(PDECustomGetPPDAliasItem(field.ppdKey, cf::Value::string(d.rangeValue), ppd, session));
    }
    if (!field.jobKey) {
        d.usable = !d.rangeValue.empty();
        return d;
    }
    cf::Value job;
    if (PDECustomGetJobTicketPPDDict(session, field.jobKey, &job) == 0) d.jobValue = PagewiseText(job);
    if (!d.jobValue.empty() && havePPD)
        d.jobAlias = PagewiseText(PDECustomGetPPDAliasItem(field.jobKey, job, ppd, session));
    d.usable = !d.jobValue.empty() && !d.jobAlias.empty() && !d.rangeValue.empty() && !d.rangeAlias.empty();
    return d;
}

std::string defaultName(ZRSession session, int64_t number, bool tilde) {
    char suffix[24];  // any 64-bit number and the tilde
    snprintf(suffix, sizeof suffix, tilde ? "%02lld~" : "%02lld", static_cast<long long>(number));
    return PagewiseLocalized(session, "ListEdit1M_ListNN") + suffix;
}

bool nameTaken(const std::vector<UsableList>& lists, const std::string& name) {
    return std::any_of(lists.begin(), lists.end(), [&](const UsableList& l) { return PagewiseEqualNoCase(l.name, name); });
}

std::string optionOrDefault(const cf::Value& list, const char* key, const char* ppdKey, ZRSession session) {
    std::string stored = PagewiseText(CFDictionaryGetValueWithType(list, key, kZRTypeString));
    if (!stored.empty()) return stored;
    PPDReference ppd;
    if (GetPPDReference(session, &ppd, 0) != 0) return {};
    return PagewiseText(PDECustomGetPPDDefaultItem(ppd, ppdKey));
}

void clearNameTable(_PagewisePluginContextBlock* context) {
    for (_ListMainTable& row : context->mainDialogListNameTable) row = _ListMainTable();
}

void fillNameTable(_PagewisePluginContextBlock* context, const std::vector<UsableList>& lists) {
    clearNameTable(context);
    size_t n = std::min<size_t>(lists.size(), kPagewiseMaxLists);
    for (size_t i = 0; i < n && i < context->mainDialogListNameTable.size(); ++i) {
        _ListMainTable& row = context->mainDialogListNameTable[i];
        row.listName = lists[i].name;
        row.rowsCut = lists[i].cut ? 1 : 0;
        row.storedRows = lists[i].whole;
        row.punchOption = optionOrDefault(lists[i].entry, kPunchOfDlgKey, "PP-PunchOption", context->ZRSession);
        row.stapleOption = optionOrDefault(lists[i].entry, kStapleOfDlgKey, "PP-StapleOption", context->ZRSession);
    }
}

cf::Value arrayOf(PMPrintSettings settings) {
    cf::Value array;
    if (!ZRDictionaryGetValueIfPresent(settings, kArrayKey, &array) || !array.is(cf::Type::Array)) return {};
    return array;
}

cf::MutableArray entriesOf(const std::vector<UsableList>& lists) {
    cf::MutableArray out;
    for (const UsableList& l : lists) out.append(l.entry);
    return out;
}

// Body first, then the ranges by their first page, End last.
void sortByStartPage(ListRows* rows) {
    size_t k = rows->size();
    for (size_t i = 0; i + 1 < k; ++i)
        for (size_t j = i + 1; j < k; ++j)
            if ((*rows)[i].startPage > (*rows)[j].startPage) std::swap((*rows)[i], (*rows)[j]);
}

void clearRow(_ListDetailTable* row) {
    std::array<int32_t, kPagewiseConstraintSlots> keep = row->constraintIndex;
    *row = _ListDetailTable();
    row->constraintIndex = keep;
}

// The dictionary of the current list from its rows.
cf::Value listDictionary(const _PagewisePluginContextBlock* context, const std::string& name,
                         const _ListMainTable* nameRow) {
    cf::MutableDictionary list;
    list.set(kNameKey, cf::Value::string(name));
    std::string punch = nameRow && !nameRow->punchOption.empty() ? nameRow->punchOption : context->listEditPunchOptionKey;
    std::string staple =
        nameRow && !nameRow->stapleOption.empty() ? nameRow->stapleOption : context->listEditStapleOptionKey;
    if (!punch.empty()) list.set(kPunchOfDlgKey, cf::Value::string(punch));
    if (!staple.empty()) list.set(kStapleOfDlgKey, cf::Value::string(staple));

    cf::MutableArray pages;
    std::vector<cf::MutableArray> aliases(std::size(kRowFields)), values(std::size(kRowFields));
    const ListRows* rows = const_cast<_PagewisePluginContextBlock*>(context)->currentRows();
    size_t limit = static_cast<size_t>(context->maxDetailCount) + 2;
    for (size_t r = 0; rows && r < rows->size() && r < limit && (*rows)[r].valid; ++r) {
        const _ListDetailTable& row = (*rows)[r];
        pages.append(cf::Value::string(row.pageText));
        for (size_t f = 0; f < std::size(kRowFields); ++f) {
            aliases[f].append(cf::Value::string(row.*kRowFields[f].alias));
            values[f].append(cf::Value::string(row.*kRowFields[f].value));
        }
    }
    list.set(kPageNumberKey, pages.build());
    for (size_t f = 0; f < std::size(kRowFields); ++f) {
        list.set(kRowFields[f].aliasKey, aliases[f].build());
        list.set(kRowFields[f].valueKey, values[f].build());
    }
    return list.build();
}

}  // namespace

int64_t _GetMaxArrayCount(const cf::Value& list) {
    int64_t most = 0;
    auto consider = [&](const char* key) {
        cf::Value a = CFDictionaryGetValueWithType(list, key, kZRTypeArray);
        if (!a.isNull()) most = std::max<int64_t>(most, static_cast<int64_t>(a.count()));
    };
    consider(kPageNumberKey);
    for (const RowField& f : kRowFields) {
        consider(f.aliasKey);
        consider(f.valueKey);
    }
    return most;
}

bool PagewiseLoadStoredList(_PagewisePluginContextBlock* context, const cf::Value& list, ListRows* rows,
                            int64_t* count, bool* cut, ListRows* whole) {
    if (!list.is(cf::Type::Dictionary) || !rows) return false;
    int64_t n = _GetMaxArrayCount(list);
    if (n < 2) return false;
    ZRSession session = context->ZRSession;

    ListRows loaded(static_cast<size_t>(n));
    std::string bodyText = PagewiseLocalized(session, "ListEdit1M_Body1");
    std::string endText = PagewiseLocalized(session, "ListEdit1M_BodyEnd");
    for (int64_t i = 0; i < n; ++i) {
        std::string page = storedElement(list, kPageNumberKey, n, i);
        if (page.empty()) {
            if (i == 0) page = bodyText;
            else if (i == n - 1) page = endText;
            else return false;
        }
        _ListDetailTable& row = loaded[static_cast<size_t>(i)];
        row.pageText = page;
        row.startPage = i == 0 ? kStartPageBody : i == n - 1 ? kStartPageEnd : 0;
        row.valid = 1;
    }

    PPDReference ppd;
    bool havePPD = GetPPDReference(session, &ppd, 0) == 0;
    for (const RowField& field : kRowFields) {
        FieldDefaults d = defaultsOf(field, session, ppd, havePPD);
        if (!d.usable) continue;  // the field stays empty in every row
        for (int64_t i = 0; i < n; ++i) {
            bool fixed = i == 0 || i == n - 1;
            _ListDetailTable& row = loaded[static_cast<size_t>(i)];
            std::string alias = storedElement(list, field.aliasKey, n, i);
            std::string value = storedElement(list, field.valueKey, n, i);
            row.*field.alias = !alias.empty() ? alias : fixed ? d.jobAlias : d.rangeAlias;
            row.*field.value = !value.empty() ? value : fixed ? d.jobValue : d.rangeValue;
        }
    }

    // The range rows in stored order, each checked as the editor checks a row
    // it leaves; the filter never gets a row without its pages. A list with
    // more rows than entries can be numbered never prints whole: one past that tells.
    ListRows kept{loaded.front()};
    for (int64_t i = 1; i + 1 < n && kept.size() <= static_cast<size_t>(kPagewiseMaxEntries) + 1; ++i) {
        _ListDetailTable row = loaded[static_cast<size_t>(i)];
        int32_t error = 0;
        PageNumListRef pages = PagewiseParsePages(row.pageText, &kPagewisePageRule, session, &error, nullptr);
        if (!pages) continue;
        std::string normalised = PagewiseText(PageNumListCreatePackagedString(pages.get()));
        kept.push_back(row);
        if (PagewiseCheckRowOverlap(kept, static_cast<int64_t>(kept.size()) - 1, normalised, &kPagewisePageRule, session,
                                    nullptr) != 0) {
            kept.pop_back();
            continue;
        }
        kept.back().pageText = normalised;
        kept.back().startPage = MyBrowserGetStartPage(cf::Value::string(normalised), session);
    }
    // The rows shown are the first MaxValue of them; a longer list also keeps all of them, for printing.
    bool more = kept.size() - 1 > context->maxDetailCount;
    if (whole) whole->clear();
    if (more && whole) {
        *whole = kept;
        whole->push_back(loaded.back());
        sortByStartPage(whole);
    }
    kept.resize(std::min<size_t>(kept.size(), static_cast<size_t>(context->maxDetailCount) + 1));
    kept.push_back(loaded.back());
    sortByStartPage(&kept);
    size_t k = kept.size();
    kept.resize(static_cast<size_t>(context->maxDetailCount) + 3);
    *rows = std::move(kept);
    if (count) *count = static_cast<int64_t>(k);
    if (cut) *cut = more;
    return true;
}

std::vector<UsableList> UsableLists(_PagewisePluginContextBlock* context, const cf::Value& array) {
    std::vector<UsableList> lists;
    for (size_t i = 0; i < array.count(); ++i) {
        UsableList l;
        cf::Value entry = array.at(i);
        if (!PagewiseLoadStoredList(context, entry, &l.rows, &l.count, &l.cut, &l.whole)) continue;
        l.name = PagewiseText(CFDictionaryGetValueWithType(entry, kNameKey, kZRTypeString));
        if (l.name.empty() || nameTaken(lists, l.name)) {
            int64_t number = static_cast<int64_t>(i) + 1;
            do l.name = defaultName(context->ZRSession, number++, true);
            while (nameTaken(lists, l.name));
            cf::MutableDictionary named(entry);
            named.set(kNameKey, cf::Value::string(l.name));
            entry = named.build();
        }
        l.entry = entry;
        lists.push_back(std::move(l));
    }
    return lists;
}

int MyMainBrowserLoadDataArgument(cf::Value* selectedName, _PagewisePluginContextBlock* context,
                                  PMPrintSettings userSettings) {
    if (!context) return 0;
    clearNameTable(context);
    if (!userSettings) return 0;
    cf::Value selected;
    if (selectedName && ZRDictionaryGetValueIfPresent(userSettings, kSelectKey, &selected)) *selectedName = selected;
    std::vector<UsableList> lists = UsableLists(context, arrayOf(userSettings));
    fillNameTable(context, lists);
    return static_cast<int>(std::min<size_t>(lists.size(), kPagewiseMaxLists));
}

void MyListEditBrowserLoadDataAllArgument(_PagewisePluginContextBlock* context, PMPrintSettings userSettings) {
    if (!context || !userSettings) return;
    std::vector<UsableList> lists = UsableLists(context, arrayOf(userSettings));
    fillNameTable(context, lists);
    for (size_t i = 0; i < kPagewiseListTables; ++i) {
        ListRows& rows = context->listEditDialogDetailListTable[i];
        if (i < lists.size() && i < kPagewiseMaxLists) {
            rows = std::move(lists[i].rows);
            context->listEditDialogDetailListCount[i] = lists[i].count;
        } else {
            rows.assign(static_cast<size_t>(context->maxDetailCount) + 3, _ListDetailTable());
            context->listEditDialogDetailListCount[i] = 0;
        }
    }
}

int64_t MyListEditBrowserLoadDataArgument(_PagewisePluginContextBlock* context) {
    ListRows* rows = context ? context->currentRows() : nullptr;
    if (!rows) return 0;
    ZRSession session = context->ZRSession;
    // The session's own file: the product and queue of this dialog, under the session's folders.
    ZRSettingsOwner file = CreateUserPlistZRDictionaryArgument(session);
    for (_ListDetailTable& row : *rows) clearRow(&row);
    *context->currentCount() = 0;
    std::vector<UsableList> lists = UsableLists(context, arrayOf(file.get()));
    size_t index = static_cast<size_t>(context->listEditDialogListIndex);
    if (index >= lists.size()) return 0;
    *rows = std::move(lists[index].rows);
    *context->currentCount() = lists[index].count;
    return lists[index].count;
}

int _ListEditSaveDataPropertyList(_PagewisePluginContextBlock* context, PDEControlTableRef table,
                                  PMPrintSettings settings) {
    if (!context || !settings || !context->currentRows()) return 0;
    ZRSession session = context->ZRSession;
    std::string name = context->listEditDialogListName;
    if (PDEControlDataRef field = PDEControlDataGetByID(table, kListNameFieldID)) {
        std::string typed = PagewiseText(PDEControlDataGetPPDValueString(session, field, 0));
        if (!typed.empty()) name = typed;
    }
    context->listEditDialogListName = name;

    std::vector<UsableList> lists = UsableLists(context, arrayOf(settings));
    cf::MutableArray array = entriesOf(lists);
    size_t index = static_cast<size_t>(std::max<int64_t>(context->listEditDialogListIndex, 0));
    const _ListMainTable* nameRow =
        index < context->mainDialogListNameTable.size() ? &context->mainDialogListNameTable[index] : nullptr;
    cf::Value list = listDictionary(context, name, nameRow);
    // An edit replaces the list at its own index; a list the file no longer has is added, never written over another.
    if (context->listEditDialogListEdit && index < array.count()) array.set(index, list);
    else array.insert(std::min(index, array.count()), list);
    ZRDictionarySetValue(settings, kArrayKey, array.build());

    fillNameTable(context, UsableLists(context, array.build()));
    return 0;
}

// The user's settings and their usable lists; false when the file cannot be
// read (a broken file is then never written) or holds no PP-Array.
bool openStoredLists(_PagewisePluginContextBlock* context, ZRSettingsOwner* settings, std::vector<UsableList>* lists) {
    if (!context) return false;
    *settings = CreateUserPlistZRDictionaryArgument(context->ZRSession);
    if (!*settings) return false;
    cf::Value stored = arrayOf(settings->get());
    if (stored.isNull()) return false;
    *lists = UsableLists(context, stored);
    return true;
}

int MyBrowserSaveSortedList(_PagewisePluginContextBlock* context) {
    ZRSettingsOwner settings;
    std::vector<UsableList> lists;
    pde::SettingsFileLock lock(context ? context->ZRSession : nullptr);  // read, change and replace as one step
    if (!openStoredLists(context, &settings, &lists)) return 1;
    std::vector<bool> taken(lists.size(), false);
    cf::MutableArray sorted;
    for (int32_t i = 0; i < PagewiseListCount(context); ++i) {
        const std::string& name = context->mainDialogListNameTable[static_cast<size_t>(i)].listName;
        for (size_t k = 0; k < lists.size(); ++k) {
            if (taken[k] || !PagewiseEqualNoCase(lists[k].name, name)) continue;
            taken[k] = true;
            sorted.append(lists[k].entry);
            break;
        }
    }
    if (sorted.count() == 0) return 0;
    for (size_t k = 0; k < lists.size(); ++k)
        if (!taken[k]) sorted.append(lists[k].entry);  // lists beyond the tenth keep their place after
    settings->set(kArrayKey, sorted.build());
    WriteUserPlistZRDictionaryArgument(context->ZRSession, settings.get());
    return 0;
}

cf::Value PagewiseMainGetNewListNameArgument(_PagewisePluginContextBlock* context) {
    if (!context) return {};
    int32_t used = PagewiseListCount(context);
    for (int n = 1; n <= kPagewiseMaxLists; ++n) {
        std::string candidate = defaultName(context->ZRSession, n, false);
        bool free = true;
        for (int32_t i = 0; i < used; ++i)
            if (context->mainDialogListNameTable[static_cast<size_t>(i)].listName == candidate) free = false;
        if (free) return cf::Value::string(candidate);
    }
    return {};
}

int PagewiseMainDeleteListArgument(const cf::Value& listName, _PagewisePluginContextBlock* context) {
    ZRSettingsOwner settings;
    std::vector<UsableList> lists;
    pde::SettingsFileLock lock(context ? context->ZRSession : nullptr);  // read, change and replace as one step
    if (!openStoredLists(context, &settings, &lists)) return 1;
    std::string name = PagewiseText(listName);
    // The list at the index the pane names; by name only when that one is another list.
    size_t index = static_cast<size_t>(std::max<int64_t>(context->listEditDialogListIndex, 0));
    if (index >= lists.size() || lists[index].name != name) {
        index = lists.size();
        for (size_t k = 0; k < lists.size(); ++k)
            if (lists[k].name == name) {
                index = k;
                break;
            }
    }
    if (index < lists.size()) lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(index));
    fillNameTable(context, lists);
    settings->set(kArrayKey, entriesOf(lists).build());
    WriteUserPlistZRDictionaryArgument(context->ZRSession, settings.get());
    return 0;
}

void DeleteListDetailTableArgument(int32_t, int64_t index, _PagewisePluginContextBlock* context) {
    if (!context || index < 0 || index >= kPagewiseListTables) return;
    context->listEditDialogListIndex = index;
    MyBrowserTableClearArgument(context);
    for (int64_t k = index; k + 1 < kPagewiseListTables; ++k) {
        std::swap(context->listEditDialogDetailListTable[static_cast<size_t>(k)],
                  context->listEditDialogDetailListTable[static_cast<size_t>(k + 1)]);
        std::swap(context->listEditDialogDetailListCount[static_cast<size_t>(k)],
                  context->listEditDialogDetailListCount[static_cast<size_t>(k + 1)]);
    }
    context->listEditDialogDetailListCount[kPagewiseListTables - 1] = 0;
}

void MyBrowserClearRowsArgument(_PagewisePluginContextBlock* context, int32_t row) {
    ListRows* rows = context && context->listEditDialogListIndex < kPagewiseMaxLists ? context->currentRows() : nullptr;
    if (!rows || row < 0 || static_cast<size_t>(row) >= rows->size()) return;
    clearRow(&(*rows)[static_cast<size_t>(row)]);
}

void MyBrowserTableClearArgument(_PagewisePluginContextBlock* context) {
    if (!context) return;
    for (int32_t r = 0; r <= static_cast<int32_t>(context->maxDetailCount) + 1; ++r) MyBrowserClearRowsArgument(context, r);
}

int PagewiseMainReLoadDataArgument(_PagewisePluginContextBlock* context, int64_t selectedRow) {
    if (!context || selectedRow < 0 || selectedRow >= kPagewiseMaxLists) return 0;
    context->listEditDialogListIndex = selectedRow;
    return static_cast<int>(MyListEditBrowserLoadDataArgument(context));
}

int32_t PagewiseListCount(const _PagewisePluginContextBlock* context) {
    int32_t n = 0;
    while (context && n < kPagewiseMaxLists && static_cast<size_t>(n) < context->mainDialogListNameTable.size() &&
           !context->mainDialogListNameTable[static_cast<size_t>(n)].listName.empty())
        ++n;
    return n;
}

int ListEditSaveData(_PagewisePluginContextBlock* context, PDEControlTableRef table, PMPrintSettings settings,
                     int32_t container) {
    if (container == 2 && table) _ListEditSaveDataPropertyList(context, table, settings);
    else if (container == 1) _ListEditSaveDataJobTicket(context, table, settings);
    return 0;
}
