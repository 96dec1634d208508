// The pane and the list editor driven by pde-host scripts, with a private
// user settings folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pagewise/PageRules.h"
#include "cf/PropertyList.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

// Runs the pde-host program once for each session and judges it by what it leaves behind. The
// fixture writes the user file, feeds a script to the host as its input and reads back its output,
// the options file and the user file. Scripts name controls by number, and the answer to an alert
// follows the step that raises it. The user file stays in the fixture's folder between calls, so a
// later Host call in a test starts from what the former one stored, and several tests depend on
// that. PagewiseConflicts adds a folder with product rules.
const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kPagewise = std::string(ZR_PDE_BUNDLE_DIR) + "/Pagewise.pde";

// Letters has page 2 and no print types at all; Report has pages 3-4 as Double. The arrays of a
// list run in parallel: index 0 belongs to Body and the last one to End, so a range row has the
// same index in each of them.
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
    // The folder bears the product's name and the file the queue's name. Both must agree with kPpd
    // and with the queue Office that Host passes, or the host would look for the lists elsewhere.
    std::string userFile() const { return dir.file("prefs") + "/VELORAN 48Q-5t/Office.plist"; }
    void WriteUser(const std::string& text) {
        // The file lies two folders deep, so they are made first. With -p a folder that exists is
        // no error, and a loop can call this for every case.
        testsupport::run({"/bin/mkdir", "-p", dir.file("prefs") + "/VELORAN 48Q-5t"});
        testsupport::writeFile(userFile(), text);
    }
    // The script over the user file; more arguments (--settings, --custom-info) when given.
    testsupport::RunResult Host(const std::string& script, const std::vector<std::string>& more = {}) {
        testsupport::RunOptions ro;
        // HOME, both preference folders and the options file lie in the temporary folder, so a run
        // works on the test's own files.
        ro.env["HOME"] = dir.path();
        ro.input = script;
        std::vector<std::string> argv = {kHost, "--ppd", kPpd, "--queue", "Office", "--bundle", kPagewise,
                                         "--user-prefs", dir.file("prefs"), "--admin-prefs", dir.file("admin"),
                                         "--options", dir.file("options.txt")};
        argv.insert(argv.end(), more.begin(), more.end());
        return testsupport::run(argv, ro);
    }
    // The job's first settings, for --settings.
    std::vector<std::string> Settings(const std::string& line) {
        // The line holds key=value pairs divided by spaces. Each call writes the same file, so the
        // arguments returned stand for the latest line.
        testsupport::writeFile(dir.file("settings.txt"), line + "\n");
        return {"--settings", dir.file("settings.txt")};
    }
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        cf::Value array = cf::readPropertyList(userFile()).get("PP-Array");
        // The name is dereferenced unchecked, so every stored list must have a PP-Name that is a
        // string.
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
    // On failure both streams are shown, as the output tells how far the script came.
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Letters"}));
    cf::Value list = cf::readPropertyList(userFile()).get("PP-Array").at(0);
    EXPECT_EQ(list.get("PP-PageNumber").at(1), cf::Value::string("3,5")) << "the normalised page list";
    // The script leaves the punch option alone, so 2holes is what a new list starts with.
    EXPECT_EQ(list.get("PP-PunchOfDlg"), cf::Value::string("2holes"));
    EXPECT_NE(r.out.find("List: Letters"), std::string::npos) << r.out;
    // The hex codes of 3,5 as stored, in order and not as typed: 33, 2C for the comma, 35. The
    // second row, page 4, follows as entry 02.
    EXPECT_EQ(Option("PP-PageNumber_01"), "332C35");
    EXPECT_EQ(Option("PP-PrintType_01"), "BLANK");
    EXPECT_EQ(Option("PP-InputSlot_01"), "TRAY2");
    EXPECT_EQ(Option("PP-PageNumber_02"), "34");
    EXPECT_EQ(Option("PP-Enable_03"), "false");
    EXPECT_EQ(Option("PagewiseListName"), "Letters");
}

