// Polls a condition every 2 ms until it holds or `limit` has passed; returns its last value.
// The limit only ends a failing test: a passing one returns as soon as the condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

}  // namespace testsupport
