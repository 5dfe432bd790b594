/*
 * Draws the sweeping waveforms of the displayed channels into an off-screen canvas and copies to
 * the window only the parts that changed. RelayoutView runs when the set of channels changes and
 * works down from text metrics to rectangles, rows, buttons and tips, ending in a full repaint;
 * RedrawView restarts the sweeps on the rows as they are. Between repaints drawTick takes the new
 * blocks, clears the band ahead of each sweep, draws the new segments and state labels, and
 * updates the collected region. Two counts run through the code: the index in the channel list,
 * which selects the sweep data, and the row, which counts displayed channels only and selects the
 * band, the button and the label mark. Both drawing paths share the canvas, the plot rectangle and
 * the sweeps, so the metrics and rectangles must be current before anything is placed.
 */
#include "monitor/ui/plenvar_view.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QPrinter>
#include <QRegion>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>
#include <optional>

#include "monitor/core/config/channel_names.h"
#include "monitor/core/display/block_statistics.h"
#include "monitor/core/display/display_range.h"
#include "monitor/core/display/sweep_labels.h"
#include "monitor/core/display/sweep_trace.h"
#include "monitor/ui/channel_button.h"
#include "monitor/ui/dialogs/channel_scale_dlg.h"
#include "monitor/ui/sweep_colours.h"
#include "platform/ui/qt_text.h"

using monitor::ChannelDisplay;
using monitor::PixelRect;

namespace {

using ui::qs;

// A polyline, or a point when it has one; returns what it covers.
QRect drawTrace(QPainter& painter, const QPolygon& polygon) {
    if (polygon.isEmpty()) return {};
    // A polyline needs two points to show anything, so a lone sample is drawn as a dot. The
    // bounding rectangle includes its end points, so a dot still gives a 1 by 1 area and is not
    // lost as empty.
    if (polygon.size() == 1) {
        painter.drawPoint(polygon.point(0));
    } else {
        painter.drawPolyline(polygon);
    }
    return polygon.boundingRect();
}

}  // namespace

CPlenvarView::CPlenvarView(QWidget* parent) : QWidget(parent), font_(monitorFont()) {
    setObjectName(QStringLiteral("plenvarView"));
    // Qt does not erase the widget before painting with this set, so paintEvent has to cover every
    // pixel it is asked for; it does so from the canvas or with a plain fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    MeasureTextMetrics();
}

CPlenvarView::~CPlenvarView() = default;

QRect CPlenvarView::toQRect(const PixelRect& r) {
    // PixelRect excludes its right and bottom edges while QRect's corner points are inclusive,
    // hence the minus one: {0, 0, 100, 50} becomes corners (0, 0) and (99, 49), still 100 by 50
    // pixels.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// ---------------------------------------------------------------------------------------------
// Framework steps

void CPlenvarView::OnInitialUpdate() {
    // The buttons exist whatever the groups, so that a later relayout always finds them.
    CreateChannelButtons();
    MeasureTextMetrics();
    updateRects();
    if (channels_ != nullptr && !channels_->empty()) {
        RelayoutView();
    } else {
        fullRepaint();
    }
}

void CPlenvarView::setChannels(monitor::ChannelDisplayList* channels) {
    // Only the pointer is kept and nothing is laid out here. The buttons go on pointing at
    // channels of the former list until AssignChannelButtons runs, so a relayout has to follow
    // before that list goes away.
    if (channels != channels_) dropAmplitudePopupChannel();
    channels_ = channels;
}

void CPlenvarView::OnGroupsRebuilt() {
    // The popup's channel is gone with the old groups; the new ones start a sweep of their own.
    dropAmplitudePopupChannel();
    // With the anchor cleared, the next drawTick with the display on looks at the channels' first
    // blocks again and anchors the sweeps at the earliest.
    sweeps_.anchor() = {};
    RelayoutView();
}

void CPlenvarView::OnLinkStopped() {
    dropAmplitudePopupChannel();
    // The waveform display ends with the link.
    if (!displayOn_) return;
    // Passed only on the change from on to off, so a second stop emits no signal. The flag is
    // cleared first, so slots that ask the view already see the display as off.
    displayOn_ = false;
    emit displayToggled(false);
}

void CPlenvarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The canvas always follows the window; the sweeps restart only when there are channels.
    MeasureTextMetrics();
    // The buttons are placed from the plot and the button column, so the rectangles must be
    // renewed before LayoutChannelButtons.
    updateRects();
    if (channels_ != nullptr) {
        LayoutChannelButtons();
        RedrawView();
    } else {
        fullRepaint();
    }
}

