// One list of the file-list view: a report list of three columns (name with its icon, size text,
// time text; 150, 60 and 120 pixels wide, or wider where a heading needs it) over a model of the
// entries (file_list_model.h), whose rows read their entry when they are painted. Rows are all
// one height and the view keeps nothing per row but its height, so that laying out a list of
// 100,000 rows reads none of them. A text longer than its column is cut in the middle and a cut
// name is the row's tip (file_list_delegate.h). Keys move from row to row: Home and End go to the
// first and the last row, the arrows across scroll the columns, Tab leaves the list.
//
// Rows dragged from one list may be dropped only on its partner, the other list of the same
// view: the drag carries a private type naming its source, every other drop is refused (and the
// platform shows the no-drop cursor there). A drop from the partner emits
// `droppedFromPartner`; the view then transfers the partner's selection. GUI thread only.
#pragma once

#include <QTableView>
#include <memory>
#include <vector>

#include "ftp-tool/ui/file_list_model.h"

class QMimeData;

namespace ftptool {

class FileListDelegate;

class FileListView : public QTableView {
    Q_OBJECT
  public:
    static constexpr const char* kDragType = "application/x-orva-ftp-rows";

    FileListView(FileListModel::Side side, std::shared_ptr<FileIcons> icons, QWidget* parent = nullptr);

    FileListModel* listModel() const { return model_; }
    void setPartner(FileListView* partner) { partner_ = partner; }
    // The drag payload that names this list as the source.
    QByteArray dragToken() const;
    // What a drag of this list's rows carries.
    std::unique_ptr<QMimeData> dragData() const;

    // Rows, in row order.
    int rowCount() const { return model_->rowCount(); }
    bool isFolder(int row) const { return model_->isFolder(row); }
    QString text(int row, int column) const { return model_->text(row, column); }
    // The selected rows' indexes, ascending.
    std::vector<int> selectedRows() const;
    // The text cell (row, column) shows at the column's present width.
    QString shownText(int row, int column) const;
    // Lays the rows out now rather than in the next pass of the event loop (after a listing, to
    // know when its rows stand).
    void layOutRows() { executeDelayedItemsLayout(); }

  signals:
    void droppedFromPartner();

  protected:
    void changeEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // Entering the list is answered as moving over it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void fitColumnsToHeadings();
    // Every row as high as a row with a name and its icon needs at the font in use.
    void fitRowHeight();
    bool fromPartner(const QMimeData* data) const;

    FileListModel* model_;
    FileListDelegate* delegate_;
    FileListView* partner_ = nullptr;
};

}  // namespace ftptool
