/*
 * Lets the user pick a rate and a filter phase and shows whether that pair is switched on. Each
 * change of rate or phase ends in UpdateRateState, which asks rateControlState about the pair and
 * refreshes the check box, the note and the enabled controls. The phase is kept by the radio
 * button handlers and takes no part in the data exchange.
 */
#include "monitor/ui/dialogs/sample_rate_ctrl_dlg.h"

#include "monitor/core/settings/sample_rate_rules.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;
using Dlg = CSampleRateCtrlDlg;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "采样率：", {7, 9, 36, 10}},
    {Dlg::kRateListId, ControlKind::DropList, "", {46, 7, 70, 70}},
    {Dlg::kEnabledId, ControlKind::CheckBox, "启动", {126, 9, 40, 10}},
    {ui::kStaticId, ControlKind::GroupBox, "数字滤波器相位", {7, 26, 109, 44}},
    {Dlg::kLinearId, ControlKind::RadioButton, "线性相位", {16, 39, 80, 10}, ui::kGroupStart},
    {Dlg::kMinimumId, ControlKind::RadioButton, "最小相位", {16, 53, 80, 10}},
    {Dlg::kNoteId, ControlKind::Static, "说明是否为系统采样率，系统采样率禁止操作", {7, 76, 220, 10}},
    {ui::IDOK, ControlKind::PushButton, "确定", {176, 26, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {176, 44, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "采样率控制", 234, 92, kControls};

// The order matters: rateSelection_ is an index into this list, so 0 means 50sps and 3 means
// 500sps.
constexpr const char* kRateTexts[] = {"50sps", "100sps", "200sps", "500sps"};

}  // namespace

const ui::DialogTemplate& CSampleRateCtrlDlg::dialogTemplateData() {
    return kTemplate;
}

CSampleRateCtrlDlg::CSampleRateCtrlDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {
    onNotify(kRateListId, ui::Notify::SelChange, [this] { OnRateChange(); });
    onCommand(kLinearId, [this] { OnPhase(monitor::kLinearPhase); });
    onCommand(kMinimumId, [this] { OnPhase(monitor::kMinimumPhase); });
}

bool CSampleRateCtrlDlg::onInitDialog() {
    for (const char* text : kRateTexts) addString(kRateListId, text);
    sensorNumber_ = 0;
    rateSelection_ = -1;
    phase_ = monitor::kLinearPhase;
    // The exchange does not cover the radio buttons, so the checked button and phase_ have to be
    // set to the same phase here.
    checkRadioButton(kLinearId, kMinimumId, kLinearId);
    UpdateRateState();
    return true;
}

void CSampleRateCtrlDlg::OnRateChange() {
    // Brings the new list index into rateSelection_ before the state is worked out; otherwise the
    // state would describe the previously chosen rate.
    if (!updateData(true)) return;
    UpdateRateState();
}

void CSampleRateCtrlDlg::OnPhase(std::int32_t phase) {
    phase_ = phase;
    UpdateRateState();
}

// Overwrites enabled_ with the state found for the pair, so a tick the user set but did not send
// is lost when the rate or phase changes. A missing cache passes a null sensor on to the rule. The
// closing updateData(false) is what makes the new enabled_ and note_ visible.
void CSampleRateCtrlDlg::UpdateRateState() {
    const monitor::SensorParamRecord* sensor = cache() != nullptr ? cache()->sensor(sensorNumber_) : nullptr;
    const monitor::RateControlState state = monitor::rateControlState(sensor, rateSelection_, phase_);
    enabled_ = state.enabled;
    note_ = state.isSystemRate ? std::string(ui::stringText(monitor::kCurrentRateNoteString)) : std::string();
    enableItem(kEnabledId, state.controlsEnabled);
    enableItem(ui::IDOK, state.controlsEnabled);
    updateData(false);
}

void CSampleRateCtrlDlg::doDataExchange(ui::DataExchange& dx) {
    dx.listIndex(kRateListId, rateSelection_);
    dx.check(kEnabledId, enabled_);
    // The note only goes out to the screen; a saving exchange must not read it back.
    if (!dx.saving()) dx.text(kNoteId, note_);
}

bool CSampleRateCtrlDlg::checkValues() {
    const monitor::SensorParamRecord* sensor = cache() != nullptr ? cache()->sensor(sensorNumber_) : nullptr;
    // The current system rate: OK is disabled then, and Enter must not send it either. (No rate
    // chosen is refused by the settings.)
    return monitor::rateControlState(sensor, rateSelection_, phase_).controlsEnabled;
}

// Hands over the list index, not the rate itself: 200sps is returned as 2.
monitor::setting::SampleRateControl CSampleRateCtrlDlg::settingValues() const {
    return {rateSelection_, enabled_, phase_};
}
