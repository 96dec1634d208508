/*
 * Turns a print job's CUPS option array into the numbers, flags and text values the filter works
 * with. Lookups go through zrGetOption, and the getters map its text to small codes with a neutral
 * fallback for an absent option. Page answers build on one another: duplex, covers and faces per
 * side decide whether an empty page is needed. bWrappedCupsGetOption is the richer path: it joins
 * split values, decodes the names listed in PsPjlTables and fills a JobTicketValue with kind and
 * length. Options are read afresh on each call; nothing is cached.
 */
#include "pdl/JobOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "common/CFUtilities.h"
#include "common/SystemInfo.h"
#include "common/TextUtil.h"
#include "pdl/FilterGlobals.h"
#include "pdl/NupTables.h"

namespace {

constexpr const char* kLayoutNup = "com.apple.print.PrintSettings.PMLayoutNUp..b.";
constexpr const char* kLayoutDirection = "com.apple.print.PrintSettings.PMLayoutDirection..n.";
constexpr const char* kLayoutRows = "com.apple.print.PrintSettings.PMLayoutRows..n.";
constexpr const char* kLayoutColumns = "com.apple.print.PrintSettings.PMLayoutColumns..n.";
constexpr const char* kPageFormatOrientation =
    "com.apple.print.subTicket.page_format_ticket..d.com.apple.print.PageFormat.PMOrientation..n.";
constexpr const char* kBorder = "com.apple.print.PrintSettings.PMBorder..b.";
constexpr const char* kBorderType = "com.apple.print.PrintSettings.PMBorderType..n.";
constexpr const char* kTotalBeginPages = "com.apple.print.PrintSettings.PMTotalBeginPages..n.";
constexpr const char* kCopies = "com.apple.print.PrintSettings.PMCopies..n.";
constexpr const char* kFirstPage = "com.apple.print.PrintSettings.PMFirstPage..n.";
constexpr const char* kLastPage = "com.apple.print.PrintSettings.PMLastPage..n.";
constexpr const char* kJobName = "com.apple.print.JobInfo.PMJobName";

// Applies to values joined from pieces; a value passed whole is not measured against it.
constexpr size_t kJoinedLimit = 4095;     // joined pieces
constexpr size_t kPageNumberLimit = 2047;  // joined page numbers

// Rows are tried in order, so a prefix that begins another row's prefix must come after it.
struct PrefixCode {
    const char* prefix;
    int code;
};

// The code of the first row whose prefix begins the value, else fallback.
template <size_t N>
int codeByPrefix(const char* value, const PrefixCode (&rows)[N], int fallback) {
    if (!value) return fallback;
    for (const auto& r : rows)
        if (strncmp(value, r.prefix, strlen(r.prefix)) == 0) return r.code;
    return fallback;
}

bool optionTrue(const char* name, int count, cups_option_t* options) {
    return bIsTrueValue(zrGetOption(name, count, options));
}

// The fallback covers an absent option; text that is present goes to str2num whatever it holds.
int numberOr(const char* name, int count, cups_option_t* options, int fallback) {
    const char* v = zrGetOption(name, count, options);
    return v ? str2num(v) : fallback;
}

constexpr PrefixCode kCoverKinds[] = {{"Off", 0}, {"BlankPrinter", 1}, {"PrintedSingle", 2}, {"PrintedDouble", 3}};
// Without a PrintedDouble row, an interleave option with that value gives 0, where a cover option
// gives 3.
constexpr PrefixCode kInterleaveKinds[] = {{"Off", 0}, {"BlankPrinter", 1}, {"PrintedSingle", 2}};

// The switch option decides first: unless it is true the kind is 0, even when the kind option
// names a cover.
int coverKind(const char* switchName, const char* optionName, int count, cups_option_t* options,
              bool interleave) {
    if (!optionTrue(switchName, count, options)) return 0;
    const char* v = zrGetOption(optionName, count, options);
    return interleave ? codeByPrefix(v, kInterleaveKinds, 0) : codeByPrefix(v, kCoverKinds, 0);
}

bool nameInList(const std::vector<std::string>& list, const char* name) {
    if (!name) return false;
    size_t n = strlen(name);
    for (const auto& e : list)
        if (e.size() == n && memcmp(e.data(), name, n) == 0) return true;
    return false;
}


// Keeps one byte for the terminator and leaves out untouched when it refuses. The stored length
// excludes the terminator and is the true size, as raw bytes may contain zeros.
bool storeText(JobTicketValue* out, int32_t kind, const char* bytes, size_t length) {
    if (length >= kJobTicketValueSize) return false;
    memcpy(out->value, bytes, length);
    out->value[length] = '\0';
    out->kind = kind;
    out->length = static_cast<int32_t>(length);
    return true;
}

}  // namespace

