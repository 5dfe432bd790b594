// One list of the file-list view: a report list of three columns (name with its icon, size text,
// time text; 150, 60 and 120 pixels wide, or wider where a heading needs it) whose rows carry the folder mark
// (1 for a folder, 0 for a file) and, for remote rows, the name's bytes as the server sent them.
// A row keeps its name as it is; the list shows it escaped (platform/ui/outside_text.h).
//
// Rows dragged from one list may be dropped only on its partner, the other list of the same
// view: the drag carries a private type naming its source, every other drop is refused (and the
// platform shows the no-drop cursor there). A drop from the partner emits
// `droppedFromPartner`; the view then transfers the partner's selection. GUI thread only.
#pragma once

#include <QTreeWidget>
#include <string>

namespace ftptool {

class FileListWidget : public QTreeWidget {
    Q_OBJECT
  public:
    static constexpr int kFolderRole = Qt::UserRole;       // int: 1 folder, 0 file
    static constexpr int kRawNameRole = Qt::UserRole + 1;  // QByteArray: the server's bytes
    static constexpr const char* kDragType = "application/x-orva-ftp-rows";

    explicit FileListWidget(QWidget* parent = nullptr);

    void setPartner(FileListWidget* partner) { partner_ = partner; }
    // The drag payload that names this list as the source.
    QByteArray dragToken() const;

    // Rows, in row order.
    int rowCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* row(int index) const { return topLevelItem(index); }
    static bool isFolder(const QTreeWidgetItem* item);
    // The selected rows' indexes, ascending.
    std::vector<int> selectedRows() const;
    // A new row at `index` (clamped to the end).
    QTreeWidgetItem* insertRow(int index, const QString& name, const QIcon& icon, bool folder,
                               const QString& size = {}, const QString& time = {});

  signals:
    void droppedFromPartner();

  protected:
    void changeEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void fitColumnsToHeadings();
    bool fromPartner(const QMimeData* data) const;
    FileListWidget* partner_ = nullptr;
};

}  // namespace ftptool
