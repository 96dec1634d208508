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
// Whether the PJL rule of the option would be written whole for the job:
// the option has a rule and a value, and the lines its value chooses can
// all be made. Nothing is written.
bool bPjlRuleComposes(const PsPjlTables& tables, const char* optionName, int count, cups_option_t* options);

// A rule line the device must get whole, or the job must not print at all:
// without it a job held for its ID and password, one saved in a user box,
// or one for an authenticated user only would come out openly.
struct ProtectedEntry {
    const char* option;
    const char* value;  // as the items compare it ("True..." as "true")
    const char* what;   // for the message: "secure print"
    const char* needs;  // "its ID and password"
    // Not needed when the job names one of these keys (with this value, unless null).
    struct Exemption {
        const char* key = nullptr;
        const char* value = nullptr;
    } unless[2];
};
// The first protected entry the job asks for that cannot be written whole; null when none.
const ProtectedEntry* pstUnwritableProtectedEntry(const PsPjlTables& tables, int count, cups_option_t* options);
// The first protected entry the job asks for; null when none.
const ProtectedEntry* pstProtectedEntryAsked(int count, cups_option_t* options);

// "\n" becomes a newline; "%" with one or two digits becomes "%s".
void vSwapArgument(const char* templ, char* out, size_t templLength);
bool bEmbedPJLMember(const char* name, int* outIndex);
void PrintPJLComment(int count, cups_option_t* options, void* unused, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void DumpCUPSOptionsAsPJLComment(int count, cups_option_t* options);
