// Where the keyboard moves the focus cell. No Qt: the widget turns key presses into GridKey and
// applies the result (scrolling, selection, focus).
#pragma once

#include <optional>

#include "monitor/grid/grid_model.h"

namespace grid {

struct GridMove {
    GridCellId next;
    bool wrapped = false;  // Tab went on to the next (Shift+Tab: previous) row
    bool operator==(const GridMove&) const = default;
};

// The cell the focus moves to for `key` from `focus`, or none when the grid leaves the key to
// the default handling (no valid focus cell, Tab at the last cell, Shift+Tab at the first, keys
// that do not navigate). A move that stays on the focus cell (an arrow at the edge) returns the
// focus itself.
//
// Arrows move one cell, never into the fixed cells nor past the last. Tab moves right and wraps
// to the first non-fixed column of the next row; Shift+Tab moves left and wraps to the last
// column of the row above (not into the fixed rows). Home and End go to the first non-fixed and
// the last row. Page Up and Page Down move by the rows the page scroll moved the top row
// (`topRowDelta`: new top row minus old); when the page did not scroll they go to the first
// non-fixed (last) row.
std::optional<GridMove> navigate(const GridModel& m, GridCellId focus, GridKey key, bool shift,
                                 int topRowDelta = 0);

}  // namespace grid
