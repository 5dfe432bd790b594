// CGridCtrl mouse and keyboard: selecting with clicks and drags, resizing columns and rows on the
// header dividers, automatic scrolling while a selection drag leaves the cells, double clicks,
// the key table and typing that opens an editor.
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "monitor/grid/cell_title_tip.h"
#include "monitor/grid/grid_ctrl.h"
#include "monitor/grid/grid_navigation.h"
#include "monitor/grid/in_place_keys.h"

using namespace grid;

namespace {

GridKey keyFor(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return GridKey::Tab;
        case Qt::Key_End:
            return GridKey::End;
        case Qt::Key_Home:
            return GridKey::Home;
        case Qt::Key_Delete:
            return GridKey::Delete;
        default:
            return gridedit::exitKey(qtKey);  // Page Up, Page Down and the arrows
    }
}

// Text a key press types: no control characters.
bool isTypedText(const QString& text) {
    if (text.isEmpty()) return false;
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

bool isSelectMode(GridMouseMode m) {
    return m == GridMouseMode::SelectColumns || m == GridMouseMode::SelectRows ||
           m == GridMouseMode::SelectCells;
}

}  // namespace

bool CGridCtrl::event(QEvent* e) {
    // Tab and Shift+Tab move between cells instead of leaving the grid; with Ctrl held, or when
    // the grid was told to leave Tab alone, they move to the next control.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            if (HandleTabKey() && !(k->modifiers() & Qt::ControlModifier)) {
                keyPressEvent(k);
            } else {
                // Left to the dialog: the focus moves on to the next control.
                focusNextPrevChild(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
            }
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool CGridCtrl::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Resize) {
        const bool result = QAbstractScrollArea::viewportEvent(e);
        onViewportResized();
        return result;
    }
    // Showing the tip's window under the pointer may itself tell the viewport that the pointer
    // left; the tip goes only when the pointer is really off its cell.
    if (e->type() == QEvent::Leave) titleTip_->HandleMouseMove(viewport()->mapFromGlobal(QCursor::pos()));
    return QAbstractScrollArea::viewportEvent(e);
}

// A resize ends any open editor. The grid takes the focus only when the editor had it, so that a
// dialog's first control keeps the focus while the dialog is laid out.
void CGridCtrl::onViewportResized() {
    endEditorKeepingFocus();
    ResetScrollBars();
}

void CGridCtrl::endEditorKeepingFocus() {
    QWidget* f = QApplication::focusWidget();
    if (f && f != viewport() && viewport()->isAncestorOf(f)) setFocus(Qt::OtherFocusReason);
}

void CGridCtrl::focusInEvent(QFocusEvent* e) {
    if (e->reason() == Qt::MouseFocusReason) focusedByThisClick_ = true;
    QAbstractScrollArea::focusInEvent(e);
}

// Another window or a popup taking over in the middle of a drag ends the drag: no button-up will
// come.
void CGridCtrl::focusOutEvent(QFocusEvent* e) {
    if ((e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) &&
        mouseMode_ != GridMouseMode::None && mouseMode_ != GridMouseMode::OverColDivider &&
        mouseMode_ != GridMouseMode::OverRowDivider) {
        autoScrollTimer_.stop();
        bandVisible_ = false;
        setMouseMode(GridMouseMode::None);
        viewport()->update();
    }
    QAbstractScrollArea::focusOutEvent(e);
}

void CGridCtrl::setMouseMode(GridMouseMode m) {
    mouseMode_ = m;
    switch (m) {
        case GridMouseMode::OverRowDivider:
        case GridMouseMode::SizingRow:
            viewport()->setCursor(Qt::SizeVerCursor);
            break;
        case GridMouseMode::OverColDivider:
        case GridMouseMode::SizingCol:
            viewport()->setCursor(Qt::SizeHorCursor);
            break;
        case GridMouseMode::Dragging:
            break;
        default:
            viewport()->setCursor(Qt::ArrowCursor);
            break;
    }
}

