/*
 * Writes the current list and the job's covers into the print settings as numbered entries, keys
 * such as PP-Enable_01, and works out how many entries a list needs and a filter accepts. Saving
 * collects the context, the custom-info tables and the trays into one input record for the writer.
 * The writer first removes the entries of an earlier write, then marks the whole number range
 * disabled, and finally fills in the covers followed by the range rows. This order matters,
 * because later steps overwrite the disabled marks. Words are translated through fixed tables here
 * or through the PjlArgument tables, with NOSET where no translation exists.
 */
#include "pagewise/JobOptionWriter.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/CFUtilities.h"
#include "common/TextUtil.h"
#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

namespace {

constexpr const char* kNoSet = "NOSET";
// The filter's own Pagewise group, used when its customisation file names no groups.
constexpr int kFilterBuiltInEntries = 30;

// A word and what it writes.
struct Word {
    const char* from;
    const char* to;
};

// The cover kinds of the PPD ("BlankPrinter", ...) are the words the job carries.
constexpr Word kCoverPrintTypes[] = {{"Blank", "BLANK"},          {"Printed", "PRINT"},
                                     {"BlankPrinter", "BLANK"},   {"PrintedSingle", "PRINT"},
                                     {"PrintedDouble", "PRINT"}};
// Single and Double both become PRINT, since the number of sides is carried by PP-Duplex, through
// kRangeDuplexes.
constexpr Word kRangePrintTypes[] = {{"Blank", "BLANK"}, {"Same", "PRINT"}, {"Single", "PRINT"}, {"Double", "PRINT"}};
// The PPD binds on an edge: the long edge of a portrait page is its left, the short edge its top.
constexpr Word kBindings[] = {{"TopBinding", "TOP"},  {"LeftBinding", "LEFT"}, {"RightBinding", "RIGHT"},
                              {"LongEdge", "LEFT"},   {"ShortEdge", "TOP"}};

// Every key of an entry; each is written with the entry's suffix.
constexpr const char* kEntryKeys[] = {
    "PP-Enable",     "PP-PrintType",     "PP-Binding",      "PP-Duplex",         "PP-InputSlot",    "PP-MediaType",
    "PP-MediaWeight", "PP-MediaColor",   "PP-MediaPrePunched", "PP-Media2ndSide", "PP-StapleSet",   "PP-PunchSet",
    "PP-TextOnTab",  "PP-TabPosition",   "PP-MediaTabType", "PP-FinishStapling", "PP-PageNumber"};
// For the job's own ZRDuplex setting; a range row that states its sides uses the next table.
constexpr Word kDuplexes[] = {{"Single", "OFF"}, {"Double", "ON"}};
constexpr Word kRangeDuplexes[] = {{"Blank", "OFF"}, {"Single", "OFF"}, {"Double", "ON"}};

// Matching is exact, including case, and null means the word is unknown, which wordOr turns into
// NOSET.
template <size_t N>
const char* wordOf(const Word (&table)[N], const std::string& word) {
    for (const Word& w : table)
        if (word == w.from) return w.to;
    return nullptr;
}

template <size_t N>
std::string wordOr(const Word (&table)[N], const std::string& word) {
    const char* to = wordOf(table, word);
    return to ? to : kNoSet;
}

bool isPaperPrintType(const std::string& p) { return p == "Blank" || p == "Single" || p == "Double" || p == "Same"; }

bool isRangeRow(const _ListDetailTable& row) {
    return row.valid && row.startPage != kStartPageBody && row.startPage != kStartPageEnd;
}

// Only the exact text "True" switches a cover on; a missing ticket function or value counts as
// off.
bool coverOn(const PagewiseTicket& ticket, const char* key) { return ticket && PagewiseText(ticket(key)) == "True"; }

class EntryWriter {
public:
    // The input is kept by reference, so it and the trays it points to must outlive the writer.
    EntryWriter(const PagewiseWriterInput& in, PMPrintSettings settings) : in_(in), settings_(settings) {}

