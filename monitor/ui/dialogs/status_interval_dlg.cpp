/*
 * Edits a single number, interval_, which the constructor takes from the given values; the base
 * gets a null cache because nothing here reads one. The same exchange shows the number and, on OK,
 * reads it back, after which settingValues passes it on.
 */
#include "monitor/ui/dialogs/status_interval_dlg.h"

#include "monitor/core/settings/communication_rules.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "时间间隔：", {10, 12, 42, 10}},
    {CStatusIntervalDlg::kIntervalId, ControlKind::Edit, "", {54, 10, 50, 12}},
    {ui::kStaticId, ControlKind::Static, "（秒/次）", {108, 12, 40, 10}},
    {ui::IDOK, ControlKind::PushButton, "确定", {26, 34, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {86, 34, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CStatusIntervalDlg::kDialogId, "设置设备状态传输间隔", 160, 56,
                                       kControls};

}  // namespace

const ui::DialogTemplate& CStatusIntervalDlg::dialogTemplateData() {
    return kTemplate;
}

CStatusIntervalDlg::CStatusIntervalDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, nullptr, parent), interval_(given.interval) {}

void CStatusIntervalDlg::doDataExchange(ui::DataExchange& dx) {
    // The text is exchanged before the range check so that the check sees the number just typed:
    // 60 passes, 59 is refused.
    dx.text(kIntervalId, interval_);
    dx.uintRange(interval_, monitor::kMinStatusInterval, monitor::kMaxStatusInterval);
}

monitor::setting::StatusInterval CStatusIntervalDlg::settingValues() const {
    return {interval_};
}
