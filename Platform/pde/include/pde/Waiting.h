// Waiting while the device is asked.
//
// Two forms. The waiting window (ZRPlugin::SpWaitingWindow) runs modally on
// the dialog's thread while a worker thread reads the device; the worker
// ends the run with abortModal, and Cancel calls the action the plug-in set
// with setCancelSelector. Wait messages (WaitMessageStart/WaitMessageEnd)
// stand around a query made on the dialog's thread itself, which cannot be
// cancelled.
//
// The session's UiDriver sees both (UiDriver::waitShown, waitEnded) and may
// press a waiting window's Cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pde/Session.h"

namespace pde {

class Control;
class PDEView;
class WaitingWindow;

// What the UI driver sees of a wait while it is shown.
class WaitingRun {
public:
    virtual ~WaitingRun();
    virtual const std::string& Text() const = 0;
    // A waiting window with a cancel action (wait messages have none).
    virtual bool Cancellable() const = 0;
    // Presses Cancel: the cancel action runs now, on the calling (dialog's)
    // thread. Nothing for a wait that cannot be cancelled, or a second time.
    virtual void Cancel() = 0;
    // Waits up to seconds for the wait to end by itself (the worker is done);
    // true when it has. A wait message, which runs after it is shown, never
    // ends while it is being watched: false at once.
    virtual bool EndsWithin(double seconds);
};

// The framework's waiting window, one per bundle's session.
class WaitingWindow {
public:
    explicit WaitingWindow(ZRSession session);
    ~WaitingWindow();
    WaitingWindow(const WaitingWindow&) = delete;
    WaitingWindow& operator=(const WaitingWindow&) = delete;

    // setCancelSelector:obj: the action Cancel runs (on the dialog's thread).
    void setCancelSelector(std::function<void()> action);
    // The text shown; the framework's "Wait_Message" unless set.
    void setMessage(const std::string& text);
    std::string message() const;
    void center();

    // Starts body on a detached worker thread: 0, or -1 when no thread can
    // be started, after an alert has told the user; no run must follow then.
    int detachWorker(std::function<void()> body);
    // runModalForWindow: shows the window and runs until abortModal; an
    // abortModal that came before the run began ends it at once. -1 when a
    // run is already going on, else 0.
    int runModal();
    // abortModal, from any thread: ends the current or the next run.
    void abortModal();
    // Hides the window; a pending abortModal is dropped.
    void close();
    bool isVisible() const;
    ZRSession session() const;

    struct State;  // the framework's own

private:
    std::shared_ptr<State> state_;  // shared with the running wait
};

// The waiting window of a bundle's session (made on first use).
WaitingWindow* SessionWaitingWindow(ZRSession session);

struct WaitMessageRecord;
struct WaitMessageEnder {
    void operator()(WaitMessageRecord* record) const;
};

// Opens the desktop's file manager on the folder of path (the folder itself
// when path is one) by posix_spawn of program ("/usr/bin/xdg-open") with the
// fixed arguments {program, folder}; no shell. 0 when the program started.
int OpenFolderOf(const std::string& path, const char* program);

}  // namespace pde

// A wait message: shown until the handle ends (WaitMessageEnd or its
// destruction). While it is shown the button, when given, is disabled.
using WaitMessageRef = std::unique_ptr<pde::WaitMessageRecord, pde::WaitMessageEnder>;

// view: the view the query is made for (its session's driver is told);
// window: the bundle's waiting window, whose text is shown (may be null);
// flags: not used; button: disabled during the wait (may be null).
WaitMessageRef WaitMessageStart(pde::PDEView* view, pde::WaitingWindow* window, int32_t flags,
                                pde::Control* button);
void WaitMessageEnd(WaitMessageRef& handle);

// Shows where a file is: the session's UiDriver gets the path
// (UiDriver::showFileInFolder, whose default opens the folder with
// xdg-open). 0 when shown, -1 for no path, a path that is not absolute, or a
// driver that could not show it.
int32_t MyShowFileInFilder(const cf::Value& path, ZRSession session);