// A whole value wins over pieces, even when it is empty. Otherwise name#01, name#02 and so on are
// appended until one is missing or empty, so pieces "ab", "cd" and then a gap give "abcd" whatever
// follows the gap. On false, out may still hold a partial join.
bool bFetchJoinedOption(const char* name, int count, cups_option_t* options, std::string* out) {
    if (const char* v = zrGetOption(name, count, options)) {
        out->assign(v);
        return true;
    }
    out->clear();
    for (int i = 1;; ++i) {
        char pieceName[kPdlNameField + 8];
        snprintf(pieceName, sizeof pieceName, "%s#%02d", name, i);
        const char* piece = zrGetOption(pieceName, count, options);
        if (!piece || !*piece) break;
        out->append(piece);
        if (out->size() > kJoinedLimit) return false;
    }
    return !out->empty();
}

namespace {

// Joins PageNumber_1 up to the declared count with commas: "1-3" and "7" become "1-3,7". One
// missing piece fails the whole list, so a shortened page selection is never returned.
bool fetchPageNumbers(int count, cups_option_t* options, JobTicketValue* out) {
    const char* countText = zrGetOption("PageNumberCount", count, options);
    // The low 16 bits are read as a signed number: 40000 becomes -25536 and is refused below.
    auto pieces = static_cast<int16_t>(atoi(countText ? countText : "0") & 0xFFFF);
    if (pieces < 1) return false;
    std::string joined;
    for (int i = 1; i <= pieces; ++i) {
        char pieceName[32];
        snprintf(pieceName, sizeof pieceName, "PageNumber_%d", i);
        const char* piece = zrGetOption(pieceName, count, options);
        if (!piece) return false;  // the last piece must be there
        if (i > 1) joined += ',';
        joined += piece;
        if (joined.size() > kPageNumberLimit) return false;
    }
    return storeText(out, kJobTicketPlain, joined.data(), joined.size());
}

}  // namespace

// Takes the first entry whose name matches exactly, case included, so a later duplicate is
// ignored. The returned text belongs to the options array and must not be used after that is
// freed.
const char* zrGetOption(const char* name, int count, cups_option_t* options) {
    if (!name || !options) return nullptr;
    for (int i = 0; i < count; ++i)
        if (options[i].name && strcmp(options[i].name, name) == 0) return options[i].value;
    return nullptr;
}

bool bGetRotate180(int count, cups_option_t* options) { return optionTrue("Rotate180", count, options); }
bool bGetZRCollate(int count, cups_option_t* options) { return optionTrue("ZRCollate", count, options); }
bool bGetLayoutNup(int count, cups_option_t* options) { return optionTrue(kLayoutNup, count, options); }
bool bGetBorderLine(int count, cups_option_t* options) { return optionTrue("ZRBorderLine", count, options); }
bool bGetWakeOnLan(int count, cups_option_t* options) { return optionTrue("WoLEnable", count, options); }

int iGetNupOrder(int count, cups_option_t* options) {
    // Indexed by direction minus one: direction 3 gives order 3, while 2 and 4 fall back to order
    // 1.
    static constexpr int kOrders[] = {1, 1, 3, 1, 5, 6};
    const char* v = zrGetOption(kLayoutDirection, count, options);
    if (!v) return 1;
    int n = str2num(v);
    return n >= 1 && n <= 6 ? kOrders[n - 1] : 1;
}

// The result is at least 1, which oddSheetCount needs because it divides by it.
int iGetNupFaces(int count, cups_option_t* options) {
    const char* rows = zrGetOption(kLayoutRows, count, options);
    const char* columns = zrGetOption(kLayoutColumns, count, options);
    if (!rows || !columns) return 1;
    // A grid side of 0 or below counts as 1: faces divide page counts.
    long r = str2num(rows), c = str2num(columns);
    if (r < 1) r = 1;
    if (c < 1) c = 1;
    // Only the counts with a slot table are laid out; any other grid (1 x 3)
    // would put every page in one place, so it prints a page a sheet.
    if (r > 16 || c > 16) return 1;
    // With both sides held to 16, the product is at most 256 and fits an int.
    const int faces = static_cast<int>(r * c);
    const NupGrid grid = zrNupGrid(faces, false);
    return grid.columns * grid.rows == faces ? faces : 1;
}

