/*
 * Lets the user pick a rate from a list and a filter phase from two radio buttons. The two travel
 * by different routes: the rate goes through the data exchange into rateSelection_, while the
 * radio handlers write phase_ directly. LoadRate sets both from the cached sensor record when the
 * dialog opens, and settingValues returns them as they then stand.
 */
#include "monitor/ui/dialogs/system_sample_rate_dlg.h"

#include "monitor/core/settings/sample_rate_rules.h"
#include "platform/ui/data_exchange.h"

namespace {

using ui::ControlKind;
using Dlg = CSystemSampleRateDlg;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "采样率：", {7, 9, 36, 10}},
    {Dlg::kRateListId, ControlKind::DropList, "", {46, 7, 70, 60}},
    {ui::kStaticId, ControlKind::GroupBox, "数字滤波器相位", {7, 26, 109, 44}},
    {Dlg::kLinearId, ControlKind::RadioButton, "线性相位", {16, 39, 80, 10}, ui::kGroupStart},
    {Dlg::kMinimumId, ControlKind::RadioButton, "最小相位", {16, 53, 80, 10}},
    {ui::IDOK, ControlKind::PushButton, "确定", {126, 7, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {126, 25, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "设置系统采样率", 184, 78, kControls};

// The position in this table is the value handed over, so the order must match the indexes
// systemRateSelection returns: 100 samples per second is index 1.
constexpr const char* kRateTexts[] = {"50", "100Hz", "200Hz"};

}  // namespace

const ui::DialogTemplate& CSystemSampleRateDlg::dialogTemplateData() {
    return kTemplate;
}

CSystemSampleRateDlg::CSystemSampleRateDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {
    onCommand(kLinearId, [this] { phase_ = monitor::kLinearPhase; });
    onCommand(kMinimumId, [this] { phase_ = monitor::kMinimumPhase; });
}

// The list must have its entries before LoadRate selects one. LoadRate runs the loading exchange
// itself.
bool CSystemSampleRateDlg::onInitDialog() {
    for (const char* text : kRateTexts) addString(kRateListId, text);
    sensorNumber_ = 0;
    LoadRate();
    return true;
}

void CSystemSampleRateDlg::LoadRate() {
    const monitor::SensorParamRecord* sensor = cache() != nullptr ? cache()->sensor(sensorNumber_) : nullptr;
    if (sensor != nullptr) {
        const int selection = monitor::systemRateSelection(sensor->currentRate);
        // A cached rate that is not in the list leaves rateSelection_ at -1, so no entry is
        // selected.
        if (selection >= 0) rateSelection_ = selection;
    }
    // The phase sent is the one shown checked.
    phase_ = monitor::shownSystemPhase(sensor != nullptr ? sensor->currentPhase : 0);
    // The button is set by hand because doDataExchange does not cover the radios. With no sensor
    // record the phase passed in is 0, which checks minimum phase.
    checkRadioButton(kLinearId, kMinimumId, phase_ == monitor::kLinearPhase ? kLinearId : kMinimumId);
    updateData(false);
}

void CSystemSampleRateDlg::doDataExchange(ui::DataExchange& dx) {
    dx.listIndex(kRateListId, rateSelection_);
}

monitor::setting::SystemSampleRate CSystemSampleRateDlg::settingValues() const {
    return {rateSelection_, phase_};
}
