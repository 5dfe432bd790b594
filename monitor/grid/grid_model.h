// The grid's data without any widget: cells, row and column counts, fixed (header) counts, sizes,
// the focus cell and the selection, sorting and the modified marks. CGridCtrl owns one and draws
// it; the rules live here so that they are tested without a display.
//
// Rows and columns are numbered from 0; the first fixed-row-count rows and fixed-column-count
// columns are header cells, which never scroll and are never the focus cell. Invalid indices
// never raise: setters return false, getters return -1, 0 or an empty text.
//
// Thread: one thread only (the GUI thread); no locks. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "monitor/grid/grid_types.h"

namespace grid {

// One cell. New cells take the format of the cell above them (0 in row 0) and the grid's
// default font.
struct GridCell {
    std::uint32_t state = 0;
    std::uint32_t format = 0;
    std::string text;
    int image = -1;
    GridColour backColour = GridDefaultColour;
    GridColour foreColour = GridDefaultColour;
    GridFont font;
    std::uint32_t data = 0;
};

// Told about changes the view must show and the notifications the parent must get. Calls come
// synchronously from inside the model's operations; the default implementations do nothing.
class GridModelListener {
  public:
    virtual ~GridModelListener() = default;
    // The cell's look changed (focus, selection, a text changed by the user). When the focus
    // moves, the header cells of the old and new focus row and column change look as well.
    virtual void gridCellChanged(GridCellId /*cell*/) {}
    virtual void gridNotify(GridCellId /*cell*/, GridNotifyCode /*code*/) {}
};

// Switches that change the model's rules.
struct GridOptions {
    bool editEnabled = true;          // cells may be edited, cut, pasted into, dropped onto
    bool listMode = false;            // mouse selection takes whole rows; header clicks sort
    bool singleRowSelection = false;  // with listMode: one row only, earlier selection not kept
    bool selectionEnabled = true;
    bool sortOnHeaderClick = true;
    bool handleTabKey = true;  // Tab moves between cells
    bool rowResizeAllowed = true;
    bool colResizeAllowed = true;
};

class GridModel {
  public:
    using CellSet = std::set<std::pair<int, int>>;  // (row, column)

    GridModel() = default;
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    void setListener(GridModelListener* listener) { listener_ = listener; }
    GridOptions& options() { return options_; }
    const GridOptions& options() const { return options_; }

    // ---- counts
    int rowCount() const { return static_cast<int>(cells_.size()); }
    int colCount() const { return cols_; }
    int fixedRowCount() const { return fixedRows_; }
    int fixedColCount() const { return fixedCols_; }

    // Changing a count: a negative count is refused (false). Shrinking lowers the fixed count
    // with it and clears the focus when the focus row (column) goes; removed cells leave the
    // selection. New rows get the default height and cells with the format of the cell above;
    // new columns the default width. When memory runs out the grid is left as it was and the
    // result is false.
    bool setRows(int n);
    bool setCols(int n);
    // Grows the grid first when n exceeds the count; clears the focus when it falls inside the
    // new fixed part.
    bool setFixedRows(int n);
    bool setFixedCols(int n);
    // Empties everything: selection, focus, cells, sizes and all four counts.
    void clearAll();

    // ---- sizes (pixels)
    int defaultRowHeight() const { return defaultRowHeight_; }
    int defaultColWidth() const { return defaultColWidth_; }
    int margin() const { return margin_; }
    // The font-dependent defaults: inner horizontal padding, and the size of new rows and
    // columns. Existing rows and columns keep their sizes.
    void setFontMetrics(int margin, int defaultRowHeight, int defaultColWidth);
    // Every row and column back to the default size.
    void resetSizesToDefaults();

    int rowHeight(int row) const;            // -1 outside
    int colWidth(int col) const;             // -1 outside
    bool setRowHeight(int row, int height);  // false outside or for a negative size
    bool setColWidth(int col, int width);
    // Sums in pixels, at most INT_MAX.
    int totalHeight() const;
    int totalWidth() const;
    int fixedRowsHeight() const;
    int fixedColsWidth() const;
    // Sum of the heights of rows [from, to) (widths of columns), indices clamped to the grid.
    long long rowsHeight(int from, int to) const;
    long long colsWidth(int from, int to) const;

    // ---- cells
    bool isValidCell(int row, int col) const {
        return row >= 0 && row < rowCount() && col >= 0 && col < cols_;
    }
    bool isValidCell(GridCellId c) const { return isValidCell(c.row, c.col); }
    bool isValidRange(const GridCellRange& r) const;
    const GridCell* cell(int row, int col) const;

    // Copies the masked fields into the cell. A masked state goes through setCellState, so the
    // selection set always agrees with the cells' selected bits.
    bool putItem(const GridItem& item);
    // Fills the masked fields from the cell.
    bool fetchItem(GridItem& item) const;

