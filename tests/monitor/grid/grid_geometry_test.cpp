#include "monitor/grid/grid_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace grid;

// 10 rows x 6 columns, one fixed row and column. Fixed column 30 px wide, the others 40; every
// row 20 px high. Columns: 0..29, 30..69, 70..109, 110..149, 150..189, 190..229.
// Rows: 0..19, 20..39, 40..59, 60..79, ...
struct Fixture {
    GridModel m;
    Fixture(int rows = 10, int cols = 6) {
        m.setFontMetrics(2, 20, 40);
        m.setRows(rows);
        m.setCols(cols);
        m.setFixedRows(1);
        m.setFixedCols(1);
        m.setColWidth(0, 30);
    }
};

// The client shows 150 x 70: column 3 ends exactly at the right edge, row 3 is cut in half.
const GridView kView{0, 0, 150, 70};

std::string str(GridCellId c) {
    return std::to_string(c.row) + "," + std::to_string(c.col);
}

TEST(GridGeometry, CellAtPoint) {
    Fixture f;
    struct Case {
        GridPoint p;
        bool allowFixed;
        GridView v;
        GridCellId expected;
    };
    const Case cases[] = {
        {{29, 19}, true, kView, {0, 0}},  // last pixel of the corner
        {{30, 20}, true, kView, {1, 1}},  // first pixel of the next cell
        {{69, 39}, true, kView, {1, 1}},  // last pixel of a cell
        {{70, 40}, true, kView, {2, 2}},  // first pixel of the next
        {{29, 19}, false, kView, {-1, -1}},
        {{35, 5}, false, kView, {-1, 1}},  // column header without fixed cells
        {{5, 35}, false, kView, {1, -1}},
        {{-1, 5}, true, kView, {0, -1}},
        {{5, -1}, true, kView, {-1, 0}},
        {{149, 69}, true, kView, {3, 3}},
        {{150, 80}, true, kView, {4, 4}},  // past the client edge but still a cell
        {{1000, 1000}, true, kView, {-1, -1}},
        // Scrolled 40 px right: column 2 shows next to the fixed column.
        {{35, 25}, true, {40, 0, 150, 70}, {1, 2}},
        // Scrolled by 1 px: drawing snaps to the next whole column.
        {{35, 25}, true, {1, 0, 150, 70}, {1, 2}},
        {{5, 25}, true, {0, 20, 150, 70}, {2, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str(cellAtPoint(f.m, c.v, c.p, c.allowFixed)), str(c.expected))
            << c.p.x << "," << c.p.y << " fixed " << c.allowFixed << " scroll " << c.v.scrollX << ","
            << c.v.scrollY;
    }
}

TEST(GridGeometry, CellRectsAndOrigins) {
    Fixture f;
    struct Case {
        int row, col;
        GridView v;
        std::optional<GridRect> expected;
    };
    const Case cases[] = {
        {0, 0, kView, GridRect{0, 0, 29, 19}},
        {2, 2, kView, GridRect{70, 40, 109, 59}},
        {1, 0, kView, GridRect{0, 20, 29, 39}},
        {9, 5, kView, GridRect{190, 180, 229, 199}},  // beyond the client area
        {1, 1, {40, 0, 150, 70}, std::nullopt},       // scrolled out to the left
        {0, 1, {40, 0, 150, 70}, std::nullopt},       // its header too
        {0, 2, {40, 0, 150, 70}, GridRect{30, 0, 69, 19}},
        {1, 0, {0, 20, 150, 70}, std::nullopt},
        {2, 0, {0, 20, 150, 70}, GridRect{0, 20, 29, 39}},
        {10, 0, kView, std::nullopt},
        {0, -1, kView, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        const auto r = cellRect(f.m, c.v, c.row, c.col);
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (r) {
            EXPECT_EQ(*r, *c.expected);
        }
    }
}

TEST(GridGeometry, VisibleAndFullyVisibleRanges) {
    Fixture f;
    GridPoint end;
    EXPECT_EQ(visibleNonFixedRange(f.m, kView, &end), GridCellRange(1, 1, 3, 3));
    EXPECT_EQ(end, (GridPoint{150, 70}));
    // Row 3 sticks out below; column 3 ends exactly on the edge and counts as fully visible.
    EXPECT_EQ(fullyVisibleNonFixedRange(f.m, kView), GridCellRange(1, 1, 2, 3));
    EXPECT_TRUE(isCellVisible(f.m, kView, 3, 1));
    EXPECT_TRUE(isCellVisible(f.m, kView, 3, 3));
    EXPECT_FALSE(isCellVisible(f.m, kView, 3, 4));
    EXPECT_FALSE(isCellVisible(f.m, kView, 4, 1));

    // A wide client: the cells end before the edge and the covered part ends with them.
    EXPECT_EQ(visibleNonFixedRange(f.m, {0, 0, 400, 400}, &end), GridCellRange(1, 1, 9, 5));
    EXPECT_EQ(end, (GridPoint{230, 200}));

    // Scrolled to row 5 and column 3.
    EXPECT_EQ(topLeftNonFixedCell(f.m, {80, 80, 150, 70}), GridCellId(5, 3));
    EXPECT_EQ(visibleNonFixedRange(f.m, {80, 80, 150, 70}), GridCellRange(5, 3, 7, 5));
    // The top-left cell never passes the last row or column.
    EXPECT_EQ(topLeftNonFixedCell(f.m, {100000, 100000, 150, 70}), GridCellId(9, 5));
}

TEST(GridGeometry, ScrollLimits) {
    Fixture f;
    const auto s = scrollLimits(f.m, kView);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->hPage, 120);
    EXPECT_EQ(s->vPage, 50);
    EXPECT_EQ(s->hMax, 230 - 30 - 1);  // total - fixed - 1 exactly when the page is smaller
    EXPECT_EQ(s->vMax, 200 - 20 - 1);
    // The bar's last position puts the last column at the right edge.
    EXPECT_EQ(lastScrollPosition(s->hMax, s->hPage), 230 - 150);
    EXPECT_EQ(lastScrollPosition(0, 50), 0);

    const auto fits = scrollLimits(f.m, {0, 0, 230, 200});
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->hMax, 0);
    EXPECT_EQ(fits->vMax, 0);
    const auto oneShort = scrollLimits(f.m, {0, 0, 229, 199});
    ASSERT_TRUE(oneShort);
    EXPECT_EQ(oneShort->hMax, 199);
    EXPECT_EQ(lastScrollPosition(oneShort->hMax, oneShort->hPage), 1);

    // Cases where the bars are left as they are.
    Fixture onlyFixed(1, 6);
    EXPECT_FALSE(scrollLimits(onlyFixed.m, kView));
    EXPECT_FALSE(scrollLimits(f.m, {0, 0, 30, 70}));  // no room beside the fixed column
    EXPECT_FALSE(scrollLimits(f.m, {0, 0, 150, 20}));
}

