// The view's traces after blocks of one channel were lost (bad checksums, a drop): three channels
// drawn tick by tick beside a view fed the same blocks without the loss. The lossy channel's row
// shows nothing in the columns of the lost time and is the same as the whole one everywhere else,
// so every moment is drawn at the same place in every row.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <vector>

#include "monitor/core/display/sweep_geometry.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/session_adapter.h"
#include "monitor/ui/sweep_colours.h"
#include "scripted_session.h"
#include "support/qt_app.h"
#include "support/trace_pixels.h"

namespace {

// A view on three channels at 100 samples per second in blocks of 0.2 s, the display on.
struct Fed {
    CPlenvarView view;
    SessionAdapter session{view, &view};
    testsupport::ScriptedSession doc{session, 100, 5};

    explicit Fed(int sweepSeconds) {
        view.resize(1091, 348);
        session.OnInitialUpdate();
        view.setSweepSeconds(sweepSeconds);
        view.OnWaveformDisplay();
    }
};

constexpr double kBlockSeconds = 0.2;

// Whether column x of row r holds a trace pixel.
bool traced(const QImage& image, const monitor::PixelRect& plot, int r, int x) {
    const monitor::RowBand band = monitor::rowBand(plot, 3, r);
    const QRgb trace = sweepColours().trace.rgb();
    for (int y = band.top; y < band.bottom; ++y) {
        if (image.pixel(x, y) == trace) return true;
    }
    return false;
}

bool sameColumn(const QImage& a, const QImage& b, const monitor::PixelRect& plot, int r, int x) {
    const monitor::RowBand band = monitor::rowBand(plot, 3, r);
    for (int y = band.top; y < band.bottom; ++y) {
        if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
    return true;
}

TEST(TracesAfterLostBlocks, TheLostTimeIsAGapAndEveryOtherMomentIsWhereTheWholeTracesHaveIt) {
    testsupport::QtAppGuard app;
    struct Case {
        const char* what;
        int sweepSeconds;
        int blocks;    // per channel, one a tick
        int lostFrom;  // channel 1 loses blocks lostFrom … lostFrom + lost − 1
        int lost;
    } cases[] = {
        {"mid-sweep, pairs of extremes", 30, 60, 20, 10},
        {"across the sweep's end, a point per sample", 5, 40, 20, 10},
        {"longer than a sweep", 5, 52, 10, 35},
        {"at the start", 5, 20, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fed whole(c.sweepSeconds);
        Fed lossy(c.sweepSeconds);
        for (int b = 0; b < c.blocks; ++b) {
            for (std::size_t g = 0; g < 3; ++g) {
                whole.doc.pushBlock(g, 700);
                if (g == 1 && b >= c.lostFrom && b < c.lostFrom + c.lost) {
                    lossy.doc.loseBlock(g);
                } else {
                    lossy.doc.pushBlock(g, 700);
                }
            }
            whole.session.PumpNewData();
            lossy.session.PumpNewData();
        }
        const monitor::PixelRect plot = lossy.view.plotRect();
        ASSERT_EQ(plot, whole.view.plotRect());
        const QImage a = whole.view.canvas();
        const QImage b = lossy.view.canvas();

        // The time each column shows: behind the cursor the current sweep, ahead of it the one
        // before. Columns near the edges of the lost time and near the cursor are left out (the
        // joins of the segments there differ by a pixel or two).
        const double s = c.sweepSeconds;
        const double now = c.blocks * kBlockSeconds;
        const double sweepStart = static_cast<int>(now / s) * s;
        const double lostStart = c.lostFrom * kBlockSeconds;
        const double lostEnd = (c.lostFrom + c.lost) * kBlockSeconds;
        const double secondsPerPixel = s / plot.width();
        const double margin = 4 * secondsPerPixel;
        int gapColumns = 0;
        int sameColumns = 0;
        for (int x = plot.left; x < plot.right; ++x) {
            const double into = (x - plot.left) * secondsPerPixel;
            const double shown = into < now - sweepStart ? sweepStart + into : sweepStart - s + into;
            const bool nearCursor = std::abs(into - (now - sweepStart)) < margin + 5 * secondsPerPixel;
            // The other rows lost nothing: they are the same everywhere.
            for (int r : {0, 2}) ASSERT_TRUE(sameColumn(a, b, plot, r, x)) << "row " << r << ", x " << x;
            if (nearCursor || shown < 0) continue;
            if (shown > lostStart + margin && shown < lostEnd - margin) {
                EXPECT_FALSE(traced(b, plot, 1, x)) << "lost time drawn at x " << x;
                ++gapColumns;
            } else if (shown < lostStart - margin || shown > lostEnd + margin) {
                EXPECT_TRUE(sameColumn(a, b, plot, 1, x)) << "x " << x << " shows " << shown << " s";
                ++sameColumns;
            }
        }
        EXPECT_GT(gapColumns, 0);
        EXPECT_GT(sameColumns, 0);
    }
}

// Mid-sweep: the rows' cursors stand at the same column, and a full repaint from the point
// buffers draws what the ticks drew, gap included.
TEST(TracesAfterLostBlocks, TheCursorsAgreeAndAFullRepaintKeepsTheGap) {
    testsupport::QtAppGuard app;
    Fed fed(30);
    for (int b = 0; b < 60; ++b) {
        for (std::size_t g = 0; g < 3; ++g) {
            if (g == 1 && b >= 20 && b < 35) {
                fed.doc.loseBlock(g);
            } else {
                fed.doc.pushBlock(g, 700);
            }
        }
        fed.session.PumpNewData();
    }
    const monitor::PixelRect plot = fed.view.plotRect();
    const QImage live = fed.view.canvas();
    std::vector<int> last(3, -1);
    for (int r = 0; r < 3; ++r) {
        for (int x = plot.left; x < plot.right; ++x) {
            if (traced(live, plot, r, x)) last[static_cast<std::size_t>(r)] = x;
        }
    }
    // 12 s of a 30 s sweep.
    const auto xAt = [&plot](double seconds) {
        return plot.left + static_cast<int>(seconds * plot.width() / 30);
    };
    EXPECT_NEAR(last[0], xAt(12), 2);
    EXPECT_EQ(last[1], last[0]);
    EXPECT_EQ(last[2], last[0]);

    QImage rebuilt(live.size(), QImage::Format_RGB32);
    rebuilt.fill(Qt::white);
    {
        QPainter painter(&rebuilt);
        fed.view.OnDraw(painter, {0, 0, fed.view.width(), fed.view.height()}, false);
    }
    EXPECT_EQ(testsupport::tracePixelsPerRow(rebuilt, plot, 3),
              testsupport::tracePixelsPerRow(live, plot, 3));
    // The lost 4 s to 7 s hold no trace in either.
    const QImage* images[] = {&live, &rebuilt};
    for (const QImage* image : images) {
        for (int x = xAt(4) + 4; x < xAt(7) - 4; ++x) EXPECT_FALSE(traced(*image, plot, 1, x)) << x;
    }
}

// When the display starts, the channels' first blocks are seldom of one instant (the link thread
// stores them one after another; here channel 0's first one was lost): the sweeps start at the
// earliest, so the others' first blocks are drawn at the left edge and not at the far right as
// the end of the sweep before.
TEST(TracesAfterLostBlocks, TheSweepsStartAtTheEarliestFirstBlock) {
    testsupport::QtAppGuard app;
    Fed fed(30);
    fed.doc.loseBlock(0);
    for (int b = 0; b < 10; ++b) {
        for (std::size_t g = 0; g < 3; ++g) fed.doc.pushBlock(g, 700);
    }
    for (std::size_t g = 1; g < 3; ++g) fed.doc.pushBlock(g, 700);
    fed.session.PumpNewData();
    const monitor::PixelRect plot = fed.view.plotRect();
    const QImage canvas = fed.view.canvas();
    std::vector<int> first(3, -1);
    std::vector<int> last(3, -1);
    for (int r = 0; r < 3; ++r) {
        for (int x = plot.left; x < plot.right; ++x) {
            if (!traced(canvas, plot, r, x)) continue;
            if (first[static_cast<std::size_t>(r)] < 0) first[static_cast<std::size_t>(r)] = x;
            last[static_cast<std::size_t>(r)] = x;
        }
    }
    // 2.2 s of a 30 s sweep in every row; channel 0 from 0.2 s on.
    const int blockWidth = plot.width() / 150;
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(last[static_cast<std::size_t>(r)], plot.left + 11 * blockWidth, 3) << "row " << r;
    }
    EXPECT_NEAR(first[0], plot.left + blockWidth, 2);
    EXPECT_LE(first[1], plot.left + 1);
    EXPECT_LE(first[2], plot.left + 1);
}

}  // namespace

namespace {

// Columns x of `row` in [from, to) seconds into the sweep (a few pixels in from each end) that
// hold a trace pixel.
int tracedColumns(const QImage& image, const monitor::PixelRect& plot, int row, double from, double to,
                  int sweepSeconds) {
    const auto xAt = [&](double seconds) {
        return plot.left + static_cast<int>(seconds * plot.width() / sweepSeconds);
    };
    int count = 0;
    for (int x = xAt(from) + 4; x < xAt(to) - 4; ++x) count += traced(image, plot, row, x) ? 1 : 0;
    return count;
}

}  // namespace

// One channel stops while the two others go on: the stopped row is cleared as the others' time
// passes its cursor, so none of its columns shows data older than a sweep as if it were live;
// after a whole sweep it is empty. When the channel comes back its blocks land at their time.
TEST(TracesAfterLostBlocks, ARowWhoseChannelStopsIsClearedAsTheSweepTimeMovesOn) {
    testsupport::QtAppGuard app;
    constexpr int kSweep = 30;
    Fed fed(kSweep);
    const auto tick = [&](bool stoppedSends) {
        for (std::size_t g = 0; g < 3; ++g) {
            if (g == 2 && !stoppedSends) {
                fed.doc.loseBlock(g);
            } else {
                fed.doc.pushBlock(g, 700);
            }
        }
        fed.session.PumpNewData();
    };
    // 40 s of all three: a whole sweep, and 10 s of the next. Row 2 shows 30 s to 40 s on the left
    // and, ahead of its cursor, the sweep before (10 s to 30 s).
    for (int b = 0; b < 200; ++b) tick(true);
    const monitor::PixelRect plot = fed.view.plotRect();
    ASSERT_GT(tracedColumns(fed.view.canvas(), plot, 2, 12, 28, kSweep), 100);

    // Channel 2 stops; 15 s later (at 55 s: 25 s into the sweep) the others' cursor has passed
    // its cursor by 15 s. Its columns from 10 s to 25 s held 10 s to 25 s, older than a sweep:
    // empty now. The rest is of the last 30 s and stays: 25 s to 30 s, and 0 s to 10 s.
    for (int b = 0; b < 75; ++b) tick(false);
    QImage canvas = fed.view.canvas();
    EXPECT_EQ(tracedColumns(canvas, plot, 2, 10, 25, kSweep), 0);
    EXPECT_GT(tracedColumns(canvas, plot, 2, 26, 30, kSweep), 20);
    EXPECT_GT(tracedColumns(canvas, plot, 2, 0, 10, kSweep), 100);
    for (int r : {0, 1}) EXPECT_GT(tracedColumns(canvas, plot, r, 0, 25, kSweep), 400) << r;

    // A whole sweep after it stopped, nothing of row 2 is left, on the canvas or in a repaint.
    for (int b = 0; b < 75; ++b) tick(false);
    canvas = fed.view.canvas();
    EXPECT_EQ(tracedColumns(canvas, plot, 2, 0, kSweep, kSweep), 0);
    QImage rebuilt(canvas.size(), QImage::Format_RGB32);
    rebuilt.fill(Qt::white);
    {
        QPainter painter(&rebuilt);
        fed.view.OnDraw(painter, {0, 0, fed.view.width(), fed.view.height()}, false);
    }
    EXPECT_EQ(tracedColumns(rebuilt, plot, 2, 0, kSweep, kSweep), 0);

    // Back after 30 s: its blocks are drawn where the others' of the same time are (from 10 s on).
    for (int b = 0; b < 10; ++b) tick(true);
    canvas = fed.view.canvas();
    EXPECT_GT(tracedColumns(canvas, plot, 2, 10, 12, kSweep), 20);
    EXPECT_EQ(tracedColumns(canvas, plot, 2, 0, 9.5, kSweep), 0);
    EXPECT_EQ(tracedColumns(canvas, plot, 2, 12.5, kSweep, kSweep), 0);
}

// Every channel stalls for 40 s (longer than the 30 s sweep) and comes back: no row keeps a trace
// from before the stall ahead of its cursor; each shows only what came since.
TEST(TracesAfterLostBlocks, AfterAStallLongerThanASweepNoRowShowsWhatCameBefore) {
    testsupport::QtAppGuard app;
    constexpr int kSweep = 30;
    Fed fed(kSweep);
    for (int b = 0; b < 100; ++b) {  // 20 s
        for (std::size_t g = 0; g < 3; ++g) fed.doc.pushBlock(g, 700);
        fed.session.PumpNewData();
    }
    for (int b = 0; b < 200; ++b) {  // 40 s lost: nothing reaches the view
        for (std::size_t g = 0; g < 3; ++g) fed.doc.loseBlock(g);
    }
    for (int b = 0; b < 10; ++b) {  // 2 s from 60 s on: 0 s to 2 s into the sweep
        for (std::size_t g = 0; g < 3; ++g) fed.doc.pushBlock(g, 700);
        fed.session.PumpNewData();
    }
    const monitor::PixelRect plot = fed.view.plotRect();
    const QImage canvas = fed.view.canvas();
    for (int r = 0; r < 3; ++r) {
        EXPECT_GT(tracedColumns(canvas, plot, r, 0, 2, kSweep), 30) << r;
        EXPECT_EQ(tracedColumns(canvas, plot, r, 2.5, kSweep, kSweep), 0) << r;
    }
}
