/*
 * Exercises a ring of sample blocks that holds 60 seconds of nodes, with one writer side and
 * independent reader cursors, all on one thread. Blocks are pushed with a header and values, and
 * each reader takes them in order through its own cursor, which also counts what it had to skip. A
 * node is lost to readers when its slot is reused or when its values are overwritten, and the
 * tests provoke both. Time and sample values are usually derived from the push index, so a node
 * that mixed two blocks would show up in the comparisons.
 */
#include "monitor/core/link/block_ring.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace monitor {
namespace {

// The fields other than time and offset are fixed values that the reader test expects back
// unchanged.
BlockHeader headerFor(std::int32_t time, std::int16_t offset) {
    BlockHeader h;
    h.time = time;
    h.offset = offset;
    h.status = 4;
    h.packetCode = 0x55DF;
    h.rate = 100;
    h.phase = 2;
    return h;
}

// Consecutive values make the block's origin visible: a sample taken from another block breaks the
// run.
std::vector<std::int32_t> samplesFrom(std::int32_t start, std::size_t n) {
    std::vector<std::int32_t> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}

TEST(BlockRing, AllocSizesAndStartState) {
    BlockRing ring;
    BlockRingCursor view;
    ASSERT_EQ(RingAlloc(ring, 500, 5), 1);
    EXPECT_TRUE(ring.allocated());
    // 60 seconds at 5 blocks per second give 300 nodes.
    EXPECT_EQ(ring.nodeCount(), 300u);
    EXPECT_EQ(ring.valuesPerNode(), 500);
    EXPECT_EQ(ring.counter(), 0);
    EXPECT_EQ(ring.published(), 0u);
    EXPECT_EQ(ring.pending(view), 0u);
    BlockRingNode node;
    EXPECT_FALSE(ring.read(view, node));
    EXPECT_FALSE(ring.peek(0, node));
    EXPECT_EQ(ring.memoryBytes(), RingMemoryBytes(500, 5));
    // Without a rate argument there is room for a full node of values each: 300 nodes of 500
    // four-byte values, 600,000 bytes.
    EXPECT_GE(ring.memoryBytes(), 300u * 500u * 4u);

    // After the free, push and read must report failure by returning false, since the ring has no
    // nodes to work on.
    RingFree(ring);
    EXPECT_FALSE(ring.allocated());
    EXPECT_FALSE(ring.pushSamples(headerFor(1, 0), samplesFrom(0, 10)));
    EXPECT_FALSE(ring.read(view, node));
}

TEST(BlockRing, AllocRefusesSizesOutOfRange) {
    struct Case {
        int values, blocks;
    };
    // Both arguments must lie in 1 to 500; the cases sit just outside each limit or below zero.
    // The ring gets a valid allocation first, so that a refused one can be seen to drop it.
    for (const Case c :
         {Case{0, 5}, Case{501, 5}, Case{500, 0}, Case{500, 501}, Case{-1, 5}, Case{500, -3}}) {
        BlockRing ring;
        ASSERT_EQ(RingAlloc(ring, 500, 1), 1);
        EXPECT_EQ(RingAlloc(ring, c.values, c.blocks), 0) << c.values << " " << c.blocks;
        EXPECT_FALSE(ring.allocated());  // the old allocation is gone too
        EXPECT_EQ(RingMemoryBytes(c.values, c.blocks), 0u);
    }
    BlockRing largest;
    ASSERT_EQ(RingAlloc(largest, 500, 500), 1);
    EXPECT_EQ(largest.nodeCount(), 30000u);
}

TEST(BlockRing, ValuesTakeTheRingsSecondsAtItsRateNotAFullNodeEach) {
    // 1-sample blocks at 500 samples per second: 30,000 nodes, but 60 s of values is 30,000
    // values, not 15,000,000.
    BlockRing ring;
    // The fourth argument is the sample rate, which sizes the value store: 500 values a second for
    // 60 seconds are 30,000 values, or 120,000 bytes. The rest of the 2 MiB bound leaves room for
    // the 30,000 nodes.
    ASSERT_EQ(RingAlloc(ring, 500, 500, 500), 1);
    EXPECT_EQ(ring.nodeCount(), 30000u);
    EXPECT_EQ(ring.valueCapacity(), 30000u);
    EXPECT_EQ(ring.memoryBytes(), RingMemoryBytes(500, 500, 500));
    EXPECT_LT(ring.memoryBytes(), 2u * 1024u * 1024u);
    // A 1 sample-per-second channel still takes a whole 500-sample node.
    ASSERT_EQ(RingAlloc(ring, 500, 1, 1), 1);
    // One value a second would need only 60 places, too few for a single full block, so the
    // capacity is raised to one node's 500 values.
    EXPECT_EQ(ring.valueCapacity(), 500u);
    ASSERT_TRUE(ring.pushSamples(headerFor(1, 0), samplesFrom(0, 500)));
}

TEST(BlockRing, NodesWhoseValuesWereWrittenOverAreSkippedNotMixed) {
    // 60 nodes but values for 6 nodes of 10: blocks at ten times the rate the ring was sized for.
    BlockRing ring;
    BlockRingCursor view;
    ASSERT_EQ(RingAlloc(ring, 10, 1, 1), 1);
    ASSERT_EQ(ring.valueCapacity(), 60u);
    // 200 values go into 60 places, so only the last 60 survive: blocks 14 to 19. Block k has time
    // k and samples from k * 10 on, which lets the read loop check each node against its own
    // header.
    for (std::int32_t k = 0; k < 20; ++k)
        ASSERT_TRUE(ring.pushSamples(headerFor(k, 0), samplesFrom(k * 10, 10)));

    // The first 14 nodes' values are gone; the reader skips them and takes the last 6 whole.
    BlockRingNode node;
    std::vector<std::int32_t> times;
    while (ring.read(view, node)) {
        EXPECT_EQ(std::vector<std::int32_t>(node.samples().begin(), node.samples().end()),
                  samplesFrom(node.time * 10, 10));
        times.push_back(node.time);
    }
    EXPECT_EQ(times, (std::vector<std::int32_t>{14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(view.skipped, 14u);
    // Position 3 still has its node, as only 20 of 60 are used, but its values are gone, and that
    // alone makes the peek fail.
    EXPECT_FALSE(ring.peek(3, node));
    EXPECT_TRUE(ring.peek(19, node));
}

TEST(BlockRing, ReaderTakesThreeWrittenNodesAndStops) {
    BlockRing ring;
    BlockRingCursor view;
    BlockRingCursor recorder;
    ASSERT_EQ(RingAlloc(ring, 500, 5), 1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ring.pushSamples(headerFor(1000 + i, static_cast<std::int16_t>(20 * i)),
                                     samplesFrom(100 * i, 20)));
    }
    EXPECT_EQ(ring.counter(), 3);
    EXPECT_EQ(ring.pending(view), 3u);

    BlockRingNode node;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ring.read(view, node)) << i;
        EXPECT_EQ(node.sequence, i);
        EXPECT_EQ(node.time, 1000 + i);
        EXPECT_EQ(node.offset, 20 * i);
        EXPECT_EQ(node.status, 4);
        EXPECT_EQ(node.packetCode, 0x55DF);
        EXPECT_EQ(node.rate, 100);
        EXPECT_EQ(node.phase, 2);
        ASSERT_EQ(node.count, 20);
        EXPECT_EQ(std::vector<std::int32_t>(node.samples().begin(), node.samples().end()),
                  samplesFrom(100 * i, 20));
    }
    EXPECT_FALSE(ring.read(view, node));
    EXPECT_EQ(view.next, 3u);
    EXPECT_EQ(view.skipped, 0u);

    // The recorder's cursor is independent of the view's.
    EXPECT_EQ(ring.pending(recorder), 3u);
    ASSERT_TRUE(ring.read(recorder, node));
    EXPECT_EQ(node.sequence, 0);
}

TEST(BlockRing, OversizedBlockIsRefusedAndRingUnchanged) {
    BlockRing ring;
    ASSERT_EQ(RingAlloc(ring, 500, 1), 1);
    EXPECT_TRUE(ring.pushSamples(headerFor(1, 0), samplesFrom(0, 500)));
    // One value over the node size is refused whole, not cut to fit, and takes no position in the
    // stream.
    EXPECT_FALSE(ring.pushSamples(headerFor(2, 0), samplesFrom(0, 501)));
    EXPECT_EQ(ring.published(), 1u);
}

TEST(BlockRing, LappedReaderResumesAtOldestIntactNode) {
    BlockRing ring;
    BlockRingCursor view;
    ASSERT_EQ(RingAlloc(ring, 500, 1), 1);  // 60 nodes
    const std::size_t n = ring.nodeCount();
    // With 60 nodes this is 187 blocks. Position 127 sits in the slot the next push will take, so
    // it no longer counts as intact: readers get 59 nodes, positions 128 to 186, and 128 are
    // counted as skipped.
    const std::size_t written = 3 * n + 7;
    for (std::size_t i = 0; i < written; ++i) {
        ASSERT_TRUE(ring.pushSamples(headerFor(static_cast<std::int32_t>(i), 0),
                                     samplesFrom(static_cast<std::int32_t>(i), 3)));
    }
    EXPECT_EQ(ring.oldestIntact(), written - (n - 1));
    EXPECT_EQ(ring.pending(view), n - 1);

    BlockRingNode node;
    std::vector<std::uint64_t> taken;
    while (ring.read(view, node)) {
        EXPECT_EQ(node.time, static_cast<std::int32_t>(node.position));
        EXPECT_EQ(node.samples()[0], static_cast<std::int32_t>(node.position));
        taken.push_back(node.position);
    }
    ASSERT_EQ(taken.size(), n - 1);
    EXPECT_EQ(taken.front(), written - (n - 1));
    EXPECT_EQ(taken.back(), written - 1);
    EXPECT_EQ(view.skipped, written - (n - 1));

    // A node already overwritten cannot be peeked; the newest can.
    EXPECT_FALSE(ring.peek(0, node));
    EXPECT_TRUE(ring.peek(written - 1, node, false));
    EXPECT_EQ(node.time, static_cast<std::int32_t>(written - 1));
    EXPECT_FALSE(ring.peek(written, node));
}

TEST(BlockRing, SequenceNumbersWrapWithoutStallingReaders) {
    BlockRing ring;
    BlockRingCursor view;
    ASSERT_EQ(RingAlloc(ring, 500, 1), 1);
    // The base is set before the first push, two below the wrap, so that four blocks cross it.
    ring.setSequenceBase(2147483645);
    EXPECT_EQ(ring.counter(), 2147483645);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ring.pushSamples(headerFor(i, 0), samplesFrom(i, 1)));
    // The counter runs modulo 2147483647: 2147483645 + 4 = 2147483649, which leaves 2.
    EXPECT_EQ(ring.counter(), 2);

