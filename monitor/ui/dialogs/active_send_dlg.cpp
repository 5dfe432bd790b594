/*
 * Lays out the active-send dialog and ties its controls to fields_, the entry being shown. The
 * constructor gives the base the cached entries, onInitDialog settles whether the third waveform
 * choice is visible before the base's own set-up, and doDataExchange covers the entry's address,
 * port, times and switches. settingValues returns records_, so what is typed counts only once it
 * has been saved from fields_ into records_.
 */
#include "monitor/ui/dialogs/active_send_dlg.h"

namespace {

using ui::ControlKind;

// kGroupStart on the first radio button opens the group; the two radios after it belong to the
// same choice, so the three stay together in the table.
constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "接收服务器：", {7, 7, 70, 10}},
    {CActiveSendDlg::kServerListId, ControlKind::ListBox, "", {7, 19, 72, 62}},
    {CActiveSendDlg::kEnabledId, ControlKind::CheckBox, "启用", {90, 7, 50, 12}},
    {CActiveSendDlg::kAdminId, ControlKind::CheckBox, "管理员权限", {150, 7, 70, 12}},
    {ui::kStaticId, ControlKind::Static, "IP地址：", {90, 26, 44, 10}},
    {CActiveSendDlg::kAddressId, ControlKind::Edit, "", {138, 24, 110, 13}},
    {ui::kStaticId, ControlKind::Static, "端口：", {90, 44, 44, 10}},
    {CActiveSendDlg::kPortId, ControlKind::Edit, "", {138, 42, 50, 13}, ui::kNumber},
    {CActiveSendDlg::kContinuousId, ControlKind::RadioButton, "连续波形", {90, 62, 56, 12}, ui::kGroupStart},
    {CActiveSendDlg::kEventsId, ControlKind::RadioButton, "事件波形", {150, 62, 56, 12}},
    {CActiveSendDlg::kThirdTypeId, ControlKind::RadioButton, "烈度", {210, 62, 40, 12}},
    {ui::kStaticId, ControlKind::Static, "事件前(秒)：", {90, 82, 50, 10}},
    {CActiveSendDlg::kBeforeId, ControlKind::Edit, "", {142, 80, 36, 13}},
    {ui::kStaticId, ControlKind::Static, "事件后(秒)：", {184, 82, 50, 10}},
    {CActiveSendDlg::kAfterId, ControlKind::Edit, "", {236, 80, 36, 13}, ui::kNumber},
    {CActiveSendDlg::kBroadcastId, ControlKind::CheckBox, "发送广播帧", {90, 100, 76, 12}},
    {CActiveSendDlg::kRunStateId, ControlKind::CheckBox, "发送运行状态帧", {170, 100, 90, 12}},
    {ui::kStaticId, ControlKind::Static, "超时控制(秒)：", {90, 120, 60, 10}},
    {CActiveSendDlg::kTimeoutId, ControlKind::Edit, "", {152, 118, 40, 13}},
    {ui::IDOK, ControlKind::PushButton, "确定", {80, 144, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {150, 144, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CActiveSendDlg::kDialogId, "设置主动发送", 284, 166, kControls};

}  // namespace

const ui::DialogTemplate& CActiveSendDlg::dialogTemplateData() {
    return kTemplate;
}

// Without a cache the base receives a null pointer instead of the address of the cached entries.
CActiveSendDlg::CActiveSendDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given, given.cache != nullptr ? &given.cache->activeSend : nullptr, parent),
      modelFlag_(given.modelFlag) {}

bool CActiveSendDlg::onInitDialog() {
    // Zero hides the third radio; any other value leaves it visible.
    if (modelFlag_ == 0) showItem(kThirdTypeId, false);
    return CServerEntryDlg::onInitDialog();
}

void CActiveSendDlg::doDataExchange(ui::DataExchange& dx) {
    dx.check(kAdminId, fields_.adminRight);
    dx.check(kEnabledId, fields_.enabled);
    dx.text(kAddressId, fields_.address);
    dx.maxChars(fields_.address, monitor::kMaxServerAddressBytes);
    // The port and the two event times go through helpers, the other fields straight through dx.
    exchangePort(dx);
    exchangeSeconds(dx, kBeforeId, fields_.secondsBefore);
    exchangeSeconds(dx, kAfterId, fields_.secondsAfter);
    dx.text(kTimeoutId, fields_.timeout);
    // The timeout is checked for a server that is not enabled too: the call does not depend on
    // fields_.enabled.
    dx.uintRange(fields_.timeout, monitor::kMinActiveSendTimeout, monitor::kMaxActiveSendTimeout);
    dx.check(kBroadcastId, fields_.broadcast);
    dx.check(kRunStateId, fields_.runState);
}

monitor::setting::ActiveSend CActiveSendDlg::settingValues() const {
    return {records_};
}