// The editor opened because there was no list yet. Escape throws away the row added by 3009 and
// the new list with it, and a box without a list cannot stay on.
TEST_F(PagewiseHost, CancellingTheFirstListTurnsTheBoxBackOff) {
    testsupport::RunResult r = Host("pane Pagewise\nset PagewiseSetting on\npress 3009\nescape\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Option("PagewiseSetting"), "False");
    EXPECT_EQ(Option("PP-Enable_01"), "false");
    EXPECT_TRUE(StoredNames().empty());
}

TEST_F(PagewiseHost, ListsAreReorderedEditedAndDeleted) {
    WriteUser(kTwoLists);
    // Selects Report, the second list, and moves it up. The selection moves with the list, so
    // Report is also the one printed, and its Double row gives PP-Duplex_01.
    testsupport::RunResult r = Host("pane Pagewise\nselect 1001 1\npress 1002\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Report", "Letters"}));
    EXPECT_EQ(Option("PagewiseListName"), "Report");
    EXPECT_EQ(Option("PP-Duplex_01"), "ON");

    // Edit the second list: rename it and change its row; Cancel first changes nothing.
    r = Host("pane Pagewise\nselect 1001 1\npress 1006\nselect 3006 1\ntype 3202 9\nescape\n"
             "press 1006\nset 3001 Memos\nselect 3006 1\ntype 3202 6-7\nenter\nprint\n");
    // This run starts from the order stored by the first one, so index 1 is now Letters. The 9
    // typed before escape must not show up anywhere: the row ends as 6-7, in hex 362D37.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Report", "Memos"}));
    EXPECT_EQ(cf::readPropertyList(userFile()).get("PP-Array").at(1).get("PP-PageNumber").at(1),
              cf::Value::string("6-7"));
    EXPECT_EQ(Option("PP-PageNumber_01"), "362D37");

    // Delete asks first; deleting the only list left turns per-page printing off.
    r = Host("pane Pagewise\nselect 1001 0\npress 1005\nalert Cancel\npress 1005\nalert OK\n"
             "press 1005\nalert OK\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The first press was answered with Cancel and deleted nothing. The next two, answered with
    // OK, removed Report and then Memos.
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
    // The new row 4-8 shares page 4 with Report's Double row 3-4. It is refused as a printing row
    // and accepted as Blank, without any change to its pages.
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Letters", "Report 2"}));
    cf::Value pages = cf::readPropertyList(userFile()).get("PP-Array").at(1).get("PP-PageNumber");
    // Body, 3-4, 4-8 and End. The row added without pages was taken out again by 3010 before the
    // last enter.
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

// Both range rows draw from Tray1, but just page 2 is Blank. The rule needs both conditions, so it
// applies to that row and leaves the Double row on page 5 alone.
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

// List A prints page 1; list B keeps punch and staple options of its own and
// has two rows: page 2 two-sided, stapled and punched, page 5 a blank sheet.
std::string OptionLists(const std::string& select = "") {
    // PP-Select is written when a name is given and left out for the empty default. That lets a
    // test tell a list chosen in a former session from no choice at all.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>PagewiseSetting</key><string>True</string>)") +
           (select.empty() ? "" : "<key>PP-Select</key><string>" + select + "</string>") + R"(
<key>PP-Array</key><array>
<dict><key>PP-Name</key><string>A</string>
<key>PP-PageNumber</key><array><string>Body</string><string>1</string><string>End</string></array></dict>
<dict><key>PP-Name</key><string>B</string>
<key>PP-PunchOfDlg</key><string>4holes</string><key>PP-StapleOfDlg</key><string>2Staples</string>
<key>PP-PageNumber</key><array><string>Body</string><string>2</string><string>5</string><string>End</string></array>
<key>PP-PrintTypeValue</key><array><string></string><string>Double</string><string>Blank</string><string></string></array>
<key>PP-StapleValue</key><array><string></string><string>On</string><string>Off</string><string></string></array>
<key>PP-PunchValue</key><array><string></string><string>On</string><string>Off</string><string></string></array>
</dict></array></dict></plist>
)";
}

// Takes the files and the host of PagewiseHost and adds a plug-in settings folder with rules,
// passed through --pde-plist.
class PagewiseConflicts : public PagewiseHost {
protected:
    testsupport::RunResult HostWithRules(const std::string& script) {
        return HostWith(kNoStapledBlanks, kBypassBlank, script);
    }
    // The rule file bears the product's name, as the user file's folder does. Rules, user file and
    // settings are written anew on each call, so the cases of a loop do not see each other's
    // lists.
    testsupport::RunResult HostWith(const std::string& rules, const std::string& user, const std::string& script,
                                    const std::string& settings = "") {
        testsupport::run({"/bin/mkdir", "-p", dir.file("pde")});
        testsupport::writeFile(dir.file("pde") + "/VELORAN 48Q-5t.plist", rules);
        WriteUser(user);
        std::vector<std::string> more = {"--pde-plist", dir.file("pde")};
        // Without settings no --settings argument is passed at all, which is the plain new
        // session.
        if (!settings.empty())
            for (const std::string& arg : Settings(settings)) more.push_back(arg);
        return Host(script, more);
    }
};

