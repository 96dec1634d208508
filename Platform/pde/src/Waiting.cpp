/*
 * Drives a modal waiting window and a plain wait message; the session's UiDriver does the showing,
 * through a WaitingRun it is handed. runModal blocks its caller on a condition variable until
 * abortModal raises a flag in the State that the window, its run and any worker share under one
 * mutex. A wait message blocks nothing: WaitMessageStart disables a button and tells the driver,
 * and releasing the handle undoes both. The last part starts an external program on the folder of
 * a file, which is also the driver's default way to show one.
 */
#include "pde/Waiting.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "DialogRecord.h"
#include "SessionRecord.h"
#include "pde/Alerts.h"
#include "pde/Localization.h"
#include "pde/Objects.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"

extern char** environ;

namespace pde {

WaitingRun::~WaitingRun() = default;
// The answer for a run with no end to wait for: MessageRun inherits it, so asking about a wait
// message returns false at once without sleeping.
bool WaitingRun::EndsWithin(double) { return false; }

struct WaitingWindow::State {
    ZRSession session = nullptr;
    mutable std::mutex mutex;
    std::condition_variable ended;
    // A latch, not an event: an abort that comes before runModal starts waiting is kept here and
    // ends that wait immediately.
    bool abortPending = false;
    bool running = false;
    // Set by runModal and cleared by close, so the window still counts as visible after its modal
    // run has returned.
    bool visible = false;
    std::function<void()> cancelAction;
    std::string message;
};

namespace {

UiDriver* DriverOf(ZRSession session) {
    PrintSession* print = PrintOf(session);
    return print ? print->driver : nullptr;
}

// The driver's view of one modal run of the waiting window.
class WindowRun : public WaitingRun {
public:
    WindowRun(std::string text, std::function<void()> action, std::shared_ptr<WaitingWindow::State> state)
        : text_(std::move(text)), action_(std::move(action)), state_(std::move(state)) {}
    const std::string& Text() const override { return text_; }
    bool Cancellable() const override { return static_cast<bool>(action_); }
    void Cancel() override {
        if (!action_ || pressed_) return;
        // Set ahead of the call, so a second press does nothing, even one made from inside the
        // action.
        pressed_ = true;
        action_();
    }
    bool EndsWithin(double seconds) override;

private:
    std::string text_;
    std::function<void()> action_;
    std::shared_ptr<WaitingWindow::State> state_;
    bool pressed_ = false;
};

}  // namespace

bool WindowRun::EndsWithin(double seconds) {
    const auto span = std::chrono::duration<double>(seconds > 0 ? seconds : 0);
    std::unique_lock lock(state_->mutex);
    // Looks at the flag without clearing it; runModal still has to consume it. A zero or negative
    // time just tests the flag.
    return state_->ended.wait_for(lock, span, [&] { return state_->abortPending; });
}

WaitingWindow::WaitingWindow(ZRSession session) : state_(std::make_shared<State>()) { state_->session = session; }

WaitingWindow::~WaitingWindow() = default;

void WaitingWindow::setCancelSelector(std::function<void()> action) {
    std::lock_guard lock(state_->mutex);
    state_->cancelAction = std::move(action);
}

void WaitingWindow::setMessage(const std::string& text) {
    std::lock_guard lock(state_->mutex);
    state_->message = text;
}

std::string WaitingWindow::message() const {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->message.empty()) return state_->message;
    }
    return FrameworkText(state_->session, "Wait_Message");
}

void WaitingWindow::center() {}

int WaitingWindow::detachWorker(std::function<void()> body) {
    // std::thread throws when no thread can be started. The -1 tells the caller that body will not
    // run, so an abortModal that body was to call will not come either.
    try {
        std::thread(std::move(body)).detach();
        return 0;
    } catch (const std::system_error&) {
        const cf::Value text = cf::Value::string(FrameworkText(state_->session, "Wait_NoWorker"));
        MyShowAlertForActEvtArgument(0, text, {}, 1, 1, {}, {}, {}, 0, state_->session);
        return -1;
    }
}

int WaitingWindow::runModal() {
    std::function<void()> action;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->running) return -1;
        state_->running = true;
        state_->visible = true;
        action = state_->cancelAction;
    }
    // message() locks the same non-recursive mutex, so the block above must have ended. The text
    // and action are copies: later setter calls do not change a run under way.
    WindowRun run(message(), std::move(action), state_);
    UiDriver* driver = DriverOf(state_->session);
    // Called with the mutex free, so the driver may cancel, or ask EndsWithin, from inside
    // waitShown without a deadlock.
    if (driver) driver->waitShown(run);
    {
        std::unique_lock lock(state_->mutex);
        state_->ended.wait(lock, [&] { return state_->abortPending; });
        state_->abortPending = false;
        state_->running = false;
    }
    if (driver) driver->waitEnded(run);
    return 0;
}