    void disableAll(int n) {
        for (int i = 1; i <= n; ++i) put(i, "PP-Enable", "false");
    }
    void cover(int entry, const char* pageKey, const char* optionKey, const char* trayKey, const char* pageText);
    void range(int entry, const _ListDetailTable& row);

private:
    // An input without a ticket function behaves like a job that has no settings.
    std::string ticket(const char* key) const { return in_.ticket ? PagewiseText(in_.ticket(key)) : std::string(); }
    // k through table t of PjlArgument; empty when the table, the keyword or k is missing.
    std::string through(const std::string& k, const char* table) const {
        if (k.empty()) return {};
        return PagewiseText(CFDictionaryGetValueWithType(CFDictionaryGetValueWithType(in_.pjlArgument, table, kZRTypeDictionary),
                                                 k.c_str(), kZRTypeString));
    }
    std::string throughOr(const std::string& k, const char* table) const {
        std::string v = through(k, table);
        return v.empty() ? kNoSet : v;
    }
    void put(int entry, const char* key, const std::string& value) {
        ZRDictionarySetValue(settings_, name(entry, key), cf::Value::string(value));
    }
    static std::string name(int entry, const char* key) {
        char suffix[16];
        // Entry 3 gives "_03". Two digits are a minimum, not a limit, so callers have to keep the
        // number at 99 or below.
        snprintf(suffix, sizeof suffix, "_%02d", entry);
        return std::string(key) + suffix;
    }
    // The first tray with the key wins. The pointer refers into the input's trays and is not
    // owned.
    const PagewiseTray* trayNamed(const std::string& slot) const {
        if (!in_.trays) return nullptr;
        for (const PagewiseTray& t : in_.trays->trays)
            if (t.inputSlotKey == slot) return &t;
        return nullptr;
    }
    void media(int entry, const PagewiseTray* tray, const char* secondSideFallback);
    std::string listOption(const std::string& own, const char* ticketKey) const {
        return PagewiseListOption(own, ticketKey, [this](const std::string& key) { return ticket(key.c_str()); });
    }
    std::string stapleOnRule() const;
    std::string rangeStaple(const std::string& p, const std::string& v) const;
    std::string rangePunch(const std::string& v) const;

