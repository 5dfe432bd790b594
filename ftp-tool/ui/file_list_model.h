// The rows of one list of the file-list view, read on demand from the entry list the engine
// keeps (ftp::FtpEntryList: a remote listing as the client gave it, or a local folder's entries,
// local_listing.h): no object and no text is kept per row, so a folder of 100,000 entries costs
// the list itself.
//
// Three columns: the name with its icon, the size text and the time text (view_paths.h,
// size_text.h); a folder has neither size nor time. Rows stand in the entry list's order. The
// icons come from a set shared with the other list (file_icons.h). GUI thread only.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <memory>
#include <string>
#include <vector>

#include "platform/ftp/ftp_entry_list.h"

namespace ftptool {

class FileIcons;

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Which side the rows are on: the time text of a local file is "%Y-%m-%d %H:%M:%S", of a remote
    // file "%4d-%2d-%2d %2d:%2d:%2d" (view_paths.h).
    enum class Side { Local, Remote };
    static constexpr int kFolderRole = Qt::UserRole;       // int: 1 folder, 0 file
    static constexpr int kRawNameRole = Qt::UserRole + 1;  // QByteArray: the name's wire bytes
    static constexpr int kColumnCount = 3;

    FileListModel(Side side, std::shared_ptr<FileIcons> icons, QObject* parent = nullptr);

    Side side() const { return side_; }
    // Shows `entries` in place of every row before. A reset: no row stays selected.
    void setEntries(ftp::FtpEntryList entries);
    void clear() { setEntries({}); }
    // Adds a row at the end.
    void appendEntry(const ftp::FtpEntryView& entry);
    // Removes the rows `rows` (ascending, each once); the rows left keep their selection.
    void removeRowsAt(const std::vector<int>& rows);

    const ftp::FtpEntryList& entries() const { return entries_; }
    // The entry of row `row` (0 <= row < rowCount()); its names are valid until the rows change.
    ftp::FtpEntryView entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
    bool isFolder(int row) const { return entry(row).folder; }
    // The text of a cell as the engine holds it: the name's bytes as they stand (a local name as
    // the file system gives them, UTF-8 or not), the size text, the time text.
    std::string cellText(int row, int column) const;
    // The text of a cell as the list shows it before it is fitted to the column.
    QString text(int row, int column) const;
    QIcon icon(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    Side side_;
    std::shared_ptr<FileIcons> icons_;
    ftp::FtpEntryList entries_;
};

}  // namespace ftptool
