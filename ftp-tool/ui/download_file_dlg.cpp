/*
 * Collects the output formats and folder of a download, and closes with OK only once the folder
 * exists. The public fields and the controls are kept in step by doDataExchange, which updateData
 * runs in either direction: true reads the controls, false writes them. Browsing changes the
 * folder field and writes back, while onOK reads everything first and then checks the folder.
 */
#include "ftp-tool/ui/download_file_dlg.h"

#include <filesystem>
#include <system_error>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/ui/info_box.h"
#include "platform/ui/file_chooser.h"

namespace ftptool {
namespace {

using ui::ControlKind;

// The group box and the label share kStaticId, as no code here addresses them; the controls that
// are read or handled have ids of their own.
constexpr ui::ControlTemplate kControls[] = {
    {ui::IDOK, ControlKind::PushButton, "确定", {84, 164, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {207, 163, 50, 14}},
    {ui::kStaticId, ControlKind::GroupBox, "文件格式", {23, 14, 186, 99}},
    {CDownloadFile::kEvtId, ControlKind::CheckBox, "EVT", {74, 36, 34, 10}},
    {CDownloadFile::kTextId, ControlKind::CheckBox, "分道文本文件", {73, 59, 64, 10}},
    {CDownloadFile::kSacId, ControlKind::CheckBox, "SAC", {73, 84, 34, 10}},
    {ui::kStaticId, ControlKind::Static, "输出目录：", {25, 129, 41, 8}},
    {CDownloadFile::kOutputFolderId, ControlKind::Edit, "", {71, 127, 162, 14}, ui::kAnyText},
    {CDownloadFile::kBrowseId, ControlKind::PushButton, "浏览", {245, 127, 50, 14}},
};

constexpr ui::DialogTemplate kTemplate{183, "下载文件", 315, 195, kControls, "MS Shell Dlg", 8};

}  // namespace

CDownloadFile::CDownloadFile(QWidget* parent) : ui::Dialog(kTemplate, parent) {
    onCommand(kBrowseId, [this] { BrowseOutputFolder(); });
}

void CDownloadFile::doDataExchange(ui::DataExchange& dx) {
    dx.text(kOutputFolderId, outputFolder);
    dx.check(kTextId, writeText);
    dx.check(kEvtId, writeEvt);
    dx.check(kSacId, writeSac);
}

void CDownloadFile::BrowseOutputFolder() {
    const std::optional<std::string> folder =
        ui::fileChooser().choose(this, {ui::FileRequest::Kind::Folder, {}, {}, {}, {}});
    // A chooser closed without a choice leaves the fields and controls as they were.
    if (!folder || folder->empty()) return;
    outputFolder = *folder;
    // The check boxes keep what the user set; only the folder changes.
    writeText = isDlgButtonChecked(kTextId) == ui::kChecked ? 1 : 0;
    writeEvt = isDlgButtonChecked(kEvtId) == ui::kChecked ? 1 : 0;
    writeSac = isDlgButtonChecked(kSacId) == ui::kChecked ? 1 : 0;
    // This writes all four fields. Without the reads above, a box ticked since the last exchange,
    // its field still 0, would be cleared again.
    updateData(false);
}

void CDownloadFile::onOK() {
    if (!updateData(true)) return;
    // Checked before the folder is made, since an empty path names no directory to create.
    if (outputFolder.empty()) {
        infoBox(kEmptyOutputFolderString, std::string(ftpToolString(kEmptyOutputFolderString)));
        return;
    }
    // A folder that is not there is made now; one that cannot be made keeps the dialog open, so
    // that no conversion of the run fails for it.
    const std::filesystem::path folder(std::u8string(outputFolder.begin(), outputFolder.end()));
    // With an error code passed in, the filesystem calls report failure through it instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        // Whether the folder is there now decides, not what create_directories returns, which is
        // false also when there was nothing left to create.
        if (!std::filesystem::is_directory(folder, error)) {
            std::string text = formatString(kCannotCreateFolderString, {outputFolder});
            if (error) text += "\n" + error.message();
            infoBox(kCannotCreateFolderString, text);
            return;
        }
    }
    endDialog(ui::IDOK);
}

}  // namespace ftptool
