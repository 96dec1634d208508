#include "pdl/StreamScanner.h"

#include <cmath>
#include <cstdio>
#include <cstring>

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

}  // namespace

void StreamScanState::reset() {
    memset(flags, 0, sizeof flags);
    flags[kWriteThisLine] = 1;
    flags[kCgPageCommentPending] = 1;
    flags[kReplacementWritten] = 1;
    flags[kPclOrientationPending] = 1;
}

void vResetStreamScanner() {
    xFlag = false;
    eofFlag = false;
    xScale = 1.0f;
    firstLines = FirstLines::Unseen;
}

bool bStreamScanPassesPlainLines(const ScanJob& job, const StreamScanState& st) {
    // The job header before the first line, a matched feature block being
    // replaced, binary data, the upstream filters' per-line rewrites and the
    // border rectangle all act on lines without those bytes, and so may the
    // half turn before a job's second line.
    return st[kFirstLineSeen] && firstLines != FirstLines::SecondPending && !st[kInMatchedFeature] &&
           !st[kBinaryMode] && job.borderType == kBorderNone && gFilterType != kFilterCgpdftops &&
           !(job.layoutNup && gFilterType == kFilterPictwpstops);
}

void vStreamScanLine(char* text, size_t* length, char* scratch, char* featureKeyword, const ScanJob& job,
                     StreamScanState* statePtr, const LineBytes* known) {
    StreamScanState& st = *statePtr;
    Line line(text, length, known);
    const bool newer = bIsSystemAtLeast_10_5();

    // A new PJL job after the end of the previous one; the Ctrl-D after %%EOF.
    if (newer) {
        if (line.hasPjl("@PJL EOJ")) xFlag = true;
        if (xFlag && line.hasUEL()) {
            st[kFirstLineSeen] = st[kPjlJobOpened] = st[kPjlRulesWritten] = st[kInputJobNameHandled] = 0;
            xFlag = false;
        }
        if (line.hasDsc("%%EOF")) eofFlag = true;
        if (eofFlag && *length == 1 && text[0] == 0x04) return;
    }

    // The job header in front of the first line.
    if (!st[kFirstLineSeen] && !st[kPjlJobOpened] && job.tablesLoaded && !line.hasUEL()) {
        print(job, kUEL);
        print(job, "@PJL JOB\n");
        writeRuleLines(job);
        print(job, "@PJL ENTER LANGUAGE = POSTSCRIPT\n");
        st[kPjlJobOpened] = st[kPjlRulesWritten] = 1;
    }
    st[kFirstLineSeen] = 1;

    // A job that brings its own PJL gets the rule lines before its language switch.
    if (!st[kPjlRulesWritten] && job.tablesLoaded && line.hasPjl("@PJL ENTER LANGUAGE = POSTSCRIPT")) {
        writeRuleLines(job);
        st[kPjlRulesWritten] = 1;
    }

    // Its job name line gives way to the filter's own job line.
    if (!st[kInputJobNameHandled] && line.hasPjl("@PJL JOB NAME")) {
        if (line.hasUEL()) {
            print(job, kUEL);
            print(job, "@PJL JOB\n");
        }
        st[kInputJobNameHandled] = 1;
        st[kWriteThisLine] = 0;
    }

    // Who wrote the job; banner pages.
    if (!st[kCreatorIdentified] && line.hasDsc("%%Creator:")) st[kCreatorIdentified] = bSupportedMainSetFilterName(text);
    if (!giCupsBanner && line.hasDsc("%%DocumentSuppliedResources:") && line.has("procset") && line.has("bannerprint"))
        giCupsBanner = true;

    // Showpage redefinitions that a bordered booklet must not see.
    const bool borderBooklet = job.borderType != kBorderNone && job.booklet != kBookletNone;
    if (borderBooklet && !st[kPictTitleSeen] &&
        (line.has("userdict/ESPshowpage/showpage load put\n") || line.has("userdict/showpage{}put\n")))
        st[kWriteThisLine] = 0;
    if (gFilterType == kFilterPictwpstops && line.has("/Title")) st[kPictTitleSeen] = 1;
    if (line.hasDsc("%%Pages:") && !line.has("(atent)")) st[kPagesSeen] = 1;
    if (st[kPagesSeen] && borderBooklet && !st[kPictTitleSeen] && line.has("userdict/showpage/ESPshowpage load put\n"))
        st[kWriteThisLine] = 0;

    // The upstream filters' own n-up framing.
    if (job.layoutNup && gFilterType == kFilterPictwpstops)
        vSupportedMainNupAndRotate180Pictwpstops(text, length, scratch, job, &st);
    if (gFilterType == kFilterCgpdftops) {
        vSupportedMainNupAndRotate180Cgpdftops(text, length, job, &st);
        line.refresh();
    }

    // The border rectangle of the upstream n-up filter.
    if (newer && job.borderType != kBorderNone) rewriteBorderRectangle(line);

    // cgpdftops opens a page's setup before its graphics state: hold the
    // comment back and put it just before "cg_md begin".
    if (newer) {
        if (job.faces < 2 && gFilterType == kFilterCgpdftops) {
            if (line.hasDsc("%%BeginPageSetup")) {
                ++gPageCount;
                st[kPageSetupHeld] = 1;
                return;
            }
            if (st[kPageSetupHeld] && line.has("cg_md begin")) {
                line.replace(kBeginPageSetupCg, sizeof kBeginPageSetupCg - 1);
                st[kPageSetupHeld] = 0;
            }
        } else if (line.hasDsc("%%BeginPageSetup")) {
            ++gPageCount;
        }
    } else if (line.hasDsc("%%BeginPageSetup")) {
        ++gPageCount;
    }

    // The end of the setup is noted; the trailer gets its operators in front.
    if (!st[kEndSetupSeen] && line.hasDsc("%%EndSetup")) st[kEndSetupSeen] = 1;
    if (line.hasDsc("%%Trailer")) WritePSOperator_Before_Trailer(job.count, job.options, stdout);

    // Feature replacement. When the rule writes nothing the block passes
    // through whole.
    if (st[kInMatchedFeature]) {
        if (st[kReplacementWritten]) {
            st[kWriteThisLine] = 0;
        } else {
            int written = iWritePS_DscEntry(job.count, job.options, stdout, featureKeyword, *job.tables);
            st[kReplacementWritten] = 1;
            if (written == 0) {
                st[kWriteThisLine] = 0;
            } else {
                st[kInMatchedFeature] = 0;
            }
        }
    } else if (job.tablesLoaded && line.hasDsc("%%BeginFeature:")) {
        st[kInMatchedFeature] = bJudgementPsDscEntries(text, featureKeyword, *job.tables) ? 1 : 0;
        if (st[kInMatchedFeature]) {
            st[kReplacementWritten] = 0;
            // The comment names the choice that the replacement writes, not the one it replaces.
            std::string label = PsDscEntryLabel(text, *length, job.count, job.options, featureKeyword, *job.tables);
            if (!label.empty() && label.size() < kLineBufferSize) line.replace(label.data(), label.size());
        }
    }

    // The end of a feature block; the orientation call goes before the first one.
    bool endFeature = line.hasDsc("%%EndFeature");
    if (endFeature) {
        if (st[kPclOrientationPending]) {
            WritePS_PclOrientation(job.count, job.options);
            st[kPclOrientationPending] = 0;
        }
        featureKeyword[0] = '\0';
        st[kInMatchedFeature] = st[kReplacementWritten] = 0;
    }

    // The line itself.
    turnBeforeSecondLine(text, job);
    if (st[kWriteThisLine] || endFeature) write(job, text, *length);
    noteFirstLine(text, job);

    // After the line: the setup and page comments are noted, a page's setup
    // gets its operators, and a binary block switches to copying bytes.
    if (!st[kBeginSetupSeen] && line.hasDsc("%%BeginSetup")) st[kBeginSetupSeen] = 1;
    if (line.hasDsc("%%Page:")) st[kPageCommentSeen] = 1;
    if (line.hasDsc("%%BeginPageSetup")) {
        WritePSOperator_After_BeginPageSetup(job.count, job.options, stdout);
        st[kCgLogicalPageStarted] = st[kPageCommentSeen] = 0;
    }
    if (line.hasDsc("%%BeginBinary")) st[kBinaryMode] = kBinaryBlock;
    else if (line.hasDsc("%%BeginData")) st[kBinaryMode] = kDataBlock;
}
