#include "ftp-tool/ui/file_list_view.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeData>
#include <QStyle>
#include <algorithm>

#include "ftp-tool/ui/file_list_delegate.h"

namespace ftptool {

FileListView::FileListView(FileListModel::Side side, std::shared_ptr<FileIcons> icons, QWidget* parent)
    : QTreeView(parent),
      model_(new FileListModel(side, std::move(icons), this)),
      delegate_(new FileListDelegate(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    fitColumnsToHeadings();
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSortingEnabled(false);
}

void FileListView::fitColumnsToHeadings() {
    // 150, 60 and 120 pixels, each widened where its heading would not fit at the font in use.
    constexpr int kWidths[] = {150, 60, 120};
    const QFontMetrics metrics(header()->font());
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header()) + 4;
    for (int column = 0; column < FileListModel::kColumnCount; ++column) {
        const int heading =
            metrics.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString()) + margins;
        setColumnWidth(column, std::max(kWidths[column], heading));
    }
}

void FileListView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitColumnsToHeadings();
}

QByteArray FileListView::dragToken() const {
    return QByteArray::number(reinterpret_cast<quintptr>(this), 16);
}

std::unique_ptr<QMimeData> FileListView::dragData() const {
    auto data = std::make_unique<QMimeData>();
    data->setData(kDragType, dragToken());
    return data;
}

std::vector<int> FileListView::selectedRows() const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) return rows;
    // Whole rows are selected, so each range spans all columns: its rows are the selection's.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString FileListView::shownText(int row, int column) const {
    const QModelIndex index = model_->index(row, column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate_->shownText(option, index);
}

void FileListView::startDrag(Qt::DropActions /*supportedActions*/) {
    if (selectedRows().empty()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData().release());
    const QModelIndex current = currentIndex();
    if (current.isValid()) drag->setPixmap(model_->icon(current.row()).pixmap(16, 16));
    drag->exec(Qt::CopyAction);
}

bool FileListView::fromPartner(const QMimeData* data) const {
    return partner_ != nullptr && data != nullptr && data->hasFormat(kDragType) &&
           data->data(kDragType) == partner_->dragToken();
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    if (fromPartner(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (fromPartner(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FileListView::dropEvent(QDropEvent* event) {
    if (!fromPartner(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit droppedFromPartner();
}

}  // namespace ftptool
