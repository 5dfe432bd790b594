// Key rules the grid's in-place editors share.
#pragma once

#include <QKeyEvent>

#include "monitor/grid/grid_types.h"

namespace gridedit {

// Page Up, Page Down and the arrows: the keys that may end an edit and move on.
inline GridKey exitKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_PageUp:
            return GridKey::PageUp;
        case Qt::Key_PageDown:
            return GridKey::PageDown;
        case Qt::Key_Left:
            return GridKey::Left;
        case Qt::Key_Up:
            return GridKey::Up;
        case Qt::Key_Right:
            return GridKey::Right;
        case Qt::Key_Down:
            return GridKey::Down;
        default:
            return GridKey::None;
    }
}

// Keys an editor keeps from the dialog's shortcuts: Enter, Esc, Tab, and Alt combinations
// (which would otherwise press a dialog button by its mnemonic).
inline bool keptFromShortcuts(const QKeyEvent* k) {
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return (k->modifiers() & Qt::AltModifier) != 0;
    }
}

}  // namespace gridedit
