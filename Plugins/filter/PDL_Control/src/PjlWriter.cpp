#include "pdl/PjlWriter.h"

#include <algorithm>
#include <cstdarg>
#include <cctype>
#include <cstring>
#include <numeric>
#include <string>

#include "pdl/JobOptions.h"
#include "pdl/SpoolFile.h"

namespace {

constexpr const char* kLoginNameKey = "jp.havelund.printers.loginName";
constexpr const char* kJobOwnerKey = "com.apple.print.JobInfo.PMJobOwner";

int spoolFlag(int count, cups_option_t* options) { return bSpoolSetting(count, options) ? 1 : 0; }

// "True..." compares as "true", "False..." as "false"; the length stays the value's own.
std::string normalisedValue(const char* value) {
    std::string v(value);
    if (v.compare(0, 4, "True") == 0) v.replace(0, 4, "true");
    else if (v.compare(0, 5, "False") == 0) v.replace(0, 5, "false");
    return v;
}

// Plain and hex-decoded values must not carry control bytes into a PJL or
// PostScript line: a job option could otherwise add commands of its own.
// Raw bytes (DES-listed keys) may hold any other byte, but a line end or
// an escape would still start a PJL command or a UEL of their own.
bool safeValue(const JobTicketValue& v) {
    for (int i = 0; i < v.length; ++i) {
        auto c = static_cast<unsigned char>(v.value[i]);
        if (v.kind == kJobTicketDesBytes ? c == '\r' || c == '\n' || c == 0x1B : c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// True when the line so far has left a double-quoted PJL string open.
bool insideQuotes(const std::string& line) { return std::count(line.begin(), line.end(), '"') % 2 == 1; }

// A value written inside a quoted string cannot hold the double quote that
// would end it early: it becomes a single quote.
void appendValue(std::string* line, const JobTicketValue& v) {
    const size_t from = line->size();
    line->append(v.value, static_cast<size_t>(v.length));
    if (insideQuotes(line->substr(0, from))) std::replace(line->begin() + static_cast<std::ptrdiff_t>(from), line->end(), '"', '\'');
}

bool isLoginNamePrefix(const std::string& name) {
    return name.size() <= strlen(kLoginNameKey) && strncmp(name.c_str(), kLoginNameKey, name.size()) == 0;
}

bool fetchArgument(const PsPjlTables& tables, const char* name, int count, cups_option_t* options,
                   JobTicketValue* out) {
    *out = JobTicketValue();
    return bWrappedCupsGetOption(tables, name, count, options, out) && safeValue(*out);
}

// Fills the converted template with the argument values and writes the line.
int composeAndWrite(const std::string& templ, const JobTicketValue* args, int argc, int count,
                    cups_option_t* options, FILE* stream) {
    if (templ.empty()) return -1;
    char converted[kPdlTemplateField];
    vSwapArgument(templ.c_str(), converted, templ.size());
    std::string line;
    const char* rest = converted;
    for (int i = 0; i < argc; ++i) {
        const char* p = rest;
        const char* hole = nullptr;
        while ((p = strstr(p, "%s")) != nullptr) {
            if (p == converted || p[-1] != '\\') {
                hole = p;
                break;
            }
            p += 2;
        }
        if (!hole) return -1;
        line.append(rest, hole);
        appendValue(&line, args[i]);
        rest = hole + 2;
    }
    line.append(rest);
    if (line.size() > kPjlLineLimit) return -1;
    vWrappedFwrite(line.data(), 1, line.size(), stream, spoolFlag(count, options));
    return 0;
}

}  // namespace

void vSwapArgument(const char* templ, char* out, size_t templLength) {
    size_t o = 0;
    for (size_t i = 0; i < templLength && templ[i] && o + 2 < kPdlTemplateField; ++i) {
        char c = templ[i];
        if (c == '\\' && templ[i + 1] == 'n') {
            out[o++] = '\n';
            ++i;
        } else if (c == '%' && (i == 0 || templ[i - 1] != '%') && isdigit(static_cast<unsigned char>(templ[i + 1]))) {
            out[o++] = '%';
            out[o++] = 's';
            ++i;  // the first digit
            if (isdigit(static_cast<unsigned char>(templ[i + 1]))) ++i;  // and a second one
        } else {
            out[o++] = c;
        }
    }
    out[o] = '\0';
}

int iCreatePjlGeneral(const PsPjlTables& tables, const PdlSyntaxItem& item, int count, cups_option_t* options,
                      FILE* stream, int argumentCount) {
    JobTicketValue args[kPjlMaxArguments];
    int argc = 0;
    if (argumentCount > 0 && !item.arguments.empty()) {
        argc = std::min({argumentCount, kPjlMaxArguments, static_cast<int>(item.arguments.size())});
        for (int i = 0; i < argc; ++i) {
            const std::string& name = item.arguments[i];
            if (fetchArgument(tables, name.c_str(), count, options, &args[i])) continue;
            if (!isLoginNamePrefix(name) || !fetchArgument(tables, kJobOwnerKey, count, options, &args[i]))
                return -1;
        }
    }
    if (!item.hasTemplate) return -1;
    return composeAndWrite(item.templ, args, argc, count, options, stream);
}

int iCreateComplexPjlGeneral(const PsPjlTables& tables, const PdlComplexItem& item, int count,
                             cups_option_t* options, FILE* stream, int argumentCount) {
    JobTicketValue args[kPjlMaxArguments];
    int argc = 0;
    if (argumentCount > 0 && !item.arguments.empty()) {
        argc = std::min({argumentCount, kPjlMaxArguments, static_cast<int>(item.arguments.size())});
        for (int i = 0; i < argc; ++i)
            if (!fetchArgument(tables, item.arguments[i].c_str(), count, options, &args[i])) return -1;
    }
    if (!item.hasTemplate) return -1;
    return composeAndWrite(item.templ, args, argc, count, options, stream);
}

int iCreatePjlDetail(const PsPjlTables& tables, int syntaxCount, const char* value,
                     const std::vector<PdlSyntaxItem>& items, int count, cups_option_t* options, FILE* stream) {
    if (syntaxCount < 1 || items.empty() || !value) return -1;
    if (syntaxCount == 1) return iCreatePjlGeneral(tables, items.front(), count, options, stream, items.front().count);

    const std::string wanted = normalisedValue(value);
    int result = -1;
    size_t walk = std::min(items.size(), static_cast<size_t>(syntaxCount));
    for (size_t i = 0; i < walk; ++i) {
        const PdlSyntaxItem& item = items[i];
        if (item.value != wanted) continue;
        if (item.hasTemplate) {
            result = iCreatePjlGeneral(tables, item, count, options, stream, item.count);
            continue;
        }
        for (const PdlComplexItem& c : item.complexItems) {
            const char* other = zrGetOption(c.item.c_str(), count, options);
            if (other && normalisedValue(other) == c.value) {
                result = iCreateComplexPjlGeneral(tables, c, count, options, stream, c.argumentCount);
                break;
            }
        }
    }
    return result;
}

void WritePJLHeader_TypeGeneral(char** /*argv*/, int count, cups_option_t* options, FILE* stream,
                                const PsPjlTables& tables) {
    // Serials 0 to 999 in order; equal serials keep their table order.
    std::vector<size_t> order(tables.pjlEntries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return tables.pjlEntries[a].serial < tables.pjlEntries[b].serial;
    });
    for (size_t index : order) {
        const PdlEntry& entry = tables.pjlEntries[index];
        if (entry.serial < 0 || entry.serial > 999) continue;
        const char* value = zrGetOption(entry.optionName.c_str(), count, options);
        if (!value) continue;
        int embedIndex = -1;
        if (bEmbedPJLMember(entry.optionName.c_str(), &embedIndex) && tables.embedEnable) continue;  // no writer
        iCreatePjlDetail(tables, entry.syntaxCount, value, entry.items, count, options, stream);
    }
}

// No option takes the embedded-ticket path in this driver: the list is empty.
bool bEmbedPJLMember(const char* /*name*/, int* outIndex) {
    if (outIndex) *outIndex = -1;
    return false;
}

void PrintPJLComment(int count, cups_option_t* options, void* /*unused*/, const char* format, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0) return;
    vWrappedFwrite(buf, 1, std::min(static_cast<size_t>(n), sizeof buf - 1), stdout, spoolFlag(count, options));
}

void DumpCUPSOptionsAsPJLComment(int count, cups_option_t* options) {
    PrintPJLComment(count, options, nullptr, "%s", "@PJL COMMENT Dump CUPS Options\n");
    for (int i = 0; i < count; ++i)
        PrintPJLComment(count, options, nullptr, "@PJL COMMENT OptionDump: %s=%s\n", options[i].name, options[i].value);
}
