#include "monitor/grid/in_place_list.h"

#include <QAbstractItemView>
#include <QApplication>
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
    : QComboBox(grid->viewport()), ending_(grid, controlId, row, col), initialText_(initialText) {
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
    const int scrollBar = QComboBox::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The list's rows have the style's own margins besides the text: the row width the view
    // asks for counts them, so that "最小相位" is never cut.
    const int rows = std::max(widest + 2 * fm.horizontalAdvance(QLatin1Char(' ')),
                              view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
    dropWidth_ = rows + scrollBar;
    // The selection field is as high as the cell; a narrow cell gets the drop width, or the width
    // the field needs to show the widest item beside its arrow when that is more.
    const int height = std::max(1, rect.height() - 1);
    const int width = std::max({rect.width() - 1, dropWidth_, sizeHint().width()});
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
    ending_.detach();
}

bool CInPlaceList::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride && gridedit::keptFromShortcuts(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    if (ending_.endOnTab(*this, e, [this] { return currentText(); })) return true;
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
    // Its own drop-down takes the focus only while it is open: opening it (the arrow, Alt+Down,
    // F4) moves the focus into the list, which is no end of the edit.
    if (e->reason() == Qt::PopupFocusReason) return;
    const QWidget* now = QApplication::focusWidget();
    if (now != nullptr && (now == view() || view()->isAncestorOf(now) || now->window() == view()->window()))
        return;
    EndEdit();
}

void CInPlaceList::showPopup() {
    QComboBox::showPopup();
    view()->setMinimumWidth(dropWidth_);
}

void CInPlaceList::endWithKey(GridKey key, bool shift) {
    ending_.endWithKey(*this, key, shift, [this] { return currentText(); });
}

void CInPlaceList::EndEdit() {
    ending_.end(*this, currentText());
}
