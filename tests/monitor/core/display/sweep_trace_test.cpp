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

std::unique_ptr<ChannelGroup> group(int rate, int blocksPerSecond) {
    auto g = std::make_unique<ChannelGroup>();
    g->sampleRate = rate;
    g->blocksPerSecond = blocksPerSecond;
    g->pointBuffer.resize(kSweepPointCount);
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
    const DecimationParams p = decimationParams(*g, kPlot, 3, 1, 30, false);  // row 100..200
    EXPECT_EQ(p.row, (RowBand{100, 200, 150}));
    EXPECT_EQ(sampleY(0, p), 150);
    EXPECT_EQ(sampleY(1024, p), 150 - 50);  // K = 300 / (2048 · 3)
    EXPECT_EQ(sampleY(-512, p), 150 + 25);
    EXPECT_EQ(sampleY(1e6, p), 100);   // never into the row above
    EXPECT_EQ(sampleY(-1e6, p), 200);  // nor the row below
    // Automatic centring subtracts the block mean; a mV channel divides by 8000.
    g->blockMean = 1024;
    EXPECT_EQ(sampleY(1024, decimationParams(*g, kPlot, 3, 1, 30, true)), 150);
    g->unitKind = 1;
    g->displayMax = 1.0f;
    g->displayMin = -1.0f;
    EXPECT_EQ(sampleY(4000, decimationParams(*g, kPlot, 1, 0, 30, false)), 150 - 75);
}

TEST(SweepTrace, FiftySamplesPerSecondMapsOnePointPerSample) {
    auto g = group(50, 5);  // G = 1500 < 2·1000
    std::vector<std::int32_t> samples(10, 0);
    SweepBlockResult r = AddSweepBlock(*g, node(samples), context(kPlot));
    ASSERT_TRUE(r.drawn);
    EXPECT_EQ(r.firstPoint, 0);
    EXPECT_EQ(r.lastPoint, 8);  // the last point waits for the next block
    EXPECT_EQ(g->sweep.pointCount, 10);
    const int expected[] = {100, 100, 101, 102, 102, 103, 104, 104, 105, 106};  // p·1000 div 1500
    for (int p = 0; p < 10; ++p) EXPECT_EQ(g->pointBuffer[p].x, expected[p]) << p;

    r = AddSweepBlock(*g, node(samples), context(kPlot));
    EXPECT_EQ(r.firstPoint, 8);  // joins the previous segment
    EXPECT_EQ(r.lastPoint, 18);
    EXPECT_EQ(g->newestTime, 1700000000);
    EXPECT_FLOAT_EQ(g->newestFraction, 0.5f);  // offset 25 of 50
}

TEST(SweepTrace, FiveHundredSamplesPerSecondKeepsExtremesInOrderOfOccurrence) {
    const DecimationParams p = decimationParams(*group(500, 1), kPlot, 1, 0, 30, false);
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
        AddSweepBlock(*g, node(block, 500), context(kPlot));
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
    SweepBlockResult r;
    for (int b = 0; b < 29; ++b) r = AddSweepBlock(*g, node(block, 500), context(kPlot));
    EXPECT_FALSE(r.wrapped);
    EXPECT_LE(g->sweep.pointCount, 2 * 1000 + 1);
    for (int i = 0; i + 1 < g->sweep.pointCount; ++i) {
        ASSERT_GE(g->pointBuffer[i].x, 100);
        ASSERT_LE(g->pointBuffer[i].x, 1100);
    }
    r = AddSweepBlock(*g, node(block, 500), context(kPlot));
    EXPECT_TRUE(r.wrapped);
}

TEST(SweepTrace, WrapAfterBlocksPerSweepResetsTheCountersAndKeepsThePreviousCount) {
    auto g = group(50, 1);  // S = 2: 2 blocks per sweep
    std::vector<std::int32_t> samples(50, 0);
    EXPECT_FALSE(AddSweepBlock(*g, node(samples), context(kPlot, 2)).wrapped);
    const SweepBlockResult r = AddSweepBlock(*g, node(samples), context(kPlot, 2));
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
        for (int b = 0; b < 29; ++b) {
            BlockRingNode n = node(samples, c.nodeRate, c.nodeCount);
            const SweepBlockResult r = AddSweepBlock(*g, n, context(c.plot));
            ASSERT_LT(r.lastPoint, static_cast<int>(kSweepPointCount)) << c.what;
            ASSERT_LE(g->sweep.pointCount, static_cast<int>(kSweepPointCount)) << c.what;
            // The same rules on a buffer with a guard element after the 8000 points.
            const DecimationParams p = decimationParams(*g, c.plot, 1, 0, 30, false);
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
        const SweepBlockResult r = AddSweepBlock(*g, node(std::vector<std::int32_t>(10, 5)), context(c.plot));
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
    EXPECT_FALSE(AddSweepBlock(*g, node(std::vector<std::int32_t>(10, 5)), context(kPlot)).drawn);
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
