// A stop signal that every socket wait of a link watches (an eventfd in the poll set), so that
// another thread ends any wait at once: cancel() wakes every wait in progress and makes every
// later wait return "cancelled" at once until reset().
//
// cancel() and cancelled() may be called from any thread. reset() re-arms the canceller and must
// only be called while no wait is using it (before a new connection is started). Closing a
// socket from another thread does not end a poll on it: cancel instead, join, then close.
#pragma once

#include <atomic>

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

  private:
    int fd_ = -1;
    std::atomic<bool> cancelled_{false};
};

}  // namespace net
