// Where a block goes on its channel's sweep: at the place its time gives, so that every channel
// shows the same moment at the same place whatever blocks were lost on the way.
//
// Times are counted in microseconds since 1970: a block starts at its second plus offset / rate
// and lasts count / rate (exact for every rate that divides a million, which all the
// instrument's rates do). All channels' sweeps are measured from one anchor, the start of the
// first block placed since the sweeps last restarted: sweep k of every channel covers
// [anchor + k·S, anchor + (k + 1)·S). A channel's sweep state (`ChannelSweep`) keeps the start
// of the sweep it is drawing and the time its cursor has reached in it.
//
// A block whose start lies within half a sample of the cursor continues the trace. One that
// starts later in the same sweep skips the gap: the trace is left empty up to it. Any other block
// (later than the sweep's end, by any amount, or before the cursor, as after a clock step back)
// starts a new sweep for its channel, at its own place in that sweep. No step loops over time:
// a block of an absurd time costs what any other block costs. Pure functions; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "monitor/core/display/sweep_row.h"
#include "monitor/core/link/block_ring.h"

namespace monitor {

inline constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// The time all channels' sweeps are measured from. Shared by every channel of the view; unset
// after the sweeps restart, set by the first block placed.
struct SweepAnchor {
    bool set = false;
    std::int64_t micros = 0;
};

// The time span of a node's first `count` samples; `valid` is false without a rate (no time).
struct BlockSpan {
    bool valid = false;
    std::int64_t start = 0;      // microseconds since 1970
    std::int64_t end = 0;        // just after the last sample
    std::int64_t tolerance = 0;  // half a sample
};
BlockSpan blockSpan(const BlockRingNode& node, std::size_t count);

// Sets an unset anchor to the earliest start among `firstBlocks`, the first block each channel
// is about to draw after the sweeps restarted: the channels' first blocks are seldom stored at
// the same instant, and one that lies before the anchor would land at the end of the sweep
// before. Blocks without a time count for nothing; a set anchor stays.
void anchorAtEarliest(SweepAnchor& anchor, std::span<const BlockRingNode> firstBlocks);

enum class BlockPlace {
    Continue,   // at the cursor: the trace goes on
    SkipAhead,  // later in the same sweep: a gap up to it
    NewSweep,   // elsewhere: a new sweep starts for the channel
};

struct SweepPlacement {
    BlockPlace place = BlockPlace::Continue;
    std::int64_t sweepStart = 0;  // start of the sweep the block lies in
    std::int64_t position = 0;    // the block's start within it, 0 … S·10⁶ − 1
};

// Where `span` goes on `sweep` with sweeps of `sweepMicros` (> 0). A channel that has placed
// nothing yet (or since its sweep restarted) is measured from `anchor` when it is set, and from
// the block itself otherwise; it starts no new sweep (there is nothing to wrap) but skips ahead
// to the block's place.
SweepPlacement placeBlock(const ChannelSweep& sweep, const SweepAnchor* anchor, const BlockSpan& span,
                          std::int64_t sweepMicros);

// The sample at `rate` samples per second that a time `position` (microseconds, 0 or more) into
// the sweep falls on, rounded to the nearest. Exact in 64 bits for any int32 rate and positions
// up to a sweep of an hour.
std::int64_t samplePosition(std::int64_t position, std::int64_t rate);
// The block (of `blocksPerSweep`, at most the int range) that a time `position` into a sweep of
// `sweepMicros` lies in: 0 … blocksPerSweep − 1 (positions outside the sweep are held to it).
std::int64_t blockPosition(std::int64_t position, std::int64_t blocksPerSweep, std::int64_t sweepMicros);

}  // namespace monitor
