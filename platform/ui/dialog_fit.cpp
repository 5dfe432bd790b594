#include "platform/ui/dialog_fit.h"

#include <algorithm>
#include <limits>

namespace ui {

QSize clientAreaOf(QSize available) {
    return QSize(
        std::max(available.width() - kWindowFrameAllowance.left() - kWindowFrameAllowance.right(), 1),
        std::max(available.height() - kWindowFrameAllowance.top() - kWindowFrameAllowance.bottom(), 1));
}

namespace {

// The push buttons lying wholly beyond `edge` of every other control along one axis: `start`
// and `end` give a rectangle's extent on that axis (end exclusive).
template <typename Start, typename End>
ButtonStrip stripBeyond(const std::vector<FitControl>& controls, QSize size, StripSide side, Start start,
                        End end) {
    int formEnd = 0;
    for (const FitControl& c : controls) {
        if (!c.pushButton) formEnd = std::max(formEnd, end(c.rect));
    }
    int stripStart = std::numeric_limits<int>::max();
    QRect buttons;
    for (const FitControl& c : controls) {
        if (c.pushButton && start(c.rect) >= formEnd) {
            stripStart = std::min(stripStart, start(c.rect));
            buttons |= c.rect;
        }
    }
    if (buttons.isNull()) return {};
    // Buttons of the form (above or left of the strip) end the form too.
    for (const FitControl& c : controls) {
        if (c.pushButton && start(c.rect) < formEnd) formEnd = std::max(formEnd, end(c.rect));
    }
    if (formEnd <= 0 || formEnd > stripStart) return {};
    // Half the gap above the buttons, at most a button's height.
    const int buttonExtent = end(buttons) - start(buttons);
    const int regionStart = std::max(formEnd + (stripStart - formEnd) / 2, stripStart - buttonExtent);
    ButtonStrip strip;
    strip.side = side;
    strip.region = side == StripSide::Bottom
                       ? QRect(0, regionStart, size.width(), size.height() - regionStart)
                       : QRect(regionStart, 0, size.width() - regionStart, size.height());
    strip.buttons = buttons;
    return strip;
}

}  // namespace

ButtonStrip findButtonStrip(const std::vector<FitControl>& controls, QSize size) {
    const ButtonStrip bottom = stripBeyond(
        controls, size, StripSide::Bottom, [](const QRect& r) { return r.top(); },
        [](const QRect& r) { return r.top() + r.height(); });
    if (bottom.side != StripSide::None) return bottom;
    return stripBeyond(
        controls, size, StripSide::Right, [](const QRect& r) { return r.left(); },
        [](const QRect& r) { return r.left() + r.width(); });
}

namespace {

// Geometry mirrored across the diagonal: x and y, and width and height, trade places. A strip on
// the right is fitted as the same strip at the bottom of the mirrored template.
QSize flip(QSize s) {
    return s.transposed();
}
QPoint flip(QPoint p) {
    return p.transposed();
}
QRect flip(const QRect& r) {
    return QRect(flip(r.topLeft()), flip(r.size()));
}

}  // namespace

DialogFit fitDialog(QSize size, const ButtonStrip& strip, QSize area, int scrollBar) {
    DialogFit fit;
    fit.size = size;
    if (size.width() <= area.width() && size.height() <= area.height()) return fit;
    fit.scrolled = true;
    switch (strip.side) {
        case StripSide::Bottom: {
            const int stripHeight = strip.region.height();
            fit.formSize = QSize(size.width(), strip.region.top());
            const int height = std::max(std::min(size.height(), area.height()), stripHeight + 1);
            const int viewHeight = height - stripHeight;
            const bool bar = fit.formSize.height() > viewHeight;
            const int width = std::min(size.width() + (bar ? scrollBar : 0), area.width());
            fit.size = QSize(width, height);
            fit.formArea = QRect(0, 0, width, viewHeight);
            // A narrower dialog moves the strip left, never past its left edge.
            const int shift = std::max(std::min(0, width - size.width()), -strip.buttons.left());
            fit.stripOffset = QPoint(shift, height - size.height());
            break;
        }
        case StripSide::Right: {
            const ButtonStrip bottom{StripSide::Bottom, flip(strip.region), flip(strip.buttons)};
            const DialogFit mirrored = fitDialog(flip(size), bottom, flip(area), scrollBar);
            fit.size = flip(mirrored.size);
            fit.formArea = flip(mirrored.formArea);
            fit.formSize = flip(mirrored.formSize);
            fit.stripOffset = flip(mirrored.stripOffset);
            break;
        }
        case StripSide::None: {
            fit.formSize = size;
            const bool vertical = size.height() > area.height();
            const bool horizontal = size.width() > area.width();
            fit.size = QSize(std::min(size.width() + (vertical ? scrollBar : 0), area.width()),
                             std::min(size.height() + (horizontal ? scrollBar : 0), area.height()));
            fit.formArea = QRect(QPoint(0, 0), fit.size);
            break;
        }
    }
    return fit;
}

}  // namespace ui
