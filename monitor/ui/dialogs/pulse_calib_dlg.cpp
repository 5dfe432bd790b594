/*
 * Builds the pulse calibration dialog on top of the shared schedule controls. The constructor
 * seeds the members from the cache, doDataExchange moves them between members and controls, and
 * settingValues packs them for the settings. The width is held twice, as the seconds shown to the
 * user and as the tenths handed over, and only a saving exchange brings the tenths up to date.
 */
#include "monitor/ui/dialogs/pulse_calib_dlg.h"

namespace {

using ui::ControlKind;

// One id set feeds both the template's schedule controls and the base constructor, so the two
// cannot drift apart.
constexpr ScheduleControlIds kScheduleIds = scheduleIdsOf<CPulseCalibDlg>();
constexpr auto kControls = withScheduleControls(
    kScheduleIds, std::to_array<ui::ControlTemplate>({
                      {ui::kStaticId, ControlKind::Static, "幅度类型:", {7, 104, 35, 8}},
                      {CPulseCalibDlg::kAmplitudeTypeId, ControlKind::DropList, "", {60, 102, 72, 83}},
                      {ui::kStaticId, ControlKind::Static, "脉冲幅度：", {7, 121, 45, 9}},
                      {CPulseCalibDlg::kAmplitudeId, ControlKind::Edit, "", {60, 119, 55, 13}},
                      {CPulseCalibDlg::kUnitLabelId, ControlKind::Static, "(count)", {119, 120, 31, 12}},
                      {ui::kStaticId, ControlKind::Static, "脉冲宽度：", {7, 140, 52, 9}},
                      {CPulseCalibDlg::kWidthId, ControlKind::Edit, "", {60, 136, 55, 13}},
                      {ui::kStaticId, ControlKind::Static, "(秒)", {119, 140, 33, 11}},
                      {ui::IDOK, ControlKind::PushButton, "确定", {175, 5, 50, 14}, ui::kDefault},
                      {ui::IDCANCEL, ControlKind::PushButton, "取消", {175, 22, 50, 14}},
                  }));
constexpr ui::DialogTemplate kTemplate{CPulseCalibDlg::kDialogId, "设置脉冲标定", 235, 187, kControls};

// Points into the cache rather than copying; null without a cache, which callers must check.
const monitor::PulseCalibration* cachedPulse(const monitor::DeviceParamCache* cache) {
    return cache != nullptr ? &cache->sensors[0].pulseCalibration : nullptr;
}

}  // namespace

const ui::DialogTemplate& CPulseCalibDlg::dialogTemplateData() {
    return kTemplate;
}

CPulseCalibDlg::CPulseCalibDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, kScheduleIds, cachedPulse(given.cache), true, parent) {
    // Without a cache the members keep their defaults: type index 0, amplitude 0 and width 0.
    if (const monitor::PulseCalibration* cached = cachedPulse(given.cache)) {
        unitIndex_ = monitor::unitIndexOf(cached->unitFlag);
        amplitude_ = cached->amplitude;
        width_ = monitor::pulseWidthSeconds(cached->pulseWidthTenths);
    }
    onNotify(kAmplitudeTypeId, ui::Notify::SelChange, [this] { OnAmplitudeTypeChanged(); });
}

bool CPulseCalibDlg::onInitDialog() {
    fillAmplitudeTypes(kAmplitudeTypeId, kUnitLabelId, unitIndex_);
    return CCalibScheduleDlg::onInitDialog();
}

void CPulseCalibDlg::doDataExchange(ui::DataExchange& dx) {
    exchangeSchedule(dx);
    dx.listIndex(kAmplitudeTypeId, unitIndex_);
    dx.text(kAmplitudeId, amplitude_);
    dx.intRange(amplitude_, -32768, 32767);
    dx.text(kWidthId, width_);
    // Converts only when saving and when no earlier field has failed, so the first refusal stands
    // alone. A width of 1.5 s becomes 15 tenths; a refused width leaves widthTenths_ at its
    // previous value.
    if (dx.saving() && !dx.failed()) {
        if (const std::optional<std::uint16_t> tenths = monitor::pulseWidthTenths(width_)) {
            widthTenths_ = *tenths;
        } else {
            dx.failWith(ui::kMsgIntRange, "0", monitor::kMaxPulseWidthText);
        }
    }
}

void CPulseCalibDlg::OnAmplitudeTypeChanged() {
    unitIndex_ = amplitudeTypeChanged(kAmplitudeTypeId, kUnitLabelId);
}

bool CPulseCalibDlg::checkValues() {
    return checkSchedule() && requireSelection(kAmplitudeTypeId, unitIndex_);
}

// Needs a successful saving exchange first: that one limits amplitude_ to -32768..32767, so the
// cast loses nothing, and it fills widthTenths_, which is 0 until then.
monitor::setting::PulseCalibration CPulseCalibDlg::settingValues() const {
    return {head(), unitIndex_, static_cast<std::int16_t>(amplitude_), widthTenths_};
}
