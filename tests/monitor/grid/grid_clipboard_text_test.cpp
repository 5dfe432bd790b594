// The clipboard text layout of a selection and the cutting of pasted text into cells.
#include "monitor/grid/grid_clipboard_text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using grid::parsePastedText;
using grid::PastedCell;
using grid::selectionText;

struct Cells {
    std::map<std::pair<int, int>, std::string> texts;
    std::set<std::pair<int, int>> selected;
};

// The layout code reaches the cells only through two callbacks, one for whether a cell is selected
// and one for its text.
std::string copy(const GridCellRange& range, const Cells& cells) {
    return selectionText(
        range,
        [&](int r, int c) {
            return cells.selected.count({r, c}) != 0;
        },
        [&](int r, int c) {
            const auto it = cells.texts.find({r, c});
            return it == cells.texts.end() ? std::string() : it->second;
        });
}

TEST(GridClipboardText, CopyLaysTheBoundingRangeOutWithTabsAndLineFeeds) {
    struct Case {
        const char* name;
        GridCellRange range;
        Cells cells;
        std::string expected;
    };
    // Ranges are first row, first column, last row, last column. A selected empty cell is written
    // as one blank and an unselected cell as nothing. The blank matters on pasting, where a run of
    // delimiters counts as one: "x\t \tz" yields three cells, but "x\t\tz" would yield two and
    // move z one column left.
    const Case cases[] = {
        {"row of three, the middle one empty",
         {1, 1, 1, 3},
         {{{{1, 1}, "x"}, {{1, 3}, "z"}}, {{1, 1}, {1, 2}, {1, 3}}},
         "x\t \tz"},
        {"two by two block with an empty cell",
         {1, 1, 2, 2},
         {{{{1, 1}, "a"}, {{2, 1}, "c"}, {{2, 2}, "d"}}, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
         "a\t \nc\td"},
        {"two separate cells: unselected cells in the range give nothing",
         {1, 1, 2, 3},
         {{{{1, 1}, "p"}, {{2, 3}, "q"}, {{1, 2}, "not selected"}}, {{1, 1}, {2, 3}}},
         "p\t\t\n\t\tq"},
        {"one cell", {3, 2, 3, 2}, {{{{3, 2}, "100"}}, {{3, 2}}}, "100"},
        {"one empty cell", {3, 2, 3, 2}, {{}, {{3, 2}}}, " "},
        {"text other than ASCII",
         {1, 1, 1, 2},
         {{{{1, 1}, "最小相位"}, {{1, 2}, "20"}}, {{1, 1}, {1, 2}}},
         "最小相位\t20"},
    };
    for (const Case& c : cases) EXPECT_EQ(copy(c.range, c.cells), c.expected) << c.name;
}

TEST(GridClipboardText, PasteSplitsLinesAndRunsOfDelimitersAndTrimsTokens) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<PastedCell> expected;
    };
    // Offsets count from 0 at the first pasted cell. Delimiters at the start of a line are
    // dropped, so q lands in column 0 and not in its copied column 2. A token of white space alone
    // still makes a cell, with empty text. The length 7 in the NUL case keeps the bytes after the
    // zero, so the parser itself has to stop there.
    const Case cases[] = {
        {"a copied row with an empty cell", "x\t \tz", {{0, 0, "x"}, {0, 1, ""}, {0, 2, "z"}}},
        {"two separate cells: a run of delimiters counts as one", "p\t\t\n\t\tq", {{0, 0, "p"}, {1, 0, "q"}}},
        {"commas split, carriage returns are trimmed",
         "1,2\r\n3,4",
         {{0, 0, "1"}, {0, 1, "2"}, {1, 0, "3"}, {1, 1, "4"}}},
        {"an empty line in the middle empties its first cell",
         "a\n\nb",
         {{0, 0, "a"}, {1, 0, ""}, {2, 0, "b"}}},
        {"an empty last line gives nothing", "a\tb\n", {{0, 0, "a"}, {0, 1, "b"}}},
        {"empty text", "", {}},
        {"only delimiters", "\t,\t", {}},
        {"white space around tokens", " 1 ,\v2\f\t  ", {{0, 0, "1"}, {0, 1, "2"}, {0, 2, ""}}},
        {"a comma inside a text splits it", "Smith, John", {{0, 0, "Smith"}, {0, 1, "John"}}},
        {"text after a NUL is ignored", std::string("a\tb\0c\td", 7), {{0, 0, "a"}, {0, 1, "b"}}},
        {"text other than ASCII", "最小相位\t线性相位", {{0, 0, "最小相位"}, {0, 1, "线性相位"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parsePastedText(c.text), c.expected) << c.name;
}

TEST(GridClipboardText, CopyThenPasteRestoresABlockWithEmptyCells) {
    Cells cells;
    const GridCellRange range{1, 1, 3, 3};
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            cells.selected.insert({r, c});
            // A checkerboard: 11, 13, 22, 31 and 33 get text and the four cells between them stay
            // empty, so each row and column has a gap.
            if ((r + c) % 2 == 0) cells.texts[{r, c}] = std::to_string(r * 10 + c);
        }
    }
    const std::vector<PastedCell> pasted = parsePastedText(copy(range, cells));
    // All nine cells must come back, the empty ones too; otherwise pasting would leave old text
    // standing where the copied cell was empty.
    ASSERT_EQ(pasted.size(), 9u);
    for (const PastedCell& p : pasted) {
        // The block starts at row 1 and column 1, so 1 is added to each offset to find the source
        // cell.
        const int r = 1 + p.rowOffset, c = 1 + p.colOffset;
        const auto it = cells.texts.find({r, c});
        EXPECT_EQ(p.text, it == cells.texts.end() ? "" : it->second) << r << "," << c;
    }
}

}  // namespace