// A rule on the punch and staple options a list's rows take from their list.
std::string OptionRule(const char* setKey, const char* optionKey, const char* option) {
    // Two conditions must hold together: setKey is On and optionKey has the given option. The
    // target then sets setKey to Off. For PP-PunchSet, PP-PunchOption and 4holes the rule forbids
    // punching with four holes and allows two.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>UIConstraints</key><array><dict>
<key>Kind</key><integer>1026</integer>
<key>Conditions</key><array>
<dict><key>Key</key><string>)") + setKey + R"(</string><key>Value</key><string>On</string><key>Index</key><integer>-1</integer><key>Op</key><integer>1005</integer></dict>
<dict><key>Key</key><string>)" + optionKey + R"(</string><key>Value</key><string>)" + option + R"(</string><key>Index</key><integer>-1</integer><key>Op</key><integer>1005</integer></dict>
</array>
<key>Target</key><dict><key>Key</key><string>)" + setKey + R"(</string><key>Value</key><string>Off</string><key>Index</key><integer>-1</integer><key>Op</key><integer>1008</integer></dict>
</dict></array></dict></plist>
)";
}

TEST_F(PagewiseConflicts, PrintWarnsAboutAListInConflictAndWritesTheRowOff) {
    // The first print is stopped at the alert and the second goes through, so the options checked
    // below come from the second.
    testsupport::RunResult r = HostWithRules("pane Pagewise\nselect 1001 0\nprint\nalert Cancel\nprint\nalert OK\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("the print was cancelled"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("alert: Some pages of the selected list"), std::string::npos) << r.out;
    EXPECT_EQ(Option("PP-Enable_01"), "false") << "the blank sheet from the bypass tray is written off";
    // The entry is switched off but keeps its pages: 32 is the hex code of the character 2.
    EXPECT_EQ(Option("PP-PageNumber_01"), "32");
    EXPECT_EQ(Option("PP-Enable_02"), "true") << "a printed page may come from there";
}

// List B punches with 4 holes and staples with 2 staples of its own; its first row punches and staples.
// In a new session the rules judge what prints: the list's options, not the job's or the PPD's.
TEST_F(PagewiseConflicts, ARowIsJudgedByItsListsOwnPunchAndStapleOptions) {
    // List B has 4holes and 2Staples. A rule on one of these must switch its first row off. A rule
    // on the option that the job's settings name instead, 2holes or 1StapleLeft, must leave the
    // row on, since that option is not what prints.
    struct Case {
        const char* setKey;
        const char* optionKey;
        const char* ruled;     // the option the rule forbids
        const char* settings;  // besides the list
        const char* script;
        const char* enable;    // PP-Enable_01 afterwards
    } cases[] = {
        {"PP-PunchSet", "PP-PunchOption", "4holes", "", "print\nalert OK\n", "false"},
        {"PP-StapleSet", "PP-StapleOption", "2Staples", "", "pane Pagewise\nshow\nprint\nalert OK\n", "false"},
        // The job's options of an earlier dialog do not stand for the list's own.
        {"PP-PunchSet", "PP-PunchOption", "2holes", " PP-PunchOption=2holes", "print\n", "true"},
        {"PP-StapleSet", "PP-StapleOption", "1StapleLeft", " PP-StapleOption=1StapleLeft", "print\n", "true"},
    };
    for (const Case& c : cases) {
        // The extra settings begin with a space because they are joined to the line that picks
        // list B.
        testsupport::RunResult r = HostWith(OptionRule(c.setKey, c.optionKey, c.ruled), OptionLists(), c.script,
                                            std::string("PagewiseSetting=True PagewiseListName=B") + c.settings);
        std::string what = std::string(c.ruled) + " / " + c.script;
        ASSERT_EQ(r.exitCode, 0) << what << r.err << r.out;
        EXPECT_EQ(Option("PP-Enable_01"), c.enable) << what;
        // The alert has to come exactly when the row is switched off, so the search result is
        // compared with the expected state and an unwanted alert fails too.
        EXPECT_EQ(r.out.find("alert: Some pages of the selected list") != std::string::npos,
                  std::string(c.enable) == "false")
            << what << "\n" << r.out;
        EXPECT_EQ(Option("PP-Enable_02"), "true") << "the row that neither punches nor staples";
    }
    // Reads the options of the last case, whose job settings asked for 1StapleLeft. DOUBLE comes
    // from the list's 2Staples.
    EXPECT_EQ(Option("PP-StapleSet_01"), "DOUBLE") << "and what prints is the list's own";
}

// Selecting row 1 in the editor raises the alert, and OK carries out the rule's target: Tray1
// becomes Auto. Row 2 uses Tray1 as well but is Double, so it keeps its tray. Once the change is
// stored the row is no longer in conflict, and entry 01 prints without a further alert.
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
    // Report stores neither option. The punch dialog was closed with enter, so 3holes is saved;
    // the staple dialog was left with escape, so 1StapleLeft stays, although 2Staples had been
    // chosen there.
    cf::Value list = cf::readPropertyList(userFile()).get("PP-Array").at(1);
    EXPECT_EQ(list.get("PP-PunchOfDlg"), cf::Value::string("3holes"));
    EXPECT_EQ(list.get("PP-StapleOfDlg"), cf::Value::string("1StapleLeft"));
}

}  // namespace

