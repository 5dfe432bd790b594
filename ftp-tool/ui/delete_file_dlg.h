// The delete confirmation (dialog 182): the rows about to be deleted, with their icons, sizes
// and times, each name shown whole (wrapped onto more lines when the column is too narrow); OK
// deletes, Cancel deletes nothing. GUI thread only.
#pragma once

#include <QIcon>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class QTreeWidget;

namespace ftptool {

// One row of the confirmation.
struct FileListRecord {
    std::string name;
    std::string sizeText;
    std::string timeText;
    std::string path;  // the full local path of a local file; empty for remote rows
    QIcon icon;        // the icon of a remote row (a local row takes its file's icon)
};

class CDeleteFile : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kGroupId = 1026;
    static constexpr int kListId = 1027;

    CDeleteFile(std::vector<FileListRecord> records, bool isLocal, QWidget* parent = nullptr);

    QTreeWidget* fileList() const { return fileList_; }

  protected:
    bool onInitDialog() override;

  private:
    void FillFileList();

    std::vector<FileListRecord> records_;
    bool isLocal_;
    QTreeWidget* fileList_ = nullptr;
};

}  // namespace ftptool
