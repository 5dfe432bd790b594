#include "monitor/ui/plenvar_view.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>

#include "monitor/core/display/sweep_geometry.h"
#include "monitor/ui/channel_button.h"
#include "monitor/ui/session_adapter.h"
#include "monitor/ui/sweep_colours.h"
#include "platform/ui/scripted_message_service.h"
#include "scripted_session.h"
#include "support/trace_pixels.h"

namespace {

using testsupport::tracePixelsPerRow;

class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QObject::connect(&session_, &SessionAdapter::toolbarTimeChanged,
                         [this](const QString& t) { toolbarTimes_.push_back(t); });
        QObject::connect(&session_, &SessionAdapter::levelShown,
                         [this](int code, std::int32_t value, int kind) {
                             levels_.push_back({code, value, kind});
                         });
        QObject::connect(&session_, &SessionAdapter::titleChanged, [this](const QString& t) { title_ = t; });
        view_.resize(1091, 348);
        session_.OnInitialUpdate();
    }

    struct Level {
        int code;
        std::int32_t value;
        int kind;
    };
    testsupport::QtAppGuard app_;
    CPlenvarView view_;
    SessionAdapter session_{view_, &view_};
    testsupport::ScriptedSession doc_{session_};
    std::vector<QString> toolbarTimes_;
    std::vector<Level> levels_;
    QString title_;
};

