// The base of the calibration dialogs that carry a timed schedule (pulse 142, pseudo-random 144,
// strong motion 145, sine 143): the check box "定时标定", the mode list and the month, day,
// hour and minute lists with the day label, loaded from the first sensor's cached schedule and
// turned into the frames' schedule head on OK (calibration_rules.h). The family differs only in
// control ids and its own fields.
//
// - The lists are filled when the dialog opens; the day list holds the weekday names in weekly
//   mode, else "1" … "31", and is refilled when the mode changes (a day past the refilled list
//   shows no selection).
// - Changing the mode sets the day label and enables the lists the mode uses. It reads only the
//   lists, so an edit that does not yet hold a valid value neither stops it nor is overwritten.
// - OK refuses, with the focus on the list concerned, a schedule without a mode or without a
//   choice in a list its mode uses: no frame ever carries a mode, weekday or day the wire field
//   does not mean. A reported "every n hours" schedule, which the list cannot show, goes back
//   unchanged while no mode is picked.
// - The next start is computed when OK takes the values, from the dialog's clock (the computer's
//   clock unless a test sets another).
// GUI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "monitor/core/settings/calibration_rules.h"
#include "monitor/ui/dialogs/param_dialog.h"
#include "platform/ui/dialog_template.h"

struct ScheduleControlIds {
    int enabled = 1062;
    int mode = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int dayLabel = 1129;
};

// The schedule ids of a dialog class that names them kEnabledId … kDayLabelId.
template <class Dlg>
constexpr ScheduleControlIds scheduleIdsOf() {
    return {Dlg::kEnabledId, Dlg::kModeId,   Dlg::kMonthId,   Dlg::kDayId,
            Dlg::kHourId,    Dlg::kMinuteId, Dlg::kDayLabelId};
}

inline constexpr std::size_t kScheduleControlCount = 11;

// The check box and the five lists with their labels as the pulse, pseudo-random and
// strong-motion dialogs lay them out, at the top left of the dialog.
constexpr std::array<ui::ControlTemplate, kScheduleControlCount> scheduleControls(
    const ScheduleControlIds& ids) {
    using ui::ControlKind;
    return {{
        {ids.enabled, ControlKind::CheckBox, "定时标定", {7, 9, 63, 11}},
        {ui::kStaticId, ControlKind::Static, "定时方式：", {7, 23, 45, 10}},
        {ids.mode, ControlKind::DropList, "", {60, 23, 59, 72}},
        {ui::kStaticId, ControlKind::Static, "月：", {7, 38, 43, 11}},
        {ids.month, ControlKind::DropList, "", {60, 39, 60, 83}},
        {ids.dayLabel, ControlKind::Static, "日：", {7, 55, 43, 11}},
        {ids.day, ControlKind::DropList, "", {60, 54, 60, 83}},
        {ui::kStaticId, ControlKind::Static, "时：", {7, 71, 43, 11}},
        {ids.hour, ControlKind::DropList, "", {60, 69, 60, 83}},
        {ui::kStaticId, ControlKind::Static, "分：", {7, 88, 43, 11}},
        {ids.minute, ControlKind::DropList, "", {60, 86, 60, 83}},
    }};
}

// A template's controls: the schedule controls above, then the dialog's own in their order.
template <std::size_t N>
constexpr std::array<ui::ControlTemplate, kScheduleControlCount + N> withScheduleControls(
    const ScheduleControlIds& ids, const std::array<ui::ControlTemplate, N>& own) {
    std::array<ui::ControlTemplate, kScheduleControlCount + N> all{};
    const std::array<ui::ControlTemplate, kScheduleControlCount> schedule = scheduleControls(ids);
    for (std::size_t i = 0; i < kScheduleControlCount; ++i) all[i] = schedule[i];
    for (std::size_t i = 0; i < N; ++i) all[kScheduleControlCount + i] = own[i];
    return all;
}

class CCalibScheduleDlg : public monitor::ParamDialog {
    Q_OBJECT
  public:
    using Clock = std::function<std::int64_t()>;

    // The clock the next start is computed from (seconds since 1970 UTC).
    void setClock(Clock clock) { clock_ = std::move(clock); }

    const monitor::ScheduleValues& schedule() const { return schedule_; }
    const ScheduleControlIds& scheduleIds() const { return ids_; }

    void OnModeChanged();

  protected:
    // `everyHoursDisablesLists`: mode 4 disables the four time lists (the family of three); the
    // sine dialog leaves them as they are.
    CCalibScheduleDlg(const ui::DialogTemplate& tmpl, const monitor::DeviceParamCache* cache,
                      const ScheduleControlIds& ids, const monitor::CalibrationSchedule* cached,
                      bool everyHoursDisablesLists, QWidget* parent);

    // Fills the schedule lists, then shows the loaded schedule (label, enabling, selections).
    bool onInitDialog() override;
    // The check box and the five lists.
    void exchangeSchedule(ui::DataExchange& dx);
    // After the exchange: the schedule head into `head_`; false, with the focus on the list
    // that lacks a choice, when there is none.
    bool checkSchedule();
    // False (the focus on list `id`) when list `id` has no entry selected in `index`.
    bool requireSelection(int id, int index);

    const monitor::CalibrationScheduleHead& head() const { return head_; }

    // The amplitude type list of the pulse and pseudo-random dialogs ("counts", "µA") and the unit
    // label beside the amplitude that follows it: fills the list and shows the label of
    // `unitIndex`.
    void fillAmplitudeTypes(int typeId, int unitLabelId, int unitIndex);
    // After a change of the type list: its selection, with the unit label set to match.
    int amplitudeTypeChanged(int typeId, int unitLabelId);

  private:
    void enableTimingControls();
    int listId(monitor::ScheduleList list) const;

    ScheduleControlIds ids_;
    bool everyHoursDisablesLists_;
    monitor::ScheduleValues schedule_;
    monitor::CalibrationScheduleHead head_;
    Clock clock_;
};
