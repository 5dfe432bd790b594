/*
 * Checks the data side of the grid: counts, cell contents, sizes, sorting, focus, selection and
 * the modified marks. Tests build their own model, often through fill, which stores each cell's
 * position as its text, so a cell that moved or got lost shows up in a plain text comparison.
 * Several facts are held twice, as a state bit on the cell and as a focus cell or selection set on
 * the model, and the tests read both sides to see that they agree. Where notifications matter, a
 * Recorder is attached after the grid is filled and its list is compared in order.
 */
#include "monitor/grid/grid_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using grid::GridModel;

// Records what the model tells its view, in order.
struct Recorder : grid::GridModelListener {
    // One list for all codes, so a test can check the order of notifications across different
    // cells and not just their number.
    std::vector<std::pair<GridCellId, GridNotifyCode>> notes;
    std::vector<GridCellId> changed;
    // Starts at -2,-2 because -1,-1 is what the model reports for no focus. A recorder that was
    // never called therefore can't be mistaken for one that saw an empty focus.
    GridCellId focusWhenChanging{-2, -2};
    // Not owned. While it is null, gridNotify still records the notes but leaves focusWhenChanging
    // alone.
    const GridModel* model = nullptr;

    void gridCellChanged(GridCellId c) override { changed.push_back(c); }
    void gridNotify(GridCellId c, GridNotifyCode code) override {
        // Asks the model during the callback itself. Reading the focus after setFocusCell returns
        // would not tell whether it moved before or after the notification went out.
        if (code == GridNotifyCode::ItemChanging && model) focusWhenChanging = model->focusCell();
        notes.emplace_back(c, code);
    }
};

// A grid with `rows` x `cols`, one fixed row and column, every cell holding "r,c".
void fill(GridModel& m, int rows, int cols) {
    // A failing ASSERT returns from fill only, and the calling test goes on with a partly built
    // grid. These macros also need a function that returns void, so fill can't hand back a value.
    ASSERT_TRUE(m.setRows(rows));
    ASSERT_TRUE(m.setCols(cols));
    ASSERT_TRUE(m.setFixedRows(1));
    ASSERT_TRUE(m.setFixedCols(1));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) m.setCellText(r, c, std::to_string(r) + "," + std::to_string(c));
}

// Starting from no rows and no columns, a fixed count larger than the total raises the total: one
// fixed row gives a 1 x 0 grid, then two fixed columns make it 1 x 2. The other dimension stays as
// it was each time.
TEST(GridModelCounts, FixedRowsOnEmptyGridGrowsRowsOnly) {
    GridModel m;
    EXPECT_TRUE(m.setFixedRows(1));
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.colCount(), 0);
    EXPECT_EQ(m.fixedRowCount(), 1);
    EXPECT_TRUE(m.setFixedCols(2));
    EXPECT_EQ(m.colCount(), 2);
    EXPECT_EQ(m.rowCount(), 1);
}

TEST(GridModelCounts, NegativeCountsAreRefusedAndChangeNothing) {
    GridModel m;
    // A filled grid rather than an empty one, so that a setter that clamped -1 to 0 or dropped
    // cells before refusing would be caught by the checks after the loop.
    fill(m, 3, 3);
    using Setter = bool (GridModel::*)(int);
    for (Setter s :
         {&GridModel::setRows, &GridModel::setCols, &GridModel::setFixedRows, &GridModel::setFixedCols}) {
        // Calls the setter through the member pointer; the brackets around m.*s are required
        // because the call operator binds tighter.
        EXPECT_FALSE((m.*s)(-1));
        EXPECT_FALSE((m.*s)(-100000));
    }
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.colCount(), 3);
    EXPECT_EQ(m.fixedRowCount(), 1);
    EXPECT_EQ(m.fixedColCount(), 1);
    EXPECT_EQ(m.cellText(2, 2), "2,2");
}

