// CGridCtrl in-place editing: opening an editor over a cell and taking its text back.
#include "monitor/grid/grid_ctrl.h"
#include "monitor/grid/in_place_edit.h"
#include "monitor/grid/in_place_list.h"

using namespace grid;

void CGridCtrl::OnCellEditStart(int row, int col, const GridFirstKey& firstKey) {
    EnsureVisible(row, col);
    QRect rect;
    if (!IsValidCell(row, col) || !IsCellEditable(row, col) || !IsCellVisible(row, col) ||
        !CellRect(row, col, &rect))
        return;
    NotifyParent(row, col, GridNotifyCode::BeginLabelEdit);
    GridItem item;
    item.row = row;
    item.col = col;
    item.mask = GridMaskText | GridMaskFormat;
    if (!FetchItem(item)) return;
    const std::uint32_t style = (item.format & GridFormatRight)    ? 2
                                : (item.format & GridFormatCenter) ? 1
                                                                   : 0;
    CreateInPlaceEdit(rect, style, GridEditorControlId, row, col, QString::fromStdString(item.text),
                      firstKey);
}

void CGridCtrl::CreateInPlaceEdit(const QRect& rect, std::uint32_t style, int controlId, int row, int col,
                                  const QString& text, const GridFirstKey& firstKey) {
    new CInPlaceEdit(this, rect, style, controlId, row, col, text, firstKey);  // owns itself
}

void CGridCtrl::OnInPlaceEditEnd(const GridEditNotify& n) {
    if (!created_) return;
    OnCellEditEnd(n.row, n.col, n.text);
    InvalidateCellId({n.row, n.col});
    NotifyParent(n.row, n.col, GridNotifyCode::EndLabelEdit);
    // Tab and the navigation keys go on editing in the cell they move to, its text selected.
    if (n.lastKey == GridKey::Tab || isNavigationKey(n.lastKey)) {
        OnKeyDown(n.lastKey, n.shiftHeld);
        const GridCellId f = FocusCell();
        OnCellEditStart(f.row, f.col, GridFirstKey::fromKey(n.lastKey));
    }
}

void CGridCtrl::OnCellEditEnd(int row, int col, const QString& text) {
    if (text == CellText(row, col)) return;
    SetModified(true, row, col);
    SetCellText(row, col, text);
}

void CGridCtrl::EndEditing() {
    // An editor is a child of the viewport and deletes itself (later) once it has ended.
    const QObjectList children = viewport()->children();
    for (QObject* child : children) {
        if (auto* edit = qobject_cast<CInPlaceEdit*>(child)) {
            edit->EndEdit();
        } else if (auto* list = qobject_cast<CInPlaceList*>(child)) {
            list->EndEdit();
        }
    }
}
