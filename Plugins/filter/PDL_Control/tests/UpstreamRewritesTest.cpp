/*
 * Runs small print jobs through the first pass and compares the rewritten PostScript with what
 * each upstream producer's output should become. A job is split into lines, each line goes through
 * vStreamScanLine with one shared state, and the result is read from the captured stream or, when
 * spooling, from spool file A. The Creator line selects the rewrites by way of gFilterType, so it
 * has to come before the lines to be changed, and globals are reset between jobs.
 */
#include "pdl/UpstreamRewrites.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/JobStreamCapture.h"
#include "testsupport/OptionsFixture.h"
#include "pdl/FilterGlobals.h"
#include "pdl/FilterName.h"
#include "pdl/JobOptions.h"
#include "pdl/PsInput.h"
#include "pdl/SpoolFile.h"
#include "pdl/StreamScanner.h"
#include "testsupport/Process.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string fixture(const std::string& name) { return readAll(std::string(ZR_SOURCE_DIR) + "/tests/fixtures/" + name); }

// The first pass over a job, without rule tables; in spool mode the result
// is what spool file A holds.
class FirstPass : public ::testing::Test {
protected:
    void SetUp() override {
        vResetFilterGlobals();
        vResetStreamScanner();
        vResetWriteFailures();
    }
    void TearDown() override {
        vCloseSpoolFile();
        vRemoveSpoolFiles();
        vResetFilterGlobals();
    }
    // Builds the scan settings from the option text as the helpers read it, then feeds the job
    // line by line. The spool file has to exist before the first line is scanned and be closed
    // before it is read back. getline strips the line ends, so each line gets its LF again, and a
    // job without a final LF gains one.
    std::string run(const std::string& job, const std::string& optionsText, bool spool, bool layoutNup = false) {
        ParsedOptions o(optionsText);
        ScanJob scan;
        scan.count = o.count();
        scan.options = o.options();
        scan.spool = spool;
        scan.layoutNup = layoutNup;
        scan.rotate180 = bGetRotate180(o.count(), o.options());
        scan.faces = iGetNupFaces(o.count(), o.options());
        scan.borderType = iGetPMBorderLine(o.count(), o.options());
        scan.tables = &tables;
        StreamScanState state;
        state.reset();
        if (spool) vCreateSpoolFile(dir.c_str());
        std::string out = captureJobStream([&] {
            std::istringstream lines(job);
            char line[kLineBufferSize], scratch[kLineBufferSize], keyword[kPdlNameField] = {};
            for (std::string text; std::getline(lines, text);) {
                text += '\n';
                // The copy includes the terminating null, and nothing checks the size here: test
                // lines must be shorter than kLineBufferSize.
                memcpy(line, text.c_str(), text.size() + 1);
                size_t length = text.size();
                // Set anew for each line, so that a line held back does not suppress the ones
                // after it.
                state.writeThisLine = true;
                vStreamScanLine(line, &length, scratch, keyword, scan, &state);
            }
        });
        if (!spool) return out;
        vCloseSpoolFile();
        return readAll(cpSpoolFileAwithPID);
    }
    testsupport::TempDir folder;
    std::string dir = folder.path();
    PsPjlTables tables;
};

const char kTwoUp[] = "com.apple.print.PrintSettings.PMLayoutRows..n.=1 com.apple.print.PrintSettings.PMLayoutColumns..n.=2";

}  // namespace

TEST(UpstreamFilter, EachFixtureNamesItsProducer) {
    struct Case {
        const char* file;
        int type;
    } cases[] = {
        {"creators/cgpdftops.ps", kFilterCgpdftops}, {"creators/cgpdftops-2up.ps", kFilterCgpdftops},
        {"creators/hpgltops.ps", kFilterHpgltops},   {"creators/imagetops.ps", kFilterImagetops},
        {"creators/pdftops.ps", kFilterPdftops},     {"creators/pictwpstops.ps", kFilterPictwpstops},
        {"creators/pstops.ps", kFilterPstops},       {"creators/texttops.ps", kFilterTexttops},
        {"creators/unknown.ps", kFilterUnknown},
    };
    for (const Case& c : cases) {
        std::string job = fixture(c.file);
        size_t at = job.find("%%Creator:");
        ASSERT_NE(at, std::string::npos) << c.file;
        std::string line = job.substr(at, job.find('\n', at) - at);
        // The call reports a known producer by its return value and the exact type through this
        // global, so it is cleared to keep an earlier case from showing through.
        gFilterType = 0;
        EXPECT_EQ(bSupportedMainSetFilterName(line.c_str()), c.type != kFilterUnknown) << c.file;
        EXPECT_EQ(gFilterType, c.type) << c.file;
    }
    gFilterType = 0;
}

TEST_F(FirstPass, CgpdftopsSheetsBecomeOnePagePerLogicalPage) {
    const std::string spooled = run(fixture("creators/cgpdftops-2up.ps"), kTwoUp, true);
    // The offset is found in the output but used to cut the input. That works because everything
    // before the first page comment passes unchanged; a changed prolog would make the comparison
    // below fail.
    const std::string prolog = fixture("creators/cgpdftops-2up.ps").substr(0, spooled.find("%%Page: 1 1"));
    auto page = [](const char* text) {
        return std::string("%%BeginPageSetup\ncg_md begin\n%%EndPageSetup\nF 72 720 moveto (") + text +
               ") show\nep\nend\n";
    };
    // The upstream save, placement, clip, border, label and showpage are gone;
    // the border's gsave and grestore stay in pairs.
    EXPECT_EQ(spooled, prolog + "%%Page: 1 1\n" + page("Alpha one") + "%%Page: n \n" + page("Alpha two") +
                           "%%Page: 2 2\ngsave\ngrestore\n" + page("Alpha three") +
                           "userdict/showpage/ESPshowpage load put\n%%Trailer\n%%Pages: 2\n%%EOF\n");

    // Not spooled, the job passes as it came.
    const std::string job = fixture("creators/cgpdftops-2up.ps");
    EXPECT_EQ(run(job, kTwoUp, false), job);
}

