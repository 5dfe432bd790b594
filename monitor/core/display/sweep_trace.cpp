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

DecimationParams decimationParams(const ChannelDisplay& channel, std::int32_t sampleRate, const SweepRow& row,
                                  const PixelRect& plot, int rows, int r, int sweepSeconds, bool autoCentre) {
    DecimationParams p;
    const int n = std::max(rows, 1);
    p.left = plot.left;
    p.width = plot.width();
    p.row = rowBand(plot, n, r);
    p.divisor = unitDivisor(channel.unitKind, channel.factor);
    const double max = channel.displayMax;
    const double min = channel.displayMin;
    p.middle = (max + min) * 0.5;
    p.offset = autoCentre ? row.blockMean : 0.0;
    p.scale = static_cast<double>(plot.height()) / ((max - min) * n);
    const std::int64_t rate = sampleRate;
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

std::vector<BlockRun> bandsAhead(std::int32_t blocksInSweep, std::int64_t blocks, std::uint64_t taking) {
    std::vector<BlockRun> runs;
    if (blocks <= 0) return runs;
    blocks = std::min<std::int64_t>(blocks, std::numeric_limits<int>::max());
    std::int64_t b = std::clamp<std::int64_t>(blocksInSweep, 0, blocks - 1);
    std::int64_t left =
        static_cast<std::int64_t>(std::min<std::uint64_t>(taking, static_cast<std::uint64_t>(blocks)));
    while (left > 0) {
        const std::int64_t run = std::min(left, blocks - b);
        runs.push_back({static_cast<int>(b), static_cast<int>(run)});
        left -= run;
        b = (b + run) % blocks;
    }
    return runs;
}

void ResetChannelSweep(ChannelSweep& sweep) {
    sweep.pointCount = 0;
    sweep.blocksInSweep = 0;
    sweep.previousPointCount = 0;
    sweep.samplesInSweep = 0;
    sweep.placed = false;
    sweep.startMicros = 0;
    sweep.cursorMicros = 0;
}

namespace {

// The cursor is back at the left edge; the previous sweep's points stay in the buffer.
void wrapSweep(ChannelSweep& s) {
    s.previousPointCount = s.pointCount - 1;
    s.pointCount = 0;
    s.samplesInSweep = 0;
    s.blocksInSweep = 0;
}

void markGap(std::span<SweepPoint> points, std::int64_t from, std::int64_t to) {
    const std::int64_t end = std::min<std::int64_t>(to, static_cast<std::int64_t>(points.size()));
    for (std::int64_t i = std::max<std::int64_t>(from, 0); i < end; ++i) {
        points[static_cast<std::size_t>(i)] = kGapPoint;
    }
}

// Moves the cursor forward to sample `q` of the sweep as if the samples before it had come
// without drawing anything: the points in between become gap points. Returns the index of the
// first point the next sample writes. With pairs of extremes the column in progress keeps what
// it has collected; the column of sample q is the one the pair rule gives at q.
std::int64_t moveSweepTo(ChannelSweep& s, std::span<SweepPoint> points, std::int64_t q,
                         const DecimationParams& p) {
    const std::int64_t cap = static_cast<std::int64_t>(points.size());
    const std::int64_t g = p.samplesPerSweep;
    const std::int64_t w = p.width;
    q = std::clamp<std::int64_t>(q, 0, g);
    const std::int64_t from = std::clamp<std::int64_t>(s.pointCount, 0, cap);
    s.samplesInSweep =
        static_cast<std::int32_t>(std::min<std::int64_t>(q, std::numeric_limits<std::int32_t>::max()));
    if (g < 2 * w) {
        const std::int64_t to = std::max(from, std::min(q, cap));
        markGap(points, from, to);
        s.pointCount = static_cast<std::int32_t>(to);
        return to;
    }
    if (q == 0) return s.pointCount;  // a fresh sweep starts its first column itself
    // The pair in progress before sample q is p − 1, p for the smallest odd p with
    // (p·G div 2) div W > q, that is p·G ≥ 2·(q + 1)·W.
    std::int64_t to = (2 * (q + 1) * w + g - 1) / g;
    if (to % 2 == 0) ++to;
    to = std::max(from, std::min(to, cap - 1));
    if (to == from) return std::max<std::int64_t>(to - 1, 0);
    // The old column in progress (from − 1, from) keeps its points; a sweep that had none gets
    // gap points from its start.
    markGap(points, from == 0 ? 0 : from + 1, to - 1);
    s.pointCount = static_cast<std::int32_t>(to);
    return to - 1;
}

// The last point of the sweep written so far: the last sample's with one point per sample, the
// second of the column in progress with pairs; -1 when there is none.
std::int64_t lastWrittenPoint(const ChannelSweep& s, std::span<const SweepPoint> points,
                              const DecimationParams& p) {
    const std::int64_t cap = static_cast<std::int64_t>(points.size());
    const std::int64_t count = std::clamp<std::int64_t>(s.pointCount, 0, cap);
    if (count == 0) return -1;
    return p.samplesPerSweep < 2 * std::int64_t{p.width} ? count - 1 : std::min(count, cap - 1);
}

int toInt(std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

SweepBlockResult AddSweepBlock(const ChannelDisplay& channel, std::int32_t sampleRate, SweepRow& row,
                               const BlockRingNode& node, const SweepContext& context) {
    SweepBlockResult result;
    if (row.pointBuffer.size() < kSweepPointCount) row.pointBuffer.resize(kSweepPointCount);
    const std::size_t count =
        static_cast<std::size_t>(std::clamp<int>(node.count, 0, static_cast<int>(node.area.size())));
    const std::span<const std::int32_t> samples(node.area.data(), count);

    if (sampleRate > 0) {
        BlockStatistics stats;
        if (ComputeBlockStatistics(samples, stats)) {
            row.blockMax = stats.max;
            row.blockMin = stats.min;
            row.blockMean = stats.mean;
        }
    }

    ChannelSweep& s = row.sweep;
    const std::int64_t blocks = blocksPerSweep(channel.blocksPerSecond, context.sweepSeconds);
    if (blocks > 0) {
        const DecimationParams params =
            decimationParams(channel, sampleRate, row, context.plot, context.rows, context.row,
                             context.sweepSeconds, context.autoCentre);
        const bool drawable = params.drawable() && !samples.empty();
        const std::int64_t sweepMicros = std::int64_t{context.sweepSeconds} * kMicrosPerSecond;
        const BlockSpan span = blockSpan(node, count);
        int first = s.pointCount;
        if (first > 2) first -= 2;

        if (span.valid) {
            const SweepPlacement at = placeBlock(s, context.anchor, span, sweepMicros);
            if (context.anchor != nullptr && !context.anchor->set) *context.anchor = {true, span.start};
            const std::int64_t stood = s.blocksInSweep;
            const std::int64_t place = blockPosition(at.position, blocks, sweepMicros);
            if (at.place == BlockPlace::NewSweep) {
                const bool beyondNext = at.sweepStart > s.startMicros + sweepMicros;
                if (beyondNext && (s.pointCount > 0 || s.cursorMicros > 0 || s.previousPointCount > 0)) {
                    // More than a sweep later: nothing the row shows is of the last sweep any
                    // more.
                    result.clear[result.clearRuns++] = {0, toInt(blocks)};
                    wrapSweep(s);
                    s.previousPointCount = 0;
                    result.wrapped = true;
                } else if (s.pointCount > 0 || s.cursorMicros > 0) {
                    result.clear[result.clearRuns++] = {toInt(stood), toInt(blocks - stood)};
                    // The old sweep ends with its last sample: the points not drawn yet are handed
                    // out (the new sweep may write over them) and stay in its tail.
                    const std::int64_t lastWritten =
                        drawable ? lastWrittenPoint(s, row.pointBuffer, params) : -1;
                    for (std::int64_t i = std::max<std::int64_t>(s.pointCount - 2, 0); i <= lastWritten;
                         ++i) {
                        const SweepPoint& point = row.pointBuffer[static_cast<std::size_t>(i)];
                        if (!isGapPoint(point) &&
                            result.oldSweepEndPoints < static_cast<int>(result.oldSweepEnd.size())) {
                            result.oldSweepEnd[static_cast<std::size_t>(result.oldSweepEndPoints++)] = point;
                        }
                    }
                    wrapSweep(s);
                    if (lastWritten >= 0) s.previousPointCount = static_cast<std::int32_t>(lastWritten + 1);
                    result.wrapped = true;
                }
                s.pointCount = 0;
                s.samplesInSweep = 0;
            }
            if (at.place != BlockPlace::Continue) {
                const std::int64_t from = at.place == BlockPlace::NewSweep ? 0 : stood;
                result.clear[result.clearRuns++] = {toInt(from), toInt(place - from + 1)};
                std::int64_t start = 0;
                if (drawable) {
                    const std::int64_t rate = params.samplesPerSweep / context.sweepSeconds;
                    start = moveSweepTo(s, row.pointBuffer, samplePosition(at.position, rate), params);
                }
                if (at.place == BlockPlace::NewSweep) first = toInt(start);
            }
            s.placed = true;
            s.startMicros = at.sweepStart;
            s.cursorMicros = at.position;
        }

        if (drawable) {
            DecimateSamples(samples, s, row.pointBuffer, params);
            result.firstPoint = first;
            result.lastPoint = std::min<int>(s.pointCount - 2, static_cast<int>(row.pointBuffer.size()) - 1);
            result.drawn = result.lastPoint >= result.firstPoint;
        }

        if (span.valid) {
            s.cursorMicros += span.end - span.start;
            if (s.cursorMicros >= sweepMicros - span.tolerance) {
                wrapSweep(s);
                s.startMicros += sweepMicros;
                s.cursorMicros = 0;
                result.wrapped = true;
            } else {
                s.blocksInSweep =
                    static_cast<std::int32_t>(blockPosition(s.cursorMicros, blocks, sweepMicros));
            }
        } else if (++s.blocksInSweep >= blocks) {
            wrapSweep(s);
            result.wrapped = true;
        }
    }

    row.newestTime = node.time;
    row.newestFraction =
        node.rate > 0 ? static_cast<float>(node.offset) / static_cast<float>(node.rate) : 0.0f;
    return result;
}

namespace {

// x of a time `position` into a sweep of `sweepMicros` on `plot`.
std::int64_t xAt(const PixelRect& plot, std::int64_t position, std::int64_t sweepMicros) {
    return plot.left +
           std::int64_t{plot.width()} * std::clamp<std::int64_t>(position, 0, sweepMicros) / sweepMicros;
}

// Points `first` … `last` (held to the buffer) that lie at or left of `x` become gap points; the
// run stops at the first point right of it (points lie left to right).
void dropPointsUpTo(std::span<SweepPoint> points, std::int64_t first, std::int64_t last, std::int64_t x) {
    last = std::min<std::int64_t>(last, static_cast<std::int64_t>(points.size()) - 1);
    for (std::int64_t i = std::max<std::int64_t>(first, 0); i <= last; ++i) {
        SweepPoint& p = points[static_cast<std::size_t>(i)];
        if (!isGapPoint(p) && p.x > x) break;
        p = kGapPoint;
    }
}

}  // namespace

SweepCatchUp CatchUpSweep(SweepRow& row, std::int64_t now, std::int64_t blocks, const PixelRect& plot,
                          int sweepSeconds) {
    SweepCatchUp result;
    ChannelSweep& s = row.sweep;
    if (!s.placed || blocks <= 0 || sweepSeconds <= 0) return result;
    const std::int64_t sweepMicros = std::int64_t{sweepSeconds} * kMicrosPerSecond;
    const std::int64_t lag = now - (s.startMicros + s.cursorMicros);
    if (lag <= 0) return result;
    if (lag >= sweepMicros) {
        result.clear[result.clearRuns++] = {0, toInt(blocks)};
        ResetChannelSweep(s);
        return result;
    }
    const std::int64_t from = blockPosition(s.cursorMicros, blocks, sweepMicros);
    const std::int64_t reach = now - s.startMicros;  // `now` measured in the row's sweep
    std::span<SweepPoint> points(row.pointBuffer);
    // The previous sweep's points ahead of the cursor: pointCount + 1 on.
    const std::int64_t tailFirst = std::int64_t{s.pointCount} + 1;
    const std::int64_t tailLast = std::int64_t{s.previousPointCount} - 1;
    if (reach < sweepMicros) {
        const std::int64_t to = blockPosition(reach, blocks, sweepMicros);
        result.clear[result.clearRuns++] = {toInt(from), toInt(to - from + 1)};
        dropPointsUpTo(points, tailFirst, tailLast, xAt(plot, reach, sweepMicros));
        return result;
    }
    // `now` is in the next sweep: the rest of this sweep, and its own start up to `now`'s place.
    result.clear[result.clearRuns++] = {toInt(from), toInt(blocks - from)};
    const std::int64_t to = blockPosition(reach - sweepMicros, blocks, sweepMicros);
    result.clear[result.clearRuns++] = {0, toInt(to + 1)};
    s.previousPointCount = 0;
    dropPointsUpTo(points, 0, std::int64_t{s.pointCount} - 1, xAt(plot, reach - sweepMicros, sweepMicros));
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

PointRange nextPointRun(std::span<const SweepPoint> points, int first, int last) {
    PointRange r;
    last = lastIndexWithin(last, points.size());
    int i = std::max(first, 0);
    while (i <= last && isGapPoint(points[static_cast<std::size_t>(i)])) ++i;
    if (i > last) return r;
    r.first = i;
    while (i + 1 <= last && !isGapPoint(points[static_cast<std::size_t>(i + 1)])) ++i;
    r.last = i;
    return r;
}

}  // namespace monitor
