// The built filter, run as CUPS runs it, with the driver's PPD and rules
// from the embedded root.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FilterRun.h"
#include "testsupport/Process.h"

using filterrun::endOfJob;
using filterrun::header;
using filterrun::queueHeader;
using filterrun::kFilter;
using filterrun::kPpd;
using filterrun::kUEL;
using testsupport::RunResult;
using testsupport::TempDir;

namespace {

// Each test runs the built filter as a separate process and checks its exit status, standard
// output and standard error. Most jobs go through filter(), which hands runFilter this test's own
// spool folder. Tests that need another argument list or environment call testsupport::run
// themselves. Expected output is put together as queueHeader(), the job's PostScript and
// endOfJob(), so a comparison of the whole output also catches stray bytes before, between or
// after them. GoogleTest builds a new fixture for every test, so files left in spool by one test
// can't show up in another, while several runs in one test share the folder.
class FilterProgram : public ::testing::Test {
protected:
    RunResult filter(const std::string& options, const std::string& job) {
        return filterrun::runFilter(options, job, spool.path());
    }
    // Call it after a run has ended: an empty list then means that the filter left nothing behind
    // in the folder.
    std::vector<std::string> spoolFiles() const { return filterrun::filesIn(spool.path()); }
    TempDir spool;
};

// One page with no setup section and no %%BeginFeature block, so there is no code for an option to
// replace and tests can expect these bytes unchanged between header and end of job.
const std::string kPlainJob =
    "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n72 72 moveto (a) show\nshowpage\n%%EOF\n";

}  // namespace

TEST_F(FilterProgram, ArgumentCountsAndUnreadableInputExitWithStatusOne) {
    // CUPS passes job, user, title, copies, options and, if there is one, a file. Four arguments
    // are one too few and seven are one too many.
    EXPECT_EQ(testsupport::run({kFilter, "1", "u", "t", "1"}).exitCode, 1);
    EXPECT_EQ(testsupport::run({kFilter, "1", "u", "t", "1", "", "f", "extra"}).exitCode, 1);
    testsupport::RunOptions ro;
    // With the PPD in place, the absent input file is what makes this run fail.
    ro.env["PPD"] = kPpd;
    RunResult missing = testsupport::run({kFilter, "1", "u", "t", "1", "", spool.file("none.ps")}, ro);
    EXPECT_EQ(missing.exitCode, 1);
    // Standard output goes on to the printer, so a job that can't be read must not send even a
    // header.
    EXPECT_EQ(missing.out, "");
}

TEST_F(FilterProgram, AJobWithoutItsPpdFailsWithOneErrorLine) {
    testsupport::RunOptions ro;
    // Removed explicitly, since the test process may have inherited a PPD variable from its own
    // environment.
    ro.unsetEnv = {"PPD"};
    ro.input = kPlainJob;
    RunResult r = testsupport::run({kFilter, "1", "u", "t", "1", ""}, ro);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the very start, so this is a "begins with" test.
    // CUPS takes the message level from that prefix.
    EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

TEST_F(FilterProgram, PlainJobGetsHeaderRulesInSerialOrderAndEndOfJob) {
    // ZRCollate has serial 20, OutputMethod 30: given in the other order.
    RunResult r = filter("OutputMethod=Print ZRCollate=False", kPlainJob);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = filterrun::headerLines(r.out);
    // Gives the index of a line in the header, or lines.size() when it is absent.
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    EXPECT_LT(at("@PJL SET COLLATE = OFF\n"), at("@PJL SET HOLD = OFF\n"));
    // Needed besides the order check above: if the HOLD line were missing, its index would be
    // lines.size() and the COLLATE line would still come before it. A missing COLLATE line already
    // fails the order check, as lines.size() is less than no index.
    EXPECT_LT(at("@PJL SET HOLD = OFF\n"), static_cast<long>(lines.size()));
    EXPECT_EQ(r.out.substr(r.out.find("@PJL ENTER LANGUAGE")), "@PJL ENTER LANGUAGE = POSTSCRIPT\n" + kPlainJob + endOfJob());
    EXPECT_TRUE(spoolFiles().empty());

    // The options a job leaves out come from the queue's PPD.
    r = filter("", kPlainJob);
    lines = filterrun::headerLines(r.out);
    for (const char* line : {"@PJL SET COLLATE = ON\n", "@PJL SET HOLD = OFF\n", "@PJL SET STAPLE = OFF\n",
                             "@PJL SET COLORMODE = AUTO\n", "@PJL SET ORIGINALTYPE = DOCUMENT\n"})
        EXPECT_LT(at(line), static_cast<long>(lines.size())) << line;
    // With no options at all the header is exactly queueHeader(), which is why other tests use it
    // as their baseline.
    EXPECT_EQ(r.out, queueHeader() + kPlainJob + endOfJob());
}

TEST_F(FilterProgram, JobFromAFileIsReadWhole) {
    testsupport::writeFile(spool.file("job.ps"), kPlainJob);
    testsupport::RunOptions ro;
    ro.env["PPD"] = kPpd;
    // The last argument names the file, and no standard input is set up. Offset=False asks for
    // what the queue's header already says, so queueHeader() still fits without a change.
    RunResult r = testsupport::run({kFilter, "1", "", "", "1", "Offset=False", spool.file("job.ps")}, ro);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, queueHeader() + kPlainJob + endOfJob());
    EXPECT_NE(r.out.find("@PJL SET OFFSET = OFF\n"), std::string::npos);
}

