// The road of one job: pde-host runs the Output pane and its dialogs from a
// script (user box, e-mail notice, and the job name through the detail
// settings), its job options go with the sample job through a private CUPS
// queue of the driver, and the device stream carries the user's choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CupsdHarness.h"
#include "GsSheets.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

// Follows a job from a script of user moves to the printer commands in the device stream. host
// runs pde-host with the script and has it write the job options to a file; the test strips the
// newline and gives that text to a private CUPS scheduler together with the sample job. The
// scheduler must be started and its queue added before it can print. The result is read from a
// .prn file named after the queue, and pjlHeader cuts out the part to search. The last test stops
// at the options file and needs no scheduler.
const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kOutput = std::string(ZR_PDE_BUNDLE_DIR) + "/Output.pde";
const std::string kSample = std::string(ZR_SOURCE_DIR) + "/tests/fixtures/sample.ps";

// pde-host with a private home, so no settings file of the machine is touched.
testsupport::RunResult host(const testsupport::TempDir& dir, const std::string& script,
                            std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {kHost, "--ppd", kPpd, "--bundle", kOutput, "--admin-prefs", dir.file("admin")};
    // The caller's arguments follow the fixed ones, for example --options with the file to write,
    // or --queue with the name under which settings are kept.
    argv.insert(argv.end(), extra.begin(), extra.end());
    testsupport::RunOptions ro;
    // User settings are kept under the home folder, so they land inside dir, where the
    // secure-print test reads them back.
    ro.env["HOME"] = dir.path();
    ro.input = script;
    return testsupport::run(argv, ro);
}

// Only the commands before the PostScript are kept, so a word in the pages cannot satisfy a check.
// Without a "%!PS" mark find gives npos and substr returns the whole stream.
std::string pjlHeader(const std::string& stream) { return stream.substr(0, stream.find("%!PS")); }

TEST(OutputJob, BoxEmailAndJobNameReachTheDeviceStreamThroughCups) {
    testsupport::TempDir dir;
    std::string options = dir.file("options.txt");
    // Each "enter" confirms the innermost open dialog. The job name is reached through the detail
    // settings, so that stretch ends with two: the first closes the job-name dialog, the second
    // the detail settings.
    testsupport::RunResult r = host(dir,
                                    "pane Output\n"
                                    "set OutputMethod Store\n"
                                    "type BoxName \"Quarterly report\"\n"
                                    "type BoxNumber 42\n"
                                    "enter\n"
                                    "set SendEMail on\n"
                                    "type EmailAddress ann@example.com\n"
                                    "enter\n"
                                    "press DetailSettings\n"
                                    "set oStatusListView \"Job Name\"\n"
                                    "press oChangeButton\n"
                                    "set JobNameType Manual\n"
                                    "type JobName \"Budget 2027\"\n"
                                    "enter\n"
                                    "enter\n"
                                    "summary\n"
                                    "print\n",
                                    {"--options", options});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The summary speaks in the titles the user sees: the choice Store reads "Save in User Box".
    EXPECT_NE(r.out.find("Output Method: Save in User Box\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Job Name: Budget 2027\n"), std::string::npos) << r.out;
    std::string text = testsupport::readFile(options);
    // An empty file has to stop the test here, since pop_back on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    text.pop_back();  // the newline
    EXPECT_EQ(text.find("Quarterly"), std::string::npos) << "texts travel encoded: " << text;
    EXPECT_EQ(text.find("SaveConfig"), std::string::npos) << "the dialogs' flags stay out of the job";

    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("Output", &why)) << why;
    // The whole line travels as one string of options. An empty job ID means the print was not
    // accepted, and the scheduler's log is then shown.
    std::string id = scheduler.print("Output", {text}, kSample);
    ASSERT_NE(id, "") << scheduler.errorLog();
    std::string stream = testsupport::readFile(scheduler.file("Output.prn"));
    std::string header = pjlHeader(stream);
    // Commands joined in one literal must stand next to each other and in this order. The script
    // sets neither collation nor offset, so the last two lines show what a job carries by default.
    for (const char* line : {"@PJL SET HOLD = STORE\n@PJL SET BOXNUMBER = 42\n",
                             "@PJL SET BOXFILENAME = \"Quarterly report\"\n",
                             "@PJL SET NOTIFYADDRESS = \"ann@example.com\"\n", "@PJL SET JOBNAME = \"Budget 2027\"\n",
                             "@PJL SET COLLATE = ON\n", "@PJL SET OFFSET = OFF\n"})
        EXPECT_NE(header.find(line), std::string::npos) << line << " in\n" << header;
    EXPECT_EQ(header.find("AUTHUSER"), std::string::npos) << "no authentication was asked for";

    // The pages themselves are the job's, in order.
    gssheets::Rendering sheets = gssheets::render(stream, scheduler.file(""));
    // The stream is rendered again to prove that the commands put in front of the job did not
    // disturb its pages.
    ASSERT_TRUE(sheets.ok) << sheets.error;
    ASSERT_EQ(sheets.sheets.size(), 3u);
    EXPECT_NE(sheets.sheets[0].text().find("Page one"), std::string::npos);
}

