/*
 * Turns a block of cells into tab-separated text and cuts incoming text into tokens with row and
 * column offsets. Neither direction keeps state: copying asks the caller's callbacks about the
 * cells, and parsing walks a view of the input and allocates strings only for its results. They
 * meet in the space written for an empty selected cell, which parsing trims back to "".
 */
#include "monitor/grid/grid_clipboard_text.h"

namespace grid {

namespace {

constexpr std::string_view kDelimiters = "\t,\n";
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kWhiteSpace);
    return s.substr(first, last - first + 1);
}

}  // namespace

std::string selectionText(const GridCellRange& range, const std::function<bool(int, int)>& isSelected,
                          const std::function<std::string(int, int)>& textOf) {
    std::string out;
    for (int r = range.minRow; r <= range.maxRow; ++r) {
        if (r > range.minRow) out += '\n';
        for (int c = range.minCol; c <= range.maxCol; ++c) {
            if (c > range.minCol) out += '\t';
            if (!isSelected(r, c)) continue;
            const std::string t = textOf(r, c);
            out += t.empty() ? std::string(" ") : t;
        }
    }
    return out;
}

std::vector<PastedCell> parsePastedText(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<PastedCell> cells;
    int row = 0;
    for (;;) {
        const auto lineEnd = text.find('\n');
        const bool last = lineEnd == std::string_view::npos;
        std::string_view line = last ? text : text.substr(0, lineEnd);
        // An empty line in the middle still empties its row's first cell.
        if (line.empty() && !last) line = " ";
        // Columns count tokens, not fields: "a\t\tb" puts b at offset 1.
        int col = 0;
        std::size_t pos = 0;
        while ((pos = line.find_first_not_of(kDelimiters, pos)) != std::string_view::npos) {
            const auto end = line.find_first_of(kDelimiters, pos);
            const std::string_view token = line.substr(pos, end == std::string_view::npos ? end : end - pos);
            cells.push_back({row, col++, std::string(trimmed(token))});
            if (end == std::string_view::npos) break;
            pos = end;
        }
        // After a trailing "\n" the last line is empty and has no token, so "a\n" yields one cell.
        if (last) break;
        text.remove_prefix(lineEnd + 1);
        ++row;
    }
    return cells;
}

}  // namespace grid
