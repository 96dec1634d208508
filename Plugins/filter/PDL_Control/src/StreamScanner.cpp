#include "pdl/StreamScanner.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "common/SystemInfo.h"
#include "pdl/ByteScan.h"
#include "pdl/FilterGlobals.h"
#include "pdl/FilterName.h"
#include "pdl/PjlWriter.h"
#include "pdl/PsUtil.h"
#include "pdl/SpoolFile.h"
#include "pdl/UpstreamRewrites.h"

const char kUEL[] = "\x1b%-12345X";

namespace {

bool xFlag = false;    // "@PJL EOJ" seen
bool eofFlag = false;  // "%%EOF" seen
float xScale = 1.0f;   // horizontal scale of the last "translate ... scale" line
// A job without page comments has no page setup to turn its sheets after.
// It begins "%!PS" (not "%!PS-Adobe-") and no comment follows that line: the
// half turn goes in before its second line. It lives in the page device, so
// it turns every sheet however the job ends them.
enum class FirstLines { Unseen, SecondPending, Seen };
FirstLines firstLines = FirstLines::Unseen;

bool startsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

void turnBeforeSecondLine(const char* text, const ScanJob& job) {
    if (firstLines != FirstLines::SecondPending) return;
    firstLines = FirstLines::Seen;
    if (!startsWith(text, "%%")) WritePSOperator_After_BeginPageSetup(job.count, job.options, stdout);
}

void noteFirstLine(const char* text, const ScanJob& job) {
    if (firstLines != FirstLines::Unseen || startsWith(text, kUEL) || startsWith(text, "@PJL")) return;
    const bool withoutComments = startsWith(text, "%!") && !startsWith(text, "%!PS-Adobe-");
    firstLines = job.rotate180 && !job.spool && withoutComments ? FirstLines::SecondPending : FirstLines::Seen;
}

constexpr char kBeginPageSetupCg[] = "%%BeginPageSetup\ncg_md begin\n";

// The line as text, with a quick look at the bytes that most tests need:
// nearly every PostScript line has no "%", "@" or ESC and skips those tests.
struct Line {
    char* text;
    size_t* length;
    bool percent = false, at = false, esc = false;
    // Where "%%" stands in the line: every DSC test starts there.
    static constexpr int kMaxMarks = 4;
    int marks = 0;  // -1: too many to list, search the whole line
    size_t mark[kMaxMarks] = {};

