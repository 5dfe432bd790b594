/*
 * Computes each test sample directly from its arguments, with no stored state, so samples can be
 * requested in any order and repeated exactly. Amplitude and rate are bounded first, then the
 * shape's kind selects the formula. The name functions convert between kinds and their text form.
 */
#include "tools/instrument-sim/sim_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

std::uint64_t splitMix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

std::string_view signalName(SignalKind kind) {
    switch (kind) {
        case SignalKind::Sine:
            return "sine";
        case SignalKind::Steps:
            return "steps";
        case SignalKind::Noise:
            return "noise";
    }
    return "sine";
}

std::optional<SignalKind> signalFromName(std::string_view name) {
    // Matching goes through signalName, so spellings live in one place; a new kind must also join
    // this list. Case matters.
    for (SignalKind kind : {SignalKind::Sine, SignalKind::Steps, SignalKind::Noise}) {
        if (signalName(kind) == name) return kind;
    }
    return std::nullopt;
}

std::int32_t signalSample(const SignalShape& shape, int channel, std::int64_t index, int rate) {
    // The 2^30 ceiling keeps every result within 32 bits; a negative amplitude becomes 0.
    const std::int64_t amplitude = std::clamp<std::int64_t>(shape.amplitude, 0, std::int64_t{1} << 30);
    if (rate < 1) rate = 1;
    switch (shape.kind) {
        case SignalKind::Sine: {
            // The index is taken modulo the period so that the phase stays exact for any date.
            const auto period =
                std::max<std::int64_t>(1, std::llround(std::max(shape.periodSeconds, 0.001) * rate));
            // The second modulo keeps negative indices in range: with period 200, index -1 gives
            // 199.
            const std::int64_t phaseIndex = ((index % period) + period) % period;
            const double angle =
                2.0 * std::numbers::pi * (static_cast<double>(phaseIndex) / static_cast<double>(period)) +
                channel;
            return static_cast<std::int32_t>(std::llround(static_cast<double>(amplitude) * std::sin(angle)));
        }
        case SignalKind::Steps: {
            // A staircase of four levels, one step every second, shifted per channel.
            const std::int64_t second = index >= 0 ? index / rate : -((-index + rate - 1) / rate);
            const std::int64_t level = (((second + channel) % 4) + 4) % 4;
            // Amplitude 20000 gives -20000, -10000, 0 and 10000.
            return static_cast<std::int32_t>(level * amplitude / 2 - amplitude);
        }
        case SignalKind::Noise: {
            // Hashing the channel first stops channel 1, index 0 from matching channel 0, index 1.
            const std::uint64_t h = splitMix64(shape.seed ^ splitMix64(static_cast<std::uint64_t>(channel)) ^
                                               static_cast<std::uint64_t>(index));
            const auto span = static_cast<std::uint64_t>(2 * amplitude + 1);
            return static_cast<std::int32_t>(static_cast<std::int64_t>(h % span) - amplitude);
        }
    }
    return 0;
}

}  // namespace sim