namespace {
// The system version picks the key to read. orientation-requested is consulted when that key is
// absent and the caller allows it, which is the whole difference between iGetOrient and
// iGetPageOrient.
int orientation(int count, cups_option_t* options, bool withRequested) {
    bool newer = bIsSystemAtLeast_10_5();
    const char* v = zrGetOption(newer ? kPageFormatOrientation : "ZRDocumentOrientation", count, options);
    int orient = kOrientPortrait;
    if (v) {
        // The two options number their orientations differently: "4" is reverse landscape here but
        // plain landscape in orientation-requested below, so the comparisons cannot be shared.
        orient = strcasecmp(v, "4") == 0   ? kOrientReverseLandscape
                 : strcasecmp(v, "2") == 0 ? kOrientLandscape
                                           : kOrientPortrait;
    } else if (withRequested) {
        const char* req = zrGetOption("orientation-requested", count, options);
        orient = !req                      ? kOrientPortrait
                 : strcmp(req, "4") == 0   ? kOrientLandscape
                 : strcmp(req, "5") == 0   ? kOrientReverseLandscape
                 : strcmp(req, "6") == 0   ? kOrientReversePortrait
                                           : kOrientPortrait;
    }
    // On newer systems a layout of two or more faces reports portrait, whatever the options said.
    if (newer && iGetNupFaces(count, options) >= 2) orient = kOrientPortrait;
    return orient;
}
}  // namespace

int iGetOrient(int count, cups_option_t* options) { return orientation(count, options, true); }
int iGetPageOrient(int count, cups_option_t* options) { return orientation(count, options, false); }

// Booklet kinds share the ZRDuplex option with plain duplex, so iGetDuplex sees a booklet value as
// two-sided when Binding is present.
int iGetBooklet(int count, cups_option_t* options) {
    static constexpr PrefixCode kBooklets[] = {{"BookletL", kBookletLeftBinding},
                                               {"BookletR", kBookletRightBinding},
                                               {"BookletU", kBookletTopBinding},
                                               {"BookletD", kBookletBottomBinding}};
    return codeByPrefix(zrGetOption("ZRDuplex", count, options), kBooklets, kBookletNone);
}

int iGetPoster(int count, cups_option_t* options) {
    static constexpr PrefixCode kPosters[] = {
        {"2x2", kPoster2x2}, {"3x3", kPoster3x3}, {"4x4", kPoster4x4}, {"1x2", kPoster1x2}};
    return codeByPrefix(zrGetOption("Combination", count, options), kPosters, kPosterNone);
}

int iGetFrontCoverPage(int count, cups_option_t* options) {
    return coverKind("FrontCoverPage", "FrontCoverOption", count, options, false);
}
int iGetBackCoverPage(int count, cups_option_t* options) {
    return coverKind("BackCoverPage", "BackCoverOption", count, options, false);
}
int iGetTransparencyInterleave(int count, cups_option_t* options) {
    return coverKind("OHPInterleave", "OHPInterOption", count, options, true);
}

// A type outside the hairline to double thinline range counts as no border.
int iGetPMBorderLine(int count, cups_option_t* options) {
    if (!optionTrue(kBorder, count, options)) return kBorderNone;
    int type = numberOr(kBorderType, count, options, kBorderNone);
    return type >= kBorderSingleHairline && type <= kBorderDoubleThinline ? type : kBorderNone;
}

// Gives 1 for one-sided, 2 for long-edge and 3 for any other binding. "Double" with "LongEdge"
// gives 2; a missing ZRDuplex or Binding gives 1.
int iGetDuplex(int count, cups_option_t* options) {
    const char* duplex = zrGetOption("ZRDuplex", count, options);
    const char* binding = zrGetOption("Binding", count, options);
    if (!duplex || !binding || strncmp(duplex, "Single", 6) == 0) return 1;
    return strncmp(binding, "Long", 4) == 0 ? 2 : 3;
}

// The declared count is believed when it lies between 1 and the pages found: 8 declared with 10
// found gives 8, but 12 or 0 gives 10.
int iGetJobPages(int count, cups_option_t* options, int pagesFound) {
    int begin = iGetBeginPages(count, options);
    return begin >= 1 && begin <= pagesFound ? begin : pagesFound;
}

