#include "monitor/core/display/sweep_trace.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "monitor/core/display/block_mean_peak.h"
#include "monitor/core/display/block_statistics.h"

namespace monitor {
namespace {

// A channel as shown and its sample rate, together with the view's row of it.
struct Channel : ChannelDisplay, SweepRow {
    std::int32_t sampleRate = 0;
};

std::unique_ptr<Channel> group(int rate, int blocksPerSecond) {
    auto g = std::make_unique<Channel>();
    g->sampleRate = rate;
    g->blocksPerSecond = blocksPerSecond;
    return g;
}

BlockRingNode node(const std::vector<std::int32_t>& samples, int rate = 50, int count = -1) {
    BlockRingNode n;
    n.time = 1700000000;
    n.offset = 25;
    n.rate = static_cast<std::int16_t>(rate);
    n.count = static_cast<std::int16_t>(count < 0 ? static_cast<int>(samples.size()) : count);
    std::copy(samples.begin(), samples.end(), n.area.begin());
    return n;
}

// One channel's blocks in time order: each starts where the one before ended, from sample
// `next` counted from second 1700000000 on. `lose` lets samples pass that never arrive.
struct Stream {
    int rate = 50;
    std::int64_t next = 0;

    BlockRingNode operator()(const std::vector<std::int32_t>& samples, int count = -1) {
        BlockRingNode n = node(samples, rate, count);
        n.time = static_cast<std::int32_t>(1700000000 + next / rate);
        n.offset = static_cast<std::int16_t>(next % rate);
        next += std::min<int>(n.count, static_cast<int>(n.area.size()));
        return n;
    }
    void lose(int samples) { next += samples; }
};

SweepContext context(PixelRect plot, int sweepSeconds = 30) {
    SweepContext c;
    c.plot = plot;
    c.rows = 1;
    c.row = 0;
    c.sweepSeconds = sweepSeconds;
    return c;
}

const PixelRect kPlot{100, 0, 1100, 300};  // W = 1000, H = 300

TEST(SweepTrace, SampleYMapsTheRangeOntoTheRowAndClampsBeyondIt) {
    auto g = group(50, 5);
    const DecimationParams p =
        decimationParams(*g, g->sampleRate, *g, kPlot, 3, 1, 30, false);  // row 100..200
    EXPECT_EQ(p.row, (RowBand{100, 200, 150}));
    EXPECT_EQ(sampleY(0, p), 150);
    EXPECT_EQ(sampleY(1024, p), 150 - 50);  // K = 300 / (2048 · 3)
    EXPECT_EQ(sampleY(-512, p), 150 + 25);
    EXPECT_EQ(sampleY(1e6, p), 100);   // never into the row above
    EXPECT_EQ(sampleY(-1e6, p), 200);  // nor the row below
    // Automatic centring subtracts the block mean; a mV channel divides by 8000.
    g->blockMean = 1024;
    EXPECT_EQ(sampleY(1024, decimationParams(*g, g->sampleRate, *g, kPlot, 3, 1, 30, true)), 150);
    g->unitKind = 1;
    g->displayMax = 1.0f;
    g->displayMin = -1.0f;
    EXPECT_EQ(sampleY(4000, decimationParams(*g, g->sampleRate, *g, kPlot, 1, 0, 30, false)), 150 - 75);
}

TEST(SweepTrace, FiftySamplesPerSecondMapsOnePointPerSample) {
    auto g = group(50, 5);  // G = 1500 < 2·1000
    std::vector<std::int32_t> samples(10, 0);
    Stream blocks{50, 15};
    SweepBlockResult r = AddSweepBlock(*g, g->sampleRate, *g, blocks(samples), context(kPlot));
    ASSERT_TRUE(r.drawn);
    EXPECT_EQ(r.firstPoint, 0);
    EXPECT_EQ(r.lastPoint, 8);  // the last point waits for the next block
    EXPECT_EQ(g->sweep.pointCount, 10);
    const int expected[] = {100, 100, 101, 102, 102, 103, 104, 104, 105, 106};  // p·1000 div 1500
    for (int p = 0; p < 10; ++p) EXPECT_EQ(g->pointBuffer[p].x, expected[p]) << p;

    r = AddSweepBlock(*g, g->sampleRate, *g, blocks(samples), context(kPlot));
    EXPECT_EQ(r.firstPoint, 8);  // joins the previous segment
    EXPECT_EQ(r.lastPoint, 18);
    EXPECT_EQ(g->newestTime, 1700000000);
    EXPECT_FLOAT_EQ(g->newestFraction, 0.5f);  // offset 25 of 50
}

TEST(SweepTrace, FiveHundredSamplesPerSecondKeepsExtremesInOrderOfOccurrence) {
    const auto channel = group(500, 1);
    const DecimationParams p =
        decimationParams(*channel, channel->sampleRate, *channel, kPlot, 1, 0, 30, false);
    // G = 15000 ≥ 2000: the first column closes after (1·15000 div 2) div 1000 = 7 samples.
    struct Case {
        const char* what;
        std::vector<std::int32_t> column;
        std::int32_t first, second;
    } cases[] = {
        {"min before max", {0, -100, 50, 200, 0, 0, 0}, -100, 200},
        {"max before min", {0, 300, 0, -400, 0, 0, 0}, 300, -400},
        {"a repeated max counts where it last occurred", {0, 0, 200, -50, 200, 0, 0}, -50, 200},
        {"a flat column puts the max first", {7, 7, 7, 7, 7, 7, 7}, 7, 7},
    };
    for (const Case& c : cases) {
        auto g = group(500, 1);
        std::vector<std::int32_t> block = c.column;
        block.resize(500, 0);
        AddSweepBlock(*g, g->sampleRate, *g, node(block, 500), context(kPlot));
        EXPECT_EQ(g->pointBuffer[0].x, 100) << c.what;
        EXPECT_EQ(g->pointBuffer[1].x, 100) << c.what;
        EXPECT_EQ(g->pointBuffer[0].y, sampleY(c.first, p)) << c.what;
        EXPECT_EQ(g->pointBuffer[1].y, sampleY(c.second, p)) << c.what;
        EXPECT_EQ(g->pointBuffer[2].x, 101) << c.what;  // the next column
    }
}

TEST(SweepTrace, PairsStayWithinTwoPerColumnOverAWholeSweep) {
    auto g = group(500, 1);
    std::vector<std::int32_t> block(500);
    std::iota(block.begin(), block.end(), -250);
    Stream blocks{500};
    SweepBlockResult r;
    for (int b = 0; b < 29; ++b) r = AddSweepBlock(*g, g->sampleRate, *g, blocks(block), context(kPlot));
    EXPECT_FALSE(r.wrapped);
    EXPECT_LE(g->sweep.pointCount, 2 * 1000 + 1);
    for (int i = 0; i + 1 < g->sweep.pointCount; ++i) {
        ASSERT_GE(g->pointBuffer[i].x, 100);
        ASSERT_LE(g->pointBuffer[i].x, 1100);
    }
    r = AddSweepBlock(*g, g->sampleRate, *g, blocks(block), context(kPlot));
    EXPECT_TRUE(r.wrapped);
}

TEST(SweepTrace, WrapAfterBlocksPerSweepResetsTheCountersAndKeepsThePreviousCount) {
    auto g = group(50, 1);  // S = 2: 2 blocks per sweep
    std::vector<std::int32_t> samples(50, 0);
    Stream blocks;
    EXPECT_FALSE(AddSweepBlock(*g, g->sampleRate, *g, blocks(samples), context(kPlot, 2)).wrapped);
    const SweepBlockResult r = AddSweepBlock(*g, g->sampleRate, *g, blocks(samples), context(kPlot, 2));
    EXPECT_TRUE(r.wrapped);
    EXPECT_TRUE(r.drawn);
    EXPECT_EQ(r.lastPoint, 98);
    EXPECT_EQ(g->sweep.previousPointCount, 99);
    EXPECT_EQ(g->sweep.pointCount, 0);
    EXPECT_EQ(g->sweep.blocksInSweep, 0);
    EXPECT_EQ(g->sweep.samplesInSweep, 0);
    // A full repaint then draws the old sweep ahead of the cursor.
    const PointRange tail = previousSweepTail(g->sweep, kSweepPointCount);
    EXPECT_EQ(tail.first, 1);
    EXPECT_EQ(tail.last, 98);
}

TEST(SweepTrace, AdversarialBlocksNeverWritePastThePointBuffer) {
    struct Case {
        const char* what;
        PixelRect plot;
        int rate, blocksPerSecond, nodeCount, nodeRate;
    } cases[] = {
        {"5000-pixel plot at 500 sps", {0, 0, 5000, 100}, 500, 1, 500, 500},
        {"blocks with ten times the announced samples", {0, 0, 1000, 100}, 50, 1, 500, 50},
        {"node count beyond the node area", {0, 0, 1000, 100}, 50, 1, 30000, 50},
        {"4000-pixel plot, direct mapping", {0, 0, 4000, 100}, 200, 1, 500, 200},
    };
    for (const Case& c : cases) {
        auto g = group(c.rate, c.blocksPerSecond);
        std::vector<SweepPoint> guarded(kSweepPointCount + 1, SweepPoint{-7, -7});
        std::vector<std::int32_t> samples(500);
        for (int i = 0; i < 500; ++i) samples[i] = (i % 2 ? 1 : -1) * i * 3;
        Stream blocks{c.nodeRate};
        for (int b = 0; b < 29; ++b) {
            BlockRingNode n = blocks(samples, c.nodeCount);
            const SweepBlockResult r = AddSweepBlock(*g, g->sampleRate, *g, n, context(c.plot));
            ASSERT_LT(r.lastPoint, static_cast<int>(kSweepPointCount)) << c.what;
            ASSERT_LE(g->sweep.pointCount, static_cast<int>(kSweepPointCount)) << c.what;
            // The same rules on a buffer with a guard element after the 8000 points.
            const DecimationParams p = decimationParams(*g, g->sampleRate, *g, c.plot, 1, 0, 30, false);
            ChannelSweep copy = g->sweep;
            DecimateSamples(n.samples().first(std::min<std::size_t>(n.samples().size(), 500)), copy,
                            std::span<SweepPoint>(guarded.data(), kSweepPointCount), p);
        }
        EXPECT_EQ(guarded[kSweepPointCount].x, -7) << c.what;
    }
}

TEST(SweepTrace, NothingIsDrawnWithoutWidthRateOrBlocksButTheBlockIsStillTaken) {
    struct Case {
        const char* what;
        PixelRect plot;
        int rate, blocksPerSecond;
        bool counted;
    } cases[] = {
        {"zero width", {100, 0, 100, 300}, 50, 5, true}, {"negative width", {100, 0, 40, 300}, 50, 5, true},
        {"zero height", {100, 0, 1100, 0}, 50, 5, true}, {"no sample rate yet", kPlot, 0, 5, true},
        {"no blocks per second", kPlot, 50, 0, false},
    };
    for (const Case& c : cases) {
        auto g = group(c.rate, c.blocksPerSecond);
        g->blockMean = 77;
        const SweepBlockResult r =
            AddSweepBlock(*g, g->sampleRate, *g, node(std::vector<std::int32_t>(10, 5)), context(c.plot));
        EXPECT_FALSE(r.drawn) << c.what;
        EXPECT_EQ(g->sweep.pointCount, 0) << c.what;
        EXPECT_EQ(g->sweep.blocksInSweep, c.counted ? 1 : 0) << c.what;
        EXPECT_EQ(g->newestTime, 1700000000) << c.what;
        // Statistics are taken only with a sample rate.
        EXPECT_EQ(g->blockMean, c.rate > 0 ? 5 : 77) << c.what;
    }
    // A collapsed display range has no scale.
    auto g = group(50, 5);
    g->displayMax = g->displayMin = 3.0f;
    EXPECT_FALSE(
        AddSweepBlock(*g, g->sampleRate, *g, node(std::vector<std::int32_t>(10, 5)), context(kPlot)).drawn);
}

TEST(SweepRow, StartsEmptyWithA64000BytePointBuffer) {
    const SweepRow row;
    EXPECT_EQ(row.calibrationStatus, 0);
    EXPECT_EQ(row.pointBuffer.size() * sizeof(SweepPoint), 64000u);
    EXPECT_TRUE(row.lastStateLabel.empty());
    EXPECT_EQ(row.sweep.pointCount, 0);
}

// Three channels at 50 samples per second in blocks of 10 (one point per sample on the 1000-pixel
// plot), measured from one anchor; channel 1 loses blocks 3 to 5. Afterwards every channel's
// cursor stands at the same sample, the lost time is a gap of channel 1's trace, and what
// follows it is where the other channels have the same moment.
TEST(SweepTrace, AfterLostBlocksEveryChannelDrawsTheSameMomentAtTheSamePlace) {
    SweepAnchor anchor;
    SweepContext c = context(kPlot);
    c.anchor = &anchor;
    std::vector<std::unique_ptr<Channel>> groups;
    std::vector<Stream> streams(3);
    for (int i = 0; i < 3; ++i) groups.push_back(group(50, 5));
    std::vector<std::int32_t> samples(10);
    std::iota(samples.begin(), samples.end(), 0);
    SweepBlockResult afterGap;
    for (int b = 0; b < 8; ++b) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && b >= 3 && b <= 5) {
                streams[1].lose(10);
                continue;
            }
            const SweepBlockResult r =
                AddSweepBlock(*groups[i], groups[i]->sampleRate, *groups[i], streams[i](samples), c);
            if (i == 1 && b == 6) afterGap = r;
        }
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(groups[i]->sweep.pointCount, 80) << "channel " << i;
    const std::vector<SweepPoint>& lossy = groups[1]->pointBuffer;
    const std::vector<SweepPoint>& whole = groups[0]->pointBuffer;
    for (int p = 0; p < 79; ++p) {
        if (p >= 30 && p < 60) {
            EXPECT_TRUE(isGapPoint(lossy[p])) << p;
        } else {
            EXPECT_EQ(lossy[p].x, whole[p].x) << p;
            EXPECT_EQ(lossy[p].y, whole[p].y) << p;
        }
    }
    // The block after the gap draws the old sweep's last points and its own, apart; the band
    // cleared runs from where the channel stood (block 3) through its own place (block 6).
    ASSERT_TRUE(afterGap.drawn);
    EXPECT_FALSE(afterGap.wrapped);
    EXPECT_EQ(afterGap.firstPoint, 28);
    EXPECT_EQ(afterGap.lastPoint, 68);
    ASSERT_EQ(afterGap.clearRuns, 1);
    EXPECT_EQ(afterGap.clear[0], (BlockRun{3, 4}));
    const PointRange before = nextPointRun(lossy, afterGap.firstPoint, afterGap.lastPoint);
    EXPECT_EQ(before.first, 28);
    EXPECT_EQ(before.last, 29);
    const PointRange after = nextPointRun(lossy, before.last + 1, afterGap.lastPoint);
    EXPECT_EQ(after.first, 60);
    EXPECT_EQ(after.last, 68);
    EXPECT_EQ(groups[1]->sweep.blocksInSweep, 8);
}