// The pointer without a button: over a divider it offers resizing; elsewhere it may show the
// title tip of the cell under it.
void CGridCtrl::updateHover(const QPoint& p, bool showTip) {
    if (ColResizeAllowed() && IsOverColDivider(p)) {
        if (mouseMode_ != GridMouseMode::OverColDivider) setMouseMode(GridMouseMode::OverColDivider);
    } else if (RowResizeAllowed() && IsOverRowDivider(p)) {
        if (mouseMode_ != GridMouseMode::OverRowDivider) setMouseMode(GridMouseMode::OverRowDivider);
    } else if (mouseMode_ != GridMouseMode::None) {
        setMouseMode(GridMouseMode::None);
    }
    if (showTip && mouseMode_ == GridMouseMode::None && titleTipsEnabled_) {
        const GridCellId k = CellAtPoint(p, true);
        QRect textRect, cellRect;
        if (CellTextRect(k.row, k.col, &textRect) && CellRect(k.row, k.col, &cellRect)) {
            const QFont f = CellFont(k.row, k.col);
            titleTip_->Show(textRect, CellText(k.row, k.col), 0, &cellRect, &f);
        }
    }
}

void CGridCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    titleTip_->Hide();
    // Qt gives the grid the focus before the press arrives; remember whether it had it before.
    const bool hadFocus = hasFocus() && !focusedByThisClick_;
    focusedByThisClick_ = false;
    const QPoint p = e->position().toPoint();
    pointerPos_ = p;
    buttonDownPoint_ = p;
    buttonDownCell_ = CellAtPoint(p, true);
    if (!IsValidCellId(buttonDownCell_)) return;

    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    model_.setSelectionStart(shift ? FocusCell() : buttonDownCell_);
    setFocus(Qt::MouseFocusReason);
    focusedByThisClick_ = false;

    if (buttonDownCell_ == FocusCell()) {
        mouseMode_ = GridMouseMode::PrepareEdit;
        return;
    }
    if (mouseMode_ != GridMouseMode::OverRowDivider && mouseMode_ != GridMouseMode::OverColDivider) {
        // A click on a header puts the focus on the first non-fixed cell of that row or column.
        SetFocusCell(-1, -1);
        SetFocusCell(std::max(buttonDownCell_.row, FixedRowCount()),
                     std::max(buttonDownCell_.col, FixedColCount()));
    }
    if (dragDropEnabled_ && hadFocus &&
        (CellState(buttonDownCell_.row, buttonDownCell_.col) & GridStateSelected)) {
        mouseMode_ = GridMouseMode::PrepareDrag;
        return;
    }

    if (mouseMode_ == GridMouseMode::None) {
        if (ColResizeAllowed() && IsOverColDivider(p)) {
            setMouseMode(GridMouseMode::OverColDivider);
        } else if (RowResizeAllowed() && IsOverRowDivider(p)) {
            setMouseMode(GridMouseMode::OverRowDivider);
        }
    }

    if (mouseMode_ == GridMouseMode::OverColDivider) {
        setMouseMode(GridMouseMode::SizingCol);
        QPoint origin;
        if (!CellOrigin(0, buttonDownCell_.col, &origin)) return;
        bandVisible_ = true;
        bandPos_ = p.x();
        viewport()->update();
        // Near the left edge of a column the divider belongs to the column before it.
        if (p.x() - origin.x() <= resizeCaptureDistance_) {
            --buttonDownCell_.col;
            if (!CellOrigin(0, buttonDownCell_.col, &origin)) return;
        }
        sizingOrigin_ = origin.x();
    } else if (mouseMode_ == GridMouseMode::OverRowDivider) {
        setMouseMode(GridMouseMode::SizingRow);
        QPoint origin;
        if (!CellIdOrigin(buttonDownCell_, &origin)) return;
        bandVisible_ = true;
        bandPos_ = p.y();
        viewport()->update();
        if (p.y() - origin.y() <= resizeCaptureDistance_) {
            --buttonDownCell_.row;
            if (!CellOrigin(buttonDownCell_.row, 0, &origin)) return;
        }
        sizingOrigin_ = origin.y();
    } else {
        model_.clearPreviousSelection();
        if (ctrl) model_.copySelectionToPrevious();
        if (buttonDownCell_.row < FixedRowCount()) {
            OnFixedRowClick(buttonDownCell_);
        } else if (buttonDownCell_.col < FixedColCount()) {
            OnFixedColClick(buttonDownCell_);
        } else {
            mouseMode_ = ListMode() ? GridMouseMode::SelectRows : GridMouseMode::SelectCells;
            SelectByMouseMode(buttonDownCell_);
        }
        autoScrollTimer_.start();
    }
    lastMousePoint_ = p;
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    pointerPos_ = p;
    titleTip_->HandleMouseMove(p);
    if (!viewport()->rect().contains(p) && mouseMode_ != GridMouseMode::Dragging) return;

    if (!(e->buttons() & Qt::LeftButton) || mouseMode_ == GridMouseMode::None) {
        updateHover(p, true);
    } else if (IsValidCellId(buttonDownCell_)) {
        if (isSelectMode(mouseMode_)) {
            const GridCellId k = CellAtPoint(p, true);
            if (!IsValidCellId(k)) return;  // the last point stays
            if (k != FocusCell()) {
                SelectByMouseMode(k);
                if (k.row >= FixedRowCount() && k.col >= FixedColCount()) SetFocusCellId(k);
            }
        } else if (mouseMode_ == GridMouseMode::SizingRow || mouseMode_ == GridMouseMode::SizingCol) {
            // The sizing line stays between the divided cell's start and the client edge.
            const bool rows = mouseMode_ == GridMouseMode::SizingRow;
            const int limit = (rows ? viewport()->height() : viewport()->width()) - 1;
            bandPos_ = std::clamp(rows ? p.y() : p.x(), sizingOrigin_, std::max(sizingOrigin_, limit));
            viewport()->update();
        } else if (mouseMode_ == GridMouseMode::PrepareDrag) {
            StartDrag();
        }
    }
    lastMousePoint_ = p;
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    autoScrollTimer_.stop();
    switch (mouseMode_) {
        case GridMouseMode::PrepareEdit: {
            const GridCellId f = FocusCell();
            OnCellEditStart(f.row, f.col, GridFirstKey::fromKey(GridKey::LeftButton));
            break;
        }
        case GridMouseMode::PrepareDrag:
            // The drag never started: selection and focus go.
            ResetSelection();
            break;
        case GridMouseMode::SizingCol:
        case GridMouseMode::SizingRow: {
            const bool rows = mouseMode_ == GridMouseMode::SizingRow;
            bandVisible_ = false;
            viewport()->update();
            QPoint origin;
            if (p != buttonDownPoint_ && CellIdOrigin(buttonDownCell_, &origin)) {
                // The new edge is kept right of (below) the cell's start and inside the client.
                const int start = rows ? origin.y() : origin.x();
                const int limit = std::max(start, (rows ? viewport()->height() : viewport()->width()) - 1);
                const int edge = std::clamp(rows ? p.y() : p.x(), start, limit);
                if (rows) {
                    SetRowHeight(buttonDownCell_.row, edge - start);
                } else {
                    SetColWidth(buttonDownCell_.col, edge - start);
                }
                ResetScrollBars();
                viewport()->update();
            }
            break;
        }
        default:
            break;
    }
    setMouseMode(GridMouseMode::None);
    if (IsValidCellId(buttonDownCell_)) emit clicked();
    // As when the mouse is released by the grid, the pointer's place decides the hover state
    // again (so a second click on a divider is a double click on it).
    if (!(e->buttons() & Qt::LeftButton) && viewport()->rect().contains(p)) updateHover(p, false);
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    switch (mouseMode_) {
        case GridMouseMode::OverColDivider: {
            const GridCellId k = CellAtPoint(p, true);
            QPoint origin;
            if (!CellOrigin(0, k.col, &origin)) return;
            FitColumnWidth(p.x() - origin.x() <= resizeCaptureDistance_ ? k.col - 1 : k.col);
            viewport()->update();
            break;
        }
        case GridMouseMode::OverRowDivider: {
            const GridCellId k = CellAtPoint(p, true);
            QPoint origin;
            if (!CellOrigin(k.row, 0, &origin)) return;
            FitRowHeight(p.y() - origin.y() <= resizeCaptureDistance_ ? k.row - 1 : k.row);
            viewport()->update();
            break;
        }
        case GridMouseMode::None: {
            const GridCellId b = buttonDownCell_;
            if (IsValidCellId(b) && b.row >= FixedRowCount() && b.col >= FixedColCount()) {
                const GridCellId f = FocusCell();
                OnCellEditStart(f.row, f.col, GridFirstKey::fromKey(GridKey::LeftButton));
            } else if (ListMode()) {
                // In list mode a row header can be edited.
                const GridCellId k = CellAtPoint(p, true);
                if (IsValidCellId(k) && k.row >= FixedRowCount() && k.col < FixedColCount())
                    OnCellEditStart(k.row, k.col, GridFirstKey::fromKey(GridKey::LeftButton));
            }
            break;
        }
        default:
            break;
    }
}

