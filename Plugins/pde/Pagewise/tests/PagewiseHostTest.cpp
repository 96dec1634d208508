// The pane and the list editor driven by pde-host scripts, with a private
// user settings folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cf/PropertyList.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kPagewise = std::string(ZR_PDE_BUNDLE_DIR) + "/Pagewise.pde";

const char kTwoLists[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>PagewiseSetting</key><string>True</string>
<key>PP-Array</key><array>
<dict><key>PP-Name</key><string>Letters</string>
<key>PP-PageNumber</key><array><string>Body</string><string>2</string><string>End</string></array></dict>
<dict><key>PP-Name</key><string>Report</string>
<key>PP-PageNumber</key><array><string>Body</string><string>3-4</string><string>End</string></array>
<key>PP-PrintTypeValue</key><array><string></string><string>Double</string><string></string></array></dict>
</array></dict></plist>
)";

class PagewiseHost : public ::testing::Test {
protected:
    std::string userFile() const { return dir.file("prefs") + "/VELORAN 48Q-5t/Office.plist"; }
    void WriteUser(const std::string& text) {
        testsupport::run({"/bin/mkdir", "-p", dir.file("prefs") + "/VELORAN 48Q-5t"});
        testsupport::writeFile(userFile(), text);
    }
    testsupport::RunResult Host(const std::string& script) {
        testsupport::RunOptions ro;
        ro.env["HOME"] = dir.path();
        ro.input = script;
        return testsupport::run({kHost, "--ppd", kPpd, "--queue", "Office", "--bundle", kPagewise, "--user-prefs",
                                 dir.file("prefs"), "--admin-prefs", dir.file("admin"), "--options",
                                 dir.file("options.txt")},
                                ro);
    }
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        cf::Value array = cf::readPropertyList(userFile()).get("PP-Array");
        for (size_t i = 0; i < array.count(); ++i) names.push_back(*array.at(i).get("PP-Name").asString());
        return names;
    }
    std::string Option(const std::string& key) {
        std::string text = " " + testsupport::readFile(dir.file("options.txt"));
        size_t at = text.find(" " + key + "=");
        if (at == std::string::npos) return "<none>";
        at += key.size() + 2;
        return text.substr(at, text.find_first_of(" \n", at) - at);
    }
    testsupport::TempDir dir;
};

TEST_F(PagewiseHost, TheBoxOpensTheEditorForAFirstListThatIsSavedAndPrinted) {
    testsupport::RunResult r = Host(
        "pane Pagewise\n"
        "set PagewiseSetting on\n"  // no list yet: the editor opens
        "set 3001 Letters\n"
        "press 3009\n"               // a range row
        "type 3202 5,3\n"
        "set 3205 Blank\n"
        "set 3207 Tray2\n"
        "press 3009\n"
        "type 3202 4\n"
        "enter\n"
        "summary\n"
        "print\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Letters"}));
    cf::Value list = cf::readPropertyList(userFile()).get("PP-Array").at(0);
    EXPECT_EQ(list.get("PP-PageNumber").at(1), cf::Value::string("3,5")) << "the normalised page list";
    EXPECT_EQ(list.get("PP-PunchOfDlg"), cf::Value::string("2holes"));
    EXPECT_NE(r.out.find("List: Letters"), std::string::npos) << r.out;
    EXPECT_EQ(Option("PP-PageNumber_01"), "332C35");
    EXPECT_EQ(Option("PP-PrintType_01"), "BLANK");
    EXPECT_EQ(Option("PP-InputSlot_01"), "TRAY2");
    EXPECT_EQ(Option("PP-PageNumber_02"), "34");
    EXPECT_EQ(Option("PP-Enable_03"), "false");
    EXPECT_EQ(Option("PagewiseListName"), "Letters");
}

