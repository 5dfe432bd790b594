/*
 * Keeps the clock setting as two QDateTime values, one for each picker, and joins them only when
 * OK is pressed. Both start from the same moment, and the computer-time button replaces both
 * together. checkValues takes the date from one and the time from the other and stores the
 * resulting instant_, which settingValues returns; until a check succeeds it is 0.
 */
#include "monitor/ui/dialogs/system_time_dlg.h"

#include "monitor/core/settings/local_time.h"
#include "monitor/ui/dialogs/local_date_time.h"
#include "protocol/reply_payloads.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "时间：", {7, 7, 31, 10}},
    {CSystemTimeDlg::kDateId, ControlKind::DatePicker, "", {40, 7, 66, 16}, ui::kRightAlign},
    {CSystemTimeDlg::kTimeId, ControlKind::TimePicker, "", {114, 7, 66, 16}},
    {CSystemTimeDlg::kComputerTimeId, ControlKind::PushButton, "计算机时间", {113, 28, 61, 17}},
    {ui::IDOK, ControlKind::PushButton, "确定", {35, 52, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "关闭", {100, 52, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CSystemTimeDlg::kDialogId, "系统时间", 187, 73, kControls};

}  // namespace

const ui::DialogTemplate& CSystemTimeDlg::dialogTemplateData() {
    return kTemplate;
}

CSystemTimeDlg::CSystemTimeDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, nullptr, parent),
      date_(monitor::pickerDateTime(given.newestBlockTime)),
      time_(date_) {
    onCommand(kComputerTimeId, [this] { OnComputerTime(); });
}

void CSystemTimeDlg::doDataExchange(ui::DataExchange& dx) {
    dx.dateTime(kDateId, date_);
    dx.dateTime(kTimeId, time_);
}

// Takes the time at the moment of the click; it does not advance while the dialog stays open.
void CSystemTimeDlg::OnComputerTime() {
    date_ = monitor::pickerDateTime(QDateTime::currentSecsSinceEpoch());
    time_ = date_;
    updateData(false);
}

bool CSystemTimeDlg::checkValues() {
    const monitor::LocalTimeParts d = monitor::pickerParts(date_);
    const monitor::LocalTimeParts t = monitor::pickerParts(time_);
    // The unused half of each picker is ignored: day 3 of month 5 in one and 14:05:09 in the other
    // give {year, 5, 3, 14, 5, 9}.
    const std::optional<std::int32_t> instant =
        monitor::localInstant({d.year, d.month, d.day, t.hour, t.minute, t.second});
    // No instant exists for these parts, so OK is refused and instant_ stays as it was.
    if (!instant) return false;
    instant_ = *instant;
    return true;
}

monitor::setting::SystemTime CSystemTimeDlg::settingValues() const {
    return {instant_};
}