bool CGridCtrl::fireAutoScrollTimer() {
    if (!autoScrollTimer_.isActive()) return false;
    onAutoScroll();
    return true;
}

// While a selection drag is outside the cells the grid moves the focus a cell at a time (as the
// arrow keys do) and extends the selection to the cell at the edge.
void CGridCtrl::onAutoScroll() {
    const QPoint p = pointerPos_;
    const int w = viewport()->width(), h = viewport()->height();
    int y = p.y();
    bool vertical = false;
    if (p.y() > h) {
        OnKeyDown(GridKey::Down, false);
        y = h;
        vertical = true;
    } else if (p.y() < FixedRowsHeight()) {
        OnKeyDown(GridKey::Up, false);
        y = FixedRowsHeight() + 1;
        vertical = true;
    }
    if (vertical) SelectByMouseMode(CellAtPoint(QPoint(std::clamp(p.x(), 0, w), y), true));
    int x = p.x();
    bool horizontal = false;
    if (p.x() > w) {
        OnKeyDown(GridKey::Right, false);
        x = w;
        horizontal = true;
    } else if (p.x() < FixedColsWidth()) {
        OnKeyDown(GridKey::Left, false);
        x = FixedColsWidth() + 1;
        horizontal = true;
    }
    if (horizontal) SelectByMouseMode(CellAtPoint(QPoint(x, std::clamp(p.y(), 0, h)), true));
}