    const PagewiseWriterInput& in_;
    PMPrintSettings settings_;
};

// Each property takes the first non-empty of the tray's value, the fallback through the same
// tables, and NOSET. Without a tray, type, weight and colour therefore come out as those of Plain
// paper.
void EntryWriter::media(int entry, const PagewiseTray* tray, const char* secondSideFallback) {
    auto firstOf = [&](std::initializer_list<std::string> tries) {
        for (const std::string& v : tries)
            if (!v.empty()) return v;
        return std::string(kNoSet);
    };
    std::string type, weight, color, punched, second;
    if (tray) {
        type = through(tray->mediaTypeKey, "MediaType");
        // The media type stands in only when the tray has no weight key. A weight key the table
        // does not know skips that step and ends at the Plain weight; the colour works the same
        // way.
        weight = !tray->mediaWeightKey.empty() ? through(tray->mediaWeightKey, "MediaWeight")
                                                : through(tray->mediaTypeKey, "MediaTypeToWeightConv");
        color = !tray->mediaColorKey.empty() ? through(tray->mediaColorKey, "MediaColor")
                                              : through(tray->mediaTypeKey, "MediaTypeToColorConv");
        // A tray that says nothing about punching is treated as not prepunched.
        punched = through(!tray->prepunchedKey.empty() ? tray->prepunchedKey : std::string("False"), "MediaPrePunch");
        second = through(tray->mediaTypeKey, "MediaTypeTo2ndSideConv");
    }
    put(entry, "PP-MediaType", firstOf({type, through("Plain", "MediaType")}));
    put(entry, "PP-MediaWeight", firstOf({weight, through("Plain", "MediaTypeToWeightConv")}));
    put(entry, "PP-MediaColor", firstOf({color, through("Plain", "MediaTypeToColorConv")}));
    put(entry, "PP-MediaPrePunched", firstOf({punched, through("False", "MediaPrePunch")}));
    // The caller chooses this last key: covers pass "False" and range rows pass "Plain".
    put(entry, "PP-Media2ndSide", firstOf({second, through(secondSideFallback, "MediaTypeTo2ndSideConv")}));
}

void EntryWriter::cover(int entry, const char*, const char* optionKey, const char* trayKey, const char* pageText) {
    put(entry, "PP-Enable", "true");
    std::string option = ticket(optionKey);
    // A cover without an option gets no PP-PrintType key at all; an option the table does not know
    // is written as NOSET.
    if (!option.empty()) put(entry, "PP-PrintType", wordOr(kCoverPrintTypes, option));
    put(entry, "PP-Binding", wordOr(kBindings, ticket("Binding")));
    put(entry, "PP-Duplex", wordOr(kDuplexes, ticket("ZRDuplex")));
    std::string tray = ticket(trayKey);
    // Without a tray setting neither the slot nor the media keys are written for the cover.
    if (!tray.empty()) {
        put(entry, "PP-InputSlot", throughOr(tray, "InputSlot"));
        media(entry, trayNamed(tray), "False");
    }
    // Covers take the job's staple and punch settings directly; the list's own options do not
    // apply to them.
    put(entry, "PP-StapleSet", throughOr(ticket("StapleOption"), "StapleOption"));
    put(entry, "PP-PunchSet", throughOr(ticket("PunchOption"), "PunchOption"));
    put(entry, "PP-TextOnTab", kNoSet);
    put(entry, "PP-TabPosition", kNoSet);
    put(entry, "PP-MediaTabType", "NONE");
    put(entry, "PP-FinishStapling", "CONT");
    _ZRDictionarySetValueBugFix(settings_, name(entry, "PP-PageNumber"), pageText);
}

// With the job's StapleSet at "False" the list's option decides, or the job's PP-StapleOption if
// the list has none. At "True" the job's StapleOption is used, and anything else gives NOSET.
std::string EntryWriter::stapleOnRule() const {
    std::string set = ticket("StapleSet");
    std::string option = set == "False"  ? listOption(in_.listStapleOption, kPagewiseStapleOptionKey)
                         : set == "True" ? ticket("StapleOption")
                                         : "";
    return throughOr(option, "StapleOption");
}

std::string EntryWriter::rangeStaple(const std::string& p, const std::string& v) const {
    auto onRule = [&] { return stapleOnRule(); };
    auto offRule = [&] { return throughOr("Off", "Staple"); };
    auto sameRule = [&] { return throughOr(ticket("StapleOption"), "StapleOption"); };
    bool e = in_.stapleOptionEnable;
    // For blank sheets the ticket's PP-StapleSet decides and the row's own value v matters only
    // when that setting is neither empty, On nor Off.
    if (p == "Blank" && e) {
        std::string set = ticket("PP-StapleSet");
        if (set.empty()) return kNoSet;
        if (set == "On") return onRule();
        if (set == "Off") return offRule();
        return v == "Same" ? sameRule() : std::string();  // empty: no key for the entry
    }
    if ((p == "Single" || p == "Double" || p == "Same") && e) {
        if (v == "On") return onRule();
        if (v == "Off") return offRule();
        if (v == "Same") return sameRule();
        return kNoSet;
    }
    // Reached for a known print type when the staple option is not enabled: the row's value is
    // then itself the keyword for the StapleOption table.
    if (isPaperPrintType(p)) return v == "Same" ? sameRule() : throughOr(v, "StapleOption");
    return kNoSet;
}

// Mirrors the staple rules but has no case that leaves the key out: the result is a translated
// word or NOSET, so the caller can write it unchecked.
std::string EntryWriter::rangePunch(const std::string& v) const {
    if (v == "Same") return throughOr(ticket("PunchOption"), "PunchOption");
    if (v == "On") {
        std::string set = ticket("PunchSet");
        std::string option = set == "False"  ? listOption(in_.listPunchOption, kPagewisePunchOptionKey)
                             : set == "True" ? ticket("PunchOption")
                                             : "";
        return throughOr(option, "PunchOption");
    }
    if (v == "Off") return throughOr("Off", "Punch");
    return kNoSet;
}

void EntryWriter::range(int entry, const _ListDetailTable& row) {
    const std::string& p = row.printTypeValue;
    const std::string& s = row.paperSourceValue;
    // A row in conflict is still written in full but disabled, so it keeps its number and the rows
    // after it keep theirs.
    put(entry, "PP-Enable", row.conflict ? "false" : "true");
    if (!p.empty()) put(entry, "PP-PrintType", wordOr(kRangePrintTypes, p));
    put(entry, "PP-Binding", wordOr(kBindings, ticket("Binding")));
    // "Same" follows the job's duplex setting, while the other print types fix it themselves:
    // Double gives ON, Blank and Single give OFF.
    if (!p.empty()) put(entry, "PP-Duplex", p == "Same" ? wordOr(kDuplexes, ticket("ZRDuplex")) : wordOr(kRangeDuplexes, p));
    if (!s.empty()) {
        std::string slot = through(s, "InputSlot");
        // "Same" is tried as a table entry of its own first; only when the table has none is the
        // job's input slot translated instead.
        if (slot.empty() && s == "Same") slot = through(ticket("ZRInputSlot"), "InputSlot");
        put(entry, "PP-InputSlot", slot.empty() ? kNoSet : slot);
    }
    if (!p.empty() && !s.empty()) {
        const PagewiseTray* tray = nullptr;
        // With an unknown print type the tray stays null and the entry gets the fallback media.
        if (isPaperPrintType(p)) {
            tray = trayNamed(s);
            // "Same" matches no tray by name unless one has that key, so the tray currently in use
            // supplies the media.
            if (!tray && s == "Same" && in_.trays) tray = &in_.trays->current;
        }
        media(entry, tray, "Plain");
    }
    if (!p.empty() && !row.stapleValue.empty()) {
        std::string staple = rangeStaple(p, row.stapleValue);
        // Empty means that no staple key belongs in this entry, which is not the same as writing
        // NOSET.
        if (!staple.empty()) put(entry, "PP-StapleSet", staple);
    }
    if (!row.holePunchValue.empty()) put(entry, "PP-PunchSet", rangePunch(row.holePunchValue));
    put(entry, "PP-MediaTabType", "NONE");
    if (!row.finishStaplingValue.empty()) put(entry, "PP-FinishStapling", throughOr(row.finishStaplingValue, "FinishStapling"));
    _ZRDictionarySetValueBugFix(settings_, name(entry, "PP-PageNumber"), row.pageText);
}

std::string ticketValue(ZRSession session, const std::string& key) {
    cf::Value v;
    return PDECustomGetJobTicketPPDDict(session, key, &v) == 0 ? PagewiseText(v) : std::string();
}

}  // namespace