void CPlenvarView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The canvas is null until the first full repaint and whenever the widget has no area.
    if (canvas_.isNull()) {
        painter.fillRect(event->rect(), sweepColours().window);
        return;
    }
    // Canvas and widget share the same pixel coordinates, so each exposed rectangle is copied onto
    // itself without scaling.
    for (const QRect& r : event->region()) painter.drawImage(r, canvas_, r);
}

// ---------------------------------------------------------------------------------------------
// Helpers

PixelRect CPlenvarView::clientRect() const {
    return {0, 0, width(), height()};
}

void CPlenvarView::MeasureTextMetrics() {
    const QFontMetrics metrics(font_);
    // Both measures are kept at 1 or more, so that layout sums never work with a zero character
    // width or line height.
    averageCharWidth_ = std::max(metrics.averageCharWidth(), 1);
    lineHeight_ = std::max(metrics.height() + metrics.leading(), 1);
}

void CPlenvarView::updateRects() {
    const PixelRect client = clientRect();
    plot_ = monitor::plotRectFromClient(client, averageCharWidth_, lineHeight_);
    buttonColumn_ = monitor::buttonColumnFromClient(client, averageCharWidth_, lineHeight_);
}

void CPlenvarView::fullRepaint() {
    // A new build number makes every remembered state label out of date, because the fill below
    // wipes them from the canvas; drawTick compares the number before it leaves a label alone.
    ++canvasBuild_;
    const QSize size = this->size();
    if (size.isEmpty()) {
        canvas_ = QImage();
        return;
    }
    if (canvas_.size() != size) canvas_ = QImage(size, QImage::Format_RGB32);
    canvas_.fill(sweepColours().window);
    {
        // The inner block ends the painter before the update is asked for. No other painter may be
        // open on the canvas when this method is called, since the image may also have been
        // replaced above.
        QPainter painter(&canvas_);
        OnDraw(painter, clientRect(), false);
    }
    update();
}

// ---------------------------------------------------------------------------------------------
// Full repaint

void CPlenvarView::OnDraw(QPainter& painter, const PixelRect& client, bool printing) {
    plot_ = monitor::plotRectFromClient(client, averageCharWidth_, lineHeight_);
    monitor::ChannelDisplayList* list = channels();
    if (list == nullptr || list->empty()) return;
    if (!displayOn_) {
        DrawTimeAxis(painter);
        // The size is noted while the display is off as well, so that switching it on later is not
        // taken for a resize and does not restart the sweeps on that account.
        if (!printing && client != lastClient_) lastClient_ = client;
    } else if (printing || client == lastClient_) {
        DrawTimeAxis(painter);
        DrawWaveforms(painter);
    } else {
        DrawTimeAxis(painter);
        // The stored sweep points are pixel positions computed for the former plot, so after a
        // size change they are not drawn; only the axis appears and the sweeps start again.
        lastClient_ = client;
        wrapped_ = false;
        sweeps_.restartSweeps(channels_);
    }
}

