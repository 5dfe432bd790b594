#include "monitor/grid/in_place_list.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

#include "monitor/grid/grid_ctrl.h"
#include "monitor/grid/in_place_keys.h"

CInPlaceList::CInPlaceList(CGridCtrl* grid, const QRect& rect, std::uint32_t style, int controlId, int row,
                           int col, const QStringList& items, const QString& initialText,
                           const GridFirstKey& firstKey)
    : QComboBox(grid->viewport()),
      grid_(grid),
      controlId_(controlId),
      row_(row),
      col_(col),
      initialText_(initialText) {
    setObjectName(QStringLiteral("CInPlaceList"));
    const bool editable = (style & 3) != GridComboDropDownList;
    setEditable(editable);
    if (editable) {
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
    }
    setMaxVisibleItems(kDropDownRows);
    addItems(items);
    setFont(grid->font());

    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& item : items) widest = std::max(widest, fm.horizontalAdvance(item));
    dropWidth_ = widest + 2 * fm.horizontalAdvance(QLatin1Char(' ')) +
                 QComboBox::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The selection field is as high as the cell; a narrow cell gets the drop width.
    const int height = std::max(1, rect.height() - 1);
    const int width = std::max(rect.width() - 1, dropWidth_);
    setGeometry(rect.left(), rect.top(), width, height);
    view()->setMinimumWidth(dropWidth_);

    const int index = findText(initialText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    if (index < 0 && editable) setEditText(initialText);

    show();
    setFocus(Qt::OtherFocusReason);
    if (QLineEdit* edit = lineEdit()) {
        if (firstKey.isTyped()) {
            edit->selectAll();
            edit->insert(QString::fromStdString(firstKey.text));
        } else {
            switch (firstKey.key) {
                case GridKey::LeftButton:
                case GridKey::Enter:
                    edit->end(false);
                    break;
                case GridKey::Backspace:
                    edit->end(false);
                    edit->backspace();
                    break;
                default:
                    edit->selectAll();
                    break;  // Tab and the navigation keys type nothing
            }
        }
    }
}

void CInPlaceList::DetachFromGrid() {
    grid_ = nullptr;
    ended_ = true;
}

bool CInPlaceList::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride && gridedit::keptFromShortcuts(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            endWithKey(GridKey::Tab, k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier));
            e->accept();
            return true;
        }
    }
    return QComboBox::event(e);
}

void CInPlaceList::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endWithKey(GridKey::Enter);
            e->accept();
            return;
        case Qt::Key_Escape:
            if (isEditable()) {
                setEditText(initialText_);
            } else {
                setCurrentIndex(findText(initialText_, Qt::MatchExactly | Qt::MatchCaseSensitive));
            }
            endWithKey(GridKey::Escape);
            e->accept();
            return;
        default:
            break;
    }
    const GridKey nav = gridedit::exitKey(e->key());
    if (nav != GridKey::None && (e->modifiers() & Qt::ControlModifier)) {
        endWithKey(nav, e->modifiers() & Qt::ShiftModifier);
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
    e->accept();  // every key is the editor's
}

void CInPlaceList::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    // Its own drop-down takes the focus only while it is open.
    if (e->reason() == Qt::PopupFocusReason) return;
    EndEdit();
}

void CInPlaceList::showPopup() {
    QComboBox::showPopup();
    view()->setMinimumWidth(dropWidth_);
}

void CInPlaceList::endWithKey(GridKey key, bool shift) {
    lastKey_ = key;
    shiftHeld_ = shift;
    if (ended_) return;
    if (grid_) {
        ended_ = true;
        grid_->setFocus(Qt::OtherFocusReason);
        ended_ = false;
    }
    EndEdit();
}

void CInPlaceList::EndEdit() {
    if (ended_) return;
    ended_ = true;
    const GridEditNotify n{row_, col_, currentText(), lastKey_, shiftHeld_, controlId_};
    const QPointer<CInPlaceList> self(this);
    if (grid_) grid_->OnInPlaceEditEnd(n);
    if (self) {
        hide();
        deleteLater();
    }
}