// Accepts a known key followed by an underscore and at least two digits: "PP-Enable_01" passes,
// while "PP-Enable_1" and "PP-Enable_0x" do not. Removal of old entries depends on this test, so a
// new key must be added to kEntryKeys or its old values stay in the settings.
bool PagewiseIsEntryKey(const std::string& key) {
    size_t underscore = key.rfind('_');
    if (underscore == std::string::npos || key.size() - underscore < 3) return false;
    if (key.find_first_not_of("0123456789", underscore + 1) != std::string::npos) return false;
    std::string_view base(key.data(), underscore);
    for (const char* k : kEntryKeys)
        if (base == k) return true;
    return false;
}

PagewiseTicket PagewiseSessionTicket(ZRSession session) {
    // The session is captured by value, so the function can be used after this call returns, as
    // long as the session itself exists.
    return [session](const std::string& key) {
        std::string v = ticketValue(session, key);
        return v.empty() ? cf::Value() : cf::Value::string(v);
    };
}

void _ZRDictionarySetValueBugFix(PMPrintSettings settings, const std::string& key, const std::string& value) {
    // Encoding takes two characters per byte plus one for a terminator, which is cut off again
    // below. "1-5" has 3 bytes, so the buffer holds 7 characters and 6 are stored.
    std::string hex(value.size() * 2 + 1, '\0');
    ZRCStringEncode(value.data(), hex.data(), static_cast<long>(value.size()));
    hex.resize(value.size() * 2);
    ZRDictionarySetValue(settings, key, cf::Value::string(hex));
}

