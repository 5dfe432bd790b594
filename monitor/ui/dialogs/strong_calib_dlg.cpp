/*
 * Supplies only what sets this dialog apart from the shared schedule dialog: its control ids, its
 * buttons and the cached schedule it starts from. Exchange and checking are forwarded to the base,
 * which also holds the edited schedule that settingValues returns through head().
 */
#include "monitor/ui/dialogs/strong_calib_dlg.h"

namespace {

using ui::ControlKind;
using Dlg = CStrongCalibDlg;

// Declared before kControls, which is built from these ids at compile time.
constexpr ScheduleControlIds kScheduleIds = scheduleIdsOf<Dlg>();
constexpr auto kControls = withScheduleControls(
    kScheduleIds, std::to_array<ui::ControlTemplate>({
                      {ui::IDOK, ControlKind::PushButton, "确定", {175, 5, 50, 14}, ui::kDefault},
                      {ui::IDCANCEL, ControlKind::PushButton, "取消", {175, 22, 50, 14}},
                  }));
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "设置强震标定", 235, 108, kControls};

// Points into the cache without copying; null when there is no cache, so the base receives a null
// schedule.
const monitor::CalibrationSchedule* cachedStrong(const monitor::DeviceParamCache* cache) {
    return cache != nullptr ? &cache->sensors[0].strongCalibration : nullptr;
}

}  // namespace

const ui::DialogTemplate& CStrongCalibDlg::dialogTemplateData() {
    return kTemplate;
}

CStrongCalibDlg::CStrongCalibDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, kScheduleIds, cachedStrong(given.cache), true, parent) {}

void CStrongCalibDlg::doDataExchange(ui::DataExchange& dx) {
    exchangeSchedule(dx);
}

bool CStrongCalibDlg::checkValues() {
    return checkSchedule();
}

monitor::setting::StrongCalibration CStrongCalibDlg::settingValues() const {
    return {head()};
}
