// A tray, a paper type and carbon copies chosen in the Tray pane by a
// pde-host script go with a job through a private cupsd queue of the
// driver; the device stream carries the carbon-copy PJL lines and
// Ghostscript prints every sheet from the chosen tray on the chosen paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CupsdHarness.h"
#include "FilterRun.h"
#include "GsSheets.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kTray = std::string(ZR_PDE_BUNDLE_DIR) + "/Tray.pde";

// pde-host with the Tray bundle running the script, with a private home.
testsupport::RunResult host(const testsupport::TempDir& dir, const std::string& script,
                            const std::vector<std::string>& more) {
    // HOME and the admin preferences both lie in the test's folder, so settings of the person
    // running the tests neither change the result nor are changed. The script goes in as standard
    // input.
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    std::vector<std::string> args = {kHost, "--ppd", kPpd, "--bundle", kTray, "--admin-prefs", dir.file("admin")};
    args.insert(args.end(), more.begin(), more.end());
    return testsupport::run(args, ro);
}

// The job options pde-host printed after "printed", each with a blank on both sides.
std::string printedOptions(const std::string& out) {
    // Takes the last "printed", so a script that prints more than once is judged by its final job.
    // The 8 skips that word and its newline. With blanks for newlines and at both ends, a search
    // for " MediaType=Plain " matches a whole option and not the start of a longer one. Without a
    // "printed" line only blanks come back.
    size_t at = out.rfind("printed\n");
    std::string options = " " + (at == std::string::npos ? std::string() : out.substr(at + 8)) + " ";
    std::replace(options.begin(), options.end(), '\n', ' ');
    return options;
}

// The job options pde-host writes at Print.
std::string jobOptions(const testsupport::TempDir& dir, const std::string& script, std::string* err) {
    std::string options = dir.file("options.txt");
    testsupport::RunResult r = host(dir, script, {"--options", options});
    *err = r.err;
    // An empty result means failure to the callers, who then show the error text that was filled
    // in just before.
    if (r.exitCode != 0) return "";
    std::string text = testsupport::readFile(options);
    // The text is later handed to the print command as one argument, so the closing newline is
    // taken off.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Follows one choice the whole way: the pane's script gives the job options, the queue turns them
// into a device stream, and the rendered stream shows what each sheet asks for. Each stage is
// checked before the next, so a failure points to the stage that lost the choice.
TEST(TrayEndToEnd, TheChosenTrayPaperTypeAndCarbonCopyReachTheDevice) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("direct.txt"), "SimplifiedPaperType=False\n");
    std::string err;
    std::string options = jobOptions(dir,
                                     "preset " + dir.file("direct.txt") + "\n"
                                     "pane Tray\n"
                                     "set ZRInputSlot Tray3\n"
                                     "set MediaType Thick1\n"
                                     "set CarbonCopySet on\n"
                                     "set CarbonCopyTray2 on\n"
                                     "set CarbonCopyTray5 on\n"
                                     "enter\n"
                                     "print\n",
                                     &err);
    ASSERT_FALSE(options.empty()) << err;
    // The paper type has to go out both as MediaType and under the chosen tray's own key, and the
    // two copy trays joined in one value.
    for (const char* pair : {"ZRInputSlot=Tray3", "MediaType=Thick1", "MediaType-Tray3=Thick1", "CarbonCopySet=True",
                             "CarbonCopyTrayPJL=TRAY2,TRAY5"})
        EXPECT_NE((" " + options + " ").find(" " + std::string(pair) + " "), std::string::npos) << pair << " in " << options;

    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("paper", &why)) << why;
    // The options are passed on exactly as pde-host wrote them, so this also tests that the print
    // command can read them.
    std::string id = scheduler.print("paper", {options}, filterrun::fixturePath("sample.ps"));
    ASSERT_NE(id, "") << scheduler.errorLog();
    std::string stream = testsupport::readFile(scheduler.file("paper.prn"));
    // PJL commands count only before the language switch, so the copy lines are looked for in the
    // part up to this line.
    size_t header = stream.find("@PJL ENTER LANGUAGE");
    ASSERT_NE(header, std::string::npos) << stream.substr(0, 300);
    EXPECT_NE(stream.substr(0, header).find("@PJL SET CARBONCOPY = ON\n@PJL SET CARBONCOPYTRAY = TRAY2,TRAY5\n"),
              std::string::npos)
        << stream.substr(0, header);
    // Every tray feature, the document's own "Auto" one that the filter replaces too, is
    // labelled with the tray it selects.
    int features = 0;
    // Cuts each line at its newline and compares all of it. Searching on from at + 1 moves past
    // the match just checked.
    for (size_t at = stream.find("%%BeginFeature: *ZRInputSlot "); at != std::string::npos;
         at = stream.find("%%BeginFeature: *ZRInputSlot ", at + 1), ++features)
        EXPECT_EQ(stream.substr(at, stream.find('\n', at) - at), "%%BeginFeature: *ZRInputSlot Tray3");
    // Without this a stream with no tray feature would pass, as the loop above would compare
    // nothing.
    EXPECT_GE(features, 1);

    gssheets::Rendering r = gssheets::render(stream, scheduler.file(""));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.sheets.size(), 3u);
    for (const gssheets::Sheet& sheet : r.sheets) {
        // Positions count from 0 at Tray 2, so Tray 3 is 1; the other test expects "0" for Tray 2.
        EXPECT_EQ(sheet.mediaPosition, "1") << "Tray 3";
        // The type is compared in PostScript's string form, with its parentheses.
        EXPECT_EQ(sheet.mediaType, "(Thick1)");
    }
}

