// pde-host runs the Finishing pane from scripts; the layout chosen there
// goes with a job through a real CUPS queue of the driver, and Ghostscript
// reads the sheets the queue wrote.
#include <gtest/gtest.h>

#include <sstream>

#include "CupsdHarness.h"
#include "FilterRun.h"
#include "GsSheets.h"
#include "LayoutJobs.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

using Sheets = std::vector<std::string>;

const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kFinishing = std::string(ZR_PDE_BUNDLE_DIR) + "/Finishing.pde";

// Runs pde-host once with the script as its standard input and returns its exit code and output.
// The extra arguments go after the fixed ones. HOME and the admin preferences both lie in dir, so
// a run keeps away from the settings of whoever runs the tests, while two runs with the same dir
// share theirs.
testsupport::RunResult host(const testsupport::TempDir& dir, const std::string& script,
                            std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {kHost, "--ppd", kPpd, "--bundle", kFinishing, "--admin-prefs", dir.file("admin")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    return testsupport::run(argv, ro);
}

// The job options pde-host wrote into file.
std::vector<std::string> readOptions(const std::string& file) {
    // The file is split at white space, so this works for pairs such as Fold=Off but would cut a
    // value holding a space in two. An empty file gives an empty list, and the checks on single
    // options then fail.
    std::istringstream words(testsupport::readFile(file));
    std::vector<std::string> out;
    for (std::string w; words >> w;) out.push_back(w);
    return out;
}

// The job options the script ends with.
std::vector<std::string> optionsOf(const testsupport::TempDir& dir, const std::string& script) {
    // The file name is fixed, so a second call with the same dir uses the same file. The options
    // are read into a vector before returning, so a list got earlier stays as it was.
    const std::string file = dir.file("options.txt");
    testsupport::RunResult r = host(dir, script, {"--options", file});
    // EXPECT and not ASSERT, because gtest's fatal checks need a function returning void. After a
    // failed run the reading still goes on, and r.err in the message tells the cause.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return readOptions(file);
}

// Compares the whole pair, so both the key and the value must match: Chapter=True is not found in
// a list that has Chapter=False.
bool has(const std::vector<std::string>& options, const std::string& pair) {
    return std::find(options.begin(), options.end(), pair) != options.end();
}

TEST(FinishingHost, TheLayoutChosenInThePaneBecomesTheJobOptions) {
    testsupport::TempDir dir;
    std::vector<std::string> options = optionsOf(dir,
                                                 "pane Finishing\n"
                                                 "set ZRDuplex BookletR\n"
                                                 "set Binding ShortEdge\n"
                                                 "set Combination 2x2\n"
                                                 "set ZRBorderLine on\n"
                                                 "set Rotate180 on\n"
                                                 "set StapleSet on\n"
                                                 "set StapleOption DoubleLeft\n"
                                                 "print\n");
    // The first seven pairs were set by the script, where a box's "on" becomes True. The last four
    // were not touched and must be in the job all the same, with False or Off, so that the job
    // states the whole layout.
    for (const char* pair : {"ZRDuplex=BookletR", "Binding=ShortEdge", "Combination=2x2", "ZRBorderLine=True",
                             "Rotate180=True", "StapleSet=True", "StapleOption=DoubleLeft", "ImageShift=False",
                             "Chapter=False", "PunchSet=False", "Fold=Off"})
        EXPECT_TRUE(has(options, pair)) << pair;
}

TEST(FinishingHost, EachBoxOpensItsDialogWhichTheScriptAnswers) {
    testsupport::TempDir dir;
    // Cancel unchecks the box; OK keeps it.
    std::vector<std::string> options = optionsOf(dir,
                                                 "pane Finishing\n"
                                                 "set ImageShift on\n"
                                                 "escape\n"
                                                 "set Chapter on\n"
                                                 "set PageNumber 3\n"
                                                 "enter\n"
                                                 "set DivideOutput on\n"
                                                 "enter\n"
                                                 "print\n");
    // The escape belongs to the image shift dialog, the first enter to the chapter dialog and the
    // second to the divide output dialog. The chapter dialog gets a page number before its enter.
    EXPECT_TRUE(has(options, "ImageShift=False"));
    EXPECT_TRUE(has(options, "Chapter=True"));
    EXPECT_TRUE(has(options, "DivideOutput=True"));

    // A dialog left open is an error of the script: nothing waits for a person.
    testsupport::RunResult r = host(dir, "pane Finishing\nset ImageShift on\n");
    EXPECT_NE(r.exitCode, 0);

    // The detail-settings dialog from either detail button; its list opens a dialog.
    r = host(dir,
             "pane Finishing\n"
             "press oLayoutDetailSetButton\n"
             "set oStatusListView Chapter\n"
             "press oChangeButton\n"
             "set PageNumber 3\n"
             "enter\n"
             "press oOkButton\n"
             "press oFinishingDetailSetButton\n"
             "enter\n"
             "print\n");
    // Exit code 0 also shows that the script closed each dialog it opened: the enter after
    // PageNumber ends the chapter dialog inside the detail settings, and oOkButton then ends the
    // detail settings themselves.
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(FinishingHost, TheDialogsAlertsAreAnsweredFromTheScript) {
    testsupport::TempDir dir;
    // Entering 25 raises an alert, "alert 0" answers it, and the dialog is still open for the
    // correction to 2.5. The backward range 9-3 raises one too; after its answer the script leaves
    // the chapter dialog with escape, which unchecks Chapter.
    std::vector<std::string> options = optionsOf(dir,
                                                 "pane Finishing\n"
                                                 "set ImageShift on\n"
                                                 "set ShiftSettings Driver\n"
                                                 "set FrontUDValue 25\n"
                                                 "enter\n"
                                                 "alert 0\n"
                                                 "set FrontUDValue 2.5\n"
                                                 "enter\n"
                                                 "set Chapter on\n"
                                                 "set PageNumber 9-3\n"
                                                 "enter\n"
                                                 "alert 0\n"
                                                 "escape\n"
                                                 "print\n");
    // Amounts are stored in tenths: the 2.5 typed last becomes 25, whereas the refused 25 would
    // have been 250 on that scale. FrontUDValue_2 holds the same amount with a sign for the
    // direction.
    EXPECT_TRUE(has(options, "FrontUDValue=25"));
    EXPECT_TRUE(has(options, "FrontUDValue_2=-25"));
    EXPECT_TRUE(has(options, "Chapter=False"));
    // An alert the script leaves unanswered is an error.
    testsupport::RunResult r = host(dir, "pane Finishing\nset ImageShift on\nset FrontUDValue 25\nenter\nescape\nprint\n");
    // This script answers the alert of the amount 25 with escape where an "alert" line is due, so
    // the run has to fail although the script goes on to print.
    EXPECT_NE(r.exitCode, 0);
}

TEST(FinishingHost, TheSummaryListsThePaneRows) {
    testsupport::TempDir dir;
    // The summary needs no print line. It shows the wording of the pane and not the option values,
    // so Double is listed as 2-Sided, and it includes rows the script left alone, such as Divide
    // Output.
    testsupport::RunResult r = host(dir, "pane Finishing\nset ZRDuplex Double\nset Fold HalfFold\nsummary\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line : {"Print Type: 2-Sided", "Binding Position: Long Edge", "Fold: Half Fold",
                             "Adhesive Binding: Off", "Divide Output: Off"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
}

// ---------------------------------------------------------------------------
// Through the queue

class FinishingRoad : public ::testing::Test {
protected:
    // Each test has a scheduler of its own, as the fixture is built anew for each. A fatal failure
    // here makes gtest skip the test body, so no test prints to a scheduler that did not start.
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(scheduler.start(&why)) << why;
    }
    // The sheets are read back unless render is NO (Ghostscript's PJL reader takes no long lines).
    gssheets::Rendering printed(const std::string& queue, const std::string& script, const std::string& job,
                                bool render = true) {
        // The options come out of pde-host first and go to the scheduler as they are, so what the
        // queue writes depends on the choices made in the pane.
        std::vector<std::string> options = optionsOf(dir, script);
        std::string why;
        // The queue must exist before the job is sent. Its name also names the job file and the
        // .prn output, so a test that prints twice in one scheduler needs two queue names.
        EXPECT_TRUE(scheduler.addQueue(queue, &why)) << why;
        const std::string path = scheduler.file(queue + "-job.ps");
        testsupport::writeFile(path, job);
        // The output is read right after this call, which relies on print coming back once the
        // queue has written its file. An empty id means that the job failed, and the scheduler's
        // log then goes into the message.
        const std::string id = scheduler.print(queue, options, path);
        EXPECT_NE(id, "") << scheduler.errorLog();
        const std::string out = testsupport::readFile(scheduler.file(queue + ".prn"));
        // The output has to open with the PJL exit sequence. If the file is empty, substr gives an
        // empty string and the comparison fails without an exception.
        EXPECT_EQ(out.substr(0, filterrun::kUEL.size()), filterrun::kUEL);
        // Kept before the sheets are read, so that a test can search the PJL lines even when
        // rendering is turned off or fails.
        stream = out;
        if (!render) return {};
        gssheets::Rendering r = gssheets::render(out, scheduler.file(""));
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    std::vector<layoutjobs::Label> tiles() {
        std::vector<layoutjobs::Label> words;
        // Puts one label in the centre of each quarter of a 595 x 842 page, row by row from the
        // top left, with y counted from the bottom edge. T0 is at 148.75, 631.5 and T3 at 446.25,
        // 210.5, so a 2x2 poster should show one label on each sheet.
        for (int t = 0; t < 4; ++t)
            words.push_back({"T" + std::to_string(t), (t % 2 + 0.5) * 297.5, 842 - (t / 2 + 0.5) * 421});
        return words;
    }
    // The script's options and pde-host's preferences go here, while the queue's files lie in the
    // scheduler's own folder.
    testsupport::TempDir dir;
    cupsdharness::PrivateScheduler scheduler;
    // The raw output of the job printed last, filled by printed() or by the test itself.
    std::string stream;
};

TEST_F(FinishingRoad, ABookletChosenInThePane) {
    gssheets::Rendering r = printed("booklet", "pane Finishing\nset ZRDuplex BookletL\nset StapleSet on\nprint\n",
                                    layoutjobs::numberedJob(4));
    // Each string is one side of the single sheet, left half before right half. Folded with the
    // spine on the left, page 1 is the front cover, page 4 the back, and pages 2 and 3 face each
    // other inside.
    EXPECT_EQ(layoutjobs::halves(r), (Sheets{"null:Page4|Page1", "null:Page2|Page3"}));
    // The script turns stapling on without naming a position, yet the device must be told one.
    EXPECT_NE(stream.find("@PJL SET STAPLE = TopLeft\n"), std::string::npos) << "the staple rule's line";
}

TEST_F(FinishingRoad, ARightBoundBookletChosenInThePane) {
    gssheets::Rendering r = printed("booklet", "pane Finishing\nset ZRDuplex BookletR\nset Binding ShortEdge\nprint\n",
                                    layoutjobs::numberedJob(4));
    // Bound on the right: the halves change sides and the inner side comes first.
    EXPECT_EQ(layoutjobs::halves(r), (Sheets{"null:Page3|Page2", "null:Page1|Page4"}));
}

TEST_F(FinishingRoad, APosterWithBordersChosenInThePane) {
    gssheets::Rendering r = printed("poster", "pane Finishing\nset Combination 2x2\nset ZRBorderLine on\nprint\n",
                                    layoutjobs::job({tiles()}, "texttops"));
    // The one page is cut into four sheets, which come out row by row from the top left quarter.
    EXPECT_EQ(gssheets::summary(r), (Sheets{"null:T0", "null:T1", "null:T2", "null:T3"}));
    std::vector<layoutjobs::Box> boxes = layoutjobs::boundingBoxes(stream, scheduler.file(""));
    // Fatal, because the loop below would pass without checking anything if no boxes were found.
    ASSERT_EQ(boxes.size(), 4u);
    // The label sits in the middle of its tile, far from the left edge, so a box starting below 30
    // shows that something else was drawn there, namely the frame.
    for (const layoutjobs::Box& b : boxes) EXPECT_LT(b.x0, 30) << "each tile framed near its edge";
}

TEST_F(FinishingRoad, AHalfTurnChosenInThePane) {
    gssheets::Rendering r = printed("turned", "pane Finishing\nset Combination 2x2\nset Rotate180 on\nprint\n",
                                    layoutjobs::job({tiles()}, "texttops"));
    // The page is turned as a whole and then cut. T3, at the lower right before the turn, is now
    // at the upper left and comes out first, so the order is reversed.
    EXPECT_EQ(gssheets::summary(r), (Sheets{"null:T3", "null:T2", "null:T1", "null:T0"}));
}

TEST_F(FinishingRoad, AnImageShiftChosenInTheDialogReachesTheDevice) {
    // Up 2.0 and left 1.5 become -20 and -15 in tenths. BackAutoSetup fills in the back side,
    // which keeps -20 and changes -15 to 15. The five PJL lines are looked for as one string, so
    // their order counts as well as their values.
    printed("shift",
            "pane Finishing\n"
            "set Binding LongEdge\n"
            "set ImageShift on\n"
            "set ShiftSettings Driver\n"
            "set FrontUDShift Up\n"
            "set FrontUDValue 2.0\n"
            "set FrontLRShift Left\n"
            "set FrontLRValue 1.5\n"
            "set BackAutoSetup on\n"
            "enter\n"
            "print\n",
            layoutjobs::numberedJob(2));
    // The back side follows the front: left-right mirrored for a long-edge binding.
    EXPECT_NE(stream.find("@PJL SET IMAGESHIFT = ON\n@PJL SET FRONTSHIFTUD = -20\n@PJL SET FRONTSHIFTLR = -15\n"
                          "@PJL SET BACKSHIFTUD = -20\n@PJL SET BACKSHIFTLR = 15\n"),
              std::string::npos)
        << stream.substr(0, 1500);
}

TEST_F(FinishingRoad, ThePrintersOwnImageShiftSendsNoDriverAmounts) {
    // A driver amount is entered first and the setting changed to Printer afterwards. The amount
    // left behind in the dialog must not travel with the job.
    const std::string script =
        "pane Finishing\n"
        "set ImageShift on\n"
        "set ShiftSettings Driver\n"
        "set FrontUDShift Up\n"
        "set FrontUDValue 5.0\n"
        "set ShiftSettings Printer\n"
        "enter\n"
        "print\n";
    std::vector<std::string> options = optionsOf(dir, script);
    EXPECT_TRUE(has(options, "ShiftSettings=Printer"));
    // The signed amounts, such as FrontUDValue_2, are the ones looked for here; the job may hold
    // none of them.
    for (const std::string& o : options) EXPECT_EQ(o.find("Value_2="), std::string::npos) << o;
    printed("printer-shift", script, layoutjobs::numberedJob(1));
    // Up 5.0 would have been sent as -50. The search covers the whole output with its page data,
    // so the job printed here must not contain that text for another reason.
    EXPECT_EQ(stream.find("-50"), std::string::npos) << stream.substr(0, 1500);
}

TEST_F(FinishingRoad, ChapterStartsReachTheDeviceAsOneList) {
    std::string expected;
    // Spells out what the range 1-100 stands for: 1,2,3 and so on to 100, which is 192 digits and
    // 99 commas, 291 characters in all.
    for (int p = 1; p <= 100; ++p) expected += (p > 1 ? "," : "") + std::to_string(p);
    const std::string script = "pane Finishing\nset Chapter on\nset PageNumber 1-100\nenter\nprint\n";
    printed("chapters", script, layoutjobs::numberedJob(2), false);
    const std::string line = "@PJL SET CHAPTER = \"" + expected + "\"\n";
    EXPECT_NE(stream.find(line), std::string::npos) << stream.substr(0, 3000);

    // The numbered pieces alone give the filter the same list.
    std::vector<std::string> options = optionsOf(dir, script);
    int pieces = 0;
    // rfind with position 0 tests only the start of the string, and the comparison adds 0 or 1 to
    // the count. The underscore keeps the plain PageNumber option out of it.
    for (const std::string& o : options) pieces += o.rfind("PageNumber_", 0) == 0;
    EXPECT_GE(pieces, 3);
    // Removes the plain PageNumber option and leaves the numbered ones, because the prefix ends in
    // an equals sign. The filter then has to join the list from the pieces.
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [](const std::string& o) { return o.rfind("PageNumber=", 0) == 0; }),
                  options.end());
    // A single space between the pairs is enough, since readOptions split them at white space and
    // no pair can contain one.
    std::string joined;
    for (const std::string& o : options) joined += (joined.empty() ? "" : " ") + o;
    // Runs the filter without the scheduler, so the shortened option list reaches it exactly as
    // built here.
    testsupport::RunResult raw = filterrun::runFilter(joined, layoutjobs::numberedJob(2), dir.path());
    EXPECT_NE(raw.out.find(line), std::string::npos) << raw.out.substr(0, 3000);
}

TEST_F(FinishingRoad, APrintPositionChosenInTheDialogReachesTheDevice) {
    // The dialog sets two positions, Top for PrintPosition and then Bottom for
    // CustomPrintPosition; the device must get the custom one. The list row is quoted because its
    // name contains a space.
    printed("position",
            "pane Finishing\n"
            "press oLayoutDetailSetButton\n"
            "set oStatusListView \"Print Position\"\n"
            "press oChangeButton\n"
            "set PrintPosition Top\n"
            "set CustomPrintPosition Bottom\n"
            "enter\n"
            "press oOkButton\n"
            "print\n",
            layoutjobs::numberedJob(1));
    EXPECT_NE(stream.find("@PJL SET PRINTPOSITION = BOTTOM\n"), std::string::npos) << stream.substr(0, 1500);
}

// The queue's default set with lpadmin: pde-host asks the scheduler for the
// queue's PPD, as the dialog of a user printing on that queue does.
TEST_F(FinishingRoad, ThePositionChosenOnAQueueWhoseDefaultIsTopReachesTheDevice) {
    std::string why;
    ASSERT_TRUE(scheduler.addQueue("top", &why)) << why;
    // The default has to be changed before pde-host starts, because the PPD it fetches from the
    // scheduler must already say Top.
    testsupport::RunResult set = scheduler.client("/usr/sbin/lpadmin", {"-p", "top", "-o", "PrintPosition=Top"});
    ASSERT_EQ(set.exitCode, 0) << set.err;

    const std::string file = dir.file("top-options.txt");
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    // Points the CUPS library in pde-host to the private scheduler. Without it the queue "top"
    // would be looked up on the machine's usual one.
    ro.env["CUPS_SERVER"] = scheduler.socket();
    // The order matters to the checks on the output: "detail" prints the view before anything is
    // chosen, and "show" prints the dialog while it is still open with Bottom set.
    ro.input =
        "pane Finishing\n"
        "detail\n"
        "press oLayoutDetailSetButton\n"
        "set oStatusListView \"Print Position\"\n"
        "press oChangeButton\n"
        "set CustomPrintPosition Bottom\n"
        "show\n"
        "enter\n"
        "press oOkButton\n"
        "print\n";
    testsupport::RunResult r = testsupport::run(
        {kHost, "--queue", "top", "--bundle", kFinishing, "--admin-prefs", dir.file("admin"), "--options", file}, ro);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Before any choice the detail view lists the print position the queue prints
    // at (without a position of the dialog's own yet) ...
    EXPECT_NE(r.out.find("== Finishing detail\n    Print Position\n        Print Position\n    ----------------\n"),
              std::string::npos)
        << r.out;
    // ... and the dialog's update pass puts the chosen position into the job.
    EXPECT_NE(r.out.find("8003 popb PrintPosition = Bottom {Off Top Center *Bottom}\n"), std::string::npos) << r.out;

    std::vector<std::string> options = readOptions(file);
    EXPECT_TRUE(has(options, "PrintPosition=Bottom"));
    const std::string path = scheduler.file("top-job.ps");
    testsupport::writeFile(path, layoutjobs::numberedJob(1));
    // With Top as the queue's default, a job that left the position out would print at the top, so
    // the BOTTOM line below proves that the option itself travelled with the job.
    ASSERT_NE(scheduler.print("top", options, path), "") << scheduler.errorLog();
    stream = testsupport::readFile(scheduler.file("top.prn"));
    EXPECT_NE(stream.find("@PJL SET PRINTPOSITION = BOTTOM\n"), std::string::npos) << stream.substr(0, 1500);
}

}  // namespace
