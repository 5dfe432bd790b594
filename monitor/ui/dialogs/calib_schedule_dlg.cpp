/*
 * Keeps a calibration schedule in schedule_ as list positions and turns it into a frame head when
 * the dialog is accepted. Opening fills the lists and shows the loaded schedule; a mode change
 * reads the lists back and rebuilds the day list. Derived dialogs call exchangeSchedule to move
 * the values and then checkSchedule, which fills head_. Until that has succeeded, head() holds no
 * computed schedule.
 */
#include "monitor/ui/dialogs/calib_schedule_dlg.h"

#include <ctime>
#include <string>

#include "monitor/core/config/monitor_strings.h"

CCalibScheduleDlg::CCalibScheduleDlg(const ui::DialogTemplate& tmpl, const monitor::DeviceParamCache* cache,
                                     const ScheduleControlIds& ids,
                                     const monitor::CalibrationSchedule* cached, bool everyHoursDisablesLists,
                                     QWidget* parent)
    : monitor::ParamDialog(tmpl, cache, parent),
      ids_(ids),
      everyHoursDisablesLists_(everyHoursDisablesLists),
      clock_([] { return static_cast<std::int64_t>(std::time(nullptr)); }) {
    if (cached != nullptr) schedule_ = monitor::scheduleValuesFrom(*cached);
    onNotify(ids_.mode, ui::Notify::SelChange, [this] { OnModeChanged(); });
}

bool CCalibScheduleDlg::onInitDialog() {
    for (int m = 0; m < monitor::kScheduleModeCount; ++m)
        addString(ids_.mode, monitor::monitorString(monitor::kFirstModeString + m));
    // Months count from 1 but positions from 0, so monthIndex 2 means "3". Hours and minutes start
    // at 0, where position and value agree.
    for (int m = 1; m <= monitor::kMonthCount; ++m) addString(ids_.month, std::to_string(m));
    for (int h = 0; h < monitor::kHourCount; ++h) addString(ids_.hour, std::to_string(h));
    for (int m = 0; m < monitor::kMinuteCount; ++m) addString(ids_.minute, std::to_string(m));
    // The label of an unlisted mode stays as the template has it.
    if (schedule_.mode >= 0)
        setItemText(ids_.dayLabel, monitor::monitorString(monitor::dayLabelString(schedule_.mode)));
    // Fills the day list, so it has to run before updateData(false) selects the day in it.
    enableTimingControls();
    updateData(false);
    return true;
}

void CCalibScheduleDlg::exchangeSchedule(ui::DataExchange& dx) {
    dx.check(ids_.enabled, schedule_.enabled);
    dx.listIndex(ids_.mode, schedule_.mode);
    dx.listIndex(ids_.month, schedule_.monthIndex);
    dx.listIndex(ids_.day, schedule_.dayIndex);
    dx.listIndex(ids_.hour, schedule_.hourIndex);
    dx.listIndex(ids_.minute, schedule_.minuteIndex);
}

void CCalibScheduleDlg::enableTimingControls() {
    // A mode picked in the list comes first, then a reported mode the list cannot show, and -1 if
    // there is neither.
    const int mode = schedule_.mode >= 0  ? schedule_.mode
                     : schedule_.unlisted ? schedule_.unlisted->mode
                                          : -1;
    std::optional<std::array<bool, 4>> used = monitor::timeListsUsed(mode);
    // Dropping the answer skips the enabling below, so the four lists keep their present state.
    if (mode == monitor::kScheduleEveryHours && !everyHoursDisablesLists_) used.reset();
    if (used) {
        enableItem(ids_.month, (*used)[0]);
        enableItem(ids_.day, (*used)[1]);
        enableItem(ids_.hour, (*used)[2]);
        enableItem(ids_.minute, (*used)[3]);
    }
    resetContent(ids_.day);
    if (mode == monitor::kScheduleWeekly) {
        for (int d = 0; d < monitor::kWeekdayCount; ++d)
            addString(ids_.day, monitor::monitorString(monitor::kFirstWeekdayString + d));
    } else {
        for (int d = 1; d <= monitor::kMonthDayCount; ++d) addString(ids_.day, std::to_string(d));
    }
    // Refilling cleared the selection. The position is restored, not the meaning: position 2 is
    // "3" in a list of dates and the third weekday in weekly mode.
    setCurSel(ids_.day, schedule_.dayIndex);
}

void CCalibScheduleDlg::OnModeChanged() {
    // Only the lists are read: the edits keep what the user typed, checked or not.
    schedule_.mode = curSel(ids_.mode);
    // These must be read before enableTimingControls, which empties the day list and then selects
    // from schedule_.dayIndex; otherwise the user's latest choice would be lost.
    schedule_.monthIndex = curSel(ids_.month);
    schedule_.dayIndex = curSel(ids_.day);
    schedule_.hourIndex = curSel(ids_.hour);
    schedule_.minuteIndex = curSel(ids_.minute);
    setItemText(ids_.dayLabel, monitor::monitorString(monitor::dayLabelString(schedule_.mode)));
    enableTimingControls();
}

int CCalibScheduleDlg::listId(monitor::ScheduleList list) const {
    switch (list) {
        case monitor::ScheduleList::Mode:
            return ids_.mode;
        case monitor::ScheduleList::Month:
            return ids_.month;
        case monitor::ScheduleList::Day:
            return ids_.day;
        case monitor::ScheduleList::Hour:
            return ids_.hour;
        case monitor::ScheduleList::Minute:
            return ids_.minute;
        case monitor::ScheduleList::None:
            break;
    }
    // Reached for None, which checkSchedule filters out before it asks for an id.
    return ids_.mode;
}

bool CCalibScheduleDlg::checkSchedule() {
    const monitor::ScheduleList missing = monitor::missingScheduleChoice(schedule_);
    if (missing != monitor::ScheduleList::None) {
        gotoDlgCtrl(listId(missing));
        return false;
    }
    // The clock is read once per check. Without a head the dialog is refused with no focus change,
    // and head_ keeps its earlier value.
    const std::optional<monitor::CalibrationScheduleHead> head = monitor::scheduleHead(schedule_, clock_());
    if (!head) return false;
    head_ = *head;
    return true;
}

bool CCalibScheduleDlg::requireSelection(int id, int index) {
    // Positions start at 0, so in a list of two entries 0 and 1 pass, while -1 and 2 are refused.
    if (index >= 0 && index < itemCount(id)) return true;
    gotoDlgCtrl(id);
    return false;
}

// The order matters: the list position doubles as the unit index, 0 for counts and 1 for
// microamps. Selecting the entry is left to the caller.
void CCalibScheduleDlg::fillAmplitudeTypes(int typeId, int unitLabelId, int unitIndex) {
    addString(typeId, monitor::monitorString(monitor::kCountsTypeString));
    addString(typeId, monitor::monitorString(monitor::kMicroampTypeString));
    setItemText(unitLabelId, monitor::unitLabel(unitIndex));
}

// The new position is only returned, so the derived dialog has to store it.
int CCalibScheduleDlg::amplitudeTypeChanged(int typeId, int unitLabelId) {
    const int unitIndex = curSel(typeId);
    setItemText(unitLabelId, monitor::unitLabel(unitIndex));
    return unitIndex;
}
