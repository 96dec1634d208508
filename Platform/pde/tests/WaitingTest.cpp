// The waiting window with its worker thread, wait messages, and showing a
// file's folder, as the UI driver sees them.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "TestSupport.h"
#include "pde/Objects.h"
#include "pde/Waiting.h"

namespace {

// Keeps what the UI is asked to do as plain lists and counts, which a test compares afterwards. A
// shown wait is stored as its text, with " [cancel]" added when it can be cancelled.
struct RecordingDriver : pdetest::ScriptedDriver {
    bool pressCancel = false;
    std::vector<std::string> shown;
    int ended = 0;
    std::vector<std::string> files;
    std::vector<std::string> alerts;

    void waitShown(pde::WaitingRun& wait) override {
        shown.push_back(wait.Text() + (wait.Cancellable() ? " [cancel]" : ""));
        // Cancels from inside the callback, so the cancel action runs on whichever thread shows
        // the wait.
        if (pressCancel) wait.Cancel();
    }
    void waitEnded(const pde::WaitingRun&) override { ++ended; }
    bool showFileInFolder(const std::string& path) override {
        files.push_back(path);
        return true;
    }
    int answerAlert(const pde::AlertRequest& alert) override {
        alerts.push_back(alert.message);
        return 0;
    }
};

class Waiting : public ::testing::Test {
protected:
    void SetUp() override {
        pde::PrintSessionSetup setup;
        setup.ppdPath = pdetest::TestPPDPath();
        setup.paths = pdetest::PathsUnder(dir.path());
        setup.driver = &driver;
        owner = pde::CreatePluginSession(pde::CreatePrintSession(setup), "Tray", dir.path());
        window = pde::SessionWaitingWindow(owner.get());
    }