void CPlenvarView::DrawTimeAxis(QPainter& painter) {
    const SweepColours& colours = sweepColours();
    painter.save();
    painter.setFont(font_);
    painter.setPen(Qt::NoPen);
    if (plot_.width() > 0 && plot_.height() > 0) painter.fillRect(toQRect(plot_), colours.background);
    painter.setPen(colours.text);

    // Labels are measured with the font on the device drawn on (screen or printer), so that none
    // is cut and none runs into another ("28 30Sec").
    const QFontMetrics metrics = painter.fontMetrics();
    // The labels stand one line height below the plot, leaving an empty line between them and the
    // bottom edge.
    const int labelTop = plot_.bottom + lineHeight_;
    const QString start = qs(monitor::axisStartLabel());
    const int startWidth = metrics.horizontalAdvance(start);
    painter.drawText(
        QRect(plot_.left, labelTop,
              std::max(startWidth, monitor::labelBoxWidth(monitor::axisStartLabel(), averageCharWidth_)),
              lineHeight_),
        Qt::AlignLeft | Qt::AlignTop, start);
    const std::string endText = monitor::axisEndLabel(sweepSeconds_);
    // The wider of the estimated and the measured width is used, and the box ends at the plot's
    // right edge, so the label grows to the left. The same width marks where tick labels must
    // stop.
    const int endWidth =
        std::max(monitor::labelBoxWidth(endText, averageCharWidth_), metrics.horizontalAdvance(qs(endText)));
    painter.drawText(QRect(plot_.right - endWidth, labelTop, endWidth, lineHeight_),
                     Qt::AlignLeft | Qt::AlignTop, qs(endText));

    const monitor::TickRule rule = monitor::axisTickRule(sweepSeconds_, plot_.width());
    const std::vector<int> xs = monitor::tickXs(plot_, sweepSeconds_, rule);
    // A tick label is left out where it would run into its neighbour or the end label, keeping one
    // average character between them.
    std::vector<QString> labels;
    std::vector<int> widths;
    for (std::size_t j = 0; j < xs.size(); ++j) {
        // Ticks count from one, as the start of the axis has its own label: with a step of 5 the
        // first three ticks are labelled from 5, 10 and 15.
        labels.push_back(qs(monitor::axisTickLabel(static_cast<int>(j + 1) * rule.step)));
        widths.push_back(metrics.horizontalAdvance(labels.back()));
    }
    const std::vector<bool> shown = monitor::axisTickLabelsShown(xs, widths, plot_.left + startWidth,
                                                                 plot_.right - endWidth, averageCharWidth_);
    for (std::size_t j = 0; j < xs.size(); ++j) {
        painter.setPen(colours.grid);
        // drawLine includes both end points, so the line stops at bottom - 1, the last pixel row
        // inside the plot. The line is drawn even where its label is left out.
        painter.drawLine(xs[j], plot_.top, xs[j], plot_.bottom - 1);
        if (!shown[j]) continue;
        painter.setPen(colours.text);
        const int boxWidth =
            std::max(widths[j], monitor::labelBoxWidth(labels[j].toStdString(), averageCharWidth_));
        painter.drawText(QRect(xs[j], labelTop, boxWidth, lineHeight_), Qt::AlignLeft | Qt::AlignTop,
                         labels[j]);
    }
    painter.restore();
    if (amplitudeLabels_) DrawAmplitudeLabels(painter);
}

void CPlenvarView::DrawAmplitudeLabels(QPainter& painter) {
    monitor::ChannelDisplayList* list = channels();
    if (list == nullptr) return;
    painter.save();
    painter.setFont(font_);
    painter.setPen(sweepColours().text);
    // rows_ can be 0 before the first row layout, hence the lower bound of 1 on the divisor.
    const int step = plot_.height() / std::max(rows_, 1);
    int y = plot_.top;
    int k = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const ChannelDisplay& c = (*list)[i];
        if (!c.displayed) continue;
        const std::string max = monitor::amplitudeLabel(c.displayMax, c.unitKind);
        painter.drawText(QRect(1, y, plot_.left, lineHeight_), Qt::AlignLeft | Qt::AlignTop, qs(max));
        // Moving down before the minimum is drawn puts that label on the last text line of the
        // same row. With the plot's top at 10, a step of 100 and a line height of 16, the first
        // row has its maximum at 10 and its minimum at 94, and the next row's maximum is at 110.
        y += step;
        const std::string min = monitor::amplitudeLabel(c.displayMin, c.unitKind);
        painter.drawText(QRect(3, y - lineHeight_, plot_.left, lineHeight_), Qt::AlignLeft | Qt::AlignTop,
                         qs(min));
        UpdateChannelTip(c, sweeps_.of(channels_, i), k++);
    }
    painter.restore();
}

