// The script's side of waits: the waiting text is printed, and a
// "wait cancel" line right after the one that showed the wait presses Cancel.
#include <gtest/gtest.h>

#include <sstream>

#include "Script.h"
#include "pde/Waiting.h"

namespace {

struct FakeWait : pde::WaitingRun {
    std::string text = "Communicating with the printer...";
    bool cancellable = true;
    int cancels = 0;
    const std::string& Text() const override { return text; }
    bool Cancellable() const override { return cancellable; }
    void Cancel() override { ++cancels; }
};

TEST(WaitScript, TheLineAfterTheWaitDecides) {
    struct Case {
        std::vector<std::string> lines;
        bool cancellable;
        int cancels;
        std::string output, error;
    };
    const std::string shown = "wait: Communicating with the printer...\n";
    const Case cases[] = {
        {{"wait cancel"}, true, 1, shown + "wait: cancel\n", ""},
        {{"# a comment", "wait"}, true, 0, shown, ""},
        {{"show"}, true, 0, shown, ""},  // not for the wait: it runs to its end
        {{}, true, 0, shown, ""},
        {{"wait later"}, true, 0, shown, "script:1: \"wait\" takes nothing or \"cancel\""},
        {{"wait cancel"}, false, 0, shown, "script:1: this wait cannot be cancelled"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        pdehost::ScriptRunner runner(c.lines, "script", out);
        FakeWait wait;
        wait.cancellable = c.cancellable;
        runner.waitShown(wait);
        runner.waitEnded(wait);
        EXPECT_EQ(wait.cancels, c.cancels) << c.lines.size();
        EXPECT_EQ(out.str(), c.output + "wait: over\n");
        EXPECT_EQ(runner.Error(), c.error);
    }
}

TEST(WaitScript, AShownFileIsPrinted) {
    std::ostringstream out;
    pdehost::ScriptRunner runner({}, "script", out);
    EXPECT_TRUE(runner.showFileInFolder("/opt/manager"));
    EXPECT_EQ(out.str(), "show file: /opt/manager\n");
}

}  // namespace
