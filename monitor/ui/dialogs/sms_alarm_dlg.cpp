/*
 * Builds the dialog from a fixed control table and lays an editable grid over its placeholder.
 * kind_ steers the rest: it sets the row count and picks the cached list that FillNumberGrid
 * writes, and the list's change handler reads it back before refilling. On OK, checkValues copies
 * the grid into numbers_, and settingValues then pairs that copy with kind_, so it must run after
 * a successful check.
 */
#include "monitor/ui/dialogs/sms_alarm_dlg.h"

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/settings/forwarding_rules.h"
#include "monitor/ui/dialogs/dialog_grid.h"
#include "platform/ui/edit_filter.h"
#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "报警类型:", {10, 12, 44, 10}},
    {CSmsAlarmDlg::kKindId, ControlKind::DropList, "", {56, 10, 90, 60}},
    {ui::kStaticId, ControlKind::Static, "电话号码:", {10, 30, 44, 10}},
    {CSmsAlarmDlg::kGridPlaceholderId, ControlKind::Placeholder, "", {10, 42, 170, 120}},
    {ui::IDOK, ControlKind::PushButton, "确定", {190, 42, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {190, 62, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CSmsAlarmDlg::kDialogId, "短信报警", 250, 172, kControls};

}  // namespace

const ui::DialogTemplate& CSmsAlarmDlg::dialogTemplateData() {
    return kTemplate;
}

CSmsAlarmDlg::CSmsAlarmDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {
    // The handler pulls the new selection into kind_ first, because FillNumberGrid reads kind_ and
    // not the list; a failed exchange leaves the grid alone.
    onNotify(kKindId, ui::Notify::SelChange, [this] {
        if (updateData(true)) FillNumberGrid();
    });
}

// The list strings and kind_ are set before the base call, whose exchange selects entry kind_ in
// the list.
bool CSmsAlarmDlg::onInitDialog() {
    addString(kKindId, monitor::monitorString(kStatusKindString));
    addString(kKindId, monitor::monitorString(kQuakeKindString));
    kind_ = 0;
    grid_.CreateGrid(itemRect(kGridPlaceholderId), this, kGridControlId);
    grid_.SetEditEnabled(true);
    grid_.SetDragDropEnabled(true);
    QWidget::setTabOrder(item(kGridPlaceholderId), &grid_);
    FillNumberGrid();
    return ui::Dialog::onInitDialog();
}

void CSmsAlarmDlg::FillNumberGrid() {
    // One row more than the numbers, for the header in row 0: 5 numbers give rows = 6, and the
    // loop below fills rows 1 to 5 from cached entries 0 to 4.
    const int rows = monitor::alarmRowsOf(kind_) + 1;
    const std::vector<std::string> headers = {std::string(monitor::monitorString(kRowHeaderString)),
                                              std::string(monitor::monitorString(kNumberHeaderString))};
    if (!dialog_grid::resetNumberedTable(grid_, rows, headers, rows - 1)) return;
    grid_.SetColWidth(kNumberColumn, kNumberColumnWidth);
    if (cache() == nullptr) return;
    const auto& cached = monitor::cachedAlarmNumbers(*cache(), kind_);
    for (int row = 1; row < rows; ++row)
        dialog_grid::putCell(grid_, row, kNumberColumn, cached[static_cast<std::size_t>(row - 1)].text());
}

void CSmsAlarmDlg::doDataExchange(ui::DataExchange& dx) {
    dx.listIndex(kKindId, kind_);
}

bool CSmsAlarmDlg::checkValues() {
    // Closes a cell still being edited so that its text is in the grid before it is read.
    dialog_grid::endEditing(grid_);
    // Drops what an earlier, refused OK had collected.
    numbers_.clear();
    const int rows = monitor::alarmRowsOf(kind_);
    for (int row = 1; row <= rows; ++row) {
        std::string number = dialog_grid::cellText(grid_, row, kNumberColumn);
        // The first gap ends the list: with rows 1, 2 and 4 filled, only the first two numbers are
        // taken.
        if (number.empty()) break;
        // Each number fills at most its 12-byte field; a longer one is refused, never cut.
        if (!ui::fitsGbk(number) ||
            ui::countBytes(number, ui::TextCount::GbkBytes) > monitor::kMaxAlarmNumberBytes) {
            ui::showFramework(ui::kMsgStringSize, {std::to_string(monitor::kMaxAlarmNumberBytes)});
            grid_.SetFocusCell(row, kNumberColumn);
            grid_.setFocus(Qt::OtherFocusReason);
            return false;
        }
        numbers_.push_back(std::move(number));
    }
    return true;
}

monitor::setting::SmsAlarm CSmsAlarmDlg::settingValues() const {
    return {kind_, numbers_};
}
