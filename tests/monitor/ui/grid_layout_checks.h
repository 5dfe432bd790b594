// The layout check's view of the dialogs' grids: every cell's text fits its column (the grid's
// own measure, as its column fitting uses it), and a grid with more rows than it shows can scroll
// to them. For `testsupport::layoutFaults`. GUI thread only.
#pragma once

#include <QScrollBar>
#include <string>

#include "monitor/grid/grid_ctrl.h"
#include "platform/ui/qt_text.h"
#include "support/window_layout_check.h"

namespace testsupport {

inline ControlInspector gridLayoutInspector() {
    return [](const QWidget& control, const LayoutFaultSink& fault) {
        const auto* grid = qobject_cast<const CGridCtrl*>(&control);
        if (grid == nullptr) return false;
        const std::string id = "(control " + std::to_string(grid->ControlId()) + ") ";
        for (int col = 0; col < grid->ColCount(); ++col) {
            const int width = grid->ColWidth(col);
            if (width <= 0) continue;  // a hidden column
            for (int row = 0; row < grid->RowCount(); ++row) {
                const QString text = grid->CellText(row, col);
                if (text.isEmpty()) continue;
                const int needed = grid->CellExtent(row, col).width();
                if (needed <= width) continue;
                fault(id + "cell (" + std::to_string(row) + ", " + std::to_string(col) + ") \"" +
                      ui::utf8(text) + "\" is cut: it needs " + std::to_string(needed) +
                      " pixels, the column is " + std::to_string(width));
            }
        }
        const int shown = grid->viewport()->height();
        if (grid->TotalHeight() > shown &&
            (grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || grid->VertScrollMax() <= 0 ||
             !grid->verticalScrollBar()->isVisibleTo(grid->window())))
            fault(id + "holds " + std::to_string(grid->TotalHeight()) + " pixels of rows in " +
                  std::to_string(shown) + " but cannot scroll to the rest");
        return true;
    };
}

}  // namespace testsupport
