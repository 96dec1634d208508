// The PJL job header: every line comes from the PJL rules of the filter
// customisation file. The same item machinery writes the PostScript of the
// feature replacement.
#pragma once

#include <cups/cups.h>

#include <cstdio>
#include <vector>

#include "pdl/PdlTables.h"

constexpr int kPjlMaxArguments = 30;
constexpr size_t kPjlLineLimit = 2047;  // a composed line holds at most this many bytes

void WritePJLHeader_TypeGeneral(char** argv, int count, cups_option_t* options, FILE* stream,
                                const PsPjlTables& tables);
int iCreatePjlDetail(const PsPjlTables& tables, int syntaxCount, const char* value,
                     const std::vector<PdlSyntaxItem>& items, int count, cups_option_t* options, FILE* stream);
int iCreatePjlGeneral(const PsPjlTables& tables, const PdlSyntaxItem& item, int count, cups_option_t* options,
                      FILE* stream, int argumentCount);
int iCreateComplexPjlGeneral(const PsPjlTables& tables, const PdlComplexItem& item, int count,
                             cups_option_t* options, FILE* stream, int argumentCount);
// "\n" becomes a newline; "%" with one or two digits becomes "%s".
void vSwapArgument(const char* templ, char* out, size_t templLength);
bool bEmbedPJLMember(const char* name, int* outIndex);
void PrintPJLComment(int count, cups_option_t* options, void* unused, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void DumpCUPSOptionsAsPJLComment(int count, cups_option_t* options);