TEST_F(FilterProgram, EncodedValuesArePiecedDecodedAndCheckedForControlBytes) {
    // SecureName arrives in two pieces of hexadecimal text ("Jo" "b").
    RunResult r = filter("OutputMethod=Secure SecureName#01=4A6F SecureName#02=62 SecureKey=31323334", kPlainJob);
    ASSERT_EQ(r.exitCode, 0);
    // The name is decoded after its pieces are joined (4A6F and 62 give Job), while the key goes
    // out as the hexadecimal text it came in. The search string also fixes the order of the four
    // lines and that nothing stands between them.
    EXPECT_NE(r.out.find("\n@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDNAME = \"Job\"\n"
                         "@PJL SET HOLDKEY = \"31323334\"\n"),
              std::string::npos)
        << r.out;

    // A name whose bytes hold a newline would add PJL commands of its own:
    // the job cannot be held, so it is not printed at all.
    r = filter("OutputMethod=Secure SecureName=410A4050" "4A4C SecureKey=31 ZRCollate=False", kPlainJob);
    // The two literals join to 410A40504A4C, which decodes to "A", a newline and "@PJL".
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << r.err;
}

TEST_F(FilterProgram, LoginNameFallsBackToTheJobOwner) {
    RunResult r = filter("JobNameType=Auto com.apple.print.JobInfo.PMJobOwner=alice", kPlainJob);
    EXPECT_NE(r.out.find("\n@PJL SET USERNAME = \"alice\"\n"), std::string::npos) << r.out;
    r = filter("JobNameType=Auto", kPlainJob);
    EXPECT_EQ(r.out.find("USERNAME"), std::string::npos) << r.out;
    // Without an owner, JobNameType=Auto adds no line of its own, so the header is the queue's
    // again.
    EXPECT_EQ(r.out, queueHeader() + kPlainJob + endOfJob());
}

TEST_F(FilterProgram, JobThatBringsItsOwnPjlKeepsItWithTheRulesInside) {
    std::string job = kUEL + "@PJL JOB NAME=\"x\"\n@PJL ENTER LANGUAGE = POSTSCRIPT\n" + kPlainJob + kUEL +
                      "@PJL EOJ\n" + kUEL + "\n";
    RunResult r = filter("Offset=True", job);
    ASSERT_EQ(r.exitCode, 0);
    std::string rules = queueHeader();
    // 22 is the length of the OFF line with its newline; the ON line put in its place is one byte
    // shorter. If queueHeader() had no such line, replace would throw instead of letting the test
    // go on with a wrong expectation.
    rules.replace(rules.find("@PJL SET OFFSET = OFF\n"), 22, "@PJL SET OFFSET = ON\n");
    // The job's own closing PJL ends the output, and no second end of job follows it.
    EXPECT_EQ(r.out, rules + kPlainJob + kUEL + "@PJL EOJ\n" + kUEL + "\n");

    // A job name line without the UEL is dropped.
    r = filter("", "@PJL JOB NAME=\"y\"\n" + kPlainJob);
    EXPECT_EQ(r.out.find("@PJL JOB NAME"), std::string::npos);
}

