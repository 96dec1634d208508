// PostScript pieces the filter inserts, and what it asks the PPD about the page.
#pragma once

#include <cups/cups.h>

#include <cstdio>
#include <string>

#include "pdl/PdlTables.h"

// Page kinds of the layout passes.
enum PageKind : int {
    kPageOfJob = 0,
    kPageFrontCover = 1,
    kPageBackCover = 2,
    kPageSeparator = 3,  // the job's own tray, plain paper
    kPageInterleave = 4,
};

struct PaperSize {
    int width = 0;
    int height = 0;
};
struct PaperMargin {
    int left = 0;
    int bottom = 0;
};

void vGetPaperSize(int count, cups_option_t* options, PaperSize* out);
void vGetPaperMargin(int count, cups_option_t* options, PaperMargin* out);
void vConvertNupScale(const PaperSize& size, const PaperMargin& margin, float* scaleX, float* scaleY,
                      float* offsetA, float* offsetB, int mode);

// True when the "%%BeginFeature:" line names the keyword of a PS rule; the
// keyword goes into keywordBuffer (kPdlNameField bytes).
bool bJudgementPsDscEntries(const char* line, char* keywordBuffer, const PsPjlTables& tables);
int iWritePS_DscEntry(int count, cups_option_t* options, FILE* stream, const char* keyword,
                      const PsPjlTables& tables);
// The "%%BeginFeature:" line labelled with the choice its replacement holds
// (the job's value of the keyword's first rule), the line's own ending kept;
// empty when the rule has no such choice or the value cannot stand in the comment.
std::string PsDscEntryLabel(const char* line, size_t length, int count, cups_option_t* options, const char* keyword,
                            const PsPjlTables& tables);

void WritePSOperator_After_BeginPageSetup(int count, cups_option_t* options, FILE* stream);
// The half turn of "Rotate180" went into the job (or its producer turns the sheets).
bool bHalfTurnWritten();
void WritePSOperator_Before_Trailer(int count, cups_option_t* options, FILE* stream);
void WritePS_PclOrientation(int count, cups_option_t* options);

// Second-pass writers: straight to standard output.
void WritePS_MediaPosition_BottomHalf(int count, cups_option_t* options, int pageKind);
void WritePS_MediaType_InsertPage_BottomHalf(int count, cups_option_t* options, int pageKind);
void WritePS_MediaType_BottomHalf(int, cups_option_t*, const char* mediaType);
void WritePS_ModifyToCoverPageDuplex_BottomHalf(int count, cups_option_t* options, int coverKind);
void WritePS_RestoreDuplex_BottomHalf(int count, cups_option_t* options);
void WritePS_180RotateOperator(int count, cups_option_t* options);
void WritePS_180RotateOperator_BottomHalf(int count, cups_option_t* options);
void WritePS_NumCopies_BottomHalf(int count, cups_option_t* options, int copies);
