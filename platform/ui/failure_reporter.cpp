/*
 * Keeps one process-wide failure callback that starts as a stderr printer; installing an empty
 * function silences reports, because reportFailure tests it before the call.
 */
#include "platform/ui/failure_reporter.h"

#include <cstdio>

namespace ui {
namespace {

FailureReporter& reporter() {
    static FailureReporter r = [](const std::string& message) {
        std::fprintf(stderr, "failure: %s\n", message.c_str());
    };
    return r;
}

}  // namespace

void setFailureReporter(FailureReporter r) {
    reporter() = std::move(r);
}

void reportFailure(const std::string& message) {
    if (reporter()) reporter()(message);
}

}  // namespace ui
