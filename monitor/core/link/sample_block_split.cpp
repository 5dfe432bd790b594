/*
 * Cuts one channel's block into ring nodes and stores them, all checks coming before the first
 * write. Control enters at StoreSampleBlock, which tests the ring and the samples given, has
 * SplitSampleBlock compute the pieces from the layout numbers alone, and pushes them in time
 * order. A refusal travels back as a BlockDrop, which describeBlockDrop turns into log text.
 */
#include "monitor/core/link/sample_block_split.h"

#include <algorithm>
#include <limits>

namespace monitor {

BlockSplit SplitSampleBlock(const SampleBlockLayout& block) {
    BlockSplit result;
    if (block.rate < 1 || block.rate > kMaxValuesPerNode) {
        result.drop = BlockDrop::BadRate;
        return result;
    }
    // Without this check the first segment, rate - offset samples long, would be empty or
    // negative and the cutting would never advance.
    if (block.offset < 0 || block.offset >= block.rate) {
        result.drop = BlockDrop::OffsetBeyondRate;
        return result;
    }
    if (block.count < 0 || block.count > kMaxValuesPerNode) {
        result.drop = BlockDrop::BadCount;
        return result;
    }
    if (block.count == 0) return result;
    // The second of the last sample, computed in 64 bits so that the test itself cannot overflow.
    // Time 100, offset 150, count 120 and rate 200 give 100 + 269 / 200 = 101. The count is at
    // least 1 here.
    const std::int64_t lastSecond = static_cast<std::int64_t>(block.time) +
                                    (static_cast<std::int64_t>(block.offset) + block.count - 1) / block.rate;
    if (lastSecond > std::numeric_limits<std::int32_t>::max()) {
        result.drop = BlockDrop::TimeOverflow;
        return result;
    }

    // A frame length below 1 must not reach the inner loop: a piece of zero or fewer samples would
    // never advance it.
    const bool whole = block.packetCode == kPacketWholeSeconds || block.dataCnt < 1;
    std::int32_t remaining = block.count;
    std::int32_t first = 0;
    std::int32_t second = block.time;
    std::int32_t offset = block.offset;
    while (remaining > 0) {
        const std::int32_t segment = std::min(remaining, block.rate - offset);
        // With rate 200, offset 150, count 120 and dataCnt 40, the first segment has 50 samples,
        // cut into 40 and 10 at offsets 150 and 190. The next second takes the other 70 as 40 and
        // 30 at offsets 0 and 40.
        const std::int32_t piece = whole ? segment : std::min(segment, block.dataCnt);
        for (std::int32_t done = 0; done < segment; done += piece) {
            const std::int32_t n = std::min(piece, segment - done);
            result.pieces.push_back(BlockPiece{second, offset + done, n, first + done});
        }
        remaining -= segment;
        first += segment;
        offset = 0;
        if (remaining > 0) ++second;  // bounded by the lastSecond check above
    }
    return result;
}

std::string_view describeBlockDrop(BlockDrop drop) {
    switch (drop) {
        case BlockDrop::None:
            return "stored";
        case BlockDrop::BadRate:
            return "sample rate out of range";
        case BlockDrop::OffsetBeyondRate:
            return "offset at or beyond the sample rate";
        case BlockDrop::BadCount:
            return "sample count out of range";
        case BlockDrop::TimeOverflow:
            return "time out of range";
        case BlockDrop::RingRejected:
            return "sample ring missing or too small";
    }
    return "unknown";
}

BlockDrop StoreSampleBlock(BlockRing& ring, const SampleBlockLayout& block, std::int16_t status,
                           std::int16_t phase, std::span<const std::int32_t> samples) {
    if (!ring.allocated()) return BlockDrop::RingRejected;
    // Surplus samples are ignored; too few would let the subspan below run past the end.
    if (block.count < 0 || samples.size() < static_cast<std::size_t>(block.count)) return BlockDrop::BadCount;
    const BlockSplit split = SplitSampleBlock(block);
    if (split.drop != BlockDrop::None) return split.drop;
    // Check every piece before the first push, so that a block is stored whole or not at all.
    for (const BlockPiece& piece : split.pieces) {
        if (piece.count > ring.valuesPerNode()) return BlockDrop::RingRejected;
    }
    for (const BlockPiece& piece : split.pieces) {
        BlockHeader header;
        header.time = piece.time;
        header.offset = static_cast<std::int16_t>(piece.offset);  // < rate <= 500
        header.status = status;
        header.packetCode = block.packetCode;
        header.rate = static_cast<std::int16_t>(block.rate);
        header.phase = phase;
        const auto part =
            samples.subspan(static_cast<std::size_t>(piece.first), static_cast<std::size_t>(piece.count));
        if (!ring.pushSamples(header, part)) return BlockDrop::RingRejected;
    }
    return BlockDrop::None;
}

}  // namespace monitor