    Line(char* t, size_t* n, const LineBytes* known) : text(t), length(n) {
        if (known) take(*known);
        else refresh();
    }
    void refresh() { take(zrClassifyLine(text, *length, kLineBufferSize)); }
    void take(const LineBytes& b) {
        percent = b.percent;
        at = b.at;
        esc = b.escape;
        marks = 0;
        for (const char* p = percent ? strstr(text, "%%") : nullptr; p; p = strstr(p + 1, "%%")) {
            if (marks == kMaxMarks) {
                marks = -1;
                break;
            }
            mark[marks++] = static_cast<size_t>(p - text);
        }
    }
    bool has(const char* needle) const { return strstr(text, needle) != nullptr; }
    // needle begins with "%%".
    bool hasDsc(const char* needle) const {
        if (marks < 0) return has(needle);
        size_t n = strlen(needle) - 2;
        for (int i = 0; i < marks; ++i)
            if (strncmp(text + mark[i] + 2, needle + 2, n) == 0) return true;
        return false;
    }
    bool hasPjl(const char* needle) const { return at && has(needle); }
    bool hasUEL() const { return esc && has(kUEL); }
    void replace(const char* newText, size_t n) {
        memcpy(text, newText, n);
        text[n] = '\0';
        *length = n;
        refresh();
    }
    // The line goes on with its bytes after the first n.
    void dropFront(size_t n) {
        memmove(text, text + n, *length - n);
        *length -= n;
        text[*length] = '\0';
        refresh();
    }
};

void write(const ScanJob& job, const void* bytes, size_t n) { vWrappedFwrite(bytes, 1, n, stdout, job.spool ? 1 : 0); }
void print(const ScanJob& job, const char* text) { write(job, text, strlen(text)); }

void writeRuleLines(const ScanJob& job) {
    WritePJLHeader_TypeGeneral(job.argv, job.count, job.options, stdout, *job.tables);
}

// The upstream n-up filter strokes its frame one point inside the cell of
// the unscaled page; keep that one point whatever the scale.
void rewriteBorderRectangle(Line& line) {
    if (line.has("translate") && line.has("scale")) {
        float a, b, s, t;
        if (sscanf(line.text, "%f %f translate %f %f scale", &a, &b, &s, &t) >= 3) xScale = s;
    }
    if (line.has("ESPrs\n") || line.has("ESPrs\r")) {
        float x, y, w, h;
        if (sscanf(line.text, "%f %f %f %f ESPrs", &x, &y, &w, &h) == 4 && w != 0 && h != 0 &&
            std::isfinite(xScale) && xScale != 0) {
            float d = 1 / xScale;
            char buf[kLineBufferSize];
            int n = snprintf(buf, sizeof buf, "%.2f %.2f %.2f %.2f ESPrs\r\n", x + d, y + d, w - 2 * d, h - 2 * d);
            if (n > 0 && static_cast<size_t>(n) < sizeof buf) line.replace(buf, static_cast<size_t>(n));
        }
    }
}

// The phases of a line, in the order the scanner runs them.

// A new PJL job after the end of the previous one is armed again; the
// Ctrl-D after %%EOF is dropped (true).
bool rearmAfterJobEnd(const Line& line, StreamScanState& st) {
    if (line.hasPjl("@PJL EOJ")) xFlag = true;
    if (xFlag && line.hasUEL()) {
        st.firstLineSeen = st.pjlJobOpened = st.pjlRulesWritten = st.inputJobNameHandled = false;
        xFlag = false;
    }
    if (line.hasDsc("%%EOF")) eofFlag = true;
    return eofFlag && *line.length == 1 && line.text[0] == 0x04;
}

// The job header in front of the first line.
void writeJobHeaderAtFirstLine(const Line& line, const ScanJob& job, StreamScanState& st) {
    if (!st.firstLineSeen && !st.pjlJobOpened && job.tablesLoaded && !line.hasUEL()) {
        print(job, kUEL);
        print(job, "@PJL JOB\n");
        writeRuleLines(job);
        print(job, "@PJL ENTER LANGUAGE = POSTSCRIPT\n");
        st.pjlJobOpened = st.pjlRulesWritten = true;
    }
    st.firstLineSeen = true;
}

// A job that brings its own PJL gets the rule lines at the end of it: the
// device reads PJL from a UEL up to the first line that is no PJL command,
// or up to its language switch. Empty lines after the PJL lines wait, so
// that the rules follow the job's last PJL line wherever the device takes
// the language to start.

bool isPjlCommand(const char* text) { return startsWith(text, "@PJL"); }

bool isLanguageSwitch(const char* text) {
    if (!isPjlCommand(text)) return false;
    text += strlen("@PJL");
    text += strspn(text, " \t");
    return strncasecmp(text, "ENTER", 5) == 0 && (text[5] == ' ' || text[5] == '\t');
}

bool onlyLineEnds(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (text[i] != '\n' && text[i] != '\r') return false;
    return n > 0;
}

bool endsLine(const Line& line) {
    return *line.length > 0 && (line.text[*line.length - 1] == '\n' || line.text[*line.length - 1] == '\r');
}

// Spaces and a Ctrl-D before a UEL carry nothing that would print.
bool blank(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!strchr(" \t\f\x04", text[i]) || text[i] == '\0') return false;
    return true;
}

