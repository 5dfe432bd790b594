/*
 * Lets the user choose the input range of sensor 0 with four radio buttons. rangeCode_ holds the
 * choice: onInitDialog takes it from the cache, OnRange replaces it on a click, checkValues tests
 * it and settingValues returns it with the sensor number. The buttons only mirror that member.
 */
#include "monitor/ui/dialogs/input_range_dlg.h"

#include <string>

#include "platform/ui/data_exchange.h"
#include "platform/ui/message_service.h"
#include "protocol/reply_payloads.h"

namespace {

using ui::ControlKind;
using Dlg = CInputRangeDlg;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::GroupBox, "量程", {7, 7, 100, 70}},
    {Dlg::kRangeIds[0], ControlKind::RadioButton, "10伏", {16, 20, 60, 10}, ui::kGroupStart},
    {Dlg::kRangeIds[1], ControlKind::RadioButton, "20伏", {16, 34, 60, 10}},
    {Dlg::kRangeIds[2], ControlKind::RadioButton, "5伏", {16, 48, 60, 10}},
    {Dlg::kRangeIds[3], ControlKind::RadioButton, "2.5伏", {16, 62, 60, 10}},
    {ui::IDOK, ControlKind::PushButton, "确定", {118, 7, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {118, 25, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "设置量程", 176, 84, kControls};

// Must equal the length of kRangeIds, which the loops and the test in onInitDialog index up to
// this count.
constexpr std::int32_t kRangeCodeCount = 4;

}  // namespace

const ui::DialogTemplate& CInputRangeDlg::dialogTemplateData() {
    return kTemplate;
}

CInputRangeDlg::CInputRangeDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {
    // The position in kRangeIds is the range code. The ids are not consecutive (1057 is followed
    // by 1210), so a code cannot be worked out from an id by subtraction.
    for (int code = 0; code < kRangeCodeCount; ++code)
        onCommand(kRangeIds[code], [this, code] { OnRange(code); });
}

bool CInputRangeDlg::onInitDialog() {
    // Without a cache or a record for sensor 0 the code stays 0, and the first radio is checked.
    if (cache() != nullptr) {
        if (const monitor::SensorParamRecord* sensor = cache()->sensor(0)) rangeCode_ = sensor->inputRange;
    }
    if (rangeCode_ >= 0 && rangeCode_ < kRangeCodeCount) checkDlgButton(kRangeIds[rangeCode_], ui::kChecked);
    sensorNumber_ = 0;
    return true;
}

void CInputRangeDlg::OnRange(int code) {
    rangeCode_ = code;
    for (int other = 0; other < kRangeCodeCount; ++other) {
        if (other != code) checkDlgButton(kRangeIds[other], ui::kUnchecked);
    }
}

// A cached code 7 checks no radio yet passes here and is returned unchanged, while -1 or 70000 is
// refused until a radio is clicked.
bool CInputRangeDlg::checkValues() {
    // A cached code kept as it is must still fit the u16 field.
    if (rangeCode_ >= 0 && rangeCode_ <= 0xFFFF) return true;
    ui::showFramework(ui::kMsgIntRange, {"0", std::to_string(kRangeCodeCount - 1)});
    return false;
}

monitor::setting::InputRange CInputRangeDlg::settingValues() const {
    return {sensorNumber_, rangeCode_};
}