    BlockRingNode node;
    std::vector<std::int32_t> sequences;
    std::vector<std::int32_t> times;
    while (ring.read(view, node)) {
        sequences.push_back(node.sequence);
        times.push_back(node.time);
    }
    // After 2,147,483,646 comes 0, and the reader keeps going past the wrap.
    EXPECT_EQ(sequences, (std::vector<std::int32_t>{2147483645, 2147483646, 0, 1}));
    EXPECT_EQ(times, (std::vector<std::int32_t>{0, 1, 2, 3}));
    // The position is larger than 32 bits can hold. Three whole cycles drop out, and the base plus
    // 5 leaves 3.
    EXPECT_EQ(ring.sequenceAt(2147483647ull * 3 + 5),
              static_cast<std::int32_t>((2147483645ll + 5) % 2147483647));
}

TEST(BlockRing, ReplyFramesRoundTripByteForByte) {
    BlockRing ring;
    BlockRingCursor view;
    ASSERT_EQ(RingAlloc(ring, kReplyNodeValues, kReplyBlocksPerSecond), 1);
    EXPECT_EQ(ring.nodeCount(), 120u);
    std::vector<std::vector<std::uint8_t>> frames;
    // Lengths 1 and 5 do not fill whole 32-bit values, so the ring must return the exact byte
    // length and not a rounded one.
    for (std::size_t len : {std::size_t{1}, std::size_t{5}, std::size_t{1000}, std::size_t{2000}}) {
        std::vector<std::uint8_t> f(len);
        for (std::size_t i = 0; i < len; ++i) f[i] = static_cast<std::uint8_t>(i * 7 + len);
        ASSERT_TRUE(ring.pushBytes(f));
        frames.push_back(f);
    }
    // A frame one byte too long is refused, and the failed read at the end shows that it left no
    // node behind.
    EXPECT_FALSE(ring.pushBytes(std::vector<std::uint8_t>(kReplyNodeBytes + 1, 0xAA)));
    BlockRingNode node;
    for (const auto& f : frames) {
        ASSERT_TRUE(ring.read(view, node));
        EXPECT_EQ(std::vector<std::uint8_t>(node.bytes().begin(), node.bytes().end()), f);
    }
    EXPECT_FALSE(ring.read(view, node));
}