void _CFDictionarySetValueBugFix(cf::MutableDictionary* dictionary, const std::string& key, const std::string& value) {
    if (dictionary) _ZRDictionarySetValueBugFix(dictionary, key, value);
}

void PagewiseWriteJobOptions(const PagewiseWriterInput& in, PMPrintSettings settings) {
    if (!settings) return;
    // Only this write's entries go to the filter: a row deleted or a list turned off leaves no keys behind.
    std::vector<std::string> earlier;
    // The keys are collected first and removed afterwards, because removing entries while walking
    // them could invalidate the iteration.
    for (const auto& entry : settings->entries())
        if (PagewiseIsEntryKey(entry.first)) earlier.push_back(entry.first);
    for (const std::string& key : earlier) ZRDictionaryRemoveValue(settings, key);
    EntryWriter w(in, settings);
    // Two more than the range rows, for the front and back cover: the default of 30 gives 32, and
    // the limit of 97 gives 99, the last number with two digits.
    int n = static_cast<int>(in.maxDetailCount) + 2;
    w.disableAll(n);
    // Without trays the entries are still written, with the fallback media.
    if (!in.enabled || !in.rows) return;

    int covers = 0;
    // Covers are numbered in the order they are found, so a back cover without a front cover
    // becomes entry 1.
    if (coverOn(in.ticket, "FrontCoverPage")) w.cover(++covers, "FrontCoverPage", "FrontCoverOption", "FrontCoverTray", "F");
    if (coverOn(in.ticket, "BackCoverPage")) w.cover(++covers, "BackCoverPage", "BackCoverOption", "BackCoverTray", "B");
    // A list stored whole may hold more rows than MaxValue: its entries still take two digits at most.
    for (int r = 0; static_cast<size_t>(r) < in.rows->size() && covers + r <= kPagewiseMaxEntries; ++r) {
        const _ListDetailTable& row = (*in.rows)[static_cast<size_t>(r)];
        if (!isRangeRow(row)) continue;
        // The number follows the row's position, with the Body row at index 0: with two covers,
        // row 1 becomes entry 3. A skipped row in between leaves its number disabled and is not
        // closed up.
        w.range(covers + r, row);
    }
}

int PagewiseEntriesNeeded(const ListRows& rows, const PagewiseTicket& ticket) {
    int covers = (coverOn(ticket, "FrontCoverPage") ? 1 : 0) + (coverOn(ticket, "BackCoverPage") ? 1 : 0);
    // Rows in conflict count too, since they also take an entry. 30 range rows and both covers
    // need 32.
    return covers + static_cast<int>(std::count_if(rows.begin(), rows.end(), isRangeRow));
}

