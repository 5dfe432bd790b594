// How the grid's in-place editors end, shared by CInPlaceEdit and CInPlaceList: the key that
// ended the edit is remembered, the focus goes back to the grid (so that the grid may open the
// next editor), the grid is told the final text once, and the editor deletes itself.
//
// Thread: GUI thread. Held by value inside the editor it serves.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "monitor/grid/grid_types.h"

class CGridCtrl;
class QEvent;
class QWidget;

class InPlaceEnding {
  public:
    InPlaceEnding(CGridCtrl* grid, int controlId, int row, int col)
        : grid_(grid), controlId_(controlId), row_(row), col_(col) {}

    // Reports `text` to the grid (once) and hides and deletes `editor`. The editor may be gone
    // when this returns: the caller touches nothing of it afterwards.
    void end(QWidget& editor, const QString& text);
    // Remembers the key, gives the focus back to the grid, then ends with the editor's text as
    // `text()` gives it at that moment.
    void endWithKey(QWidget& editor, GridKey key, bool shift, const std::function<QString()>& text);
    // Tab and Shift+Tab end the edit before Qt's focus chain sees them: true when `e` was one.
    bool endOnTab(QWidget& editor, QEvent* e, const std::function<QString()>& text);
    // The grid is going away: end without reporting.
    void detach() {
        grid_ = nullptr;
        ended_ = true;
    }

    int row() const { return row_; }
    int col() const { return col_; }
    GridKey lastKey() const { return lastKey_; }

  private:
    QPointer<CGridCtrl> grid_;
    int controlId_;
    int row_;
    int col_;
    GridKey lastKey_ = GridKey::None;
    bool shiftHeld_ = false;
    bool ended_ = false;
};