TEST(BlockRing, CursorOfAnEarlierAllocationStartsOver) {
    BlockRing ring;
    ASSERT_EQ(RingAlloc(ring, 500, 1), 1);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ring.pushSamples(headerFor(i, 0), samplesFrom(i, 1)));
    BlockRingCursor own;
    BlockRingNode node;
    // The read itself advances the cursor, so the empty body drains the ring and leaves the cursor
    // at position 5.
    while (ring.read(own, node)) {
    }
    EXPECT_EQ(own.next, 5u);

    // Rebuilt ring: the stale cursor must not wait for position 5 of the new stream.
    ASSERT_EQ(RingAlloc(ring, 500, 1), 1);
    // Positions and sequence numbers start again at 0 with the new allocation, so the one new
    // block must be pending for the old cursor although its own position was 5.
    ASSERT_TRUE(ring.pushSamples(headerFor(77, 0), samplesFrom(77, 1)));
    EXPECT_EQ(ring.pending(own), 1u);
    ASSERT_TRUE(ring.read(own, node));
    EXPECT_EQ(node.time, 77);
    EXPECT_EQ(node.sequence, 0);
}

TEST(BlockRing, SeekAndPeekWalkBackFromNewest) {
    // The recorder's start search: walk back from the newest node to the start of a second.
    BlockRing ring;
    BlockRingCursor recorder;
    ASSERT_EQ(RingAlloc(ring, 500, 5), 1);
    // The first three blocks belong to second 10 and the last three to second 11, which starts at
    // position 3 with offset 0.
    const std::int16_t offsets[] = {40, 60, 80, 0, 20, 40};
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(ring.pushSamples(headerFor(10 + (i >= 3), offsets[i]), samplesFrom(i, 20)));
    std::uint64_t p = ring.published();
    BlockRingNode node;
    // No block can have this position, so a search that finds nothing fails the check below.
    std::uint64_t found = ~0ull;
    // published() is one past the newest node, hence the decrement before the peek. Stopping at
    // oldestIntact() keeps the walk on nodes that can still be peeked.
    while (p > ring.oldestIntact()) {
        --p;
        ASSERT_TRUE(ring.peek(p, node, false));
        if (node.offset == 0) {
            found = p;
            break;
        }
    }
    ASSERT_EQ(found, 3u);
    // Seeking makes position 3 the next one read, leaving positions 3, 4 and 5 pending; peeking
    // had not moved the cursor.
    ring.seek(recorder, found);
    EXPECT_EQ(ring.pending(recorder), 3u);
    ASSERT_TRUE(ring.read(recorder, node));
    EXPECT_EQ(node.time, 11);
    EXPECT_EQ(node.offset, 0);
}

}  // namespace
}  // namespace monitor
