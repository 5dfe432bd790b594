#include "monitor/grid/in_place_ending.h"

#include <QKeyEvent>
#include <QWidget>

#include "monitor/grid/grid_ctrl.h"

void InPlaceEnding::end(QWidget& editor, const QString& text) {
    if (ended_) return;
    ended_ = true;
    const GridEditNotify n{row_, col_, text, lastKey_, shiftHeld_, controlId_};
    // The grid may delete the editor, and this object with it, while it handles the end.
    const QPointer<QWidget> self(&editor);
    if (grid_) grid_->OnInPlaceEditEnd(n);
    if (self) {
        self->hide();
        self->deleteLater();
    }
}

void InPlaceEnding::endWithKey(QWidget& editor, GridKey key, bool shift,
                               const std::function<QString()>& text) {
    lastKey_ = key;
    shiftHeld_ = shift;
    if (ended_) return;
    // Hand the focus to the grid before reporting; the focus-out this causes must not end the
    // edit without the key.
    if (grid_) {
        ended_ = true;
        grid_->setFocus(Qt::OtherFocusReason);
        ended_ = false;
    }
    end(editor, text());
}

bool InPlaceEnding::endOnTab(QWidget& editor, QEvent* e, const std::function<QString()>& text) {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) return false;
    endWithKey(editor, GridKey::Tab, k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier),
               text);
    e->accept();
    return true;
}