TEST_F(FirstPass, CgpdftopsSinglePagesAndTheirHalfTurn) {
    const std::string spooled = run(fixture("creators/cgpdftops.ps"), "Rotate180=True FrontCoverPage=True FrontCoverOption=BlankPrinter", true);
    const std::string turn = "currentpagedevice /PageSize get aload pop translate 180 rotate\n";
    // No page comment is added where the page had one; its save and restore go.
    EXPECT_NE(spooled.find("%%Page: 2 2\n%%BeginPageSetup\ncg_md begin\n" + turn +
                           "%%EndPageSetup\nF 72 720 moveto (Gamma two) show\nep\nend\nshowpage\n%%Page: 3 3\n"),
              std::string::npos)
        << spooled;
    EXPECT_EQ(spooled.find("%%Page: n"), std::string::npos);
    EXPECT_EQ(spooled.find("ESPsave"), std::string::npos);
}

TEST_F(FirstPass, CgpdftopsFramesAndShowpageWithOneFace) {
    // The line that sets the border's pen, the ESPrs line and ESPshowpage are dropped; gsave and
    // grestore remain as an empty pair.
    const std::string job =
        "%!PS\n%%Creator: cgpdftops\ngsave\n0.24 setlinewidth 0 setgray newpath\n1 1 2 2 ESPrs\ngrestore\nESPshowpage\n";
    EXPECT_EQ(run(job, "com.apple.print.PrintSettings.PMBorder..b.=True com.apple.print.PrintSettings.PMBorderType..n.=1", true),
              "%!PS\n%%Creator: cgpdftops\ngsave\ngrestore\n");
}

TEST_F(FirstPass, SystemNupOfOlderSystemsTurnsCgpdftopsSlots) {
    ParsedOptions o(std::string(kTwoUp) + " Rotate180=True");
    QueuePpd ppd(o.count(), o.options());
    ASSERT_TRUE(ppd.ok());
    const std::string job = "%!PS\n%%Creator: cgpdftops\nuserdict/ESPsave save put\n10 20 translate 0.5 0.5 scale\n"
                            "30 40 translate 0.5 0.5 scale\n";
    // Slot 0 of a half-turned 2-up sheet sits in the second column.
    EXPECT_EQ(run(job, std::string(kTwoUp) + " Rotate180=True", false, true),
              "%!PS\n%%Creator: cgpdftops\nuserdict/ESPsave save put\n413.7 1.1 translate 0.695 0.695 scale\n"
              "30 40 translate 0.5 0.5 scale\n");
}

TEST_F(FirstPass, PictwpstopsNupFileAndHalfTurnedMatrix) {
    const std::string head = "%!PS\n%%Creator: pictwpstops\n";
    // Everything from the BeginFile comment to its EndFile goes, as does the startNup line, and of
    // the two finalpage calls one is left.
    EXPECT_EQ(run(head + "%%BeginFile: lw8_nup-2.1\nnup procs\n%%EndFile\n/framewidth 1 def startNup\nkeep\n"
                         "%%Trailer\nfinalpage\nfinalpage\n",
                  "", true, true),
              head + "keep\n%%Trailer\nfinalpage\n");

    // A half turn negates the first and fourth matrix entries and keeps the offsets, so [1 0 0 -1
    // 0 842] becomes [-1 0 0 1 0 842]. Text before /mT on the line is not written again. A matrix
    // whose entries are not 1 or -1, like the one with 2, stays as it is.
    struct Case {
        const char* line;
        const char* written;
    } cases[] = {
        {"/mT[1 0 0 -1 0 842]def\n", "/mT[-1 0 0 1 0 842]def\n"},
        {"x /mT[-1 0 0 1 5 6]def\n", "/mT[1 0 0 -1 5 6]def\n"},
        {"/mT[1 0 0 1 0 0]def\n", "/mT[-1 0 0 -1 0 0]def\n"},
        {"/mT[-1 0 0 -1 0 0]def\n", "/mT[1 0 0 1 0 0]def\n"},
        {"/mT[2 0 0 2 0 0]def\n", "/mT[2 0 0 2 0 0]def\n"},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so each job clears the globals itself before its
        // first matrix.
        vResetFilterGlobals();
        // Only the first matrix of the job is turned.
        EXPECT_EQ(run(head + c.line + "/mT[1 0 0 1 0 0]def\n", "Rotate180=True", false, true),
                  head + c.written + "/mT[1 0 0 1 0 0]def\n")
            << c.line;
    }
    vResetFilterGlobals();
    // Without Rotate180 the matrix passes unchanged.
    EXPECT_EQ(run(head + "/mT[1 0 0 -1 0 842]def\n", "", false, true), head + "/mT[1 0 0 -1 0 842]def\n");
}
