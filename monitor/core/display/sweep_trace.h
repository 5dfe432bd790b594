// The sweep of one channel: how a data block becomes points of the channel's trace. This is the
// drawing state machine of the waveform view without the drawing: the view calls
// `AddSweepBlock` for each new block and then draws the polyline the result names from the
// group's point buffer.
//
// A sweep covers S seconds from the plot's left edge to its right edge. A sample v maps to
//   y = row centre − trunc(K · ((v − o) / d − m)), clamped into the row,
// with d the unit divisor, m the middle of the display range, o the block mean under automatic
// centring (else 0), K = H / ((display max − display min) · rows). With G = sample rate · S
// samples per sweep and W the plot width:
//   - G < 2·W: one point per sample, x = left + p·W div G;
//   - otherwise each pixel column holds one pair of points, the first and the second extreme of
//     the samples falling into it, in the order in which they occurred (ties take the later
//     sample).
// After blocks per second · S blocks the sweep wraps: the cursor returns to the left edge and
// the previous sweep's points stay in the buffer beyond it until overwritten.
//
// Safety: nothing is ever stored at index kSweepPointCount or above, whatever the blocks bring
// (a block with more samples than its rate announces, a plot wider than 4000 pixels); a node's
// count is clamped to its area; no division happens with W, H, G or the blocks per sweep at 0
// or below: the block is then not drawn, but it is still counted, so the caller's read cursor
// and the sweep position move on. GUI thread only (the fields belong to the view).
#pragma once

#include <cstdint>
#include <span>

#include "monitor/core/display/sweep_geometry.h"
#include "monitor/core/link/block_ring.h"
#include "monitor/core/link/channel_group.h"

namespace monitor {

// What one channel row needs to place its samples.
struct DecimationParams {
    int left = 0;                      // plot left
    int width = 0;                     // W
    RowBand row;                       // the channel's row
    double scale = 0.0;                // K
    double middle = 0.0;               // m, in the channel's unit
    double offset = 0.0;               // o, in counts
    double divisor = 1.0;              // d, counts per unit
    std::int64_t samplesPerSweep = 0;  // G

    // False when W, the row height, G or K leave nothing that can be drawn.
    bool drawable() const;
};

// The parameters of `group` in row `r` of `rows` on `plot` with a sweep of `sweepSeconds`;
// `autoCentre` uses the group's block mean as the offset.
DecimationParams decimationParams(const ChannelGroup& group, const PixelRect& plot, int rows, int r,
                                  int sweepSeconds, bool autoCentre);

// y of sample v, clamped into the row (a non-finite result lands on the nearer edge, or the
// centre when it is not a number).
int sampleY(double v, const DecimationParams& p);

// Appends the points of `samples` to the sweep (rules above). `points` is the point buffer;
// no index at or beyond its size is written.
void DecimateSamples(std::span<const std::int32_t> samples, ChannelSweep& sweep, std::span<SweepPoint> points,
                     const DecimationParams& p);

// Blocks in one sweep: blocks per second · S, saturated to the int range; 0 or less when either
// is 0 or less.
std::int64_t blocksPerSweep(std::int32_t blocksPerSecond, int sweepSeconds);

struct SweepBlockResult {
    bool drawn = false;  // points were added: draw points first … last as one polyline
    int firstPoint = 0;
    int lastPoint = -1;
    bool wrapped = false;  // the sweep wrapped after this block
};

struct SweepContext {
    PixelRect plot;
    int rows = 1;
    int row = 0;
    int sweepSeconds = 30;
    bool autoCentre = false;
};

// One new block of a displayed group, in order:
//   1. block statistics (max, min, mean) of the node's samples, unless the group's sample rate
//      is 0 or the node holds no sample;
//   2. the samples are decimated into the point buffer (when drawable);
//   3. the polyline to draw runs from the point count before the block (less 2 when above 2,
//      joining the previous segment) through point count − 2 (the last point waits for the
//      next block);
//   4. blocks in this sweep += 1; at blocks per sweep the sweep wraps: previous point count :=
//      point count − 1, point count, samples and blocks in this sweep := 0;
//   5. newest block time := the node's time, fraction := offset / rate (0 without a rate).
// A point buffer smaller than kSweepPointCount is grown to it first.
SweepBlockResult AddSweepBlock(ChannelGroup& group, const BlockRingNode& node, const SweepContext& context);

// Restarts a sweep at the left edge (point count, blocks, previous point count and samples in
// this sweep := 0).
void ResetChannelSweep(ChannelSweep& sweep);

// The part of the previous sweep still standing ahead of the cursor after a wrap, drawn by a
// full repaint: points pointCount + 1 … previousPointCount − 1, only while pointCount <
// previousPointCount − 10. Empty (last < first) otherwise; indices stay inside `pointLimit`.
struct PointRange {
    int first = 0;
    int last = -1;
    bool empty() const { return last < first; }
};
PointRange previousSweepTail(const ChannelSweep& sweep, std::size_t pointLimit);
// The current sweep's points drawn by a full repaint: 0 … pointCount − 2.
PointRange currentSweepPoints(const ChannelSweep& sweep, std::size_t pointLimit);

}  // namespace monitor