// With pairs of extremes (500 samples per second, 15 samples a column) the block after a gap
// lands in the column the time gives: from there on the lossy channel's points are those of a
// channel that lost nothing.
TEST(SweepTrace, AfterLostBlocksThePairsGoOnInTheColumnOfTheirTime) {
    for (const int lostFrom : {1, 2, 7}) {
        SCOPED_TRACE(lostFrom);
        SweepAnchor anchor;
        SweepContext c = context(kPlot);
        c.anchor = &anchor;
        auto whole = group(500, 5);
        auto lossy = group(500, 5);
        Stream wholeStream{500};
        Stream lossyStream{500};
        int columnAfterGap = 0;  // the point count the whole channel had at the block after the gap
        for (int b = 0; b < 12; ++b) {
            std::vector<std::int32_t> samples(100);
            for (int i = 0; i < 100; ++i) samples[i] = ((b * 100 + i) * 37) % 201 - 100;
            if (b == lostFrom + 3) columnAfterGap = whole->sweep.pointCount;
            AddSweepBlock(*whole, whole->sampleRate, *whole, wholeStream(samples), c);
            if (b >= lostFrom && b < lostFrom + 3) {
                lossyStream.lose(100);
                continue;
            }
            AddSweepBlock(*lossy, lossy->sampleRate, *lossy, lossyStream(samples), c);
        }
        ASSERT_EQ(lossy->sweep.pointCount, whole->sweep.pointCount);
        ASSERT_GT(columnAfterGap, 1);
        // The gap: after the column in progress when the blocks were lost, up to the column of the
        // block after them.
        int p = 0;
        while (p < lossy->sweep.pointCount && !isGapPoint(lossy->pointBuffer[p])) ++p;
        ASSERT_LT(p, lossy->sweep.pointCount);
        while (isGapPoint(lossy->pointBuffer[p])) ++p;
        EXPECT_EQ(p, columnAfterGap - 1) << "the pair in progress at the block after the gap";
        for (; p < lossy->sweep.pointCount; ++p) {
            EXPECT_EQ(lossy->pointBuffer[p].x, whole->pointBuffer[p].x) << p;
            EXPECT_EQ(lossy->pointBuffer[p].y, whole->pointBuffer[p].y) << p;
        }
    }
}

