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

// The job options pde-host writes for a script over a user file, and the
// device stream of a job printed with them through a private cupsd; why says
// what failed.
struct Printed {
    std::string options, stream, why;
};

Printed PrintThroughCupsd(const std::string& userPList, const std::string& settings, const std::string& script) {
    Printed out;
    testsupport::TempDir dir;
    std::string prefs = dir.file("prefs");
    testsupport::run({"/bin/mkdir", "-p", prefs + "/VELORAN 48Q-5t"});
    testsupport::writeFile(prefs + "/VELORAN 48Q-5t/Office.plist", userPList);
    testsupport::writeFile(dir.file("settings.txt"), settings + "\n");
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    testsupport::RunResult host =
        testsupport::run({kHost, "--ppd", kPpd, "--queue", "Office", "--bundle", kCover, "--bundle", kPagewise,
                          "--user-prefs", prefs, "--admin-prefs", dir.file("admin"), "--settings",
                          dir.file("settings.txt"), "--options", dir.file("options.txt")},
                         ro);
    if (host.exitCode != 0) {
        out.why = "pde-host: " + host.err + host.out;
        return out;
    }
    out.options = testsupport::readFile(dir.file("options.txt"));
    cupsdharness::PrivateScheduler scheduler;
    if (!scheduler.start(&out.why) || !scheduler.addQueue("pagewise", &out.why)) return out;
    std::string line = out.options.substr(0, out.options.size() - 1);  // without the newline
    if (scheduler.print("pagewise", {line}, filterrun::fixturePath("sample.ps")).empty()) {
        out.why = scheduler.errorLog();
        return out;
    }
    out.stream = testsupport::readFile(scheduler.file("pagewise.prn"));
    return out;
}

TEST(PagewiseEndToEnd, ARangeListBecomesPerPagePJLInTheDeviceStream) {
    // The job also has a blank front cover: it becomes entry 01, the rows 02 and 03.
    Printed printed = PrintThroughCupsd(
        kUserPList, "PagewiseSetting=True PagewiseListName='Two ranges'",
        "pane Cover\nset FrontCoverPage on\nset FrontCoverOption BlankPrinter\nset FrontCoverTray Tray4\nprint\n");
    ASSERT_FALSE(printed.stream.empty()) << printed.why;
    const std::string& options = printed.options;
    const std::string& stream = printed.stream;
    for (const char* pair : {"PP-Enable_01=true", "PP-Enable_02=true", "PP-Enable_03=true", "PP-Enable_04=false",
                             "PP-PageNumber_01=46", "PP-PageNumber_02=312D32", "PP-PageNumber_03=34"})
        EXPECT_NE((" " + options).find(" " + std::string(pair) + " "), std::string::npos) << pair << " in " << options;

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
        "@PJL SET ZRPP03TABTYPE = NONE\n";
    size_t at = stream.find("@PJL SET ZRPP");
    ASSERT_NE(at, std::string::npos) << stream.substr(0, 400);
    EXPECT_EQ(stream.substr(at, entries.size()), entries);
    EXPECT_EQ(stream.find("ZRPP04"), std::string::npos) << "entries 04 and up are off";
    EXPECT_NE(stream.find("(Page one)"), std::string::npos) << "the job itself follows";
}

// A row takes as long a page text as the filter does, and the device gets it whole.
TEST(PagewiseEndToEnd, TheLongestPageTextTheFilterTakesReachesTheDevice) {
    std::string pages = "101";  // 257 pages of three digits, every other one: 1,027 characters, its own packaged form
    for (int page = 103; page <= 613; page += 2) pages += "," + std::to_string(page);
    ASSERT_EQ(pages.size(), 1027u);
    const std::string user = R"(<plist version="1.0"><dict><key>PP-Array</key><array>
<dict><key>PP-Name</key><string>Long</string><key>PP-PageNumber</key><array>
<string>Body</string><string>)" + pages + R"(</string><string>End</string></array></dict></array></dict></plist>)";
    Printed printed = PrintThroughCupsd(user, "PagewiseSetting=True PagewiseListName=Long", "print\n");
    ASSERT_FALSE(printed.stream.empty()) << printed.why;
    EXPECT_NE(printed.stream.find("@PJL SET ZRPP01PAGES = \"" + pages + "\"\n"), std::string::npos)
        << printed.stream.substr(0, 600);
    EXPECT_NE(printed.stream.find("@PJL SET ZRPP01PRINTTYPE = PRINT\n"), std::string::npos);
}

// A list stored with more rows than a list holds here prints all of them while the filter takes them;
// past that, Print says so and the device gets the first ones the filter takes.
TEST(PagewiseEndToEnd, AListLongerThanMaxValueReachesTheDeviceWhole) {
    std::string pages = "<string>Body</string>";
    for (int page = 1; page <= 31; ++page) pages += "<string>" + std::to_string(page) + "</string>";
    const std::string user = R"(<plist version="1.0"><dict><key>PP-Array</key><array>
<dict><key>PP-Name</key><string>Long</string><key>PP-PageNumber</key><array>)" + pages +
                             R"(<string>End</string></array></dict></array></dict></plist>)";
    struct Case {
        const char* covers;
        const char* script;
        const char* last;   // the last entry's pages line
        const char* first;  // the first entry the device does not get
    } cases[] = {
        {"", "print\n", "@PJL SET ZRPP31PAGES = \"31\"\n", "ZRPP32"},
        {" FrontCoverPage=True BackCoverPage=True", "print\nalert OK\n", "@PJL SET ZRPP32PAGES = \"30\"\n", "ZRPP33"},
    };
    for (const Case& c : cases) {
        Printed printed =
            PrintThroughCupsd(user, std::string("PagewiseSetting=True PagewiseListName=Long") + c.covers, c.script);
        ASSERT_FALSE(printed.stream.empty()) << printed.why;
        EXPECT_NE(printed.stream.find(c.last), std::string::npos) << c.covers << "\n" << printed.stream.substr(0, 800);
        EXPECT_EQ(printed.stream.find(c.first), std::string::npos) << c.covers;
    }
}

}  // namespace