    const std::string& cellText(int row, int col) const;  // "" outside
    bool setCellText(int row, int col, std::string text);
    // Keeps the selected-cell set in step with GridStateSelected.
    bool setCellState(int row, int col, std::uint32_t state);
    std::uint32_t cellState(int row, int col) const;   // 0 outside
    std::uint32_t cellFormat(int row, int col) const;  // 0 outside
    int cellImage(int row, int col) const;             // -1 outside
    bool setCellFont(int row, int col, const GridFont& font);
    // The cell's font, or the default font when there is no such cell.
    const GridFont& cellFont(int row, int col) const;
    const GridFont& defaultFont() const { return defaultFont_; }
    // The default font for new cells; every existing cell takes it too.
    void setDefaultFont(const GridFont& font);

    // Edit switch on and the cell not read-only (a cell outside the grid counts as state 0).
    // Fixed cells are not excluded.
    bool isCellEditable(int row, int col) const;
    bool isCellEditable(GridCellId c) const { return isCellEditable(c.row, c.col); }

    // row <= 0 or col <= 0: only the grid-wide flag := flag. Otherwise flag on marks the cell
    // and the grid, flag off unmarks the cell. When the grid-wide flag ends up off, every cell's
    // mark is cleared.
    void setModified(bool flag = true, int row = -1, int col = -1);
    // The grid-wide flag for row or column < 0, otherwise the cell's mark.
    bool isModified(int row = -1, int col = -1) const;

    // The one way a user action writes a cell's text (Delete now; cut, paste and drop later):
    // refuses a cell that is not editable; otherwise BeginLabelEdit, the text, the modified
    // mark, EndLabelEdit and a redraw.
    bool userSetCellText(GridCellId c, std::string text);

    // ---- sorting by the text of one column, compared as GBK bytes (case-sensitive, as text,
    // not numbers). Rows with equal texts are never swapped; the sort is not stable. A row takes
    // its cells and its height with it. Call it with no focus and no selection, as sortByColumn
    // does: the focus and selection are kept by position.
    bool sortRowRange(int col, bool ascending, int low, int high);
    // Resets the selection and focus, then sorts every non-fixed row.
    bool sortByColumn(int col, bool ascending);
    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortAscending_; }
    void setSortState(int col, bool ascending) {
        sortColumn_ = col;
        sortAscending_ = ascending;
    }

    // ---- focus and selection
    GridCellId focusCell() const { return focus_; }
    // Moves the focus (ItemChanging to the old cell after the focus member has changed,
    // ItemChanged to the new one) and returns the previous focus.
    GridCellId setFocusCell(GridCellId cell);
    GridCellId selectionStart() const { return selectionStart_; }
    void setSelectionStart(GridCellId c) { selectionStart_ = c; }

    // Clears the selection, re-selects the remembered previous selection (unless
    // singleRowSelection) and selects the range when it is valid. Nothing unless selection is
    // enabled.
    void setSelectedRange(const GridCellRange& range);
    void selectAllCells();
    void selectColumns(GridCellId k);
    void selectRows(GridCellId k);
    void selectCells(GridCellId k);
    // SelectAll, SelectColumns, SelectRows, SelectCells by mode; other modes nothing.
    void selectByMouseMode(GridMouseMode mode, GridCellId k);
    // The smallest range holding every selected cell; (rows, cols, -1, -1) when none is.
    GridCellRange selectedRange() const;
    const CellSet& selectedCells() const { return selected_; }
    // The previous selection, which a Ctrl-click adds to.
    void clearPreviousSelection() { previous_.clear(); }
    void copySelectionToPrevious() { previous_ = selected_; }
    const CellSet& previousSelection() const { return previous_; }
    // No selection, no focus.
    void resetSelection();

  private:
    GridCell* mutableCell(int row, int col);
    void changed(GridCellId c) const {
        if (listener_) listener_->gridCellChanged(c);
    }
    void notify(GridCellId c, GridNotifyCode code) const {
        if (listener_) listener_->gridNotify(c, code);
    }
    void sortRange(std::vector<std::string>& keys, int col, bool ascending, int low, int high);
    void swapRows(std::vector<std::string>& keys, int a, int b);

    GridModelListener* listener_ = nullptr;
    GridOptions options_;

    std::vector<std::vector<GridCell>> cells_;  // [row][column]
    int cols_ = 0;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    std::vector<int> rowHeights_;
    std::vector<int> colWidths_;
    int margin_ = 0;
    int defaultRowHeight_ = 10;
    int defaultColWidth_ = 30;
    GridFont defaultFont_;
    bool modified_ = false;

    GridCellId focus_;
    GridCellId selectionStart_;
    CellSet selected_;
    CellSet previous_;

    int sortColumn_ = -1;
    bool sortAscending_ = true;
};

}  // namespace grid
