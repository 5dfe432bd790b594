#include "monitor/ui/dialogs/signal_preview_wnd.h"

#include <QPainter>
#include <QPolygon>

CSignalPreviewWnd::CSignalPreviewWnd(QWidget* parent) : QWidget(parent) {}

void CSignalPreviewWnd::SetPattern(std::uint16_t pattern) {
    pattern_ = pattern;
    levels_ = monitor::waveformLevels(pattern);
    update();
}

void CSignalPreviewWnd::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // White area framed in the pen's colour. The frame's edges are filled as one-pixel strips
    // inside the area: a line drawn along the edge would lie half outside it and be lost at
    // scales above 1.
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), QColor(255, 255, 255));
    const QColor frame = painter.pen().color();
    painter.fillRect(0, 0, w, 1, frame);
    painter.fillRect(0, h - 1, w, 1, frame);
    painter.fillRect(0, 0, 1, h, frame);
    painter.fillRect(w - 1, 0, 1, h, frame);
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
    QPolygon line;
    for (const monitor::PreviewPoint& p : monitor::previewPolyline(pattern_, width(), height()))
        line << QPoint(p.x, p.y);
    painter.drawPolyline(line);
}
