// CInPlaceEdit: the edit box the grid lays over a cell to edit its text.
//
// It takes the keyboard focus when it opens and lives until it ends: Enter, Esc (which restores
// the text it opened with), Tab and Shift+Tab, and, when it was not opened by the mouse or when
// Ctrl is held, Page Up, Page Down and the arrows end it; so does losing the focus. It then hands
// the grid its final text and the key that ended it (CGridCtrl::OnInPlaceEditEnd) and deletes
// itself. It keeps every key it is given, so that Enter and Esc never reach a dialog around the
// grid.
//
// Thread: GUI thread. Ownership: a child of the grid's viewport; it deletes itself when it ends,
// and goes with the grid when the grid goes first.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <cstdint>

#include "monitor/grid/grid_types.h"
#include "monitor/grid/in_place_ending.h"

class CGridCtrl;

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT

  public:
    // `rect`: the inclusive cell rectangle in viewport coordinates; the editor covers it less
    // the grid lines on its right and bottom. `style` 0 left, 1 centred, 2 right-aligned.
    // `firstKey` says what opened it: the mouse or Enter put the caret at the end; Backspace
    // deletes the last character; Tab or a navigation key selects the text; typed text replaces
    // the text.
    CInPlaceEdit(CGridCtrl* grid, const QRect& rect, std::uint32_t style, int controlId, int row, int col,
                 const QString& initialText, const GridFirstKey& firstKey);

    // Hands the text to the grid and closes the editor (once).
    void EndEdit();
    // The grid is going away: end without reporting.
    void DetachFromGrid();

    int Row() const { return ending_.row(); }
    int Col() const { return ending_.col(); }
    GridKey LastKey() const { return ending_.lastKey(); }

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    // Remembers the key and gives the focus back to the grid, which ends the edit.
    void endWithKey(GridKey key, bool shift = false);
    // Widens the editor to its text, up to the grid's right edge; it never shrinks.
    void grow();

    InPlaceEnding ending_;
    QString initialText_;
    bool exitOnArrows_;
    QRect rect_;
};
