// A job that the device would have held, saved or checked prints openly
// when the rule lines that say so are missing: such a job fails instead,
// with one "ERROR:" line, exit 1, nothing written and no spool file left.
// So does every job whose rules file cannot be used.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FilterRun.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

using filterrun::kFilter;
using filterrun::kPpd;
using testsupport::RunResult;
using testsupport::TempDir;

namespace {

// Each test hands the filter one string of job options and judges the run by exit code, standard
// error, standard output and the spool folder. The fixture builds the environment and starts the
// filter, and expectRefused holds the checks that the failure tests share. Where the rules file
// itself is the subject, rulesReplacedBy changes it for the child process alone, so the installed
// file stays as it is for other processes. The remaining tests run on the installed rules and
// search the output for the PJL lines a job must have.
const std::string kRulesFolder = ZR_FILTER_CUSTOMIZE_DIR;
const std::string kRules = kRulesFolder + "/FilterCustomize.plist";
// Values travel as hexadecimal: 4A6F62 is "Job", which the filter decodes for HOLDNAME, while the
// digits of the key go to HOLDKEY just as given.
const std::string kSecure = "OutputMethod=Secure SecureName=4A6F62 SecureKey=31323334";
const std::string kJob = "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\nshowpage\n%%EOF\n";
// Exit status of a child that could not set up its mounts. It must differ from the filter's own 0
// and 1, or a machine without namespaces would look like a refused job.
constexpr int kNoNamespace = 77;

// Two uppercase digits for each byte, high half first: "Jo" gives 4A6F. The loop variable is
// unsigned because a negative char would index before the table.
std::string hex(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class ProtectedJob : public ::testing::Test {
protected:
    // TMPDIR points the filter's spool at the fixture's own folder, which is what lets
    // expectRefused find a file left behind.
    testsupport::RunOptions options(const std::string& job = kJob) const {
        testsupport::RunOptions ro;
        ro.env["PPD"] = kPpd;
        ro.env["TMPDIR"] = spool.path();
        ro.input = job;
        return ro;
    }
    // The arguments follow the CUPS order: job, user, title, copies, options. With no file name
    // after them, the job comes from standard input, that is from ro.input.
    RunResult filter(const std::string& jobOptions, testsupport::RunOptions ro, const std::string& title = "") {
        return testsupport::run({kFilter, "1", "", title, "1", jobOptions}, ro);
    }
    void expectRefused(const RunResult& r, const std::string& what) {
        EXPECT_EQ(r.exitCode, 1) << what;
        // Searching backwards from position 0 can match only at the very start, so this asks for a
        // prefix. Together with the single line break counted next, it allows one message and no
        // other line.
        EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_TRUE(filterrun::filesIn(spool.path()).empty()) << what;
    }
    TempDir spool;
    // Kept apart from spool, because a replacement rules file lying there would count as a spool
    // file left over.
    TempDir rules;
};

// In a mount namespace of the filter's own: replacement stands at the
// rules file's path, or, when empty, the rules folder is empty.
std::function<void()> rulesReplacedBy(const std::string& replacement) {
    // The text is captured by value, since the function runs later, when the caller's string may
    // be gone.
    return [replacement] {
        // A new namespace can still share mount events with its parent. Making the whole tree
        // private first keeps the mounts below from showing up in the rest of the system. _exit
        // leaves without running the exit handlers copied from the test process.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(kNoNamespace);
        // A bind mount needs an existing target and so cannot make a file disappear; an empty
        // tmpfs over the folder hides it instead.
        int done = replacement.empty() ? mount("zr-norules", kRulesFolder.c_str(), "tmpfs", 0, "mode=0755")
                                       : mount(replacement.c_str(), kRules.c_str(), nullptr, MS_BIND, nullptr);
        if (done != 0) _exit(kNoNamespace);
    };
}

}  // namespace

TEST_F(ProtectedJob, AJobWhoseRulesFileCannotBeUsedFails) {
    const std::string xml = testsupport::readFile(kRules);
    // Guards the truncated case: half of a tiny or unreadable file would not test a rules file cut
    // in the middle.
    ASSERT_GT(xml.size(), 1000u);
    struct Case {
        const char* what;
        std::string content;  // of the rules file; none: no file at all
        bool present;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"truncated", xml.substr(0, xml.size() / 2), true},
        {"not a dictionary",
         "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><array><string>PDL_Compornents</string></array></plist>\n",
         true},
        {"without its rules", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Reserve</key><dict/></dict></plist>\n",
         true},
    };
    for (const Case& c : cases) {
        // Stays empty for the missing file, which rulesReplacedBy takes as the order to hide the
        // folder.
        std::string file;
        if (c.present) {
            file = rules.file(std::string(c.what) + ".plist");
            testsupport::writeFile(file, c.content);
        }
        // The second job asks only for stapling, so its failure shows that the refusal does not
        // depend on the job being a protected one.
        for (const std::string& jobOptions : {kSecure + " ZRDuplex=BookletR", std::string("StapleSet=True")}) {
            testsupport::RunOptions ro = options();
            ro.inChild = rulesReplacedBy(file);
            RunResult r = filter(jobOptions, ro);
            // Has to come before expectRefused, which would report status 77 as a failure. The
            // skip leaves the whole test, not just this case.
            if (r.exitCode == kNoNamespace) GTEST_SKIP() << "no mount namespace here";
            expectRefused(r, std::string(c.what) + " with " + jobOptions);
        }
    }
}

