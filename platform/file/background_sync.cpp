/*
 * Lends a slow sync a thread of its own: the owner's calls set flags under one mutex, and the loop
 * in run() takes them, syncs with the mutex released and stores the first failure for finish() to
 * return.
 */
#include "platform/file/background_sync.h"

#include <system_error>

namespace file {

void BackgroundSync::request() {
    {
        std::lock_guard lock(mutex_);
        if (!failure_ || stopping_) return;
        requested_ = true;
    }
    if (thread_.joinable()) {
        wake_.notify_one();
        return;
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had (the system's limit): no background sync, which is only a hint.
        std::lock_guard lock(mutex_);
        requested_ = false;
        stopping_ = true;
    }
}

FileStatus BackgroundSync::finish() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        requested_ = false;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return failure_;
}

void BackgroundSync::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        if (!requested_) return;
        // Cleared before the sync, not after it: a request made while the sync runs sets the flag
        // again and so gets another pass, covering bytes written too late for this one.
        requested_ = false;
        lock.unlock();
        FileStatus status = sync_();
        lock.lock();
        if (!status && failure_) failure_ = std::move(status);
        if (!failure_) return;
    }
}

}  // namespace file