void CGridCtrl::OnFixedRowClick(GridCellId k) {
    if (!IsValidCellId(k)) return;
    if (!ListMode()) {
        mouseMode_ = k.col < FixedColCount() ? GridMouseMode::SelectAll : GridMouseMode::SelectColumns;
        SelectByMouseMode(k);
    } else if (SortOnHeaderClick()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        model_.setSortState(k.col, k.col == model_.sortColumn() ? !model_.sortAscending() : true);
        SortByColumn(model_.sortColumn(), model_.sortAscending());
        QGuiApplication::restoreOverrideCursor();
        viewport()->update();
    }
}

void CGridCtrl::OnFixedColClick(GridCellId k) {
    if (!IsValidCellId(k)) return;
    mouseMode_ = k.row < FixedRowCount() ? GridMouseMode::SelectAll : GridMouseMode::SelectRows;
    SelectByMouseMode(k);
}

void CGridCtrl::OnKeyDown(GridKey key, bool shift) {
    const GridCellId focus = FocusCell();
    if (!IsValidCellId(focus)) return;
    std::optional<GridMove> move;
    switch (key) {
        case GridKey::PageUp:
        case GridKey::PageDown: {
            const int t0 = TopLeftNonFixedCell().row;
            scrollBy(Qt::Vertical,
                     key == GridKey::PageUp ? ScrollAction::PageBack : ScrollAction::PageForward);
            move = navigate(model_, focus, key, shift, TopLeftNonFixedCell().row - t0);
            break;
        }
        case GridKey::End:
            scrollBy(Qt::Vertical, ScrollAction::ToEnd);
            move = navigate(model_, focus, key, shift);
            break;
        case GridKey::Home:
            scrollBy(Qt::Vertical, ScrollAction::ToStart);
            move = navigate(model_, focus, key, shift);
            break;
        case GridKey::Delete:
            if (IsCellIdEditable(focus)) model_.userSetCellText(focus, {});
            return;
        default:
            move = navigate(model_, focus, key, shift);
            break;
    }
    if (!move || move->next == focus) return;
    const GridCellId next = move->next;

    if (mouseMode_ == GridMouseMode::None) {
        // Shift with an arrow extends the selection from the selection start.
        model_.clearPreviousSelection();
        if (!shift || key == GridKey::Tab) model_.setSelectionStart(next);
        model_.selectByMouseMode(ListMode() ? GridMouseMode::SelectRows : GridMouseMode::SelectCells, next);
    }
    SetFocusCellId(next);
    if (IsCellVisible(next.row, next.col)) return;

    EnsureVisible(next);
    switch (key) {
        case GridKey::Left:
            scrollBy(Qt::Horizontal, ScrollAction::LineBack);
            break;
        case GridKey::Right:
            scrollBy(Qt::Horizontal, ScrollAction::LineForward);
            break;
        case GridKey::Up:
            scrollBy(Qt::Vertical, ScrollAction::LineBack);
            break;
        case GridKey::Down:
            scrollBy(Qt::Vertical, ScrollAction::LineForward);
            break;
        case GridKey::Tab:
            if (!move->wrapped) {
                scrollBy(Qt::Horizontal, shift ? ScrollAction::LineBack : ScrollAction::LineForward);
            } else if (shift) {
                scrollBy(Qt::Vertical, ScrollAction::LineBack);
                SetScrollPosition(Qt::Horizontal, hMax_);
            } else {
                scrollBy(Qt::Vertical, ScrollAction::LineForward);
                SetScrollPosition(Qt::Horizontal, 0);
            }
            break;
        default:
            break;
    }
    viewport()->update();
}