TEST_F(FilterProgram, BinaryBlocksAndTheTrailingCtrlDPassAsBytes) {
    // The block holds a line that looks like a feature comment for the very option this run sets,
    // so a filter that looked for comments inside binary data would change it. The length 5 is
    // passed because the bytes begin with a zero, at which a plain literal would end.
    std::string binary = std::string("%%BeginBinary: 12\n") + "%%BeginFeature: *ZRInputSlot Auto\n" +
                         std::string("\x00\x01\xff\r\n", 5) + "%%EndBinary\n";
    std::string job = "%!PS-Adobe-3.0\n%%EndComments\n" + binary + "%%EOF\n\x04";
    RunResult r = filter("ZRInputSlot=Tray2", job);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, queueHeader() + "%!PS-Adobe-3.0\n%%EndComments\n" + binary + "%%EOF\n" + endOfJob());
}

TEST_F(FilterProgram, FeatureCodeIsReplacedByItsRuleOrPassesWhole) {
    std::string job = "%!PS-Adobe-3.0\n%%BeginSetup\n"
                      "%%BeginFeature: *ZRInputSlot Auto\nold tray code\nmore old code\n%%EndFeature\n"
                      "%%BeginFeature: *ZRDuplex Double\nold duplex 1\nold duplex 2\n%%EndFeature\n"
                      "%%EndSetup\n";
    // ZRDuplex=Double picks its code by Binding, the queue's long edge here.
    // tray3 is not a choice of the rule (values match exactly): its block
    // stays whole.
    RunResult r = filter("ZRInputSlot=tray3 ZRDuplex=Double", job);
    ASSERT_EQ(r.exitCode, 0);
    // Although the old tray code stays, the PclOrientation line is still added before %%EndFeature
    // of the ZRInputSlot block. The ZRDuplex block gets no such line, and both of its old lines
    // give way to the single one of the rule.
    EXPECT_EQ(r.out, queueHeader() + "%!PS-Adobe-3.0\n%%BeginSetup\n%%BeginFeature: *ZRInputSlot Auto\n"
                                  "old tray code\nmore old code\n"
                                  "<</PclOrientation 0>> /ZROptions /ProcSet findresource /setZRoptions get exec\n"
                                  "%%EndFeature\n"
                                  "%%BeginFeature: *ZRDuplex Double\n<</Duplex true /Tumble false>>setpagedevice\n"
                                  "%%EndFeature\n%%EndSetup\n" + endOfJob());
    // Tray3 is, and labels the block.
    r = filter("ZRInputSlot=Tray3 ZRDuplex=Double Binding=ShortEdge orientation-requested=4", job);
    // Two other options change the code here: Binding=ShortEdge turns Tumble from false to true,
    // and orientation-requested=4 turns PclOrientation from 0 to 1.
    EXPECT_EQ(r.out, queueHeader() + "%!PS-Adobe-3.0\n%%BeginSetup\n%%BeginFeature: *ZRInputSlot Tray3\n"
                                  "<</ManualFeed false /MediaPosition 1>>setpagedevice\n"
                                  "<</PclOrientation 1>> /ZROptions /ProcSet findresource /setZRoptions get exec\n"
                                  "%%EndFeature\n%%BeginFeature: *ZRDuplex Double\n"
                                  "<</Duplex true /Tumble true>>setpagedevice\n%%EndFeature\n"
                                  "%%EndSetup\n" + endOfJob());
}

