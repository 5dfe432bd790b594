// Cutting one channel's decoded data block into ring nodes.
//
// A block of `count` samples starts at sample `offset` of second `time` and runs at `rate`
// samples per second. It is cut at second boundaries: the first segment takes
// min(count, rate - offset) samples at `offset` of `time`, every further segment
// min(remaining, rate) samples at offset 0 of the next second. A 0x55FF block stores each
// segment whole in one node; the other data packets cut each segment into pieces of the
// channel's frame length `dataCnt` (the last piece of a segment shorter when needed).
//
// A block that cannot be cut soundly is dropped whole and nothing is stored: an offset at or
// beyond the rate (the segment length would be zero or negative), a rate outside 1..500, more
// samples than a node holds (500), or seconds that run past the largest time value.
//
// Pure functions, callable from any thread; `StoreSampleBlock` writes the ring and therefore
// runs on the ring's writer (the link thread) only.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "monitor/core/link/block_ring.h"

namespace monitor {

inline constexpr std::uint16_t kPacketWholeSeconds = 0x55FF;  // segments are stored whole

struct SampleBlockLayout {
    std::uint16_t packetCode = 0;
    std::int32_t time = 0;     // second of the first sample (seconds since 1970)
    std::int32_t offset = 0;   // index of the first sample within that second
    std::int32_t rate = 0;     // samples per second
    std::int32_t count = 0;    // samples in the block
    std::int32_t dataCnt = 0;  // the channel's frame length; not used for 0x55FF, and a value
                               // below 1 stores segments whole as well
};

// One node's worth of a block.
struct BlockPiece {
    std::int32_t time = 0;    // its second
    std::int32_t offset = 0;  // index of its first sample within that second
    std::int32_t count = 0;   // its samples
    std::int32_t first = 0;   // index of its first sample within the block
    friend bool operator==(const BlockPiece&, const BlockPiece&) = default;
};

enum class BlockDrop {
    None,              // stored (or an empty block: nothing to store)
    BadRate,           // rate outside 1..500
    OffsetBeyondRate,  // offset < 0 or offset >= rate
    BadCount,          // more samples than a node holds, or fewer samples given than counted
    TimeOverflow,      // a piece's second would not fit the time field
    RingRejected,      // the ring is not allocated, or its nodes are too small
};

struct BlockSplit {
    std::vector<BlockPiece> pieces;  // in order; empty when dropped
    BlockDrop drop = BlockDrop::None;
};

// The nodes a block goes into, or the reason it is dropped.
BlockSplit SplitSampleBlock(const SampleBlockLayout& block);

// A short English reason for the link's log.
std::string_view describeBlockDrop(BlockDrop drop);

// Cuts the block and pushes its pieces into `ring` (writer thread only). `samples` holds the
// block's samples (at least block.count of them). Every node gets the block's status, rate,
// phase and packet code. Returns BlockDrop::None when every piece was stored.
BlockDrop StoreSampleBlock(BlockRing& ring, const SampleBlockLayout& block, std::int16_t status,
                           std::int16_t phase, std::span<const std::int32_t> samples);

}  // namespace monitor
