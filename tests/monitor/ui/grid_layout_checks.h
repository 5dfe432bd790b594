// The layout check's view of the dialogs' grids: every cell's text fits its column (the grid's
// own measure, as its column fitting uses it), a grid with more rows than it shows can scroll
// to them, and a cell editor that is open lies inside the grid and shows its text whole (a list
// editor every entry). For `testsupport::layoutFaults`. GUI thread only.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <string>

#include "monitor/grid/grid_ctrl.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/whole_text_tip.h"
#include "support/window_layout_check.h"

namespace testsupport {

// The returned inspector answers false for a control that is not a grid and true for a grid,
// whether or not it found faults. The faults themselves go only to the sink, one text per cut
// cell, unreachable row area or bad editor.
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
                // Width is compared cell by cell, and an exact fit passes: text needing 80 pixels
                // in a column of 80 is whole, 81 is cut.
                const int needed = grid->CellExtent(row, col).width();
                if (needed <= width) continue;
                fault(id + "cell (" + std::to_string(row) + ", " + std::to_string(col) + ") \"" +
                      ui::utf8(text) + "\" is cut: it needs " + std::to_string(needed) +
                      " pixels, the column is " + std::to_string(width));
            }
        }
        // Rows taller than the viewport are a fault if scrolling fails in one of three ways: the
        // bar is switched off, it has no range, or it is hidden. isVisibleTo asks about the bar
        // relative to its window, so a window not yet shown does not count as a hidden bar.
        const int shown = grid->viewport()->height();
        if (grid->TotalHeight() > shown &&
            (grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || grid->VertScrollMax() <= 0 ||
             !grid->verticalScrollBar()->isVisibleTo(grid->window())))
            fault(id + "holds " + std::to_string(grid->TotalHeight()) + " pixels of rows in " +
                  std::to_string(shown) + " but cannot scroll to the rest");
        // Open editors are children of the viewport. Hidden ones and other child widgets are
        // passed over.
        for (const QObject* child : grid->viewport()->children()) {
            const auto* editor = qobject_cast<const QWidget*>(child);
            if (editor == nullptr || !editor->isVisible()) continue;
            const auto* edit = qobject_cast<const QLineEdit*>(editor);
            const auto* list = qobject_cast<const QComboBox*>(editor);
            if (edit == nullptr && list == nullptr) continue;
            // The fault text takes the cell from the grid's focus, not from the editor.
            const std::string name = id + "the editor of cell (" + std::to_string(grid->FocusCell().row) +
                                     ", " + std::to_string(grid->FocusCell().col) + ")";
            // An editor's geometry is in viewport coordinates, so the two rectangles compare
            // without mapping.
            if (!grid->viewport()->rect().contains(editor->geometry()))
                fault(name + " lies outside the grid");
            if (edit != nullptr && ui::lineEditCutsText(*edit, edit->text()))
                fault(name + " cuts its text \"" + ui::utf8(edit->text()) + "\"");
            if (list != nullptr) {
                // initFrom copies only the general widget state, so editable is set by hand before
                // the style is asked for the text area, which leaves out the arrow.
                QStyleOptionComboBox opt;
                opt.initFrom(list);
                opt.editable = list->isEditable();
                const QRect room = list->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                                 QStyle::SC_ComboBoxEditField, list);
                const QFontMetrics fm(list->font());
                // Each entry is measured, not just the current one, since a later choice must fit
                // too.
                for (int i = 0; i < list->count(); ++i) {
                    if (fm.horizontalAdvance(list->itemText(i)) > room.width())
                        fault(name + " cuts its entry \"" + ui::utf8(list->itemText(i)) + "\"");
                }
            }
        }
        return true;
    };
}

}  // namespace testsupport
