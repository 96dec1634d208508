#include "pdl/PsUtil.h"

#include <cups/ppd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "pdl/FilterGlobals.h"
#include "pdl/FilterName.h"
#include "pdl/JobOptions.h"
#include "pdl/PjlWriter.h"
#include "pdl/SpoolFile.h"

namespace {

int spoolFlag(int count, cups_option_t* options) { return bSpoolSetting(count, options) ? 1 : 0; }

void writeOut(const char* text) { vStreamPrint(stdout, text); }

const ppd_size_t* markedPageSize() {
    if (!gPpdFileT) return nullptr;
    for (int i = 0; i < gPpdFileT->num_sizes; ++i)
        if (gPpdFileT->sizes[i].marked) return &gPpdFileT->sizes[i];
    return nullptr;
}

// Tray names of the device and the numbers its MediaPosition takes.
struct TrayPosition {
    const char* name;
    const char* position;
};
constexpr TrayPosition kTrayPositions[] = {
    {"Tray1", "3"}, {"Tray2", "0"}, {"Tray3", "1"}, {"Tray4", "2"}, {"Tray5", "38"},
};

// The switch and tray options of an inserted sheet.
struct SheetTrayOptions {
    int pageKind;
    const char* switchName;
    const char* trayName;
};
constexpr SheetTrayOptions kSheetTrays[] = {
    {kPageInterleave, "OHPInterleave", "OHPOpTray"},
    {kPageBackCover, "BackCoverPage", "BackCoverTray"},
    {kPageFrontCover, "FrontCoverPage", "FrontCoverTray"},
};

void writeDuplex(bool duplex, bool tumble) {
    char buf[64];
    snprintf(buf, sizeof buf, "<</Duplex %s>>setpagedevice\n", duplex ? "true" : "false");
    writeOut(buf);
    snprintf(buf, sizeof buf, "<</Tumble %s>>setpagedevice\n", tumble ? "true" : "false");
    writeOut(buf);
}

// The half-turn of the page for its orientation. A page that CUPS's pstops
// turned for "orientation-requested" already spans the paper as it lies.
void rotationText(int count, cups_option_t* options, char* buf, size_t size) {
    if (bLandscapeOrientation(iGetPageOrient(count, options)))
        snprintf(buf, size, "currentpagedevice /PageSize get aload pop exch translate %d rotate\n", 180);
    else
        snprintf(buf, size, "currentpagedevice /PageSize get aload pop translate %d rotate\n", 180);
}

// Not laid out, the job's pages are the sheets: the turn goes into the page
// device's BeginPage, which runs at the start of every sheet after the
// graphics state is reset, so it holds whatever the producer does around its
// showpage (gsave showpage grestore, showpage restore) and after a page's own
// setpagedevice. Installed once: a BeginPage that starts with /ZRhalfTurn is
// already ours; the one before it is kept inside ours by value. The operator
// itself installs it: pstops' n-up output turns the name off for the job.
void sheetTurnText(int count, cups_option_t* options, char* buf, size_t size) {
    snprintf(buf, size,
             "currentpagedevice/BeginPage get dup type dup/arraytype eq exch/packedarraytype eq or"
             "{dup length 0 gt{dup 0 get/ZRhalfTurn eq}{false}ifelse}{false}ifelse"
             "{pop}{<</BeginPage[/ZRhalfTurn/pop load 6 -1 roll/exec load/currentpagedevice load/PageSize/get load"
             "/aload load/pop load%s/translate load %d/rotate load]cvx>>systemdict/setpagedevice get exec}ifelse\n",
             bLandscapeOrientation(iGetPageOrient(count, options)) ? "/exch load" : "", 180);
}

}  // namespace

void vGetPaperSize(int count, cups_option_t* options, PaperSize* out) {
    if (!out) return;
    if (bGetCustomPaperSize(count, options)) {
        CustomPaperSize c = sGetCustomPaperSize(count, options);
        out->width = c.width;
        out->height = c.height;
        return;
    }
    if (const ppd_size_t* s = markedPageSize()) {
        out->width = static_cast<int>(s->width);
        out->height = static_cast<int>(s->length);
    }
}

void vGetPaperMargin(int count, cups_option_t* options, PaperMargin* out) {
    if (!out) return;
    if (bGetCustomPaperSize(count, options) && gPpdFileT) {
        out->left = static_cast<int>(gPpdFileT->custom_margins[0]);
        out->bottom = static_cast<int>(gPpdFileT->custom_margins[1]);
        return;
    }
    if (const ppd_size_t* s = markedPageSize()) {
        out->left = static_cast<int>(s->left);
        out->bottom = static_cast<int>(s->bottom);
        return;
    }
    out->left = 12;
    out->bottom = 12;
}

