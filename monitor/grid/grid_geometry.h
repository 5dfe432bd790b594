// Where the grid's cells lie in the client area, which of them are visible, and how the scroll
// positions move. Pure functions of a GridModel and a GridView; no Qt.
//
// Coordinates are client pixels of the grid's viewport. The fixed rows take the top
// fixedRowsHeight pixels and the fixed columns the left fixedColsWidth pixels; they never
// scroll. The non-fixed area scrolls in pixels: each scroll position is a pixel offset into the
// non-fixed rows or columns, and the first visible non-fixed row (column) is the first whose
// edge lies at or past that offset, so drawing always starts at a whole row and column.
// Cell rectangles are inclusive: right = left + width - 1, bottom = top + height - 1.
#pragma once

#include <optional>

#include "monitor/grid/grid_model.h"

namespace grid {

// The scroll positions and the client size.
struct GridView {
    int scrollX = 0;
    int scrollY = 0;
    int width = 0;
    int height = 0;
};

struct GridPoint {
    int x = 0;
    int y = 0;
    bool operator==(const GridPoint&) const = default;
};

// Inclusive rectangle.
struct GridRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool operator==(const GridRect&) const = default;
};

// The first non-fixed row and column shown at the current scroll positions.
GridCellId topLeftNonFixedCell(const GridModel& m, const GridView& v);

// Top-left non-fixed cell to the last row and column that at least partly show. `coveredEnd`
// receives the exclusive end (x, y) of the part of the client area the cells cover: the client
// edge when the last visible cell reaches it, else the end of the last cell.
GridCellRange visibleNonFixedRange(const GridModel& m, const GridView& v, GridPoint* coveredEnd = nullptr);

// The same without a last row or column that sticks out past the client edge.
GridCellRange fullyVisibleNonFixedRange(const GridModel& m, const GridView& v);

// The cell under a point; -1 in a coordinate that hits no cell, and in a fixed row or column
// unless allowFixed. A point on a cell's right or bottom pixel belongs to that cell.
GridCellId cellAtPoint(const GridModel& m, const GridView& v, GridPoint p, bool allowFixed);

// Top-left pixel of a cell; none for a cell outside the grid or scrolled out above or left of
// the non-fixed area. It may lie past the client's right or bottom edge.
std::optional<GridPoint> cellOrigin(const GridModel& m, const GridView& v, int row, int col);
std::optional<GridRect> cellRect(const GridModel& m, const GridView& v, int row, int col);

// Not scrolled out above or left, and the cell's top-left lies inside the client area (a partly
// visible cell counts).
bool isCellVisible(const GridModel& m, const GridView& v, int row, int col);

// The scroll ranges: maxima as the grid keeps them (total - fixed - 1 when the page is smaller
// than the non-fixed extent, else 0) and the page sizes. The scroll bar's last position is
// max - page + 1. None when the bars must be left as they are (no room for non-fixed cells, or
// no non-fixed row or column).
struct ScrollLimits {
    int hMax = 0;
    int vMax = 0;
    int hPage = 0;
    int vPage = 0;
};
std::optional<ScrollLimits> scrollLimits(const GridModel& m, const GridView& v);

// Position of the last scroll step when the bar reaches its end: max - page + 1, at least 0.
int lastScrollPosition(int max, int page);

enum class ScrollAction { LineBack, LineForward, PageBack, PageForward, ToStart, ToEnd };

// The new position for a scroll action, or none when the action does nothing there. A line is
// the width of the column next to the left edge (the height of the row next to the top); a page
// is the client extent less the fixed part. `max` is the grid's maximum (ScrollLimits); the
// caller clamps the result to the scroll bar.
std::optional<int> scrollTarget(const GridModel& m, const GridView& v, bool horizontal, ScrollAction a,
                                int pos, int max);

// Whether a point lies within `capture` pixels of a column divider inside the fixed rows (a row
// divider inside the fixed columns). The left edge of column 0 (top edge of row 0) is no divider.
bool isOverColDivider(const GridModel& m, const GridView& v, GridPoint p, int capture);
bool isOverRowDivider(const GridModel& m, const GridView& v, GridPoint p, int capture);

}  // namespace grid
