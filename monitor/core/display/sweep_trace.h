// The sweep of one channel: how a data block becomes points of the channel's trace. This is the
// drawing state machine of the waveform view without the drawing: the view calls
// `AddSweepBlock` for each new block of a channel and then draws the polyline the result names
// from the point buffer of its row of that channel.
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
// A block is drawn at the place its time gives (sweep_placement.h), measured from the anchor that
// all channels share: blocks that follow each other run on from the cursor; after lost blocks
// the trace leaves the lost time empty (the skipped points are gap points, which no line
// crosses) and goes on where the next block's time says; a block elsewhere in time starts a new
// sweep for its channel. When the cursor reaches the sweep's end (after blocks per second · S
// blocks of continuous data) the sweep wraps: the cursor returns to the left edge and the
// previous sweep's points stay in the buffer beyond it until overwritten. A node without a rate
// has no time: it runs on from the cursor, and the sweep wraps after blocks per second · S blocks.
//
// Safety: nothing is ever stored at index kSweepPointCount or above, whatever the blocks bring
// (a block with more samples than its rate announces, a plot wider than 4000 pixels); a node's
// count is clamped to its area; no division happens with W, H, G or the blocks per sweep at 0
// or below: the block is then not drawn, but it is still counted, so the caller's read cursor
// and the sweep position move on. GUI thread only (the rows belong to the view).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "monitor/core/config/channel_display.h"
#include "monitor/core/display/sweep_geometry.h"
#include "monitor/core/display/sweep_placement.h"
#include "monitor/core/display/sweep_row.h"
#include "monitor/core/link/block_ring.h"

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

// The parameters of `channel` at `sampleRate` samples per second in row `r` of `rows` on `plot`
// with a sweep of `sweepSeconds`; `autoCentre` uses the block mean of the channel's row `row` as
// the offset.
DecimationParams decimationParams(const ChannelDisplay& channel, std::int32_t sampleRate, const SweepRow& row,
                                  const PixelRect& plot, int rows, int r, int sweepSeconds, bool autoCentre);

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

// Consecutive block places of a sweep, first … first + count − 1.
struct BlockRun {
    int first = 0;
    int count = 0;
    friend bool operator==(const BlockRun&, const BlockRun&) = default;
};

// The bands to clear ahead of a sweep standing at block place `blocksInSweep` (held to 0 …
// blocks − 1) when `taking` new blocks come, in a sweep of `blocks` blocks. The bands of
// consecutive blocks overlap, so each run up to the sweep's end is one band, and the rest goes
// on from the left edge; a tick of a whole sweep or more clears every band. None when `blocks`
// is 0 or less.
std::vector<BlockRun> bandsAhead(std::int32_t blocksInSweep, std::int64_t blocks, std::uint64_t taking);

struct SweepBlockResult {
    // Points were added: draw points first … last as polylines broken at gap points.
    bool drawn = false;
    int firstPoint = 0;
    int lastPoint = -1;
    bool wrapped = false;  // the sweep wrapped (before the block, when it started a new one, or after it)
    // Bands to clear before the points are drawn when the block did not run on from the cursor:
    // the time it skipped (the rest of the old sweep when it started a new one) up to and with
    // itself. `clearRuns` of them are in use.
    std::array<BlockRun, 2> clear{};
    int clearRuns = 0;
    // When the block started a new sweep: the old sweep's points not drawn yet (up to and with
    // its last sample), `oldSweepEndPoints` of them, to be drawn as one polyline.
    std::array<SweepPoint, 3> oldSweepEnd{};
    int oldSweepEndPoints = 0;
};

struct SweepContext {
    PixelRect plot;
    int rows = 1;
    int row = 0;
    int sweepSeconds = 30;
    bool autoCentre = false;
    // The time every channel's sweep is measured from, shared by the view's channels; set by the
    // first block placed. Without one, a channel measures from its own first block.
    SweepAnchor* anchor = nullptr;
};

// One new block of a displayed channel, into its row, in order (`sampleRate`: the channel's
// newest stored block's, as the link set it):
//   1. block statistics (max, min, mean) of the node's samples, unless the sample rate is 0 or
//      the node holds no sample;
//   2. the block is placed by its time: after a gap the points up to its place become gap
//      points; when it starts a new sweep, the old one wraps first unless nothing was drawn in
//      it (as in 5, but its previous point count reaches its last sample, whose points are
//      handed out to be drawn), and the points before its place are gap points; when that new
//      sweep lies beyond the one right after the old (a loss of more than a sweep), all the old
//      sweep shows is out of date: the whole row is cleared and nothing of it stays;
//   3. the samples are decimated into the point buffer (when drawable);
//   4. the polylines to draw run from the point count before the block (less 2 when above 2,
//      joining the previous segment; in a new sweep, the block's first point) through point
//      count − 2 (the last point waits for the next block);
//   5. the cursor moves to the block's end, and blocks in this sweep := the block place it
//      stands in; when it reaches the sweep's end the sweep wraps: previous point count :=
//      point count − 1, point count, samples and blocks in this sweep := 0;
//   6. newest block time := the node's time, fraction := offset / rate (0 without a rate).
// A point buffer smaller than kSweepPointCount is grown to it first. With no blocks per sweep
// (no blocks per second or sweep seconds) the block changes nothing but 1 and 6.
SweepBlockResult AddSweepBlock(const ChannelDisplay& channel, std::int32_t sampleRate, SweepRow& row,
                               const BlockRingNode& node, const SweepContext& context);

// Restarts a sweep at the left edge (point count, blocks, previous point count and samples in
// this sweep := 0; nothing placed). The caller restarts the anchor the channels share with them.
void ResetChannelSweep(ChannelSweep& sweep);

// A row behind the others. Every row shows the same moment at the same place, and the sweep time
// is the newest moment any row's cursor has reached (SweepRows::sweepTime). A row whose channel
// sends nothing, or lags, must not go on showing what it drew a sweep ago as if it were live:
// every column of it shows data of the last S seconds up to the sweep time, or nothing.
struct SweepCatchUp {
    std::array<BlockRun, 2> clear{};  // block places to clear, `clearRuns` of them in use
    int clearRuns = 0;
};

// Catches `row` up to the sweep time `now` (microseconds since 1970), in sweeps of `blocks`
// blocks of `sweepSeconds` drawn on `plot`: the places from its cursor up to `now`'s are to be
// cleared, and its points drawn there before (of the previous sweep, or of the one before when
// `now` is in the next sweep) are dropped, so that no repaint brings them back. A row a whole
// sweep or more behind is cleared whole and starts afresh (`ResetChannelSweep`; its channel's
// next block is measured from the shared anchor). Nothing for a row that has placed no block, is
// not behind, or has no blocks per sweep.
SweepCatchUp CatchUpSweep(SweepRow& row, std::int64_t now, std::int64_t blocks, const PixelRect& plot,
                          int sweepSeconds);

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

// The point that stands for lost time: no line is drawn to or from it.
inline constexpr SweepPoint kGapPoint{std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::min()};
inline bool isGapPoint(const SweepPoint& p) {
    return p.y == kGapPoint.y;
}
// The first run of points without a gap point among `first` … `last` (held to the buffer):
// one polyline to draw. Empty when there is none; the next run starts after its `last`.
PointRange nextPointRun(std::span<const SweepPoint> points, int first, int last);

}  // namespace monitor
