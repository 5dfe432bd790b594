// CGridCtrl painting: background bands, header cells, normal cells and grid lines, all from the
// running sums of the visible rows and columns. Every pixel of the paint rectangle is painted
// (the viewport is opaque), and only rows and columns that meet it are drawn.
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "monitor/grid/grid_ctrl.h"
#include "monitor/grid/grid_painting.h"

using namespace grid;

namespace {

// Coordinates are summed in 64 bits and clamped when a rectangle is made, so that absurd sizes
// cannot overflow.
int px(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -(1LL << 24), 1LL << 24));
}

// Fills left..right-1 and top..bottom-1.
void fillSpan(QPainter& p, long long left, long long top, long long right, long long bottom,
              const QColor& c) {
    if (right <= left || bottom <= top) return;
    p.fillRect(QRect(QPoint(px(left), px(top)), QPoint(px(right) - 1, px(bottom) - 1)), c);
}

QRect inclusive(long long left, long long top, long long right, long long bottom) {
    return QRect(QPoint(px(left), px(top)), QPoint(px(right), px(bottom)));
}

}  // namespace

void CGridCtrl::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    DrawGrid(p, e->rect());
    if (bandVisible_) {
        // The sizing line inverts what lies under it.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        const QRect band = mouseMode_ == GridMouseMode::SizingRow
                               ? QRect(0, bandPos_, viewport()->width(), 2)
                               : QRect(bandPos_, 0, 2, viewport()->height());
        p.fillRect(band, Qt::white);
    }
}

void CGridCtrl::EraseBackground(QPainter& p, const QRect& clip) {
    if (clip.isEmpty()) return;
    const int cl = clip.left(), ct = clip.top(), cr = clip.right() + 1, cb = clip.bottom() + 1;
    QRect covered;
    VisibleNonFixedRange(&covered);
    const int rr = covered.width(), rb = covered.height();
    const int fw = FixedColsWidth(), fh = FixedRowsHeight();

    if (cl < fw && ct < rb) fillSpan(p, cl, ct, fw, rb, fixedBackColour_);
    if (ct < fh && fw < cr && cl < rr) fillSpan(p, fw - 1, ct, rr, fh, fixedBackColour_);
    const int il = std::max(cl, 0), it = std::max(ct, 0), ir = std::min(cr, rr), ib = std::min(cb, rb);
    if (il < ir && it < ib) fillSpan(p, std::max(il, fw), std::max(it, fh), ir, ib, backColour_);
    if (rr < cr) fillSpan(p, rr, ct, cr, cb, outsideColour_);
    if (rb < cb && cl < rr) fillSpan(p, cl, rb, rr, cb, outsideColour_);
}

void CGridCtrl::DrawGrid(QPainter& p, const QRect& clip) {
    if (clip.isEmpty()) return;
    EraseBackground(p, clip);
    const long long clipLeft = clip.left(), clipTop = clip.top();
    const long long clipRight = clip.right() + 1LL, clipBottom = clip.bottom() + 1LL;
    QRect covered;
    const GridCellRange vis = VisibleNonFixedRange(&covered);
    const int fixedRows = FixedRowCount(), fixedCols = FixedColCount();
    const long long fw = FixedColsWidth(), fh = FixedRowsHeight();

    // The corner: every fixed row by every fixed column.
    long long bottom = -1;
    for (int r = 0; r < fixedRows; ++r) {
        const long long top = bottom + 1;
        bottom += RowHeight(r);
        long long right = -1;
        for (int c = 0; c < fixedCols; ++c) {
            const long long left = right + 1;
            right += ColWidth(c);
            DrawFixedCell(p, r, c, inclusive(left, top, right, bottom));
        }
    }

    // Each loop below walks a run of rows (columns) from a start edge, stops once past the clip
    // and skips what lies before it.
    const auto forRows = [&](int first, int last, long long startBottom, auto&& body) {
        long long b = startBottom;
        for (int r = first; r <= last; ++r) {
            const long long t = b + 1;
            b += RowHeight(r);
            if (t > clipBottom) break;
            if (b < clipTop) continue;
            body(r, t, b);
        }
    };
    const auto forCols = [&](int first, int last, long long startRight, auto&& body) {
        long long rt = startRight;
        for (int c = first; c <= last; ++c) {
            const long long l = rt + 1;
            rt += ColWidth(c);
            if (l > clipRight) break;
            if (rt < clipLeft) continue;
            body(c, l, rt);
        }
    };

    // The fixed columns of the visible rows.
    forRows(vis.minRow, vis.maxRow, fh - 1, [&](int r, long long t, long long b) {
        forCols(0, fixedCols - 1, -1,
                [&](int c, long long l, long long rt) { DrawFixedCell(p, r, c, inclusive(l, t, rt, b)); });
    });
    // The fixed rows over the visible columns.
    forCols(vis.minCol, vis.maxCol, fw - 1, [&](int c, long long l, long long rt) {
        forRows(0, fixedRows - 1, -1,
                [&](int r, long long t, long long b) { DrawFixedCell(p, r, c, inclusive(l, t, rt, b)); });
    });
    // The visible normal cells.
    forRows(vis.minRow, vis.maxRow, fh - 1, [&](int r, long long t, long long b) {
        forCols(vis.minCol, vis.maxCol, fw - 1,
                [&](int c, long long l, long long rt) { DrawCell(p, r, c, inclusive(l, t, rt, b)); });
    });

    // Grid lines on the right and bottom pixels of the normal cells, up to where the cells end.
    if (gridLines_ == 2 || gridLines_ == 3) {
        long long x = fw;
        for (int c = vis.minCol; c <= vis.maxCol && vis.minCol >= 0; ++c) {
            x += ColWidth(c);
            fillSpan(p, x - 1, fh, x, covered.height(), gridLineColour_);
        }
    }
    if (gridLines_ == 1 || gridLines_ == 3) {
        long long y = fh;
        for (int r = vis.minRow; r <= vis.maxRow && vis.minRow >= 0; ++r) {
            y += RowHeight(r);
            fillSpan(p, fw, y - 1, covered.width(), y, gridLineColour_);
        }
    }
}