int PagewiseFilterEntryCount(const cf::Value& entry) {
    cf::Value groups = CFDictionaryGetValueWithType(entry, "PDL_Compornents", kZRTypeDictionary);
    // -1 says the filter file has no groups at all, which differs from 0, where groups exist but
    // no entry is usable.
    if (groups.isNull()) return -1;
    cf::Value rules = CFDictionaryGetValueWithType(groups, "Pagewise", kZRTypeDictionary);
    // The filter takes the option names of its groups from "Reserve", walking
    // them until a group without names; without "Reserve" its own table names
    // PP-Enable_01 to PP-Enable_30.
    cf::Value reserve = CFDictionaryGetValueWithType(entry, "Reserve", kZRTypeDictionary);
    cf::Value order = CFDictionaryGetValueWithType(reserve, "PDEName", kZRTypeArray);
    cf::Value listed = CFDictionaryGetValueWithType(reserve, "JobTicketName", kZRTypeDictionary);
    cf::Value names;
    for (size_t g = 0; g < order.count(); ++g) {
        std::string group = PagewiseText(order.at(g));
        cf::Value those = group.empty() ? cf::Value() : CFDictionaryGetValueWithType(listed, group.c_str(), kZRTypeArray);
        // The walk ends at the first group without names, so a Pagewise group listed after it is
        // not found and names stays empty.
        if (those.count() == 0) break;
        if (group == "Pagewise") {
            names = those;
            break;
        }
    }
    auto named = [&](int number, const std::string& key) {
        // Without an order array the built-in table applies, which makes numbers 1 to 30 known and
        // 31 unknown.
        if (order.isNull()) return number <= kFilterBuiltInEntries;
        for (size_t i = 0; i < names.count(); ++i)
            if (PagewiseText(names.at(i)) == key) return true;
        return false;
    };
    int n = 0;
    // Counts an unbroken run from 01, where an entry must be both named and of type PJL. With 01,
    // 02 and 04 usable the result is 2.
    while (n < kPagewiseMaxEntries) {
        char key[32];
        snprintf(key, sizeof key, "PP-Enable_%02d", n + 1);
        cf::Value rule = CFDictionaryGetValueWithType(rules, key, kZRTypeDictionary);
        if (!named(n + 1, key) || PagewiseText(CFDictionaryGetValueWithType(rule, "PDL_Type", kZRTypeString)) != "PJL")
            break;
        ++n;
    }
    return n;
}

// Returns 0 whether or not anything was written. Without a context the settings stay untouched,
// including entries of an earlier write.
int _ListEditSaveDataJobTicket(_PagewisePluginContextBlock* context, PDEControlTableRef, PMPrintSettings settings) {
    if (!context) return 0;
    ZRSession session = context->ZRSession;
    cf::Value section = MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session), "Pagewise", session);
    cf::Value listEdit = CFDictionaryGetValueWithType(section, "ListEdit", kZRTypeDictionary);
    cf::Value staple = CFDictionaryGetValueWithType(
        CFDictionaryGetValueWithType(listEdit, "PP-StapleOption", kZRTypeDictionary), "Enable", kZRTypeBoolean);
    // Held in a local variable because the input only points to it; it has to live until the write
    // below is done.
    PagewiseTrays trays = PagewiseTraysOf(context->detailView);

    PagewiseWriterInput in;
    in.maxDetailCount = context->maxDetailCount;
    in.enabled = context->listEditEnableOverall != 0;
    int64_t list = context->listEditDialogListIndex;
    // A negative index becomes null rows, so the earlier entries are removed and the rest
    // disabled. A cut list supplies its stored rows here, not the shortened ones on screen.
    in.rows = list < 0 ? nullptr : PagewisePrintedRows(context, static_cast<size_t>(list));
    in.trays = &trays;
    in.pjlArgument = CFDictionaryGetValueWithType(section, "PjlArgument", kZRTypeDictionary);
    // A missing or non-boolean Enable counts as off, which sends range rows through the direct
    // staple table.
    in.stapleOptionEnable = staple.asBoolean().value_or(false);
    // Without a name row both options stay empty and the job's own are used.
    if (const _ListMainTable* name = context->currentNameRow()) {
        in.listPunchOption = name->punchOption;
        in.listStapleOption = name->stapleOption;
    }
    in.ticket = PagewiseSessionTicket(session);
    PagewiseWriteJobOptions(in, settings);
    return 0;
}
