// Painting the grid: a full repaint of a 1000 x 20 grid filling a large client area, and a
// repaint after each page of scrolling through it, each beside its budget of 16 ms (one frame). Runs on the
// offscreen platform; build without sanitizers for real numbers.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "monitor/grid/grid_ctrl.h"

namespace {

// The application lives to the end of the process: destroying it among the static destructors
// at exit is not safe.
void ensureApp() {
    if (qApp) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "grid_paint_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// 1000 data rows and 20 columns with one header row and column, the dialogs' formats, in a
// 1600 x 1000 client area.
struct BigGrid {
    QWidget parent;
    CGridCtrl grid;

    BigGrid() {
        parent.resize(1600, 1000);
        grid.CreateGrid(QRect(0, 0, 1600, 1000), &parent, 1);
        grid.SetRows(1001);
        grid.SetCols(20);
        grid.SetFixedRows(1);
        grid.SetFixedCols(1);
        for (int r = 0; r < grid.RowCount(); ++r) {
            for (int c = 0; c < grid.ColCount(); ++c) {
                GridItem item;
                item.row = r;
                item.col = c;
                item.mask = GridMaskText | GridMaskFormat;
                item.format = r == 0 ? 0x11 : c == 0 ? 0x8026 : 0x8025;
                item.text = r == 0 ? "采样率 " + std::to_string(c) : std::to_string(r * 100 + c);
                grid.PutItem(item);
            }
        }
        grid.FitAllCells();
        grid.SetFocusCell(5, 5);
        grid.SetSelectedRange(3, 3, 8, 8);
        parent.show();
    }
};

void BM_GridFullRepaint(benchmark::State& state) {
    ensureApp();
    BigGrid g;
    QImage image(g.grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        g.grid.DrawGrid(p, image.rect());
    }
    const GridCellRange shown = g.grid.VisibleNonFixedRange();
    state.counters["cells"] =
        static_cast<double>((shown.maxRow - shown.minRow + 1) * (shown.maxCol - shown.minCol + 1));
    state.SetLabel("budget 16 ms");
}
BENCHMARK(BM_GridFullRepaint)->Unit(benchmark::kMillisecond);

void BM_GridPageScrollAndRepaint(benchmark::State& state) {
    ensureApp();
    BigGrid g;
    QImage image(g.grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = g.grid.verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            bar->setValue(0);
        } else {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
        QPainter p(&image);
        g.grid.DrawGrid(p, image.rect());
    }
    state.SetLabel("budget 16 ms");
}
BENCHMARK(BM_GridPageScrollAndRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
