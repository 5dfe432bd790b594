// Counts the pixels of the sweep's trace colour inside a plot, per row, in a grabbed image of
// the monitor's view: how the view tests see which rows a waveform was drawn in, or whether a
// trace runs along a row's edge.
#pragma once

#include <QImage>
#include <cstddef>
#include <vector>

#include "monitor/core/display/sweep_geometry.h"
#include "monitor/ui/sweep_colours.h"

namespace testsupport {

inline std::vector<int> tracePixelsPerRow(const QImage& image, const monitor::PixelRect& plot, int rows) {
    std::vector<int> counts(static_cast<std::size_t>(rows), 0);
    const QRgb trace = sweepColours().trace.rgb();
    for (int r = 0; r < rows; ++r) {
        const monitor::RowBand band = monitor::rowBand(plot, rows, r);
        for (int y = band.top; y < band.bottom && y < image.height(); ++y) {
            for (int x = plot.left; x < plot.right && x < image.width(); ++x) {
                if (image.pixel(x, y) == trace) ++counts[static_cast<std::size_t>(r)];
            }
        }
    }
    return counts;
}

// Trace pixels on line `y` of the plot: a trace clamped to its row's edge lies on that line.
inline int tracePixelsOnLine(const QImage& image, const monitor::PixelRect& plot, int y) {
    const QRgb trace = sweepColours().trace.rgb();
    int count = 0;
    for (int x = plot.left; x < plot.right; ++x) count += image.pixel(x, y) == trace;
    return count;
}

}  // namespace testsupport
