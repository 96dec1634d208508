// pde-host runs the Cover pane from a script; its job options go with the
// sample job to the filter, and Ghostscript shows the cover sheet first,
// fed from the cover's tray.
#include <gtest/gtest.h>

#include <fstream>

#include <dirent.h>

#include <string>
#include <vector>

#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kFilter = std::string(ZR_BINARY_DIR) + "/bin/psToZRNoxPS";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kCover = std::string(ZR_PDE_BUNDLE_DIR) + "/Cover.pde";
const std::string kSample = std::string(ZR_SOURCE_DIR) + "/tests/fixtures/sample.ps";

// pde-host with a private home, so no settings file of the machine is touched.
testsupport::RunResult host(const testsupport::TempDir& dir, const std::string& script,
                            std::vector<std::string> extra = {}, const std::string& ppd = kPpd) {
    std::vector<std::string> argv = {kHost, "--ppd", ppd, "--bundle", kCover, "--admin-prefs", dir.file("admin")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    return testsupport::run(argv, ro);
}

bool emptyFolder(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    int n = 0;
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n == 0;
}

TEST(PdeHost, AFrontCoverChosenInTheCoverPaneIsPrintedFromItsTray) {
    testsupport::TempDir dir;
    std::string options = dir.file("options.txt");
    testsupport::RunResult r = host(dir,
                                    "pane Cover\n"
                                    "set FrontCoverPage on\n"
                                    "set FrontCoverOption PrintedSingle\n"
                                    "set FrontCoverTray Tray3\n"
                                    "print\n",
                                    {"--options", options});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string text = testsupport::readFile(options);
    for (const char* pair : {"FrontCoverPage=True", "FrontCoverOption=PrintedSingle", "FrontCoverTray=Tray3",
                             "BackCoverPage=False", "OHPInterleave=False"})
        EXPECT_NE((" " + text).find(" " + std::string(pair) + " "), std::string::npos) << pair << " in " << text;
    ASSERT_FALSE(text.empty());
    text.pop_back();  // the newline

    // The filter, as CUPS runs it, with the options as the fifth argument.
    std::string spool = dir.file("spool");
    testsupport::run({"/bin/mkdir", spool});
    testsupport::RunOptions ro;
    ro.env["PPD"] = kPpd;
    ro.env["TMPDIR"] = spool;
    testsupport::RunResult f = testsupport::run({kFilter, "7", "demo", "Sample job", "1", text, kSample}, ro);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    EXPECT_EQ(f.out.rfind("\x1b%-12345X@PJL JOB\n", 0), 0u);
    EXPECT_TRUE(emptyFolder(spool)) << "the spool file is gone after the job";

    // Before the first page the cover's tray (Tray3 is media position 1); the job's own tray after it.
    size_t page1 = f.out.find("%%Page: 1 1"), page2 = f.out.find("%%Page: 2 2");
    ASSERT_NE(page1, std::string::npos);
    ASSERT_NE(page2, std::string::npos);
    std::string beforeCover = f.out.substr(0, page1);
    EXPECT_NE(beforeCover.rfind("/MediaPosition 1>>setpagedevice"), std::string::npos) << beforeCover;
    std::string cover = f.out.substr(page1, page2 - page1);
    EXPECT_NE(cover.find("(Page one)"), std::string::npos);
    EXPECT_NE(cover.find("/MediaPosition null>>setpagedevice"), std::string::npos) << "back to the job's tray";

    // Ghostscript: three sheets, the first one the cover, fed from tray position 1.
    std::string job = dir.file("job.prn"), prelude = dir.file("prelude.ps"), pages = dir.file("pages.txt");
    testsupport::writeFile(job, f.out);
    testsupport::writeFile(prelude,
                           "/ZROptions << /setZRoptions {pop} bind >> /ProcSet defineresource pop\n"
                           "<< /EndPage { exch pop 2 ne dup { (tray ) print "
                           "currentpagedevice /MediaPosition get == flush } if } bind >> setpagedevice\n");
    testsupport::RunResult gs = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH",
                                                  "-sDEVICE=txtwrite", "-dTextFormat=3", "-sOutputFile=" + pages,
                                                  prelude, job});
    ASSERT_EQ(gs.exitCode, 0) << gs.err;
    EXPECT_EQ(gs.out, "tray 1\ntray null\ntray null\n") << "one line per sheet, from its EndPage";
    std::string sheets = testsupport::readFile(pages);
    size_t one = sheets.find("Page one"), two = sheets.find("Page two"), three = sheets.find("Page three");
    ASSERT_NE(three, std::string::npos) << sheets;
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
}

TEST(PdeHost, SummaryAndDetailOfTheCoverPane) {
    testsupport::TempDir dir;
    testsupport::RunResult r = host(dir, "pane Cover\nset OHPInterleave on\nsummary\ndetail\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("== Cover (Cover:Main 1MP)\nFront Cover: Off\n    Setting: Off\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Transparency Interleave: On\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("== Cover detail\nPaper\n    Paper Source\n        Auto Select\n    Paper Type\n"
                         "        Plain Paper\n    Paper Color\n        White\n    Pre-punched Paper\n        Off\n"
                         "    Paper Weight\n        Normal (64-90 g/m2)\n----------------\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("printed"), std::string::npos) << "no print, no job options";
}

TEST(PdeHost, ScriptErrorsAndBadBundlesEndWithStatusOne) {
    testsupport::TempDir dir;
    // For a device without a post inserter that box is greyed out.
    std::string ppd, line;
    std::ifstream in(kPpd);
    bool inPostInserter = false;
    while (std::getline(in, line)) {
        if (line.rfind("*OpenUI *PI", 0) == 0) inPostInserter = true;
        if (!inPostInserter) ppd += line + "\n";
        if (line.rfind("*CloseUI: *PI", 0) == 0) inPostInserter = false;
    }
    testsupport::writeFile(dir.file("bare.ppd"), ppd);
    testsupport::RunResult r = host(dir, "pane Cover\nset PIFrontCoverPage on\nprint\n", {}, dir.file("bare.ppd"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("script:2: control 1008 of Cover:Main 1MP is greyed out"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("FrontCoverPage="), std::string::npos) << "no job options after an error";

    r = host(dir, "print\n", {"--bundle", dir.file("Nothing.pde")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Nothing.pde: no bundle there"), std::string::npos) << r.err;

    r = testsupport::run({kHost, "--frobnicate"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("unknown option --frobnicate"), std::string::npos);
}

TEST(PdeHost, HelpDocumentsTheScriptLanguage) {
    testsupport::RunResult r = testsupport::run({kHost, "--help"});
    ASSERT_EQ(r.exitCode, 0);
    for (const char* word : {"--ppd FILE", "--bundle DIR", "--options FILE", "pane NAME", "set CONTROL VALUE",
                             "press CONTROL", "alert ANSWER", "print", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
