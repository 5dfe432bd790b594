/*
 * Cached trigger records become picker and edit values in the constructor, doDataExchange carries
 * them between rows_ and the controls, and checkValues converts them into triggers_, which
 * settingValues returns. So rows_ holds what the user sees and triggers_ what is sent:
 * settingValues reflects the entries only after checkValues has returned true. One index k ties
 * together a trigger's control ids, its row and its slot.
 */
#include "monitor/ui/dialogs/timed_trigger_dlg.h"

#include "monitor/ui/dialogs/local_date_time.h"

namespace {

using ui::ControlKind;
using Dlg = CTimedTriggerDlg;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "触发器", {11, 7, 40, 10}},
    {ui::kStaticId, ControlKind::Static, "触发时间", {99, 7, 40, 10}},
    {ui::kStaticId, ControlKind::Static, "记录长度(秒)", {198, 7, 55, 10}},
    {Dlg::kEnabledIds[0], ControlKind::CheckBox, "允许触发", {11, 23, 48, 12}},
    {Dlg::kDateIds[0], ControlKind::DatePicker, "", {63, 24, 59, 14}, ui::kRightAlign},
    {Dlg::kTimeIds[0], ControlKind::TimePicker, "", {123, 24, 60, 14}},
    {Dlg::kLengthIds[0], ControlKind::Edit, "", {197, 23, 48, 15}},
    {Dlg::kEnabledIds[1], ControlKind::CheckBox, "允许触发", {11, 47, 48, 12}},
    {Dlg::kDateIds[1], ControlKind::DatePicker, "", {63, 48, 59, 14}, ui::kRightAlign},
    {Dlg::kTimeIds[1], ControlKind::TimePicker, "", {123, 48, 60, 14}},
    {Dlg::kLengthIds[1], ControlKind::Edit, "", {197, 45, 48, 15}},
    {Dlg::kEnabledIds[2], ControlKind::CheckBox, "允许触发", {12, 71, 48, 12}},
    {Dlg::kDateIds[2], ControlKind::DatePicker, "", {64, 72, 59, 14}, ui::kRightAlign},
    {Dlg::kTimeIds[2], ControlKind::TimePicker, "", {124, 72, 60, 14}},
    {Dlg::kLengthIds[2], ControlKind::Edit, "", {197, 71, 48, 15}},
    {ui::IDOK, ControlKind::PushButton, "确定", {78, 106, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {145, 104, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "定时触发", 265, 127, kControls};

}  // namespace

const ui::DialogTemplate& CTimedTriggerDlg::dialogTemplateData() {
    return kTemplate;
}

CTimedTriggerDlg::CTimedTriggerDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {
    // Without a cache, or without a record for sensor 0, each row starts from a default entry
    // instead.
    const monitor::SensorParamRecord* sensor = given.cache != nullptr ? given.cache->sensor(0) : nullptr;
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        const monitor::TimedTriggerEntry cached =
            sensor != nullptr ? sensor->timedTriggers[k] : monitor::TimedTriggerEntry{};
        rows_[k].enabled = cached.enabled != 0 ? ui::kChecked : ui::kUnchecked;
        // Both pickers get the whole instant; which part of each one counts is settled only in
        // checkValues.
        rows_[k].date = monitor::pickerDateTime(cached.triggerTime);
        rows_[k].time = rows_[k].date;
        rows_[k].recordSeconds = cached.recordSeconds;
    }
}

void CTimedTriggerDlg::doDataExchange(ui::DataExchange& dx) {
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        dx.dateTime(kDateIds[k], rows_[k].date);
        dx.dateTime(kTimeIds[k], rows_[k].time);
        dx.text(kLengthIds[k], rows_[k].recordSeconds);
        dx.check(kEnabledIds[k], rows_[k].enabled);
    }
}

// Reads rows_, so the controls must have been exchanged first. Unticked rows are converted too.
// The loop stops at the first row without a valid instant; the slots before it are already
// overwritten by then, so triggers_ is not to be used after false.
bool CTimedTriggerDlg::checkValues() {
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        const std::optional<std::int32_t> instant =
            monitor::pickedInstant(monitor::pickerParts(rows_[k].date), monitor::pickerParts(rows_[k].time));
        if (!instant) {
            gotoDlgCtrl(kDateIds[k]);
            return false;
        }
        // Positional initialisation: the order must match the members of TimedTriggerEntry.
        triggers_[k] = {rows_[k].enabled, *instant, rows_[k].recordSeconds};
    }
    return true;
}

monitor::setting::TimedTrigger CTimedTriggerDlg::settingValues() const {
    return {sensorIndex_, triggers_};
}
