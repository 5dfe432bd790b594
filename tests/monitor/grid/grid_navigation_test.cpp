/*
 * Runs a table of key presses through navigate() on one small grid model and checks the optional
 * move that comes back. The call takes only the model, the starting cell, the key, the shift state
 * and a row delta, so no widget or event loop is needed. An empty optional means no move at all,
 * which the table keeps apart from a move that ends on its starting cell.
 */
#include "monitor/grid/grid_navigation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace grid;

TEST(GridNavigation, KeyTable) {
    // 5 rows x 4 columns, one fixed row and column: data cells (1..4, 1..3).
    GridModel m;
    m.setRows(5);
    m.setCols(4);
    m.setFixedRows(1);
    m.setFixedCols(1);
    struct Case {
        const char* what;
        GridCellId from;
        GridKey key;
        bool shift;
        // Signed scroll distance in rows for the page keys: from row 1, 2 leads to row 3; 0 runs
        // to the last or first data row.
        int topDelta;
        std::optional<GridMove> expected;
    };
    // Arrows at an edge return the same cell, while Tab past the last cell returns nothing.
    const Case cases[] = {
        {"right", {1, 1}, GridKey::Right, false, 0, GridMove{{1, 2}}},
        {"right at the last column stays", {1, 3}, GridKey::Right, false, 0, GridMove{{1, 3}}},
        {"left not into the fixed column", {1, 1}, GridKey::Left, false, 0, GridMove{{1, 1}}},
        {"up not into the fixed row", {1, 2}, GridKey::Up, false, 0, GridMove{{1, 2}}},
        {"down", {1, 1}, GridKey::Down, false, 0, GridMove{{2, 1}}},
        {"down at the last row stays", {4, 1}, GridKey::Down, false, 0, GridMove{{4, 1}}},
        {"tab", {2, 2}, GridKey::Tab, false, 0, GridMove{{2, 3}}},
        {"tab wraps at the row end", {1, 3}, GridKey::Tab, false, 0, GridMove{{2, 1}, true}},
        {"tab in the last cell", {4, 3}, GridKey::Tab, false, 0, std::nullopt},
        {"shift+tab", {2, 2}, GridKey::Tab, true, 0, GridMove{{2, 1}}},
        {"shift+tab wraps to the row above", {2, 1}, GridKey::Tab, true, 0, GridMove{{1, 3}, true}},
        {"shift+tab in the first cell", {1, 1}, GridKey::Tab, true, 0, std::nullopt},
        {"home", {3, 2}, GridKey::Home, false, 0, GridMove{{1, 2}}},
        {"end", {2, 2}, GridKey::End, false, 0, GridMove{{4, 2}}},
        {"page down without a scroll", {1, 2}, GridKey::PageDown, false, 0, GridMove{{4, 2}}},
        {"page down by the scrolled rows", {1, 2}, GridKey::PageDown, false, 2, GridMove{{3, 2}}},
        {"page down clamps", {3, 2}, GridKey::PageDown, false, 5, GridMove{{4, 2}}},
        {"page up without a scroll", {4, 2}, GridKey::PageUp, false, 0, GridMove{{1, 2}}},
        {"page up by the scrolled rows", {4, 2}, GridKey::PageUp, false, -2, GridMove{{2, 2}}},
        {"page up clamps", {2, 2}, GridKey::PageUp, false, -9, GridMove{{1, 2}}},
        {"delete is no move", {2, 2}, GridKey::Delete, false, 0, std::nullopt},
        {"no focus cell", {-1, -1}, GridKey::Down, false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = navigate(m, c.from, c.key, c.shift, c.topDelta);
        // Must be fatal: the checks below dereference both optionals, and a mismatch would leave
        // one of them empty.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->next, c.expected->next) << c.what << ": " << got->next.row << "," << got->next.col;
            EXPECT_EQ(got->wrapped, c.expected->wrapped) << c.what;
        }
    }
}

}  // namespace
