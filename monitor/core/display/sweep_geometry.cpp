/*
 * Maps channel rows to vertical pixel bands and sweep time to horizontal pixels. `axisTickRule`
 * chooses how many parts the sweep is cut into, `bandTickRule` fills in a rule where the axis has
 * none, and `tickX` and `tickXs` turn either rule into pixels. A rule fits only the sweep seconds
 * it was made for, so pass the same value to both steps. Pixel results computed in 64 bits are
 * clamped before they narrow to int.
 */
#include "monitor/core/display/sweep_geometry.h"

#include <algorithm>
#include <cmath>

namespace monitor {

namespace {

int clampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

PixelRect plotRectFromClient(const PixelRect& client, int averageCharWidth, int lineHeight) {
    return {kPlotLeftMarginChars * averageCharWidth, client.top, client.right,
            client.bottom - kPlotBottomLines * lineHeight};
}

PixelRect buttonColumnFromClient(const PixelRect& client, int averageCharWidth, int lineHeight) {
    return {client.left, client.top, kPlotLeftMarginChars * averageCharWidth,
            client.bottom - kPlotBottomLines * lineHeight};
}

RowBand rowBand(const PixelRect& plot, int rows, int r) {
    const std::int64_t n = std::max(rows, 1);
    const std::int64_t h = plot.height();
    RowBand band;
    // Each edge is computed from the full height rather than by adding up row heights, so rounding
    // does not accumulate and one row's bottom is the next row's top. A height of 100 in 3 rows
    // gives 0 to 33, 33 to 66 and 66 to 100.
    band.top = std::max<int>(plot.top, clampToInt(plot.top + h * r / n));
    band.bottom = std::min<int>(plot.bottom, clampToInt(plot.top + h * (r + 1) / n));
    band.centre = clampToInt(plot.top + h * (2 * std::int64_t{r} + 1) / (2 * n));
    return band;
}

int rowHeight(const PixelRect& plot, int rows) {
    return std::max(plot.height() / std::max(rows, 1), 1);
}

ButtonPlace channelButtonPlace(const PixelRect& buttonColumn, const PixelRect& plot, int rows, int k) {
    const int n = std::max(rows, 1);
    const int h = std::min(kMaxChannelButtonHeight, plot.height() / n);
    const double y = static_cast<double>(plot.height()) * (k + 0.5) / n - h / 2;
    return {buttonColumn.left, static_cast<int>(std::trunc(y)), buttonColumn.width(), h};
}

TickRule axisTickRule(int sweepSeconds, int plotWidth) {
    TickRule rule;
    if (sweepSeconds <= 0 || plotWidth <= 0) return rule;
    const std::int64_t s = sweepSeconds;
    // The factor is the number of seconds that cover about 120 pixels, so ticks end up roughly
    // that far apart.
    rule.factor = static_cast<int>(std::max<std::int64_t>(s * 120 / plotWidth, 1));
    rule.n = static_cast<int>(s / rule.factor);
    // `factor` and `n` stay filled in with a count of 0, which is what `bandTickRule` tests and
    // builds on. Requiring n of at least 3 also keeps every divisor below at 2 or more.
    if (rule.factor < 2 || rule.n < 3) return rule;
    int best = rule.n - 1;
    // For 30 s on 600 pixels the factor is 6 and n is 5. The candidates 4, 5 and 6 leave 2, 0 and
    // 0, so 6 wins the tie, with a tick every 5 s.
    for (int k : {rule.n, rule.n + 1}) {
        if (s % k <= s % best) best = k;  // a tie takes the larger value
    }
    rule.count = best;
    rule.step = static_cast<int>(s / best);
    return rule;
}

TickRule bandTickRule(int sweepSeconds, int plotWidth) {
    TickRule rule = axisTickRule(sweepSeconds, plotWidth);
    if (rule.count != 0 || sweepSeconds <= 0 || plotWidth <= 0) return rule;
    // On a plot under 120 pixels wide the factor can exceed the sweep and make n 0; a count of 1
    // then avoids dividing by zero and yields no ticks.
    rule.count = rule.n == 0 ? 1 : rule.n;
    rule.step = sweepSeconds / rule.count;
    return rule;
}

int tickX(const PixelRect& plot, int sweepSeconds, const TickRule& rule, int j) {
    if (sweepSeconds <= 0) return plot.left;
    // Multiplying before dividing rounds each tick once, so the error does not grow with j.
    return clampToInt(plot.left + std::int64_t{plot.width()} * j * rule.step / sweepSeconds);
}

std::vector<int> tickXs(const PixelRect& plot, int sweepSeconds, const TickRule& rule) {
    std::vector<int> xs;
    if (sweepSeconds <= 0 || plot.width() <= 0 || rule.count < 2) return xs;
    xs.reserve(static_cast<std::size_t>(rule.count - 1));
    for (int j = 1; j < rule.count; ++j) xs.push_back(tickX(plot, sweepSeconds, rule, j));
    return xs;
}

std::vector<bool> axisTickLabelsShown(const std::vector<int>& xs, const std::vector<int>& widths,
                                      int startRight, int endLeft, int gap) {
    std::vector<bool> shown(xs.size(), false);
    std::int64_t lastRight = startRight;
    // Stops at the shorter list; labels without a width stay hidden.
    for (std::size_t i = 0; i < xs.size() && i < widths.size(); ++i) {
        const std::int64_t left = xs[i];
        const std::int64_t right = left + widths[i];
        if (left >= lastRight + gap && right + gap <= endLeft) {
            shown[i] = true;
            lastRight = right;
        }
    }
    return shown;
}

BandSpan clearBand(const PixelRect& plot, int position, int blocksPerSweep, int blockCount) {
    BandSpan span;
    const std::int64_t w = plot.width();
    if (w <= 0 || blocksPerSweep <= 0) return span;
    // With left 0, width 600 and 30 blocks, position 3 clears from 62 to 105. At position 29 the
    // right end would be 625 and is capped at 601.
    span.x0 = clampToInt(plot.left + w * position / blocksPerSweep + (position != 0 ? 2 : 0));
    const std::int64_t x1 = plot.left + w * (std::int64_t{position} + blockCount + 1) / blocksPerSweep + 5;
    span.x1 = clampToInt(std::min<std::int64_t>(x1, std::int64_t{plot.right} + 1));
    return span;
}

}  // namespace monitor