QRect CPlenvarView::drawPoints(QPainter& painter, const monitor::SweepRow& row, int first, int last) {
    QRect drawn;
    QPolygon polygon;
    // Each unbroken run of points becomes a polyline of its own, so a gap in the buffer is not
    // bridged by a line. The search resumes just after the run's last point and ends at the first
    // empty run. Returns the union of the areas drawn.
    for (monitor::PointRange run = monitor::nextPointRun(row.pointBuffer, first, last); !run.empty();
         run = monitor::nextPointRun(row.pointBuffer, run.last + 1, last)) {
        polygon.resize(run.last - run.first + 1);
        for (int i = run.first; i <= run.last; ++i) {
            const monitor::SweepPoint& p = row.pointBuffer[static_cast<std::size_t>(i)];
            polygon.setPoint(i - run.first, p.x, p.y);
        }
        drawn |= drawTrace(painter, polygon);
    }
    return drawn;
}

QRect CPlenvarView::drawSweepBlock(QPainter& painter, const ChannelDisplay& channel,
                                   const monitor::SweepRow& sweepRow, int row,
                                   const monitor::SweepBlockResult& block) {
    // The order matters: the old sweep is finished, then skipped time is cleared, then the new
    // points are drawn. Clearing last would paint over the points just added.
    QRect drawn;
    // A block that starts a new sweep ends the old one with its last sample first.
    if (block.oldSweepEndPoints > 0) {
        QPolygon end(block.oldSweepEndPoints);
        for (int k = 0; k < block.oldSweepEndPoints; ++k) {
            const monitor::SweepPoint& p = block.oldSweepEnd[static_cast<std::size_t>(k)];
            end.setPoint(k, p.x, p.y);
        }
        drawn |= drawTrace(painter, end);
    }
    // A block placed away from the cursor (after lost blocks) clears the time it skipped.
    if (block.clearRuns > 0) {
        const int blocks = static_cast<int>(monitor::blocksPerSweep(channel.blocksPerSecond, sweepSeconds_));
        for (int k = 0; k < block.clearRuns; ++k) {
            const monitor::BlockRun& run = block.clear[static_cast<std::size_t>(k)];
            drawn |= DrawChannelBackground(painter, row, run.first, blocks, run.count);
        }
        // DrawChannelBackground leaves the grid pen set on the painter, so the trace pen has to be
        // put back before the block's points are drawn.
        painter.setPen(QPen(sweepColours().trace, 0));
    }
    if (block.drawn) drawn |= drawPoints(painter, sweepRow, block.firstPoint, block.lastPoint);
    return drawn;
}

void CPlenvarView::DrawWaveforms(QPainter& painter) {
    monitor::ChannelDisplayList* list = channels();
    if (list == nullptr || plot_.width() <= 0 || plot_.height() <= 0) return;
    painter.save();
    painter.setClipRect(toQRect(plot_));
    // A pen of width 0 is cosmetic: one device pixel wide whatever the painter's scale.
    painter.setPen(QPen(sweepColours().trace, 0));
    int k = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const ChannelDisplay& g = (*list)[i];
        if (!g.displayed) continue;
        // Sweep data goes by the index in the channel list, whereas the tip below goes by k, which
        // skips hidden channels.
        const monitor::SweepRow& row = sweeps_.of(channels_, i);
        const monitor::PointRange current = monitor::currentSweepPoints(row.sweep, row.pointBuffer.size());
        drawPoints(painter, row, current.first, current.last);
        // After a wrap the plot holds two sweeps: the current one up to the cursor and what is
        // left of the previous one beyond it. Before the first wrap there is no older part to
        // draw.
        if (wrapped_) {
            const monitor::PointRange tail = monitor::previousSweepTail(row.sweep, row.pointBuffer.size());
            drawPoints(painter, row, tail.first, tail.last);
        }
        UpdateChannelTip(g, row, k++);
    }
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// Incremental drawing

QRect CPlenvarView::DrawChannelBackground(QPainter& painter, int row, int position, int blocksPerSweep,
                                          int blockCount) {
    const monitor::BandSpan band = monitor::clearBand(plot_, position, blocksPerSweep, blockCount);
    if (band.empty()) return {};
    const monitor::RowBand r = monitor::rowBand(plot_, rows_, row);
    // Half-open, as the original's fill and lines: x1 and the row's bottom (the next row's first
    // line) are left alone.
    const QRect area(band.x0, r.top, band.x1 - band.x0, r.bottom - r.top);
    if (area.isEmpty()) return {};
    painter.fillRect(area, sweepColours().background);
    const monitor::TickRule rule = monitor::bandTickRule(sweepSeconds_, plot_.width());
    // The grid pen stays set when this returns; callers that go on to draw a trace set their own
    // pen again.
    painter.setPen(QPen(sweepColours().grid, 0));
    for (int x : monitor::tickXs(plot_, sweepSeconds_, rule)) {
        // A grid line exactly at x1 is drawn too, although it lies one pixel outside the returned
        // area. For x0 = 100 and x1 = 110 the fill covers 100 to 109 and a line may stand at 110;
        // drawTick's one-pixel margin brings it to the screen.
        if (x >= band.x0 && x <= band.x1) painter.drawLine(x, r.top, x, r.bottom - 1);
    }
    return area;
}

