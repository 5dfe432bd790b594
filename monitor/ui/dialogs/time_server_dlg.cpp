/*
 * Edits three server names held in names_, where the index ties everything together: entry i is
 * filled from cached server i, shown in edit ids[i] and returned at position i. Index 0 is the
 * main server.
 */
#include "monitor/ui/dialogs/time_server_dlg.h"

#include "monitor/core/settings/forwarding_rules.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "主服务器:", {10, 12, 54, 10}},
    {CTimeServerDlg::kMainId, ControlKind::Edit, "", {66, 10, 110, 13}},
    {ui::kStaticId, ControlKind::Static, "备用服务器1:", {10, 30, 54, 10}},
    {CTimeServerDlg::kBackup1Id, ControlKind::Edit, "", {66, 28, 110, 13}},
    {ui::kStaticId, ControlKind::Static, "备用服务器2:", {10, 48, 54, 10}},
    {CTimeServerDlg::kBackup2Id, ControlKind::Edit, "", {66, 46, 110, 13}},
    {ui::IDOK, ControlKind::PushButton, "确定", {36, 70, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {100, 70, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CTimeServerDlg::kDialogId, "网络时间服务器", 186, 92, kControls};

}  // namespace

const ui::DialogTemplate& CTimeServerDlg::dialogTemplateData() {
    return kTemplate;
}

CTimeServerDlg::CTimeServerDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {}

bool CTimeServerDlg::onInitDialog() {
    // names_ must be filled before the base call, whose exchange copies it into the edits. Without
    // a cache the names stay empty.
    if (cache() != nullptr) {
        for (std::size_t i = 0; i < names_.size(); ++i) names_[i] = cache()->ntpServers[i].text();
    }
    return ui::Dialog::onInitDialog();
}

void CTimeServerDlg::doDataExchange(ui::DataExchange& dx) {
    // Keep this order in step with names_; swapping two ids would send a backup as the main
    // server.
    const int ids[] = {kMainId, kBackup1Id, kBackup2Id};
    for (std::size_t i = 0; i < names_.size(); ++i) {
        dx.text(ids[i], names_[i]);
        // The limit is checked right after its own edit is read, so a name of 20 ASCII characters
        // passes and one of 21 is refused.
        dx.maxChars(names_[i], monitor::kMaxTimeServerBytes);
    }
}

monitor::setting::TimeServer CTimeServerDlg::settingValues() const {
    return {names_};
}
