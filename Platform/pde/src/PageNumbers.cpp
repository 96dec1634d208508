/*
 * Turns a typed page list such as "1-3,7" into checked ranges and writes such ranges back out as
 * strings. parse checks the characters, then splits at commas and passes each piece through itemOf
 * and pageOf, marking pages in a bit set to catch duplicates. create wraps it for the two public
 * constructors and turns an error into a message. The output functions collect the pages through
 * pagesOf, so their strings are ascending whatever order was typed.
 */
#include "pde/PageNumbers.h"

#include <bitset>
#include <string>
#include <string_view>

#include "pde/Localization.h"

namespace {

// The message key of each error.
struct PageNumErrorRow {
    PageNumError error;
    const char* messageKey;
};

constexpr PageNumErrorRow kPageNumErrors[] = {
    {kPageNumTooShort, "PageNumList_TooShort"},
    {kPageNumTooLong, "PageNumList_TooLong"},
    {kPageNumIllegalCharacter, "PageNumList_IllegalCharacter"},
    {kPageNumSyntax, "PageNumList_Syntax"},
    {kPageNumOutOfRange, "PageNumList_OutOfRange"},
    {kPageNumReversedRange, "PageNumList_ReversedRange"},
    {kPageNumDuplicate, "PageNumList_Duplicate"},
    {kPageNumTooManyPages, "PageNumList_TooManyPages"},
};

using PageSet = std::bitset<kPageNumMaxPage + 1>;

constexpr ControlTextInfo kPageListCharacters = {kTextRulePageList, 0, 0};

std::string_view trimmed(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A page number: digits only, 1 to 9999.
PageNumError pageOf(std::string_view s, int16_t* page) {
    s = trimmed(s);
    // Blanks inside a number fail here: " 1 2 " trims to "1 2", which is a syntax error.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return kPageNumSyntax;
    int value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        // Checked at each digit, so a long run of digits stops before value can overflow. Leading
        // zeros pass: "0012" gives 12.
        if (value > kPageNumMaxPage) return kPageNumOutOfRange;
    }
    if (value == 0) return kPageNumOutOfRange;
    *page = static_cast<int16_t>(value);
    return kPageNumOK;
}

PageNumError itemOf(std::string_view s, PageNumItem* item) {
    size_t dash = s.find('-');
    if (dash == std::string_view::npos) {
        PageNumError e = pageOf(s, &item->first);
        item->last = item->first;
        return e;
    }
    // "1-2-3" stops here; "5-" and "-5" fail in pageOf, where the missing side is empty.
    if (s.find('-', dash + 1) != std::string_view::npos) return kPageNumSyntax;
    if (PageNumError e = pageOf(s.substr(0, dash), &item->first)) return e;
    if (PageNumError e = pageOf(s.substr(dash + 1), &item->last)) return e;
    return item->first > item->last ? kPageNumReversedRange : kPageNumOK;
}

size_t decimalLength(int page) { return page >= 1000 ? 4 : page >= 100 ? 3 : page >= 10 ? 2 : 1; }

PageNumError parse(const std::string& text, const ControlTextInfo* rule, bool limitExtended, PageNumList* list) {
    if (rule) {
        switch (CheckTextWithRule(text, *rule)) {
        case kTextCheckOK: break;
        case kTextCheckTooShort: return kPageNumTooShort;
        case kTextCheckTooLong: return kPageNumTooLong;
        default: return kPageNumIllegalCharacter;
        }
    }
    // Runs even without a caller's rule, or after one that allows more characters.
    if (CheckTextWithRule(text, kPageListCharacters) != kTextCheckOK) return kPageNumIllegalCharacter;
    // Blank text succeeds with an empty list, unless the caller's rule has already refused it.
    if (trimmed(text).empty()) return kPageNumOK;  // no pages

    PageSet pages;
    size_t extendedLength = 0;
    std::string_view rest(text);
    for (;;) {
        size_t comma = rest.find(',');
        PageNumItem item{};
        if (PageNumError e = itemOf(rest.substr(0, comma), &item)) return e;
        for (int p = item.first; p <= item.last; ++p) {
            // Pages count as duplicates across ranges too: "1-5,3" fails at page 3.
            if (pages.test(static_cast<size_t>(p))) return kPageNumDuplicate;
            pages.set(static_cast<size_t>(p));
            // Adds up the length that PageNumListCreateExtendedString will produce. "8-11" gives 1
            // + 2 + 3 + 3 = 9, the length of "8,9,10,11".
            extendedLength += decimalLength(p) + (extendedLength ? 1 : 0);
        }
        if (limitExtended && extendedLength > kPageNumMaxExtendedLength) return kPageNumTooManyPages;
        list->items.push_back(item);
        // Ends after a piece without a comma, not on an empty rest, so "1,2," goes round once more
        // and fails on its empty last piece.
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return kPageNumOK;
}

// Every page of the list, ascending.
std::vector<int> pagesOf(const PageNumList* list) {
    // The bit set sorts the pages: items 7 and 1-2 come out as 1, 2, 7.
    PageSet set;
    for (const PageNumItem& item : list->items) {
        for (int p = item.first; p <= item.last; ++p) set.set(static_cast<size_t>(p));
    }
    std::vector<int> pages;
    for (int p = 1; p <= kPageNumMaxPage; ++p) {
        if (set.test(static_cast<size_t>(p))) pages.push_back(p);
    }
    return pages;
}

}  // namespace

namespace {

// Text that is not a string is parsed as an empty one. Both outputs are optional, and message is
// emptied first, so one from an earlier call does not outlive a success.
PageNumListRef create(const cf::Value& text, const ControlTextInfo* rule, bool limitExtended, ZRSession session,
                      int32_t* error, cf::Value* message) {
    const std::string* t = text.asString();
    auto list = std::make_unique<PageNumList>();
    PageNumError e = parse(t ? *t : std::string(), rule, limitExtended, list.get());
    if (error) *error = e;
    if (message) *message = cf::Value();
    if (e == kPageNumOK) return list;
    if (message) {
        for (const PageNumErrorRow& row : kPageNumErrors) {
            if (row.error == e) *message = cf::Value::string(pde::FrameworkText(session, row.messageKey));
        }
    }
    return nullptr;
}

}  // namespace

// Limits the expanded length as well; PageNumListCreateRanges accepts a long range that fails here
// because its expansion is over the limit.
PageNumListRef PageNumListCreate(const cf::Value& text, const ControlTextInfo* rule, ZRSession session,
                                 int32_t* error, cf::Value* message) {
    return create(text, rule, true, session, error, message);
}

PageNumListRef PageNumListCreateRanges(const cf::Value& text, const ControlTextInfo* rule, ZRSession session,
                                       int32_t* error, cf::Value* message) {
    return create(text, rule, false, session, error, message);
}

void PageNumListRelease(PageNumListRef& list) { list.reset(); }

// Counts ranges, not pages: "1-3,7" gives 2.
int32_t PageNumListGetCount(const PageNumList* list) { return list ? static_cast<int32_t>(list->items.size()) : 0; }

const PageNumItem* PageNumListGetItemAtIndex(const PageNumList* list, int32_t index) {
    if (index < 0 || index >= PageNumListGetCount(list)) return nullptr;
    return &list->items[static_cast<size_t>(index)];
}

int16_t PageNumItemGetFirstPage(const PageNumItem* item) { return item ? item->first : 0; }
int16_t PageNumItemGetLastPage(const PageNumItem* item) { return item ? item->last : 0; }

// Merges neighbours even where they were typed apart: "5,1-2,3" gives "1-3,5".
cf::Value PageNumListCreatePackagedString(const PageNumList* list) {
    if (!list) return {};
    std::vector<int> pages = pagesOf(list);
    std::string out;
    for (size_t i = 0; i < pages.size();) {
        size_t j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(pages[i]);
        if (j > i) out += '-' + std::to_string(pages[j]);
        i = j + 1;
    }
    return cf::Value::string(out);
}

cf::Value PageNumListCreateExtendedString(const PageNumList* list, cf::Value* pieces, uint16_t* count) {
    if (!list) return {};
    std::string extended;
    cf::MutableArray parts;
    std::string piece;
    for (int page : pagesOf(list)) {
        std::string p = std::to_string(page);
        if (!extended.empty()) extended += ',';
        extended += p;
        // Starts a new piece when a comma and this page would pass the limit, so a number is never
        // split. No comma is kept at the seam, so joining the pieces again needs one between them.
        if (!piece.empty() && piece.size() + 1 + p.size() > kPageNumMaxPieceLength) {
            parts.append(cf::Value::string(piece));
            piece.clear();
        }
        if (!piece.empty()) piece += ',';
        piece += p;
    }
    if (!piece.empty()) parts.append(cf::Value::string(piece));
    if (pieces) *pieces = parts.build();
    if (count) *count = static_cast<uint16_t>(parts.count());
    return cf::Value::string(extended);
}
