/*
 * Checks how a block of samples is cut at second boundaries and by frame length, and how the
 * resulting pieces end up in a ring. The table hands layouts straight to SplitSampleBlock and
 * compares the pieces and the drop reason. The ring tests go through StoreSampleBlock, then read
 * the nodes back with a cursor or look at the published count. Across both paths a block is taken
 * whole or refused whole: a dropped one yields no pieces and publishes nothing.
 */
#include "monitor/core/link/sample_block_split.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

namespace monitor {
namespace {

using Pieces = std::vector<BlockPiece>;

// One row of the table. A row with a drop reason expects an empty piece list, while an empty list
// with None is the valid case of a block without samples.
struct SplitCase {
    const char* name;
    // Filled by position: packet code, second, offset in that second, rate, sample count, frame
    // length.
    SampleBlockLayout block;
    // Filled by position: second, offset in that second, count, and the index in the block of the
    // piece's first sample.
    Pieces pieces;
    BlockDrop drop;
};

constexpr std::int32_t t = 1700000000;

TEST(SampleBlockSplit, Table) {
    // Traced for 0x55EF with offset 80, rate 100, 50 samples and frame length 20: 100 - 80 = 20
    // samples fit in the first second, and the other 30 start at offset 0 of the next, cut into 20
    // and 10. Their block indexes are therefore 0, 20 and 40. In the time range rows, 90 + 20
    // passes 100 and needs a second that int32 cannot hold, while 80 + 20 ends exactly on the
    // boundary.
    const SplitCase cases[] = {
        {"0x55FF crosses a second",
         {0x55FF, t, 90, 100, 20, 0},
         {{t, 90, 10, 0}, {t + 1, 0, 10, 10}},
         BlockDrop::None},
        {"0x55FF ignores the frame length", {0x55FF, t, 0, 100, 100, 20}, {{t, 0, 100, 0}}, BlockDrop::None},
        {"0x55FF over three seconds",
         {0x55FF, t, 50, 100, 250, 0},
         {{t, 50, 50, 0}, {t + 1, 0, 100, 50}, {t + 2, 0, 100, 150}},
         BlockDrop::None},
        {"0x55DF frame length 20",
         {0x55DF, t, 0, 100, 100, 20},
         {{t, 0, 20, 0}, {t, 20, 20, 20}, {t, 40, 20, 40}, {t, 60, 20, 60}, {t, 80, 20, 80}},
         BlockDrop::None},
        {"0x55DF frame length 30",
         {0x55DF, t, 0, 100, 100, 30},
         {{t, 0, 30, 0}, {t, 30, 30, 30}, {t, 60, 30, 60}, {t, 90, 10, 90}},
         BlockDrop::None},
        {"0x55EF cut at the second, then by frame length",
         {0x55EF, t, 80, 100, 50, 20},
         {{t, 80, 20, 0}, {t + 1, 0, 20, 20}, {t + 1, 20, 10, 40}},
         BlockDrop::None},
        {"0x55AF frame length 0 stores segments whole",
         {0x55AF, t, 95, 100, 10, 0},
         {{t, 95, 5, 0}, {t + 1, 0, 5, 5}},
         BlockDrop::None},
        {"last sample of the second", {0x55DF, t, 99, 100, 1, 20}, {{t, 99, 1, 0}}, BlockDrop::None},
        {"500 sps, 500 samples", {0x55DF, t, 0, 500, 500, 500}, {{t, 0, 500, 0}}, BlockDrop::None},
        {"empty block", {0x55DF, t, 0, 100, 0, 20}, {}, BlockDrop::None},
        {"offset equals rate", {0x55FF, t, 100, 100, 20, 0}, {}, BlockDrop::OffsetBeyondRate},
        {"offset beyond rate", {0x55DF, t, 150, 100, 20, 20}, {}, BlockDrop::OffsetBeyondRate},
        {"negative offset", {0x55DF, t, -1, 100, 20, 20}, {}, BlockDrop::OffsetBeyondRate},
        {"rate 0", {0x55DF, t, 0, 0, 20, 20}, {}, BlockDrop::BadRate},
        {"rate 501", {0x55DF, t, 0, 501, 20, 20}, {}, BlockDrop::BadRate},
        {"501 samples", {0x55FF, t, 0, 500, 501, 0}, {}, BlockDrop::BadCount},
        {"negative count", {0x55FF, t, 0, 100, -5, 0}, {}, BlockDrop::BadCount},
        {"second past the time range",
         {0x55FF, std::numeric_limits<std::int32_t>::max(), 90, 100, 20, 0},
         {},
         BlockDrop::TimeOverflow},
        {"last second of the time range",
         {0x55FF, std::numeric_limits<std::int32_t>::max(), 80, 100, 20, 0},
         {{std::numeric_limits<std::int32_t>::max(), 80, 20, 0}},
         BlockDrop::None},
    };
    for (const SplitCase& c : cases) {
        const BlockSplit split = SplitSampleBlock(c.block);
        EXPECT_EQ(split.drop, c.drop) << c.name;
        EXPECT_EQ(split.pieces, c.pieces) << c.name;
    }
}

TEST(SampleBlockSplit, StoreFillsNodesInOrder) {
    BlockRing ring;
    ASSERT_EQ(RingAlloc(ring, kSampleNodeValues, 5), 1);
    std::vector<std::int32_t> samples(20);
    // Values 1000 to 1019, so a stored value minus 1000 is its index in the block.
    std::iota(samples.begin(), samples.end(), 1000);
    // Status 6 and phase 1 differ, so swapping the two arguments would show in the node checks
    // below.
    ASSERT_EQ(StoreSampleBlock(ring, {0x55FF, t, 90, 100, 20, 0}, 6, 1, samples), BlockDrop::None);

    BlockRingCursor reader;
    BlockRingNode node;
    ASSERT_TRUE(ring.read(reader, node));
    EXPECT_EQ(node.sequence, 0);
    EXPECT_EQ(node.time, t);
    EXPECT_EQ(node.offset, 90);
    EXPECT_EQ(node.count, 10);
    EXPECT_EQ(node.rate, 100);
    EXPECT_EQ(node.phase, 1);
    EXPECT_EQ(node.status, 6);
    EXPECT_EQ(node.packetCode, 0x55FF);
    EXPECT_EQ(node.samples().front(), 1000);
    EXPECT_EQ(node.samples().back(), 1009);
    ASSERT_TRUE(ring.read(reader, node));
    EXPECT_EQ(node.sequence, 1);
    EXPECT_EQ(node.time, t + 1);
    EXPECT_EQ(node.offset, 0);
    EXPECT_EQ(node.count, 10);
    EXPECT_EQ(node.samples().front(), 1010);
    EXPECT_EQ(node.samples().back(), 1019);
    // The cursor has moved past both nodes, so this shows that the block made no third one.
    EXPECT_FALSE(ring.read(reader, node));
}

TEST(SampleBlockSplit, DroppedBlocksLeaveTheRingUnchanged) {
    BlockRing ring;
    ASSERT_EQ(RingAlloc(ring, kSampleNodeValues, 5), 1);
    std::vector<std::int32_t> samples(20, 7);
    EXPECT_EQ(StoreSampleBlock(ring, {0x55FF, t, 100, 100, 20, 0}, 0, 2, samples),
              BlockDrop::OffsetBeyondRate);
    // Fewer samples handed over than the block claims.
    EXPECT_EQ(StoreSampleBlock(ring, {0x55FF, t, 0, 100, 21, 0}, 0, 2, samples), BlockDrop::BadCount);
    // A ring whose nodes are too small for a piece: nothing of the block is stored.
    BlockRing small;
    // Nodes of 5 values, while the block splits into two pieces of 10.
    ASSERT_EQ(RingAlloc(small, 5, 1), 1);
    EXPECT_EQ(StoreSampleBlock(small, {0x55FF, t, 90, 100, 20, 0}, 0, 2, samples), BlockDrop::RingRejected);
    EXPECT_EQ(small.published(), 0u);
    // No RingAlloc has been done on this one.
    BlockRing none;
    EXPECT_EQ(StoreSampleBlock(none, {0x55FF, t, 0, 100, 20, 0}, 0, 2, samples), BlockDrop::RingRejected);
    EXPECT_EQ(ring.published(), 0u);
}

}  // namespace
}  // namespace monitor
