/*
 * Works out which cell a key press leads to, without changing the model or scrolling. It reads the
 * grid's counts, copies the focus into the result and lets the key alter that copy, bounded by the
 * first non-fixed and the last cell. The page keys need the scroll to have happened already,
 * because the distance the top row moved is an input.
 */
#include "monitor/grid/grid_navigation.h"

#include <algorithm>

namespace grid {

std::optional<GridMove> navigate(const GridModel& m, GridCellId focus, GridKey key, bool shift,
                                 int topRowDelta) {
    // A valid focus also proves that there is at least one row and one column, so lastRow and
    // lastCol cannot be -1 below.
    if (!m.isValidCell(focus)) return std::nullopt;
    const int firstRow = m.fixedRowCount();
    const int firstCol = m.fixedColCount();
    const int lastRow = m.rowCount() - 1;
    const int lastCol = m.colCount() - 1;
    GridMove move{focus, false};
    GridCellId& next = move.next;
    switch (key) {
        case GridKey::Tab:
            if (shift) {
                if (next.col > firstCol) {
                    --next.col;
                } else if (next.col == firstCol && next.row > firstRow) {
                    --next.row;
                    next.col = lastCol;
                    move.wrapped = true;
                } else {
                    return std::nullopt;
                }
            } else {
                if (next.col < lastCol) {
                    ++next.col;
                } else if (next.row < lastRow) {
                    ++next.row;
                    next.col = firstCol;
                    move.wrapped = true;
                } else {
                    return std::nullopt;
                }
            }
            break;
        case GridKey::PageUp:
            // The delta is negative after scrolling up: with one fixed row, focus row 12 and delta
            // -5 give 7, while row 4 would give -1 and is held at 1.
            next.row = topRowDelta == 0 ? firstRow : std::max(firstRow, next.row + topRowDelta);
            break;
        case GridKey::PageDown:
            next.row = topRowDelta == 0 ? lastRow : std::min(lastRow, next.row + topRowDelta);
            break;
        case GridKey::End:
            next.row = lastRow;
            break;
        case GridKey::Home:
            next.row = firstRow;
            break;
        case GridKey::Left:
            if (next.col > firstCol) --next.col;
            break;
        case GridKey::Right:
            if (next.col < lastCol) ++next.col;
            break;
        case GridKey::Up:
            if (next.row > firstRow) --next.row;
            break;
        case GridKey::Down:
            if (next.row < lastRow) ++next.row;
            break;
        default:
            return std::nullopt;
    }
    return move;
}

}  // namespace grid
