/*
 * Edits a private copy of the recording settings and gives it back only if the dialog was not
 * cancelled. The radio buttons and the folder chooser write into settings_ at once, while the
 * folder edit and the check box reach it through doDataExchange.
 */
#include "monitor/ui/dialogs/save_mode_dlg.h"

#include "platform/ui/dialog_runner.h"
#include "platform/ui/file_chooser.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {-1, ControlKind::Static, "文件目录：", {7, 7, 44, 9}},
    {CSaveModeDlg::kFolderId, ControlKind::Edit, "", {55, 8, 113, 12}, ui::kAnyText},
    {CSaveModeDlg::kBrowseId, ControlKind::PushButton, "浏览(&B)", {176, 7, 41, 14}},
    {-1, ControlKind::GroupBox, "存盘方式", {7, 33, 159, 62}},
    {CSaveModeDlg::kHourlyId, ControlKind::RadioButton, "分小时存盘", {18, 44, 71, 13}, ui::kGroupStart},
    {CSaveModeDlg::kContinuousId, ControlKind::RadioButton, "连续存盘", {18, 57, 71, 14}},
    {CSaveModeDlg::kTextExportId, ControlKind::CheckBox, "分道", {18, 73, 45, 12}},
    {ui::IDOK, ControlKind::PushButton, "确定", {177, 63, 41, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {177, 82, 41, 14}},
};
constexpr ui::DialogTemplate kTemplate{CSaveModeDlg::kDialogId, "存盘", 225, 104, kControls};

}  // namespace

const ui::DialogTemplate& CSaveModeDlg::dialogTemplateData() {
    return kTemplate;
}

CSaveModeDlg::CSaveModeDlg(monitor::SaveModeSettings initial, QWidget* parent)
    : ui::Dialog(kTemplate, parent), settings_(std::move(initial)) {
    onCommand(kHourlyId, [this] { OnHourly(); });
    onCommand(kContinuousId, [this] { OnContinuous(); });
    onCommand(kBrowseId, [this] { OnBrowse(); });
}

bool CSaveModeDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Every value other than 0 shows as continuous. The exchange does not touch saveMode, so a
    // stored 2 would stay 2 unless the user clicks one of the radio buttons.
    checkDlgButton(settings_.saveMode == 0 ? kHourlyId : kContinuousId, ui::kChecked);
    return true;
}

void CSaveModeDlg::doDataExchange(ui::DataExchange& dx) {
    dx.check(kTextExportId, settings_.textExport);
    dx.text(kFolderId, settings_.dataFolder);
    // Has to follow the text exchange, so that the limit is applied to the folder just read. It
    // counts UTF-8 bytes, not characters: a Chinese character usually takes three.
    dx.maxUtf8Bytes(settings_.dataFolder, kMaxFolderBytes);
}

void CSaveModeDlg::OnHourly() {
    settings_.saveMode = 0;
}

void CSaveModeDlg::OnContinuous() {
    settings_.saveMode = 1;
}

void CSaveModeDlg::OnBrowse() {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Folder;
    // Starts from the text in the edit, which may hold typing that settings_ has not received yet.
    request.defaultName = itemText(kFolderId);
    const std::optional<std::string> folder = ui::fileChooser().choose(this, request);
    if (!folder) return;
    // Only the folder changes: the check box keeps what the user set before browsing.
    settings_.dataFolder = *folder;
    // Writes this one control directly, because a full updateData(false) would also put the stored
    // textExport back over a tick not yet read.
    setItemText(kFolderId, *folder);
}

std::optional<monitor::SaveModeSettings> runSaveModeDialog(const monitor::SaveModeSettings& current,
                                                           QWidget* parent) {
    CSaveModeDlg dlg(current, parent);
    // Any result but IDCANCEL counts as accepted. The dialog works on a copy, so cancelling leaves
    // `current` as it was.
    if (ui::runModal(dlg) == ui::IDCANCEL) return std::nullopt;
    return dlg.settings();
}