TEST(GridModelCounts, ShrinkingLowersFixedCountsAndClearsFocus) {
    GridModel m;
    fill(m, 5, 5);
    // Three fixed rows out of five, so cutting the grid to two rows has to lower the fixed count
    // to 2 as well. The focus in row 4 lies in the part that is cut off.
    ASSERT_TRUE(m.setFixedRows(3));
    m.setFocusCell({4, 2});
    EXPECT_TRUE(m.setRows(2));
    EXPECT_EQ(m.fixedRowCount(), 2);
    EXPECT_EQ(m.focusCell(), GridCellId(-1, -1));

    m.setFocusCell({1, 4});
    // Columns 0..3 remain, so column 4 is the first one out of range.
    EXPECT_TRUE(m.setCols(4));  // the focus column goes
    EXPECT_EQ(m.focusCell(), GridCellId(-1, -1));

    // A fixed count that takes in the focus cell clears the focus as well.
    GridModel k;
    fill(k, 5, 5);
    k.setFocusCell({2, 2});
    // Two fixed rows cover rows 0 and 1, which leaves the focus in row 2 just outside. The next
    // call, with three, takes row 2 in and clears it.
    EXPECT_TRUE(k.setFixedRows(2));
    EXPECT_EQ(k.focusCell(), GridCellId(2, 2));
    EXPECT_TRUE(k.setFixedRows(3));
    EXPECT_EQ(k.focusCell(), GridCellId(-1, -1));
    // The focused bit lives on the cell, apart from the model's focus cell, so it has to be
    // cleared too.
    EXPECT_EQ(k.cellState(2, 2) & GridStateFocused, 0u);
}

TEST(GridModelCounts, GrowingAndShrinkingKeepsTheRemainingCells) {
    GridModel m;
    fill(m, 3, 3);
    // Sizes that differ from the defaults, to show that growing keeps them for old rows and
    // columns while new ones get the default.
    m.setRowHeight(1, 33);
    m.setColWidth(2, 44);
    ASSERT_TRUE(m.setRows(6));
    ASSERT_TRUE(m.setCols(5));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m.cellText(r, c), std::to_string(r) + "," + std::to_string(c));
    EXPECT_EQ(m.cellText(5, 4), "");
    EXPECT_EQ(m.rowHeight(1), 33);
    EXPECT_EQ(m.colWidth(2), 44);
    EXPECT_EQ(m.rowHeight(5), m.defaultRowHeight());
    EXPECT_EQ(m.colWidth(4), m.defaultColWidth());

    // Selected cells that go leave the selection; those that stay keep it.
    m.setSelectedRange({1, 1, 5, 4});
    ASSERT_TRUE(m.setRows(3));
    ASSERT_TRUE(m.setCols(2));
    // The selection covered rows 1..5 and columns 1..4, 20 cells. With 3 rows and 2 columns left,
    // only (1,1) and (2,1) survive, and both the range and the set must shrink to them.
    EXPECT_EQ(m.selectedRange(), GridCellRange(1, 1, 2, 1));
    EXPECT_EQ(m.selectedCells().size(), 2u);
    EXPECT_EQ(m.cellText(2, 1), "2,1");
    EXPECT_EQ(m.cellText(2, 2), "");  // gone
}

TEST(GridModelCounts, NewRowsInheritTheFormatOfTheCellAboveNewColumnsStartAtZero) {
    GridModel m;
    ASSERT_TRUE(m.setRows(2));
    ASSERT_TRUE(m.setCols(2));
    GridItem item;
    item.row = 1;
    item.mask = GridMaskFormat;
    item.format = 0x8025;
    item.col = 0;
    m.putItem(item);
    item.col = 1;
    item.format = 0x11;
    m.putItem(item);
    // Rows are added before the column. Rows 2..4 can thus copy the formats of row 1 in columns 0
    // and 1, while column 2 is created last and starts at 0 in each row.
    ASSERT_TRUE(m.setRows(5));
    ASSERT_TRUE(m.setCols(3));
    for (int r = 2; r < 5; ++r) {
        EXPECT_EQ(m.cellFormat(r, 0), 0x8025u) << r;
        EXPECT_EQ(m.cellFormat(r, 1), 0x11u) << r;
        EXPECT_EQ(m.cellFormat(r, 2), 0u) << r;
    }
    // Row 0 was never given a format, so it shows that the copying goes only downwards into new
    // rows.
    EXPECT_EQ(m.cellFormat(0, 0), 0u);
}