// Starts from a copy tray left in the settings while carbon copy is not turned on. The leftover
// has to be gone from the job options as well as from the stream.
TEST(TrayEndToEnd, WithCarbonCopyOffNoCopyTraysGoOut) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("stale.txt"), "CarbonCopyTrayPJL=TRAY4\n");
    std::string err;
    std::string options = jobOptions(dir, "preset " + dir.file("stale.txt") + "\npane Tray\nset ZRInputSlot Tray2\nprint\n", &err);
    ASSERT_FALSE(options.empty()) << err;
    EXPECT_EQ(options.find("CarbonCopyTrayPJL"), std::string::npos) << options;

    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("plain", &why)) << why;
    ASSERT_NE(scheduler.print("plain", {options}, filterrun::fixturePath("sample.ps")), "") << scheduler.errorLog();
    std::string stream = testsupport::readFile(scheduler.file("plain.prn"));
    // The bare word covers both the on/off line and the tray line, anywhere in the stream.
    EXPECT_EQ(stream.find("CARBONCOPY"), std::string::npos);
    gssheets::Rendering r = gssheets::render(stream, scheduler.file(""));
    ASSERT_TRUE(r.ok) << r.error;
    // Stops the test before sheets[0] is read from an empty list.
    ASSERT_FALSE(r.sheets.empty());
    EXPECT_EQ(r.sheets[0].mediaPosition, "0") << "Tray 2";
}

// Rows of the per-tray dialog clicked from the script: each click shows that
// tray's paper, and the job takes the paper of the tray it prints from.
TEST(TrayEndToEnd, AClickedRowOfThePerTrayDialogShowsThatTray) {
    testsupport::TempDir dir;
    // Sets Thick1 on row 0, then shows the dialog once on row 1 and once back on row 0. The first
    // show proves that the change stayed with its tray, the second that it was kept.
    testsupport::RunResult r = host(dir,
                                    "pane Tray\n"
                                    "press oEachTraySetButton\n"
                                    "select oMainList 0\n"
                                    "set oPaperTypePopup Thick1\n"
                                    "select oMainList 1\n"
                                    "show\n"
                                    "select oMainList 0\n"
                                    "show\n"
                                    "enter\n"
                                    "set ZRInputSlot Tray1\n"
                                    "print\n",
                                    {});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // Finds the headings printed by the two shows. If there is none, second + 1 wraps round to 0
    // and the next search fails as well, so the assertion on third covers both.
    size_t second = r.out.find("== Tray:TrayList");
    size_t third = r.out.find("== Tray:TrayList", second + 1);
    ASSERT_NE(third, std::string::npos) << r.out;
    // The first piece is cut at the second heading, so a line of the later show cannot satisfy a
    // check meant for the earlier one.
    const std::string afterTray2 = r.out.substr(second, third - second), afterTray1 = r.out.substr(third);
    EXPECT_NE(afterTray2.find("  *1: [Tray 2] [Plain Paper]"), std::string::npos) << afterTray2;
    // The paper popup itself is checked besides the list row, since the click has to load the
    // row's paper into the control.
    EXPECT_NE(afterTray2.find("3012 popb MediaType = Plain"), std::string::npos) << afterTray2;
    EXPECT_NE(afterTray1.find("3012 popb MediaType = Thick1"), std::string::npos) << afterTray1;
    const std::string options = printedOptions(r.out);
    for (const char* pair : {"ZRInputSlot=Tray1", "MediaType=Thick1"})
        EXPECT_NE(options.find(std::string(" ") + pair + " "), std::string::npos) << pair << " in " << options;
}

// Every alert and sub-dialog of the pane is answered from the script.
TEST(TrayEndToEnd, TheScriptAnswersTheCheckAtPrintAndTheCarbonCopyDialog) {
    testsupport::TempDir dir;
    // A3 paper with the Envelope type is a pair the check at Print refuses, so each print command
    // below raises its alert.
    testsupport::writeFile(dir.file("a3.txt"), "PageSize=A3 MediaType=Envelope\n");
    // Turning carbon copy on opens its dialog. Pressing 4501 with no copy tray chosen gives the
    // first alert, and escape then leaves the dialog. The first print is called off at the alert
    // and the second accepted, so the script needs an answer line for each alert in exactly this
    // order.
    testsupport::RunResult r = host(dir,
                                    "pane Tray\n"
                                    "set CarbonCopySet on\n"
                                    "press 4501\n"
                                    "alert 0\n"
                                    "escape\n"
                                    "print\n"
                                    "alert Cancel\n"
                                    "print\n"
                                    "alert OK\n",
                                    {"--settings", dir.file("a3.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("dialog: Tray:CarbonCopy 1M\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Choose at least one copy tray, or turn carbon copy off."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the print was cancelled\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cannot be printed as \"Envelope\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("printed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CarbonCopySet=False "), std::string::npos) << "Cancel turned carbon copy off: " << r.out;
    // OK took the suggestion: the job goes out on it.
    const std::string options = printedOptions(r.out);
    // The suggestion replaces only the paper type: Envelope becomes Plain, while the size stays
    // A3.
    EXPECT_NE(options.find(" MediaType=Plain "), std::string::npos) << options;
    EXPECT_NE(options.find(" PageSize=A3 "), std::string::npos) << options;
}

}  // namespace