namespace {

// Whether the line of a control in a "show" listing says it is greyed out.
bool Greyed(const std::string& listing, const std::string& id) {
    // The newline before the id and the space behind it tie the match to the start of a line and
    // to the whole number. An id that is not in the listing counts as not greyed.
    size_t at = listing.find("\n" + id + " ");
    if (at == std::string::npos) return false;
    // The search starts one past the match, since the match begins with a newline of its own.
    size_t end = listing.find('\n', at + 1);
    return listing.substr(at, end - at).find("[greyed]") != std::string::npos;
}

TEST_F(PagewiseHost, ThePanesButtonsFollowTheSelectionAndTheNumberOfLists) {
    WriteUser(kTwoLists);
    testsupport::RunResult r = Host("pane Pagewise\nselect 1001 0\nshow\nselect 1001 1\nshow\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each show begins with a heading marked by ==, so the second such mark divides the two
    // listings: the first with list 0 selected, the other with list 1.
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
    // With ten lists 1004 is greyed while 1005 still works, so lists can be removed but not added.
    EXPECT_TRUE(Greyed(r.out, "1004")) << r.out;
    EXPECT_FALSE(Greyed(r.out, "1005"));
    // The preset asked for False, yet the setting stays True, and the list at index 9 is the one
    // printed.
    EXPECT_EQ(Option("PagewiseSetting"), "True");
    EXPECT_EQ(Option("PagewiseListName"), "L9");
}

}  // namespace

namespace {

// List A prints page 1 and list B page 2, so the first entry tells which list was used: 31 for A,
// 32 for B. The job's list name comes first, then the list chosen last; a name that matches no
// list leads to the first list, even though B was chosen last.
TEST_F(PagewiseHost, TheJobsListPrintsWhetherThePaneIsShownOrNot) {
    struct Case {
        const char* settings;
        const char* chosenLast;  // PP-Select of the user file
        const char* script;
        const char* firstPage;   // PP-PageNumber_01
    } cases[] = {
        {"PagewiseSetting=True PagewiseListName=B", "", "print\n", "32"},
        {"PagewiseSetting=True PagewiseListName=B", "", "pane Pagewise\nshow\nprint\n", "32"},
        {"PagewiseSetting=True PagewiseListName=B", "A", "pane Pagewise\nprint\n", "32"},  // the job's name first
        {"PagewiseSetting=True", "B", "pane Pagewise\nprint\n", "32"},                     // a new job: the last one
        {"PagewiseSetting=True", "B", "print\n", "32"},
        {"PagewiseSetting=True PagewiseListName=Gone", "B", "pane Pagewise\nprint\n", "31"},  // no such list: the first
    };
    for (const Case& c : cases) {
        WriteUser(OptionLists(c.chosenLast));
        testsupport::RunResult r = Host(c.script, Settings(c.settings));
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(Option("PP-PageNumber_01"), c.firstPage) << c.settings << " / " << c.script;
        // The listing can be checked just for scripts that contain show. The star marks the
        // selected line, and B has index 1.
        if (std::string(c.script).find("show") != std::string::npos) {
            EXPECT_NE(r.out.find("\n  *1: [B]"), std::string::npos) << "the pane shows the list that prints\n" << r.out;
        }
    }

    // The list chosen in one session is the one the next session shows and prints.
    WriteUser(OptionLists());
    // Neither of these two runs gets job settings, so the choice can pass from one to the other
    // through the user file alone.
    ASSERT_EQ(Host("pane Pagewise\nselect 1001 1\nprint\n").exitCode, 0);
    testsupport::RunResult r = Host("pane Pagewise\nshow\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\n  *1: [B]"), std::string::npos) << r.out;
    EXPECT_EQ(Option("PP-PageNumber_01"), "32");
    EXPECT_EQ(Option("PagewiseListName"), "B");
}

TEST_F(PagewiseHost, AListsOwnPunchAndStapleOptionsPrintAndCancelKeepsThem) {
    // Opens the editor for list B, takes 3holes and 1StapleRight in the two dialogs and stops with
    // the editor still open. The cases then close it with escape or with enter.
    const std::string dialogs = "pane Pagewise\npress 1006\npress 3002\nset 5001 3holes\nenter\n"
                                "press 3004\nset 4001 1StapleRight\nenter\n";
    // B starts with 4holes and 2Staples. An option accepted in a sub-dialog belongs to the edit in
    // progress: escape in the editor drops it, and the job as well as the file keep the old
    // values. Enter carries it into both.
    struct Case {
        std::string script;
        const char* punch;    // PP-PunchSet_01
        const char* staple;   // PP-StapleSet_01
        const char* stored;   // PP-PunchOfDlg of list B afterwards
    } cases[] = {
        {"print\n", "4HOLES", "DOUBLE", "4holes"},  // a new session: the stored options
        {dialogs + "escape\nprint\n", "4HOLES", "DOUBLE", "4holes"},  // Cancel discards what the dialogs took
        {dialogs + "enter\nprint\n", "3HOLES", "RIGHT", "3holes"},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because the case that ends with enter changes the stored
        // options.
        WriteUser(OptionLists());
        testsupport::RunResult r = Host(c.script, Settings("PagewiseSetting=True PagewiseListName=B"));
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(Option("PP-PunchSet_01"), c.punch) << c.script;
        EXPECT_EQ(Option("PP-StapleSet_01"), c.staple) << c.script;
        EXPECT_EQ(cf::readPropertyList(userFile()).get("PP-Array").at(1).get("PP-PunchOfDlg"),
                  cf::Value::string(c.stored))
            << c.script;
    }
}

// The numbered keys of the job other than PP-Enable_NN.
std::vector<std::string> EntryKeys(const std::string& options) {
    std::vector<std::string> keys;
    size_t at = 0;
    while (at < options.size()) {
        size_t end = options.find_first_of(" \n", at);
        // The last option may end without a space or newline; its end is then the end of the text.
        if (end == std::string::npos) end = options.size();
        std::string key = options.substr(at, options.find('=', at) - at);
        // A numbered key starts with PP- and contains an underscore. PP-PageNumber_01 is taken;
        // PP-Enable_01 is passed over, since enable keys are written for unused entries too.
        if (key.rfind("PP-", 0) == 0 && key.rfind("PP-Enable_", 0) != 0 && key.find('_') != std::string::npos)
            keys.push_back(key);
        at = end + 1;
    }
    return keys;
}

// A write has to clear the keys of entries it does not use, whether they come from a former job's
// settings or from an earlier write in the same session. The cases name the entries that may keep
// keys, and a key of any other entry fails the test.
TEST_F(PagewiseHost, OnlyThisWritesEntriesStayInTheJob) {
    struct Case {
        const char* settings;
        const char* script;
        std::vector<std::string> entries;  // the entries that keep keys besides their enable key
    } cases[] = {
        // Keys a former job left in the settings go.
        {"PagewiseSetting=True PagewiseListName=B PP-Binding_40=LEFT PP-PageNumber_33=31", "print\n", {"_01", "_02"}},
        // The editor's OK wrote the entries; the box turned off leaves none.
        {"PagewiseSetting=True PagewiseListName=B", "pane Pagewise\npress 1006\nenter\nset PagewiseSetting off\nprint\n",
         {}},
        // A row deleted leaves no keys of its own behind.
        {"PagewiseSetting=True PagewiseListName=B",
         "pane Pagewise\npress 1006\nenter\npress 1006\nselect 3006 2\npress 3010\nenter\nprint\n", {"_01"}},
    };
    for (const Case& c : cases) {
        WriteUser(OptionLists());
        testsupport::RunResult r = Host(c.script, Settings(c.settings));
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        std::string options = testsupport::readFile(dir.file("options.txt"));
        // The last three characters of a key are its entry, such as _01, which is looked up among
        // the entries the case allows.
        for (const std::string& key : EntryKeys(options))
            EXPECT_NE(std::find(c.entries.begin(), c.entries.end(), key.substr(key.size() - 3)), c.entries.end())
                << key << " after " << c.script;
        // The other direction: an allowed entry must really be there, or a job without any keys
        // would pass.
        for (const std::string& entry : c.entries) EXPECT_NE(Option("PP-PageNumber" + entry), "<none>") << entry;
        // Entry 02 prints in the first case alone, the one that keeps both of list B's rows.
        EXPECT_EQ(Option("PP-Enable_02"), c.entries.size() == 2 ? "true" : "false") << c.script;
        EXPECT_EQ(Option("PP-Enable_32"), "false");
    }
}

TEST_F(PagewiseHost, StoredRowsAreCheckedAsTheEditorChecksThem) {
    std::string tooLong;
    // Builds 489 four-digit odd pages, 1001 to 1977. With their commas they make 2445 characters,
    // and 2444 once the last comma is removed. Odd pages have no neighbours in the list, so
    // normalising cannot shorten the text by joining them into ranges.
    for (int page = 1001; tooLong.size() < 2444; page += 2) tooLong += std::to_string(page) + ",";
    tooLong.pop_back();
    WriteUser(R"(<plist version="1.0"><dict><key>PP-Array</key><array>
<dict><key>PP-Name</key><string>Hand</string><key>PP-PageNumber</key><array>
<string>Body</string><string>abc</string><string>0</string><string>5,1-4</string><string>3</string><string>)" +
              tooLong + R"(</string><string>7</string><string>End</string></array></dict></array></dict></plist>)");
    testsupport::RunResult r = Host("pane Pagewise\nshow\nprint\n", Settings("PagewiseSetting=True"));
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // Of the six range rows two pass. abc and 0 are no pages, 5,1-4 becomes 1-5 (hex 312D35), 3
    // lies inside that range, the long text is over the limit, and 7 stands alone. Entries are
    // numbered without gaps, so 7 becomes entry 02.
    EXPECT_EQ(Option("PP-PageNumber_01"), "312D35") << "the rows that pass, normalised";
    EXPECT_EQ(Option("PP-PageNumber_02"), "37");
    EXPECT_EQ(Option("PP-Enable_03"), "false") << "a row that fails is left out whole";
    EXPECT_EQ(Option("PP-PageNumber_03"), "<none>");
    // Body, six range rows and End make eight: printing leaves out the failed rows but does not
    // remove them from the file.
    EXPECT_EQ(cf::readPropertyList(userFile()).get("PP-Array").at(0).get("PP-PageNumber").count(), 8u)
        << "the file keeps what it holds";
}