TEST_F(FilterProgram, BorderFrameShrinksByOnePointOfTheUnscaledPage) {
    // At a scale of 0.5, one point of the unscaled page is 1 / 0.5 = 2 units. The origin moves in
    // by 2 (10 to 12) and width and height lose 2 on both sides (100 to 96, 200 to 196). A scale
    // of 0 has no such quotient.
    std::string job = "%!PS-Adobe-3.0\n0 0 translate 0.5 0.5 scale\n10.00 10.00 100.00 200.00 ESPrs\n"
                      "0 0 translate 0 0 scale\n1 2 3 4 ESPrs\n";
    RunResult r = filter("com.apple.print.PrintSettings.PMBorder..b.=True com.apple.print.PrintSettings.PMBorderType..n.=1",
                         job);
    ASSERT_EQ(r.exitCode, 0);
    // The second frame follows a scale of 0: it is left alone.
    EXPECT_EQ(r.out, queueHeader() + "%!PS-Adobe-3.0\n0 0 translate 0.5 0.5 scale\n12.00 12.00 96.00 196.00 ESPrs\r\n"
                                  "0 0 translate 0 0 scale\n1 2 3 4 ESPrs\n" + endOfJob());
}

TEST_F(FilterProgram, RotationFollowsEachPageSetup) {
    // Only the first page has "cg_md begin", so the two pages show both outcomes for this
    // producer.
    std::string job = "%!PS-Adobe-3.0\n%%Creator: cgpdftops\n%%Page: 1 1\n%%BeginPageSetup\ncg_md begin\n"
                      "%%EndPageSetup\nshowpage\n%%Page: 2 2\n%%BeginPageSetup\n%%EndPageSetup\nshowpage\n";
    const std::string landscape =
        "com.apple.print.subTicket.page_format_ticket..d.com.apple.print.PageFormat.PMOrientation..n.=2";
    RunResult r = filter("Rotate180=True " + landscape, job);
    ASSERT_EQ(r.exitCode, 0);
    // cgpdftops: the setup comment moves down to "cg_md begin"; one without it is not written.
    // Not laid out, the half turn is the page device's (its BeginPage).
    const std::string turn =
        "currentpagedevice/BeginPage get dup type dup/arraytype eq exch/packedarraytype eq or"
        "{dup length 0 gt{dup 0 get/ZRhalfTurn eq}{false}ifelse}{false}ifelse"
        "{pop}{<</BeginPage[/ZRhalfTurn/pop load 6 -1 roll/exec load/currentpagedevice load/PageSize/get load"
        "/aload load/pop load/exch load/translate load 180/rotate load]cvx>>systemdict/setpagedevice get exec}ifelse\n";
    // The turn installs a BeginPage that runs the previous one, moves the origin and rotates. Its
    // first element, /ZRhalfTurn, marks it as installed; a later page that finds the mark leaves
    // the device alone, because a second half turn would cancel the first. With exch the origin
    // moves by height and width, as a landscape page needs: 792 612 on a 612 x 792 sheet. This
    // variant drops the 10 characters of "/exch load" and moves by 612 792.
    const std::string sheetTurn = std::string(turn).replace(turn.find("/exch load"), 10, "");
    EXPECT_EQ(r.out, queueHeader() + "%!PS-Adobe-3.0\n%%Creator: cgpdftops\n%%Page: 1 1\n%%BeginPageSetup\ncg_md begin\n" +
                         turn + "%%EndPageSetup\nshowpage\n%%Page: 2 2\n%%EndPageSetup\nshowpage\n" + endOfJob());

    // Pages that pstops turned for "orientation-requested" already lie as the paper does.
    r = filter("Rotate180=True orientation-requested=4", job);
    EXPECT_NE(r.out.find("%%BeginPageSetup\ncg_md begin\n" + sheetTurn), std::string::npos);

    // Other producers keep their setup comment where it is.
    r = filter("Rotate180=True ZRDuplex=BookletL", "%!PS-Adobe-3.0\n%%Creator: pstops\n%%Page: 1 1\n%%BeginPageSetup\nx\n");
    // In a booklet the turn is written straight into the page's setup and does not touch the page
    // device.
    EXPECT_NE(r.out.find("%%BeginPageSetup\ncurrentpagedevice /PageSize get aload pop translate 180 rotate\nx\n"),
              std::string::npos);

    // Not spooled, every producer's pages are turned, except the n-up sheets of
    // pictwpstops, which turn themselves.
    r = filter("Rotate180=True", "%!PS-Adobe-3.0\n%%Creator: texttops\n%%Page: 1 1\n%%BeginPageSetup\nx\n");
    EXPECT_NE(r.out.find("%%BeginPageSetup\n" + sheetTurn + "x\n"), std::string::npos);
    r = filter("Rotate180=True com.apple.print.PrintSettings.PMLayoutRows..n.=1 "
               "com.apple.print.PrintSettings.PMLayoutColumns..n.=2",
               "%!PS-Adobe-3.0\n%%Creator: pictwpstops\n%%Page: 1 1\n%%BeginPageSetup\nx\n");
    // "x" directly after the comment proves that nothing was inserted between them.
    EXPECT_NE(r.out.find("%%BeginPageSetup\nx\n"), std::string::npos);
}