TEST_F(ViewTest, NewBlocksAreDrawnInEveryChannelRowAndFeedTheToolbarAndLevels) {
    ASSERT_EQ(view_.rows(), 3);
    view_.OnWaveformDisplay();
    ASSERT_TRUE(view_.displayOn());
    EXPECT_EQ(title_, QString::fromUtf8("演示台 实时波形监视"));
    const std::vector<int> before = tracePixelsPerRow(view_.canvas(), view_.plotRect(), 3);
    EXPECT_EQ(before, (std::vector<int>{0, 0, 0}));

    doc_.pushBlocks(10);
    session_.PumpNewData();
    const std::vector<int> after = tracePixelsPerRow(view_.canvas(), view_.plotRect(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_GT(after[static_cast<std::size_t>(r)], 50) << "row " << r;

    // Every node was taken; the first row's newest block went to the toolbar box, once a tick.
    for (std::size_t g = 0; g < doc_.channels().size(); ++g) EXPECT_EQ(session_.pendingBlocks(g), 0u);
    ASSERT_EQ(toolbarTimes_.size(), 1u);
    EXPECT_TRUE(toolbarTimes_.back().startsWith("2023-11-1"));
    // Two level values per channel and tick, of the tick's newest block: the mean under its
    // channel, the peak under its negative channel.
    ASSERT_EQ(levels_.size(), 6u);
    for (int c = 0; c < 3; ++c) {
        const Level& mean = levels_[static_cast<std::size_t>(2 * c)];
        const Level& peak = levels_[static_cast<std::size_t>(2 * c + 1)];
        EXPECT_EQ(mean.code, c + 1);
        EXPECT_EQ(mean.kind, 1);
        EXPECT_EQ(peak.code, -(c + 1));
        EXPECT_EQ(peak.kind, 2);
        EXPECT_GT(peak.value, 500);
    }
    // The channel tip follows the newest block.
    EXPECT_TRUE(view_.channelButton(0)->toolTip().startsWith("演示台-垂直向\nRange(count): [1024] [-1024]"));
    EXPECT_EQ(view_.channelButton(1)->text(), "演示台-东西向");

    // A full repaint rebuilds the same traces from the point buffers.
    QImage rebuilt(view_.canvas().size(), QImage::Format_RGB32);
    rebuilt.fill(Qt::white);
    {
        QPainter painter(&rebuilt);
        view_.OnDraw(painter, {0, 0, view_.width(), view_.height()}, false);
    }
    EXPECT_EQ(tracePixelsPerRow(rebuilt, view_.plotRect(), 3), after);

    // One button per row on the shown view, the spare ones hidden.
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(view_.channelButton(k)->isVisible()) << k;
    EXPECT_FALSE(view_.channelButton(3)->isVisible());
}

// The label at the top right of a row is drawn again on every tick; drawn over itself, smooth
// text would grow bold. Twenty ticks later it looks as it did after the first.
TEST_F(ViewTest, TheChannelStateLabelLooksTheSameAfterManyTicks) {
    view_.OnWaveformDisplay();
    doc_.pushBlocks(1, 0);  // flat traces on the rows' centre lines, clear of the labels
    session_.PumpNewData();
    const monitor::PixelRect plot = view_.plotRect();
    const monitor::RowBand row = monitor::rowBand(plot, 3, 0);
    const QRect strip(QPoint(plot.right - 300, row.top), QPoint(plot.right - 1, row.top + 24));
    const QImage once = view_.canvas().copy(strip);
    int textPixels = 0;
    for (int y = 0; y < once.height(); ++y) {
        for (int x = 0; x < once.width(); ++x)
            textPixels += once.pixel(x, y) != sweepColours().background.rgb();
    }
    ASSERT_GT(textPixels, 20) << "the label is drawn";
    for (int tick = 0; tick < 20; ++tick) {
        doc_.pushBlocks(1, 0);
        session_.PumpNewData();
    }
    EXPECT_TRUE(view_.canvas().copy(strip) == once) << "the label changed from one tick to the next";
}

// Switching the display off and on clears the plot; the first tick after it shows every row's
// state label again, although no sweep has reached the labels yet.
TEST_F(ViewTest, TheChannelStateLabelsAreBackOnTheFirstTickAfterTheDisplayIsSwitchedOn) {
    view_.OnWaveformDisplay();
    doc_.pushBlocks(1, 0);  // flat traces on the rows' centre lines, clear of the labels
    session_.PumpNewData();
    const monitor::PixelRect plot = view_.plotRect();
    std::vector<QRect> strips;
    std::vector<QImage> shown;
    for (int r = 0; r < 3; ++r) {
        const monitor::RowBand row = monitor::rowBand(plot, 3, r);
        strips.emplace_back(QPoint(plot.right - 300, row.top), QPoint(plot.right - 1, row.top + 24));
        shown.push_back(view_.canvas().copy(strips.back()));
    }

    view_.OnWaveformDisplay();
    view_.OnWaveformDisplay();
    ASSERT_TRUE(view_.displayOn());
    doc_.pushBlocks(1, 0);
    session_.PumpNewData();
    for (int r = 0; r < 3; ++r) {
        const QImage now = view_.canvas().copy(strips[static_cast<std::size_t>(r)]);
        EXPECT_TRUE(now == shown[static_cast<std::size_t>(r)]) << "the label of row " << r << " is missing";
    }
}

TEST_F(ViewTest, GridLinesRunOnUnderTheChannelStateLabel) {
    view_.OnWaveformDisplay();
    for (int tick = 0; tick < 3; ++tick) {
        doc_.pushBlocks(1, 0);  // flat traces on the rows' centre lines, clear of the labels
        session_.PumpNewData();
    }
    const monitor::PixelRect plot = view_.plotRect();
    const monitor::RowBand row = monitor::rowBand(plot, 3, 0);
    const int seconds = view_.sweepSeconds();
    const QImage canvas = view_.canvas();
    const QRgb grid = sweepColours().grid.rgb();
    int linesChecked = 0;
    for (const int x : monitor::tickXs(plot, seconds, monitor::bandTickRule(seconds, plot.width()))) {
        if (x < plot.right - 150) continue;  // the label sits at the row's right end
        int gridPixels = 0;
        const int top = row.top + 1;
        const int bottom = row.top + view_.lineHeight();
        for (int y = top; y < bottom; ++y) gridPixels += canvas.pixel(x, y) == grid;
        // The label's strokes may cross the line; the box cleared around them must not cut it.
        EXPECT_GE(gridPixels, (bottom - top) / 2) << "grid line at x " << x;
        ++linesChecked;
    }
    EXPECT_GT(linesChecked, 0);
}

// On a plot wide for its sweep the axis draws no lines and the bands a line every second, where
// they have passed. The state labels, drawn at the rows' right ends before the bands reach them
// (here just after the groups were rebuilt for another site), leave no stub of a line beside
// their text; once the bands have passed, the lines run on under them.
TEST_F(ViewTest, StateLabelsLeaveNoGridLineStubsWhereTheBandsHaveNotPassed) {
    view_.setSweepSeconds(10);
    view_.OnWaveformDisplay();
    doc_.pushBlocks(1, 0);
    session_.PumpNewData();
    view_.OnGroupsRebuilt();
    doc_.pushBlocks(2, 0);
    session_.PumpNewData();
    const monitor::PixelRect plot = view_.plotRect();
    ASSERT_LT(monitor::axisTickRule(10, plot.width()).factor, 2) << "the axis draws no lines here";
    const QRgb grid = sweepColours().grid.rgb();
    // Grid pixels in the label's line of row r at column x, and below it in the row.
    const auto linesBesideLabels = [&](const QImage& canvas, int r, bool wanted) {
        const monitor::RowBand row = monitor::rowBand(plot, 3, r);
        int columns = 0;
        for (int x = plot.right - 200; x < plot.right; ++x) {
            bool inLabel = false;
            for (int y = row.top + 1; y < row.top + view_.lineHeight(); ++y)
                inLabel |= canvas.pixel(x, y) == grid;
            const bool below = canvas.pixel(x, row.bottom - 2) == grid;
            if (wanted ? (below && inLabel) : (inLabel && !below)) ++columns;
        }
        return columns;
    };
    for (int r = 0; r < 3; ++r) EXPECT_EQ(linesBesideLabels(view_.canvas(), r, false), 0) << "row " << r;
    // A whole sweep later the bands have drawn their lines; they run on under the labels.
    doc_.pushBlocks(50, 0);
    session_.PumpNewData();
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(linesBesideLabels(view_.canvas(), r, false), 0) << "row " << r;
        EXPECT_GT(linesBesideLabels(view_.canvas(), r, true), 0) << "row " << r;
    }
}

// A band cleared ahead of the sweep covers its own row, from the row's top line down to the
// line above the next row, and no more: the next row's trace on its first line stays.
TEST_F(ViewTest, ABandClearedInOneRowLeavesTheNextRowsFirstLineAlone) {
    view_.OnWaveformDisplay();
    doc_.pushBlock(1, 1 << 20);  // row 1's trace clamped to the row's first line
    session_.PumpNewData();
    const monitor::PixelRect plot = view_.plotRect();
    const int firstLine = monitor::rowBand(plot, 3, 1).top;
    ASSERT_EQ(monitor::rowBand(plot, 3, 0).bottom, firstLine);
    const QImage before = view_.canvas().copy(plot.left, firstLine, plot.width(), 1);
    int tracePixels = 0;
    for (int x = 0; x < before.width(); ++x) tracePixels += before.pixel(x, 0) == sweepColours().trace.rgb();
    ASSERT_GT(tracePixels, 1);

    doc_.pushBlock(0, 0);  // row 0 clears its band over the same columns
    session_.PumpNewData();
    EXPECT_TRUE(view_.canvas().copy(plot.left, firstLine, plot.width(), 1) == before)
        << "row 0's band reached into row 1";
}

TEST_F(ViewTest, WithTheDisplayOffNodesAreTakenButNothingIsDrawnOrShown) {
    doc_.pushBlocks(5);
    session_.PumpNewData();
    EXPECT_EQ(tracePixelsPerRow(view_.canvas(), view_.plotRect(), 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(session_.pendingBlocks(0), 0u);
    EXPECT_TRUE(levels_.empty());
    EXPECT_TRUE(toolbarTimes_.empty());
}

TEST_F(ViewTest, ZoomAndCentreCommandsChangeEveryRangeAndRestartTheSweeps) {
    view_.OnWaveformDisplay();
    doc_.pushBlocks(3);
    session_.PumpNewData();
    EXPECT_GT(view_.sweepRow(0)->sweep.pointCount, 0);
    view_.OnZoomIn();
    for (std::size_t g = 0; g < doc_.channels().size(); ++g) {
        EXPECT_FLOAT_EQ(doc_.channels()[g].displayMax, 512.0f);
        EXPECT_FLOAT_EQ(doc_.channels()[g].displayMin, -512.0f);
        EXPECT_EQ(view_.sweepRow(g)->sweep.pointCount, 0);
    }
    EXPECT_TRUE(view_.channelButton(0)->toolTip().contains("Range(count): [512] [-512]"));
    view_.OnZoomOut();
    view_.OnZoomOut();
    EXPECT_FLOAT_EQ(doc_.channels()[1].displayMax, 2048.0f);
    view_.sweepRow(0)->blockMean = 0;
    view_.sweepRow(1)->blockMean = 0;
    view_.sweepRow(2)->blockMean = 100;
    view_.OnCentreWaveforms();
    EXPECT_FLOAT_EQ(doc_.channels()[2].displayMax, 2148.0f);
    EXPECT_FLOAT_EQ(doc_.channels()[2].displayMin, -1948.0f);
    view_.OnToggleAutoCentre();
    EXPECT_TRUE(view_.autoCentre());
    EXPECT_FLOAT_EQ(doc_.channels()[2].displayMax, 1024.0f);  // asymmetric: back to ±1024 counts
    EXPECT_FLOAT_EQ(doc_.channels()[0].displayMax, 2048.0f);  // symmetric: kept
}

TEST_F(ViewTest, PrintAndPrintPreviewDrawTheViewOnAPdfPrinter) {
    view_.OnWaveformDisplay();
    doc_.pushBlocks(10);
    session_.PumpNewData();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("view.pdf"));
    view_.printTo(printer);
    QFile pdf(dir.filePath("view.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 1000);
    // Printing leaves the sweeps where they were.
    EXPECT_GT(view_.sweepRow(0)->sweep.pointCount, 0);

    // The preview renders through the same routine; closed as soon as it shows.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w)) {
                shown = true;
                preview->reject();
            }
        }
    });
    view_.OnFilePrintPreview();
    EXPECT_TRUE(shown);
}

