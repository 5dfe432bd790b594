/*
 * Runs one cell edit from opening to hand-over. The constructor places the editor, takes the focus
 * and applies the opening key to the text; typing then goes through keyPressEvent, which widens
 * the box as needed. An ending key, Tab or a lost focus leads to ending_, which reports to the
 * grid once. The grid may delete the editor during that report, so the handlers touch no member
 * after an end.
 */
#include "monitor/grid/in_place_edit.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include "monitor/grid/grid_ctrl.h"
#include "monitor/grid/in_place_keys.h"

CInPlaceEdit::CInPlaceEdit(CGridCtrl* grid, const QRect& rect, std::uint32_t style, int controlId, int row,
                           int col, const QString& initialText, const GridFirstKey& firstKey)
    : QLineEdit(grid->viewport()),
      ending_(grid, controlId, row, col),
      initialText_(initialText),
      exitOnArrows_(firstKey.key != GridKey::LeftButton),
      rect_(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1) {
    setObjectName(QStringLiteral("CInPlaceEdit"));
    setFrame(true);
    setAlignment((style == 2   ? Qt::AlignRight
                  : style == 1 ? Qt::AlignHCenter
                               : Qt::AlignLeft) |
                 Qt::AlignVCenter);
    // A cell 80 wide and 20 high gives an editor of 79 by 19, which leaves its last pixel column
    // and row to the grid lines.
    setGeometry(rect_);
    setFont(grid->font());
    setText(initialText);
    show();
    setFocus(Qt::OtherFocusReason);

    if (firstKey.isTyped()) {
        selectAll();
        insert(QString::fromStdString(firstKey.text));  // replaces the selected text
        grow();
    } else {
        switch (firstKey.key) {
            case GridKey::LeftButton:
            case GridKey::Enter:
                end(false);
                break;
            case GridKey::Backspace:
                end(false);
                backspace();
                grow();
                break;
            default:
                selectAll();
                break;  // Tab, a navigation key: nothing is typed
        }
    }
}

void CInPlaceEdit::DetachFromGrid() {
    ending_.detach();
}

bool CInPlaceEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys that would trigger a shortcut of the dialog (Esc, Enter, Alt+letter) stay here.
        auto* k = static_cast<QKeyEvent*>(e);
        if (gridedit::keptFromShortcuts(k)) {
            e->accept();
            return true;
        }
    }
    // Tab has no case in keyPressEvent because QWidget's own event() would use it to move the
    // focus first.
    if (ending_.endOnTab(*this, e, [this] { return text(); })) return true;
    return QLineEdit::event(e);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endWithKey(GridKey::Enter);
            e->accept();
            return;
        case Qt::Key_Escape:
            // Restored first, because endWithKey reads the text when it reports.
            setText(initialText_);
            endWithKey(GridKey::Escape);
            e->accept();
            return;
        default:
            break;
    }
    const GridKey nav = gridedit::exitKey(e->key());
    // In an editor opened by the mouse, Left moves the caret and Ctrl+Left ends the edit; in one
    // opened by typing, plain Left ends it.
    if (nav != GridKey::None && (exitOnArrows_ || ctrl)) {
        endWithKey(nav, e->modifiers() & Qt::ShiftModifier);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
    if (!e->text().isEmpty()) grow();
    e->accept();  // every key is the editor's
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A context menu or popup takes the focus only for a moment.
    if (e->reason() == Qt::PopupFocusReason) return;
    // Also runs while endWithKey passes the focus to the grid; ending_ is marked as ended then, so
    // this call reports nothing.
    EndEdit();
}

void CInPlaceEdit::endWithKey(GridKey key, bool shift) {
    ending_.endWithKey(*this, key, shift, [this] { return text(); });
}

void CInPlaceEdit::EndEdit() {
    ending_.end(*this, text());
}

void CInPlaceEdit::grow() {
    const QFontMetrics fm(font());
    const int wanted = fm.horizontalAdvance(text() + QStringLiteral("  "));
    if (wanted <= rect_.width()) return;
    const int clientRight = parentWidget() ? parentWidget()->width() : rect_.right();
    // With left 100, width 79, wanted 130 and a viewport 200 wide, right is min(230, 200) = 200
    // and the width becomes 100.
    const int right = std::min(rect_.left() + wanted, clientRight);
    if (right - rect_.left() <= rect_.width()) return;
    rect_.setWidth(right - rect_.left());
    setGeometry(rect_);
}