QRect CPlenvarView::DrawChannelState(QPainter& painter, monitor::SweepRow& sweepRow, int row, int rate,
                                     int phase) {
    const std::string label = monitor::channelStateLabel(sweepRow.calibrationStatus, rate, phase);
    const QRect box =
        toQRect(monitor::stateLabelPlace(plot_, rows_, row, label, averageCharWidth_, lineHeight_));
    // The grid lines through a cleared area are drawn again, so that they run on under the label:
    // those that stand in the row below the label. The band's lines (a line every second on a
    // wide plot) are there only where a band has passed since the canvas was made; a line of
    // theirs drawn into the label's box ahead of the sweep would stand alone beside the label.
    const monitor::RowBand band = monitor::rowBand(plot_, rows_, row);
    const auto gridStandsAt = [&](int x) {
        // Only the canvas can be read back. On another device each grid line in the area is taken
        // as standing.
        if (painter.device() != &canvas_) return true;
        const QRgb grid = sweepColours().grid.rgb();
        // Two heights are probed, just below the label and near the foot of the row, because a
        // trace may cover the line at one of them. The bounds tests keep pixel() inside the image
        // and the probes inside the row.
        for (const int y : {box.bottom() + 2, band.bottom - 2}) {
            if (y > box.bottom() && y < band.bottom && x >= 0 && x < canvas_.width() &&
                y < canvas_.height() && canvas_.pixel(x, y) == grid)
                return true;
        }
        return false;
    };
    const auto clearKeepingGrid = [&](const QRect& area) {
        const monitor::TickRule rule = monitor::bandTickRule(sweepSeconds_, plot_.width());
        std::vector<int> lines;
        for (int x : monitor::tickXs(plot_, sweepSeconds_, rule)) {
            if (x >= area.left() && x <= area.right() && gridStandsAt(x)) lines.push_back(x);
        }
        painter.fillRect(area, sweepColours().background);
        painter.save();
        painter.setPen(QPen(sweepColours().grid, 0));
        for (const int x : lines) painter.drawLine(x, area.top(), x, area.bottom());
        painter.restore();
    };
    // A changed label may be shorter than the one before, so the whole box is cleared and no end
    // of the old text remains. With the same text, clearing the text's own rectangle below is
    // enough.
    if (QString::compare(qs(label), qs(sweepRow.lastStateLabel), Qt::CaseInsensitive) != 0) {
        sweepRow.lastStateLabel = label;
        clearKeepingGrid(box);
    }
    painter.save();
    painter.setFont(font_);
    // The label is drawn on every tick. Smoothed text drawn over itself grows bold, so the
    // text's own rectangle is cleared first, as an opaque text background does.
    constexpr int kFlags = Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine;
    // One extra pixel on the left is cleared for glyphs that reach past their measured edge, and
    // the intersection keeps the clearing within the label's box.
    const QRect textArea = painter.boundingRect(box, kFlags, qs(label)).adjusted(-1, 0, 0, 0) & box;
    clearKeepingGrid(textArea);
    painter.setPen(sweepColours().text);
    painter.drawText(box, kFlags, qs(label));
    painter.restore();
    return box;
}