    static void waitUntil(const std::atomic<bool>& done) {
        while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Members are destroyed in reverse order: the session goes first, then the driver it was given
    // by address, then the directory its paths lie under.
    pdetest::TempDir dir;
    RecordingDriver driver;
    pde::ZRSessionOwner owner;
    pde::WaitingWindow* window = nullptr;
};

constexpr const char* kWaitText = "Communicating with the printer...";

TEST_F(Waiting, AWorkerThatEndsBeforeTheRunBeginsEndsIt) {
    // Asking the session again gives the same window, not a new one.
    ASSERT_EQ(window, pde::SessionWaitingWindow(owner.get()));
    std::atomic<bool> done{false};
    ASSERT_EQ(window->detachWorker([&] {
        // The end is made before the flag is set, so once waitUntil returns the end surely came
        // before runModal.
        window->abortModal();
        done = true;
    }), 0);
    waitUntil(done);
    window->center();
    EXPECT_EQ(window->runModal(), 0);  // returns at once: the end was kept
    window->close();
    EXPECT_EQ(driver.shown, std::vector<std::string>{kWaitText});
    EXPECT_EQ(driver.ended, 1);

    // An end that no run took is dropped at close: the next run waits for its own worker.
    window->abortModal();
    window->close();
    std::atomic<bool> second{false};
    ASSERT_EQ(window->detachWorker([&] {
        // The delay makes a leftover end visible: runModal would then return while second is still
        // false.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        second = true;
        window->abortModal();
    }), 0);
    EXPECT_EQ(window->runModal(), 0);
    EXPECT_TRUE(second.load());
    window->close();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Waiting, CancelRunsTheActionOnTheDialogsThread) {
    driver.pressCancel = true;
    // Steps of the handshake: 0 is running, 1 is cancel asked for, 2 is worker finished. The
    // action moves 0 to 1 and waits; the worker sees 1, sets 2 and ends the run.
    std::atomic<int32_t> flag{0};
    std::thread::id actionThread;
    window->setMessage("Reading the trays");
    window->setCancelSelector([&] {
        actionThread = std::this_thread::get_id();
        int32_t running = 0;
        // Swaps only from 0, so a finished state of 2 could not be overwritten.
        flag.compare_exchange_strong(running, 1);
        while (flag.load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_EQ(window->detachWorker([&] {
        while (flag.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        flag = 2;
        window->abortModal();
    }), 0);
    EXPECT_EQ(window->runModal(), 0);
    window->close();
    EXPECT_EQ(flag.load(), 2);
    // The action ran on the thread that called runModal, not on the worker.
    EXPECT_EQ(actionThread, std::this_thread::get_id());
    EXPECT_EQ(driver.shown, std::vector<std::string>{"Reading the trays [cancel]"});
}

// Makes thread creation fail in this process, as an exhausted system does.
bool forbidThreads() {
    // Loads the system call number and answers EAGAIN to clone3, and to clone when CLONE_THREAD is
    // set; the rest is allowed. clone3 is refused whole because its flags lie in memory that a
    // filter cannot read. Jump offsets count the instructions to skip, so adding a line means
    // recounting them.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without privileges a filter is accepted only after PR_SET_NO_NEW_PRIVS, so that call must
    // come first.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(Waiting, AWorkerThatCannotStartGivesAnAlertNotAHang) {
    // An installed filter cannot be removed, so it goes into a child process and the other tests
    // can still start threads.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!forbidThreads()) _exit(10);
        bool ran = false;
        const int rc = window->detachWorker([&] { ran = true; });
        const bool alerted = driver.alerts == std::vector<std::string>{"The printer cannot be asked now. Try again later."};
        // A failed expectation in the child would not reach the parent's results, so the outcome
        // travels as the exit code: 0 for success, 10 for no filter, 11 for a wrong result. _exit
        // also skips the exit handlers inherited from the parent.
        _exit(rc == -1 && alerted && driver.shown.empty() && !ran ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Waiting, AWaitMessageIsSeenAndDisablesItsButtonMeanwhile) {
    pde::Control ok, off;
    // Starts out disabled, to show that ending a wait restores the earlier state and does not
    // simply enable the button.
    off.enabled = false;
    {
        WaitMessageRef wait = WaitMessageStart(nullptr, window, 1, &ok);
        WaitMessageRef other = WaitMessageStart(nullptr, window, 0, &off);
        EXPECT_FALSE(ok.enabled);
        EXPECT_EQ(driver.shown, (std::vector<std::string>{kWaitText, kWaitText}));
        WaitMessageEnd(wait);
        // Ending the wait also empties the caller's handle.
        EXPECT_FALSE(wait);
        EXPECT_TRUE(ok.enabled);
        EXPECT_EQ(driver.ended, 1);
    }  // the other one ends with its handle
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(driver.ended, 2);
    WaitMessageRef none = WaitMessageStart(nullptr, nullptr, 0, nullptr);  // no session: nothing to tell
    WaitMessageEnd(none);
    EXPECT_EQ(driver.shown.size(), 2u);
}

TEST_F(Waiting, AFilesFolderIsShownByTheDriver) {
    EXPECT_EQ(MyShowFileInFilder(cf::Value::string("/opt/profiles/manager"), owner.get()), 0);
    EXPECT_EQ(MyShowFileInFilder(cf::Value::string("relative/manager"), owner.get()), -1);
    EXPECT_EQ(MyShowFileInFilder(cf::Value(), owner.get()), -1);
    EXPECT_EQ(MyShowFileInFilder(cf::Value::string("/opt/x"), nullptr), -1);
    // Only the absolute path got through; the relative path, the empty value and the null session
    // returned -1 without reaching the driver.
    EXPECT_EQ(driver.files, std::vector<std::string>{"/opt/profiles/manager"});
}

TEST(OpenFolder, TheOpenerGetsTheFolderAsItsOneArgument) {
    pdetest::TempDir dir;
    const std::string opener = dir.path() + "/opener", seen = dir.path() + "/seen";
    // Records its arguments one a line; a shell would have split or expanded them.
    pdetest::WriteTextFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + seen + "'\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    // The name holds a space, a command substitution and a semicolon, each of which a shell would
    // act on.
    const std::string folder = dir.path() + "/my $(files); ok";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    pdetest::WriteTextFile(folder + "/profile.icc", "x");

    // A file leads to the folder holding it, while a folder given directly is opened itself, so
    // both calls record the same line.
    EXPECT_EQ(pde::OpenFolderOf(folder + "/profile.icc", opener.c_str()), 0);
    EXPECT_EQ(pde::OpenFolderOf(folder, opener.c_str()), 0);
    EXPECT_EQ(pde::OpenFolderOf("-n", opener.c_str()), -1);
    EXPECT_EQ(pde::OpenFolderOf(folder, "opener"), -1);
    EXPECT_EQ(pde::OpenFolderOf(folder, (dir.path() + "/missing").c_str()), -1);
    // Exactly two lines: the refused calls never ran the script, which appends and would have kept
    // their arguments too.
    EXPECT_EQ(pdetest::ReadTextFile(seen), folder + "\n" + folder + "\n");
}

}  // namespace
