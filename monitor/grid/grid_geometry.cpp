/*
 * Turns pixel scroll offsets and a client size into cell positions, visible ranges and scroll
 * steps, all computed afresh from the model's row and column sizes. Each query about non-fixed
 * cells starts from topLeftNonFixedCell, then walks or sums sizes from that cell, with the fixed
 * extent as the starting offset. Nothing is cached, so a changed size or scroll position shows in
 * the next call. Sums run in long long and are narrowed at the end.
 */
#include "monitor/grid/grid_geometry.h"

#include <algorithm>
#include <climits>

namespace grid {

namespace {

// Saturates at the int limits, so a huge coordinate stays past the client edge instead of wrapping
// to a negative one.
int toInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The last visible index along one axis, walking from `first` and adding sizes from `start`
// (the fixed extent) until the client end is reached. `fullyOnly` leaves out a last item that
// sticks out (unless it is item 0). `end` receives the covered extent.
template <typename SizeOf>
int lastVisible(int first, int count, long long start, int clientEnd, bool fullyOnly, SizeOf sizeOf,
                long long* end) {
    long long pos = start;
    for (int i = first; i < count; ++i) {
        pos += sizeOf(i);
        if (pos >= clientEnd) {
            if (end) *end = clientEnd;
            // An item that ends exactly on clientEnd counts as fully visible. With start 20, first
            // 1, sizes of 30 and clientEnd 100 the sums are 50, 80, 110: item 3 is the last
            // visible and item 2 the last whole one. If the first item already sticks out, the
            // result is first - 1, which makes the caller's range invalid.
            return fullyOnly && pos > clientEnd && i != 0 ? i - 1 : i;
        }
    }
    if (end) *end = pos;
    return count - 1;
}

// The index holding coordinate `p` when walking from `first` with the running sum starting at
// `start`; -1 when the items run out.
template <typename SizeOf>
int indexAt(int first, int count, long long start, int p, SizeOf sizeOf) {
    long long pos = start;
    for (int i = first; i < count; ++i) {
        pos += sizeOf(i);
        // The strict comparison gives a boundary pixel to the next item: with start 20 and size 30
        // the first item holds 20 to 49. Items of size 0 are never hit.
        if (pos > p) return i;
    }
    return -1;
}

}  // namespace

// An offset inside a column moves on to the next edge: with widths of 50 and scrollX 60 the sum
// goes 0, 50, 100 and two columns are skipped. The walk stops at the last row or column however
// large the offset is. Without non-fixed columns, col equals colCount and names no cell.
GridCellId topLeftNonFixedCell(const GridModel& m, const GridView& v) {
    int col = m.fixedColCount();
    long long x = 0;
    while (x < v.scrollX && col < m.colCount() - 1) x += m.colWidth(col++);
    int row = m.fixedRowCount();
    long long y = 0;
    while (y < v.scrollY && row < m.rowCount() - 1) y += m.rowHeight(row++);
    return {row, col};
}

GridCellRange visibleNonFixedRange(const GridModel& m, const GridView& v, GridPoint* coveredEnd) {
    const GridCellId tl = topLeftNonFixedCell(m, v);
    long long endX = 0;
    long long endY = 0;
    const int maxRow = lastVisible(
        tl.row, m.rowCount(), m.fixedRowsHeight(), v.height, false, [&](int r) { return m.rowHeight(r); },
        &endY);
    const int maxCol = lastVisible(
        tl.col, m.colCount(), m.fixedColsWidth(), v.width, false, [&](int c) { return m.colWidth(c); },
        &endX);
    if (coveredEnd) *coveredEnd = {toInt(endX), toInt(endY)};
    return {tl.row, tl.col, maxRow, maxCol};
}

// The maximum can come out one below the minimum when the first shown row or column does not fit
// whole; isValidRange rejects such a range.
GridCellRange fullyVisibleNonFixedRange(const GridModel& m, const GridView& v) {
    const GridCellId tl = topLeftNonFixedCell(m, v);
    const int maxRow = lastVisible(
        tl.row, m.rowCount(), m.fixedRowsHeight(), v.height, true, [&](int r) { return m.rowHeight(r); },
        nullptr);
    const int maxCol = lastVisible(
        tl.col, m.colCount(), m.fixedColsWidth(), v.width, true, [&](int c) { return m.colWidth(c); },
        nullptr);
    return {tl.row, tl.col, maxRow, maxCol};
}

// The axes are resolved independently, so a result may have a valid row and a column of -1. Points
// in the fixed extent are searched from index 0, the others from the first shown non-fixed item.
GridCellId cellAtPoint(const GridModel& m, const GridView& v, GridPoint p, bool allowFixed) {
    const GridCellId tl = topLeftNonFixedCell(m, v);
    const auto width = [&](int c) { return m.colWidth(c); };
    const auto height = [&](int r) { return m.rowHeight(r); };

    int col = -1;
    const int fw = m.fixedColsWidth();
    if (p.x < 0) {
        col = -1;
    } else if (p.x < fw) {
        col = allowFixed ? indexAt(0, m.fixedColCount(), 0, p.x, width) : -1;
    } else {
        col = indexAt(tl.col, m.colCount(), fw, p.x, width);
    }

    int row = -1;
    const int fh = m.fixedRowsHeight();
    if (p.y < 0) {
        row = -1;
    } else if (p.y < fh) {
        row = allowFixed ? indexAt(0, m.fixedRowCount(), 0, p.y, height) : -1;
    } else {
        row = indexAt(tl.row, m.rowCount(), fh, p.y, height);
    }
    return {row, col};
}

std::optional<GridPoint> cellOrigin(const GridModel& m, const GridView& v, int row, int col) {
    if (!m.isValidCell(row, col)) return std::nullopt;
    const GridCellId tl = topLeftNonFixedCell(m, v);
    if (row >= m.fixedRowCount() && row < tl.row) return std::nullopt;
    if (col >= m.fixedColCount() && col < tl.col) return std::nullopt;
    // colsWidth leaves out its end index, so this sums only the columns before col. With 40 fixed
    // pixels, first shown column 3 and widths of 50, column 5 starts at 40 + 100 = 140.
    const long long x =
        col < m.fixedColCount() ? m.colsWidth(0, col) : m.fixedColsWidth() + m.colsWidth(tl.col, col);
    const long long y =
        row < m.fixedRowCount() ? m.rowsHeight(0, row) : m.fixedRowsHeight() + m.rowsHeight(tl.row, row);
    return GridPoint{toInt(x), toInt(y)};
}

std::optional<GridRect> cellRect(const GridModel& m, const GridView& v, int row, int col) {
    const auto o = cellOrigin(m, v, row, col);
    if (!o) return std::nullopt;
    return GridRect{o->x, o->y, toInt(static_cast<long long>(o->x) + m.colWidth(col) - 1),
                    toInt(static_cast<long long>(o->y) + m.rowHeight(row) - 1)};
}

bool isCellVisible(const GridModel& m, const GridView& v, int row, int col) {
    const auto o = cellOrigin(m, v, row, col);
    // Only the far edges need a test: origins are sums of sizes that are at least 0, and
    // cellOrigin gives none for cells scrolled out.
    return o && o->x < v.width && o->y < v.height;
}

std::optional<ScrollLimits> scrollLimits(const GridModel& m, const GridView& v) {
    const int fw = m.fixedColsWidth();
    const int fh = m.fixedRowsHeight();
    if (v.width <= fw || v.height <= fh) return std::nullopt;
    // Without non-fixed rows the first shown row equals rowCount, which lies past the range's
    // maximum, so the range is invalid; columns work alike.
    if (!m.isValidRange(fullyVisibleNonFixedRange(m, v))) return std::nullopt;
    ScrollLimits s;
    s.hPage = v.width - fw;
    s.vPage = v.height - fh;
    const long long hExtent = static_cast<long long>(m.totalWidth()) - fw;
    const long long vExtent = static_cast<long long>(m.totalHeight()) - fh;
    // With an extent of 500 and a page of 200 the maximum is 499, and lastScrollPosition gives 499
    // - 200 + 1 = 300, where the final 200 pixels show.
    s.hMax = s.hPage < hExtent ? toInt(hExtent - 1) : 0;
    s.vMax = s.vPage < vExtent ? toInt(vExtent - 1) : 0;
    return s;
}

int lastScrollPosition(int max, int page) {
    if (max <= 0) return 0;
    return std::max(0, toInt(static_cast<long long>(max) - page + 1));
}

std::optional<int> scrollTarget(const GridModel& m, const GridView& v, bool horizontal, ScrollAction a,
                                int pos, int max) {
    const GridCellId tl = topLeftNonFixedCell(m, v);
    const int first = horizontal ? tl.col : tl.row;
    const int fixed = horizontal ? m.fixedColCount() : m.fixedRowCount();
    const auto size = [&](int i) { return horizontal ? m.colWidth(i) : m.rowHeight(i); };
    const int page = horizontal ? v.width - m.fixedColsWidth() : v.height - m.fixedRowsHeight();
    switch (a) {
        case ScrollAction::LineBack:
            // Stepping back uses the size of the item before the first shown one, so there must be
            // a non-fixed item there.
            if (pos >= 1 && first > fixed) return std::max(0, pos - size(first - 1));
            return std::nullopt;
        case ScrollAction::LineForward:
            // size is -1 for an index outside the grid, which rules out a step when there is no
            // non-fixed item.
            if (pos < max && size(first) >= 0) return toInt(static_cast<long long>(pos) + size(first));
            return std::nullopt;
        case ScrollAction::PageBack:
            if (pos >= 1) return std::max(0, pos - page);
            return std::nullopt;
        case ScrollAction::PageForward:
            if (pos < max) return toInt(std::min<long long>(max, static_cast<long long>(pos) + page));
            return std::nullopt;
        case ScrollAction::ToStart:
            if (pos >= 1) return 0;
            return std::nullopt;
        case ScrollAction::ToEnd:
            if (pos < max) return max;
            return std::nullopt;
    }
    return std::nullopt;
}

// Both edges of the hit column count. For a column at 100 with width 50 and capture 3, x up to 103
// and x from 147 match. A point that hits no cell gives -1, for which cellOrigin returns none.
bool isOverColDivider(const GridModel& m, const GridView& v, GridPoint p, int capture) {
    if (p.y >= m.fixedRowsHeight()) return false;
    const GridCellId k = cellAtPoint(m, v, p, true);
    const auto o = cellOrigin(m, v, k.row, k.col);
    if (!o) return false;
    return (p.x - o->x <= capture && k.col != 0) ||
           (static_cast<long long>(o->x) + m.colWidth(k.col) - p.x <= capture);
}

bool isOverRowDivider(const GridModel& m, const GridView& v, GridPoint p, int capture) {
    if (p.x >= m.fixedColsWidth()) return false;
    const GridCellId k = cellAtPoint(m, v, p, true);
    const auto o = cellOrigin(m, v, k.row, k.col);
    if (!o) return false;
    return (p.y - o->y <= capture && k.row != 0) ||
           (static_cast<long long>(o->y) + m.rowHeight(k.row) - p.y <= capture);
}

}  // namespace grid