TEST_F(PagewiseHost, LongRangesAreOneRangeEach) {
    WriteUser(kTwoLists);
    testsupport::RunResult r = Host(
        "pane Pagewise\nselect 1001 0\npress 1006\nselect 3006 1\ntype 3202 3-541\n"
        "press 3009\ntype 3202 1000-1600\npress 3009\ntype 3202 1,600-999\nenter\nprint\n");
    // The three rows are disjoint: 3-541, 1000-1600, and page 1 with 600-999. A comma divides
    // pages, so 1,600 is not a number in the thousands.
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("alert:"), std::string::npos) << r.out;
    // Each range is written by its two ends, so 541 pages take no more room than a few: 332D353431
    // is 3-541, character by character.
    EXPECT_EQ(Option("PP-PageNumber_01"), "332D353431");
    EXPECT_EQ(Option("PP-PageNumber_02"), "313030302D31363030");
    cf::Value pages = cf::readPropertyList(userFile()).get("PP-Array").at(0).get("PP-PageNumber");
    ASSERT_EQ(pages.count(), 5u);
    EXPECT_EQ(pages.at(1), cf::Value::string("3-541"));
    EXPECT_EQ(pages.at(2), cf::Value::string("1000-1600"));
    EXPECT_EQ(pages.at(3), cf::Value::string("1,600-999"));

    // A text is refused for its length only past what the filter takes.
    std::string fits = "2000", over;
    for (int page = 2002; over.empty(); page += 2) {
        // Adds even pages, which cannot join into ranges, until a text passes the limit. That text
        // goes into over and ends the loop, while fits keeps the longest one that was still within
        // it.
        std::string longer = fits + "," + std::to_string(page);
        (longer.size() > static_cast<size_t>(kPagewiseMaxPageText) ? over : fits) = longer;
    }
    // The order counts. The first case stores fits; the second is refused and left with escape, so
    // the file must still hold fits after both.
    struct Case {
        const std::string& pages;
        const char* answer;  // to the alert, when one comes
    } cases[] = {{fits, nullptr}, {over, "alert OK\nescape\n"}};
    for (const Case& c : cases) {
        r = Host("pane Pagewise\nselect 1001 1\npress 1006\nselect 3006 1\ntype 3202 " + c.pages + "\nenter\n" +
                 (c.answer ? c.answer : "") + "print\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(r.out.find("alert: The page numbers are too long.") != std::string::npos, c.answer != nullptr)
            << c.pages.size() << "\n" << r.out;
        EXPECT_EQ(cf::readPropertyList(userFile()).get("PP-Array").at(1).get("PP-PageNumber").at(1),
                  cf::Value::string(fits));
    }
}

