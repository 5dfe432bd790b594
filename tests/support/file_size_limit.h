// Limits the size of every file this process writes (RLIMIT_FSIZE) for a scope, so that a test
// can make a write fail after its file was created, as a full disk would: a write past the limit
// fails with EFBIG (the signal that would end the process is ignored meanwhile). Restores the
// limit and the signal's handling at the end. Main thread only; keep the scope short (nothing
// else may write a file meanwhile).
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        savedOk_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        if (!savedOk_) return;
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~ScopedFileSizeLimit() {
        if (savedOk_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // False when the limit could not be set (the test should then skip).
    bool active() const { return ok_; }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool savedOk_ = false;
    bool ok_ = false;
};

}  // namespace testsupport
