// The arithmetic of printing a grid: how the grid's pixel sizes map onto the printable area and
// which rows go on which page. No Qt: the rules are tested with tables.
//
// The whole grid width plus a margin of four character widths on each side is scaled to the
// printable width; the page height follows from the printable area's aspect ratio. Every page
// holds a header band (2 lines and 1 blank), the fixed rows, the data rows and a footer band
// (2 lines, with 1 blank above it), so the data rows get the page height less 6 line heights and
// the fixed rows' height.
#pragma once

#include <vector>

namespace grid {

// All values are in the page mapping's logical units (grid pixels) unless said otherwise.
struct PrintLayout {
    int charWidth = 0;         // average width of one printer-font character
    int lineHeight = 0;        // height of one line of the printer font
    int usablePageHeight = 0;  // room for data rows on one page; may be 0 or less on tiny pages
    int pageWidth = 0;         // the grid's total width + 8 character widths
    int pageHeight = 0;        // pageWidth scaled by the device's aspect ratio
    int deviceWidth = 0;       // printable area in device pixels
    int deviceHeight = 0;
};

// a * b / c rounded to the nearest integer, computed in 64 bits; -1 when c is 0 or the result
// does not fit an int.
int mulDiv(int a, int b, int c);

// The layout for a grid of `totalWidth` pixels with fixed rows of `fixedRowsHeight` pixels on a
// printable area of deviceWidth x deviceHeight device pixels. Sizes that would overflow are
// clamped to INT_MAX; with a device width or height of 0 or less the page height is -1.
PrintLayout printLayout(int charWidth, int lineHeight, int totalWidth, int fixedRowsHeight, int deviceWidth,
                        int deviceHeight);

// The data rows of one page: indices [first, end) into the list of data-row heights.
struct PageRows {
    int first = 0;
    int end = 0;

    bool operator==(const PageRows&) const = default;
};

// Cuts the data rows into pages: a page takes rows while the sum of their heights stays within
// `usableHeight` (equal is allowed); the row that would exceed it starts the next page. Every
// page takes at least one row, so a row taller than the usable height has a page of its own (it
// is printed clipped). No rows: no pages.
std::vector<PageRows> paginateRows(const std::vector<int>& rowHeights, int usableHeight);

}  // namespace grid
