// Geometry of the waveform sweep view: the plot and button-column rectangles, the channel rows,
// the channel buttons' places, the time-axis ticks and the band cleared ahead of the sweep
// cursor. Pure functions of integers in window coordinates (pixels, y downwards); no state.
//
// All divisions are integer divisions truncated toward zero, done in 64 bits so that wide plots
// and long sweeps cannot overflow. Every function accepts degenerate input (zero or negative
// widths, heights, row counts, sweep seconds or block counts) and then answers "nothing to draw"
// instead of dividing by zero.
#pragma once

#include <cstdint>
#include <vector>

namespace monitor {

// Margin of the plot: 13 average character widths on the left for the channel buttons, two
// text lines at the bottom for the time axis.
inline constexpr int kPlotLeftMarginChars = 13;
inline constexpr int kPlotBottomLines = 2;
inline constexpr int kMaxChannelButtonHeight = 40;

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }   // W
    int height() const { return bottom - top; }  // H
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The plot: left = 13 average character widths, top = client top, right = client right, bottom
// = client bottom minus two text lines.
PixelRect plotRectFromClient(const PixelRect& client, int averageCharWidth, int lineHeight);
// The button column left of the plot: client left and top, right = the plot's left margin,
// bottom as the plot's.
PixelRect buttonColumnFromClient(const PixelRect& client, int averageCharWidth, int lineHeight);

// One channel row of the plot.
struct RowBand {
    int top = 0;
    int bottom = 0;
    int centre = 0;
    friend bool operator==(const RowBand&, const RowBand&) = default;
};

// Row r (0-based) of `rows`: top max(top, top + H·r div rows), bottom min(bottom, top +
// H·(r+1) div rows), centre top + H·(2r+1) div (2·rows). Fewer than one row counts as one.
RowBand rowBand(const PixelRect& plot, int rows, int r);
// Row height H div rows, at least 1 (fewer than one row counts as one).
int rowHeight(const PixelRect& plot, int rows);

// Place of the k-th channel button (0-based) of `rows`: height h = min(40, H div rows), top
// y = trunc(H·(k + 0.5) / rows − h div 2), across the whole button column.
struct ButtonPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ButtonPlace&, const ButtonPlace&) = default;
};
ButtonPlace channelButtonPlace(const PixelRect& buttonColumn, const PixelRect& plot, int rows, int k);

// The time-axis tick rule. f := S·120 div W, at least 1; n := S div f. Only when f ≥ 2 and
// n ≥ 3: k := the value among n − 1, n, n + 1 that leaves the smallest remainder S mod k (the
// larger one on a tie), step := S div k; ticks j = 1 … k − 1 at j·step seconds. Otherwise no
// ticks (k = 0). `factor` and `n` are reported for the band rule and for tests.
struct TickRule {
    int factor = 1;  // f
    int n = 0;       // S div f
    int count = 0;   // k: the sweep is cut into k parts; ticks at j = 1 … k − 1 (none when k < 2)
    int step = 0;    // seconds between ticks
    friend bool operator==(const TickRule&, const TickRule&) = default;
};
TickRule axisTickRule(int sweepSeconds, int plotWidth);
// The band's tick rule: as the axis's when f ≥ 2 and n ≥ 3; otherwise k := n (1 when n is 0),
// so that a plot wider than 60 pixels per second of sweep gets a grid line every second.
TickRule bandTickRule(int sweepSeconds, int plotWidth);

// x of tick j: left + W·j·step div S.
int tickX(const PixelRect& plot, int sweepSeconds, const TickRule& rule, int j);
// Every tick's x, j = 1 … k − 1 (empty for k < 2 or S ≤ 0 or W ≤ 0).
std::vector<int> tickXs(const PixelRect& plot, int sweepSeconds, const TickRule& rule);

// Which tick labels of the time axis are drawn, so that no two labels run together. Label i
// starts at xs[i] and is widths[i] pixels wide; it is drawn when it starts at least `gap` pixels
// right of the label drawn before it (the first one: of `startRight`, the right edge of the
// "0" label) and ends at least `gap` pixels left of `endLeft`, the left edge of the end label.
// A label that is left out does not count as the one before the next.
std::vector<bool> axisTickLabelsShown(const std::vector<int>& xs, const std::vector<int>& widths,
                                      int startRight, int endLeft, int gap);

// The band cleared ahead of the sweep cursor before block `position` (0-based within the sweep)
// of `blocksPerSweep` B is drawn: x0 = left + W·a div B, plus 2 when a is not 0; x1 = left +
// W·(a + c + 1) div B + 5, but no further right than right + 1. Covers the block about to be
// drawn and the next one. Empty (x1 < x0) when W ≤ 0 or B ≤ 0.
struct BandSpan {
    int x0 = 0;
    int x1 = -1;
    bool empty() const { return x1 < x0; }
    friend bool operator==(const BandSpan&, const BandSpan&) = default;
};
BandSpan clearBand(const PixelRect& plot, int position, int blocksPerSweep, int blockCount = 1);

}  // namespace monitor