TEST(GridModelCounts, ClearAllEmptiesEverything) {
    GridModel m;
    fill(m, 4, 4);
    m.setFocusCell({2, 2});
    m.setSelectedRange({1, 1, 3, 3});
    // Fills the previous selection too, so that clearAll has something to empty there.
    m.copySelectionToPrevious();
    m.clearAll();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.colCount(), 0);
    EXPECT_EQ(m.fixedRowCount(), 0);
    EXPECT_EQ(m.fixedColCount(), 0);
    EXPECT_EQ(m.focusCell(), GridCellId(-1, -1));
    EXPECT_TRUE(m.selectedCells().empty());
    EXPECT_TRUE(m.previousSelection().empty());
    EXPECT_EQ(m.totalHeight(), 0);
    // Refilled, nothing of the old selection comes back.
    fill(m, 4, 4);
    m.setSelectedRange({1, 1, 1, 1});
    // Nine cells were selected before clearAll. Any of them still held in either selection set
    // would make this more than 1.
    EXPECT_EQ(m.selectedCells().size(), 1u);
}

TEST(GridModelCells, InvalidIndicesNeverRaise) {
    GridModel m;
    fill(m, 3, 3);
    // Covers one below the first index, one past the last, both at once, and a large value that
    // would land far outside the cell storage.
    const GridCellId bad[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {-1, -1}, {1000000, 1000000}};
    for (const auto& c : bad) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_FALSE(m.isValidCell(c));
        EXPECT_EQ(m.cellText(c.row, c.col), "");
        EXPECT_EQ(m.cellState(c.row, c.col), 0u);
        EXPECT_EQ(m.cellFormat(c.row, c.col), 0u);
        EXPECT_EQ(m.cellImage(c.row, c.col), -1);
        // An invalid cell still yields a usable font, the default one, so callers need no separate
        // check before drawing or measuring text.
        EXPECT_EQ(m.cellFont(c.row, c.col), m.defaultFont());
        EXPECT_FALSE(m.setCellText(c.row, c.col, "x"));
        EXPECT_FALSE(m.setCellState(c.row, c.col, GridStateSelected));
        EXPECT_FALSE(m.setCellFont(c.row, c.col, GridFont{}));
        GridItem item;
        item.row = c.row;
        item.col = c.col;
        item.mask = GridMaskText;
        EXPECT_FALSE(m.putItem(item));
        EXPECT_FALSE(m.fetchItem(item));
        EXPECT_FALSE(m.userSetCellText(c, "x"));
    }
    for (int i : {-1, 3, 99}) {
        // -1 marks a bad index. 0 could not serve, since a width of 0 is a legal size.
        EXPECT_EQ(m.rowHeight(i), -1);
        EXPECT_EQ(m.colWidth(i), -1);
        EXPECT_FALSE(m.setRowHeight(i, 5));
        EXPECT_FALSE(m.setColWidth(i, 5));
    }
    EXPECT_TRUE(m.selectedCells().empty());
}

