/*
 * Answers a table view's questions from an entry list held by value, making text, icons and role
 * values only when asked. The calls that change the list wrap the change in Qt's begin and end
 * pairs, so attached views and their selections stay in step with it. Reading goes from data
 * through text and cellText to the entry, and drops have no part here.
 */
#include "ftp-tool/ui/file_list_model.h"

#include <utility>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/size_text.h"
#include "ftp-tool/engine/view_paths.h"
#include "ftp-tool/ui/file_icons.h"
#include "platform/ui/qt_text.h"

namespace ftptool {

FileListModel::FileListModel(Side side, std::shared_ptr<FileIcons> icons, QObject* parent)
    : QAbstractTableModel(parent), side_(side), icons_(std::move(icons)) {}

void FileListModel::setEntries(ftp::FtpEntryList entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void FileListModel::appendEntry(const ftp::FtpEntryView& entry) {
    // The row count before the add is the new row's number: with 5 rows, row 5 is announced and
    // then filled.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    entries_.add(entry);
    endInsertRows();
}

void FileListModel::removeRowsAt(const std::vector<int>& rows) {
    // Each run of neighbouring rows goes at once, the last run first, so the rows before it keep
    // their numbers.
    std::size_t end = rows.size();
    // For rows {2, 3, 7} the first pass removes 7..7 and the second 2..3; an empty vector removes
    // nothing. A row out of order or given twice would break the runs.
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1) --begin;
        const int first = rows[begin];
        const int last = rows[end - 1];
        beginRemoveRows({}, first, last);
        // Counts the entries as keepIf offers them, so that each can be matched to its row number.
        int row = 0;
        entries_.keepIf([&](const ftp::FtpEntryView&) {
            const bool keep = row < first || row > last;
            ++row;
            return keep;
        });
        endRemoveRows();
        end = begin;
    }
}

std::string FileListModel::cellText(int row, int column) const {
    const ftp::FtpEntryView e = entry(row);
    if (column == 0) return std::string(e.name);
    if (e.folder) return {};
    if (column == 1) return sizeText(e.size);
    // A local entry without a time is formatted as time 0, while a remote one hands its missing
    // value on to remoteTimeText.
    if (column == 2)
        return side_ == Side::Local ? localTimeText(static_cast<std::time_t>(e.modified.value_or(0)))
                                    : remoteTimeText(e.modified);
    return {};
}

QString FileListModel::text(int row, int column) const {
    // A name goes to Qt straight from the list, without a copy of its own: this runs on every paint.
    if (column == 0) return ui::qs(entry(row).name);
    return ui::qs(cellText(row, column));
}

QIcon FileListModel::icon(int row) const {
    const ftp::FtpEntryView e = entry(row);
    return e.folder ? icons_->folder() : icons_->byName(e.name);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: under a valid parent Qt expects no rows.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // entry() does not compare the row with rowCount(), so a stale index has to stop here.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) return {};
    switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::DecorationRole:
            return index.column() == 0 ? QVariant(icon(index.row())) : QVariant();
        case kFolderRole:
            return isFolder(index.row()) ? 1 : 0;
        case kRawNameRole: {
            const std::string_view raw = entry(index.row()).rawName;
            // This constructor copies the bytes, so the value outlives a change of the rows.
            return QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
        }
        default:
            return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static constexpr int kHeadings[kColumnCount] = {kNameColumnString, kSizeColumnString, kTimeColumnString};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    return ui::qs(ftpToolString(kHeadings[section]));
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

}  // namespace ftptool