TEST(GridGeometry, ScrollSteps) {
    Fixture f;
    const int hMax = 199;
    struct Case {
        const char* what;
        bool horizontal;
        ScrollAction a;
        int pos;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"line right by the left column's width", true, ScrollAction::LineForward, 0, 40},
        {"line right at the maximum", true, ScrollAction::LineForward, hMax, std::nullopt},
        {"line left at the start", true, ScrollAction::LineBack, 0, std::nullopt},
        {"line left by the column before", true, ScrollAction::LineBack, 40, 0},
        {"line left from a part column", true, ScrollAction::LineBack, 5, 0},
        {"page right", true, ScrollAction::PageForward, 0, 120},
        {"page right stops at the maximum", true, ScrollAction::PageForward, 150, hMax},
        {"page left", true, ScrollAction::PageBack, 130, 10},
        {"page left not below 0", true, ScrollAction::PageBack, 100, 0},
        {"page left at the start", true, ScrollAction::PageBack, 0, std::nullopt},
        {"far left", true, ScrollAction::ToStart, 5, 0},
        {"far left at the start", true, ScrollAction::ToStart, 0, std::nullopt},
        {"far right", true, ScrollAction::ToEnd, 0, hMax},
        {"far right at the maximum", true, ScrollAction::ToEnd, hMax, std::nullopt},
        {"line down", false, ScrollAction::LineForward, 0, 20},
        {"line up", false, ScrollAction::LineBack, 20, 0},
        {"page down", false, ScrollAction::PageForward, 0, 50},
    };
    for (const auto& c : cases) {
        GridView v = kView;
        (c.horizontal ? v.scrollX : v.scrollY) = c.pos;
        EXPECT_EQ(scrollTarget(f.m, v, c.horizontal, c.a, c.pos, c.horizontal ? hMax : 179), c.expected)
            << c.what;
    }
}

TEST(GridGeometry, DividerCaptureZones) {
    Fixture f;
    struct Case {
        GridPoint p;
        bool col;  // column divider, else row divider
        bool expected;
    };
    const Case cases[] = {
        {{69, 5}, true, true},                            // last pixel of column 1
        {{67, 5}, true, true},                            // 3 px before the divider
        {{66, 5}, true, false},   {{70, 5}, true, true},  // first pixel of column 2
        {{73, 5}, true, true},    {{74, 5}, true, false},
        {{1, 5}, true, false},                              // the left edge of column 0 is no divider
        {{29, 5}, true, true},    {{70, 25}, true, false},  // only inside the fixed rows
        {{5, 39}, false, true},   {{5, 43}, false, true},
        {{5, 44}, false, false},  {{5, 1}, false, false},  // the top edge of row 0
        {{35, 39}, false, false},                          // only inside the fixed columns
    };
    for (const auto& c : cases) {
        const bool got = c.col ? isOverColDivider(f.m, kView, c.p, 3) : isOverRowDivider(f.m, kView, c.p, 3);
        EXPECT_EQ(got, c.expected) << (c.col ? "col " : "row ") << c.p.x << "," << c.p.y;
    }
}

}  // namespace
