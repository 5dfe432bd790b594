#include "monitor/core/display/sweep_placement.h"

#include <algorithm>
#include <limits>

namespace monitor {

namespace {

// Floor division for a positive divisor (times before the anchor fall into earlier sweeps).
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The start of the sweep that time `t` lies in, sweeps being laid out from `base` on.
std::int64_t sweepStartOf(std::int64_t t, std::int64_t base, std::int64_t sweepMicros) {
    return base + floorDiv(t - base, sweepMicros) * sweepMicros;
}

}  // namespace

BlockSpan blockSpan(const BlockRingNode& node, std::size_t count) {
    BlockSpan span;
    if (node.rate <= 0) return span;
    const std::int64_t rate = node.rate;
    span.valid = true;
    span.start =
        std::int64_t{node.time} * kMicrosPerSecond + std::int64_t{node.offset} * kMicrosPerSecond / rate;
    span.end = span.start + static_cast<std::int64_t>(count) * kMicrosPerSecond / rate;
    span.tolerance = kMicrosPerSecond / (2 * rate);
    return span;
}

void anchorAtEarliest(SweepAnchor& anchor, std::span<const BlockRingNode> firstBlocks) {
    if (anchor.set) return;
    for (const BlockRingNode& node : firstBlocks) {
        const BlockSpan span = blockSpan(node, 0);
        if (span.valid && (!anchor.set || span.start < anchor.micros)) anchor = {true, span.start};
    }
}

SweepPlacement placeBlock(const ChannelSweep& sweep, const SweepAnchor* anchor, const BlockSpan& span,
                          std::int64_t sweepMicros) {
    SweepPlacement r;
    if (!sweep.placed) {
        const std::int64_t base = anchor != nullptr && anchor->set ? anchor->micros : span.start;
        r.sweepStart = sweepStartOf(span.start, base, sweepMicros);
        r.position = span.start - r.sweepStart;
        r.place = r.position <= span.tolerance ? BlockPlace::Continue : BlockPlace::SkipAhead;
        if (r.place == BlockPlace::Continue) r.position = 0;
        return r;
    }
    const std::int64_t late = span.start - (sweep.startMicros + sweep.cursorMicros);
    if (late >= -span.tolerance && late <= span.tolerance) {
        r.sweepStart = sweep.startMicros;
        r.position = sweep.cursorMicros;
        return r;
    }
    // The channel's sweeps lie on the anchor's grid, so its own sweep start serves as the base.
    r.sweepStart = sweepStartOf(span.start, sweep.startMicros, sweepMicros);
    r.position = span.start - r.sweepStart;
    r.place = r.sweepStart == sweep.startMicros && late > 0 ? BlockPlace::SkipAhead : BlockPlace::NewSweep;
    return r;
}

std::int64_t samplePosition(std::int64_t position, std::int64_t rate) {
    if (position <= 0 || rate <= 0) return 0;
    // Whole seconds and the rest apart, so that no product leaves 64 bits.
    const std::int64_t seconds = position / kMicrosPerSecond;
    const std::int64_t rest = position % kMicrosPerSecond;
    return seconds * rate + (rest * rate * 2 + kMicrosPerSecond) / (2 * kMicrosPerSecond);
}

std::int64_t blockPosition(std::int64_t position, std::int64_t blocksPerSweep, std::int64_t sweepMicros) {
    if (blocksPerSweep <= 0 || sweepMicros <= 0) return 0;
    const std::int64_t p = std::clamp<std::int64_t>(position, 0, sweepMicros - 1);
    // Exact in 64 bits for every sweep the view offers (an hour is under 2^32 microseconds, the
    // blocks at most 2^31); a longer one is counted in floating point.
    const std::int64_t block = p <= std::numeric_limits<std::int64_t>::max() / blocksPerSweep
                                   ? p * blocksPerSweep / sweepMicros
                                   : static_cast<std::int64_t>(static_cast<long double>(p) *
                                                               static_cast<long double>(blocksPerSweep) /
                                                               static_cast<long double>(sweepMicros));
    return std::clamp<std::int64_t>(block, 0, blocksPerSweep - 1);
}

}  // namespace monitor