TEST(GridModelCells, ItemRoundTripByMask) {
    GridModel m;
    fill(m, 3, 3);
    GridItem in;
    in.row = 1;
    in.col = 2;
    in.mask = GridMaskText | GridMaskFormat | GridMaskData | GridMaskImage | GridMaskBackColour |
              GridMaskForeColour;
    in.text = "采样率";
    in.format = 0x8025;
    in.data = 77;
    in.image = 3;
    // The two colours differ in which byte is set, so a mix-up of back and fore colour would not
    // go unnoticed.
    in.backColour = 0x00FF0000;
    in.foreColour = 0x000000FF;
    ASSERT_TRUE(m.putItem(in));

    GridItem out;
    out.row = 1;
    out.col = 2;
    out.mask = GridMaskText | GridMaskFormat;  // only these are filled
    ASSERT_TRUE(m.fetchItem(out));
    EXPECT_EQ(out.text, "采样率");
    EXPECT_EQ(out.format, 0x8025u);
    // The cell holds 77 and 3, but their mask bits are not set, so the item keeps the values it
    // was constructed with. A caller must not read fields it did not ask for.
    EXPECT_EQ(out.data, 0u);
    EXPECT_EQ(out.image, -1);
    // The same item is reused: the mask alone decides which fields the next fetch overwrites.
    out.mask = GridMaskData | GridMaskImage | GridMaskBackColour | GridMaskForeColour;
    ASSERT_TRUE(m.fetchItem(out));
    EXPECT_EQ(out.data, 77u);
    EXPECT_EQ(out.image, 3);
    EXPECT_EQ(out.backColour, 0x00FF0000u);
    EXPECT_EQ(out.foreColour, 0x000000FFu);

    // A state given through an item keeps the selection set in step with the cells.
    GridItem sel;
    sel.row = 2;
    sel.col = 1;
    sel.mask = GridMaskState;
    sel.state = GridStateSelected | GridStateReadOnly;
    ASSERT_TRUE(m.putItem(sel));
    EXPECT_EQ(m.selectedCells().count({2, 1}), 1u);
    EXPECT_EQ(m.selectedRange(), GridCellRange(2, 1, 2, 1));
    // Writing a state without the selected bit must also take the cell out of the selection set,
    // not just change its bits.
    sel.state = 0;
    m.putItem(sel);
    EXPECT_TRUE(m.selectedCells().empty());
}

TEST(GridModelCells, DefaultFontReachesEveryCellEvenOnesWithTheirOwnFont) {
    GridModel m;
    fill(m, 2, 2);
    GridFont own{"Serif", 20, -1, 700, true, false, false};
    m.setCellFont(1, 1, own);
    EXPECT_EQ(m.cellFont(1, 1), own);
    GridFont f{"Noto Sans CJK SC", 10, -1, 400, false, false, false};
    // Overwrites the font of every existing cell, so a cell's own font has to be set after the
    // default to last.
    m.setDefaultFont(f);
    EXPECT_EQ(m.cellFont(1, 1), f);
    EXPECT_EQ(m.cellFont(0, 0), f);
    // A row added later takes the new default as well.
    ASSERT_TRUE(m.setRows(3));
    EXPECT_EQ(m.cellFont(2, 1), f);
}

TEST(GridModelCells, ModifiedMarks) {
    struct Step {
        bool flag;
        int row, col;
        bool gridAfter;
        bool cell22After;
        bool cell13After;
    };
    // Starting from: cells (2,2) and (1,3) marked, grid flag on.
    const Step steps[] = {
        {true, 0, 3, true, true, true},        // row 0: grid-wide only, no cell touched
        {false, 2, 2, true, false, true},      // unmark one cell; grid stays modified
        {false, -1, -1, false, false, false},  // grid off clears every cell's mark
        {false, 0, 3, false, false, false},
    };
    // A new model for each step, so the steps don't build on each other and each starts from the
    // same two marks.
    for (const auto& s : steps) {
        GridModel m;
        fill(m, 4, 4);
        m.setModified(true, 2, 2);
        m.setModified(true, 1, 3);
        ASSERT_TRUE(m.isModified());
        m.setModified(s.flag, s.row, s.col);
        SCOPED_TRACE(std::to_string(s.flag) + " " + std::to_string(s.row) + "," + std::to_string(s.col));
        EXPECT_EQ(m.isModified(), s.gridAfter);
        EXPECT_EQ(m.isModified(2, 2), s.cell22After);
        EXPECT_EQ(m.isModified(1, 3), s.cell13After);
    }
    GridModel m;
    fill(m, 4, 4);
    // The table above starts with the grid flag already on and so can't show that this call turns
    // it on. Here nothing was marked before.
    m.setModified(true, 0, 3);
    EXPECT_TRUE(m.isModified());
    EXPECT_FALSE(m.isModified(0, 3));
}

