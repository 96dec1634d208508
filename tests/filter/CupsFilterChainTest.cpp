// The filter behind CUPS's own pstops, as the PPD's filter line asks,
// through cupsfilter (the scheduler's filter chain without a daemon), and
// the result rendered by Ghostscript.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FilterRun.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

const std::string kFilter = std::string(ZR_BINARY_DIR) + "/bin/psToZRNoxPS";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kSample = std::string(ZR_SOURCE_DIR) + "/tests/fixtures/sample.ps";

// A ServerBin whose filters are the system's plus ours.
std::string makeServerBin(const testsupport::TempDir& dir) {
    std::string bin = dir.file("serverbin");
    std::string filters = bin + "/filter";
    testsupport::run({"/bin/mkdir", "-p", filters});
    if (DIR* d = opendir("/usr/lib/cups/filter")) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name[0] == '.' || name == "psToZRNoxPS") continue;  // ours is linked below
            EXPECT_EQ(symlink(("/usr/lib/cups/filter/" + name).c_str(), (filters + "/" + name).c_str()), 0) << name;
        }
        closedir(d);
    }
    EXPECT_EQ(symlink(kFilter.c_str(), (filters + "/psToZRNoxPS").c_str()), 0);
    std::string conf = dir.file("cups-files.conf");
    testsupport::writeFile(conf, "ServerBin " + bin + "\nDataDir /usr/share/cups\n");
    return conf;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

}  // namespace

TEST(CupsFilterChain, PstopsOutputGetsTheJobHeaderAndItsTrayCode) {
    testsupport::TempDir dir;
    std::string conf = makeServerBin(dir);
    testsupport::RunOptions ro;
    ro.env["TMPDIR"] = dir.path();
    testsupport::RunResult r = testsupport::run({"/usr/sbin/cupsfilter", "-p", kPpd, "-m", "printer/foo", "-e", "-c", conf,
                                                 "-o", "ZRInputSlot=Tray5", "-o", "OutputMethod=Print", "-o",
                                                 "ZRCollate=True", kSample},
                                                ro);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.err.find("psToZRNoxPS"), std::string::npos) << "the chain must end in our filter";

    const std::string uel = "\x1b%-12345X";
    // The job name is the title CUPS gives the filter (the file's name).
    std::vector<std::string> lines = filterrun::headerLines(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out.substr(0, 300);
    EXPECT_EQ(lines[0], "@PJL SET JOBNAME = \"sample.ps\"\n");
    for (const char* line : {"@PJL SET COLLATE = ON\n", "@PJL SET HOLD = OFF\n"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_NE(r.out.find("@PJL ENTER LANGUAGE = POSTSCRIPT\n%!PS-Adobe-3.0\n"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.size() - 2 * uel.size() - 10), uel + "@PJL EOJ\n" + uel + "\n");
    // pstops writes the tray choice, and the job had its own: both now carry the rule's code.
    EXPECT_EQ(countOf(r.out, "%%BeginFeature: *ZRInputSlot"), 2);
    EXPECT_EQ(countOf(r.out, "<</ManualFeed false /MediaPosition 38>>setpagedevice\n"), 2);
    EXPECT_EQ(countOf(r.out, "/PclOrientation"), 1);

    // Ghostscript reads the PJL wrapper and the PostScript: three sheets, each with its text.
    std::string job = dir.file("job.prn");
    testsupport::writeFile(job, r.out);
    std::string prelude = dir.file("prelude.ps");
    testsupport::writeFile(prelude, "/ZROptions << /setZRoptions {pop} bind >> /ProcSet defineresource pop\n");
    testsupport::RunResult gs = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH",
                                                  "-sDEVICE=txtwrite", "-dTextFormat=3", "-sOutputFile=-", prelude, job});
    ASSERT_EQ(gs.exitCode, 0) << gs.err;
    size_t one = gs.out.find("Page one"), two = gs.out.find("Page two"), three = gs.out.find("Page three");
    ASSERT_NE(three, std::string::npos) << gs.out;
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
}