// A printer that cannot start (here a PDF file whose folder is a file) is told to the user,
// whether through a printer of the caller's or the view's own one used by print direct.
TEST_F(ViewTest, PrintingThatCannotStartIsToldToTheUser) {
    ui::ScriptedMessageService boxes;
    ui::ScopedMessageService install(boxes);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile notAFolder(dir.filePath("file"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("file/view.pdf"));
    boxes.expect(0);
    EXPECT_FALSE(view_.printTo(printer));
    view_.printer().setOutputFormat(QPrinter::PdfFormat);
    view_.printer().setOutputFileName(dir.filePath("file/direct.pdf"));
    boxes.expect(0);
    view_.OnFilePrintDirect();
    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const ui::MessageRequest& box : boxes.shown()) {
        EXPECT_EQ(box.text, CPlenvarView::kPrintFailedText);
        EXPECT_EQ(box.buttons, ui::MessageButtons::Ok);
    }
}

// Print direct prints on the view's printer without a dialog; print setup opens the page setup
// dialog on that same printer, so what it sets holds for the next print.
TEST_F(ViewTest, PrintDirectAndPrintSetupUseTheViewsPrinter) {
    view_.OnWaveformDisplay();
    doc_.pushBlocks(5);
    session_.PumpNewData();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(view_.printer().pageLayout().orientation(), QPageLayout::Landscape);
    view_.printer().setOutputFormat(QPrinter::PdfFormat);
    view_.printer().setOutputFileName(dir.filePath("direct.pdf"));
    view_.OnFilePrintDirect();
    QFile pdf(dir.filePath("direct.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));

    QPrinter* setupPrinter = nullptr;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* setup = qobject_cast<QPageSetupDialog*>(w); setup != nullptr && setup->isVisible()) {
                setupPrinter = setup->printer();
                setup->reject();
            }
        }
    });
    view_.OnFilePrintSetup();
    EXPECT_EQ(setupPrinter, &view_.printer());
}

