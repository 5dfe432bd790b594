// Printing arithmetic: the page mapping's sizes and the cutting of data rows into pages.
#include "monitor/grid/grid_print_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using grid::mulDiv;
using grid::PageRows;
using grid::paginateRows;
using grid::printLayout;

// Halves round away from zero: 10*3/4 is 7.5 and gives 8, and -7.5 gives -8. A zero divisor or a
// quotient beyond int gives -1, but INT_MAX*2/2 must succeed although its product exceeds int.
TEST(GridPrintLayout, MulDivRoundsAndRefusesWhatItCannotRepresent) {
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {10, 3, 4, 8},        {10, 1, 3, 3}, {-10, 3, 4, -8},          {10, 3, -4, -8},
        {624, 800, 600, 832}, {5, 5, 0, -1}, {INT_MAX, 2, 2, INT_MAX}, {INT_MAX, 4, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(GridPrintLayout, PageIsTheGridWidthWithMarginsScaledToThePrintableArea) {
    const auto l = printLayout(4, 10, 592, 20, 600, 800);
    EXPECT_EQ(l.pageWidth, 592 + 8 * 4);
    EXPECT_EQ(l.pageHeight, 832);  // 624 x 800 / 600
    // 832 - 60 - 20 = 752, the height the 200-row test below paginates with.
    EXPECT_EQ(l.usablePageHeight, 832 - 6 * 10 - 20);
    EXPECT_EQ(l.deviceWidth, 600);
    EXPECT_EQ(l.deviceHeight, 800);

    // A grid twice as wide: the same printable area shows it half as large, the aspect ratio kept.
    const auto wide = printLayout(4, 10, 2 * 624 - 32, 20, 600, 800);
    // 2 * 624 - 32 = 1216, and the 32 of margins bring it to 1248, exactly double 624.
    EXPECT_EQ(wide.pageWidth, 2 * l.pageWidth);
    EXPECT_EQ(wide.pageHeight, 2 * l.pageHeight);
    EXPECT_DOUBLE_EQ(double(wide.deviceWidth) / wide.pageWidth, 0.5 * l.deviceWidth / l.pageWidth);
}

TEST(GridPrintLayout, DegenerateSizesNeverOverflow) {
    // A zero device width is the divisor of the height scaling, so mulDiv's -1 comes through.
    EXPECT_EQ(printLayout(4, 10, 100, 20, 0, 800).pageHeight, -1);
    // Adding the margins to INT_MAX would overflow, so width and height are both expected to stop
    // at INT_MAX.
    const auto huge = printLayout(4, 10, INT_MAX, 0, 100, 1000);
    EXPECT_EQ(huge.pageWidth, INT_MAX);
    EXPECT_EQ(huge.pageHeight, INT_MAX);
    // Fixed rows taller than the page leave no room for data rows.
    EXPECT_LT(printLayout(4, 10, 100, 5000, 600, 800).usablePageHeight, 0);
}

TEST(GridPrintLayout, RowsGoOnAPageWhileTheyFitAndATallRowGetsItsOwnPage) {
    struct Case {
        const char* name;
        std::vector<int> heights;
        int usable;
        // Each range is half-open: {0, 3} holds rows 0, 1 and 2, and the next page starts at 3.
        std::vector<PageRows> expected;
    };
    // A page takes at least one row even when the usable height is zero or negative, so pagination
    // always advances. With {50, 10, 10} and 30, row 0 overfills its page alone, then 10 + 10 fits
    // on the next.
    const Case cases[] = {
        {"no rows", {}, 30, {}},
        {"rows that add up exactly to the usable height", {10, 10, 10}, 30, {{0, 3}}},
        {"one pixel more moves the last row on", {10, 10, 11}, 30, {{0, 2}, {2, 3}}},
        {"a single tall row is printed on page 1", {50}, 30, {{0, 1}}},
        {"a tall first row, then short ones", {50, 10, 10}, 30, {{0, 1}, {1, 3}}},
        {"a tall row in the middle", {10, 50, 10}, 30, {{0, 1}, {1, 2}, {2, 3}}},
        {"no room at all: a row a page", {5, 5, 5}, 0, {{0, 1}, {1, 2}, {2, 3}}},
        {"negative room", {5, 5}, -40, {{0, 1}, {1, 2}}},
        {"rows of zero height stay with the page", {30, 0, 0, 1}, 30, {{0, 3}, {3, 4}}},
    };
    for (const Case& c : cases) EXPECT_EQ(paginateRows(c.heights, c.usable), c.expected) << c.name;
}

TEST(GridPrintLayout, TwoHundredRowsFillWholePagesInOrder) {
    const std::vector<int> heights(200, 20);
    const std::vector<PageRows> pages = paginateRows(heights, 752);  // 37 rows of 20 a page
    ASSERT_EQ(pages.size(), 6u);
    int next = 0;
    // Each page must start where the previous one ended, which rules out gaps, overlaps and
    // reordering.
    for (const PageRows& p : pages) {
        EXPECT_EQ(p.first, next);
        EXPECT_LE(p.end - p.first, 37);
        next = p.end;
    }
    EXPECT_EQ(next, 200);
    // 37 rows take 740 of 752 and a 38th would need 760. Five full pages end at row 185, leaving
    // 15 rows for the sixth.
    EXPECT_EQ(pages.back().first, 5 * 37);
}

}  // namespace
