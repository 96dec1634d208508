// The first pass: each input line outside a binary block goes through the
// scanner, which writes the PJL job header, replaces PPD feature code and
// inserts page operators.
#pragma once

#include <cups/cups.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "pdl/ByteScan.h"
#include "pdl/LayoutCodes.h"
#include "pdl/PdlTables.h"

constexpr size_t kLineBufferSize = 4096;  // a line holds at most 4,095 bytes

// The binary block whose lines are copied as bytes, up to its own end
// comment.
enum BinaryBlockKind : uint8_t { kNoBinaryBlock = 0, kBinaryBlock = 1, kDataBlock = 2 };

// Where a "%%BeginFeature:" block stands whose keyword has a PS rule.
enum class FeatureBlock : uint8_t {
    Outside,         // no such block open (or its code is kept as it came)
    ReplacementDue,  // its first code line takes the rule's text
    Replaced,        // the rule's text is written: the block's own code goes
};

// How far a cgpdftops n-up sheet of a spooled job has ended: its "ep", its
// "end", then the restore of its save ("gsave" steps back to "end").
enum class CgSheetEnd : uint8_t { Open, EpSeen, EndSeen, RestoreSeen };

// The scanner's memory between lines, kept by the entry function for the job.
struct StreamScanState {
    // The PJL job around the PostScript; armed again by a new job in the stream.
    bool firstLineSeen = false;
    bool pjlJobOpened = false;  // the filter's "@PJL JOB" line written: its end of job is the filter's too
    bool pjlRulesWritten = false;
    bool inputJobNameHandled = false;

    // A job that brings its own PJL (a UEL, then PJL lines) while the rule
    // lines still wait: they go where its PJL ends, before the first line
    // that is no PJL command, or before its language switch.
    bool ownPjlOpen = false;
    bool ownPjlLineUnended = false;  // the last PJL line came without its line end: the next piece is its rest
    std::string ownPjlHeldLineEnds;  // empty lines after the job's PJL lines: the rules go in front of them
    bool inputLineSeen = false;  // not armed again by a new job
    // The input's first line holds data before the job's own UEL, which the
    // rule lines cannot reach.
    bool dataBeforeOwnPjl = false;

    // Set again by the entry function before every line.
    bool writeThisLine = true;

    bool creatorIdentified = false;  // the upstream filter is known from "%%Creator:"
    bool pagesSeen = false;          // "%%Pages:" without "(atent)"

    // pictwpstops output.
    bool pictTitleSeen = false;
    bool pictNupFile = false;    // inside its embedded n-up procedures
    bool pictTrailer = false;    // after its "%%Trailer"
    bool pictMatrixHandled = false;

    // cgpdftops output.
    CgSheetEnd cgSheetEnd = CgSheetEnd::Open;
    bool cgSaveSeen = false;
    bool cgPageCommentPending = true;
    bool cgLogicalPageStarted = false;
    bool cgPageGsaveSeen = false;
    bool cgBorderDrawing = false;
    bool pageCommentSeen = false;  // "%%Page:" since the last page setup

    BinaryBlockKind binary = kNoBinaryBlock;  // the entry function copies its lines as bytes
    bool beginSetupSeen = false;
    bool endSetupSeen = false;
    FeatureBlock feature = FeatureBlock::Outside;
    bool pageSetupHeld = false;  // a "%%BeginPageSetup" waits for its "cg_md begin"
    bool pclOrientationPending = true;

    void reset() { *this = StreamScanState(); }
};

// What the entry function knows of the job, handed to every call.
struct ScanJob {
    char** argv = nullptr;
    int count = 0;
    cups_option_t* options = nullptr;
    int booklet = kBookletNone;
    int faces = 1;
    int borderType = kBorderNone;
    bool tablesLoaded = false;
    bool spool = false;
    bool layoutNup = false;
    bool rotate180 = false;
    // The job is held, saved or for an authenticated user: no part of it may
    // reach the device without its rule lines.
    bool mustNotPrintOpenly = false;
    const PsPjlTables* tables = nullptr;
};

// line: a kLineBufferSize buffer that the scanner may rewrite; *length its
// bytes. scratch: kLineBufferSize bytes. featureKeyword: kPdlNameField bytes.
// known: what the reader found the line to hold, or null to look again.
void vStreamScanLine(char* line, size_t* length, char* scratch, char* featureKeyword, const ScanJob& job,
                     StreamScanState* state, const LineBytes* known = nullptr);

// After the last line: what the scanner still holds of the job.
void vStreamScanEnd(const ScanJob& job, StreamScanState* state);

// True when, in this state, vStreamScanLine only writes a line that holds no
// '%', '@' or ESC, so that such lines may be written as they stand, many at
// once. A test added to the scanner for lines without these bytes must be
// added here as well.
bool bStreamScanPassesPlainLines(const ScanJob& job, const StreamScanState& state);

// The scanner's process-wide values back to their start (tests run many jobs).
void vResetStreamScanner();

extern const char kUEL[];  // ESC "%-12345X"
