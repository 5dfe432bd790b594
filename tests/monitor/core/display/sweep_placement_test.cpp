/*
 * Checks how a block's time becomes a place on a repeating sweep, in whole microseconds. blockSpan
 * turns second, offset and rate into a start, an end and a tolerance; the earliest first block
 * sets an anchor shared by the channels; placeBlock then finds the sweep and the position in it.
 * samplePosition and blockPosition convert that position into indexes. A channel's own cursor
 * decides whether a block continues, leaves a gap or opens a new sweep.
 */
#include "monitor/core/display/sweep_placement.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace monitor {
namespace {

constexpr std::int64_t kSecond = kMicrosPerSecond;
constexpr std::int64_t kT = std::int64_t{1700000000} * kSecond;  // the anchor in most cases
constexpr std::int64_t kSweep = 30 * kSecond;

TEST(SweepPlacement, ABlocksSpanIsItsSecondPlusOffsetOverRateAndLastsItsSamples) {
    struct Case {
        const char* what;
        std::int32_t time;
        std::int16_t offset, rate;
        std::size_t count;
        // Expected start, end and tolerance, the last being half a sample period. At 125 sps,
        // offset 25 is 0.2 s, 25 samples last another 0.2 s, and half of 8000 microseconds is
        // 4000.
        BlockSpan span;
    } cases[] = {
        {"100 sps, offset 20", 1700000000, 20, 100, 20, {true, kT + 200000, kT + 400000, 5000}},
        {"125 sps, offset 25", 1700000000, 25, 125, 25, {true, kT + 200000, kT + 400000, 4000}},
        {"500 sps, one sample", 1700000000, 499, 500, 1, {true, kT + 998000, kT + kSecond, 1000}},
        {"1 sps", 1700000000, 0, 1, 1, {true, kT, kT + kSecond, 500000}},
        {"a time past 2038 read as negative", -1, 0, 100, 10, {true, -kSecond, -kSecond + 100000, 5000}},
        {"no rate: no time", 1700000000, 0, 0, 10, {}},
    };
    for (const Case& c : cases) {
        BlockRingNode n;
        n.time = c.time;
        n.offset = c.offset;
        n.rate = c.rate;
        const BlockSpan s = blockSpan(n, c.count);
        EXPECT_EQ(s.valid, c.span.valid) << c.what;
        // Without a rate there are no times to compare, only the flag.
        if (!c.span.valid) continue;
        EXPECT_EQ(s.start, c.span.start) << c.what;
        EXPECT_EQ(s.end, c.span.end) << c.what;
        EXPECT_EQ(s.tolerance, c.span.tolerance) << c.what;
    }
}

TEST(SweepPlacement, TheAnchorIsTheEarliestOfTheChannelsFirstBlocks) {
    // At the default 100 sps an offset of 20 lies 0.2 s after the anchor time, and a rate of 0
    // makes a block without a time.
    const auto at = [](std::int16_t offset, std::int16_t rate = 100) {
        BlockRingNode n;
        n.time = 1700000000;
        n.offset = offset;
        n.rate = rate;
        return n;
    };
    struct Case {
        const char* what;
        SweepAnchor before;
        std::vector<BlockRingNode> firsts;
        SweepAnchor after;
    } cases[] = {
        {"no block: still unset", {}, {}, {}},
        {"the earliest of three", {}, {at(20), at(0), at(40)}, {true, kT}},
        {"a block without a time counts for nothing", {}, {at(0, 0), at(60)}, {true, kT + 600'000}},
        {"a set anchor stays", {true, kT + 7}, {at(0)}, {true, kT + 7}},
    };
    for (const Case& c : cases) {
        SweepAnchor anchor = c.before;
        // A second call must not move the anchor: the set value kT + 7 stays although the block at
        // kT is earlier.
        anchorAtEarliest(anchor, c.firsts);
        EXPECT_EQ(anchor.set, c.after.set) << c.what;
        EXPECT_EQ(anchor.micros, c.after.micros) << c.what;
    }
}

// The cursor is a distance from sweepStart, not an absolute time; it marks where the next block is
// expected.
ChannelSweep placedAt(std::int64_t sweepStart, std::int64_t cursor) {
    ChannelSweep s;
    s.placed = true;
    s.startMicros = sweepStart;
    s.cursorMicros = cursor;
    return s;
}

TEST(SweepPlacement, ABlockGoesWhereItsTimeLiesOnTheSweepsLaidOutFromTheAnchor) {
    const ChannelSweep fresh;
    const ChannelSweep at4s = placedAt(kT, 4 * kSecond);  // the cursor 4 s into the sweep from kT
    const SweepAnchor anchor{true, kT};
    const std::int64_t maxTime = std::int64_t{std::numeric_limits<std::int32_t>::max()} * kSecond;
    struct Case {
        const char* what;
        ChannelSweep sweep;
        // Null means that no anchor exists yet, so the block's own start becomes the start of the
        // sweep.
        const SweepAnchor* anchor;
        std::int64_t start;
        BlockPlace place;
        // Sweeps are laid end to end from the anchor in both directions, rounding down. A block
        // 42.2 s after it lies 12.2 s into the second sweep; one 0.2 s before it lies 29.8 s into
        // the sweep starting at kT - 30 s, so the position is never negative. A block before the
        // cursor is a NewSweep even when sweepStart stays the same.
        std::int64_t sweepStart, position;
    } cases[] = {
        {"the first block of all sets the start", fresh, nullptr, kT + 5 * kSecond, BlockPlace::Continue,
         kT + 5 * kSecond, 0},
        {"a channel's first block after the anchor", fresh, &anchor, kT + 42'200'000, BlockPlace::SkipAhead,
         kT + kSweep, 12'200'000},
        {"a channel's first block before the anchor", fresh, &anchor, kT - 200'000, BlockPlace::SkipAhead,
         kT - kSweep, 29'800'000},
        {"a channel's first block within half a sample of the anchor", fresh, &anchor, kT + 4000,
         BlockPlace::Continue, kT, 0},
        {"at the cursor", at4s, &anchor, kT + 4 * kSecond, BlockPlace::Continue, kT, 4 * kSecond},
        {"less than half a sample late", at4s, &anchor, kT + 4 * kSecond + 4000, BlockPlace::Continue, kT,
         4 * kSecond},
        {"less than half a sample early", at4s, &anchor, kT + 4 * kSecond - 4000, BlockPlace::Continue, kT,
         4 * kSecond},
        {"lost blocks in the same sweep", at4s, &anchor, kT + 6 * kSecond, BlockPlace::SkipAhead, kT,
         6 * kSecond},
        {"past the sweep's end", at4s, &anchor, kT + 31 * kSecond, BlockPlace::NewSweep, kT + kSweep,
         kSecond},
        {"many sweeps later", at4s, &anchor, kT + 1000 * kSweep + 7, BlockPlace::NewSweep, kT + 1000 * kSweep,
         7},
        {"before the cursor (the clock stepped back)", at4s, &anchor, kT + 3 * kSecond, BlockPlace::NewSweep,
         kT, 3 * kSecond},
        {"a sweep earlier", at4s, &anchor, kT - 10 * kSecond, BlockPlace::NewSweep, kT - kSweep,
         20 * kSecond},
        // 447483647 s after the anchor: 14916121 sweeps and 17 s.
        {"the largest time", at4s, &anchor, maxTime, BlockPlace::NewSweep, kT + 14916121 * kSweep,
         17 * kSecond},
        // 1700000000 s before the anchor: 56666667 sweeps back, 10 s into that one.
        {"time 0", at4s, &anchor, 0, BlockPlace::NewSweep, -10 * kSecond, 10 * kSecond},
    };
    for (const Case& c : cases) {
        // The tolerance of 5000 is half a sample at 100 sps. A start 4000 off the cursor or anchor
        // therefore snaps to it exactly, which keeps small timing errors from opening gaps.
        BlockSpan span{true, c.start, c.start + 200'000, 5000};
        const SweepPlacement p = placeBlock(c.sweep, c.anchor, span, kSweep);
        EXPECT_EQ(p.place, c.place) << c.what;
        EXPECT_EQ(p.sweepStart, c.sweepStart) << c.what;
        EXPECT_EQ(p.position, c.position) << c.what;
    }
}

TEST(SweepPlacement, TimesIntoTheSweepBecomeSamplesAndBlockPlaces) {
    struct SampleCase {
        // position * rate / 1000000, rounded to the nearest sample and not below 0: 4999 at 100
        // sps is 0.4999, giving 0, while 5000 is 0.5, giving 1. The largest case has a product
        // near 7.7e18, still below the signed 64-bit limit of about 9.2e18.
        std::int64_t position, rate, sample;
    } samples[] = {
        {0, 100, 0},
        {200'000, 100, 20},
        {4'999, 100, 0},  // nearest sample
        {5'000, 100, 1},
        {29'800'000, 500, 14'900},
        {-3, 100, 0},
        {3600 * kSecond - 1, std::numeric_limits<std::int32_t>::max(), 7'730'941'127'053},  // no overflow
    };
    for (const SampleCase& c : samples) {
        EXPECT_EQ(samplePosition(c.position, c.rate), c.sample) << c.position << " at " << c.rate;
    }
    struct BlockCase {
        // position * blocks / sweep, rounded down and held between 0 and blocks - 1. With 150
        // blocks in 30 s each covers 200000 microseconds, so 199999 is still block 0, and the
        // sweep's very end gives 149 instead of 150. In the last case the plain product would be
        // about 6.4e21, too large for 64 bits, yet half the sweep must still give half the blocks.
        std::int64_t position, blocks, sweep, block;
    } blocks[] = {
        {0, 150, kSweep, 0},
        {199'999, 150, kSweep, 0},
        {200'000, 150, kSweep, 1},
        {29'900'000, 150, kSweep, 149},
        {kSweep, 150, kSweep, 149},  // held to the sweep
        {-5, 150, kSweep, 0},
        {3600 * kSecond - 1, std::numeric_limits<int>::max(), 3600 * kSecond,
         std::numeric_limits<int>::max() - 1},
        // A sweep longer than any the view offers is still counted within it.
        {kSweep * 100'000, std::numeric_limits<int>::max(), kSweep * 200'000,
         std::numeric_limits<int>::max() / 2},
    };
    for (const BlockCase& c : blocks) {
        EXPECT_EQ(blockPosition(c.position, c.blocks, c.sweep), c.block) << c.position << " of " << c.sweep;
    }
}

}  // namespace
}  // namespace monitor
