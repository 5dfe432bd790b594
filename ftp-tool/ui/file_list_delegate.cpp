#include "ftp-tool/ui/file_list_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

#include "platform/ui/whole_text_tip.h"

namespace ftptool {

namespace {

QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

}  // namespace

QStyleOptionViewItem FileListDelegate::cell(const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    return cell;
}

void FileListDelegate::fit(QStyleOptionViewItem& cell) {
    if (cell.text.isEmpty()) return;
    // The room the style gives the text: its rectangle beside the icon, less the margins it
    // keeps on either side when it draws.
    QStyle* style = styleOf(cell);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const int room =
        style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget).width() - 2 * margin;
    cell.text = cell.fontMetrics.elidedText(cell.text, Qt::ElideMiddle, std::max(room, 0));
    // Should the style still find the text a pixel too wide, it cuts it in the middle as well.
    cell.textElideMode = Qt::ElideMiddle;
}

QString FileListDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem shown = cell(option, index);
    fit(shown);
    return shown.text;
}

QString FileListDelegate::cutText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem shown = cell(option, index);
    const QString whole = shown.text;
    fit(shown);
    return shown.text != whole ? whole : QString();
}

void FileListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem shown = cell(option, index);
    fit(shown);
    styleOf(shown)->drawControl(QStyle::CE_ItemViewItem, &shown, painter, shown.widget);
}

bool FileListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
        return ui::OutsideTextDelegate::helpEvent(event, view, option, index);
    // The row's name first, wherever on the row the pointer rests.
    const QModelIndex name = index.siblingAtColumn(0);
    QStyleOptionViewItem nameOption = option;
    nameOption.rect = view->visualRect(name);
    QString tip = cutText(nameOption, name);
    if (tip.isEmpty() && index.column() != 0) tip = cutText(option, index);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // A tip is read as markup when it looks like markup: the name goes in as plain text.
    QToolTip::showText(event->globalPos(), ui::wholeTextTipText(tip), view->viewport(), option.rect);
    return true;
}

}  // namespace ftptool
