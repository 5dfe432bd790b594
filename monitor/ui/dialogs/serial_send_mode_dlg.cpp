/*
 * Shows four check boxes and carries their states from the parameter cache to the settings.
 * Opening turns the cached flags into four check-state members, doDataExchange ties each member to
 * its box, and settingValues packs the members into the result. The members are the only state
 * between these steps, so settingValues reflects the boxes only as of the last exchange.
 */
#include "monitor/ui/dialogs/serial_send_mode_dlg.h"

#include "monitor/core/settings/communication_rules.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {CSerialSendModeDlg::kAnswerId, ControlKind::CheckBox, "数据应答", {14, 10, 100, 12}},
    {CSerialSendModeDlg::kSendAtStartId, ControlKind::CheckBox, "系统启动后直接发送", {14, 26, 100, 12}},
    {CSerialSendModeDlg::kBroadcastId, ControlKind::CheckBox, "发送广播帧", {14, 42, 100, 12}},
    {CSerialSendModeDlg::kRunStateId, ControlKind::CheckBox, "发送数据应答帧", {14, 58, 100, 12}},
    {ui::IDOK, ControlKind::PushButton, "确定", {124, 10, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {124, 30, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CSerialSendModeDlg::kDialogId, "串口发送方式", 182, 80, kControls};

}  // namespace

const ui::DialogTemplate& CSerialSendModeDlg::dialogTemplateData() {
    return kTemplate;
}

CSerialSendModeDlg::CSerialSendModeDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent) {}

bool CSerialSendModeDlg::onInitDialog() {
    // Without a cache the members keep their initial 0.
    if (const monitor::DeviceParamCache* c = cache()) {
        answer_ = monitor::checkStateOf(c->serialAnswerMode);
        sendAtStart_ = monitor::checkStateOf(c->serialSendAtStart);
        broadcast_ = monitor::checkStateOf(c->serialBroadcast);
        runState_ = monitor::checkStateOf(c->serialRunState);
    }
    // The members are filled before the base initialisation runs, so an exchange towards the boxes
    // finds the cached states.
    return ui::Dialog::onInitDialog();
}

void CSerialSendModeDlg::doDataExchange(ui::DataExchange& dx) {
    dx.check(kAnswerId, answer_);
    dx.check(kSendAtStartId, sendAtStart_);
    dx.check(kBroadcastId, broadcast_);
    dx.check(kRunStateId, runState_);
}

monitor::setting::SerialSendMode CSerialSendModeDlg::settingValues() const {
    // The order is positional; all four members are ints, so a swapped pair would still compile.
    return {answer_, sendAtStart_, broadcast_, runState_};
}