bool CGridCtrl::DrawFixedCell(QPainter& p, int row, int col, QRect rect) {
    if (!redrawEnabled_) return false;
    const GridCell* cell = model_.cell(row, col);
    if (!cell) return false;
    if (rect.width() <= 0 || rect.height() <= 0) return true;
    int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();

    // The fill leaves the right and bottom pixels to the edges drawn next.
    if (!printing_)
        fillSpan(p, l, t, r, b,
                 cell->backColour == GridDefaultColour ? fixedBackColour_ : toQColor(cell->backColour));
    const QColor fore = cell->foreColour == GridDefaultColour ? fixedTextColour_ : toQColor(cell->foreColour);
    p.save();

    QFont font = paintFont(cell->font);
    const GridCellId focus = model_.focusCell();
    const bool inFocusLine = row == focus.row || col == focus.col;
    if (inFocusLine) font.setWeight(QFont::DemiBold);

    const QPalette& pal = palette();
    if (model_.isValidCell(focus) && inFocusLine) {
        // Sunken: dark shadow on the top and left pixels, light on the bottom and right.
        const QColor dark = pal.color(QPalette::Active, QPalette::Shadow);
        const QColor light = pal.color(QPalette::Active, QPalette::Midlight);
        p.fillRect(QRect(l, t, r - l + 1, 1), dark);
        p.fillRect(QRect(l, t, 1, b - t + 1), dark);
        p.fillRect(QRect(l, b, r - l + 1, 1), light);
        p.fillRect(QRect(r, t, 1, b - t + 1), light);
    } else {
        // Raised: highlight from the top-right corner along the top and down the left side,
        // dark shadow down the right side and along the bottom; the bottom-left pixel stays.
        const QColor highlight = pal.color(QPalette::Active, QPalette::Light);
        const QColor shadow = pal.color(QPalette::Active, QPalette::Shadow);
        p.fillRect(QRect(l + 1, t, r - l, 1), highlight);
        p.fillRect(QRect(l, t, 1, b - t), highlight);
        p.fillRect(QRect(r, t, 1, b - t), shadow);
        p.fillRect(QRect(l + 1, b, r - l, 1), shadow);
    }
    ++l;
    ++t;
    --r;
    --b;

    const int m = model_.margin();
    l += m;
    r -= m;
    if (hasImage(cell->image)) {
        const QPixmap& image = images_[static_cast<std::size_t>(cell->image)];
        p.drawPixmap(l, t, image);
        l += m + image.width() + 1;
    }
    p.setFont(font);
    p.setPen(fore);
    drawFormattedText(p, spanRect(l, t, r, b), CellText(row, col), cell->format);
    p.restore();
    return true;
}

bool CGridCtrl::DrawCell(QPainter& p, int row, int col, QRect rect) {
    if (!redrawEnabled_) return false;
    const GridCell* cell = model_.cell(row, col);
    if (!cell) return false;
    if (rect.width() <= 0 || rect.height() <= 0) return true;
    int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();

    const QColor back = cell->backColour == GridDefaultColour ? backColour_ : toQColor(cell->backColour);
    QColor text = cell->foreColour == GridDefaultColour ? textColour_ : toQColor(cell->foreColour);
    p.save();

    // The whole cell is filled (grid lines come on top); the black frames lie on its pixels
    // left..right-1 and top..bottom-1.
    if ((cell->state & GridStateFocused) && !printing_) {
        fillSpan(p, l, t, r + 1, b + 1, back);
        grid::drawFrame(p, l, t, r - 1, b - 1, QColor(Qt::black));
        ++l;
        ++t;
        --r;
        --b;
    } else if ((cell->state & GridStateSelected) && !printing_) {
        fillSpan(p, l, t, r + 1, b + 1, palette().color(QPalette::Active, QPalette::Highlight));
        text = palette().color(QPalette::Active, QPalette::HighlightedText);
    } else {
        fillSpan(p, l, t, r + 1, b + 1, back);
    }
    if ((cell->state & GridStateDropHighlight) && !printing_)
        grid::drawFrame(p, l, t, r - 1, b - 1, QColor(Qt::black));

    const int m = model_.margin();
    l += m;
    r -= m;
    if (hasImage(cell->image)) {
        const QPixmap& image = images_[static_cast<std::size_t>(cell->image)];
        p.drawPixmap(l, t, image);
        l += m + image.width() + 1;
    }
    p.setFont(paintFont(cell->font));
    p.setPen(text);
    drawFormattedText(p, spanRect(l, t, r, b), CellText(row, col), cell->format);
    p.restore();
    return true;
}
