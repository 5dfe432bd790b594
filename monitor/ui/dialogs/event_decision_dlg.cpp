/*
 * Shows the cached rule for deciding on an earthquake event and lets the user change it. The
 * constructor fills values_ from the cache, doDataExchange moves it to and from the controls and
 * checks the three numbers, and settingValues gives out the result. The mode is held as a list
 * position, so the order in which onInitDialog adds the two texts is part of its meaning.
 */
#include "monitor/ui/dialogs/event_decision_dlg.h"

#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "地震事件判定方式：", {7, 7, 74, 13}},
    {CEventDecisionDlg::kModeListId, ControlKind::DropList, "", {84, 7, 98, 93}},
    {ui::kStaticId, ControlKind::Static, "触发地震计数：", {7, 28, 74, 13}},
    {CEventDecisionDlg::kTriggerCountId, ControlKind::Edit, "", {84, 28, 45, 13}},
    {ui::kStaticId, ControlKind::Static, "触发时间窗（秒）：", {7, 50, 74, 13}},
    {CEventDecisionDlg::kTimeWindowId, ControlKind::Edit, "", {84, 48, 45, 13}},
    {ui::kStaticId, ControlKind::Static, "结束触发地震计数：", {7, 71, 74, 13}},
    {CEventDecisionDlg::kEndCountId, ControlKind::Edit, "", {84, 68, 45, 14}},
    {ui::IDOK, ControlKind::PushButton, "确定", {185, 7, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {185, 24, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CEventDecisionDlg::kDialogId, "地震事件综合判定参数", 242, 100,
                                       kControls};

constexpr int kEachSensorString = 337;  // "各地震计独立判定"
constexpr int kJointString = 336;       // "全部地震计进行综合判定"

}  // namespace

const ui::DialogTemplate& CEventDecisionDlg::dialogTemplateData() {
    return kTemplate;
}

CEventDecisionDlg::CEventDecisionDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {
    // Without a cache values_ keeps its defaults, and the dialog can still be opened.
    if (given.cache != nullptr) values_ = monitor::eventDecisionValuesFrom(*given.cache);
}

bool CEventDecisionDlg::onInitDialog() {
    // Position 0 is each sensor alone and position 1 is the joint decision. The string ids run the
    // other way, so adding them in ascending order would swap the modes.
    addString(kModeListId, ui::stringText(kEachSensorString));
    addString(kModeListId, ui::stringText(kJointString));
    return ui::Dialog::onInitDialog();
}

void CEventDecisionDlg::doDataExchange(ui::DataExchange& dx) {
    dx.listIndex(kModeListId, values_.mode);
    dx.text(kEndCountId, values_.endSensors);
    // Each limit follows the exchange of its own field and tests the number just read: 65535
    // passes, 65536 is refused.
    dx.uintRange(values_.endSensors, 0, monitor::kMaxWireWord);
    dx.text(kTimeWindowId, values_.timeWindow);
    dx.uintRange(values_.timeWindow, 0, monitor::kMaxWireWord);
    dx.text(kTriggerCountId, values_.triggerSensors);
    dx.uintRange(values_.triggerSensors, 0, monitor::kMaxWireWord);
}

monitor::setting::EventDecision CEventDecisionDlg::settingValues() const {
    return values_;
}
