// A stop signal that every socket wait of a link watches (an eventfd in the poll set), so that
// another thread ends any wait at once: cancel() wakes every wait in progress and makes every
// later wait return "cancelled" at once until reset().
//
// cancel() and cancelled() may be called from any thread. reset() re-arms the canceller and must
// only be called while no wait is using it (before a new connection is started). Closing a
// socket from another thread does not end a poll on it: cancel instead, join, then close.
//
// Every wait that watches the canceller counts itself while it waits (WaitScope), so that
// another thread (a stop test) can tell that a thread has reached its wait.
#pragma once

#include <atomic>
#include <chrono>

namespace net {

class Canceller {
  public:
    Canceller();
    ~Canceller();
    Canceller(const Canceller&) = delete;
    Canceller& operator=(const Canceller&) = delete;

    void cancel();
    void reset();
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }

    // Readable while cancelled; -1 when the eventfd could not be made (waits then look at the
    // flag at short intervals instead).
    int fd() const { return fd_; }

    // How many waits watch the canceller at this moment. Any thread.
    int waiting() const { return waiting_.load(std::memory_order_acquire); }

    // Counts one wait on `canceller` (may be null) for the scope's lifetime.
    class WaitScope {
      public:
        explicit WaitScope(const Canceller* canceller) : canceller_(canceller) {
            if (canceller_ != nullptr) canceller_->waiting_.fetch_add(1, std::memory_order_acq_rel);
        }
        ~WaitScope() {
            if (canceller_ != nullptr) canceller_->waiting_.fetch_sub(1, std::memory_order_acq_rel);
        }
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

      private:
        const Canceller* canceller_;
    };

  private:
    int fd_ = -1;
    std::atomic<bool> cancelled_{false};
    mutable std::atomic<int> waiting_{0};
};

// Pauses for `duration` on the steady clock unless `canceller` (may be null: a plain sleep)
// fires: true when the pause ran out, false when it was cancelled.
bool pauseUnlessCancelled(const Canceller* canceller, std::chrono::milliseconds duration);

}  // namespace net
