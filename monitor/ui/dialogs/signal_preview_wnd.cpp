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
    // White area framed with the current pen (a rectangle's right and bottom edges are inside).
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
    QPolygon line;
    for (const monitor::PreviewPoint& p : monitor::previewPolyline(pattern_, width(), height()))
        line << QPoint(p.x, p.y);
    painter.drawPolyline(line);
}
