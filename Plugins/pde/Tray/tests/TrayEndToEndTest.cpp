// A tray, a paper type and carbon copies chosen in the Tray pane by a
// pde-host script go with a job through a private cupsd queue of the
// driver; the device stream carries the carbon-copy PJL lines and
// Ghostscript prints every sheet from the chosen tray on the chosen paper.
#include <gtest/gtest.h>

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

// The job options pde-host writes at Print, with a private home.
std::string jobOptions(const testsupport::TempDir& dir, const std::string& script, std::string* err) {
    std::string options = dir.file("options.txt");
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    testsupport::RunResult r = testsupport::run(
        {kHost, "--ppd", kPpd, "--bundle", kTray, "--admin-prefs", dir.file("admin"), "--options", options}, ro);
    *err = r.err;
    if (r.exitCode != 0) return "";
    std::string text = testsupport::readFile(options);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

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
    for (const char* pair : {"ZRInputSlot=Tray3", "MediaType=Thick1", "MediaType-Tray3=Thick1", "CarbonCopySet=True",
                             "CarbonCopyTrayPJL=TRAY2,TRAY5"})
        EXPECT_NE((" " + options + " ").find(" " + std::string(pair) + " "), std::string::npos) << pair << " in " << options;

    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("paper", &why)) << why;
    std::string id = scheduler.print("paper", {options}, filterrun::fixturePath("sample.ps"));
    ASSERT_NE(id, "") << scheduler.errorLog();
    std::string stream = testsupport::readFile(scheduler.file("paper.prn"));
    size_t header = stream.find("@PJL ENTER LANGUAGE");
    ASSERT_NE(header, std::string::npos) << stream.substr(0, 300);
    EXPECT_NE(stream.substr(0, header).find("@PJL SET CARBONCOPY = ON\n@PJL SET CARBONCOPYTRAY = TRAY2,TRAY5\n"),
              std::string::npos)
        << stream.substr(0, header);

    gssheets::Rendering r = gssheets::render(stream, scheduler.file(""));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.sheets.size(), 3u);
    for (const gssheets::Sheet& sheet : r.sheets) {
        EXPECT_EQ(sheet.mediaPosition, "1") << "Tray 3";
        EXPECT_EQ(sheet.mediaType, "(Thick1)");
    }
}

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
    EXPECT_EQ(stream.find("CARBONCOPY"), std::string::npos);
    gssheets::Rendering r = gssheets::render(stream, scheduler.file(""));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(r.sheets.empty());
    EXPECT_EQ(r.sheets[0].mediaPosition, "0") << "Tray 2";
}

// Every alert and sub-dialog of the pane is answered from the script.
TEST(TrayEndToEnd, TheScriptAnswersTheCheckAtPrintAndTheCarbonCopyDialog) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("a3.txt"), "PageSize=A3 MediaType=Envelope\n");
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = "pane Tray\n"
               "set CarbonCopySet on\n"
               "press 4501\n"
               "alert 0\n"
               "escape\n"
               "print\n"
               "alert Cancel\n"
               "print\n"
               "alert OK\n";
    testsupport::RunResult r = testsupport::run({kHost, "--ppd", kPpd, "--bundle", kTray, "--admin-prefs",
                                                 dir.file("admin"), "--settings", dir.file("a3.txt")},
                                                ro);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("dialog: Tray:CarbonCopy 1M\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Choose at least one copy tray, or turn carbon copy off."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the print was cancelled\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cannot be printed as \"Envelope\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("printed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CarbonCopySet=False "), std::string::npos) << "Cancel turned carbon copy off: " << r.out;
}

}  // namespace