// A stored list of Body, the single pages 1 to n and End.
std::string PagesList(const std::string& name, int n) {
    // Single pages with a row each, so n rows give n entries and the last entry shows page n.
    std::string pages = "<string>Body</string>";
    for (int page = 1; page <= n; ++page) pages += "<string>" + std::to_string(page) + "</string>";
    return "<dict><key>PP-Name</key><string>" + name + "</string><key>PP-PageNumber</key><array>" + pages +
           "<string>End</string></array></dict>";
}

// The shipped files: lists hold 30 rows, the filter takes 32 entries, covers included.
TEST_F(PagewiseHost, AStoredListPrintsWholeWhenTheFilterTakesItElsePrintAsks) {
    // Rows and covers share the 32 entries. 30 rows and two covers fill them exactly, and 31 rows
    // and two covers make 33 and raise the alert. Covers come before the rows: with a front cover
    // page 31 moves from entry 31 to entry 32. When the alert is answered with OK the whole list
    // is written, so 40 rows reach entry 40.
    struct Case {
        int rows;
        const char* covers;  // settings of the job
        const char* script;
        const char* alert;   // the numbers the alert gives; null: none
        const char* last;    // the last entry's key and its pages (hex), when it prints
        const char* pages;
    } cases[] = {
        {31, "", "print\n", nullptr, "PP-PageNumber_31", "3331"},
        {30, " FrontCoverPage=True BackCoverPage=True", "print\n", nullptr, "PP-PageNumber_32", "3330"},
        {31, " FrontCoverPage=True BackCoverPage=True", "print\nalert Cancel\n", "make 33 per-page settings, but only 32",
         nullptr, nullptr},
        {31, " FrontCoverPage=True", "pane Pagewise\nshow\nprint\n", nullptr, "PP-PageNumber_32", "3331"},
        {40, "", "pane Pagewise\nshow\nprint\nalert OK\n", "make 40 per-page settings, but only 32", "PP-PageNumber_40",
         "3430"},
    };
    for (const Case& c : cases) {
        WriteUser("<plist version=\"1.0\"><dict><key>PP-Array</key><array>" + PagesList("Long", c.rows) +
                  "</array></dict></plist>");
        // Removes the options of the case before, so a run that writes none cannot be judged by
        // old ones.
        testsupport::run({"/bin/rm", "-f", dir.file("options.txt")});
        testsupport::RunResult r = Host(c.script, Settings(std::string("PagewiseSetting=True PagewiseListName=Long") + c.covers));
        // A case without a last entry is one where the print is cancelled, and the host then ends
        // with 2.
        ASSERT_EQ(r.exitCode, c.last ? 0 : 2) << r.err << r.out;  // 2: the print was cancelled
        std::string what = std::to_string(c.rows) + c.covers + " / " + c.script;
        if (c.alert) {
            // The alert names the list and gives the sum of rows and covers, then the limit.
            EXPECT_NE(r.out.find("alert: The list \"Long\" and the document's covers " + std::string(c.alert)),
                      std::string::npos)
                << what << "\n" << r.out;
        } else {
            EXPECT_EQ(r.out.find("alert:"), std::string::npos) << what << "\n" << r.out;
        }
        if (c.last) {
            EXPECT_EQ(Option(c.last), c.pages) << what;
        } else {
            EXPECT_NE(r.out.find("the print was cancelled"), std::string::npos) << what << "\n" << r.out;
        }
    }
}