// A block that does not run on from the cursor and lies outside the rest of the sweep starts a
// new sweep for its channel at its own place; nothing loops over the time in between, however
// absurd the time.
TEST(SweepTrace, ABlockElsewhereInTimeStartsANewSweepAtItsPlace) {
    const std::int64_t largest = std::numeric_limits<std::int32_t>::max() - std::int64_t{1700000000};
    struct Case {
        const char* what;
        std::int64_t jump;  // samples from the cursor (after 10 blocks) to the block's start
        bool wrapped;
        int pointCount;  // after the block
        std::vector<BlockRun> clear;
        bool stale;  // the block lies beyond the next sweep: nothing of the old one stays
    } cases[] = {
        // 100 + 1600 = 1700 samples: 34 s, 4 s into the second sweep (block place 20).
        {"silence longer than a sweep", 1600, true, 210, {{10, 140}, {0, 21}}, false},
        {"the clock stepped back", -70, true, 40, {{10, 140}, {0, 4}}, false},  // 0.6 s into the sweep
        // 447483647 s after the first block: 17 s into its sweep, the block's 10 samples beyond.
        {"the largest time", largest * 50 - 100, true, 17 * 50 + 10, {{0, 150}, {0, 86}}, true},
        {"time 0", -std::int64_t{1700000000} * 50 - 100, true, 10 * 50 + 10, {{10, 140}, {0, 51}}, false},
        // 64 s later: the sweep after the next.
        {"silence longer than two sweeps", 3200 - 100, true, 4 * 50 + 10, {{0, 150}, {0, 21}}, true},
    };
    for (const Case& k : cases) {
        auto g = group(50, 5);
        Stream blocks;
        std::vector<std::int32_t> samples(10, 3);
        for (int b = 0; b < 10; ++b) AddSweepBlock(*g, g->sampleRate, *g, blocks(samples), context(kPlot));
        blocks.next += k.jump;
        const SweepBlockResult r = AddSweepBlock(*g, g->sampleRate, *g, blocks(samples), context(kPlot));
        EXPECT_EQ(r.wrapped, k.wrapped) << k.what;
        if (k.stale) {
            // Nothing of the old sweep is drawn again, now or by a repaint.
            EXPECT_EQ(g->sweep.previousPointCount, 0) << k.what;
            EXPECT_EQ(r.oldSweepEndPoints, 0) << k.what;
            EXPECT_TRUE(previousSweepTail(g->sweep, g->pointBuffer.size()).empty()) << k.what;
        } else {
            // The old sweep ends with its last sample (point 99), drawn now and in its tail.
            EXPECT_EQ(g->sweep.previousPointCount, 100) << k.what;
            ASSERT_EQ(r.oldSweepEndPoints, 2) << k.what;
            EXPECT_EQ(r.oldSweepEnd[1].x, 100 + 99 * 1000 / 1500) << k.what;
        }
        EXPECT_EQ(g->sweep.pointCount, k.pointCount) << k.what;
        ASSERT_EQ(r.clearRuns, static_cast<int>(k.clear.size())) << k.what;
        for (std::size_t i = 0; i < k.clear.size(); ++i)
            EXPECT_EQ(r.clear[i], k.clear[i]) << k.what << " " << i;
        // The new sweep draws from the block's own first point; the points before it are gaps.
        EXPECT_EQ(r.firstPoint, k.pointCount - 10) << k.what;
        for (int p = 0; p < k.pointCount - 10; ++p)
            ASSERT_TRUE(isGapPoint(g->pointBuffer[p])) << k.what << " " << p;
        // The next block runs on from it.
        const SweepBlockResult next = AddSweepBlock(*g, g->sampleRate, *g, blocks(samples), context(kPlot));
        EXPECT_EQ(next.clearRuns, 0) << k.what;
        EXPECT_FALSE(next.wrapped) << k.what;
        EXPECT_EQ(g->sweep.pointCount, k.pointCount + 10) << k.what;
    }
}

