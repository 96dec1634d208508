/*
 * Creates cancel files and watches each path with a thread of its own, which raises gCancelFlag
 * once the file has content. One registry holds the threads under a single mutex: a running poller
 * is in active_, and when it ends it moves its own thread object to finished_. A thread cannot
 * join itself, so the next start or the destructor does that.
 */
#include "CancelWatch.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "SnmpGet.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
// A file replaced by rename may vanish for a moment; one gone this long is abandoned.
constexpr int kMissingPolls = 50;
constexpr mode_t kCancelFileMode = 0664;

class CancelWatchRegistry {
public:
    ~CancelWatchRegistry() {
        std::vector<std::thread> all;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (auto& [path, t] : active_) all.push_back(std::move(t));
            active_.clear();
            for (auto& t : finished_) all.push_back(std::move(t));
            finished_.clear();
        }
        // The mutex is free again here, since each poller must take it to see stopping_ and end;
        // joining under the lock would deadlock.
        wake_.notify_all();
        for (auto& t : all) t.join();
    }

    void start(const std::string& path) {
        std::vector<std::thread> done;
        {
            std::lock_guard lock(mutex_);
            done.swap(finished_);
            // The new thread first waits for the mutex held here, so its entry is in the map
            // before it can look for it. The thread keeps its own copy of path.
            if (!stopping_ && !active_.count(path)) active_.emplace(path, std::thread(&CancelWatchRegistry::poll, this, path));
        }
        for (auto& t : done) t.join();
    }

    size_t activeCount() {
        std::lock_guard lock(mutex_);
        return active_.size();
    }

private:
    void poll(const std::string& path) {
        int missing = 0;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // File calls run unlocked, so a slow file system does not hold up start or the
            // destructor.
            lock.unlock();
            struct stat st;
            const bool exists = ::stat(path.c_str(), &st) == 0;
            const bool fired = exists && st.st_size != 0;
            if (fired) {
                gCancelFlag = 1;
                ::unlink(path.c_str());
            }
            lock.lock();
            // Only misses in a row count: 50 polls 20 ms apart make about a second.
            missing = exists ? 0 : missing + 1;
            if (fired || missing >= kMissingPolls) break;
            wake_.wait_for(lock, kPollInterval, [this] { return stopping_; });
        }
        // Hand our own thread object over to be joined by the next start (or at exit).
        auto it = active_.find(path);
        // Nothing is found here when the destructor has already taken the threads.
        if (it != active_.end() && it->second.get_id() == std::this_thread::get_id()) {
            finished_.push_back(std::move(it->second));
            active_.erase(it);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, std::thread> active_;
    std::vector<std::thread> finished_;
};

CancelWatchRegistry& registry() {
    static CancelWatchRegistry r;
    return r;
}

}  // namespace

bool CreateCancelFile(const std::string& path) {
    // A relative name would resolve from the service's folder ("/").
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return false;
    constexpr int kFlags = O_RDWR | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // O_EXCL tells a new file from an existing one, which keeps its mode and content; if it
    // already holds a byte, the first poll fires.
    int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, kCancelFileMode);
    if (fd >= 0)
        ::fchmod(fd, kCancelFileMode);  // whatever the process's umask
    else if (errno == EEXIST)
        fd = ::open(path.c_str(), kFlags);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void StartCancelWatch(const std::string& path) {
    try {
        registry().start(path);
    } catch (const std::system_error&) {
        // No thread to spare: the request runs without a cancel watch.
    }
}

size_t ActiveCancelWatchCount() { return registry().activeCount(); }
