/*
 * Turns the cached storage policy into a maintenance mode with a number of days and hands the
 * edited choice back. All state is in choice_: the radio buttons write its mode on each click,
 * while the data exchange carries the days. The range check therefore sees the current mode
 * without reading the buttons.
 */
#include "monitor/ui/dialogs/data_manage_dlg.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {CDataManageDlg::kNoneId, ControlKind::RadioButton, "不维护", {14, 10, 60, 12}, ui::kGroupStart},
    {CDataManageDlg::kBySpaceId, ControlKind::RadioButton, "空间维护", {14, 26, 60, 12}},
    {CDataManageDlg::kByTimeId, ControlKind::RadioButton, "时间维护", {14, 42, 60, 12}},
    {CDataManageDlg::kDaysId, ControlKind::Edit, "", {76, 42, 40, 12}},
    {ui::kStaticId, ControlKind::Static, "天", {120, 44, 14, 10}},
    {ui::IDOK, ControlKind::PushButton, "确定", {20, 66, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {84, 66, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CDataManageDlg::kDialogId, "数据管理", 154, 88, kControls};

}  // namespace

const ui::DialogTemplate& CDataManageDlg::dialogTemplateData() {
    return kTemplate;
}

CDataManageDlg::CDataManageDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {
    onCommand(kNoneId, [this] { choice_.mode = monitor::kMaintenanceNone; });
    onCommand(kBySpaceId, [this] { choice_.mode = monitor::kMaintenanceBySpace; });
    onCommand(kByTimeId, [this] { choice_.mode = monitor::kMaintenanceByTime; });
}

bool CDataManageDlg::onInitDialog() {
    // Without a cache choice_ keeps its initial values. A mode that is neither none nor by space
    // checks the time button.
    if (cache() != nullptr) choice_ = monitor::maintenanceFromPolicy(cache()->storageMaintenance);
    const int radio = choice_.mode == monitor::kMaintenanceNone      ? kNoneId
                      : choice_.mode == monitor::kMaintenanceBySpace ? kBySpaceId
                                                                     : kByTimeId;
    // Set by hand, since doDataExchange handles the day count and not the radio buttons.
    checkDlgButton(radio, ui::kChecked);
    return ui::Dialog::onInitDialog();
}

// The days are exchanged in every mode but limited in one: 0 passes when nothing is maintained,
// while by time both 0 and 32768 are refused.
void CDataManageDlg::doDataExchange(ui::DataExchange& dx) {
    dx.text(kDaysId, choice_.days);
    // The policy is an i16 and 0 means "by space": only 1..32767 days mean what the user asks.
    if (choice_.mode == monitor::kMaintenanceByTime)
        dx.uintRange(choice_.days, monitor::kMinMaintenanceDays, monitor::kMaxMaintenanceDays);
}

monitor::setting::DataManage CDataManageDlg::settingValues() const {
    return choice_;
}
