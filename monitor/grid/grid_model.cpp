/*
 * Stores the grid's cells row by row, with separate row heights and column widths, and keeps
 * focus, selection and modified marks consistent as these change. The selection lives twice, as a
 * state bit in each cell and as the set selected_, and setCellState keeps the two in step. Growing
 * prepares the new storage before committing it; shrinking first takes the doomed cells out of
 * focus and selection. Selection methods build a range from selectionStart_ and pass it to
 * setSelectedRange, while sorting swaps whole rows by precomputed keys.
 */
#include "monitor/grid/grid_model.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <numeric>

#include "platform/text/gbk_codec.h"

namespace grid {

namespace {

// Only the upper limit is checked because the summed sizes are never negative.
int clampToInt(long long v) {
    return static_cast<int>(std::min<long long>(v, INT_MAX));
}

const std::string& emptyText() {
    // Static, so that cellText can return a reference that stays valid when there is no cell.
    static const std::string empty;
    return empty;
}

}  // namespace

// ---------------------------------------------------------------- counts

GridCell* GridModel::mutableCell(int r, int c) {
    if (!isValidCell(r, c)) return nullptr;
    return &cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
}

const GridCell* GridModel::cell(int r, int c) const {
    if (!isValidCell(r, c)) return nullptr;
    return &cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
}

bool GridModel::setRows(int n) {
    if (n < 0) return false;
    const int old = rowCount();
    if (n == old) return true;

    // Build everything that can fail first, so that running out of memory leaves the grid as
    // it was.
    if (n > old) {
        try {
            // Reserving here lets the final push_back calls run without allocating. A throw before
            // them leaves the row count and the heights unchanged.
            cells_.reserve(static_cast<std::size_t>(n));
            std::vector<int> heights = rowHeights_;
            heights.resize(static_cast<std::size_t>(n), defaultRowHeight_);
            std::vector<std::vector<GridCell>> added;
            added.reserve(static_cast<std::size_t>(n - old));
            for (int r = old; r < n; ++r) {
                // A new cell takes the format of the cell above it, which may be new as well.
                const std::vector<GridCell>* above = nullptr;
                // Growing from 2 to 4 rows, row 2 copies its formats from existing row 1 and row 3
                // copies from the new row 2, so the last old row's formats run down through all
                // added rows. The pointer into added is used before the next push_back.
                if (r > 0) above = r - 1 < old ? &cells_[static_cast<std::size_t>(r - 1)] : &added.back();
                std::vector<GridCell> cells(static_cast<std::size_t>(cols_));
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    cells[c].font = defaultFont_;
                    if (above) cells[c].format = (*above)[c].format;
                }
                added.push_back(std::move(cells));
            }
            for (auto& r : added) cells_.push_back(std::move(r));  // capacity reserved: no throw
            rowHeights_ = std::move(heights);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    if (fixedRows_ > n) fixedRows_ = n;
    // Done while the row still exists, so setFocusCell can clear its focus bit and send the
    // notifications for it.
    if (focus_.row >= n) setFocusCell({-1, -1});
    for (int r = n; r < old; ++r) {
        // Must come before the resize: setCellState ignores cells outside the grid, so their
        // entries would otherwise stay in selected_.
        for (int c = 0; c < cols_; ++c) setCellState(r, c, 0);  // leaves the selection
    }
    cells_.resize(static_cast<std::size_t>(n));
    rowHeights_.resize(static_cast<std::size_t>(n));
    return true;
}

bool GridModel::setCols(int n) {
    if (n < 0) return false;
    const int old = cols_;
    if (n == old) return true;

    if (n > old) {
        try {
            std::vector<int> widths = colWidths_;
            widths.resize(static_cast<std::size_t>(n), defaultColWidth_);
            // New cells per row, built apart and appended once all exist. A new column's cells
            // all start with format 0: the cell above each of them is new too.
            std::vector<std::vector<GridCell>> added(cells_.size());
            for (auto& cells : added) {
                cells.reserve(static_cast<std::size_t>(n - old));
                for (int c = old; c < n; ++c) {
                    GridCell cell;
                    cell.font = defaultFont_;
                    cells.push_back(std::move(cell));
                }
            }
            // All rows are reserved before any is extended. If memory runs out here, every row
            // still has its old length and matches cols_.
            for (auto& r : cells_) r.reserve(static_cast<std::size_t>(n));
            for (std::size_t r = 0; r < cells_.size(); ++r) {
                for (auto& cell : added[r]) cells_[r].push_back(std::move(cell));  // reserved: no throw
            }
            colWidths_ = std::move(widths);
        } catch (const std::exception&) {
            return false;
        }
        // Raised only once the cells and widths exist, since cell lookups rely on every row
        // holding cols_ cells.
        cols_ = n;
        return true;
    }

    if (fixedCols_ > n) fixedCols_ = n;
    if (focus_.col >= n) setFocusCell({-1, -1});
    for (int r = 0; r < rowCount(); ++r) {
        // As with rows, the cells leave selected_ while they can still be looked up.
        for (int c = n; c < old; ++c) setCellState(r, c, 0);
    }
    for (auto& r : cells_) r.resize(static_cast<std::size_t>(n));
    colWidths_.resize(static_cast<std::size_t>(n));
    cols_ = n;
    return true;
}

bool GridModel::setFixedRows(int n) {
    if (n < 0) return false;
    // Asking for more fixed rows than exist grows the grid: 5 fixed rows on a 3-row grid give 5
    // rows, all fixed. If that growth fails, the fixed count and the focus stay as they were.
    if (n > rowCount() && !setRows(n)) return false;
    if (focus_.row < n) setFocusCell({-1, -1});
    fixedRows_ = n;
    return true;
}

bool GridModel::setFixedCols(int n) {
    if (n < 0) return false;
    if (n > cols_ && !setCols(n)) return false;
    if (focus_.col < n) setFocusCell({-1, -1});
    fixedCols_ = n;
    return true;
}

void GridModel::clearAll() {
    // Runs first, while the cells are still there for the change notifications.
    resetSelection();
    rowHeights_.clear();
    colWidths_.clear();
    cells_.clear();
    // Still needed after resetSelection, which leaves the set alone when selection is disabled and
    // selects the cells in previous_ again when singleRowSelection is off.
    selected_.clear();
    previous_.clear();  // they name cells that no longer exist
    focus_ = {-1, -1};
    selectionStart_ = {-1, -1};
    cols_ = 0;
    fixedRows_ = 0;
    fixedCols_ = 0;
}

// ---------------------------------------------------------------- sizes

void GridModel::setFontMetrics(int margin, int defaultRowHeight, int defaultColWidth) {
    margin_ = std::max(0, margin);
    // New defaults apply to rows and columns added later; existing ones keep their sizes until
    // resetSizesToDefaults is called.
    defaultRowHeight_ = std::max(0, defaultRowHeight);
    defaultColWidth_ = std::max(0, defaultColWidth);
}

void GridModel::resetSizesToDefaults() {
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
}

// Returns -1 outside the grid, which cannot be confused with a row of height 0; scrollTarget
// relies on this.
int GridModel::rowHeight(int r) const {
    return r >= 0 && r < rowCount() ? rowHeights_[static_cast<std::size_t>(r)] : -1;
}

int GridModel::colWidth(int c) const {
    return c >= 0 && c < cols_ ? colWidths_[static_cast<std::size_t>(c)] : -1;
}

bool GridModel::setRowHeight(int r, int height) {
    if (r < 0 || r >= rowCount() || height < 0) return false;
    rowHeights_[static_cast<std::size_t>(r)] = height;
    return true;
}

bool GridModel::setColWidth(int c, int width) {
    if (c < 0 || c >= cols_ || width < 0) return false;
    colWidths_[static_cast<std::size_t>(c)] = width;
    return true;
}

// Sums the rows from `from` up to but not including `to`. With heights 20, 30, 40, rowsHeight(1,
// 3) is 70. Indexes are clamped to the grid and a reversed pair gives 0. The 0LL start value makes
// accumulate add in long long.
long long GridModel::rowsHeight(int from, int to) const {
    from = std::clamp(from, 0, rowCount());
    to = std::clamp(to, from, rowCount());
    return std::accumulate(rowHeights_.begin() + from, rowHeights_.begin() + to, 0LL);
}

long long GridModel::colsWidth(int from, int to) const {
    from = std::clamp(from, 0, cols_);
    to = std::clamp(to, from, cols_);
    return std::accumulate(colWidths_.begin() + from, colWidths_.begin() + to, 0LL);
}

int GridModel::totalHeight() const {
    return clampToInt(rowsHeight(0, rowCount()));
}
int GridModel::totalWidth() const {
    return clampToInt(colsWidth(0, cols_));
}
int GridModel::fixedRowsHeight() const {
    return clampToInt(rowsHeight(0, fixedRows_));
}
int GridModel::fixedColsWidth() const {
    return clampToInt(colsWidth(0, fixedCols_));
}

// ---------------------------------------------------------------- cells

bool GridModel::isValidRange(const GridCellRange& r) const {
    // The minimums need no upper test, as they may not exceed the maximums. An empty grid has no
    // valid range, and callers pass -1 values to mean no cells.
    return r.minRow >= 0 && r.minCol >= 0 && r.maxRow >= 0 && r.maxCol >= 0 && r.maxRow < rowCount() &&
           r.maxCol < cols_ && r.minRow <= r.maxRow && r.minCol <= r.maxCol;
}

bool GridModel::putItem(const GridItem& item) {
    // Only fields whose mask bit is set are written, so a caller can change one property and leave
    // the others uninitialised by intent.
    GridCell* c = mutableCell(item.row, item.col);
    if (!c) return false;
    if (item.mask & GridMaskText) c->text = item.text;
    if (item.mask & GridMaskData) c->data = item.data;
    if (item.mask & GridMaskImage) c->image = item.image;
    if (item.mask & GridMaskFormat) c->format = item.format;
    if (item.mask & GridMaskBackColour) c->backColour = item.backColour;
    if (item.mask & GridMaskForeColour) c->foreColour = item.foreColour;
    if (item.mask & GridMaskFont) c->font = item.font;
    // Goes through setCellState rather than assigning the field, so that selected_ follows the
    // selected bit.
    if (item.mask & GridMaskState) setCellState(item.row, item.col, item.state);
    return true;
}

bool GridModel::fetchItem(GridItem& item) const {
    const GridCell* c = cell(item.row, item.col);
    if (!c) return false;
    // Fields without their mask bit keep whatever the caller had in the item.
    if (item.mask & GridMaskText) item.text = c->text;
    if (item.mask & GridMaskData) item.data = c->data;
    if (item.mask & GridMaskImage) item.image = c->image;
    if (item.mask & GridMaskState) item.state = c->state;
    if (item.mask & GridMaskFormat) item.format = c->format;
    if (item.mask & GridMaskBackColour) item.backColour = c->backColour;
    if (item.mask & GridMaskForeColour) item.foreColour = c->foreColour;
    if (item.mask & GridMaskFont) item.font = c->font;
    return true;
}

// The reference points into the cell itself, so copy the text before changing the cell or the
// grid's size.
const std::string& GridModel::cellText(int r, int c) const {
    const GridCell* cell = this->cell(r, c);
    return cell ? cell->text : emptyText();
}

bool GridModel::setCellText(int r, int c, std::string text) {
    GridCell* cell = mutableCell(r, c);
    if (!cell) return false;
    cell->text = std::move(text);
    return true;
}

bool GridModel::setCellState(int r, int c, std::uint32_t state) {
    GridCell* cell = mutableCell(r, c);
    if (!cell) return false;
    // The whole state word is replaced, not merged. To change one bit, combine it with cellState
    // first, as setSelectedRange does. Writing the selected bit by another route would leave
    // selected_ out of date.
    if (state & GridStateSelected) {
        selected_.insert({r, c});
    } else {
        selected_.erase({r, c});
    }
    cell->state = state;
    return true;
}

std::uint32_t GridModel::cellState(int r, int c) const {
    const GridCell* cell = this->cell(r, c);
    return cell ? cell->state : 0;
}

std::uint32_t GridModel::cellFormat(int r, int c) const {
    const GridCell* cell = this->cell(r, c);
    return cell ? cell->format : 0;
}

int GridModel::cellImage(int r, int c) const {
    const GridCell* cell = this->cell(r, c);
    return cell ? cell->image : -1;
}

bool GridModel::setCellFont(int r, int c, const GridFont& font) {
    GridCell* cell = mutableCell(r, c);
    if (!cell) return false;
    cell->font = font;
    return true;
}

const GridFont& GridModel::cellFont(int r, int c) const {
    const GridCell* cell = this->cell(r, c);
    return cell ? cell->font : defaultFont_;
}

// Overwrites the font of every existing cell, including fonts set through setCellFont, and becomes
// the font of cells added later.
void GridModel::setDefaultFont(const GridFont& font) {
    defaultFont_ = font;
    for (auto& r : cells_) {
        for (auto& cell : r) cell.font = font;
    }
}

bool GridModel::isCellEditable(int r, int c) const {
    // A cell outside the grid has state 0 and so passes the read-only test; userSetCellText
    // therefore checks isValidCell first.
    return options_.editEnabled && !(cellState(r, c) & GridStateReadOnly);
}

void GridModel::setModified(bool flag, int r, int c) {
    if (r <= 0 || c <= 0) {
        modified_ = flag;
    } else if (GridCell* cell = mutableCell(r, c)) {
        if (flag) {
            cell->state |= GridStateModified;
            modified_ = true;
        } else {
            // Clearing one cell's mark leaves the grid's own flag set, even if no other cell is
            // marked.
            cell->state &= ~GridStateModified;
        }
    }
    // The grid's flag governs the cell marks: once it is off, every mark is removed, so
    // setModified(false, -1, -1) resets the whole grid.
    if (!modified_) {
        for (auto& rowCells : cells_) {
            for (auto& cell : rowCells) cell.state &= ~GridStateModified;
        }
    }
}

bool GridModel::isModified(int r, int c) const {
    // A negative index asks about the grid as a whole.
    if (r < 0 || c < 0) return modified_;
    return (cellState(r, c) & GridStateModified) != 0;
}

bool GridModel::userSetCellText(GridCellId c, std::string text) {
    if (!isValidCell(c) || !isCellEditable(c)) return false;
    // Sent before the write, so a listener can still read the old text; EndLabelEdit follows once
    // the new text and the modified mark are in place.
    notify(c, GridNotifyCode::BeginLabelEdit);
    setCellText(c.row, c.col, std::move(text));
    setModified(true, c.row, c.col);
    notify(c, GridNotifyCode::EndLabelEdit);
    changed(c);
    return true;
}

// ---------------------------------------------------------------- sorting

void GridModel::swapRows(std::vector<std::string>& keys, int a, int b) {
    // Cells, height and key must move together, because sortRange reads the key by the row's
    // current index. focus_ and selected_ name positions and do not follow the row, which is why
    // sortByColumn resets them first.
    std::swap(cells_[static_cast<std::size_t>(a)], cells_[static_cast<std::size_t>(b)]);
    std::swap(rowHeights_[static_cast<std::size_t>(a)], rowHeights_[static_cast<std::size_t>(b)]);
    std::swap(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
}

void GridModel::sortRange(std::vector<std::string>& keys, int col, bool ascending, int low, int high) {
    // Quicksort around the middle key, working in place. For keys B, A, C ascending the pivot is
    // A: i stays at 0, j comes down to 1, the swap gives A, B, C, and only rows 1 to 2 need
    // another pass. Rows with equal keys may end up in a different order.
    if (low >= high) return;
    const auto key = [&](int r) -> const std::string& { return keys[static_cast<std::size_t>(r)]; };
    const std::string pivot = key((low + high) / 2);  // a copy: the swaps move the row
    int i = low;
    int j = high;
    while (i <= j) {
        if (ascending) {
            while (i < high && key(i) < pivot) ++i;
            while (j > low && key(j) > pivot) --j;
        } else {
            while (i < high && key(i) > pivot) ++i;
            while (j > low && key(j) < pivot) --j;
        }
        // Once the indexes have crossed, both sides are partitioned, and a further swap would undo
        // that.
        if (j < i) break;
        // Equal keys are left in place, but both indexes still move on, so the loop ends even when
        // all keys are the same.
        if (key(i) != key(j)) swapRows(keys, i, j);
        ++i;
        --j;
    }
    if (low < j) sortRange(keys, col, ascending, low, j);
    if (i < high) sortRange(keys, col, ascending, i, high);
}

bool GridModel::sortRowRange(int col, bool ascending, int low, int high) {
    if (col < 0 || col >= cols_) return false;
    // A high of -1 stands for the last row. A range of fewer than two rows returns false.
    if (high == -1) high = rowCount() - 1;
    if (low < 0 || high >= rowCount() || low >= high) return false;
    // The order is the byte order of the texts in the GBK code page, as the stored files and
    // the instrument hold them; each text is converted once.
    std::vector<std::string> keys(cells_.size());
    // Keys are indexed by grid row, not by offset from low, so rows outside the range just keep an
    // empty key. std::string compares bytes as unsigned, which puts GBK lead bytes after ASCII.
    for (int r = low; r <= high; ++r) keys[static_cast<std::size_t>(r)] = text::utf8ToGbk(cellText(r, col));
    sortRange(keys, col, ascending, low, high);
    return true;
}

// Focus and selection are reset even when the sort then returns false, as it does for a bad column
// or fewer than two non-fixed rows.
bool GridModel::sortByColumn(int col, bool ascending) {
    resetSelection();
    setFocusCell({-1, -1});
    return sortRowRange(col, ascending, fixedRows_, -1);
}

// ---------------------------------------------------------------- focus and selection

GridCellId GridModel::setFocusCell(GridCellId cell) {
    if (cell == focus_) return focus_;
    const GridCellId previous = focus_;
    // Set before any notification, so a listener that asks for the focus already gets the new
    // cell. An id outside the grid, such as {-1, -1}, just removes the focus.
    focus_ = cell;
    if (isValidCell(previous)) {
        notify(previous, GridNotifyCode::ItemChanging);
        // Looked up again after notify, so a cell that is no longer in the grid gives null and is
        // skipped.
        if (GridCell* p = mutableCell(previous.row, previous.col)) p->state &= ~GridStateFocused;
        changed(previous);
    }
    if (isValidCell(cell)) {
        if (GridCell* n = mutableCell(cell.row, cell.col)) n->state |= GridStateFocused;
        changed(cell);
        notify(cell, GridNotifyCode::ItemChanged);
    }
    return previous;
}

void GridModel::setSelectedRange(const GridCellRange& range) {
    if (!options_.selectionEnabled) return;
    // Clear the current selection; setCellState takes each cell out of the set, so walk a copy.
    const CellSet current = selected_;
    for (const auto& [r, c] : current) {
        // Ids may name cells the grid no longer has, so they are checked before use.
        if (!isValidCell(r, c)) continue;
        setCellState(r, c, cellState(r, c) & ~GridStateSelected);
        changed({r, c});
    }
    // Cells in previous_ are kept alongside the new range. If it holds (1, 1) and the range covers
    // rows 2 to 3 of column 1, all three cells end up selected.
    if (!options_.singleRowSelection) {
        for (const auto& [r, c] : previous_) {
            if (!isValidCell(r, c)) continue;
            setCellState(r, c, cellState(r, c) | GridStateSelected);
            changed({r, c});
        }
    }
    // An invalid range adds nothing, which is how resetSelection uses this method to clear.
    if (isValidRange(range)) {
        for (int r = range.minRow; r <= range.maxRow; ++r) {
            for (int c = range.minCol; c <= range.maxCol; ++c) {
                const std::uint32_t s = cellState(r, c);
                // Cells already selected from previous_ are skipped, which avoids a second changed
                // call.
                if (s & GridStateSelected) continue;
                setCellState(r, c, s | GridStateSelected);
                changed({r, c});
            }
        }
    }
}

void GridModel::selectAllCells() {
    if (!options_.selectionEnabled) return;
    // With no non-fixed cells the minimum exceeds the maximum, so the range is invalid and nothing
    // is added.
    setSelectedRange({fixedRows_, fixedCols_, rowCount() - 1, cols_ - 1});
}

void GridModel::selectColumns(GridCellId k) {
    if (!options_.selectionEnabled || !isValidCell(k) || k.col < fixedCols_) return;
    const GridCellId s = selectionStart_;
    // Works in both directions: a start in column 4 and k in column 2 select columns 2 to 4. While
    // selectionStart_ is {-1, -1} the minimum is -1, so the range is invalid and adds nothing.
    setSelectedRange({fixedRows_, std::min(s.col, k.col), rowCount() - 1, std::max(s.col, k.col)});
}

void GridModel::selectRows(GridCellId k) {
    if (!options_.selectionEnabled || !isValidCell(k) || k.row < fixedRows_) return;
    const GridCellId s = selectionStart_;
    if (options_.listMode && options_.singleRowSelection) {
        // In this mode only the row of k is selected, wherever the selection started.
        setSelectedRange({k.row, fixedCols_, k.row, cols_ - 1});
    } else {
        setSelectedRange({std::min(s.row, k.row), fixedCols_, std::max(s.row, k.row), cols_ - 1});
    }
}

void GridModel::selectCells(GridCellId k) {
    if (!options_.selectionEnabled || !isValidCell(k) || k.row < fixedRows_ || k.col < fixedCols_) return;
    const GridCellId s = selectionStart_;
    // The two cells are opposite corners in any order: start (5, 4) and k (2, 6) give rows 2 to 5
    // and columns 4 to 6.
    setSelectedRange(
        {std::min(s.row, k.row), std::min(s.col, k.col), std::max(s.row, k.row), std::max(s.col, k.col)});
}

void GridModel::selectByMouseMode(GridMouseMode mode, GridCellId k) {
    if (!isValidCell(k)) return;
    switch (mode) {
        case GridMouseMode::SelectAll:
            selectAllCells();
            break;
        case GridMouseMode::SelectColumns:
            selectColumns(k);
            break;
        case GridMouseMode::SelectRows:
            selectRows(k);
            break;
        case GridMouseMode::SelectCells:
            selectCells(k);
            break;
        default:
            break;
    }
}

// The result is the bounding box of the selection, so it may include cells that are not selected:
// (1, 2) and (4, 1) give rows 1 to 4 and columns 1 to 2. An empty selection gives a range that
// isValidRange rejects.
GridCellRange GridModel::selectedRange() const {
    if (selected_.empty()) return {rowCount(), cols_, -1, -1};
    GridCellRange r{INT_MAX, INT_MAX, -1, -1};
    for (const auto& [row, col] : selected_) {
        r.minRow = std::min(r.minRow, row);
        r.minCol = std::min(r.minCol, col);
        r.maxRow = std::max(r.maxRow, row);
        r.maxCol = std::max(r.maxCol, col);
    }
    return r;
}

void GridModel::resetSelection() {
    setSelectedRange({-1, -1, -1, -1});
    // The focus is cleared even when selection is disabled and the call above returns at once.
    setFocusCell({-1, -1});
}

}  // namespace grid
