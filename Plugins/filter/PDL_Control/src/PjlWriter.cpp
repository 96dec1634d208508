#include "pdl/PjlWriter.h"

#include <algorithm>
#include <cstdarg>
#include <cctype>
#include <cstring>
#include <numeric>
#include <string>

#include "pdl/Diagnostics.h"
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

// What one item needs to become a line.
struct LineSource {
    const std::vector<std::string>& names;
    int argumentCount;
    bool hasTemplate;
    const std::string& templ;
    bool loginFallback;  // a login-name argument may stand in for the job's owner
};

// Fills the template with the argument values. False when the line cannot
// be made; *missing then names the argument without a usable value, if
// that was the cause.
bool composeLine(const PsPjlTables& tables, const LineSource& src, int count, cups_option_t* options,
                 std::string* line, std::string* missing) {
    JobTicketValue args[kPjlMaxArguments];
    int argc = 0;
    if (src.argumentCount > 0 && !src.names.empty()) {
        argc = std::min({src.argumentCount, kPjlMaxArguments, static_cast<int>(src.names.size())});
        for (int i = 0; i < argc; ++i) {
            const std::string& name = src.names[i];
            if (fetchArgument(tables, name.c_str(), count, options, &args[i])) continue;
            if (src.loginFallback && isLoginNamePrefix(name) &&
                fetchArgument(tables, kJobOwnerKey, count, options, &args[i]))
                continue;
            *missing = name;
            return false;
        }
    }
    if (!src.hasTemplate || src.templ.empty()) return false;
    char converted[kPdlTemplateField];
    vSwapArgument(src.templ.c_str(), converted, src.templ.size());
    line->clear();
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
        if (!hole) return false;
        line->append(rest, hole);
        appendValue(line, args[i]);
        rest = hole + 2;
    }
    line->append(rest);
    return line->size() <= kPjlLineLimit;
}

// Composes and writes; a missing argument is worth a debug line, as the
// rule's line is then left out of the job.
int writeItem(const PsPjlTables& tables, const LineSource& src, int count, cups_option_t* options, FILE* stream) {
    std::string line, missing;
    if (!composeLine(tables, src, count, options, &line, &missing)) {
        if (!missing.empty())
            vDebugMessage(("The rule argument " + missing + " has no usable value: its line is left out.\n").c_str());
        return -1;
    }
    vWrappedFwrite(line.data(), 1, line.size(), stream, spoolFlag(count, options));
    return 0;
}

LineSource sourceOf(const PdlSyntaxItem& item, int argumentCount) {
    return {item.arguments, argumentCount, item.hasTemplate, item.templ, true};
}
LineSource sourceOf(const PdlComplexItem& item, int argumentCount) {
    return {item.arguments, argumentCount, item.hasTemplate, item.templ, false};
}

// The item choice by the option's value; each chosen item goes to line().
template <class LineFn>
int chooseItems(int syntaxCount, const char* value, const std::vector<PdlSyntaxItem>& items, int count,
                cups_option_t* options, LineFn line) {
    if (syntaxCount < 1 || items.empty() || !value) return -1;
    if (syntaxCount == 1) return line(sourceOf(items.front(), items.front().count));

    const std::string wanted = normalisedValue(value);
    int result = -1;
    size_t walk = std::min(items.size(), static_cast<size_t>(syntaxCount));
    for (size_t i = 0; i < walk; ++i) {
        const PdlSyntaxItem& item = items[i];
        if (item.value != wanted) continue;
        if (item.hasTemplate) {
            result = line(sourceOf(item, item.count));
            continue;
        }
        for (const PdlComplexItem& c : item.complexItems) {
            const char* other = zrGetOption(c.item.c_str(), count, options);
            if (other && normalisedValue(other) == c.value) {
                result = line(sourceOf(c, c.argumentCount));
                break;
            }
        }
    }
    return result;
}

const PdlEntry* pjlEntryOf(const PsPjlTables& tables, const char* optionName) {
    for (const PdlEntry& e : tables.pjlEntries)
        if (e.optionName == optionName) return &e;
    return nullptr;
}

// A public user has no name or key, and a job through the intermediate
// server is authenticated by that server's own lines.
constexpr ProtectedEntry kProtectedEntries[] = {
    {"OutputMethod", "Secure", "secure print", "its ID and password", {}},
    {"OutputMethod", "Store", "saving in a user box", "its box number", {}},
    {"OutputMethod", "StorePrint", "saving in a user box", "its box number", {}},
    {"ZRAuthentication", "true", "user authentication", "its user name and password",
     {{"UserType", "Public"}, {"NameServerUserName", nullptr}}},
    {"NameServerPublic", "false", "user authentication at the intermediate server", "its user name and password", {}},
};

bool exempt(const ProtectedEntry& p, int count, cups_option_t* options) {
    for (const ProtectedEntry::Exemption& e : p.unless) {
        if (!e.key) continue;
        const char* value = zrGetOption(e.key, count, options);
        if (value && (!e.value || strcmp(value, e.value) == 0)) return true;
    }
    return false;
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
    return writeItem(tables, sourceOf(item, argumentCount), count, options, stream);
}

int iCreateComplexPjlGeneral(const PsPjlTables& tables, const PdlComplexItem& item, int count,
                             cups_option_t* options, FILE* stream, int argumentCount) {
    return writeItem(tables, sourceOf(item, argumentCount), count, options, stream);
}

int iCreatePjlDetail(const PsPjlTables& tables, int syntaxCount, const char* value,
                     const std::vector<PdlSyntaxItem>& items, int count, cups_option_t* options, FILE* stream) {
    return chooseItems(syntaxCount, value, items, count, options, [&](const LineSource& src) {
        return writeItem(tables, src, count, options, stream);
    });
}

bool bPjlRuleComposes(const PsPjlTables& tables, const char* optionName, int count, cups_option_t* options) {
    const PdlEntry* entry = optionName ? pjlEntryOf(tables, optionName) : nullptr;
    const char* value = optionName ? zrGetOption(optionName, count, options) : nullptr;
    if (!entry || !value || entry->serial < 0 || entry->serial > 999) return false;
    return chooseItems(entry->syntaxCount, value, entry->items, count, options, [&](const LineSource& src) {
               std::string line, missing;
               return composeLine(tables, src, count, options, &line, &missing) ? 0 : -1;
           }) == 0;
}

namespace {

bool asks(const ProtectedEntry& p, int count, cups_option_t* options) {
    const char* value = zrGetOption(p.option, count, options);
    return value && normalisedValue(value) == p.value && !exempt(p, count, options);
}

}  // namespace

const ProtectedEntry* pstUnwritableProtectedEntry(const PsPjlTables& tables, int count, cups_option_t* options) {
    for (const ProtectedEntry& p : kProtectedEntries)
        if (asks(p, count, options) && !bPjlRuleComposes(tables, p.option, count, options)) return &p;
    return nullptr;
}

const ProtectedEntry* pstProtectedEntryAsked(int count, cups_option_t* options) {
    for (const ProtectedEntry& p : kProtectedEntries)
        if (asks(p, count, options)) return &p;
    return nullptr;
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
