/*
 * Blocks a thread until another calls stop() or a deadline passes.
 */
#include "xpc/RunLoop.h"

namespace xpc {

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

bool RunLoop::runUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    bool stopped = cv_.wait_until(lock, deadline, [this] { return stopped_; });
    // Cleared under the lock, so the next wait needs a new stop().
    stopped_ = false;
    return stopped;
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    cv_.notify_all();
}

}  // namespace xpc