// A row behind the sweep time (its channel sends nothing while the others go on) loses what it
// drew where the time has passed it: the places up to the time's are cleared and its points
// there dropped; a row a whole sweep behind is cleared and starts afresh.
TEST(SweepTrace, ARowBehindTheSweepTimeLosesWhatTheTimeHasPassed) {
    constexpr std::int64_t kFirst = std::int64_t{1700000000} * kMicrosPerSecond;
    constexpr std::int64_t kSecond = kMicrosPerSecond;
    // A row at 50 samples per second in blocks of 0.2 s with a sweep of 2 s (10 blocks, one
    // point per sample): one whole sweep drawn, then 0.6 s of the next; its cursor at 2.6 s.
    const auto drawn = [] {
        auto g = group(50, 5);
        Stream blocks;
        std::vector<std::int32_t> samples(10, 3);
        for (int b = 0; b < 13; ++b) AddSweepBlock(*g, g->sampleRate, *g, blocks(samples), context(kPlot, 2));
        return g;
    };
    {
        auto g = drawn();
        ASSERT_EQ(g->sweep.pointCount, 30);
        ASSERT_EQ(g->sweep.previousPointCount, 99);
        // Not behind, or without blocks per sweep: nothing.
        EXPECT_EQ(CatchUpSweep(*g, kFirst + 2600000, 10, kPlot, 2).clearRuns, 0);
        EXPECT_EQ(CatchUpSweep(*g, kFirst + 5 * kSecond, 0, kPlot, 2).clearRuns, 0);
        // The time at 3.5 s: places 3 … 7 go, and the previous sweep's points up to 1.5 s in.
        const SweepCatchUp c = CatchUpSweep(*g, kFirst + 3500000, 10, kPlot, 2);
        ASSERT_EQ(c.clearRuns, 1);
        EXPECT_EQ(c.clear[0], (BlockRun{3, 5}));
        const int lastGone = 75;  // x = 100 + 1000 · 1.5 / 2 = 850: sample 75
        for (int p = 31; p <= lastGone; ++p) ASSERT_TRUE(isGapPoint(g->pointBuffer[p])) << p;
        EXPECT_FALSE(isGapPoint(g->pointBuffer[lastGone + 1]));
        EXPECT_FALSE(isGapPoint(g->pointBuffer[29])) << "the row's own sweep stays";
        EXPECT_TRUE(g->sweep.placed);
    }
    {
        // The time in the next sweep, at 4.5 s: the rest of this sweep and its start up to 0.5 s.
        auto g = drawn();
        const SweepCatchUp c = CatchUpSweep(*g, kFirst + 4500000, 10, kPlot, 2);
        ASSERT_EQ(c.clearRuns, 2);
        EXPECT_EQ(c.clear[0], (BlockRun{3, 7}));
        EXPECT_EQ(c.clear[1], (BlockRun{0, 3}));
        EXPECT_EQ(g->sweep.previousPointCount, 0);
        for (int p = 0; p <= 25; ++p) ASSERT_TRUE(isGapPoint(g->pointBuffer[p])) << p;
        EXPECT_FALSE(isGapPoint(g->pointBuffer[26]));
    }
    {
        // A whole sweep behind: cleared whole, the row starts afresh; then nothing more.
        auto g = drawn();
        const SweepCatchUp c = CatchUpSweep(*g, kFirst + 4600000, 10, kPlot, 2);
        ASSERT_EQ(c.clearRuns, 1);
        EXPECT_EQ(c.clear[0], (BlockRun{0, 10}));
        EXPECT_FALSE(g->sweep.placed);
        EXPECT_EQ(g->sweep.pointCount, 0);
        EXPECT_EQ(g->sweep.previousPointCount, 0);
        EXPECT_EQ(CatchUpSweep(*g, kFirst + 9 * kSecond, 10, kPlot, 2).clearRuns, 0);
    }
}

