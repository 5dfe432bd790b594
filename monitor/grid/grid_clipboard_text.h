// The plain-text layout in which the grid hands cell texts to the clipboard and to drag and drop,
// and the rules by which pasted or dropped text is cut into cells. No Qt: the rules are tested
// with tables.
//
// Copy: the bounding range of the selected cells, row by row; within a row, for each column of
// the range, the cell's text when the cell is selected (" " when that text is empty) and nothing
// when it is not; "\t" between columns, "\n" between rows, nothing after the last.
//
// Paste: lines end at "\n". Within a line every run of tab, comma and line feed separates two
// tokens (empty fields vanish, a comma inside a text splits it), and each token loses leading
// and trailing white space (space, tab, CR, LF, VT, FF). An empty line that is not the last
// empties the first cell of its row. A copy followed by a paste restores the layout, because an
// empty selected cell travels as " ".
//
// Texts are UTF-8; the delimiters are ASCII, so a multi-byte character is never split.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/grid/grid_types.h"

namespace grid {

// The text of the selected cells of `range` (an empty text for an empty range). `isSelected`
// and `textOf` are asked about the cells of the range only.
std::string selectionText(const GridCellRange& range, const std::function<bool(int, int)>& isSelected,
                          const std::function<std::string(int, int)>& textOf);

// One token of pasted text and where it lands, counted from the cell the paste starts at.
struct PastedCell {
    int rowOffset = 0;
    int colOffset = 0;
    std::string text;  // trimmed

    bool operator==(const PastedCell&) const = default;
};

// The tokens of `text` in reading order. Text after a NUL character is ignored (another program
// may hand over a terminated buffer).
std::vector<PastedCell> parsePastedText(std::string_view text);

}  // namespace grid
