#include "monitor/core/display/sweep_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "monitor/core/display/block_statistics.h"
#include "monitor/core/display/display_range.h"

namespace monitor {

bool DecimationParams::drawable() const {
    return width > 0 && row.bottom > row.top && samplesPerSweep > 0 && std::isfinite(scale) && scale != 0.0 &&
           std::isfinite(middle) && std::isfinite(divisor) && divisor > 0.0;
}

DecimationParams decimationParams(const ChannelGroup& group, const PixelRect& plot, int rows, int r,
                                  int sweepSeconds, bool autoCentre) {
    DecimationParams p;
    const int n = std::max(rows, 1);
    p.left = plot.left;
    p.width = plot.width();
    p.row = rowBand(plot, n, r);
    p.divisor = unitDivisor(group.unitKind, group.factor);
    const double max = group.displayMax;
    const double min = group.displayMin;
    p.middle = (max + min) * 0.5;
    p.offset = autoCentre ? group.blockMean : 0.0;
    p.scale = static_cast<double>(plot.height()) / ((max - min) * n);
    const std::int64_t rate = group.sampleRate.load(std::memory_order_relaxed);
    p.samplesPerSweep = sweepSeconds > 0 && rate > 0 ? rate * sweepSeconds : 0;
    return p;
}

int sampleY(double v, const DecimationParams& p) {
    const double t = p.scale * ((v - p.offset) / p.divisor - p.middle);
    if (std::isnan(t)) return p.row.centre;
    const double y = static_cast<double>(p.row.centre) - std::trunc(t);
    if (y <= p.row.top) return p.row.top;
    if (y >= p.row.bottom) return p.row.bottom;
    return static_cast<int>(y);
}

namespace {

void put(std::span<SweepPoint> points, std::int64_t index, int x, int y) {
    if (index >= 0 && index < static_cast<std::int64_t>(points.size())) {
        points[static_cast<std::size_t>(index)] = {x, y};
    }
}

// Writes the pair of the column of point count p from the running extremes: the earlier one
// (the max when both occurred at the same position) at p − 1, the later one at p.
void putPair(std::span<SweepPoint> points, const ChannelSweep& s, std::int64_t p,
             const DecimationParams& params) {
    const int x = static_cast<int>(params.left + p / 2);
    const int yMax = sampleY(s.runningMax, params);
    const int yMin = sampleY(s.runningMin, params);
    const bool maxFirst = s.maxPosition <= s.minPosition;
    put(points, p - 1, x, maxFirst ? yMax : yMin);
    put(points, p, x, maxFirst ? yMin : yMax);
}

void restartExtremes(ChannelSweep& s, std::int32_t v, std::int32_t position) {
    s.runningMax = v;
    s.runningMin = v;
    s.maxPosition = position;
    s.minPosition = position;
}

}  // namespace

void DecimateSamples(std::span<const std::int32_t> samples, ChannelSweep& s, std::span<SweepPoint> points,
                     const DecimationParams& p) {
    if (samples.empty() || !p.drawable()) return;
    const std::int64_t cap = static_cast<std::int64_t>(points.size());
    const std::int64_t g = p.samplesPerSweep;
    const std::int64_t w = p.width;
    s.pointCount = std::clamp<std::int32_t>(s.pointCount, 0, static_cast<std::int32_t>(cap));

    if (g < 2 * w) {
        // Direct mapping: one point per sample; the buffer's end stops the sweep.
        for (std::int32_t v : samples) {
            const std::int64_t i = s.pointCount;
            if (i >= cap) break;
            put(points, i, static_cast<int>(p.left + i * w / g), sampleY(v, p));
            ++s.pointCount;
        }
        return;
    }

    // Pairs of extremes, one pair per pixel column.
    if (s.pointCount == 0) {
        s.pointCount = 1;
        put(points, 0, p.left, p.row.centre);
        put(points, 1, p.left, p.row.centre);
        s.samplesInSweep = 0;
    }
    restartExtremes(s, samples.front(), s.samplesInSweep);
    const std::size_t last = samples.size() - 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::int32_t v = samples[i];
        const std::int32_t position = s.samplesInSweep;
        if (v >= s.runningMax) {
            s.runningMax = v;
            s.maxPosition = position;
        }
        if (v <= s.runningMin) {
            s.runningMin = v;
            s.minPosition = position;
        }
        if (s.samplesInSweep < std::numeric_limits<std::int32_t>::max()) ++s.samplesInSweep;

        const std::int64_t count = s.pointCount;
        // A full buffer completes no more pairs: the last column keeps collecting extremes.
        if (s.samplesInSweep >= count * g / 2 / w && count + 1 < cap) {
            putPair(points, s, count, p);
            s.pointCount += 2;
            // The next column starts with this sample, at its own position.
            if (i != last) restartExtremes(s, v, position);
        }
        putPair(points, s, s.pointCount, p);
    }
}

