#include "ftp-tool/ui/delete_file_dlg.h"

#include <QTreeWidget>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/ui/file_icons.h"
#include "platform/ui/outside_text.h"

namespace ftptool {
namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::IDOK, ControlKind::PushButton, "确定", {75, 218, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {205, 218, 50, 14}},
    {CDeleteFile::kGroupId, ControlKind::GroupBox, "删除以下文件", {18, 16, 289, 183}},
    {CDeleteFile::kListId, ControlKind::Placeholder, "", {18, 27, 289, 171}},
};

constexpr ui::DialogTemplate kTemplate{182, "删除文件", 325, 247, kControls, "MS Shell Dlg", 8};

}  // namespace

CDeleteFile::CDeleteFile(std::vector<FileListRecord> records, bool isLocal, QWidget* parent)
    : ui::Dialog(kTemplate, parent), records_(std::move(records)), isLocal_(isLocal) {
    fileList_ = new QTreeWidget(this);
    fileList_->setColumnCount(3);
    fileList_->setHeaderLabels({QString::fromUtf8(ftpToolString(kNameColumnString)),
                                QString::fromUtf8(ftpToolString(kSizeColumnString)),
                                QString::fromUtf8(ftpToolString(kTimeColumnString))});
    fileList_->setColumnWidth(0, 180);
    fileList_->setColumnWidth(1, 100);
    fileList_->setColumnWidth(2, 180);
    fileList_->setRootIsDecorated(false);
    fileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList_->setItemDelegate(new ui::OutsideTextDelegate(fileList_));  // names shown escaped
    replaceItem(kListId, fileList_);
}

bool CDeleteFile::onInitDialog() {
    FillFileList();
    return ui::Dialog::onInitDialog();
}

void CDeleteFile::FillFileList() {
    fileList_->clear();
    FileIcons icons;
    for (const FileListRecord& r : records_) {
        auto* item = new QTreeWidgetItem(fileList_);
        item->setText(0, QString::fromStdString(r.name));
        item->setText(1, QString::fromStdString(r.sizeText));
        item->setText(2, QString::fromStdString(r.timeText));
        item->setIcon(0, isLocal_ ? icons.local(QString::fromStdString(r.path)) : r.icon);
    }
}

}  // namespace ftptool
