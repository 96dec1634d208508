// Settings saved with "do not show again" reach every later job: in a first
// session pde-host fills a dialog, keeps its settings and asks not to see it
// again; in a second session the same choice opens nothing, and the job that
// goes through a private CUPS queue of the driver carries what was saved.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CupsdHarness.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kBundles = ZR_PDE_BUNDLE_DIR;
const std::string kSample = std::string(ZR_SOURCE_DIR) + "/tests/fixtures/sample.ps";

// One session of pde-host with a private home; the job options it printed.
std::string session(const testsupport::TempDir& dir, const std::string& bundle, const std::string& script,
                    std::string* out) {
    const std::string options = dir.file("options.txt");
    testsupport::run({"/bin/rm", "-f", options});
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    testsupport::RunResult r = testsupport::run({kHost, "--ppd", kPpd, "--queue", "Office", "--bundle",
                                                 kBundles + "/" + bundle + ".pde", "--admin-prefs", dir.file("admin"),
                                                 "--options", options},
                                                ro);
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    *out = r.out;
    std::string text = testsupport::readFile(options);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool hasOption(const std::string& options, const std::string& pair) {
    return (" " + options + " ").find(" " + pair + " ") != std::string::npos;
}

TEST(SavedSettingsRoad, ADialogNotShownAgainStillPutsItsSavedSettingsIntoTheJob) {
    struct Case {
        const char* what;
        const char* bundle;
        std::string first, second;       // the sessions' scripts
        std::vector<std::string> options;  // in the second job's options
        std::vector<std::string> pjl;      // in the second job's device stream
        std::string admin = {};            // the administrator's settings, when the dialog needs them
    };
    const Case cases[] = {
        {"secure print", "Output",
         "pane Output\nset OutputMethod Secure\ntype SecureName abc\ntype SecureKey 1234\nset SecureSaveConfig on\n"
         "set SecureDoNotShowDialog on\nenter\nprint\n",
         "pane Output\nset OutputMethod Secure\nprint\n",
         {"OutputMethod=Secure", "SecureName=616263", "SecureKey=31323334"},
         {"@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDNAME = \"abc\"\n"
          "@PJL SET HOLDKEY = \"31323334\"\n"}},
        {"user box", "Output",
         "pane Output\nset OutputMethod Store\ntype BoxName Reports\ntype BoxNumber 42\nset BoxSaveConfig on\n"
         "set BoxDoNotShowDialog on\nenter\nprint\n",
         "pane Output\nset OutputMethod Store\nprint\n",
         {"OutputMethod=Store"},
         {"@PJL SET HOLD = STORE\n@PJL SET BOXNUMBER = 42\n", "@PJL SET BOXFILENAME = \"Reports\"\n"}},
        {"e-mail notice", "Output",
         "pane Output\nset SendEMail on\ntype EmailAddress ann@example.com\nset EmailSaveConfig on\n"
         "set EmailDoNotShowDialog on\nenter\nprint\n",
         "pane Output\nset SendEMail on\nprint\n",
         {"SendEMail=True"},
         {"@PJL SET NOTIFYADDRESS = \"ann@example.com\"\n"}},
        // With the intermediate server on (and no authentication pop-up, which would always ask), its
        // credentials are asked at Print; they are kept from the detail settings.
        {"intermediate-server credentials", "Output",
         "pane Output\npress DetailSettings\nset oStatusListView \"Intermediate Server\"\npress oChangeButton\n"
         "set NameServerPublic off\ntype NameServerName srv\ntype NameServerUserName ann\ntype NameServerPassword pw\n"
         "set NameServerSaveConfig on\nset NameServerPopupDontShow on\nenter\nenter\nprint\n",
         "pane Output\nprint\n",
         {"NameServerPublic=False", "NameServerUserName=616E6E"},
         {"@PJL SET MSUSER = \"ann\"\n"},
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>NameServerEnable</key>"
         "<string>True</string><key>PopupAuthentication</key><string>False</string></dict></plist>\n"},
        {"carbon copy", "Tray",
         "pane Tray\nset CarbonCopySet on\nset CarbonCopyTray2 on\nset CarbonCopySaveSettings on\n"
         "set CarbonCopyDoNotShowDialog on\nenter\nprint\n",
         "pane Tray\nset CarbonCopySet on\nprint\n",
         {"CarbonCopySet=True", "CarbonCopyTrayPJL=TRAY2"},
         {"@PJL SET CARBONCOPY = ON\n@PJL SET CARBONCOPYTRAY = TRAY2\n"}},
        // The binding stays at the queue's default (long edge): the back side is mirrored left-right.
        {"image shift", "Finishing",
         "pane Finishing\nset ImageShift on\nset ShiftSettings Driver\nset FrontUDShift Up\nset FrontUDValue 2.0\n"
         "set FrontLRShift Left\nset FrontLRValue 1.5\nset BackAutoSetup on\nset ImageShiftSaveSettings on\n"
         "set ImageShiftSaveSettingsDontShow on\nenter\nprint\n",
         "pane Finishing\nset ImageShift on\nprint\n",
         {"ImageShift=True"},
         {"@PJL SET IMAGESHIFT = ON\n@PJL SET FRONTSHIFTUD = -20\n@PJL SET FRONTSHIFTLR = -15\n"
          "@PJL SET BACKSHIFTUD = -20\n@PJL SET BACKSHIFTLR = 15\n"}},
        {"chapter list", "Finishing",
         "pane Finishing\nset Chapter on\nset PageNumber 2,3\nset ChapterSaveSettings on\n"
         "set ChapterSaveSettingsDontShow on\nenter\nprint\n",
         "pane Finishing\nset Chapter on\nprint\n",
         {"Chapter=True"},
         {"@PJL SET CHAPTER = \"2,3\"\n"}},
    };
    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        if (!c.admin.empty()) {
            testsupport::run({"/bin/mkdir", "-p", dir.file("admin") + "/VELORAN 48Q-5t"});
            testsupport::writeFile(dir.file("admin") + "/VELORAN 48Q-5t/Office.plist", c.admin);
        }
        std::string out;
        session(dir, c.bundle, c.first, &out);
        ASSERT_NE(out.find("dialog: "), std::string::npos) << "the first session shows the dialog: " << out;
        std::string options = session(dir, c.bundle, c.second, &out);
        EXPECT_EQ(out.find("dialog: "), std::string::npos) << "the second shows none: " << out;
        for (const std::string& pair : c.options) EXPECT_TRUE(hasOption(options, pair)) << pair << " in " << options;

        const std::string queue = "Road" + std::to_string(++n);
        ASSERT_TRUE(scheduler.addQueue(queue, &why)) << why;
        ASSERT_NE(scheduler.print(queue, {options}, kSample), "") << scheduler.errorLog();
        std::string stream = testsupport::readFile(scheduler.file(queue + ".prn"));
        std::string header = stream.substr(0, stream.find("%!PS"));
        for (const std::string& lines : c.pjl) EXPECT_NE(header.find(lines), std::string::npos) << lines << " in\n" << header;
    }
}

}  // namespace