TEST(OutputJob, ASecureJobIsHeldUnderItsIdAndPassword) {
    testsupport::TempDir dir;
    std::string options = dir.file("options.txt");
    // SecureSaveConfig is switched on so that the confirmed dialog also writes the user's
    // settings. They are kept under the queue name Office, which the path read below repeats.
    testsupport::RunResult r = host(dir,
                                    "pane Output\n"
                                    "set OutputMethod Secure\n"
                                    "type SecureName ann\n"
                                    "type SecureKey 1234\n"
                                    "set SecureSaveConfig on\n"
                                    "enter\n"
                                    "summary\n"
                                    "print\n",
                                    {"--options", options, "--queue", "Office"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("1234"), std::string::npos) << "the summary masks the password: " << r.out;
    std::string text = testsupport::readFile(options);
    ASSERT_FALSE(text.empty());
    text.pop_back();
    // A blank is added at both ends so the option matches as a whole word even if it is first or
    // last in the line. The password "1234" is 31, 32, 33, 34 in hex.
    EXPECT_NE((" " + text + " ").find(" SecureKey=31323334 "), std::string::npos) << text;
    // The saved settings hold the password sealed, in no readable form.
    std::string saved = testsupport::readFile(dir.file("Library/Preferences/VELORAN/48Q-5t/VELORAN 48Q-5t/Office.plist"));
    // Checked first, because a missing or empty file would pass the two checks below without
    // proving anything.
    EXPECT_NE(saved.find("SecureSaveConfig"), std::string::npos) << saved;
    // The hex form that the job uses would be readable too, so it must be as absent from the saved
    // file as the clear password.
    EXPECT_EQ(saved.find("31323334"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("1234"), std::string::npos) << saved;

    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("Secure", &why)) << why;
    ASSERT_NE(scheduler.print("Secure", {text}, kSample), "") << scheduler.errorLog();
    std::string header = pjlHeader(testsupport::readFile(scheduler.file("Secure.prn")));
    // The four commands are matched as one block. The name is back in clear text for the device,
    // while the key keeps the hex form it had in the options.
    EXPECT_NE(header.find("@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDNAME = \"ann\"\n"
                          "@PJL SET HOLDKEY = \"31323334\"\n"),
              std::string::npos)
        << header;
}

TEST(OutputJob, AnAuthenticatedAndCountedJobCarriesItsUserAndAccount) {
    testsupport::TempDir dir;
    std::string options = dir.file("options.txt");
    // The server dialog opens from inside the authentication dialog, so two "enter" lines follow
    // it: one for the server choice, one for the user. Account track then opens a dialog of its
    // own.
    testsupport::RunResult r = host(dir,
                                    "pane Output\n"
                                    "set ZRAuthentication on\n"
                                    "type UserName ann\n"
                                    "type UserKey s3cret\n"
                                    "press oServerButton\n"
                                    "set CertServerType LDAP\n"
                                    "set CertServerNum Server2\n"
                                    "enter\n"
                                    "enter\n"
                                    "set ZRSection on\n"
                                    "type SectionName sales\n"
                                    "type SectionKey 4711\n"
                                    "enter\n"
                                    "summary\n"
                                    "print\n",
                                    {"--options", options});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The script prints a summary after both dialogs, so this output would show the password if it
    // were not masked.
    EXPECT_EQ(r.out.find("s3cret"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("4711"), std::string::npos) << r.out;
    std::string text = testsupport::readFile(options);
    ASSERT_FALSE(text.empty());
    text.pop_back();
    // The options do hold the password, but as hex: "s3cret" becomes 733363726574, the same digits
    // the device receives below.
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;

    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("Auth", &why)) << why;
    ASSERT_NE(scheduler.print("Auth", {text}, kSample), "") << scheduler.errorLog();
    std::string header = pjlHeader(testsupport::readFile(scheduler.file("Auth.prn")));
    // Names are decoded for the device; keys travel in their encoded form.
    for (const char* line : {"@PJL SET AUTHUSER = \"ann\"\n@PJL SET AUTHKEY = \"733363726574\"\n",
                             "@PJL SET ACCOUNTNAME = \"sales\"\n@PJL SET ACCOUNTKEY = \"34373131\"\n",
                             "@PJL SET AUTHSERVERTYPE = LDAP\n@PJL SET AUTHSERVER = \"Server2\"\n"})
        EXPECT_NE(header.find(line), std::string::npos) << line << " in\n" << header;
}

TEST(OutputJob, TheAdministratorsPrintTimeQuestionAuthenticatesTheJob) {
    testsupport::TempDir dir;
    // The administrator asks for authentication at print time.
    const std::string adminDir = dir.file("admin") + "/VELORAN 48Q-5t";
    testsupport::run({"/bin/mkdir", "-p", adminDir});
    // The file is named after the queue passed with --queue below and must be in place before
    // pde-host starts; otherwise the print would ask nothing.
    testsupport::writeFile(adminDir + "/Office.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>PopupAuthentication</key><string>True</string></dict></plist>\n");
    std::string options = dir.file("options.txt");
    // Here "print" comes before the typing: it opens the dialog, and the lines after it are the
    // user's answers inside that dialog.
    testsupport::RunResult r = host(dir,
                                    "pane Output\n"
                                    "print\n"
                                    "type UserName ann\n"
                                    "type UserKey s3cret\n"
                                    "enter\n",
                                    {"--options", options, "--queue", "Office"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The line gives the kind and the variant of the dialog that opened, which proves that the
    // question came at Print and not from the pane.
    EXPECT_NE(r.out.find("dialog: Output:Popup 1M"), std::string::npos) << r.out;
    std::string text = testsupport::readFile(options);
    ASSERT_FALSE(text.empty());
    text.pop_back();

    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("PrintTime", &why)) << why;
    ASSERT_NE(scheduler.print("PrintTime", {text}, kSample), "") << scheduler.errorLog();
    std::string header = pjlHeader(testsupport::readFile(scheduler.file("PrintTime.prn")));
    EXPECT_NE(header.find("@PJL SET AUTHUSER = \"ann\"\n@PJL SET AUTHKEY = \"733363726574\"\n"), std::string::npos)
        << header;
    EXPECT_EQ(header.find("ACCOUNTNAME"), std::string::npos) << "account track was not asked for";
}

TEST(OutputJob, TheIntermediateServerCredentialsGoWithTheJob) {
    testsupport::TempDir dir;
    // The administrator's file is prepared as in the test above, this time with the intermediate
    // server switched on and no print-time question.
    const std::string adminDir = dir.file("admin") + "/VELORAN 48Q-5t";
    testsupport::run({"/bin/mkdir", "-p", adminDir});
    testsupport::writeFile(adminDir + "/Office.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>NameServerEnable</key><string>True</string></dict></plist>\n");
    std::string options = dir.file("options.txt");
    testsupport::RunResult r = host(dir,
                                    "pane Output\n"
                                    "print\n"
                                    "set NameServerPublic off\n"
                                    "type NameServerName ns1\n"
                                    "type NameServerUserName ann\n"
                                    "type NameServerPassword pw\n"
                                    "type NameServerProjectCode P7\n"
                                    "type NameServerProjectPassword k\n"
                                    "enter\n",
                                    {"--options", options, "--queue", "Office"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The kind is NameServer and not Popup: with only the server enabled, the credentials dialog
    // is the one that opens at Print.
    EXPECT_NE(r.out.find("dialog: Output:NameServer 1M"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("pw"), std::string::npos) << "no password in the clear";
    std::string text = testsupport::readFile(options);
    ASSERT_FALSE(text.empty());
    text.pop_back();
    // The save flag belongs to the user's own settings, so it must not travel among the job's
    // options.
    EXPECT_EQ(text.find("NameServerSaveConfig"), std::string::npos) << text;

    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("Intermediate", &why)) << why;
    ASSERT_NE(scheduler.print("Intermediate", {text}, kSample), "") << scheduler.errorLog();
    std::string header = pjlHeader(testsupport::readFile(scheduler.file("Intermediate.prn")));
    // User, server and project code are decoded for the device; the password "pw" stays as 7077.
    EXPECT_NE(header.find("@PJL SET MSUSER = \"ann\"\n@PJL SET MSPASSWORD = \"7077\"\n@PJL SET MSSERVER = \"ns1\"\n"
                          "@PJL SET MSPROJECT = \"P7\"\n"),
              std::string::npos)
        << header;
}

TEST(OutputJob, CancelledDialogsLeaveThePrintMethodAndNoAddress) {
    testsupport::TempDir dir;
    std::string options = dir.file("options.txt");
    // "escape" cancels the dialog that the line before it opened, so both choices have to fall
    // back before the job is printed.
    testsupport::RunResult r = host(dir,
                                    "pane Output\n"
                                    "set OutputMethod StorePrint\n"
                                    "escape\n"
                                    "set SendEMail on\n"
                                    "escape\n"
                                    "print\n",
                                    {"--options", options});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The blank in front lets an option match even when it is the first in the line.
    std::string text = " " + testsupport::readFile(options);
    // The method is written out as Print, so Cancel puts the earlier value back instead of
    // dropping the key. The same goes for the e-mail box, which is written as False.
    EXPECT_NE(text.find(" OutputMethod=Print "), std::string::npos) << text;
    EXPECT_NE(text.find(" SendEMail=False "), std::string::npos) << text;
    // The address key must be missing altogether, not merely empty.
    EXPECT_EQ(text.find("EmailAddress"), std::string::npos) << text;
}

}  // namespace
