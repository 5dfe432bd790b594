// CGridCtrl clipboard and drag and drop: the selection as plain text, paste at a cell, cut, the
// edit commands with their states, and the viewport as a drag source and drop target.
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include "monitor/grid/grid_clipboard_text.h"
#include "monitor/grid/grid_ctrl.h"
#include "platform/ui/command_router.h"

using namespace grid;

namespace {

// Accepts null, so the clipboard's or an event's data can be passed straight in.
bool offersText(const QMimeData* data) {
    return data != nullptr && data->hasText();
}

// Ctrl asks for a copy, anything else for a move. The choice matters to the source: StartDrag
// empties the dragged cells when the drag comes back as a move.
Qt::DropAction actionFor(Qt::KeyboardModifiers keys) {
    return (keys & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

}  // namespace

// The bounds test comes first, so editability is asked only of a cell that exists. Fixed rows and
// columns are refused whatever their cells say: with two fixed rows, row 1 fails and row 2 may
// pass.
bool CGridCtrl::isUserWritable(int row, int col) const {
    return IsValidCell(row, col) && row >= FixedRowCount() && col >= FixedColCount() &&
           IsCellEditable(row, col);
}

// ---------------------------------------------------------------- clipboard

std::unique_ptr<QMimeData> CGridCtrl::CopySelectionToDataSource() const {
    const GridCellRange range = SelectedRange();
    // Null means there is nothing to copy. The callers stop on it, which leaves the clipboard's
    // present content alone.
    if (!IsValidRange(range)) return nullptr;
    // The range is only the bounding block; the first callback tells selectionText which cells
    // inside it are really selected.
    const std::string text = selectionText(
        range, [this](int r, int c) { return (CellState(r, c) & GridStateSelected) != 0; },
        [this](int r, int c) { return CellText(r, c).toStdString(); });
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(text));
    return data;
}

// True means the target took the paste, not that every pasted cell was written: cells outside the
// grid or not writable are skipped without a report.
bool CGridCtrl::PasteFromDataObject(GridCellId cell, const QMimeData* data) {
    if (!isUserWritable(cell.row, cell.col) || !offersText(data)) return false;
    for (const PastedCell& p : parsePastedText(data->text().toStdString())) {
        // Offsets are at most the text's length, so the sums stay far from overflow.
        const long long row = static_cast<long long>(cell.row) + p.rowOffset;
        const long long col = static_cast<long long>(cell.col) + p.colOffset;
        // The grid doesn't grow to fit the text. With 10 rows, three lines pasted at row 8 go to
        // rows 8 and 9, and the one for row 10 is dropped.
        if (row >= RowCount() || col >= ColCount()) continue;
        const int r = static_cast<int>(row), c = static_cast<int>(col);
        // A read-only cell inside the pasted block keeps its text.
        if (!isUserWritable(r, c)) continue;
        model_.userSetCellText({r, c}, p.text);
        // Only the selected bit goes. Say rows 2 and 3 of a column are dragged to row 3: the paste
        // writes rows 3 and 4 and deselects them, so the cut that ends the move empties row 2
        // alone.
        SetCellState(r, c, CellState(r, c) & ~GridStateSelected);
    }
    if (created_ && redrawEnabled_) viewport()->update();
    return true;
}

void CGridCtrl::CutSelection() {
    // Tested here as well as in OnEditCut because StartDrag calls this without asking: a move out
    // of a grid with editing off leaves the source text in place.
    if (!EditEnabled()) return;
    // Emptying a cell takes it out of the selected set: walk a copy.
    const grid::GridModel::CellSet selected = model_.selectedCells();
    for (const auto& [r, c] : selected) {
        // A selected cell the user can't write keeps its text and stays selected, though its text
        // was part of the copy.
        if (!isUserWritable(r, c)) continue;
        NotifyParent(r, c, GridNotifyCode::BeginLabelEdit);
        SetCellText(r, c, QString());
        // Zero drops every state flag of the cell, where a paste clears just the selected one.
        SetCellState(r, c, 0);
        SetModified(true, r, c);
        NotifyParent(r, c, GridNotifyCode::EndLabelEdit);
    }
    if (created_ && redrawEnabled_) viewport()->update();
}

void CGridCtrl::OnEditCut() {
    if (!EditEnabled()) return;
    // The text has to be taken before CutSelection, which empties the cells and deselects them.
    std::unique_ptr<QMimeData> data = CopySelectionToDataSource();
    if (!data) return;
    QGuiApplication::clipboard()->setMimeData(data.release());  // the clipboard takes it over
    CutSelection();
}

// Doesn't ask for EditEnabled, so a grid that can't be edited can still be copied from.
void CGridCtrl::OnEditCopy() {
    if (std::unique_ptr<QMimeData> data = CopySelectionToDataSource())
        QGuiApplication::clipboard()->setMimeData(data.release());
}

void CGridCtrl::OnEditPaste() {
    if (!EditEnabled()) return;
    GridCellId target = FocusCell();
    // With no focus cell, the paste starts at the first non-fixed cell in view.
    if (!IsValidCellId(target)) target = TopLeftNonFixedCell();
    if (!IsValidCellId(target)) return;
    PasteFromDataObject(target, QGuiApplication::clipboard()->mimeData());
}

void CGridCtrl::OnEditSelectAll() {
    SelectAllCells();
}

void CGridCtrl::OnUpdateEditCopy(ui::CommandUi& cmd) const {
    cmd.enable(IsValidRange(SelectedRange()));
}

void CGridCtrl::OnUpdateEditCut(ui::CommandUi& cmd) const {
    cmd.enable(EditEnabled() && IsValidRange(SelectedRange()));
}

// Needs a valid focus cell, while OnEditPaste can fall back to the top-left one. Ctrl+V in
// keyPressEvent calls OnEditPaste directly and doesn't consult this state.
void CGridCtrl::OnUpdateEditPaste(ui::CommandUi& cmd) const {
    const GridCellId f = FocusCell();
    cmd.enable(IsValidCellId(f) && IsCellIdEditable(f) &&
               offersText(QGuiApplication::clipboard()->mimeData()));
}

void CGridCtrl::OnUpdateEditSelectAll(ui::CommandUi& cmd) const {
    cmd.enable(SelectionEnabled());
}

// The handlers hold a bare pointer to the grid, so the router must not run them once the grid is
// gone.
void CGridCtrl::AttachEditCommands(ui::CommandRouter& router) {
    // Through the virtual operations, so that a subclass's override is used.
    router.onCommand(GridCommandCopy, [this] { OnEditCopy(); });
    router.onCommand(GridCommandCut, [this] { OnEditCut(); });
    router.onCommand(GridCommandPaste, [this] { OnEditPaste(); });
    router.onCommand(GridCommandSelectAll, [this] { OnEditSelectAll(); });
    router.onUpdate(GridCommandCopy, [this](ui::CommandUi& cmd) { OnUpdateEditCopy(cmd); });
    router.onUpdate(GridCommandCut, [this](ui::CommandUi& cmd) { OnUpdateEditCut(cmd); });
    router.onUpdate(GridCommandPaste, [this](ui::CommandUi& cmd) { OnUpdateEditPaste(cmd); });
    router.onUpdate(GridCommandSelectAll, [this](ui::CommandUi& cmd) { OnUpdateEditSelectAll(cmd); });
}

// ---------------------------------------------------------------- dragging out

void CGridCtrl::StartDrag() {
    if (!dragDropEnabled_) return;
    std::unique_ptr<QMimeData> data = CopySelectionToDataSource();
    if (!data) return;
    // Valid here, since the copy above would have been null otherwise. BeginDrag therefore names
    // the block's top-left cell, not the cell under the pointer.
    const GridCellRange range = SelectedRange();
    NotifyParent(range.minRow, range.minCol, GridNotifyCode::BeginDrag);
    setMouseMode(GridMouseMode::Dragging);
    // A tick during the drag would move the focus and reselect cells through onAutoScroll.
    autoScrollTimer_.stop();
    // Blocks until the drop or a cancel. When the drop is on this same grid, its drag handlers and
    // the paste run inside this call.
    const Qt::DropAction result = RunDrag(std::move(data));
    // The drag has ended and with it the mouse capture.
    setMouseMode(GridMouseMode::None);
    // A drop onto this grid has already taken the selection off the cells it wrote, so those
    // keep the moved text.
    if (result == Qt::MoveAction) CutSelection();
}

Qt::DropAction CGridCtrl::RunDrag(std::unique_ptr<QMimeData> data) {
    // exec runs an event loop in which the drag object may be destroyed; the guarded pointer then
    // turns null and the deleteLater below is skipped.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data.release());  // the drag owns it
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (drag) drag->deleteLater();
    return result;
}

QPixmap CGridCtrl::MakeDragImage(QSize* size) {
    const GridCellId f = FocusCell();
    QRect rect;
    if (!created_ || !CellIdRect(f, &rect)) return QPixmap();
    // QRect::right() is left + width - 1, so a cell rectangle of 80 by 20 gives an image of 79 by
    // 19.
    const QSize s(rect.right() - rect.left(), rect.bottom() - rect.top());
    if (size) *size = s;
    if (s.isEmpty()) return QPixmap();
    QPixmap image(s);
    image.fill(backColour_);
    {
        // The painter lives in its own block because the pixmap's mask must not be set while it is
        // being painted on.
        QPainter p(&image);
        DrawCell(p, f.row, f.col, QRect(QPoint(0, 0), s));
    }
    // Every pixel of exactly the background colour becomes transparent, leaving the cell's drawn
    // content.
    image.setMask(image.createMaskFromColor(backColour_));
    return image;
}

// ---------------------------------------------------------------- dropping in

void CGridCtrl::setDropHighlight(GridCellId c, bool on) {
    const std::uint32_t s = CellState(c.row, c.col);
    // Changes the highlight bit alone, so a selected cell stays selected while a drag passes over
    // it.
    SetCellState(c.row, c.col, on ? (s | GridStateDropHighlight) : (s & ~GridStateDropHighlight));
    RedrawCellId(c);
}

Qt::DropAction CGridCtrl::HandleDragEnter(const QMimeData* data, Qt::KeyboardModifiers keys,
                                          const QPoint& p) {
    if (!dragDropEnabled_ || !offersText(data)) return Qt::IgnoreAction;
    // Stored before the test, so it may name a cell that takes no text; that cell is not
    // highlighted.
    dropTargetCell_ = CellAtPoint(p, false);
    if (!isUserWritable(dropTargetCell_.row, dropTargetCell_.col)) return Qt::IgnoreAction;
    setDropHighlight(dropTargetCell_, true);
    return actionFor(keys);
}

Qt::DropAction CGridCtrl::HandleDragOver(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& p) {
    if (!dragDropEnabled_ || !EditEnabled() || !offersText(data)) return Qt::IgnoreAction;
    const GridCellId c = CellAtPoint(p, false);
    if (!IsValidCellId(c)) {
        // Must precede the reset, as it finds the lit cell through dropTargetCell_. The reset then
        // makes a return to the same cell count as a change, which lights it again.
        ClearDropHighlight();
        dropTargetCell_ = GridCellId();
        return Qt::IgnoreAction;
    }
    // Over a cell that takes no text the highlight stays where it was.
    if (!isUserWritable(c.row, c.col)) return Qt::IgnoreAction;
    // Moves within one cell redraw nothing. Going from (2,3) to (2,4) unlights the first and
    // lights the second.
    if (c != dropTargetCell_) {
        if (IsValidCellId(dropTargetCell_)) setDropHighlight(dropTargetCell_, false);
        dropTargetCell_ = c;
        setDropHighlight(c, true);
    }
    return actionFor(keys);
}

// Leaves dropTargetCell_ set: HandleDrop clears the highlight first and then pastes at that cell.
bool CGridCtrl::ClearDropHighlight() {
    if (!IsValidCellId(dropTargetCell_)) return false;
    const std::uint32_t s = CellState(dropTargetCell_.row, dropTargetCell_.col);
    SetCellState(dropTargetCell_.row, dropTargetCell_.col, s & ~GridStateDropHighlight);
    return RedrawCellId(dropTargetCell_);
}

// The text goes to the cell recorded by the enter and move events, not to one worked out from the
// drop point.
bool CGridCtrl::HandleDrop(const QMimeData* data, Qt::DropAction /*action*/, const QPoint& /*p*/) {
    if (!dragDropEnabled_ || !isUserWritable(dropTargetCell_.row, dropTargetCell_.col)) return false;
    setMouseMode(GridMouseMode::None);
    ClearDropHighlight();
    return PasteFromDataObject(dropTargetCell_, data);
}

// The viewport's drag events arrive here in viewport coordinates.
void CGridCtrl::dragEnterEvent(QDragEnterEvent* e) {
    const Qt::DropAction a = HandleDragEnter(e->mimeData(), e->modifiers(), e->position().toPoint());
    // A drag carrying text stays welcome while it passes over cells that take none, so that the
    // moves that follow reach the grid.
    if (dragDropEnabled_ && offersText(e->mimeData())) {
        e->setDropAction(a);
        e->accept();
    } else {
        e->ignore();
    }
}

void CGridCtrl::dragMoveEvent(QDragMoveEvent* e) {
    // Worked out afresh on each move, so pressing or releasing Ctrl during the drag switches
    // between copy and move.
    const Qt::DropAction a = HandleDragOver(e->mimeData(), e->modifiers(), e->position().toPoint());
    if (a == Qt::IgnoreAction) {
        e->ignore();
        return;
    }
    e->setDropAction(a);
    e->accept();
}

void CGridCtrl::dragLeaveEvent(QDragLeaveEvent* e) {
    ClearDropHighlight();
    e->accept();
}

void CGridCtrl::dropEvent(QDropEvent* e) {
    const Qt::DropAction a = actionFor(e->modifiers());
    // The action is reported only once the paste was taken. For a drag from this grid it comes
    // back through RunDrag, where a move makes StartDrag cut the source cells.
    if (HandleDrop(e->mimeData(), a, e->position().toPoint())) {
        e->setDropAction(a);
        e->accept();
    } else {
        e->ignore();
    }
}
