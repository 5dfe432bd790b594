/*
 * Draws a progress bar from a position, a range and an optional text. The position becomes a share
 * of the range, the share a width in pixels, and paintEvent fills and labels the bar from these.
 * filledWidth_ remembers the width SetPos last drew, so that positions ending on the same pixel
 * cost no repaint.
 */
#include "ftp-tool/ui/text_progress_ctrl.h"

#include <QPainter>

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

int CTextProgressCtrl::SetRange(int lower, int upper) {
    rangeMax_ = upper;
    rangeMin_ = lower;
    update();
    return lower;
}

// The bounds are widened to double before subtracting, so a very wide range cannot overflow int. A
// position outside the range gives a share below 0 or above 1; filledWidthFor does the limiting
// for the bar.
double CTextProgressCtrl::fraction() const {
    if (rangeMin_ >= rangeMax_) return 0.0;
    return (static_cast<double>(pos_) - rangeMin_) / (static_cast<double>(rangeMax_) - rangeMin_);
}

// Rounds down to whole pixels: position 1 in the range 0 to 3 fills 33 of 100 pixels.
int CTextProgressCtrl::filledWidthFor(int width) const {
    const double filled = fraction() * width;
    if (filled <= 0.0) return 0;
    if (filled >= width) return width;
    return static_cast<int>(filled);
}

int CTextProgressCtrl::SetPos(int position) {
    const int previous = pos_;
    pos_ = position;
    const int filled = filledWidthFor(width());
    // In a bar 100 pixels wide with the range 0 to 1000, positions 501 and 509 both fill 50
    // pixels, so the second draws nothing. repaint() paints before it returns, without waiting for
    // the event loop.
    if (filled != filledWidth_) {
        filledWidth_ = filled;
        repaint();
    }
    return previous;
}

void CTextProgressCtrl::SetWindowText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void CTextProgressCtrl::SetShowText(bool show) {
    showText_ = show;
    update();
}

QString CTextProgressCtrl::shownText() const {
    if (!showText_) return {};
    if (!text_.empty()) return QString::fromStdString(text_);
    return QString::number(static_cast<int>(fraction() * 100)) + '%';
}

void CTextProgressCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (rangeMin_ >= rangeMax_) return;
    const QRect client = rect();
    const int filled = filledWidthFor(client.width());
    const QRect bar(client.left(), client.top(), filled, client.height());
    const QRect rest(client.left() + filled, client.top(), client.width() - filled, client.height());
    const QColor barColour = palette().color(QPalette::Highlight);
    const QColor backColour = palette().color(QPalette::Base);
    painter.fillRect(bar, barColour);
    painter.fillRect(rest, backColour);
    const QString text = shownText();
    if (text.isEmpty()) return;
    painter.setFont(font());
    // Both passes centre the text in the whole client area, not in their own part, so the two
    // halves of a letter meet exactly at the bar's edge.
    painter.setClipRect(bar);
    painter.setPen(backColour);
    painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.setClipRect(rest);
    painter.setPen(barColour);
    painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No computed width is negative, so the next SetPos repaints even when the position is
    // unchanged.
    filledWidth_ = -1;
}
