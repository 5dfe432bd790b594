// Helpers of the tests that run the link transports against the instrument simulator: the shared
// test helpers they use (a temp folder per test, the day log's lines, waiting for a condition,
// loopback ports that refuse or never answer), an injectable link clock and short time limits.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>

#include "monitor/core/link/link_transport.h"
#include "support/day_log_lines.h"
#include "support/loopback.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

namespace simtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testsupport::countLines;
using testsupport::freePort;
using testsupport::logLines;
using testsupport::logText;
using testsupport::SilentPort;
using testsupport::TempFolder;
using testsupport::waitFor;

// A link clock that moves only when the test says so.
class FakeClock {
  public:
    monitor::LinkClock function() {
        return [this] { return Clock::time_point{} + 1000h + std::chrono::milliseconds(ms_.load()); };
    }
    void advance(std::chrono::milliseconds by) { ms_.fetch_add(by.count()); }

  private:
    std::atomic<long long> ms_{0};
};

// Time limits short enough that a failing test ends soon, long enough never to fire in a
// passing one.
inline monitor::LinkTimeouts testTimeouts() {
    monitor::LinkTimeouts t;
    t.readWait = 10s;
    t.sendWritable = 5s;
    t.retryPause = 100ms;
    t.streamsOnWait = 300ms;
    t.tcp.transfer = 10s;
    t.tcp.connect = 5s;
    return t;
}

}  // namespace simtest
