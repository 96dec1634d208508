// A per-page list chosen through pde-host goes with a job through a real
// cupsd queue: the device stream carries one block of per-page PJL lines for
// each range row of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CupsdHarness.h"
#include "FilterRun.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kPagewise = std::string(ZR_PDE_BUNDLE_DIR) + "/Pagewise.pde";
const std::string kCover = std::string(ZR_PDE_BUNDLE_DIR) + "/Cover.pde";

// One stored list: Body, "1-2" two-sided from Tray 3 with finish stapling, stapled and punched with the
// list's own options, "4" a blank sheet from Tray 2, End. The job itself takes the PPD's defaults: long-edge
// binding, one staple at the top left and two holes at the left, which the rows "Same" follow.
const char kUserPList[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>PP-Array</key><array>
<dict><key>PP-Name</key><string>Other</string>
<key>PP-PageNumber</key><array><string>Body</string><string>3</string><string>End</string></array></dict>
<dict><key>PP-Name</key><string>Two ranges</string>
<key>PP-StapleOfDlg</key><string>2Staples</string><key>PP-PunchOfDlg</key><string>3holes</string>
<key>PP-PageNumber</key><array><string>Body</string><string>4</string><string>2,1</string><string>End</string></array>
<key>PP-PrintTypeValue</key><array><string></string><string>Blank</string><string>Double</string><string></string></array>
<key>PP-InputSlotValue</key><array><string></string><string>Tray2</string><string>Tray3</string><string></string></array>
<key>PP-FinishStaplingValue</key><array><string></string><string>False</string><string>True</string><string></string></array>
<key>PP-StapleValue</key><array><string></string><string>Same</string><string>On</string><string></string></array>
<key>PP-PunchValue</key><array><string></string><string>Same</string><string>On</string><string></string></array>
</dict></array></dict></plist>
)";

TEST(PagewiseEndToEnd, ARangeListBecomesPerPagePJLInTheDeviceStream) {
    testsupport::TempDir dir;
    std::string prefs = dir.file("prefs");
    testsupport::run({"/bin/mkdir", "-p", prefs + "/VELORAN 48Q-5t"});
    testsupport::writeFile(prefs + "/VELORAN 48Q-5t/Office.plist", kUserPList);
    testsupport::writeFile(dir.file("settings.txt"), "PagewiseSetting=True PagewiseListName='Two ranges'\n");

    // The job also has a blank front cover: it becomes entry 01, the rows 02 and 03.
    std::string optionsFile = dir.file("options.txt");
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = "pane Cover\nset FrontCoverPage on\nset FrontCoverOption BlankPrinter\nset FrontCoverTray Tray4\nprint\n";
    testsupport::RunResult host =
        testsupport::run({kHost, "--ppd", kPpd, "--queue", "Office", "--bundle", kCover, "--bundle", kPagewise,
                          "--user-prefs", prefs, "--admin-prefs", dir.file("admin"), "--settings",
                          dir.file("settings.txt"), "--options", optionsFile},
                         ro);
    ASSERT_EQ(host.exitCode, 0) << host.err;
    std::string options = testsupport::readFile(optionsFile);
    for (const char* pair : {"PP-Enable_01=true", "PP-Enable_02=true", "PP-Enable_03=true", "PP-Enable_04=false",
                             "PP-PageNumber_01=46", "PP-PageNumber_02=312D32", "PP-PageNumber_03=34"})
        EXPECT_NE((" " + options).find(" " + std::string(pair) + " "), std::string::npos) << pair << " in " << options;

    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("pagewise", &why)) << why;
    options.pop_back();  // the newline
    std::string id = scheduler.print("pagewise", {options}, filterrun::fixturePath("sample.ps"));
    ASSERT_NE(id, "") << scheduler.errorLog();
    std::string stream = testsupport::readFile(scheduler.file("pagewise.prn"));

    const std::string entries =
        "@PJL SET ZRPP01PAGES = \"F\"\n"
        "@PJL SET ZRPP01PRINTTYPE = BLANK\n"
        "@PJL SET ZRPP01DUPLEX = OFF\n"
        "@PJL SET ZRPP01BINDING = LEFT\n"
        "@PJL SET ZRPP01INPUTSLOT = TRAY4\n"
        "@PJL SET ZRPP01MEDIATYPE = PLAIN\n"
        "@PJL SET ZRPP01MEDIAWEIGHT = NORMAL\n"
        "@PJL SET ZRPP01MEDIACOLOR = WHITE\n"
        "@PJL SET ZRPP01PREPUNCHED = OFF\n"
        "@PJL SET ZRPP01MEDIA2NDSIDE = OFF\n"
        "@PJL SET ZRPP01STAPLE = LEFT\n"
        "@PJL SET ZRPP01PUNCH = 2HOLES\n"
        "@PJL SET ZRPP01FINISHSTAPLING = CONT\n"
        "@PJL SET ZRPP01TEXTONTAB = NOSET\n"
        "@PJL SET ZRPP01TABPOSITION = NOSET\n"
        "@PJL SET ZRPP01TABTYPE = NONE\n"
        "@PJL SET ZRPP02PAGES = \"1-2\"\n"
        "@PJL SET ZRPP02PRINTTYPE = PRINT\n"
        "@PJL SET ZRPP02DUPLEX = ON\n"
        "@PJL SET ZRPP02BINDING = LEFT\n"
        "@PJL SET ZRPP02INPUTSLOT = TRAY3\n"
        "@PJL SET ZRPP02MEDIATYPE = PLAIN\n"
        "@PJL SET ZRPP02MEDIAWEIGHT = NORMAL\n"
        "@PJL SET ZRPP02MEDIACOLOR = WHITE\n"
        "@PJL SET ZRPP02PREPUNCHED = OFF\n"
        "@PJL SET ZRPP02MEDIA2NDSIDE = OFF\n"
        "@PJL SET ZRPP02STAPLE = DOUBLE\n"
        "@PJL SET ZRPP02PUNCH = 3HOLES\n"
        "@PJL SET ZRPP02FINISHSTAPLING = ON\n"
        "@PJL SET ZRPP02TABTYPE = NONE\n"
        "@PJL SET ZRPP03PAGES = \"4\"\n"
        "@PJL SET ZRPP03PRINTTYPE = BLANK\n"
        "@PJL SET ZRPP03DUPLEX = OFF\n"
        "@PJL SET ZRPP03BINDING = LEFT\n"
        "@PJL SET ZRPP03INPUTSLOT = TRAY2\n"
        "@PJL SET ZRPP03MEDIATYPE = PLAIN\n"
        "@PJL SET ZRPP03MEDIAWEIGHT = NORMAL\n"
        "@PJL SET ZRPP03MEDIACOLOR = WHITE\n"
        "@PJL SET ZRPP03PREPUNCHED = OFF\n"
        "@PJL SET ZRPP03MEDIA2NDSIDE = OFF\n"
        "@PJL SET ZRPP03STAPLE = LEFT\n"
        "@PJL SET ZRPP03PUNCH = 2HOLES\n"
        "@PJL SET ZRPP03FINISHSTAPLING = OFF\n"
        "@PJL SET ZRPP03TABTYPE = NONE\n"
        "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
    size_t at = stream.find("@PJL SET ZRPP");
    ASSERT_NE(at, std::string::npos) << stream.substr(0, 400);
    EXPECT_EQ(stream.substr(at, entries.size()), entries);
    EXPECT_EQ(stream.find("ZRPP04"), std::string::npos) << "entries 04 and up are off";
    EXPECT_NE(stream.find("(Page one)"), std::string::npos) << "the job itself follows";
}

}  // namespace