void CGridCtrl::keyPressEvent(QKeyEvent* e) {
    titleTip_->Hide();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    bool handled = false;
    if (ctrl) {
        switch (e->key()) {
            case Qt::Key_A:
                OnEditSelectAll();
                handled = true;
                break;
            case Qt::Key_C:
                OnEditCopy();
                handled = true;
                break;
            case Qt::Key_V:
                OnEditPaste();
                handled = true;
                break;
            case Qt::Key_X:
                OnEditCut();
                handled = true;
                break;
            default:
                break;
        }
    }
    const GridKey key = keyFor(e->key());
    if (key != GridKey::None) {
        OnKeyDown(key, key == GridKey::Tab ? (shift || e->key() == Qt::Key_Backtab) : shift);
        handled = true;
    }

    // What the key types: an editor opens on the focus cell with it.
    if (!ctrl && !(mods & (Qt::AltModifier | Qt::MetaModifier)) && mouseMode_ == GridMouseMode::None) {
        const GridCellId f = FocusCell();
        if (e->key() == Qt::Key_Backspace) {
            OnCellEditStart(f.row, f.col, GridFirstKey::fromKey(GridKey::Backspace));
            handled = true;
        } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // In a dialog Enter belongs to its default button.
            if (!qobject_cast<QDialog*>(window())) {
                OnCellEditStart(f.row, f.col, GridFirstKey::fromKey(GridKey::Enter));
                handled = true;
            }
        } else if (key == GridKey::None && isTypedText(e->text())) {
            startTypedEdit(e->text());
            handled = true;
        }
    }
    if (handled) {
        e->accept();
    } else {
        e->ignore();
    }
}

void CGridCtrl::inputMethodEvent(QInputMethodEvent* e) {
    // Text composed by an input method (Chinese and the like) opens an editor with it.
    if (!e->commitString().isEmpty() && mouseMode_ == GridMouseMode::None) startTypedEdit(e->commitString());
    e->accept();
}

void CGridCtrl::startTypedEdit(const QString& text) {
    const GridCellId f = FocusCell();
    OnCellEditStart(f.row, f.col, GridFirstKey::typed(text.toStdString()));
}
