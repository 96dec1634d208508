// The job options as the filter reads them.
#pragma once

#include <cups/cups.h>

#include <cstdint>
#include <string>

#include "common/TextUtil.h"  // bIsTrueValue
#include "pdl/LayoutCodes.h"
#include "pdl/PdlTables.h"

// Exact-name lookup over the parsed options (cupsGetOption ignores case).
const char* zrGetOption(const char* name, int count, cups_option_t* options);

// The value of name, else its pieces name#01, name#02, ... joined (at most
// 4,095 bytes); false when neither is there.
bool bFetchJoinedOption(const char* name, int count, cups_option_t* options, std::string* out);

bool bGetRotate180(int count, cups_option_t* options);
bool bGetZRCollate(int count, cups_option_t* options);
bool bGetLayoutNup(int count, cups_option_t* options);
bool bGetBorderLine(int count, cups_option_t* options);
bool bGetWakeOnLan(int count, cups_option_t* options);
int iGetNupOrder(int count, cups_option_t* options);
int iGetNupFaces(int count, cups_option_t* options);
int iGetOrient(int count, cups_option_t* options);
int iGetBooklet(int count, cups_option_t* options);
int iGetPoster(int count, cups_option_t* options);
int iGetFrontCoverPage(int count, cups_option_t* options);
int iGetBackCoverPage(int count, cups_option_t* options);
int iGetTransparencyInterleave(int count, cups_option_t* options);
int iGetPMBorderLine(int count, cups_option_t* options);
int iGetDuplex(int count, cups_option_t* options);
int iGetBeginPages(int count, cups_option_t* options);
int iGetCopies(int count, cups_option_t* options);
int iGetFirstPage(int count, cups_option_t* options);
int iGetLastPage(int count, cups_option_t* options);
bool bGetCustomPaperSize(int count, cups_option_t* options);
struct CustomPaperSize {
    int width = 0;
    int height = 0;
};
CustomPaperSize sGetCustomPaperSize(int count, cups_option_t* options);
int iGetCustomPaperSizeX(const char* mediaName);
int iGetCustomPaperSizeY(const char* mediaName);

// The orientation the page itself asks for. "orientation-requested" does not
// count: CUPS's pstops, which runs before the filter, has already turned the
// pages for it.
int iGetPageOrient(int count, cups_option_t* options);
// The job's page count: the begin pages when given and not above the pages
// found in the spooled job, else the pages found.
int iGetJobPages(int count, cups_option_t* options, int pagesFound);

// Pages a cover of the mode takes from the job: 1 printed on one side
// (mode 2), 2 printed on both (mode 3), none for a blank cover or none.
int iCoverPagesOfJob(int mode);

bool bSpoolSetting(int count, cups_option_t* options);
bool bNeedToAddEmptyPageWithBackCoverPage(int count, cups_option_t* options);
// The same for a job of jobPages pages found in the spooled job.
bool bNeedToAddEmptyPageWithBackCoverPage(int count, cups_option_t* options, int jobPages);
bool bNeedToAddEmptyPageWithFooterPage(int count, cups_option_t* options);

bool bEncodeType(const PsPjlTables& tables, const char* name);
bool bEncodeDesType(const PsPjlTables& tables, const char* name);
bool bEncodeAesType(const PsPjlTables& tables, const char* name);

bool bTrueZrFilter(const char* value);
bool bFalseZrFilter(const char* value);

// The result of the value fetch.
enum JobTicketKind : int32_t {
    kJobTicketPlain = 0,
    kJobTicketHexDecoded = 1,
    kJobTicketDesBytes = 2,
    kJobTicketAesHex = 3,
};
constexpr size_t kJobTicketValueSize = 1028;
struct JobTicketValue {
    int32_t kind = 0;
    int32_t length = 0;
    char value[kJobTicketValueSize] = {};
};

// Joins split values, decodes encoded ones. A value that does not fit the
// record, or an encoded value of odd length, counts as absent.
bool bWrappedCupsGetOption(const PsPjlTables& tables, const char* name, int count, cups_option_t* options,
                           JobTicketValue* out);
bool bWrappedCupsGetOptionSolidEncodeType(const char* name, int count, cups_option_t* options, char* buffer,
                                          size_t bufferSize);
void vHex2Ascii(JobTicketValue* record, const unsigned char* bytes);