// Covers values that are absent and values that are present but unusable. A decoded line break
// would end the HOLDNAME line and make the rest of the ID a PJL command of its own. The long ID is
// 1100 characters, 2200 digits in the option, and 4A6F6 has five digits, so its last byte is
// incomplete.
TEST_F(ProtectedJob, AHeldStoredOrAuthenticatedJobWithoutWhatItNeedsFails) {
    struct Case {
        const char* what;
        std::string options;
    } cases[] = {
        {"secure print without its ID", "OutputMethod=Secure SecureKey=31323334"},
        {"secure print without its password", "OutputMethod=Secure SecureName=4A6F62"},
        {"an ID holding a line break", "OutputMethod=Secure SecureName=" + hex("Jo\r\n@PJL SET HOLD = OFF") +
                                           " SecureKey=31323334"},
        {"an ID longer than the value record", "OutputMethod=Secure SecureName=" + hex(std::string(1100, 'a')) +
                                                   " SecureKey=31323334"},
        {"an ID in odd hexadecimal", "OutputMethod=Secure SecureName=4A6F6 SecureKey=31323334"},
        {"a booklet of secure print without its ID", "OutputMethod=Secure SecureKey=31323334 ZRDuplex=BookletR"},
        {"saving in a box without its number", "OutputMethod=Store"},
        {"saving and printing without the box number", "OutputMethod=StorePrint BoxName=426F78"},
        {"authentication without the user", "ZRAuthentication=True UserKey=31323334"},
        {"the intermediate server without its password",
         "ZRAuthentication=True NameServerPublic=False NameServerUserName=616E6E NameServerName=6E7331 "
         "NameServerProjectCode=5037 NameServerProjectPassword=6B"},
    };
    for (const Case& c : cases) expectRefused(filter(c.options, options()), c.what);

    // Given whole, each prints with its lines.
    struct Good {
        std::string options;
        // Searched for as one piece of text, so the lines must follow each other in just this
        // order with nothing between them.
        std::string lines;
    } good[] = {
        {kSecure, "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDNAME = \"Job\"\n"
                  "@PJL SET HOLDKEY = \"31323334\"\n"},
        {"OutputMethod=Store BoxNumber=3132", "@PJL SET HOLD = STORE\n@PJL SET BOXNUMBER = 12\n"},
        {"ZRAuthentication=True UserName=616E6E UserKey=31323334",
         "@PJL SET AUTHUSER = \"ann\"\n@PJL SET AUTHKEY = \"31323334\"\n"},
        // A public user has neither; the intermediate server authenticates by its own lines.
        {"ZRAuthentication=True UserType=Public", "@PJL SET HOLD = OFF\n"},
        {"ZRAuthentication=True NameServerPublic=True NameServerUserName=616E6E", "@PJL SET HOLD = OFF\n"},
        {"ZRAuthentication=True NameServerPublic=False NameServerUserName=616E6E NameServerPassword=7077 "
         "NameServerName=6E7331 NameServerProjectCode=5037 NameServerProjectPassword=6B",
         "@PJL SET MSUSER = \"ann\"\n@PJL SET MSPASSWORD = \"7077\"\n@PJL SET MSSERVER = \"ns1\"\n"},
    };
    for (const Good& g : good) {
        RunResult r = filter(g.options, options());
        EXPECT_EQ(r.exitCode, 0) << g.options << r.err;
        // Stricter than the exit code: a complete job must not cause any message at all.
        EXPECT_EQ(r.err, "") << g.options;
        EXPECT_NE(r.out.find(g.lines), std::string::npos) << g.options << "\n" << r.out.substr(0, 800);
    }
}

// The counterpart of the refusals: a missing mail address costs only the notification line, and
// the job still prints with exit 0. The debug variable is set so that the message about the
// dropped line can be checked.
TEST_F(ProtectedJob, AnyOtherRuleWithoutItsArgumentIsADebugLine) {
    testsupport::RunOptions ro = options();
    ro.env["ZR_FILTER_DEBUG"] = "1";
    RunResult r = filter("SendEMail=True", ro);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find("NOTIFYADDRESS"), std::string::npos);
    EXPECT_NE(r.out.find("@PJL SET HOLD = OFF\n"), std::string::npos);
    EXPECT_NE(r.err.find("DEBUG: The rule argument EmailAddress has no usable value: its line is left out.\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("ERROR:"), std::string::npos) << r.err;
}

// Numbered pieces are joined in order, and the quotes keep the leading space of the second:
// "Quarterly" and " report" give "Quarterly report". A whole name wins over a piece, and the title
// serves only when the options hold no name.
TEST_F(ProtectedJob, TheJobNameComesWholeOrInPiecesBeforeTheTitle) {
    const std::string name = "com.apple.print.JobInfo.PMJobName";
    struct Case {
        std::string options;
        std::string line;
    } cases[] = {
        {name + "#01=Quarterly " + name + "#02=' report'", "@PJL SET JOBNAME = \"Quarterly report\"\n"},
        {name + "=Whole " + name + "#01=Piece", "@PJL SET JOBNAME = \"Whole\"\n"},
        {"", "@PJL SET JOBNAME = \"The title\"\n"},
    };
    for (const Case& c : cases) {
        RunResult r = filter(c.options, options(), "The title");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.options << "\n" << r.out.substr(0, 300);
        // The last case is left out because there the title is the expected name.
        if (!c.options.empty()) {
            EXPECT_EQ(r.out.find("The title"), std::string::npos) << c.options;
        }
    }
}