TEST_F(PagewiseHost, CancellingTheFirstListTurnsTheBoxBackOff) {
    testsupport::RunResult r = Host("pane Pagewise\nset PagewiseSetting on\npress 3009\nescape\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Option("PagewiseSetting"), "False");
    EXPECT_EQ(Option("PP-Enable_01"), "false");
    EXPECT_TRUE(StoredNames().empty());
}

TEST_F(PagewiseHost, ListsAreReorderedEditedAndDeleted) {
    WriteUser(kTwoLists);
    testsupport::RunResult r = Host("pane Pagewise\nselect 1001 1\npress 1002\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Report", "Letters"}));
    EXPECT_EQ(Option("PagewiseListName"), "Report");
    EXPECT_EQ(Option("PP-Duplex_01"), "ON");

    // Edit the second list: rename it and change its row; Cancel first changes nothing.
    r = Host("pane Pagewise\nselect 1001 1\npress 1006\nselect 3006 1\ntype 3202 9\nescape\n"
             "press 1006\nset 3001 Memos\nselect 3006 1\ntype 3202 6-7\nenter\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Report", "Memos"}));
    EXPECT_EQ(cf::readPropertyList(userFile()).get("PP-Array").at(1).get("PP-PageNumber").at(1),
              cf::Value::string("6-7"));
    EXPECT_EQ(Option("PP-PageNumber_01"), "362D37");

    // Delete asks first; deleting the only list left turns per-page printing off.
    r = Host("pane Pagewise\nselect 1001 0\npress 1005\nalert Cancel\npress 1005\nalert OK\n"
             "press 1005\nalert OK\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(StoredNames().empty());
    EXPECT_EQ(Option("PagewiseSetting"), "False");
}

TEST_F(PagewiseHost, TheEditorRefusesOverlapsEmptyRowsAndTakenNames) {
    WriteUser(kTwoLists);
    testsupport::RunResult r = Host(
        "pane Pagewise\n"
        "select 1001 1\n"
        "press 1006\n"
        "press 3009\n"
        "type 3202 4-8\n"     // Report's 3-4 prints too: the pages overlap
        "select 3006 0\n"     // leaving the row is refused
        "alert OK\n"
        "enter\n"             // so is OK
        "alert OK\n"
        "set 3205 Blank\n"    // as a blank sheet it may share pages
        "select 3006 0\n"
        "set 3001 letters\n"  // another list's name, in other letters
        "enter\n"
        "alert OK\n"
        "set 3001 Report 2\n"
        "press 3009\n"        // a new row left without pages
        "enter\n"
        "alert OK\n"
        "press 3010\n"
        "enter\n"
        "print\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Letters", "Report 2"}));
    cf::Value pages = cf::readPropertyList(userFile()).get("PP-Array").at(1).get("PP-PageNumber");
    EXPECT_EQ(pages.count(), 4u);
    EXPECT_EQ(pages.at(2), cf::Value::string("4-8"));
}

}  // namespace