// A channel's first block after another channel set the anchor lands where its time lies from
// the anchor; a channel that had just wrapped when silence began starts its sweep at the block's
// place without wrapping again.
TEST(SweepTrace, AChannelThatHasDrawnNothingInItsSweepSkipsToItsPlace) {
    SweepAnchor anchor;
    SweepContext c = context(kPlot, 2);
    c.anchor = &anchor;
    std::vector<std::int32_t> samples(10, 0);
    auto first = group(50, 5);
    Stream firstStream;
    AddSweepBlock(*first, first->sampleRate, *first, firstStream(samples), c);
    ASSERT_TRUE(anchor.set);

    auto late = group(50, 5);
    Stream lateStream{50, 50};  // its first block starts 1 s after the anchor
    SweepBlockResult r = AddSweepBlock(*late, late->sampleRate, *late, lateStream(samples), c);
    EXPECT_FALSE(r.wrapped);
    EXPECT_EQ(late->sweep.pointCount, 60);
    ASSERT_EQ(r.clearRuns, 1);
    EXPECT_EQ(r.clear[0], (BlockRun{0, 6}));
    EXPECT_TRUE(isGapPoint(late->pointBuffer[49]));

    // Up to the sweep's end (2 s), where it wraps; then 3 s of silence.
    for (int b = 0; b < 4; ++b) r = AddSweepBlock(*late, late->sampleRate, *late, lateStream(samples), c);
    ASSERT_TRUE(r.wrapped);
    EXPECT_EQ(late->sweep.previousPointCount, 99);
    lateStream.lose(150);
    r = AddSweepBlock(*late, late->sampleRate, *late, lateStream(samples), c);
    EXPECT_FALSE(r.wrapped);
    EXPECT_EQ(late->sweep.previousPointCount, 99);  // the sweep drawn before the silence stays
    EXPECT_EQ(late->sweep.pointCount, 60);          // 5 s from the anchor: 1 s into a sweep
    ASSERT_EQ(r.clearRuns, 1);
    EXPECT_EQ(r.clear[0], (BlockRun{0, 6}));
}

