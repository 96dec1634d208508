// The script's side of waits: the waiting text is printed, and a
// "wait cancel" line right after the one that showed the wait presses Cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "Script.h"
#include "TestSupport.h"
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
        {{"wait later"}, true, 0, shown, "script:1: \"wait\" takes nothing, \"cancel\" or \"cancel SECONDS\" (0 to 60)"},
        {{"wait cancel 61"}, true, 0, shown, "script:1: \"wait\" takes nothing, \"cancel\" or \"cancel SECONDS\" (0 to 60)"},
        {{"wait cancel -1"}, true, 0, shown, "script:1: \"wait\" takes nothing, \"cancel\" or \"cancel SECONDS\" (0 to 60)"},
        {{"wait cancel 0"}, true, 1, shown + "wait: cancel\n", ""},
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

// The framework's waiting window with a worker that reads for a while, as a
// device query does, and stops early when Cancel sets its flag.
TEST(WaitScript, ACancelAfterADelayIsPressedDuringTheRead) {
    struct Case {
        const char* line;
        int readMs;         // how long the worker reads without a cancel
        bool cancelled;     // Cancel was pressed during the read
        double atLeast;     // seconds before the press (or the end)
    };
    const Case cases[] = {
        {"wait cancel 0.3", 5000, true, 0.3},
        {"wait cancel 2", 100, false, 0.1},  // the read ends first: nothing to press
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        pdetest::TempDir dir;
        std::ostringstream out;
        pdehost::ScriptRunner runner({c.line}, "script", out);
        pde::PrintSessionSetup setup;
        setup.ppdPath = pdetest::TestPPDPath();
        setup.paths = pdetest::PathsUnder(dir.path());
        setup.driver = &runner;
        pde::ZRSessionOwner session = pde::CreatePluginSession(pde::CreatePrintSession(setup), "Tray", dir.path());
        pde::WaitingWindow* window = pde::SessionWaitingWindow(session.get());
        std::atomic<bool> cancel{false};
        window->setCancelSelector([&] { cancel = true; });
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(window->detachWorker([&, readMs = c.readMs] {
            const auto end = start + std::chrono::milliseconds(readMs);
            while (!cancel.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            window->abortModal();
        }), 0);
        ASSERT_EQ(window->runModal(), 0);
        window->close();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(cancel.load(), c.cancelled);
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.cancelled ? 4.0 : 1.5) << "the press ends the read; an ended read is not waited for";
        EXPECT_EQ(out.str().find("wait: cancel") != std::string::npos, c.cancelled) << out.str();
        EXPECT_EQ(runner.Error(), "");
    }
}

TEST(WaitScript, AShownFileIsPrinted) {
    std::ostringstream out;
    pdehost::ScriptRunner runner({}, "script", out);
    EXPECT_TRUE(runner.showFileInFolder("/opt/manager"));
    EXPECT_EQ(out.str(), "show file: /opt/manager\n");
}

}  // namespace