void vConvertNupScale(const PaperSize& size, const PaperMargin& margin, float* scaleX, float* scaleY,
                      float* offsetA, float* offsetB, int mode) {
    float W = static_cast<float>(size.width), H = static_cast<float>(size.height);
    float l = static_cast<float>(margin.left), b = static_cast<float>(margin.bottom);
    if (mode == 3) {
        float s1 = (H / 3 - 2 * b) / (W - 2 * l);
        float s2 = (W / 2 - 2 * l) / (H - 2 * b);
        float s = s1 < s2 ? s1 : s2;
        *scaleX = *scaleY = s;
        *offsetA = (H - 3 * s * W) / 2 - b;
    } else if (mode == 1) {
        float s1 = (H / 2 - 2 * l) / (W - 2 * l);
        float s2 = (W - 2 * b) / (H - 2 * b);
        float s = s1 < s2 ? s1 : s2;
        *scaleX = *scaleY = s;
        *offsetB = ((W - 2 * l) - s * (H - 2 * b)) / 2;
    }
}

bool bJudgementPsDscEntries(const char* line, char* keywordBuffer, const PsPjlTables& tables) {
    if (!line || !keywordBuffer) return false;
    for (const PdlEntry& e : tables.psEntries) {
        if (e.featureKeyword.empty()) continue;
        std::string probe = "*" + e.featureKeyword + " ";
        if (strstr(line, probe.c_str())) {
            memcpy(keywordBuffer, e.featureKeyword.c_str(), e.featureKeyword.size() + 1);
            return true;
        }
    }
    return false;
}

int iWritePS_DscEntry(int count, cups_option_t* options, FILE* stream, const char* keyword,
                      const PsPjlTables& tables) {
    if (!keyword) return -1;
    int result = -1;
    for (const PdlEntry& e : tables.psEntries) {
        if (e.featureKeyword != keyword) continue;
        const char* value = zrGetOption(e.optionName.c_str(), count, options);
        if (!value) break;
        result = iCreatePjlDetail(tables, e.syntaxCount, value, e.items, count, options, stream);
    }
    return result;
}

namespace {
bool gHalfTurnWritten = false;
}

bool bHalfTurnWritten() { return gHalfTurnWritten; }

std::string PsDscEntryLabel(const char* line, size_t length, int count, cups_option_t* options, const char* keyword,
                            const PsPjlTables& tables) {
    // A line with a zero byte inside is left as it came.
    if (!line || !keyword || strlen(line) != length) return {};
    const PdlEntry* rule = nullptr;
    for (const PdlEntry& e : tables.psEntries) {
        if (e.featureKeyword != keyword) continue;
        rule = &e;
        break;  // the first rule decides whether anything is written, as in iWritePS_DscEntry
    }
    const char* value = rule ? zrGetOption(rule->optionName.c_str(), count, options) : nullptr;
    if (!value || rule->syntaxCount < 1 || rule->items.empty()) return {};
    // A rule of several choices writes only for a value it names (compared as the rule writer does).
    if (rule->syntaxCount > 1) {
        std::string wanted = value;
        if (wanted.compare(0, 4, "True") == 0) wanted.replace(0, 4, "true");
        else if (wanted.compare(0, 5, "False") == 0) wanted.replace(0, 5, "false");
        size_t walk = std::min(rule->items.size(), static_cast<size_t>(rule->syntaxCount));
        if (std::none_of(rule->items.begin(), rule->items.begin() + static_cast<std::ptrdiff_t>(walk),
                         [&](const PdlSyntaxItem& item) { return item.value == wanted; }))
            return {};
    }
    // Only a choice keyword may stand in the comment: nothing that would end or split the line.
    if (!*value || strlen(value) > 40) return {};
    for (const char* p = value; *p; ++p)
        if (*p <= ' ' || *p >= 0x7F || *p == '/' || *p == ':') return {};
    std::string probe = "*";
    probe.append(keyword).append(" ");
    const char* at = strstr(line, probe.c_str());
    if (!at) return {};
    const char* end = line + strcspn(line, "\r\n");
    return std::string(line, at) + probe + value + end;
}

void WritePSOperator_After_BeginPageSetup(int count, cups_option_t* options, FILE* stream) {
    if (!bGetRotate180(count, options)) return;
    gHalfTurnWritten = true;
    bool spool = bSpoolSetting(count, options);
    // pictwpstops turns its own n-up sheets; every other producer's pages are
    // turned here (the job reaches the filter through pstops or Ghostscript).
    if (!spool && gFilterType == kFilterPictwpstops && iGetNupFaces(count, options) != 1) return;
    char buf[512];
    if (spool)
        rotationText(count, options, buf, sizeof buf);  // the layouts place each page in its own box
    else
        sheetTurnText(count, options, buf, sizeof buf);
    vWrappedFprintf(stream, buf, spool ? 1 : 0);
}