void writeHeldLineEnds(const ScanJob& job, StreamScanState& st) {
    if (st.ownPjlHeldLineEnds.empty()) return;
    write(job, st.ownPjlHeldLineEnds.data(), st.ownPjlHeldLineEnds.size());
    st.ownPjlHeldLineEnds.clear();
}

void closeOwnPjl(const ScanJob& job, StreamScanState& st) {
    writeRuleLines(job);
    st.pjlRulesWritten = true;
    st.ownPjlOpen = false;
    writeHeldLineEnds(job, st);
}

// The job's PJL after a UEL of the line; the UEL's own line may already
// hold the start of the print data, or the language switch.
bool openOwnPjl(Line& line, const ScanJob& job, StreamScanState& st, bool firstLine) {
    const char* first = strstr(line.text, kUEL);
    const char* last = first;
    for (const char* p = first; p; p = strstr(p + 1, kUEL)) last = p;
    if (firstLine && !blank(line.text, static_cast<size_t>(first - line.text))) {
        st.dataBeforeOwnPjl = true;
        if (job.mustNotPrintOpenly) return true;
    }
    writeHeldLineEnds(job, st);
    st.ownPjlOpen = true;
    const size_t afterUEL = static_cast<size_t>(last - line.text) + strlen(kUEL);
    const char* rest = line.text + afterUEL;
    const size_t restLength = *line.length - afterUEL;
    st.ownPjlLineUnended = isPjlCommand(rest) && !endsLine(line);
    if (restLength == 0 || (isPjlCommand(rest) && !isLanguageSwitch(rest))) return false;
    write(job, line.text, afterUEL);
    line.dropFront(afterUEL);
    if (onlyLineEnds(line.text, *line.length)) {
        st.ownPjlHeldLineEnds.append(line.text, *line.length);
        return true;
    }
    closeOwnPjl(job, st);
    return false;
}

// Writes what goes before the line; true when the line itself is held.
bool placeRulesInOwnPjl(Line& line, const ScanJob& job, StreamScanState& st, bool firstLine) {
    if (st.pjlRulesWritten || !job.tablesLoaded) {
        st.ownPjlOpen = false;  // the rules went in front of a language switch inside a line
        return false;
    }
    if (line.hasUEL()) return openOwnPjl(line, job, st, firstLine);
    if (!st.ownPjlOpen) return false;
    if (st.ownPjlLineUnended || (isPjlCommand(line.text) && !isLanguageSwitch(line.text))) {
        st.ownPjlLineUnended = !endsLine(line);
        writeHeldLineEnds(job, st);
        return false;
    }
    if (onlyLineEnds(line.text, *line.length)) {
        st.ownPjlHeldLineEnds.append(line.text, *line.length);
        return true;
    }
    // Line ends before the job's own language switch reach the device as
    // they came: its PJL goes on past them.
    if (isLanguageSwitch(line.text)) writeHeldLineEnds(job, st);
    closeOwnPjl(job, st);
    return false;
}

// A language switch inside a line gets the rule lines in front of that
// line; the job's own job name line gives way to the filter's own job line.
void fitInputPjl(const Line& line, const ScanJob& job, StreamScanState& st) {
    if (!st.pjlRulesWritten && job.tablesLoaded && line.hasPjl("@PJL ENTER LANGUAGE = POSTSCRIPT")) {
        writeRuleLines(job);
        st.pjlRulesWritten = true;
    }
    if (!st.inputJobNameHandled && line.hasPjl("@PJL JOB NAME")) {
        if (line.hasUEL()) {
            print(job, kUEL);
            print(job, "@PJL JOB\n");
        }
        st.inputJobNameHandled = true;
        st.writeThisLine = false;
    }
}

// Who wrote the job; banner pages.
void noteProducer(const Line& line, StreamScanState& st) {
    if (!st.creatorIdentified && line.hasDsc("%%Creator:")) st.creatorIdentified = bSupportedMainSetFilterName(line.text);
    if (!giCupsBanner && line.hasDsc("%%DocumentSuppliedResources:") && line.has("procset") && line.has("bannerprint"))
        giCupsBanner = true;
}