// Nodes longer than the channel's announced blocks (whole seconds where 10 samples were
// announced) wrap the sweep when its time is full, not after a count of blocks.
TEST(SweepTrace, TheSweepWrapsWhenItsTimeIsFull) {
    auto g = group(50, 5);  // S = 2: 10 announced blocks per sweep
    Stream blocks;
    std::vector<std::int32_t> second(50, 0);
    SweepBlockResult r = AddSweepBlock(*g, g->sampleRate, *g, blocks(second), context(kPlot, 2));
    EXPECT_FALSE(r.wrapped);
    EXPECT_EQ(g->sweep.blocksInSweep, 5);  // the band stands where the second's end is
    r = AddSweepBlock(*g, g->sampleRate, *g, blocks(second), context(kPlot, 2));
    EXPECT_TRUE(r.wrapped);
    EXPECT_EQ(g->sweep.pointCount, 0);
    EXPECT_EQ(g->sweep.previousPointCount, 99);
}

TEST(SweepTrace, PointRunsStopAtGapPointsAndAtTheBuffersEnd) {
    std::vector<SweepPoint> points(8, SweepPoint{1, 1});
    points[2] = kGapPoint;
    points[3] = kGapPoint;
    points[6] = kGapPoint;
    struct Case {
        int first, last;
        PointRange run;
    } cases[] = {
        {0, 7, {0, 1}},  {2, 7, {4, 5}},  {3, 4, {4, 4}},
        {6, 7, {7, 7}},  {7, 20, {7, 7}},  // held to the buffer
        {-5, 0, {0, 0}}, {2, 3, {0, -1}}, {5, 4, {0, -1}},
    };
    for (const Case& c : cases) {
        const PointRange r = nextPointRun(points, c.first, c.last);
        EXPECT_EQ(r.empty(), c.run.empty()) << c.first << ".." << c.last;
        if (r.empty()) continue;
        EXPECT_EQ(r.first, c.run.first) << c.first << ".." << c.last;
        EXPECT_EQ(r.last, c.run.last) << c.first << ".." << c.last;
    }
}

