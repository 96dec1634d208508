// The driver behind a real CUPS scheduler: a private cupsd with its own
// ServerRoot and a queue made from the driver's PPD prints to a file, which
// Ghostscript then reads as the device would.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CupsdHarness.h"
#include "FilterRun.h"
#include "GsSheets.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace fs = std::filesystem;
using Sheets = std::vector<std::string>;

namespace {

using cupsdharness::PrivateScheduler;

// Prints the sample document through a scheduler that each test starts in SetUp() and that the
// member's destructor stops. printed() takes a job the whole way: it adds the queue, waits for the
// job, reads <queue>.prn and has Ghostscript render it. It checks with EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value, so a failed step is recorded
// and the rest still runs.
class Cupsd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(scheduler.start(&why)) << why;
    }
    // The job through the queue, as Ghostscript reads the file it wrote.
    gssheets::Rendering printed(const std::string& queue, const std::vector<std::string>& options,
                                std::string* stream = nullptr) {
        std::string why;
        EXPECT_TRUE(scheduler.addQueue(queue, &why)) << why;
        std::string id = scheduler.print(queue, options, filterrun::fixturePath("sample.ps"));
        EXPECT_NE(id, "") << scheduler.errorLog();
        std::string out = testsupport::readFile(scheduler.file(queue + ".prn"));
        // The log has only the number of the job, so "covers-1" is looked up as "[Job 1]". The
        // last '-' is taken because a queue name may hold others.
        EXPECT_NE(scheduler.errorLog().find("[Job " + id.substr(id.rfind('-') + 1) + "] Job completed."),
                  std::string::npos)
            << scheduler.errorLog();
        if (stream) *stream = out;
        gssheets::Rendering r = gssheets::render(out, scheduler.file(""));
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    PrivateScheduler scheduler;
};

}  // namespace

TEST_F(Cupsd, CoverJobComesOutWithItsCoversFromTheirTrays) {
    std::string stream;
    gssheets::Rendering r =
        printed("covers",
                {"FrontCoverPage=True", "FrontCoverOption=PrintedSingle", "FrontCoverTray=Tray3", "BackCoverPage=True",
                 "BackCoverOption=BlankPrinter", "BackCoverTray=Tray4", "ZRInputSlot=Tray2", "OutputMethod=Print"},
                &stream);
    // The filter, running as lp, read its rules: the header carries the rule line.
    std::vector<std::string> lines = filterrun::headerLines(stream);
    ASSERT_FALSE(lines.empty()) << stream.substr(0, 200);
    // No title was given, so the job is named after the file.
    EXPECT_EQ(lines.front(), "@PJL SET JOBNAME = \"sample.ps\"\n");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "@PJL SET HOLD = OFF\n"), lines.end());
    // The end of job must be the very last bytes of the stream.
    EXPECT_EQ(stream.substr(stream.size() - filterrun::endOfJob().size()), filterrun::endOfJob());
    // Three pages make four sheets: page one goes onto the front cover and a blank back cover is
    // added. The number before the colon follows the tray: 1 for Tray3, 0 for Tray2, 2 for Tray4.
    EXPECT_EQ(gssheets::summary(r), (Sheets{"1:Page one", "0:Page two", "0:Page three", "2:-"}));
    ASSERT_EQ(r.sheets.size(), 4u);
    // The case of the letters matters: the cover's type is in lower case, the body's is
    // capitalised.
    EXPECT_EQ(r.sheets[0].mediaType, "(plain)");
    EXPECT_EQ(r.sheets[1].mediaType, "(Plain)");
}

TEST_F(Cupsd, InterleaveJobPutsASheetAfterEveryTransparency) {
    gssheets::Rendering r = printed("interleave", {"MediaType=Transparency", "OHPInterleave=True",
                                                   "OHPInterOption=BlankPrinter", "OHPOpTray=Tray5", "ZRInputSlot=Tray1"});
    // The transparencies come from the input tray (3), the blank sheets between them from Tray5
    // (38), one after the last page as well.
    EXPECT_EQ(gssheets::summary(r), (Sheets{"3:Page one", "38:-", "3:Page two", "38:-", "3:Page three", "38:-"}));
    ASSERT_EQ(r.sheets.size(), 6u);
    // Even indexes are the transparencies, odd ones the inserted sheets.
    for (size_t i = 0; i < r.sheets.size(); ++i)
        EXPECT_EQ(r.sheets[i].mediaType, i % 2 ? "(plain)" : "(Transparency)") << i;
}

TEST_F(Cupsd, APdfPrintedWithLpCarriesItsOwnerAndTitle) {
    // The print system gives the filter the job's user and title as arguments only.
    const std::string pdf = scheduler.file("report.pdf");
    // The sample is turned into a PDF so that the job enters the scheduler as PDF and not as
    // PostScript.
    testsupport::RunResult gs = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                                  "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf,
                                                  filterrun::fixturePath("sample.ps")});
    ASSERT_EQ(gs.exitCode, 0) << gs.err;
    std::string why;
    ASSERT_TRUE(scheduler.addQueue("names", &why)) << why;
    std::string id = scheduler.print("names", {"JobNameType=Auto"}, pdf, "Q3 \"draft\" report");
    ASSERT_NE(id, "") << scheduler.errorLog();
    const std::string stream = testsupport::readFile(scheduler.file("names.prn"));
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // PJL puts the value in double quotes, so those in the title have to arrive as single ones.
    // Both lines are searched as one string, which also fixes their order. The user is the one
    // running the test, as lp submits under that name.
    EXPECT_NE(stream.find("@PJL SET JOBNAME = \"Q3 'draft' report\"\n@PJL SET USERNAME = \"" + std::string(pw->pw_name) +
                          "\"\n"),
              std::string::npos)
        << stream.substr(0, 300);
}