void WritePSOperator_Before_Trailer(int, cups_option_t*, FILE*) {}

void WritePS_PclOrientation(int count, cups_option_t* options) {
    int faces = iGetNupFaces(count, options);
    int v = faces == 2 || faces == 6 ? 1 : 0;
    const char* req = zrGetOption("orientation-requested", count, options);
    if (req && (strcmp(req, "4") == 0 || strcmp(req, "5") == 0)) v = !v;
    char buf[128];
    snprintf(buf, sizeof buf, "<</PclOrientation %d>> /ZROptions /ProcSet findresource /setZRoptions get exec\n", v);
    vWrappedFprintf(stdout, buf, spoolFlag(count, options));
}

void WritePS_MediaPosition_BottomHalf(int count, cups_option_t* options, int pageKind) {
    const char* tray = nullptr;
    bool inserted = false;
    for (const auto& t : kSheetTrays) {
        if (t.pageKind != pageKind) continue;
        inserted = true;
        if (bIsTrueValue(zrGetOption(t.switchName, count, options))) tray = zrGetOption(t.trayName, count, options);
    }
    // The job's own tray (the view holds the queue's default for it).
    if (!inserted) tray = zrGetOption("ZRInputSlot", count, options);
    if (tray) {
        for (const auto& p : kTrayPositions) {
            if (strcasecmp(tray, p.name) != 0) continue;
            char buf[512];
            snprintf(buf, sizeof buf,
                     "currentpagedevice /InputAttributes get %s known {\n<</ManualFeed false\n"
                     "\tcurrentpagedevice /orgTraySwitch 2 copy known {\n\t\tget /TraySwitch exch\n"
                     "\t}{\n\t\tpop pop\n\t}ifelse\n\t/MediaPosition %s>>setpagedevice\n}if\n",
                     p.position, p.position);
            writeOut(buf);
            return;
        }
        if (strcasecmp(tray, "Manual") == 0) {
            writeOut("<</ManualFeed true /MediaPosition 3>>setpagedevice\n");
            return;
        }
    }
    writeOut("<</ManualFeed false /TraySwitch true /MediaPosition null>>setpagedevice\n");
}

void WritePS_MediaType_InsertPage_BottomHalf(int count, cups_option_t* options, int pageKind) {
    if (pageKind >= 1 && pageKind <= 4) {
        writeOut("<</MediaType (plain)>>setpagedevice\n");
        return;
    }
    if (const char* type = zrGetOption("MediaType", count, options)) WritePS_MediaType_BottomHalf(0, nullptr, type);
}

void WritePS_MediaType_BottomHalf(int, cups_option_t*, const char* mediaType) {
    if (!gPpdFileT || !mediaType) return;
    for (int g = 0; g < gPpdFileT->num_groups; ++g) {
        const ppd_group_t& group = gPpdFileT->groups[g];
        if (strcmp(group.name, "*Tray") != 0) continue;
        for (int o = 0; o < group.num_options; ++o) {
            const ppd_option_t& option = group.options[o];
            if (strcmp(option.keyword, "MediaType") != 0) continue;
            for (int c = 0; c < option.num_choices; ++c) {
                const ppd_choice_t& choice = option.choices[c];
                if (strcmp(choice.choice, mediaType) != 0 || !choice.code) continue;
                if (strlen(choice.code) < 4095) {
                    writeOut(choice.code);
                    writeOut("\n");
                }
            }
        }
    }
}

void WritePS_ModifyToCoverPageDuplex_BottomHalf(int count, cups_option_t* options, int coverKind) {
    if (coverKind == 2) {
        writeDuplex(false, false);
    } else if (coverKind == 3) {
        writeDuplex(true, bLandscapeOrientation(iGetOrient(count, options)));
    }
}

void WritePS_RestoreDuplex_BottomHalf(int count, cups_option_t* options) {
    if (iGetBooklet(count, options)) {
        writeDuplex(true, true);
        return;
    }
    switch (iGetDuplex(count, options)) {
    case 2: writeDuplex(true, false); break;
    case 3: writeDuplex(true, true); break;
    default: writeDuplex(false, false); break;
    }
}

void WritePS_180RotateOperator(int count, cups_option_t* options) {
    char buf[128];
    rotationText(count, options, buf, sizeof buf);
    vWrappedFprintf(stdout, buf, spoolFlag(count, options));
}

void WritePS_180RotateOperator_BottomHalf(int count, cups_option_t* options) {
    char buf[128];
    rotationText(count, options, buf, sizeof buf);
    writeOut(buf);
}

void WritePS_NumCopies_BottomHalf(int, cups_option_t*, int copies) {
    char buf[64];
    snprintf(buf, sizeof buf, "<< /NumCopies %d >>setpagedevice\n", copies);
    writeOut(buf);
}
