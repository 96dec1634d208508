// Job separator pages: a header page before the job and a footer page after
// it, drawn by the device's own procedures from the operands written in
// front of them (the user name and, on the footer, the job's sheet count).
// Nothing in the filter writes them yet.
#pragma once

#include <cups/cups.h>

#include <cstdio>
#include <string>

// The header page. W and H: the paper size in points.
void vAddHeaderPageSimplex(FILE* out, int count, cups_option_t* options, double W, double H);
// The footer page, with the number of sheets the job takes.
void vAddFooterPageSimplex(FILE* out, int count, cups_option_t* options, double W, double H);
// For a duplex job: the page, then an empty page for the back of its sheet.
void vAddHeaderPageDuplex(FILE* out, int count, cups_option_t* options, double W, double H);
void vAddFooterPageDuplex(FILE* out, int count, cups_option_t* options, double W, double H);
// The header page from the separator tray, as a single copy; the job's tray
// and copy count after it.
void vAddHeaderPageHeadQuarter(FILE* out, int count, cups_option_t* options, double W, double H);

// The sheets the job takes: a booklet's begin pages four to a sheet;
// otherwise the pages without cover pages, faces to a side and two sides to
// a sheet when duplex, plus one sheet per cover; times the copies when the
// copies are not collated.
int iSeparatorSheetCount(int count, cups_option_t* options);
