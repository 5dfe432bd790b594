// CInPlaceList: a drop-down list the grid lays over a cell, for cells with fixed choices (the
// channel-format grid's sample rate and phase columns). Editable (GridComboDropDown: the user
// may also type) or not (GridComboDropDownList).
//
// It ends like CInPlaceEdit: Enter, Esc (restoring the text it opened with), Tab and Shift+Tab,
// and Page Up, Page Down or an arrow with Ctrl held; without Ctrl the arrows move through the
// list. Losing the focus ends it too, except to its own drop-down. Its dropped list shows about
// four items and is wide enough for the widest item and a scroll bar.
//
// Thread: GUI thread. Ownership: a child of the grid's viewport that deletes itself when it ends.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <cstdint>

#include "monitor/grid/grid_types.h"
#include "monitor/grid/in_place_ending.h"

class CGridCtrl;

// Combo styles (the low two bits of `style`).
inline constexpr std::uint32_t GridComboDropDown = 2;      // editable
inline constexpr std::uint32_t GridComboDropDownList = 3;  // choose only

class CInPlaceList : public QComboBox {
    Q_OBJECT

  public:
    // `rect`: the inclusive cell rectangle in viewport coordinates. `items` in display order (not
    // sorted). The item equal to `initialText` is selected; an editable list without such an
    // item shows the text itself.
    CInPlaceList(CGridCtrl* grid, const QRect& rect, std::uint32_t style, int controlId, int row, int col,
                 const QStringList& items, const QString& initialText, const GridFirstKey& firstKey);

    void EndEdit();
    void DetachFromGrid();

    int Row() const { return ending_.row(); }
    int Col() const { return ending_.col(); }
    GridKey LastKey() const { return ending_.lastKey(); }
    // Width of the dropped list: the widest item, a space each side and a scroll bar.
    int DropWidth() const { return dropWidth_; }
    static constexpr int kDropDownRows = 4;

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showPopup() override;

  private:
    void endWithKey(GridKey key, bool shift = false);

    InPlaceEnding ending_;
    QString initialText_;
    int dropWidth_ = 0;
};