// The bands a tick clears ahead of the sweep: one run up to the sweep's end, the rest from the
// left edge, never more than the whole sweep.
TEST(SweepTrace, BandsAheadRunToTheSweepsEndAndOnFromTheLeft) {
    struct Case {
        std::int32_t at;
        std::int64_t blocks;
        std::uint64_t taking;
        std::vector<BlockRun> runs;
    };
    const Case cases[] = {
        {0, 150, 3, {{0, 3}}},
        {148, 150, 5, {{148, 2}, {0, 3}}},
        {10, 150, 1000, {{10, 140}, {0, 10}}},  // more than a sweep: every band once
        {200, 150, 1, {{149, 1}}},              // a place past the end is held to the last
        {-3, 150, 2, {{0, 2}}},
        {0, 150, 0, {}},
        {0, 0, 5, {}},
        {0, -1, 5, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bandsAhead(c.at, c.blocks, c.taking), c.runs) << c.at << " " << c.blocks << " " << c.taking;
    }
}

TEST(BlockStatistics, MeansTruncateTowardZero) {
    BlockStatistics s;
    EXPECT_FALSE(ComputeBlockStatistics({}, s));
    const std::vector<std::int32_t> a = {-3, -4, 2};
    ASSERT_TRUE(ComputeBlockStatistics(a, s));
    EXPECT_EQ(s, (BlockStatistics{2, -4, -1}));  // -5/3 = -1.67 -> -1
}

TEST(BlockStatistics, TheFloatingMeanEqualsTheLevelMetersIntegerMean) {
    // Random blocks of 1 to 2500 samples, at full scale and small, of one sign and of both.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t count = 1 + random() % 2500;
        const std::int32_t scale = round % 2 == 0 ? std::numeric_limits<std::int32_t>::max() : 1000;
        std::uniform_int_distribution<std::int32_t> value(round % 3 == 0 ? 0 : -scale, scale);
        std::vector<std::int32_t> block(count);
        for (auto& v : block) v = value(random);
        BlockStatistics s;
        ASSERT_TRUE(ComputeBlockStatistics(block, s));
        ASSERT_EQ(s.mean, GetBlockMeanAndPeak(block).mean)
            << "round " << round << ", " << count << " samples";
    }
}

}  // namespace
}  // namespace monitor