TEST(GridModelCells, UserTextWriteRespectsReadOnlyAndEditSwitch) {
    GridModel m;
    fill(m, 3, 3);
    Recorder rec;
    m.setListener(&rec);
    m.setCellState(1, 1, GridStateReadOnly);
    // A refused write leaves the text alone and sends no notification, so a listener never sees an
    // edit begin that does not end.
    EXPECT_FALSE(m.userSetCellText({1, 1}, ""));
    EXPECT_EQ(m.cellText(1, 1), "1,1");
    EXPECT_TRUE(rec.notes.empty());

    EXPECT_TRUE(m.userSetCellText({1, 2}, "new"));
    EXPECT_EQ(m.cellText(1, 2), "new");
    EXPECT_TRUE(m.isModified(1, 2));
    // One accepted write gives a begin and an end for the same cell, in that order, and marks the
    // cell as modified.
    ASSERT_EQ(rec.notes.size(), 2u);
    EXPECT_EQ(rec.notes[0].second, GridNotifyCode::BeginLabelEdit);
    EXPECT_EQ(rec.notes[1].second, GridNotifyCode::EndLabelEdit);
    EXPECT_EQ(rec.notes[1].first, GridCellId(1, 2));

    m.options().editEnabled = false;
    EXPECT_FALSE(m.isCellEditable(2, 2));
    EXPECT_FALSE(m.userSetCellText({2, 2}, "x"));
    EXPECT_EQ(m.cellText(2, 2), "2,2");
    m.options().editEnabled = true;
    EXPECT_TRUE(m.isCellEditable(0, 0)) << "fixed cells are not excluded";
    // An invalid cell passes this check, so it is no bounds check. userSetCellText refuses such a
    // cell by itself.
    EXPECT_TRUE(m.isCellEditable(-1, -1)) << "outside counts as state 0";
}

