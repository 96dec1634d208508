// A waiting point for a thread that another thread ends. A stop that comes
// before the wait is kept, so it is never lost.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace xpc {

class RunLoop {
public:
    // The run loop of the main thread.
    static RunLoop& main();

    // Waits until stop() or the deadline; true when stopped. Consumes the stop.
    bool runUntil(std::chrono::steady_clock::time_point deadline);
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopped_ = false;
};

}  // namespace xpc