TEST_F(FilterProgram, SpoolModeRemovesItsFilesAndFailsLoudlyWithoutASpoolFolder) {
    RunResult r = filter("ZRDuplex=BookletR", kPlainJob);
    ASSERT_EQ(r.exitCode, 0);
    // Enough to show that output was produced and starts with the UEL; the booklet's layout is not
    // compared here.
    EXPECT_EQ(r.out.substr(0, 4), kUEL.substr(0, 4));
    EXPECT_TRUE(spoolFiles().empty());

    testsupport::RunOptions ro;
    ro.env["PPD"] = kPpd;
    // A path inside the spool folder that was never created, so no spool file can be opened there.
    ro.env["TMPDIR"] = spool.file("missing");
    ro.input = kPlainJob;
    r = testsupport::run({kFilter, "1", "u", "t", "1", "FrontCoverPage=True FrontCoverOption=BlankPrinter"}, ro);
    EXPECT_EQ(r.exitCode, 1);
    // The failure has to come before the first byte of output, or the printer would get part of a
    // job.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u);
}

TEST_F(FilterProgram, LongLinesComeThroughInPiecesUnchanged) {
    std::string longLine(5000, 'x');
    // Besides the long line, the job mixes three line ends, CR LF, a lone CR and LF, and each must
    // come out as it went in.
    std::string job = "%!PS-Adobe-3.0\n" + longLine + "\r\nlone\rend\n";
    RunResult r = filter("", job);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, queueHeader() + job + endOfJob());
}

TEST_F(FilterProgram, CupsUserAndTitleStandInForAMissingOwnerAndJobName) {
    // Run directly, because this test needs its own user and title arguments.
    testsupport::RunOptions ro;
    ro.env["PPD"] = kPpd;
    ro.input = kPlainJob;
    // A double quote in the title would end the PJL string early.
    RunResult r = testsupport::run({kFilter, "1", "alice", "My \"draft\" report", "1", "JobNameType=Auto"}, ro);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\n@PJL SET JOBNAME = \"My 'draft' report\"\n@PJL SET USERNAME = \"alice\"\n"),
              std::string::npos)
        << r.out;
    // Options that name them win.
    r = testsupport::run({kFilter, "1", "alice", "title", "1",
                          "JobNameType=Auto com.apple.print.JobInfo.PMJobName=Given "
                          "com.apple.print.JobInfo.PMJobOwner=bob"},
                         ro);
    EXPECT_NE(r.out.find("\n@PJL SET JOBNAME = \"Given\"\n@PJL SET USERNAME = \"bob\"\n"), std::string::npos)
        << r.out;
}

TEST_F(FilterProgram, DiagnosticsAreDebugLinesWhenTurnedOn) {
    testsupport::RunOptions ro;
    ro.unsetEnv = {"PPD"};
    ro.input = kPlainJob;
    ro.env["ZR_FILTER_DEBUG"] = "1";
    RunResult r = testsupport::run({kFilter, "1", "u", "t", "1", ""}, ro);
    EXPECT_EQ(r.exitCode, 1);
    // The missing PPD gives a short, fixed failure, so standard error can be compared whole. The
    // diagnostic comes as an extra line before the usual message, which stays the same.
    EXPECT_EQ(r.err, "DEBUG: [Filter] - ERROR: ppeOpenFile()\nERROR: Unable to open the PPD file of the queue.\n");
    // The variable's value counts, not merely its presence: "0" leaves diagnostics off.
    ro.env["ZR_FILTER_DEBUG"] = "0";
    EXPECT_EQ(testsupport::run({kFilter, "1", "u", "t", "1", ""}, ro).err,
              "ERROR: Unable to open the PPD file of the queue.\n");
}
