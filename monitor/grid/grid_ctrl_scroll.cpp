// CGridCtrl scrolling. Positions are pixel offsets into the non-fixed rows and columns; a line
// step is the size of the row (column) next to the edge, a page the client extent less the
// fixed part. Drawing always starts at a whole row and column, so a scroll repaints the
// viewport instead of moving its pixels.
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "monitor/grid/cell_title_tip.h"
#include "monitor/grid/grid_ctrl.h"

using namespace grid;

QScrollBar* CGridCtrl::bar(Qt::Orientation o) const {
    return o == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

int CGridCtrl::ScrollPos(Qt::Orientation o) const {
    return bar(o)->value();
}

void CGridCtrl::SetScrollPosition(Qt::Orientation o, int pos) {
    bar(o)->setValue(pos);
}

void CGridCtrl::ResetScrollBars() {
    if (!redrawEnabled_ || !created_) return;
    // Showing or hiding a bar resizes the viewport, which asks for this again: run once more
    // with the new size instead of nesting.
    if (inScrollReset_) {
        scrollResetPending_ = true;
        return;
    }
    inScrollReset_ = true;
    for (int pass = 0; pass < 4; ++pass) {
        scrollResetPending_ = false;
        const auto lim = scrollLimits(model_, view());
        if (!lim) break;
        hMax_ = lim->hMax;
        vMax_ = lim->vMax;
        QScrollBar* h = horizontalScrollBar();
        h->setPageStep(lim->hPage);
        h->setSingleStep(std::max(1, model_.defaultColWidth()));
        h->setRange(0, lastScrollPosition(hMax_, lim->hPage));
        QScrollBar* v = verticalScrollBar();
        v->setPageStep(lim->vPage);
        v->setSingleStep(std::max(1, model_.defaultRowHeight()));
        v->setRange(0, lastScrollPosition(vMax_, lim->vPage));
        if (!scrollResetPending_) break;
    }
    inScrollReset_ = false;
}

bool CGridCtrl::scrollBy(Qt::Orientation o, ScrollAction a) {
    QScrollBar* b = bar(o);
    const int pos = b->value();
    const auto target =
        scrollTarget(model_, view(), o == Qt::Horizontal, a, pos, o == Qt::Horizontal ? hMax_ : vMax_);
    if (!target) return false;
    b->setValue(*target);  // the bar clamps it
    return b->value() != pos;
}

// A scroll bar action by the user: it ends any editor (the grid takes the focus), hides the
// title tip, and replaces the bar's own fixed steps by the grid's line and page rules.
void CGridCtrl::onScrollAction(Qt::Orientation o, int action) {
    ScrollAction a;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            a = ScrollAction::LineForward;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            a = ScrollAction::LineBack;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            a = ScrollAction::PageForward;
            break;
        case QAbstractSlider::SliderPageStepSub:
            a = ScrollAction::PageBack;
            break;
        case QAbstractSlider::SliderToMinimum:
            a = ScrollAction::ToStart;
            break;
        case QAbstractSlider::SliderToMaximum:
            a = ScrollAction::ToEnd;
            break;
        case QAbstractSlider::SliderMove:
            if (!hasFocus()) setFocus(Qt::OtherFocusReason);
            titleTip_->Hide();
            return;  // the thumb: the position follows it
        default:
            return;
    }
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    titleTip_->Hide();
    QScrollBar* b = bar(o);
    const int pos = b->value();
    const auto target =
        scrollTarget(model_, view(), o == Qt::Horizontal, a, pos, o == Qt::Horizontal ? hMax_ : vMax_);
    b->setSliderPosition(target ? *target : pos);
}

void CGridCtrl::scrollContentsBy(int, int) {
    titleTip_->Hide();
    viewport()->update();
}

void CGridCtrl::EnsureVisible(int row, int col) {
    const GridCellRange r = VisibleNonFixedRange();
    // Line by line; a step that no longer moves ends the run (the next would not move either).
    for (int i = 0; i < col - r.maxCol && scrollBy(Qt::Horizontal, ScrollAction::LineForward); ++i) {
    }
    for (int i = 0; i < r.minCol - col && scrollBy(Qt::Horizontal, ScrollAction::LineBack); ++i) {
    }
    for (int i = 0; i < row - r.maxRow && scrollBy(Qt::Vertical, ScrollAction::LineForward); ++i) {
    }
    for (int i = 0; i < r.minRow - row && scrollBy(Qt::Vertical, ScrollAction::LineBack); ++i) {
    }
    QRect rect;
    if (CellRect(row, col, &rect)) {
        if (rect.right() > viewport()->width()) scrollBy(Qt::Horizontal, ScrollAction::LineForward);
        if (rect.bottom() > viewport()->height()) scrollBy(Qt::Vertical, ScrollAction::LineForward);
    }
}

// One notch (120) scrolls the wheel lines up or down, or a page when the platform asks for page
// scrolling. Parts of a notch from fine-grained wheels and touchpads add up instead of being
// dropped.
void CGridCtrl::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0 || wheelScrollLines_ == 0) {
        e->ignore();
        return;
    }
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    titleTip_->Hide();
    if ((delta > 0) != (wheelAccumulator_ > 0)) wheelAccumulator_ = 0;  // a turn the other way starts afresh
    const bool pages = wheelScrollLines_ < 0;
    wheelAccumulator_ += pages ? delta : delta * wheelScrollLines_;
    const int steps = wheelAccumulator_ / 120;
    wheelAccumulator_ -= steps * 120;
    const ScrollAction up = pages ? ScrollAction::PageBack : ScrollAction::LineBack;
    const ScrollAction down = pages ? ScrollAction::PageForward : ScrollAction::LineForward;
    for (int i = 0; i < std::abs(steps); ++i) {
        if (!scrollBy(Qt::Vertical, steps > 0 ? up : down)) break;
    }
    e->accept();
}
