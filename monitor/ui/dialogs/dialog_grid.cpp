/*
 * Builds and reads small text tables. A caller sizes the grid with resetNumberedTable and fills it
 * with putCell before spreadValueColumns, whose widths depend on the texts already there.
 * endEditing belongs before cellText, so that text in an open editor reaches its cell first.
 */
#include "monitor/ui/dialogs/dialog_grid.h"

#include <QStyle>
#include <algorithm>

#include "monitor/grid/in_place_edit.h"
#include "monitor/grid/in_place_list.h"
#include "platform/ui/qt_text.h"

namespace dialog_grid {

bool resetNumberedTable(CGridCtrl& grid, int rows, const std::vector<std::string>& headers,
                        int numberedRows) {
    grid.ClearAll();
    if (!grid.SetRows(rows) || !grid.SetCols(static_cast<int>(headers.size())) || !grid.SetFixedRows(1) ||
        !grid.SetFixedCols(1))
        return false;
    for (std::size_t col = 0; col < headers.size(); ++col)
        putCell(grid, 0, static_cast<int>(col), headers[col], kHeaderFormat);
    // Row 0 is the header, so 11 rows take at most the numbers 1 to 10; with 5 numbered rows, rows
    // 6 to 10 get no number.
    for (int row = 1; row < rows && row <= numberedRows; ++row)
        putCell(grid, row, 0, std::to_string(row), kNumberFormat);
    return true;
}

void putCell(CGridCtrl& grid, int row, int col, const std::string& utf8, std::uint32_t format) {
    GridItem cell;
    cell.row = row;
    cell.col = col;
    cell.mask = GridMaskText | GridMaskFormat;
    cell.text = utf8;
    cell.format = format;
    grid.PutItem(cell);
}

void spreadValueColumns(CGridCtrl& grid) {
    const int cols = grid.ColCount();
    if (cols < 2 || !grid.FitColumnWidth(0)) return;
    const int bar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    // For example, width 400, frame 1, bar 16, number column 30 and 5 columns give (400 - 2 - 16 -
    // 30) / 4 = 88. The guard above keeps the divisor at 1 or more.
    const int share = (grid.width() - 2 * grid.frameWidth() - bar - grid.ColWidth(0)) / (cols - 1);
    for (int col = 1; col < cols; ++col) {
        grid.FitColumnWidth(col);
        grid.SetColWidth(col, std::max(grid.ColWidth(col), share));
    }
    grid.ResetScrollBars();
    grid.viewport()->update();
}

std::string cellText(const CGridCtrl& grid, int row, int col) {
    return ui::utf8(grid.CellText(row, col));
}

void endEditing(CGridCtrl& grid) {
    // An editor is a child of the viewport and deletes itself (later) once it has ended.
    const QObjectList children = grid.viewport()->children();
    // Walks a copy of the child list, so an editor that ends cannot disturb the loop.
    for (QObject* child : children) {
        if (auto* edit = qobject_cast<CInPlaceEdit*>(child)) {
            edit->EndEdit();
        } else if (auto* list = qobject_cast<CInPlaceList*>(child)) {
            list->EndEdit();
        }
    }
}

}  // namespace dialog_grid