// Works in this order: bands ahead of the sweeps are cleared, the anchor is set if needed, each
// channel's blocks are taken and drawn with its state label, and rows that fell behind are
// cleared. With the display off the blocks are still taken, so that status and labels keep up, but
// no trace is drawn. The result carries the newest time of the first displayed row, and stays at
// its default when that row drew nothing.
SweepTick CPlenvarView::drawTick(std::span<const std::uint64_t> taking,
                                 std::span<const std::int32_t> sampleRates, const NextBlock& next) {
    SweepTick tick;
    if (channels_ == nullptr || channels_->empty()) return tick;
    monitor::ChannelDisplayList& list = *channels_;
    // This must come before the painter below is opened, because fullRepaint may replace the image
    // and opens a painter of its own on it.
    if (canvas_.size() != size() || canvas_.isNull()) fullRepaint();
    MeasureTextMetrics();

    // What the tick changed on the canvas, one rectangle per row for its bands and segments and
    // one per state label: only these are copied to the screen.
    QRegion dirty;
    const auto changed = [this, &dirty](const QRect& area) {
        if (area.isEmpty()) return;
        // The margin of one pixel takes in the grid line that may be drawn at a band's excluded
        // right edge.
        dirty += area.adjusted(-1, -1, 1, 1);
        // A label's glyphs may reach a little past its box, and a trace a pixel past its points.
        const int reach = lineHeight_ / 2 + 1;
        // Drawing over or near a label marks it as damaged, so it is drawn again when its row next
        // takes a block.
        for (StateLabelMark& mark : stateLabels_) {
            if (mark.intact && mark.box.adjusted(-reach, -reach, reach, reach).intersects(area))
                mark.intact = false;
        }
    };
    if (!canvas_.isNull()) {
        QPainter painter(&canvas_);
        if (displayOn_) {
            int row = 0;
            for (std::size_t i = 0; i < list.size() && i < taking.size(); ++i) {
                ChannelDisplay& g = list[i];
                if (!g.displayed) continue;
                const std::int64_t blocks = monitor::blocksPerSweep(g.blocksPerSecond, sweepSeconds_);
                const monitor::ChannelSweep& sweep = sweeps_.of(channels_, i).sweep;
                // The number of blocks about to be taken is known beforehand, so the bands for
                // them are cleared before any new segment is drawn.
                for (const monitor::BlockRun& run :
                     monitor::bandsAhead(sweep.blocksInSweep, blocks, taking[i]))
                    changed(
                        DrawChannelBackground(painter, row, run.first, static_cast<int>(blocks), run.count));
                ++row;
            }
        }

        // The first tick after the sweeps restarted anchors them at the earliest of the channels'
        // first blocks: those are taken ahead and drawn first.
        std::vector<std::optional<monitor::BlockRingNode>> held;
        if (displayOn_ && !sweeps_.anchor().set) {
            held.resize(list.size());
            std::vector<monitor::BlockRingNode> firsts;
            for (std::size_t i = 0; i < list.size() && i < taking.size(); ++i) {
                monitor::BlockRingNode first;
                // The test of next comes last, so a block is removed only from a displayed channel
                // that has blocks to take in this tick.
                if (list[i].displayed && taking[i] > 0 && next(i, first)) {
                    held[i] = first;
                    firsts.push_back(first);
                }
            }
            monitor::anchorAtEarliest(sweeps_.anchor(), firsts);
        }
        const auto take = [&](std::size_t i, monitor::BlockRingNode& out) {
            // A block taken ahead is handed out first and counts towards the channel's number:
            // with taking[i] = 3, the loop below gets the held block and then two from next, so
            // none is lost or drawn twice.
            if (i < held.size() && held[i].has_value()) {
                out = *held[i];
                held[i].reset();
                return true;
            }
            return next(i, out);
        };

        painter.setClipRect(toQRect(plot_));
        int row = 0;
        monitor::BlockRingNode node;
        for (std::size_t i = 0; i < list.size() && i < taking.size(); ++i) {
            const ChannelDisplay& g = list[i];
            // A channel without an entry in sampleRates counts as rate 0, which also keeps its
            // state label from being drawn.
            const std::int32_t sampleRate = i < sampleRates.size() ? sampleRates[i] : 0;
            monitor::SweepRow& sweepRow = sweeps_.of(channels_, i);
            bool took = false;
            int rate = 0;
            int phase = 0;
            // Only the tick's last block can be seen in the toolbar's time and the tooltip: they
            // are given out once, after the tick's blocks are drawn.
            bool drewDisplayed = false;
            QRect traced;
            // The pen is set for each row, since clearing bands leaves the grid pen behind.
            if (displayOn_ && g.displayed) painter.setPen(QPen(sweepColours().trace, 0));
            // The count is tested before take, so no block beyond the channel's share is removed
            // from its source and then dropped.
            for (std::uint64_t n = 0; n < taking[i] && take(i, node); ++n) {
                took = true;
                if (displayOn_ && g.displayed) {
                    monitor::SweepContext context;
                    context.plot = plot_;
                    context.rows = rows_;
                    context.row = row;
                    context.sweepSeconds = sweepSeconds_;
                    context.autoCentre = autoCentre_;
                    context.anchor = &sweeps_.anchor();
                    const monitor::SweepBlockResult drawn =
                        monitor::AddSweepBlock(g, sampleRate, sweepRow, node, context);
                    traced |= drawSweepBlock(painter, g, sweepRow, row, drawn);
                    if (drawn.wrapped) wrapped_ = true;
                    drewDisplayed = true;
                }
                // The last block of the tick decides the status, rate and phase shown in the
                // label.
                sweepRow.calibrationStatus = node.status;
                rate = node.rate;
                phase = node.phase;
            }
            changed(traced);
            if (drewDisplayed) {
                if (row == 0) tick = {true, sweepRow.newestTime, sweepRow.newestFraction};
                UpdateChannelTip(g, sweepRow, row);
            }
            // A row that took no block has no fresh rate or phase, so its label stays as it is;
            // channels in megahertz have no state label.
            if (took && g.displayed && sampleRate > 0 &&
                monitor::normalizedUnitKind(g.unitKind) != monitor::kUnitMegahertz) {
                const std::string label = monitor::channelStateLabel(sweepRow.calibrationStatus, rate, phase);
                const QRect box = toQRect(
                    monitor::stateLabelPlace(plot_, rows_, row, label, averageCharWidth_, lineHeight_));
                if (stateLabels_.size() <= static_cast<std::size_t>(row))
                    stateLabels_.resize(static_cast<std::size_t>(row) + 1);
                // The reference is bound after the vector has grown, as a resize could leave an
                // earlier one dangling.
                StateLabelMark& mark = stateLabels_[static_cast<std::size_t>(row)];
                if (!mark.intact || mark.canvasBuild != canvasBuild_ || mark.label != label ||
                    mark.box != box) {
                    // The label is drawn without the plot's clip, which is then restored for the
                    // traces of the rows that follow.
                    painter.setClipping(false);
                    changed(DrawChannelState(painter, sweepRow, row, rate, phase));
                    painter.setClipRect(toQRect(plot_));
                    // The mark is written after changed() has run, because the label's own area
                    // touches its box and would otherwise leave the fresh label marked as damaged.
                    mark = {canvasBuild_, label, box, true};
                }
            }
            if (g.displayed) ++row;
        }

        // Rows behind the sweep time (a channel that sent nothing this tick, or lost its blocks)
        // lose what they drew where the time has passed them: no row shows old data as live.
        if (displayOn_) {
            // The sweep time is read after all rows have placed their blocks, so a row is compared
            // with where this tick has brought the others.
            if (const std::optional<std::int64_t> now = sweeps_.sweepTime(channels_)) {
                int lagging = 0;
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const ChannelDisplay& g = list[i];
                    if (!g.displayed) continue;
                    const std::int64_t blocks = monitor::blocksPerSweep(g.blocksPerSecond, sweepSeconds_);
                    const monitor::SweepCatchUp catchUp =
                        monitor::CatchUpSweep(sweeps_.of(channels_, i), *now, blocks, plot_, sweepSeconds_);
                    for (int k = 0; k < catchUp.clearRuns; ++k) {
                        const monitor::BlockRun& run = catchUp.clear[static_cast<std::size_t>(k)];
                        changed(DrawChannelBackground(painter, lagging, run.first, static_cast<int>(blocks),
                                                      run.count));
                    }
                    ++lagging;
                }
            }
        }
    }
    if (!dirty.isEmpty()) update(dirty);
    return tick;
}

