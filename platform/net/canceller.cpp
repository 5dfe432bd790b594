#include "platform/net/canceller.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <thread>

namespace net {

Canceller::Canceller() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Canceller::~Canceller() {
    if (fd_ >= 0) ::close(fd_);
}

void Canceller::cancel() {
    // The flag first: a wait that wakes on the eventfd then sees it set.
    cancelled_.store(true, std::memory_order_release);
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        // Only fails when the counter would overflow, and then it is readable already.
        [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
    }
}

void Canceller::reset() {
    if (fd_ >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
    }
    cancelled_.store(false, std::memory_order_release);
}

bool pauseUnlessCancelled(const Canceller* canceller, std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    if (canceller == nullptr) {
        std::this_thread::sleep_for(duration);
        return true;
    }
    const Canceller::WaitScope counted(canceller);
    const auto end = Clock::now() + duration;
    for (;;) {
        if (canceller->cancelled()) return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return true;
        const int timeout = left > INT_MAX ? INT_MAX : static_cast<int>(left);
        if (canceller->fd() < 0) {
            // No eventfd: look at the flag at short intervals.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout, 20)));
            continue;
        }
        pollfd wake{canceller->fd(), POLLIN, 0};
        const int n = ::poll(&wake, 1, timeout);
        if (n > 0) return false;
        if (n < 0 && errno != EINTR) {
            // poll cannot fail here in practice; sleep rather than spin if it does.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout, 20)));
        }
    }
}

}  // namespace net
