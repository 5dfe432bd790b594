/*
 * Paints a two-colour pie and its legend from values that SetUsage stored. SetUsage only asks for
 * a repaint; paintEvent then works the layout out afresh from the window size and the font
 * metrics, so a resize needs no extra handling.
 */
#include "monitor/ui/storage_pie_wnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "monitor/core/display/status_panel_rules.h"
#include "monitor/ui/sweep_colours.h"

CStoragePieWnd::CStoragePieWnd(QWidget* parent) : QWidget(parent), font_(monitorFont()) {
    setObjectName(QString::number(kId));
}

void CStoragePieWnd::SetUsage(float fraction, const QString& usedText, const QString& freeText) {
    // The finite test comes first because clamp would pass a NaN through; infinity also becomes 0,
    // not 1.
    fraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    usedText_ = usedText;
    freeText_ = freeText;
    update();
}

void CStoragePieWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font_);
    const QFontMetrics metrics(font_);
    const int h = metrics.height() + metrics.leading();
    const int w = metrics.averageCharWidth();
    const QRect client = rect();
    // QRect's right() and bottom() name the last pixel inside, so 1 is added: a window 160 wide
    // passes 160, not 159.
    const monitor::PieGeometry g =
        monitor::pieGeometry(client.left(), client.top(), client.right() + 1, client.bottom() + 1, h, w);

    if (g.hasCircle) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect box(QPoint(g.circleLeft, g.circleTop), QPoint(g.circleRight - 1, g.circleBottom - 1));
        painter.setPen(Qt::black);
        painter.setBrush(freeColour_);
        // The whole disc is painted in the free colour and the used sector laid over it, so a span
        // of 0 leaves it plain.
        painter.drawEllipse(box);
        const int span = monitor::pieSpanSixteenths(fraction_);
        if (span > 0) {
            painter.setBrush(usedColour_);
            // Qt's angles run counter-clockwise from 3 o'clock, as the sector should.
            painter.drawPie(box, 0, span);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    painter.setPen(Qt::black);
    painter.fillRect(QRect(g.squareX, g.usedLineY, g.squareSide, g.squareSide), usedColour_);
    painter.drawText(QRect(g.textX, g.usedLineY, std::max(client.width() - g.textX, 0), h),
                     Qt::AlignLeft | Qt::AlignTop, usedText_);
    painter.fillRect(QRect(g.squareX, g.freeLineY, g.squareSide, g.squareSide), freeColour_);
    painter.drawText(QRect(g.textX, g.freeLineY, std::max(client.width() - g.textX, 0), h),
                     Qt::AlignLeft | Qt::AlignTop, freeText_);
}
