// The first pass: each input line outside a binary block goes through the
// scanner, which writes the PJL job header, replaces PPD feature code and
// inserts page operators.
#pragma once

#include <cups/cups.h>

#include <cstddef>
#include <cstdint>

#include "pdl/ByteScan.h"
#include "pdl/LayoutCodes.h"
#include "pdl/PdlTables.h"

constexpr size_t kLineBufferSize = 4096;  // a line holds at most 4,095 bytes

// The scanner's memory between lines: 27 one-byte flags.
enum ScanFlag : int {
    kFirstLineSeen = 0,
    kPjlJobOpened = 1,
    kPjlRulesWritten = 2,
    kInputJobNameHandled = 3,
    kWriteThisLine = 4,
    kCreatorIdentified = 5,
    kPictTitleSeen = 6,
    kPagesSeen = 7,
    kPictNupFile = 8,
    kPictTrailer = 9,
    kPictMatrixHandled = 10,
    kCgEpSeen = 11,
    kCgEndSeen = 12,
    kCgRestoreSeen = 13,
    kCgSaveSeen = 14,
    kCgPageCommentPending = 15,
    kCgLogicalPageStarted = 16,
    kPageCommentSeen = 17,
    kCgPageGsaveSeen = 18,
    kCgBorderDrawing = 19,
    kBinaryMode = 20,
    kBeginSetupSeen = 21,
    kEndSetupSeen = 22,
    kInMatchedFeature = 23,
    kReplacementWritten = 24,
    kPageSetupHeld = 25,
    kPclOrientationPending = 26,
    kScanFlagCount = 27,
};

// What kBinaryMode holds: the block whose lines are copied as bytes, up to
// its own end comment.
enum BinaryBlockKind : uint8_t { kBinaryBlock = 1, kDataBlock = 2 };

struct StreamScanState {
    uint8_t flags[kScanFlagCount] = {};
    // Every flag 0 except those that start at 1.
    void reset();
    uint8_t& operator[](int i) { return flags[i]; }
    uint8_t operator[](int i) const { return flags[i]; }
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
    const PsPjlTables* tables = nullptr;
};

// line: a kLineBufferSize buffer that the scanner may rewrite; *length its
// bytes. scratch: kLineBufferSize bytes. featureKeyword: kPdlNameField bytes.
// known: what the reader found the line to hold, or null to look again.
void vStreamScanLine(char* line, size_t* length, char* scratch, char* featureKeyword, const ScanJob& job,
                     StreamScanState* state, const LineBytes* known = nullptr);

// True when, in this state, vStreamScanLine only writes a line that holds no
// '%', '@' or ESC, so that such lines may be written as they stand, many at
// once. A test added to the scanner for lines without these bytes must be
// added here as well.
bool bStreamScanPassesPlainLines(const ScanJob& job, const StreamScanState& state);

// The scanner's process-wide values back to their start (tests run many jobs).
void vResetStreamScanner();

extern const char kUEL[];  // ESC "%-12345X"