// A tick copies to the screen only the rectangles it changed on the canvas: after ticks that
// draw, wrap and relabel, the window shows exactly the canvas.
TEST_F(ViewTest, TheWindowShowsTheCanvasAfterTicksThatCopyOnlyWhatChanged) {
    view_.setSweepSeconds(1);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    view_.OnWaveformDisplay();
    QCoreApplication::processEvents();
    for (int tick = 0; tick < 9; ++tick) {  // 5 blocks a second: the sweep wraps twice
        doc_.pushBlocks(1, 300 + 100 * tick);
        session_.PumpNewData();
        QCoreApplication::processEvents();
    }
    const QImage window =
        view_.screen()->grabWindow(view_.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage canvas = view_.canvas().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(window.size(), canvas.size());
    // Right of the channel buttons: the plot, its state labels and the time axis below it.
    const monitor::PixelRect plot = view_.plotRect();
    const QRect traces(plot.left - 1, 0, canvas.width() - plot.left + 1, canvas.height());
    EXPECT_TRUE(window.copy(traces) == canvas.copy(traces));
}

// A view fed by a document of 1-sample blocks, recording the last text and level values it
// gives out.
struct FedView {
    CPlenvarView view;
    SessionAdapter session{view, &view};
    testsupport::ScriptedSession doc{session, 500, 500};
    std::vector<QString> toolbarTimes;
    std::map<std::pair<int, int>, std::int32_t> lastLevels;  // (code, kind) -> value
    int levelCalls = 0;

    explicit FedView(int sweepSeconds) {
        QObject::connect(&session, &SessionAdapter::toolbarTimeChanged,
                         [this](const QString& t) { toolbarTimes.push_back(t); });
        QObject::connect(&session, &SessionAdapter::levelShown,
                         [this](int code, std::int32_t value, int kind) {
                             lastLevels[{code, kind}] = value;
                             ++levelCalls;
                         });
        view.resize(1091, 348);
        session.OnInitialUpdate();
        view.setSweepSeconds(sweepSeconds);
        view.OnWaveformDisplay();
    }
    void push(int blocks) {
        for (int b = 0; b < blocks; ++b) {
            for (std::size_t g = 0; g < 3; ++g) doc.pushBlock(g, 700 + 50 * static_cast<int>(g));
        }
    }
};

// A tick that takes many 1-sample blocks at once ends as a tick per block would: the same
// canvas, the same toolbar time, level values and channel tips, while the toolbar and the level
// fields hear from it once per tick. Sweeps of 30 s (a pair of extremes per pixel column) and of
// 1 s (a point per sample, wrapping within the fifth tick).
TEST(ViewTickTest, ATickOfManyOneSampleBlocksEndsAsBlockByBlockTicksDo) {
    testsupport::QtAppGuard app;
    for (const int seconds : {30, 1}) {
        SCOPED_TRACE(seconds);
        FedView perBlock(seconds);
        FedView perTick(seconds);
        constexpr int kTicks = 6;
        constexpr int kBlocksPerTick = 120;
        for (int tick = 0; tick < kTicks; ++tick) {
            for (int b = 0; b < kBlocksPerTick; ++b) {
                perBlock.push(1);
                perBlock.session.PumpNewData();
            }
            perTick.push(kBlocksPerTick);
            perTick.session.PumpNewData();

            EXPECT_TRUE(perTick.view.canvas() == perBlock.view.canvas()) << "tick " << tick;
            ASSERT_EQ(perTick.toolbarTimes.size(), static_cast<std::size_t>(tick + 1));
            EXPECT_EQ(perTick.toolbarTimes.back(), perBlock.toolbarTimes.back()) << "tick " << tick;
            EXPECT_EQ(perTick.levelCalls, 6 * (tick + 1));
            EXPECT_EQ(perTick.lastLevels, perBlock.lastLevels) << "tick " << tick;
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(perTick.view.channelButton(k)->toolTip(), perBlock.view.channelButton(k)->toolTip())
                    << "tick " << tick << " row " << k;
            }
        }
        EXPECT_EQ(perTick.lastLevels.size(), 6u);
        const std::vector<int> traced = tracePixelsPerRow(perTick.view.canvas(), perTick.view.plotRect(), 3);
        for (int r = 0; r < 3; ++r) EXPECT_GT(traced[static_cast<std::size_t>(r)], 100) << "row " << r;
    }
}

}  // namespace
