// The numbered job options of the current list: PP-Enable_01 and its
// siblings, one entry per cover and per range row, for the filter's
// per-page PJL rules.
#pragma once

#include <functional>

#include "pagewise/PagewiseContext.h"

// The paper of one tray, as the writer reads the framework's tray record.
struct PagewiseTray {
    bool enable = false;
    std::string inputSlotKey, mediaTypeKey, mediaColorKey, prepunchedKey, mediaWeightKey;
};
struct PagewiseTrays {
    std::vector<PagewiseTray> trays;
    PagewiseTray current;  // the job's tray
};
// The trays of the detail view's record; none without one.
PagewiseTrays PagewiseTraysOf(const TrayViewInfo* record);
// Refreshes the detail view's tray record from the job (nothing without one).
void PagewiseRefreshTrayRecord(_PagewisePluginContextBlock* context);

// A job-ticket value by key; null when the job has none.
using PagewiseTicket = std::function<cf::Value(const std::string&)>;
// The session's job ticket as a PagewiseTicket.
PagewiseTicket PagewiseSessionTicket(ZRSession session);

struct PagewiseWriterInput {
    uint16_t maxDetailCount = kPagewiseDefaultMaxDetail;
    bool enabled = false;
    const ListRows* rows = nullptr;
    const PagewiseTrays* trays = nullptr;
    cf::Value pjlArgument;          // "PjlArgument" of the custom-info section
    bool stapleOptionEnable = false;  // "ListEdit"/"PP-StapleOption"/"Enable"
    // The list's own punch and staple options; empty: the job's PP-PunchOption and PP-StapleOption.
    std::string listPunchOption, listStapleOption;
    PagewiseTicket ticket;
};

// Whether key is a numbered key of the writer's entries (PP-Enable_01, PP-PageNumber_12, ...).
bool PagewiseIsEntryKey(const std::string& key);

// Entry numbers have two digits: 01 to 99.
constexpr int kPagewiseMaxEntries = 99;
// The entries a list prints with: one per cover the job has, one per range row.
int PagewiseEntriesNeeded(const ListRows& rows, const PagewiseTicket& ticket);
// How many entries, from 01 on, the filter's customisation file (entry) turns
// into PJL; -1 when it has no per-page rules at all.
int PagewiseFilterEntryCount(const cf::Value& entry);

// Writes the entries; the numbered keys of an earlier write go first.
void PagewiseWriteJobOptions(const PagewiseWriterInput& input, PMPrintSettings settings);
// The writer over the context block and the session's job ticket; 0.
int _ListEditSaveDataJobTicket(_PagewisePluginContextBlock* context, PDEControlTableRef table,
                               PMPrintSettings settings);

// Stores the hexadecimal form of text under key.
void _ZRDictionarySetValueBugFix(PMPrintSettings settings, const std::string& key, const std::string& text);
void _CFDictionarySetValueBugFix(cf::MutableDictionary* dictionary, const std::string& key, const std::string& text);