void WaitingWindow::abortModal() {
    // The state outlives the window for a worker that ends after it.
    std::shared_ptr<State> state = state_;
    std::lock_guard lock(state->mutex);
    state->abortPending = true;
    state->ended.notify_all();
}

void WaitingWindow::close() {
    std::lock_guard lock(state_->mutex);
    state_->visible = false;
    // Drops an abort that no run consumed, or the next runModal would return at once. During a run
    // the flag must stay, or the waiter could miss it.
    if (!state_->running) state_->abortPending = false;
}

ZRSession WaitingWindow::session() const { return state_->session; }

bool WaitingWindow::isVisible() const {
    std::lock_guard lock(state_->mutex);
    return state_->visible;
}

WaitingWindow* SessionWaitingWindow(ZRSession session) {
    if (!session) return nullptr;
    if (!session->waitingWindow) session->waitingWindow = std::make_shared<WaitingWindow>(session);
    return session->waitingWindow.get();
}

// The driver's view of a wait message.
class MessageRun : public WaitingRun {
public:
    explicit MessageRun(std::string text) : text_(std::move(text)) {}
    const std::string& Text() const override { return text_; }
    bool Cancellable() const override { return false; }
    void Cancel() override {}

private:
    std::string text_;
};

struct WaitMessageRecord {
    ZRSession session = nullptr;
    Control* button = nullptr;
    bool buttonWasEnabled = false;
    MessageRun run{std::string()};
};

void WaitMessageEnder::operator()(WaitMessageRecord* record) const {
    if (!record) return;
    // The earlier state comes back, so a button that was already disabled stays so. The record is
    // deleted last because the driver is given a reference to the run inside it.
    if (record->button) record->button->enabled = record->buttonWasEnabled;
    if (UiDriver* driver = DriverOf(record->session)) driver->waitEnded(record->run);
    delete record;
}

namespace {

// The folder to open for path: path itself when it is a folder, else the
// folder that holds it. Empty for a path that is not absolute.
std::string folderOf(const std::string& path) {
    // An embedded NUL would cut the path short at c_str(), and stat would look at a different one.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return {};
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
    // The path need not exist: "/a/b.txt" gives "/a", and "/x" gives "/".
    const size_t slash = path.find_last_of('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

int OpenFolderOf(const std::string& path, const char* program) {
    const std::string folder = folderOf(path);
    if (folder.empty() || !program || program[0] != '/') return -1;
    // argv needs writable strings, hence the copies. No shell is involved, so spaces and quotes in
    // the folder name pass unchanged.
    std::string programText = program;
    std::string folderText = folder;
    char* argv[] = {programText.data(), folderText.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
    // The opener hands the folder to the file manager and ends: reap it.
    int status = 0;
    // A signal may interrupt the wait, so it is repeated. The exit status is not looked at: 0
    // means the program was started and reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

bool UiDriver::showFileInFolder(const std::string& path) { return OpenFolderOf(path, "/usr/bin/xdg-open") == 0; }

}  // namespace pde

pde::WaitingWindow* ZRPlugin::SpWaitingWindow() { return pde::SessionWaitingWindow(SpZRSession()); }

WaitMessageRef WaitMessageStart(pde::PDEView* view, pde::WaitingWindow* window, int32_t flags,
                                pde::Control* button) {
    (void)flags;
    auto* record = new pde::WaitMessageRecord;
    record->session = window ? window->session() : nullptr;
    if (!record->session && view && view->mmRecord) record->session = pde::EnsureSession(view->mmRecord->plugin);
    if (button) {
        record->button = button;
        record->buttonWasEnabled = button->enabled;
        button->enabled = false;
    }
    const std::string text = window ? window->message() : pde::FrameworkText(record->session, "Wait_Message");
    // The run must sit in the record before waitShown, since the driver's reference has to last
    // until waitEnded.
    record->run = pde::MessageRun(text);
    WaitMessageRef handle(record);
    if (pde::UiDriver* driver = pde::DriverOf(record->session)) driver->waitShown(record->run);
    return handle;
}

void WaitMessageEnd(WaitMessageRef& handle) { handle.reset(); }

int32_t MyShowFileInFilder(const cf::Value& path, ZRSession session) {
    const std::string* text = path.asString();
    if (!text || text->empty() || (*text)[0] != '/') return -1;
    pde::UiDriver* driver = pde::DriverOf(session);
    if (!driver) return -1;
    return driver->showFileInFolder(*text) ? 0 : -1;
}