// Showpage redefinitions that a bordered booklet must not see.
void dropShowpageRedefinitions(const Line& line, const ScanJob& job, StreamScanState& st) {
    const bool borderBooklet = job.borderType != kBorderNone && job.booklet != kBookletNone;
    if (borderBooklet && !st.pictTitleSeen &&
        (line.has("userdict/ESPshowpage/showpage load put\n") || line.has("userdict/showpage{}put\n")))
        st.writeThisLine = false;
    if (gFilterType == kFilterPictwpstops && line.has("/Title")) st.pictTitleSeen = true;
    if (line.hasDsc("%%Pages:") && !line.has("(atent)")) st.pagesSeen = true;
    if (st.pagesSeen && borderBooklet && !st.pictTitleSeen && line.has("userdict/showpage/ESPshowpage load put\n"))
        st.writeThisLine = false;
}

// The upstream filters' own n-up framing, and the border rectangle of the
// upstream n-up filter.
void rewriteUpstreamNup(Line& line, char* scratch, const ScanJob& job, StreamScanState& st, bool newer) {
    if (job.layoutNup && gFilterType == kFilterPictwpstops)
        vSupportedMainNupAndRotate180Pictwpstops(line.text, line.length, scratch, job, &st);
    if (gFilterType == kFilterCgpdftops) {
        vSupportedMainNupAndRotate180Cgpdftops(line.text, line.length, job, &st);
        line.refresh();
    }
    if (newer && job.borderType != kBorderNone) rewriteBorderRectangle(line);
}

// cgpdftops opens a page's setup before its graphics state: the comment is
// held back (true) and put just before "cg_md begin".
bool holdPageSetup(Line& line, const ScanJob& job, StreamScanState& st, bool newer) {
    if (!newer || job.faces >= 2 || gFilterType != kFilterCgpdftops) {
        if (line.hasDsc("%%BeginPageSetup")) ++gPageCount;
        return false;
    }
    if (line.hasDsc("%%BeginPageSetup")) {
        ++gPageCount;
        st.pageSetupHeld = true;
        return true;
    }
    if (st.pageSetupHeld && line.has("cg_md begin")) {
        line.replace(kBeginPageSetupCg, sizeof kBeginPageSetupCg - 1);
        st.pageSetupHeld = false;
    }
    return false;
}

// The end of the setup is noted; the trailer gets its operators in front.
void noteSetupEndAndTrailer(const Line& line, const ScanJob& job, StreamScanState& st) {
    if (!st.endSetupSeen && line.hasDsc("%%EndSetup")) st.endSetupSeen = true;
    if (line.hasDsc("%%Trailer")) WritePSOperator_Before_Trailer(job.count, job.options, stdout);
}

// Feature replacement. When the rule writes nothing the block passes
// through whole.
void replaceFeatureCode(Line& line, char* featureKeyword, const ScanJob& job, StreamScanState& st) {
    if (st.feature == FeatureBlock::Replaced) {
        st.writeThisLine = false;
    } else if (st.feature == FeatureBlock::ReplacementDue) {
        int written = iWritePS_DscEntry(job.count, job.options, stdout, featureKeyword, *job.tables);
        if (written == 0) {
            st.feature = FeatureBlock::Replaced;
            st.writeThisLine = false;
        } else {
            st.feature = FeatureBlock::Outside;
        }
    } else if (job.tablesLoaded && line.hasDsc("%%BeginFeature:")) {
        if (!bJudgementPsDscEntries(line.text, featureKeyword, *job.tables)) return;
        st.feature = FeatureBlock::ReplacementDue;
        // The comment names the choice that the replacement writes, not the one it replaces.
        std::string label = PsDscEntryLabel(line.text, *line.length, job.count, job.options, featureKeyword, *job.tables);
        if (!label.empty() && label.size() < kLineBufferSize) line.replace(label.data(), label.size());
    }
}

