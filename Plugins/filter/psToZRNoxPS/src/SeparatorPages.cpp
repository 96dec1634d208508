/*
 * Writes the header and trailer pages that separate jobs, and counts the sheets that the trailer
 * reports. Each variant puts its operands on the PostScript stack and lets a procedure of the
 * device draw the page inside a save and restore. The duplex variants add an empty page, and the
 * HeadQuarter variant also switches tray and copy count around the header.
 */
#include "filter/SeparatorPages.h"

#include <algorithm>
#include <climits>
#include <string>

#include "filter/SheetLayout.h"
#include "pdl/JobOptions.h"
#include "pdl/PsUtil.h"
#include "pdl/SpoolFile.h"

namespace {

// text as a PostScript string: a name with parentheses, backslashes or line
// ends in it stays one string and cannot end it early.
std::string psString(const char* text) {
    std::string s = "(";
    for (const char* p = text; *p; ++p) {
        // Unsigned, because a byte above 0x7F could otherwise be negative and be taken for a
        // control character below.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '(' || c == ')' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // Room for the backslash, three digits and the terminator; a line feed becomes \012.
            char octal[5];
            snprintf(octal, sizeof octal, "\\%03o", c);
            s += octal;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + ")";
}

// The user name operand, or an empty string without one.
std::string userNameOperand(int count, cups_option_t* options) {
    const char* name = zrGetOption("UserName", count, options);
    return name ? psString(name) : "()";
}

// What the device procedures draw the page from, then the page itself:
// drawProcedure is the device's do_HeaderPage or do_TrailerPage.
void writeSeparatorPage(FILE* out, int count, cups_option_t* options, const std::string& operands,
                        const char* drawProcedure, double W, double H) {
    if (bGetRotate180(count, options)) WritePS_180RotateOperator_BottomHalf(count, options);
    // Pushed before the save: strings created after it and still on the stack would make the
    // restore fail.
    vStreamPrint(out, operands.c_str());
    vStreamPrint(out, "userdict/ESPsave save put\n");
    vPrintOut(out, "0 0 %.1f %.1f ESPrc\n", W, H);
    vStreamPrint(out, "RetrieveOps\n");
    vStreamPrint(out, drawProcedure);
    vStreamPrint(out, "userdict /ESPsave get restore\n");
    // The marks outlive the restore, so the page is ejected here, outside the save.
    vStreamPrint(out, "ESPshowpage\n");
}

// Needs n of at least 0 and d above 0: 7 pages at 4 per sheet give (7 + 3) / 4 = 2.
long long roundedUpDivision(long long n, long long d) { return (n + d - 1) / d; }

}  // namespace

int iSeparatorSheetCount(int count, cups_option_t* options) {
    const long long begin = std::max(0, iGetBeginPages(count, options));
    long long sheets;
    if (iGetBooklet(count, options)) {
        // A booklet sheet holds four pages, two on each side.
        sheets = roundedUpDivision(begin, 4);
    } else {
        const int front = iGetFrontCoverPage(count, options), back = iGetBackCoverPage(count, options);
        // Cover pages are taken out here because each cover is added below as a sheet of its own.
        const long long pages = std::max(0LL, begin - iCoverPagesOfJob(front) - iCoverPagesOfJob(back));
        const long long sides = iGetDuplex(count, options) == 1 ? 1 : 2;
        // 10 remaining pages, 2-up on both sides, make 10 / 4 rounded up, 3 sheets, plus one for
        // each cover.
        sheets = roundedUpDivision(pages, std::max(1, iGetNupFaces(count, options)) * sides) + (front ? 1 : 0) +
                 (back ? 1 : 0);
    }
    // Without a copy count the job is printed once.
    if (!bGetZRCollate(count, options)) sheets *= std::max(1, iGetCopies(count, options));
    // The product is kept in long long and capped, so a large copy count cannot wrap.
    return static_cast<int>(std::min<long long>(sheets, INT_MAX));
}

void vAddHeaderPageSimplex(FILE* out, int count, cups_option_t* options, double W, double H) {
    const std::string operands = userNameOperand(count, options) + "\n()\n()\n(JOB) 4 (1)\n";
    writeSeparatorPage(out, count, options, operands, "do_HeaderPage\n", W, H);
}

void vAddFooterPageSimplex(FILE* out, int count, cups_option_t* options, double W, double H) {
    // The sheet count is pushed first and so lies beneath the operands that the header page has
    // too.
    const std::string operands = "(" + std::to_string(iSeparatorSheetCount(count, options)) + ")\n" +
                                 userNameOperand(count, options) + "\n()\n()\n(JOB) 5 (1)\n";
    writeSeparatorPage(out, count, options, operands, "do_TrailerPage\n", W, H);
}

void vAddHeaderPageDuplex(FILE* out, int count, cups_option_t* options, double W, double H) {
    vAddHeaderPageSimplex(out, count, options, W, H);
    // Fills the back of the header's sheet, so that the job does not begin there.
    vAddEmptyPage(out);
}

void vAddFooterPageDuplex(FILE* out, int count, cups_option_t* options, double W, double H) {
    vAddFooterPageSimplex(out, count, options, W, H);
    vAddEmptyPage(out);
}

void vAddHeaderPageHeadQuarter(FILE* out, int count, cups_option_t* options, double W, double H) {
    vWriteTrayOfSheet(count, options, kPageSeparator);
    // One copy for the header only; the job's own tray and count follow once it is written.
    WritePS_NumCopies_BottomHalf(count, options, 1);
    vAddHeaderPageSimplex(out, count, options, W, H);
    vWriteTrayOfSheet(count, options, kPageOfJob);
    const int copies = iGetCopies(count, options);
    // A count of 1 is still in force from above, so only higher ones are written.
    if (copies >= 2) WritePS_NumCopies_BottomHalf(count, options, copies);
}
