// A FIFO made in a file's place, and a guard for the code under test that might wait on it.
//
// A reader that opens a FIFO without O_NONBLOCK waits until a writer comes; one that reads it
// waits until the writer writes or goes. So that such a reader fails its test instead of hanging
// the run, the guard's thread checks every 50 ms whether the code under test has finished
// (`done()`); after `patience` it opens the FIFO for writing without waiting and closes it again,
// which lets a waiting open return and a waiting read see the end, and records that it had to
// (`hadToRelease()`). Threads: the guard's own, which ends with the object.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace testsupport {

inline void makeFifo(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + path.string());
}

class FifoGuard {
  public:
    explicit FifoGuard(std::filesystem::path fifo,
                       std::chrono::milliseconds patience = std::chrono::seconds(5))
        : fifo_(std::move(fifo)), thread_([this, patience] { watch(patience); }) {}
    ~FifoGuard() {
        done();
        thread_.join();
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // The code under test has returned.
    void done() { done_ = true; }
    // Whether the code under test was still waiting after the patience and had to be released.
    bool hadToRelease() const { return released_; }

  private:
    void watch(std::chrono::milliseconds patience) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (!done_) {
            if (std::chrono::steady_clock::now() >= until) {
                // Keep releasing until the reader has gone: it may open again.
                const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    released_ = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::filesystem::path fifo_;
    std::atomic<bool> done_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

}  // namespace testsupport
