/*
 * Sets up a table view as a plain report list and adds its own sizing, keys and drag and drop. A
 * drag carries only a token for its source list; the partner compares that token on each move and
 * again on the drop, then emits a signal. No row is moved or copied here, so whoever receives the
 * signal has to read the source's selection. Each list needs its partner set before it accepts
 * anything.
 */
#include "ftp-tool/ui/file_list_view.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "ftp-tool/ui/file_list_delegate.h"

namespace ftptool {

FileListView::FileListView(FileListModel::Side side, std::shared_ptr<FileIcons> icons, QWidget* parent)
    : QTableView(parent),
      model_(new FileListModel(side, std::move(icons), this)),
      delegate_(new FileListDelegate(this)) {
    // The model comes before the fitting calls below: without it the header has no columns whose
    // width could be set.
    setModel(model_);
    setItemDelegate(delegate_);
    // A report list: headings left-aligned that do not sort, no row headings, no grid, rows of
    // one height that the user does not size.
    QHeaderView* columns = horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    fitColumnsToHeadings();
    fitRowHeight();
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
    const QFontMetrics metrics(horizontalHeader()->font());
    // With a header margin of 4 this is 12, so a size heading 50 pixels wide needs 62 and its
    // column gets 62 instead of 60.
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 4;
    for (int column = 0; column < FileListModel::kColumnCount; ++column) {
        const int heading =
            metrics.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString()) + margins;
        setColumnWidth(column, std::max(kWidths[column], heading));
    }
}

void FileListView::fitRowHeight() {
    // What the style asks for a cell with a text and a small icon (as the delegate measures one).
    QStyleOptionViewItem cell;
    initViewItemOption(&cell);
    cell.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    // The added letters keep the text from being empty and give it a capital and a descender.
    cell.text = model_->headerData(0, Qt::Horizontal).toString() + QStringLiteral("Xg");
    cell.icon = style()->standardIcon(QStyle::SP_FileIcon, nullptr, this);
    const int height = style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), this).height();
    // Lowered first, so that the header's own minimum does not stand in the way of the measured
    // height.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

void FileListView::changeEvent(QEvent* event) {
    // The base class takes in the new font or style first, and the measuring below then uses it.
    // Widths the user had dragged are set back as well.
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitColumnsToHeadings();
        fitRowHeight();
    }
}

QModelIndex FileListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    switch (action) {
        case MoveHome:
        case MoveEnd:
            // The first and the last row, not the first and the last column.
            return QTableView::moveCursor(action, modifiers | Qt::ControlModifier);
        case MoveLeft:
        case MoveRight: {
            // A row is chosen whole: the arrows across show the columns out of sight instead.
            QScrollBar* bar = horizontalScrollBar();
            // Right moves forward in a left-to-right layout and Left does in a right-to-left one;
            // the other two pairings move back.
            const bool forward = (action == MoveRight) != (layoutDirection() == Qt::RightToLeft);
            bar->setValue(bar->value() + (forward ? bar->singleStep() : -bar->singleStep()));
            return currentIndex();
        }
        default:
            return QTableView::moveCursor(action, modifiers);
    }
}

QByteArray FileListView::dragToken() const {
    // Two living widgets never share an address, so within the process the token fits one list
    // only.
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
    // Ranges come in no promised row order: 5..6 followed by 2..3 gives 5, 6, 2, 3 and leaves as
    // 2, 3, 5, 6. The model's removeRowsAt depends on this order and on there being no duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString FileListView::shownText(int row, int column) const {
    const QModelIndex index = model_->index(row, column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The delegate cuts the text to this rectangle, so it must be the cell's present one.
    option.rect = visualRect(index);
    return delegate_->shownText(option, index);
}

void FileListView::startDrag(Qt::DropActions /*supportedActions*/) {
    if (selectedRows().empty()) return;
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data, hence the release.
    drag->setMimeData(dragData().release());
    const QModelIndex current = currentIndex();
    if (current.isValid()) drag->setPixmap(model_->icon(current.row()).pixmap(16, 16));
    // Blocks until the drag ends. Copy is the only action offered, and the result is not used
    // because the receiving list reports the drop.
    drag->exec(Qt::CopyAction);
}

bool FileListView::fromPartner(const QMimeData* data) const {
    // Compares with the partner's token, not this list's own, so rows dropped back on their source
    // are refused.
    return partner_ != nullptr && data != nullptr && data->hasFormat(kDragType) &&
           data->data(kDragType) == partner_->dragToken();
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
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
    // Checked again for the drop itself; the base class is not called, so the model is never asked
    // to take the data.
    if (!fromPartner(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit droppedFromPartner();
}

}  // namespace ftptool
