// Jobs that arrive with a UEL and PJL of their own but no language switch:
// the device reads their PJL up to the first line that is no PJL command,
// and the job's options must reach it there. Read back from the device
// stream, and by Ghostscript as the device would read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CupsdHarness.h"
#include "FilterRun.h"
#include "GsSheets.h"
#include "testsupport/Process.h"

using filterrun::kUEL;
using testsupport::RunResult;
using testsupport::TempDir;

namespace {

// Each test puts a UEL and PJL in front of a page, runs the job through the filter and compares
// the stream with text built from the job's own parts and the rule lines. Those rule lines come
// from a second run of the filter with the same options on a job without PJL, so the tests fix
// where the rules go, while kHold fixes what the secure ones say. One test sends its job through a
// private scheduler instead and reads the file its queue wrote.
const std::string kSecure = "OutputMethod=Secure SecureName=4A6F62 SecureKey=31323334";
// What kSecure must turn into, as one unbroken block. The name arrives decoded (4A6F62 becomes
// Job), but the key stays in the digits it was given.
const std::string kHold = "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDNAME = \"Job\"\n"
                          "@PJL SET HOLDKEY = \"31323334\"\n";
// Has no comment line at all, so a job can be built from it whose print data starts with plain
// code. MediaPosition null selects no tray, and the sheet summaries then read null:Page1.
const std::string kPageCode = "<</ManualFeed false /MediaPosition null /MediaType (Plain)>> setpagedevice\n"
                              "/Helvetica findfont 24 scalefont setfont 72 720 moveto (Page1) show showpage\n";
const std::string kPage = "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n" + kPageCode + "%%EOF\n";

class OwnPjlJob : public ::testing::Test {
protected:
    RunResult filter(const std::string& options, const std::string& job) {
        return filterrun::runFilter(options, job, spool.path());
    }
    // The rule lines the filter writes for these options into a job of its own.
    std::string rulesFor(const std::string& options) {
        // The bare %!PS job has no PJL of its own, so its header lines hold what the filter adds.
        // They are joined without separators because each line brings its own line end.
        std::string rules;
        for (const std::string& line : filterrun::headerLines(filter(options, "%!PS\n").out)) rules += line;
        return rules;
    }
    std::vector<std::string> sheets(const std::string& stream) {
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. A
        // failed rendering is reported and the summary returned all the same.
        gssheets::Rendering r = gssheets::render(stream, dir.path());
        EXPECT_TRUE(r.ok) << r.error;
        return gssheets::summary(r);
    }
    // The filter works in spool and Ghostscript in dir, so the tests can demand that spool is
    // empty after a run without meeting Ghostscript's files.
    TempDir spool, dir;
};

struct Shape {
    const char* what;
    std::string job;
    std::string before, after;  // the stream is before + rules + after
};

}  // namespace

// The rules belong behind the last PJL line and in front of whatever ends the PJL: PostScript, an
// empty line or a language switch in either spelling. A line end that is not part of a PJL line
// therefore moves behind the rules: in the row with the UEL alone on its line, the newline opens
// the after part. The NAME of a JOB line is dropped on the way, so JOB NAME="x" is expected as
// plain JOB.
TEST_F(OwnPjlJob, TheRuleLinesEndTheJobsOwnPjl) {
    const std::string longComment = "@PJL COMMENT " + std::string(5000, 'c') + "\n";
    const std::vector<Shape> shapes = {
        {"PJL without a language switch", kUEL + "@PJL JOB NAME=\"x\"\n@PJL SET RESOLUTION = 600\n" + kPage,
         kUEL + "@PJL JOB\n@PJL SET RESOLUTION = 600\n", kPage},
        {"PJL comments only, then an empty line", kUEL + "@PJL COMMENT a\r\n@PJL COMMENT b\r\n\r\n" + kPage,
         kUEL + "@PJL COMMENT a\r\n@PJL COMMENT b\r\n", "\r\n" + kPage},
        {"a comment longer than a line", kUEL + longComment + kPage, kUEL + longComment, kPage},
        {"the PostScript on the UEL's line", kUEL + kPage, kUEL, kPage},
        {"the UEL alone on its line", kUEL + "\n" + kPage, kUEL, "\n" + kPage},
        {"print data without comments", kUEL + "@PJL SET RESOLUTION = 600\n" + kPageCode,
         kUEL + "@PJL SET RESOLUTION = 600\n", kPageCode},
        {"the language switch on the UEL's line", kUEL + "@PJL ENTER LANGUAGE = POSTSCRIPT\n" + kPage, kUEL,
         "@PJL ENTER LANGUAGE = POSTSCRIPT\n" + kPage},
        {"a language switch written otherwise", kUEL + "@PJL JOB\n@PJL enter language=POSTSCRIPT\n" + kPage,
         kUEL + "@PJL JOB\n", "@PJL enter language=POSTSCRIPT\n" + kPage},
        {"its own end of job", kUEL + "@PJL JOB\n" + kPage + kUEL + "@PJL EOJ\n" + kUEL + "\n", kUEL + "@PJL JOB\n",
         kPage + kUEL + "@PJL EOJ\n" + kUEL + "\n"},
    };
    for (const std::string& options : {std::string("Offset=True ZRCollate=False"), kSecure}) {
        const std::string rules = rulesFor(options);
        // Without this check, empty rules would let a filter that adds nothing pass the rows
        // below.
        ASSERT_NE(rules.find("@PJL SET "), std::string::npos) << options;
        for (const Shape& s : shapes) {
            // The parentheses make a std::string first; s.what + " with " would add two pointers
            // and not compile.
            SCOPED_TRACE(s.what + (" with " + options));
            RunResult r = filter(options, s.job);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, s.before + rules + s.after);
            // The rules come from the filter itself, so a wrong hold block would be wrong on both
            // sides of the comparison above; this search holds it against fixed text.
            if (options == kSecure) EXPECT_NE(r.out.find(kHold), std::string::npos);
            else EXPECT_EQ(sheets(r.out), (std::vector<std::string>{"null:Page1"}));
        }
    }
}