int iGetBeginPages(int count, cups_option_t* options) { return numberOr(kTotalBeginPages, count, options, 0); }
int iGetCopies(int count, cups_option_t* options) { return numberOr(kCopies, count, options, 0); }
int iGetFirstPage(int count, cups_option_t* options) { return numberOr(kFirstPage, count, options, 1); }
// The largest int as fallback means no upper page limit.
int iGetLastPage(int count, cups_option_t* options) { return numberOr(kLastPage, count, options, 2147483647); }

bool bGetCustomPaperSize(int count, cups_option_t* options) {
    const char* media = zrGetOption("media", count, options);
    return media && strstr(media, "Custom.");
}

// "Custom.612x792" gives width 612 and height 792. Media without "Custom." leaves the size as
// constructed.
CustomPaperSize sGetCustomPaperSize(int count, cups_option_t* options) {
    CustomPaperSize size;
    const char* media = zrGetOption("media", count, options);
    if (!media) return size;
    const char* custom = strstr(media, "Custom.");
    if (!custom) return size;
    size.width = str2num(custom + 7);  // digits stop at ".", "x" or the end
    const char* x = strchr(media, 'x');
    size.height = x ? str2num(x + 1) : 0;
    return size;
}

int iGetCustomPaperSizeX(const char* mediaName) {
    const char* dot = mediaName ? strchr(mediaName, '.') : nullptr;
    return dot ? str2num(dot + 1) : 0;
}

int iGetCustomPaperSizeY(const char* mediaName) {
    const char* x = mediaName ? strchr(mediaName, 'x') : nullptr;
    return x ? str2num(x + 1) : 0;
}

namespace {
// Whether pages laid out faces to a sheet side fill an odd number of sides;
// a page count near the largest number must not overflow.
bool oddSheetCount(int pages, int faces) {
    // 9 pages at 4 faces fill 2 sides and start a third, so the count is 3 and the answer is true.
    int sheets = pages / faces + (pages % faces != 0 ? 1 : 0);
    return sheets % 2 == 1;
}
}  // namespace

// Modes are coverKind codes: PrintedSingle takes one of the job's pages and PrintedDouble two,
// while a blank cover takes none.
int iCoverPagesOfJob(int mode) { return mode == 2 ? 1 : mode == 3 ? 2 : 0; }

// True when one of the five features is set; this depends on the codes for no booklet and no
// poster being zero.
bool bSpoolSetting(int count, cups_option_t* options) {
    return iGetBooklet(count, options) || iGetPoster(count, options) || iGetFrontCoverPage(count, options) ||
           iGetBackCoverPage(count, options) || iGetTransparencyInterleave(count, options);
}

// Cover pages are taken off before the body's sides are counted. Ten declared pages with a
// PrintedSingle front cover and a blank back one leave 9, an odd count at one face, so the answer
// is true. An undeclared count is 0 and gives false.
bool bNeedToAddEmptyPageWithBackCoverPage(int count, cups_option_t* options) {
    if (iGetDuplex(count, options) == 1) return false;
    int pages = iGetBeginPages(count, options) - iCoverPagesOfJob(iGetFrontCoverPage(count, options)) -
                iCoverPagesOfJob(iGetBackCoverPage(count, options));
    if (pages < 1) return false;
    return oddSheetCount(pages, iGetNupFaces(count, options));
}

// The same test on the caller's page count, so it can answer true even when the job declares no
// total.
bool bNeedToAddEmptyPageWithBackCoverPage(int count, cups_option_t* options, int jobPages) {
    if (iGetDuplex(count, options) == 1) return false;
    int pages = jobPages - iCoverPagesOfJob(iGetFrontCoverPage(count, options)) - iCoverPagesOfJob(iGetBackCoverPage(count, options));
    if (pages < 1) return false;
    return oddSheetCount(pages, iGetNupFaces(count, options));
}

// Applies when there is no back cover; a job with one is left to the functions above.
bool bNeedToAddEmptyPageWithFooterPage(int count, cups_option_t* options) {
    if (iGetBackCoverPage(count, options) != 0 || iGetDuplex(count, options) == 1) return false;
    int pages = iGetBeginPages(count, options) - iCoverPagesOfJob(iGetFrontCoverPage(count, options));
    if (pages < 1) return false;
    return oddSheetCount(pages, iGetNupFaces(count, options));
}

