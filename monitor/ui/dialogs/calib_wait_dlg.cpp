/*
 * Offers one edit box for the calibration wait. The constructor seeds wait_ from the cached value
 * of the first sensor, doDataExchange moves it between member and control and tests its range, and
 * settingValues hands the member on, so it is current only after a successful read of the
 * controls.
 */
#include "monitor/ui/dialogs/calib_wait_dlg.h"

#include "monitor/core/settings/calibration_rules.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "标定前等待时间(秒)：", {7, 11, 76, 8}},
    {CCalibWaitDlg::kWaitId, ControlKind::Edit, "", {89, 9, 48, 14}, ui::kNumber},
    {ui::IDOK, ControlKind::PushButton, "确定", {157, 7, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {157, 28, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CCalibWaitDlg::kDialogId, "设置标定前等待时间", 214, 58, kControls};

}  // namespace

const ui::DialogTemplate& CCalibWaitDlg::dialogTemplateData() {
    return kTemplate;
}

CCalibWaitDlg::CCalibWaitDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {
    // Without a cache wait_ keeps its initial 0.
    if (given.cache != nullptr)
        wait_ = monitor::calibrationWaitShown(given.cache->sensors[0].calibrationWaitSeconds);
}

void CCalibWaitDlg::doDataExchange(ui::DataExchange& dx) {
    dx.text(kWaitId, wait_);
    dx.uintRange(wait_, monitor::kMinCalibrationWait, monitor::kMaxCalibrationWait);
}

monitor::setting::CalibrationWait CCalibWaitDlg::settingValues() const {
    return {wait_};
}
