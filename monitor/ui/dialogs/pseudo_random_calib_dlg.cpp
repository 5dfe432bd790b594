/*
 * Sets up a pseudo-random calibration: the schedule part comes from the base class, and this class
 * adds the amplitude, code width, signal code and repeat count. Its values_ starts from the cached
 * calibration, if there is one, and is updated by the exchange and by a change of amplitude type.
 * checkValues then requires the selections, and settingValues joins the schedule head with
 * values_.
 */
#include "monitor/ui/dialogs/pseudo_random_calib_dlg.h"

namespace {

using ui::ControlKind;
using Dlg = CPseudoRandomCalibDlg;

constexpr ScheduleControlIds kScheduleIds = scheduleIdsOf<Dlg>();
// The schedule controls are joined to these at compile time. Apart from the two buttons at the
// right, the entries here start at y 102, so a taller schedule part means moving them down.
constexpr auto kControls = withScheduleControls(
    kScheduleIds, std::to_array<ui::ControlTemplate>({
                      {ui::kStaticId, ControlKind::Static, "幅度类型:", {7, 104, 35, 8}},
                      {Dlg::kAmplitudeTypeId, ControlKind::DropList, "", {60, 102, 72, 83}},
                      {ui::kStaticId, ControlKind::Static, "信号幅度：", {7, 121, 45, 9}},
                      {Dlg::kAmplitudeId, ControlKind::Edit, "", {60, 119, 55, 13}},
                      {Dlg::kUnitLabelId, ControlKind::Static, "(count)", {119, 120, 31, 12}},
                      {ui::kStaticId, ControlKind::Static, "码元宽度：", {7, 140, 52, 9}},
                      {Dlg::kCodeWidthId, ControlKind::Edit, "", {60, 136, 55, 13}},
                      {ui::kStaticId, ControlKind::Static, "（毫秒）", {119, 140, 40, 11}},
                      {ui::kStaticId, ControlKind::Static, "信号码：", {7, 157, 45, 9}},
                      {Dlg::kSignalCodeId, ControlKind::DropList, "", {60, 154, 60, 60}},
                      {ui::kStaticId, ControlKind::Static, "重复次数：", {7, 174, 45, 9}},
                      {Dlg::kRepeatId, ControlKind::Edit, "", {60, 171, 55, 13}, ui::kNumber},
                      {ui::IDOK, ControlKind::PushButton, "确定", {175, 5, 50, 14}, ui::kDefault},
                      {ui::IDCANCEL, ControlKind::PushButton, "取消", {175, 22, 50, 14}},
                  }));
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "设置伪随加码标定", 235, 194, kControls};

// The first sensor's calibration stands for the whole dialog. Null when there is no cache.
const monitor::PseudoRandomCalibration* cachedCode(const monitor::DeviceParamCache* cache) {
    return cache != nullptr ? &cache->sensors[0].pseudoRandomCalibration : nullptr;
}

}  // namespace

const ui::DialogTemplate& CPseudoRandomCalibDlg::dialogTemplateData() {
    return kTemplate;
}

CPseudoRandomCalibDlg::CPseudoRandomCalibDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, kScheduleIds, cachedCode(given.cache), true, parent) {
    // Without a cache values_ keeps its initial contents. It holds the signal settings and is
    // separate from the private values_ of ParamDialog, which holds what OK took.
    if (const monitor::PseudoRandomCalibration* cached = cachedCode(given.cache))
        values_ = monitor::pseudoRandomValuesFrom(*cached);
    onNotify(kAmplitudeTypeId, ui::Notify::SelChange, [this] { OnAmplitudeTypeChanged(); });
}

// Both lists get their entries before the base class's opening step, so a position shown from
// there has an entry to select.
bool CPseudoRandomCalibDlg::onInitDialog() {
    for (const std::string_view name : monitor::kSignalCodeNames) addString(kSignalCodeId, name);
    fillAmplitudeTypes(kAmplitudeTypeId, kUnitLabelId, values_.unitIndex);
    return CCalibScheduleDlg::onInitDialog();
}

void CPseudoRandomCalibDlg::doDataExchange(ui::DataExchange& dx) {
    exchangeSchedule(dx);
    dx.listIndex(kAmplitudeTypeId, values_.unitIndex);
    dx.text(kAmplitudeId, values_.amplitude);
    // The amplitude and the repeat count share the same two limits, so changing either constant
    // moves both ranges. The code width has its own upper limit and may be 0.
    dx.uintRange(values_.amplitude, monitor::kMinCalibrationCount, monitor::kMaxCalibrationCount);
    dx.text(kCodeWidthId, values_.codeWidthMs);
    dx.intRange(values_.codeWidthMs, 0, monitor::kMaxCodeWidthMs);
    dx.listIndex(kSignalCodeId, values_.signalIndex);
    dx.text(kRepeatId, values_.repeatCount);
    dx.uintRange(values_.repeatCount, monitor::kMinCalibrationCount, monitor::kMaxCalibrationCount);
}

// Stores the new type at once instead of waiting for OK, so values_ already agrees with the list
// when the unit label is in use.
void CPseudoRandomCalibDlg::OnAmplitudeTypeChanged() {
    values_.unitIndex = amplitudeTypeChanged(kAmplitudeTypeId, kUnitLabelId);
}

// Runs after the exchange, so the indexes are those now on screen. The && chain stops at the first
// failure: schedule, then amplitude type, then signal code.
bool CPseudoRandomCalibDlg::checkValues() {
    return checkSchedule() && requireSelection(kAmplitudeTypeId, values_.unitIndex) &&
           requireSelection(kSignalCodeId, values_.signalIndex);
}

monitor::setting::PseudoRandomCalibration CPseudoRandomCalibDlg::settingValues() const {
    return {head(), values_};
}