// The end of a feature block (true); the orientation call goes before the first one.
bool endFeatureBlock(const Line& line, const ScanJob& job, char* featureKeyword, StreamScanState& st) {
    if (!line.hasDsc("%%EndFeature")) return false;
    if (st.pclOrientationPending) {
        WritePS_PclOrientation(job.count, job.options);
        st.pclOrientationPending = false;
    }
    featureKeyword[0] = '\0';
    st.feature = FeatureBlock::Outside;
    return true;
}

// The line itself, and the half turn of a job without page comments around it.
void writeLine(const Line& line, const ScanJob& job, const StreamScanState& st, bool endFeature) {
    turnBeforeSecondLine(line.text, job);
    if (st.writeThisLine || endFeature) write(job, line.text, *line.length);
    noteFirstLine(line.text, job);
}

// After the line: the setup and page comments are noted, a page's setup
// gets its operators, and a binary block switches to copying bytes.
void noteAfterLine(const Line& line, const ScanJob& job, StreamScanState& st) {
    if (!st.beginSetupSeen && line.hasDsc("%%BeginSetup")) st.beginSetupSeen = true;
    if (line.hasDsc("%%Page:")) st.pageCommentSeen = true;
    if (line.hasDsc("%%BeginPageSetup")) {
        WritePSOperator_After_BeginPageSetup(job.count, job.options, stdout);
        st.cgLogicalPageStarted = st.pageCommentSeen = false;
    }
    if (line.hasDsc("%%BeginBinary")) st.binary = kBinaryBlock;
    else if (line.hasDsc("%%BeginData")) st.binary = kDataBlock;
}

}  // namespace

void vResetStreamScanner() {
    xFlag = false;
    eofFlag = false;
    xScale = 1.0f;
    firstLines = FirstLines::Unseen;
}

void vStreamScanEnd(const ScanJob& job, StreamScanState* statePtr) { writeHeldLineEnds(job, *statePtr); }

bool bStreamScanPassesPlainLines(const ScanJob& job, const StreamScanState& st) {
    // The job header before the first line, the end of a job's own PJL, a
    // matched feature block being replaced, binary data, the upstream
    // filters' per-line rewrites and the border rectangle all act on lines
    // without those bytes, and so may the half turn before a job's second line.
    return st.firstLineSeen && !st.ownPjlOpen && firstLines != FirstLines::SecondPending &&
           st.feature == FeatureBlock::Outside && st.binary == kNoBinaryBlock && job.borderType == kBorderNone &&
           gFilterType != kFilterCgpdftops &&
           !(job.layoutNup && gFilterType == kFilterPictwpstops);
}

void vStreamScanLine(char* text, size_t* length, char* scratch, char* featureKeyword, const ScanJob& job,
                     StreamScanState* statePtr, const LineBytes* known) {
    StreamScanState& st = *statePtr;
    Line line(text, length, known);
    const bool newer = bIsSystemAtLeast_10_5();

    const bool firstLine = !st.inputLineSeen;
    st.inputLineSeen = true;
    if (newer && rearmAfterJobEnd(line, st)) return;
    writeJobHeaderAtFirstLine(line, job, st);
    if (placeRulesInOwnPjl(line, job, st, firstLine)) return;
    fitInputPjl(line, job, st);
    noteProducer(line, st);
    dropShowpageRedefinitions(line, job, st);
    rewriteUpstreamNup(line, scratch, job, st, newer);
    if (holdPageSetup(line, job, st, newer)) return;
    noteSetupEndAndTrailer(line, job, st);
    replaceFeatureCode(line, featureKeyword, job, st);
    const bool endFeature = endFeatureBlock(line, job, featureKeyword, st);
    writeLine(line, job, st, endFeature);
    noteAfterLine(line, job, st);
}
