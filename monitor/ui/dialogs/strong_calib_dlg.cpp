#include "monitor/ui/dialogs/strong_calib_dlg.h"

namespace {

using ui::ControlKind;
using Dlg = CStrongCalibDlg;

constexpr ui::ControlTemplate kControls[] = {
    {Dlg::kEnabledId, ControlKind::CheckBox, "定时标定", {7, 9, 63, 11}},
    {ui::kStaticId, ControlKind::Static, "定时方式：", {7, 23, 45, 10}},
    {Dlg::kModeId, ControlKind::DropList, "", {60, 23, 59, 72}},
    {ui::kStaticId, ControlKind::Static, "月：", {7, 38, 43, 11}},
    {Dlg::kMonthId, ControlKind::DropList, "", {60, 39, 60, 83}},
    {Dlg::kDayLabelId, ControlKind::Static, "日：", {7, 55, 43, 11}},
    {Dlg::kDayId, ControlKind::DropList, "", {60, 54, 60, 83}},
    {ui::kStaticId, ControlKind::Static, "时：", {7, 71, 43, 11}},
    {Dlg::kHourId, ControlKind::DropList, "", {60, 69, 60, 83}},
    {ui::kStaticId, ControlKind::Static, "分：", {7, 88, 43, 11}},
    {Dlg::kMinuteId, ControlKind::DropList, "", {60, 86, 60, 83}},
    {ui::IDOK, ControlKind::PushButton, "确定", {175, 5, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {175, 22, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "设置强震标定", 235, 108, kControls};

constexpr ScheduleControlIds kScheduleIds{Dlg::kEnabledId, Dlg::kModeId,   Dlg::kMonthId,   Dlg::kDayId,
                                          Dlg::kHourId,    Dlg::kMinuteId, Dlg::kDayLabelId};

const monitor::CalibrationSchedule* cachedStrong(const monitor::DeviceParamCache* cache) {
    return cache != nullptr ? &cache->sensors[0].strongCalibration : nullptr;
}

}  // namespace

const ui::DialogTemplate& CStrongCalibDlg::dialogTemplateData() {
    return kTemplate;
}

CStrongCalibDlg::CStrongCalibDlg(const monitor::ParamDialogInputs& inputs, QWidget* parent)
    : CCalibScheduleDlg(kTemplate, inputs.cache, kScheduleIds, cachedStrong(inputs.cache), true, parent) {}

void CStrongCalibDlg::doDataExchange(ui::DataExchange& dx) {
    exchangeSchedule(dx);
}

bool CStrongCalibDlg::checkValues() {
    return checkSchedule();
}

std::vector<std::uint8_t> CStrongCalibDlg::buildFrame() {
    monitor::StrongCalibrationReply value;
    value.head = head();
    return layoutFrame(value, kSettingCode);
}
