#include "platform/net/canceller.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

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

}  // namespace net