TEST(GridModelSizes, LimitsAndSums) {
    GridModel m;
    // Set before the grid is filled, so new rows are 20 high and new columns 50 wide.
    m.setFontMetrics(4, 20, 50);
    fill(m, 4, 3);
    EXPECT_FALSE(m.setColWidth(1, -1));
    EXPECT_EQ(m.colWidth(1), 50);
    EXPECT_TRUE(m.setColWidth(1, 0));
    EXPECT_EQ(m.colWidth(1), 0);
    EXPECT_FALSE(m.setRowHeight(2, -5));
    EXPECT_TRUE(m.setRowHeight(2, 7));
    // Column widths are 50 + 0 + 50 = 100, and row heights 20 + 20 + 7 + 20 = 67.
    EXPECT_EQ(m.totalWidth(), 100);
    EXPECT_EQ(m.totalHeight(), 67);
    EXPECT_EQ(m.fixedColsWidth(), 50);
    EXPECT_EQ(m.fixedRowsHeight(), 20);
    m.resetSizesToDefaults();
    EXPECT_EQ(m.totalWidth(), 150);
    // Huge sizes saturate instead of overflowing.
    m.setRowHeight(0, 2'000'000'000);
    m.setRowHeight(1, 2'000'000'000);
    // The two rows alone add up to 4,000,000,000, more than an int can hold, so the sum stops at
    // the largest int.
    EXPECT_EQ(m.totalHeight(), 2147483647);
    GridModel empty;
    EXPECT_EQ(empty.totalWidth(), 0);
    EXPECT_EQ(empty.fixedRowsHeight(), 0);
}

// Reads a column from top to bottom without the fixed rows, so the result can be compared directly
// with the expected sort order.
std::vector<std::string> column(const GridModel& m, int col) {
    std::vector<std::string> out;
    for (int r = m.fixedRowCount(); r < m.rowCount(); ++r) out.push_back(m.cellText(r, col));
    return out;
}

TEST(GridModelSort, OrdersAsTextByGbkBytes) {
    struct Case {
        std::vector<std::string> in;
        bool ascending;
        std::vector<std::string> out;
    };
    // Numbers are compared as text: "10" comes before "9" because '1' is less than '9'. Capitals
    // come before small letters for the same reason.
    const Case cases[] = {
        {{"b", "a", "10", "9"}, true, {"10", "9", "a", "b"}},
        {{"b", "a", "10", "9"}, false, {"b", "a", "9", "10"}},
        {{"B", "a", "A", "b"}, true, {"A", "B", "a", "b"}},  // case-sensitive
        {{"x", "x", "x"}, true, {"x", "x", "x"}},
        {{"2", "1"}, true, {"1", "2"}},
        // GBK order: 啊 (B0 A1) before 中 (D6 D0), though U+4E2D comes before U+554A.
        {{"中", "啊", "z"}, true, {"z", "啊", "中"}},
    };
    for (const auto& c : cases) {
        GridModel m;
        ASSERT_TRUE(m.setRows(static_cast<int>(c.in.size()) + 1));
        ASSERT_TRUE(m.setCols(2));
        ASSERT_TRUE(m.setFixedRows(1));
        m.setCellText(0, 0, "header");
        for (std::size_t i = 0; i < c.in.size(); ++i) {
            m.setCellText(static_cast<int>(i) + 1, 0, c.in[i]);
            m.setCellText(static_cast<int>(i) + 1, 1, "row of " + c.in[i]);
            // The height encodes the original position: the text at index 2 gets height 12. After
            // sorting, this tells whether the height travelled with its row.
            m.setRowHeight(static_cast<int>(i) + 1, 10 + static_cast<int>(i));
        }
        EXPECT_TRUE(m.sortByColumn(0, c.ascending));
        EXPECT_EQ(column(m, 0), c.out);
        EXPECT_EQ(m.cellText(0, 0), "header");
        for (int r = 1; r < m.rowCount(); ++r) {
            // Each row took its other cells and its height with it.
            EXPECT_EQ(m.cellText(r, 1), "row of " + m.cellText(r, 0));
            const auto it = std::find(c.in.begin(), c.in.end(), m.cellText(r, 0));
            // With repeated texts, find returns the first match only, so the original row can't be
            // told from the text and the height is not checked.
            if (std::count(c.in.begin(), c.in.end(), *it) == 1) {
                EXPECT_EQ(m.rowHeight(r), 10 + static_cast<int>(it - c.in.begin()));
            }
        }
    }
}

TEST(GridModelSort, RefusesBadArgumentsAndClearsFocusAndSelection) {
    GridModel m;
    fill(m, 4, 3);
    // The grid has columns 0..2 and rows 0..3. The first two calls fail on the column, the third
    // because low and high are the same row, the last because row 9 does not exist.
    EXPECT_FALSE(m.sortRowRange(3, true, 1, -1));
    EXPECT_FALSE(m.sortRowRange(-1, true, 1, -1));
    EXPECT_FALSE(m.sortRowRange(0, true, 2, 2));
    EXPECT_FALSE(m.sortRowRange(0, true, 1, 9));
    m.setFocusCell({2, 1});
    m.setSelectedRange({1, 1, 2, 2});
    EXPECT_TRUE(m.sortByColumn(1, false));
    // Sorting drops focus and selection instead of moving them along with their rows, so a caller
    // that wants them must set them again afterwards.
    EXPECT_EQ(m.focusCell(), GridCellId(-1, -1));
    EXPECT_TRUE(m.selectedCells().empty());
    EXPECT_EQ(column(m, 1), (std::vector<std::string>{"3,1", "2,1", "1,1"}));
}

TEST(GridModelFocus, NotificationsAndStateBits) {
    GridModel m;
    fill(m, 4, 4);
    Recorder rec;
    rec.model = &m;
    m.setListener(&rec);
    // Returns the cell that had the focus before, here none. With no old cell to leave, only
    // ItemChanged is sent for (1,1).
    EXPECT_EQ(m.setFocusCell({1, 1}), GridCellId(-1, -1));
    EXPECT_EQ(m.setFocusCell({2, 3}), GridCellId(1, 1));
    EXPECT_EQ(m.setFocusCell({2, 3}), GridCellId(2, 3)) << "same cell: returned, nothing sent";
    const std::vector<std::pair<GridCellId, GridNotifyCode>> expected = {
        {{1, 1}, GridNotifyCode::ItemChanged},
        {{1, 1}, GridNotifyCode::ItemChanging},
        {{2, 3}, GridNotifyCode::ItemChanged},
    };
    // The second move first reports ItemChanging for the cell that is left, then ItemChanged for
    // the one that is entered. The third call adds nothing.
    EXPECT_EQ(rec.notes, expected);
    EXPECT_EQ(rec.focusWhenChanging, GridCellId(2, 3)) << "the focus has moved when -100 is sent";
    EXPECT_EQ(m.cellState(1, 1) & GridStateFocused, 0u);
    EXPECT_EQ(m.cellState(2, 3) & GridStateFocused, GridStateFocused);
}

TEST(GridModelSelection, RangesFromTheSelectionStart) {
    struct Case {
        const char* what;
        bool listMode;
        // Takes effect only together with listMode. Going from row 4 to row 2 selects just row 2
        // with both set, but rows 2..4 with this one alone.
        bool singleRow;
        GridMouseMode mode;
        GridCellId start;
        GridCellId k;
        GridCellRange expected;  // maxRow -1: nothing selected
    };
    // 6 x 5 grid, one fixed row and column.
    const Case cases[] = {
        {"cells down-right", false, false, GridMouseMode::SelectCells, {2, 2}, {4, 3}, {2, 2, 4, 3}},
        {"cells up-left", false, false, GridMouseMode::SelectCells, {4, 3}, {1, 1}, {1, 1, 4, 3}},
        {"cells onto a header", false, false, GridMouseMode::SelectCells, {2, 2}, {0, 3}, {6, 5, -1, -1}},
        {"columns", false, false, GridMouseMode::SelectColumns, {0, 3}, {0, 2}, {1, 2, 5, 3}},
        {"columns from the row header",
         false,
         false,
         GridMouseMode::SelectColumns,
         {2, 2},
         {3, 0},
         {6, 5, -1, -1}},
        {"rows", false, false, GridMouseMode::SelectRows, {4, 0}, {2, 0}, {2, 1, 4, 4}},
        {"single row in list mode", true, true, GridMouseMode::SelectRows, {4, 0}, {2, 0}, {2, 1, 2, 4}},
        {"single row needs list mode", false, true, GridMouseMode::SelectRows, {4, 0}, {2, 0}, {2, 1, 4, 4}},
        {"all", false, false, GridMouseMode::SelectAll, {0, 0}, {0, 0}, {1, 1, 5, 4}},
        {"invalid k selects nothing",
         false,
         false,
         GridMouseMode::SelectAll,
         {0, 0},
         {-1, -1},
         {6, 5, -1, -1}},
        {"other modes select nothing",
         false,
         false,
         GridMouseMode::SizingCol,
         {1, 1},
         {3, 3},
         {6, 5, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridModel m;
        fill(m, 6, 5);
        m.options().listMode = c.listMode;
        m.options().singleRowSelection = c.singleRow;
        // The start must be set before selecting, since the range spans from it to the cell passed
        // with the mode, whichever of the two comes first.
        m.setSelectionStart(c.start);
        m.selectByMouseMode(c.mode, c.k);
        // An empty selection is reported as row count, column count, -1, -1, hence 6, 5, -1, -1
        // for this grid.
        EXPECT_EQ(m.selectedRange(), c.expected);
        if (c.expected.maxRow >= 0) {
            const auto n = static_cast<std::size_t>((c.expected.maxRow - c.expected.minRow + 1) *
                                                    (c.expected.maxCol - c.expected.minCol + 1));
            // The range is only the box around the selected cells, so the count is needed to show
            // that the box is filled. For (2,2) to (4,3) it is 3 * 2 = 6.
            EXPECT_EQ(m.selectedCells().size(), n);
        }
    }
}

TEST(GridModelSelection, PreviousSelectionIsKeptUnlessSingleRow) {
    GridModel m;
    fill(m, 6, 5);
    m.setSelectedRange({1, 1, 1, 1});
    m.copySelectionToPrevious();  // a Ctrl-click begins
    m.setSelectionStart({3, 3});
    m.selectCells({4, 4});
    // The kept cell (1,1) plus the 2 x 2 block from (3,3) to (4,4). The range spans both, so it
    // also encloses cells such as (2,2) that are not selected.
    EXPECT_EQ(m.selectedCells().size(), 5u);
    EXPECT_EQ(m.selectedRange(), GridCellRange(1, 1, 4, 4));
    EXPECT_TRUE(m.cellState(1, 1) & GridStateSelected);
    EXPECT_FALSE(m.cellState(2, 2) & GridStateSelected);

    m.options().listMode = true;
    m.options().singleRowSelection = true;
    // With single row selection in force the previous selection is dropped too, and (1,1) loses
    // its selected bit.
    m.selectRows({4, 0});
    EXPECT_EQ(m.selectedRange(), GridCellRange(4, 1, 4, 4));
    EXPECT_FALSE(m.cellState(1, 1) & GridStateSelected);
}

TEST(GridModelSelection, DisabledSelectionAndReset) {
    GridModel m;
    fill(m, 4, 4);
    // The switch stops selecting from code as well, not just by mouse.
    m.options().selectionEnabled = false;
    m.setSelectedRange({1, 1, 2, 2});
    m.selectAllCells();
    EXPECT_TRUE(m.selectedCells().empty());
    m.options().selectionEnabled = true;
    m.setSelectedRange({1, 1, 2, 2});
    m.setFocusCell({2, 2});
    m.resetSelection();
    EXPECT_TRUE(m.selectedCells().empty());
    EXPECT_EQ(m.focusCell(), GridCellId(-1, -1));
    // Walks all cells, fixed ones included, because an empty set and a cleared focus cell don't
    // prove that the state bits are gone.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.cellState(r, c) & (GridStateSelected | GridStateFocused), 0u);
    EXPECT_EQ(m.selectedRange(), GridCellRange(4, 4, -1, -1));
    // The minimum lies above the maximum here, so callers should test the range before using its
    // corners as cell indices.
    EXPECT_FALSE(m.isValidRange(m.selectedRange()));
}

TEST(GridModelSelection, ValidRanges) {
    GridModel m;
    fill(m, 3, 4);
    struct Case {
        GridCellRange r;
        bool valid;
    };
    // With 3 rows and 4 columns the last valid corner is (2,3). The cases step one past it in each
    // direction, swap minimum and maximum for rows and for columns, and try a negative row and a
    // default range.
    const Case cases[] = {
        {{0, 0, 2, 3}, true},  {{1, 1, 1, 1}, true},  {{0, 0, 3, 3}, false},  {{0, 0, 2, 4}, false},
        {{2, 0, 1, 3}, false}, {{0, 3, 2, 2}, false}, {{-1, 0, 2, 3}, false}, {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.isValidRange(c.r), c.valid) << c.r.minRow << c.r.minCol << c.r.maxRow << c.r.maxCol;
}

}  // namespace
