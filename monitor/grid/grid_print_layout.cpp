/*
 * Computes page sizes and page breaks for printing a grid. printLayout scales the page to the
 * device's proportions through mulDiv and derives the height left for data rows, which is the
 * limit paginateRows is meant to receive. Sums are made in 64 bits and narrowed at the end.
 */
#include "monitor/grid/grid_print_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace grid {

namespace {

int clampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t num = static_cast<std::int64_t>(a) * b;
    // Round half away from zero.
    const std::int64_t half = (c > 0 ? c : -static_cast<std::int64_t>(c)) / 2;
    const bool negative = (num < 0) != (c < 0);
    const std::int64_t absNum = num < 0 ? -num : num;
    // Widened before negating, because -INT_MIN does not fit an int.
    const std::int64_t absC = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // For 7 * 1 / 2, half is 1 and (7 + 1) / 2 gives 4; -7 gives -4.
    const std::int64_t q = (absNum + half) / absC;
    const std::int64_t r = negative ? -q : q;
    if (r > INT_MAX || r < INT_MIN) return -1;
    return static_cast<int>(r);
}

PrintLayout printLayout(int charWidth, int lineHeight, int totalWidth, int fixedRowsHeight, int deviceWidth,
                        int deviceHeight) {
    PrintLayout l;
    l.charWidth = charWidth;
    l.lineHeight = lineHeight;
    l.deviceWidth = deviceWidth;
    l.deviceHeight = deviceHeight;
    l.pageWidth = clampToInt(static_cast<long long>(totalWidth) + 8LL * charWidth);
    if (deviceWidth > 0 && deviceHeight > 0) {
        const int h = mulDiv(l.pageWidth, deviceHeight, deviceWidth);
        l.pageHeight = h < 0 ? INT_MAX : h;  // -1 here only means overflow
    } else {
        l.pageHeight = -1;
    }
    // With a page height of 1284, lines of 15 and fixed rows of 20, this leaves 1284 - 90 - 20 =
    // 1174.
    l.usablePageHeight =
        clampToInt(static_cast<long long>(l.pageHeight) - 6LL * lineHeight - fixedRowsHeight);
    return l;
}

std::vector<PageRows> paginateRows(const std::vector<int>& rowHeights, int usableHeight) {
    std::vector<PageRows> pages;
    const int n = static_cast<int>(rowHeights.size());
    int first = 0;
    long long sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += rowHeights[static_cast<std::size_t>(i)];
        // Heights 40, 40, 40 with 100 usable reach 120 at the third row, giving pages [0, 2) and
        // [2, 3). The i > first test prevents empty pages.
        if (sum > usableHeight && i > first) {
            pages.push_back({first, i});
            first = i;
            sum = rowHeights[static_cast<std::size_t>(i)];
        }
    }
    // The loop closes a page only when a later row overflows it, so the last one is still open
    // here.
    if (n > 0) pages.push_back({first, n});
    return pages;
}

}  // namespace grid