bool bEncodeType(const PsPjlTables& t, const char* name) { return nameInList(t.encodeNames, name); }
bool bEncodeDesType(const PsPjlTables& t, const char* name) { return nameInList(t.desNames, name); }
bool bEncodeAesType(const PsPjlTables& t, const char* name) { return nameInList(t.aesNames, name); }

// Accepts exactly three spellings, so text such as "tRUE" is neither true nor false to this pair.
bool bTrueZrFilter(const char* v) {
    return v && (strcmp(v, "TRUE") == 0 || strcmp(v, "True") == 0 || strcmp(v, "true") == 0);
}
bool bFalseZrFilter(const char* v) {
    return v && (strcmp(v, "FALSE") == 0 || strcmp(v, "False") == 0 || strcmp(v, "false") == 0);
}

// Returns false when no usable value exists. Kind tells the reader how to take the bytes: plain
// text, decoded text, raw DES bytes or AES data as hexadecimal digits.
bool bWrappedCupsGetOption(const PsPjlTables& tables, const char* name, int count, cups_option_t* options,
                           JobTicketValue* out) {
    if (!name || !out) return false;
    std::string value;
    bool present = bFetchJoinedOption(name, count, options, &value);

    // The job name is kept as passed when normalising fails or yields 1024 bytes or more.
    if (present && strcmp(name, kJobName) == 0) {
        std::string nfc;
        if (UTF8NormalizeToNFC(value, &nfc) && nfc.size() < 1024) value = std::move(nfc);
    }
    // PageNumber has a second route through its numbered pieces; any other absent name ends here.
    if (!present) return strcmp(name, "PageNumber") == 0 && fetchPageNumbers(count, options, out);

    // This list is the gate to decoding: a name in the DES or AES list but not here is returned as
    // plain text. A name in both of those lists is treated as DES.
    if (bEncodeType(tables, name)) {
        if (value.size() % 2 != 0) return false;  // not the hexadecimal form
        size_t bytes = value.size() / 2;
        // Larger than a stored value because trailing zeros are dropped for text, so a long padded
        // input may still fit afterwards.
        unsigned char decoded[kJobTicketValueSize * 4 + 2];
        if (bytes >= sizeof decoded) return false;
        ZRCStringDecode(value.c_str(), decoded, static_cast<long>(value.size()));
        if (bEncodeDesType(tables, name)) {
            return storeText(out, kJobTicketDesBytes, reinterpret_cast<char*>(decoded), bytes);
        }
        if (bEncodeAesType(tables, name)) {
            // Each byte becomes two digits, so the digits must fit along with a terminator.
            if (2 * bytes >= kJobTicketValueSize) return false;
            ZRCStringEncode(decoded, out->value, static_cast<long>(bytes));
            out->kind = kJobTicketAesHex;
            out->length = static_cast<int32_t>(2 * bytes);
            return true;
        }
        // Text ends at the first zero byte: "41420000" decodes to four bytes and is stored as "AB"
        // with length 2.
        size_t textLength = strnlen(reinterpret_cast<char*>(decoded), bytes);
        return storeText(out, kJobTicketHexDecoded, reinterpret_cast<char*>(decoded), textLength);
    }
    return storeText(out, kJobTicketPlain, value.data(), value.size());
}

// Reads the value whole and does not look for numbered pieces, unlike bWrappedCupsGetOption.
bool bWrappedCupsGetOptionSolidEncodeType(const char* name, int count, cups_option_t* options, char* buffer,
                                          size_t bufferSize) {
    const char* v = zrGetOption(name, count, options);
    if (!v || !buffer) return false;
    size_t n = strlen(v);
    // The buffer must be larger than the decoded size: 8 digits make 4 bytes and need a bufferSize
    // of 5 or more.
    if (n % 2 != 0 || n / 2 >= bufferSize) return false;
    ZRCStringDecode(v, buffer, static_cast<long>(n));
    return true;
}

// The record's length says how many bytes to read and is left unchanged, so afterwards it still
// counts source bytes, not digits: length 8 yields 16 digits. A record that cannot hold them stays
// as it was.
void vHex2Ascii(JobTicketValue* record, const unsigned char* bytes) {
    if (!record || !bytes || record->length < 0 || 2 * static_cast<size_t>(record->length) >= kJobTicketValueSize)
        return;
    ZRCStringEncode(bytes, record->value, record->length);
}