// ---------------------------------------------------------------------------------------------
// Layout

void CPlenvarView::CreateChannelButtons() {
    // Runs once; later calls return at once, which lets both OnInitialUpdate and
    // AssignChannelButtons call it. The geometry set here is provisional, and LayoutChannelButtons
    // gives each button in use its place.
    if (!channelButtons_.empty()) return;
    channelButtons_.reserve(CChannelButton::kCount);
    for (int k = 0; k < CChannelButton::kCount; ++k) {
        auto* button = new CChannelButton(this, CChannelButton::kFirstId + k, this);
        button->setFont(font_);
        button->setGeometry(toQRect(buttonColumn_));
        channelButtons_.push_back(button);
    }
}

CChannelButton* CPlenvarView::channelButton(int k) const {
    if (k < 0 || k >= static_cast<int>(channelButtons_.size())) return nullptr;
    return channelButtons_[static_cast<std::size_t>(k)];
}

void CPlenvarView::ResetRowLayout() {
    // Needs a current plot_, so updateRects goes first. rows_ counts displayed channels only and
    // is 0 without a list.
    rows_ = channels_ != nullptr ? monitor::displayedChannelCount(*channels_) : 0;
    rowHeight_ = monitor::rowHeight(plot_, rows_);
}

void CPlenvarView::AssignChannelButtons() {
    CreateChannelButtons();
    std::size_t k = 0;
    if (monitor::ChannelDisplayList* list = channels()) {
        for (ChannelDisplay& c : *list) {
            if (!c.displayed) continue;
            if (k >= channelButtons_.size()) break;
            // Displayed channels fill the buttons from the front: if channels 0 and 2 are
            // displayed and 1 is not, they get buttons 0 and 1. The button receives a pointer into
            // the list, so the list must not move its elements while it is assigned. Channels
            // beyond the last button get none.
            channelButtons_[k++]->setChannel(&c);
        }
    }
    for (; k < channelButtons_.size(); ++k) {
        // Clearing the channel as well as hiding matters: LayoutChannelButtons shows every button
        // that still has one.
        channelButtons_[k]->setChannel(nullptr);
        channelButtons_[k]->hide();
    }
}

