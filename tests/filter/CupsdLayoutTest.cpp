// A booklet and a poster through a real CUPS scheduler and the queue's
// chain, as Ghostscript reads the file the queue wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CupsdHarness.h"
#include "FilterRun.h"
#include "GsSheets.h"
#include "LayoutJobs.h"
#include "testsupport/Process.h"

using Sheets = std::vector<std::string>;

namespace {

class CupsdLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(scheduler.start(&why)) << why;
    }
    // The job through its own queue; the rendering of what the queue wrote.
    gssheets::Rendering printed(const std::string& queue, const std::vector<std::string>& options,
                                const std::string& job) {
        std::string why;
        EXPECT_TRUE(scheduler.addQueue(queue, &why)) << why;
        const std::string path = scheduler.file(queue + "-job.ps");
        testsupport::writeFile(path, job);
        const std::string id = scheduler.print(queue, options, path);
        EXPECT_NE(id, "") << scheduler.errorLog();
        EXPECT_NE(scheduler.errorLog().find("[Job " + id.substr(id.rfind('-') + 1) + "] Job completed."),
                  std::string::npos)
            << scheduler.errorLog();
        const std::string out = testsupport::readFile(scheduler.file(queue + ".prn"));
        EXPECT_EQ(out.substr(0, filterrun::kUEL.size()), filterrun::kUEL);
        gssheets::Rendering r = gssheets::render(out, scheduler.file(""));
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    cupsdharness::PrivateScheduler scheduler;
};

}  // namespace

TEST_F(CupsdLayouts, BookletWithAPrintedFrontCover) {
    gssheets::Rendering r = printed("booklet",
                                    {"ZRDuplex=BookletL", "FrontCoverPage=True", "FrontCoverOption=PrintedSingle",
                                     "FrontCoverTray=Tray3"},
                                    layoutjobs::numberedJob(5));
    // Eight positions: the cover outside on the first sheet (from the cover
    // tray, its inside blank), pages 2 to 5 on the second.
    EXPECT_EQ(layoutjobs::halves(r), (Sheets{"1:-|Page1", "1:-|-", "null:Page5|Page2", "null:Page3|Page4"}));
}

TEST_F(CupsdLayouts, PosterOfFourTiles) {
    std::vector<layoutjobs::Label> words;
    for (int t = 0; t < 4; ++t) words.push_back({"T" + std::to_string(t), (t % 2 + 0.5) * 297.5, 842 - (t / 2 + 0.5) * 421});
    gssheets::Rendering r = printed("poster", {"Combination=2x2", "ZRBorderLine=True"},
                                    layoutjobs::job({words}, "texttops"));
    EXPECT_EQ(gssheets::summary(r), (Sheets{"null:T0", "null:T1", "null:T2", "null:T3"}));
}