std::int64_t blocksPerSweep(std::int32_t blocksPerSecond, int sweepSeconds) {
    if (blocksPerSecond <= 0 || sweepSeconds <= 0) return 0;
    return std::min<std::int64_t>(std::int64_t{blocksPerSecond} * sweepSeconds,
                                  std::numeric_limits<int>::max());
}

void ResetChannelSweep(ChannelSweep& sweep) {
    sweep.pointCount = 0;
    sweep.blocksInSweep = 0;
    sweep.previousPointCount = 0;
    sweep.samplesInSweep = 0;
}

SweepBlockResult AddSweepBlock(ChannelGroup& group, const BlockRingNode& node, const SweepContext& context) {
    SweepBlockResult result;
    if (group.pointBuffer.size() < kSweepPointCount) group.pointBuffer.resize(kSweepPointCount);
    const std::size_t count =
        static_cast<std::size_t>(std::clamp<int>(node.count, 0, static_cast<int>(node.area.size())));
    const std::span<const std::int32_t> samples(node.area.data(), count);

    if (group.sampleRate.load(std::memory_order_relaxed) > 0) {
        BlockStatistics stats;
        if (ComputeBlockStatistics(samples, stats)) {
            group.blockMax = stats.max;
            group.blockMin = stats.min;
            group.blockMean = stats.mean;
        }
    }

    ChannelSweep& s = group.sweep;
    const std::int64_t blocks = blocksPerSweep(group.blocksPerSecond, context.sweepSeconds);
    if (blocks > 0) {
        const DecimationParams params = decimationParams(group, context.plot, context.rows, context.row,
                                                         context.sweepSeconds, context.autoCentre);
        if (params.drawable() && !samples.empty()) {
            int first = s.pointCount;
            DecimateSamples(samples, s, group.pointBuffer, params);
            if (first > 2) first -= 2;
            result.firstPoint = first;
            result.lastPoint =
                std::min<int>(s.pointCount - 2, static_cast<int>(group.pointBuffer.size()) - 1);
            result.drawn = result.lastPoint >= result.firstPoint;
        }
        if (++s.blocksInSweep >= blocks) {
            s.previousPointCount = s.pointCount - 1;
            s.pointCount = 0;
            s.samplesInSweep = 0;
            s.blocksInSweep = 0;
            result.wrapped = true;
        }
    }

    group.newestTime = node.time;
    group.newestFraction =
        node.rate > 0 ? static_cast<float>(node.offset) / static_cast<float>(node.rate) : 0.0f;
    return result;
}

namespace {

// The smaller of `last` and pointLimit - 1. Both lie in int: `last` is a point count (never negative)
// minus one or two, and a limit beyond int is cut to int first.
int lastIndexWithin(std::int64_t last, std::size_t pointLimit) {
    const std::int64_t limit =
        static_cast<std::int64_t>(std::min<std::size_t>(pointLimit, std::numeric_limits<int>::max()));
    return static_cast<int>(std::min<std::int64_t>(last, limit - 1));
}

}  // namespace

PointRange previousSweepTail(const ChannelSweep& sweep, std::size_t pointLimit) {
    PointRange r;
    if (sweep.pointCount >= sweep.previousPointCount - 10) return r;
    r.first = sweep.pointCount + 1;
    r.last = lastIndexWithin(std::int64_t{sweep.previousPointCount} - 1, pointLimit);
    return r;
}

PointRange currentSweepPoints(const ChannelSweep& sweep, std::size_t pointLimit) {
    PointRange r;
    r.first = 0;
    r.last = lastIndexWithin(std::int64_t{sweep.pointCount} - 2, pointLimit);
    return r;
}

}  // namespace monitor
