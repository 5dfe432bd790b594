// The simulator's deterministic test signals. A sample is a pure function of the channel, the
// sample's absolute index (second x rate + offset within the second) and the rate, so a test
// that knows a block's time, offset and rate can compute exactly what the simulator sent.
// Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

enum class SignalKind { Sine, Steps, Noise };

std::string_view signalName(SignalKind kind);
std::optional<SignalKind> signalFromName(std::string_view name);

struct SignalShape {
    SignalKind kind = SignalKind::Sine;
    std::int32_t amplitude = 20000;  // peak value (counts); kept within 0..2^30
    double periodSeconds = 2.0;      // sine period
    std::uint64_t seed = 1;          // noise
};

// The sample of `channel` at absolute index `index` (seconds since 1970 x rate + offset).
std::int32_t signalSample(const SignalShape& shape, int channel, std::int64_t index, int rate);

// The sample of `channel` at second `time`, offset `offset`, rate `rate`.
inline std::int32_t signalSampleAt(const SignalShape& shape, int channel, std::int64_t time, int offset,
                                   int rate) {
    return signalSample(shape, channel, time * rate + offset, rate);
}

}  // namespace sim
