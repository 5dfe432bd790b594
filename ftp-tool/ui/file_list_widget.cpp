/*
 * Keeps a flat report list in which each row is a tree item that owns its texts, icon and folder
 * mark. insertRow builds the items, and isFolder reads back the mark it stored. A drag carries a
 * token naming the source list; the partner checks it on entry, on each move and on the drop, and
 * then only emits a signal, leaving the rows alone. The receiver therefore reads the selection
 * from the source list.
 */
#include "ftp-tool/ui/file_list_widget.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeData>
#include <QStyle>
#include <algorithm>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "platform/ui/outside_text.h"

namespace ftptool {

FileListWidget::FileListWidget(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(3);
    setHeaderLabels({QString::fromUtf8(ftpToolString(kNameColumnString)),
                     QString::fromUtf8(ftpToolString(kSizeColumnString)),
                     QString::fromUtf8(ftpToolString(kTimeColumnString))});
    // Measures the heading texts, so the labels must be set before it.
    fitColumnsToHeadings();
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the tree take one row's height for all instead of measuring each, which holds while
    // every row has one line and a like icon.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSortingEnabled(false);
    // Names come from the server or the disk: shown escaped, kept as they are in the rows.
    setItemDelegate(new ui::OutsideTextDelegate(this));
}

void FileListWidget::fitColumnsToHeadings() {
    // 150, 60 and 120 pixels, each widened where its heading would not fit at the font in use.
    constexpr int kWidths[] = {150, 60, 120};
    const QFontMetrics metrics(header()->font());
    // With a header margin of 4 this is 12: a time heading 130 pixels wide makes its column 142,
    // not 120.
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header()) + 4;
    for (int column = 0; column < 3; ++column) {
        const int heading = metrics.horizontalAdvance(headerItem()->text(column)) + margins;
        setColumnWidth(column, std::max(kWidths[column], heading));
    }
}

void FileListWidget::changeEvent(QEvent* event) {
    // The base class goes first, so that the headings are measured in the new font or style.
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitColumnsToHeadings();
}

QByteArray FileListWidget::dragToken() const {
    return QByteArray::number(reinterpret_cast<quintptr>(this), 16);
}

bool FileListWidget::isFolder(const QTreeWidgetItem* item) {
    // An item without the mark converts to 0 and counts as a file, as does a null item.
    return item != nullptr && item->data(0, kFolderRole).toInt() == 1;
}

std::vector<int> FileListWidget::selectedRows() const {
    std::vector<int> rows;
    // Walking from the top gives ascending rows without duplicates, at a cost that grows with all
    // rows, not just the selected ones.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

QTreeWidgetItem* FileListWidget::insertRow(int index, const QString& name, const QIcon& icon, bool folder,
                                           const QString& size, const QString& time) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, name);
    item->setIcon(0, icon);
    item->setText(1, size);
    item->setText(2, time);
    item->setData(0, kFolderRole, folder ? 1 : 0);
    // Replaces the default flags, which would also let an item take drops.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    // With 4 rows, index 9 becomes 4 and -1 becomes 0. The tree owns the item from here on, so the
    // caller must not delete the returned pointer while it stays in the tree.
    insertTopLevelItem(std::clamp(index, 0, topLevelItemCount()), item);
    return item;
}

void FileListWidget::startDrag(Qt::DropActions /*supportedActions*/) {
    if (selectedRows().empty()) return;
    auto* data = new QMimeData;
    data->setData(kDragType, dragToken());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The current row may be missing, and then the drag goes without a picture.
    if (QTreeWidgetItem* item = currentItem()) drag->setPixmap(item->icon(0).pixmap(16, 16));
    drag->exec(Qt::CopyAction);
}

bool FileListWidget::fromPartner(const QMimeData* data) const {
    // A list without a partner refuses everything, and its own token never matches the partner's.
    return partner_ != nullptr && data != nullptr && data->hasFormat(kDragType) &&
           data->data(kDragType) == partner_->dragToken();
}

void FileListWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (fromPartner(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FileListWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (fromPartner(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FileListWidget::dropEvent(QDropEvent* event) {
    if (!fromPartner(event->mimeData())) {
        event->ignore();
        return;
    }
    // Fixes the action to copy, whatever the keys held down propose.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit droppedFromPartner();
}

}  // namespace ftptool