namespace {

// The product's rule: no blank sheets from the bypass tray.
const char kNoStapledBlanks[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>UIConstraints</key><array><dict>
<key>Kind</key><integer>1026</integer>
<key>Conditions</key><array>
<dict><key>Key</key><string>PP-PrintType</string><key>Value</key><string>Blank</string><key>Index</key><integer>-1</integer><key>Op</key><integer>1005</integer></dict>
<dict><key>Key</key><string>PP-InputSlot</string><key>Value</key><string>Tray1</string><key>Index</key><integer>-1</integer><key>Op</key><integer>1005</integer></dict>
</array>
<key>Target</key><dict><key>Key</key><string>PP-InputSlot</string><key>Value</key><string>Auto</string><key>Index</key><integer>-1</integer><key>Op</key><integer>1008</integer></dict>
</dict></array></dict></plist>
)";

const char kBypassBlank[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>PagewiseSetting</key><string>True</string>
<key>PP-Array</key><array>
<dict><key>PP-Name</key><string>Inserts</string>
<key>PP-PageNumber</key><array><string>Body</string><string>2</string><string>5</string><string>End</string></array>
<key>PP-PrintTypeValue</key><array><string></string><string>Blank</string><string>Double</string><string></string></array>
<key>PP-InputSlotValue</key><array><string></string><string>Tray1</string><string>Tray1</string><string></string></array>
</dict></array></dict></plist>
)";

class PagewiseConflicts : public PagewiseHost {
protected:
    testsupport::RunResult HostWithRules(const std::string& script) {
        testsupport::run({"/bin/mkdir", "-p", dir.file("pde")});
        testsupport::writeFile(dir.file("pde") + "/VELORAN 48Q-5t.plist", kNoStapledBlanks);
        WriteUser(kBypassBlank);
        testsupport::RunOptions ro;
        ro.env["HOME"] = dir.path();
        ro.input = script;
        return testsupport::run({kHost, "--ppd", kPpd, "--queue", "Office", "--bundle", kPagewise, "--user-prefs",
                                 dir.file("prefs"), "--admin-prefs", dir.file("admin"), "--pde-plist", dir.file("pde"),
                                 "--options", dir.file("options.txt")},
                                ro);
    }
};

TEST_F(PagewiseConflicts, PrintWarnsAboutAListInConflictAndWritesTheRowOff) {
    testsupport::RunResult r = HostWithRules("pane Pagewise\nselect 1001 0\nprint\nalert Cancel\nprint\nalert OK\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("the print was cancelled"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("alert: Some pages of the selected list"), std::string::npos) << r.out;
    EXPECT_EQ(Option("PP-Enable_01"), "false") << "the blank sheet from the bypass tray is written off";
    EXPECT_EQ(Option("PP-PageNumber_01"), "32");
    EXPECT_EQ(Option("PP-Enable_02"), "true") << "a printed page may come from there";
}

TEST_F(PagewiseConflicts, TheEditorsAlertAppliesWhatTheRuleAsksFor) {
    testsupport::RunResult r =
        HostWithRules("pane Pagewise\nselect 1001 0\npress 1006\nselect 3006 1\nalert OK\nenter\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("[Paper Tray] Tray 1 (Bypass) => Auto Select"), std::string::npos) << r.out;
    cf::Value list = cf::readPropertyList(userFile()).get("PP-Array").at(0);
    EXPECT_EQ(list.get("PP-InputSlotValue").at(1), cf::Value::string("Auto"));
    EXPECT_EQ(list.get("PP-InputSlotValue").at(2), cf::Value::string("Tray1"));
    EXPECT_EQ(list.get("PP-PrintTypeValue").at(1), cf::Value::string("Blank")) << "only the tray changes";
    EXPECT_EQ(Option("PP-Enable_01"), "true");
    EXPECT_EQ(Option("PP-InputSlot_01"), "AUTO");
}

}  // namespace

namespace {

TEST_F(PagewiseHost, TheListsPunchAndStapleOptionsComeFromTheirDialogs) {
    WriteUser(kTwoLists);
    testsupport::RunResult r = Host(
        "pane Pagewise\nselect 1001 1\npress 1006\n"
        "press 3002\nset 5001 3holes\nenter\n"
        "press 3004\nset 4001 2Staples\nescape\n"  // Cancel keeps the staple option
        "enter\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    cf::Value list = cf::readPropertyList(userFile()).get("PP-Array").at(1);
    EXPECT_EQ(list.get("PP-PunchOfDlg"), cf::Value::string("3holes"));
    EXPECT_EQ(list.get("PP-StapleOfDlg"), cf::Value::string("1StapleLeft"));
}

}  // namespace

namespace {

// Whether the line of a control in a "show" listing says it is greyed out.
bool Greyed(const std::string& listing, const std::string& id) {
    size_t at = listing.find("\n" + id + " ");
    if (at == std::string::npos) return false;
    size_t end = listing.find('\n', at + 1);
    return listing.substr(at, end - at).find("[greyed]") != std::string::npos;
}

TEST_F(PagewiseHost, ThePanesButtonsFollowTheSelectionAndTheNumberOfLists) {
    WriteUser(kTwoLists);
    testsupport::RunResult r = Host("pane Pagewise\nselect 1001 0\nshow\nselect 1001 1\nshow\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    size_t second = r.out.find("== ", r.out.find("== ") + 1);
    std::string first = r.out.substr(0, second), last = r.out.substr(second);
    EXPECT_TRUE(Greyed(first, "1002")) << "the first list cannot move up\n" << first;
    EXPECT_FALSE(Greyed(first, "1003"));
    EXPECT_FALSE(Greyed(last, "1002"));
    EXPECT_TRUE(Greyed(last, "1003")) << "the last cannot move down";

    // Ten lists: no more can be added. A preset never turns the box off.
    std::string lists;
    for (int i = 0; i < 10; ++i)
        lists += "<dict><key>PP-Name</key><string>L" + std::to_string(i) +
                 "</string><key>PP-PageNumber</key><array><string>Body</string><string>End</string></array></dict>";
    WriteUser("<plist version=\"1.0\"><dict><key>PagewiseSetting</key><string>True</string><key>PP-Array</key><array>" +
              lists + "</array></dict></plist>");
    testsupport::writeFile(dir.file("preset.txt"), "PagewiseSetting=False PP-PrintType=Blank\n");
    r = Host("pane Pagewise\npreset " + dir.file("preset.txt") + "\nselect 1001 9\nshow\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Greyed(r.out, "1004")) << r.out;
    EXPECT_FALSE(Greyed(r.out, "1005"));
    EXPECT_EQ(Option("PagewiseSetting"), "True");
    EXPECT_EQ(Option("PagewiseListName"), "L9");
}

}  // namespace