TEST_F(OwnPjlJob, EachOfTwoJobsInOneStreamGetsTheRules) {
    // The EOJ between the two UELs belongs to the end of the first job and must get no rules. The
    // second job gets them after its own JOB line.
    const std::string job = kUEL + "@PJL SET RESOLUTION = 600\n" + kPage + kUEL + "@PJL EOJ\n" + kUEL +
                            "@PJL JOB NAME=\"b\"\n" + kPage;
    const std::string rules = rulesFor(kSecure);
    RunResult r = filter(kSecure, job);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kUEL + "@PJL SET RESOLUTION = 600\n" + rules + kPage + kUEL + "@PJL EOJ\n" + kUEL +
                         "@PJL JOB\n" + rules + kPage);
}

TEST_F(OwnPjlJob, LayoutsKeepTheRulesOfTheJobsOwnPjl) {
    // A layout sets the page device per sheet: the job's own settings go in its setup.
    const std::string pages = "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n%%BeginSetup\n"
                              "<</ManualFeed false /MediaPosition null /MediaType (Plain)>> setpagedevice\n"
                              "/Helvetica findfont 24 scalefont setfont\n%%EndSetup\n"
                              "%%Page: 1 1\n72 720 moveto (Page1) show showpage\n"
                              "%%Page: 2 2\n72 720 moveto (Page2) show showpage\n%%EOF\n";
    const std::string job = kUEL + "@PJL JOB NAME=\"x\"\n" + pages + kUEL + "@PJL EOJ\n" + kUEL + "\n";
    RunResult r = filter(kSecure + " ZRDuplex=BookletL", job);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // A text that is not found gives npos, the largest value. A missing hold block thus fails the
    // LT check, but a missing page would pass it, hence the NE check as well.
    const size_t hold = r.out.find(kHold), page = r.out.find("%!PS-Adobe-3.0\n");
    EXPECT_EQ(r.out.rfind(kUEL + "@PJL JOB\n", 0), 0u);
    EXPECT_LT(hold, page);
    EXPECT_NE(page, std::string::npos);
    EXPECT_EQ(sheets(r.out), (std::vector<std::string>{"null:Page1", "null:Page2"}));
    // The filter must leave no working file behind, with a layout too.
    EXPECT_TRUE(filterrun::filesIn(spool.path()).empty());
}

TEST_F(OwnPjlJob, DataInFrontOfTheJobsOwnUelIsNamedOrTheProtectedJobRefused) {
    const std::string job = "(lead) pop " + kUEL + "@PJL SET RESOLUTION = 600\n" + kPage;
    RunResult r = filter("Offset=True", job);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "WARNING: The print settings are not applied to the data in front of the job's own PJL on "
                     "its first line.\n");
    // The leading data passes unchanged, and the rules still go behind the job's PJL, not in front
    // of the data.
    EXPECT_EQ(r.out, "(lead) pop " + kUEL + "@PJL SET RESOLUTION = 600\n" + rulesFor("Offset=True") + kPage);

    // Spaces and a Ctrl-D in front carry nothing that prints.
    r = filter("Offset=True", " \x04" + kUEL + "@PJL SET RESOLUTION = 600\n" + kPage);
    EXPECT_EQ(r.err, "");

    // A secure job must not come out partly unheld, so the refusal leaves standard output empty,
    // both with and without a layout. Only the start of the message is fixed, but it must be a
    // single line.
    for (const std::string& options : {kSecure, kSecure + " ZRDuplex=BookletL"}) {
        SCOPED_TRACE(options);
        r = filter(options, job);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("ERROR: The job asks for secure print but ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(filterrun::filesIn(spool.path()).empty());
    }
}

// A job that comes ready for the device's PostScript skips pstops (which
// would drop the job's own PJL): the filter reads it as it was sent.
TEST_F(OwnPjlJob, AHeldJobThroughTheSchedulerIsHeld) {
    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("own", &why)) << why;
    const std::string path = dir.file("own-pjl.prn");
    testsupport::writeFile(path, kUEL + "@PJL JOB NAME=\"x\"\n@PJL SET RESOLUTION = 600\n" + kPage);
    // The document format tells the scheduler that the file is already at the stage pstops would
    // deliver.
    const std::string id = scheduler.print(
        "own", {"document-format=application/vnd.cups-postscript", "OutputMethod=Secure", "SecureName=4A6F62",
                "SecureKey=31323334"},
        path);
    ASSERT_NE(id, "") << scheduler.errorLog();
    const std::string stream = testsupport::readFile(scheduler.file("own.prn"));
    const size_t hold = stream.find(kHold), page = stream.find(kPage);
    EXPECT_EQ(stream.rfind(kUEL + "@PJL JOB\n@PJL SET RESOLUTION = 600\n", 0), 0u) << stream.substr(0, 300);
    EXPECT_NE(hold, std::string::npos) << stream.substr(0, 800);
    EXPECT_LT(hold, page);
    EXPECT_EQ(sheets(stream), (std::vector<std::string>{"null:Page1"}));
}