// A list of twelve range rows, stored while MaxValue was larger.
TEST_F(PagewiseHost, AListLongerThanMaxValueStaysInTheFileUntilItIsSaved) {
    cf::Value info = cf::readPropertyList(std::string(ZR_CUSTOM_INFO_DIR) + "/VELORAN 48Q-5t.plist");
    // Each dictionary is opened from the one before it, so the order of these declarations
    // matters.
    cf::MutableDictionary pagewise(info.get("Pagewise")), listEdit(pagewise.get("ListEdit")),
        enable(listEdit.get("PP-Enable"));
    enable.set("MaxValue", cf::Value::integer(10));
    // Changes are put back from the inside out. Each level is a separate copy, and the new
    // MaxValue reaches the file only when every level above it is set again.
    listEdit.set("PP-Enable", enable.build());
    pagewise.set("ListEdit", listEdit.build());
    cf::MutableDictionary changed(info);
    changed.set("Pagewise", pagewise.build());
    testsupport::run({"/bin/mkdir", "-p", dir.file("info")});
    ASSERT_EQ(cf::writePropertyList(dir.file("info") + "/VELORAN 48Q-5t.plist", changed.build()), 0);
    const std::vector<std::string> maxTen = {"--custom-info", dir.file("info")};

    std::string pages = "<string>Body</string>";
    for (int page = 1; page <= 12; ++page) pages += "<string>" + std::to_string(page) + "</string>";
    WriteUser("<plist version=\"1.0\"><dict><key>PagewiseSetting</key><string>True</string><key>PP-Array</key><array>"
              "<dict><key>PP-Name</key><string>Big</string><key>PP-PageNumber</key><array>" + pages +
              "<string>End</string></array></dict>"
              "<dict><key>PP-Name</key><string>Small</string><key>PP-PageNumber</key><array><string>Body</string>"
              "<string>20</string><string>End</string></array></dict></array></dict></plist>");
    // Read back through the same reader as the later results, so that an untouched list compares
    // equal.
    const cf::Value big = cf::readPropertyList(userFile()).get("PP-Array").at(0);

    // The cases share one user file and must run in this order. Big has 14 rows with Body and End.
    // Saving Small and cancelling the editor on Big both leave it so; the last case saves Big from
    // the editor, which cuts it to ten range rows, 12 with Body and End.
    struct Case {
        const char* script;
        size_t storedRows;  // rows of Big in the file afterwards
    } cases[] = {
        {"pane Pagewise\nselect 1001 1\npress 1006\nselect 3006 1\ntype 3202 21\nenter\nselect 1001 0\nprint\n", 14},
        {"pane Pagewise\nselect 1001 0\npress 1006\nalert OK\nescape\nprint\n", 14},  // warned; Cancel keeps it
        {"pane Pagewise\nselect 1001 0\npress 1006\nalert OK\nenter\nprint\n", 12},   // saved: cut to what shows
    };
    for (const Case& c : cases) {
        testsupport::RunResult r = Host(c.script, maxTen);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        cf::Value stored = cf::readPropertyList(userFile()).get("PP-Array");
        ASSERT_EQ(stored.count(), 2u) << c.script;
        EXPECT_EQ(stored.at(0).get("PP-Name"), cf::Value::string("Big"));
        EXPECT_EQ(stored.at(0).get("PP-PageNumber").count(), c.storedRows) << c.script;
        // Twelve rows without covers fill the 12 entries that MaxValue 10 gives, so the print asks
        // nothing even while the list is longer than the editor shows.
        EXPECT_EQ(r.out.find("document's covers make"), std::string::npos) << "the filter takes twelve\n" << r.out;
        // Page 10, hex 3130, is the last row that both the long and the cut list have.
        EXPECT_EQ(Option("PP-PageNumber_10"), "3130");
        if (c.storedRows == 14) {
            EXPECT_EQ(stored.at(0), big) << "untouched";
            EXPECT_EQ(Option("PP-PageNumber_12"), "3132") << "kept as stored, it prints whole";
            EXPECT_EQ(Option("PP-Enable_12"), "true");
        } else {
            EXPECT_EQ(Option("PP-Enable_11"), "false") << "saved, it holds ten rows";
            EXPECT_EQ(Option("PP-PageNumber_11"), "<none>");
        }
        EXPECT_EQ(Option("PP-Enable_13"), "<none>") << "MaxValue 10: entries 01 to 12";
    }
    // The page that the first case gave to Small must outlast the two later sessions, which opened
    // and saved Big.
    EXPECT_EQ(cf::readPropertyList(userFile()).get("PP-Array").at(1).get("PP-PageNumber").at(1),
              cf::Value::string("21"));
}

}  // namespace