void CPlenvarView::CreateChannelTooltips() {
    updateRects();
    UpdateChannelTips();
}

void CPlenvarView::UpdateChannelTips() {
    monitor::ChannelDisplayList* list = channels();
    if (list == nullptr) return;
    int k = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].displayed) UpdateChannelTip((*list)[i], sweeps_.of(channels_, i), k++);
    }
}

void CPlenvarView::LayoutChannelButtons() {
    int k = 0;
    for (CChannelButton* button : channelButtons_) {
        const ChannelDisplay* c = button->channel();
        if (c == nullptr) continue;
        // k advances only for buttons with a channel, so it equals the row number that the
        // waveforms use.
        const monitor::ButtonPlace place = monitor::channelButtonPlace(buttonColumn_, plot_, rows_, k++);
        button->setText(qs(c->displayName));
        button->setGeometry(place.x, place.y, std::max(place.width, 0), std::max(place.height, 0));
        // The popup opens beside the button, not over it.
        button->setPopupPosition(QPoint(place.x + std::max(place.width, 0), place.y));
        button->show();
    }
}

void CPlenvarView::RelayoutView() {
    MeasureTextMetrics();
    updateRects();
    // Row count and plot must be settled before the buttons are placed, and the buttons must have
    // their channels before LayoutChannelButtons, which skips those without one.
    ResetRowLayout();
    AssignChannelButtons();
    CreateChannelTooltips();
    LayoutChannelButtons();
    fullRepaint();
}

void CPlenvarView::RedrawView() {
    MeasureTextMetrics();
    updateRects();
    // Without this, DrawWaveforms would look for the tail of a previous sweep that the restart has
    // ended.
    wrapped_ = false;
    sweeps_.restartSweeps(channels_);
    fullRepaint();
}

void CPlenvarView::UpdateChannelTip(const ChannelDisplay& channel, const monitor::SweepRow& row, int k) {
    CChannelButton* button = channelButton(k);
    // A displayed row beyond the last button has no tip to update.
    if (button == nullptr) return;
    const QString tip = qs(monitor::channelTipText(channel, row));
    // Called for each row that drew in a tick, so unchanged text ends here and a tip on show is
    // not set again.
    if (button->toolTip() == tip) return;
    button->setToolTip(tip);
    // A tip on show follows the new values at once.
    if (QToolTip::isVisible() && button->underMouse()) QToolTip::showText(QCursor::pos(), tip, button);
}
