/*
 * Lays out the server dialog and moves one MERIX server between the controls and fields_. The
 * entries themselves are in records_, and settingValues hands those over as a whole. Opening fills
 * the two drop-down lists before the base class takes over; each exchange then carries texts,
 * checks and list positions in the direction dx gives. Verification codes sit in several of these
 * places, so the destructor clears them together.
 */
#include "monitor/ui/dialogs/merix_send_dlg.h"

#include <algorithm>

#include "monitor/core/config/monitor_strings.h"

namespace {

using ui::ControlKind;

// Rectangles are x, y, width and height in template units: the address label starts at 90 and is
// 44 wide, so it ends at 134, just before its edit at 138.
constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "MERIX服务器：", {7, 7, 72, 10}},
    {CMerixSendDlg::kServerListId, ControlKind::ListBox, "", {7, 19, 72, 62}},
    {CMerixSendDlg::kEnabledId, ControlKind::CheckBox, "启用", {90, 7, 50, 12}},
    {CMerixSendDlg::kAdminId, ControlKind::CheckBox, "管理员权限", {150, 7, 70, 12}},
    {ui::kStaticId, ControlKind::Static, "IP地址：", {90, 26, 44, 10}},
    {CMerixSendDlg::kAddressId, ControlKind::Edit, "", {138, 24, 110, 13}},
    {ui::kStaticId, ControlKind::Static, "端口：", {90, 44, 44, 10}},
    {CMerixSendDlg::kPortId, ControlKind::Edit, "", {138, 42, 50, 13}, ui::kNumber},
    {ui::kStaticId, ControlKind::Static, "验证码：", {90, 62, 44, 10}},
    {CMerixSendDlg::kVerificationCodeId, ControlKind::Edit, "", {138, 60, 110, 13}, ui::kPassword},
    {CMerixSendDlg::kEventsId, ControlKind::RadioButton, "事件波形", {90, 80, 56, 12}, ui::kGroupStart},
    {CMerixSendDlg::kContinuousId, ControlKind::RadioButton, "连续波形", {150, 80, 56, 12}},
    {CMerixSendDlg::kThirdTypeId, ControlKind::RadioButton, "触发、烈度信息", {210, 80, 80, 12}},
    {ui::kStaticId, ControlKind::Static, "事件前(秒)：", {90, 100, 50, 10}},
    {CMerixSendDlg::kBeforeId, ControlKind::Edit, "", {142, 98, 36, 13}},
    {ui::kStaticId, ControlKind::Static, "事件后(秒)：", {184, 100, 50, 10}},
    {CMerixSendDlg::kAfterId, ControlKind::Edit, "", {236, 98, 36, 13}},
    {ui::kStaticId, ControlKind::GroupBox, "通道标识", {7, 118, 170, 34}},
    {ui::kStaticId, ControlKind::Static, "Z向：", {13, 132, 22, 10}},
    {CMerixSendDlg::kCodeZId, ControlKind::Edit, "", {36, 130, 28, 13}},
    {ui::kStaticId, ControlKind::Static, "X向：", {68, 132, 22, 10}},
    {CMerixSendDlg::kCodeXId, ControlKind::Edit, "", {91, 130, 28, 13}},
    {ui::kStaticId, ControlKind::Static, "Y向：", {123, 132, 22, 10}},
    {CMerixSendDlg::kCodeYId, ControlKind::Edit, "", {146, 130, 28, 13}},
    {ui::kStaticId, ControlKind::Static, "位置标识:", {184, 132, 44, 10}},
    {CMerixSendDlg::kLocationId, ControlKind::Edit, "", {230, 130, 24, 13}},
    {ui::kStaticId, ControlKind::Static, "超时控制(秒)：", {7, 160, 60, 10}},
    {CMerixSendDlg::kTimeoutId, ControlKind::Edit, "", {70, 158, 40, 13}},
    {ui::kStaticId, ControlKind::Static, "数据帧长度：", {120, 160, 54, 10}},
    {CMerixSendDlg::kFrameLengthId, ControlKind::DropList, "", {176, 158, 70, 60}},
    {ui::kStaticId, ControlKind::Static, "断点续传时间上限（分）:", {7, 178, 104, 10}},
    {CMerixSendDlg::kResumeId, ControlKind::DropList, "", {112, 176, 50, 80}},
    {ui::kStaticId, ControlKind::Static, "注意：断点续传时间过长将影响实时数据接收！", {7, 196, 220, 10}},
    {ui::IDOK, ControlKind::PushButton, "确定", {236, 176, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {236, 194, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CMerixSendDlg::kDialogId, "设置MERIX发送参数", 296, 214, kControls};

}  // namespace

const ui::DialogTemplate& CMerixSendDlg::dialogTemplateData() {
    return kTemplate;
}

// A null cache is allowed: the base class then gets a null list instead of an address formed from
// a null pointer.
CMerixSendDlg::CMerixSendDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given, given.cache != nullptr ? &given.cache->merixServers : nullptr, parent) {
}

// The wipe has to run in this body, while the base class's records_, kept values and controls
// still exist.
CMerixSendDlg::~CMerixSendDlg() {
    wipeSecrets();
}

void CMerixSendDlg::wipeSecrets() {
    // The verification codes are passwords: no copy outlives the dialog (the values that OK took
    // are the opener's to send, and it clears its own copy).
    std::fill(fields_.verificationCode.begin(), fields_.verificationCode.end(), '\0');
    // The fill comes before clear(), which sets the size to zero and would leave the fill no
    // characters to overwrite.
    fields_.verificationCode.clear();
    for (monitor::MerixServerEntry& entry : records_) entry.verificationCode.clear();
    // Values are kept only once OK has taken them, so after Cancel there is nothing here to wipe.
    if (keptValues()) monitor::setting::wipeSecrets(*keptValues());
    if (hasItem(kVerificationCodeId)) setItemText(kVerificationCodeId, "");
}

// The lists are filled and the indexes preset before the base class's step, so a position it shows
// finds its entry and anything it loads into fields_ comes last.
bool CMerixSendDlg::onInitDialog() {
    addString(kFrameLengthId, monitor::monitorString(kHalfSecondString));
    addString(kFrameLengthId, monitor::monitorString(kOneSecondString));
    // fields_.resume is a position in kResumeLimitMinutes, not a number of minutes: 0 means the
    // first limit in that table.
    for (const int minutes : monitor::kResumeLimitMinutes) addString(kResumeId, std::to_string(minutes));
    fields_.frameLength = 0;
    fields_.resume = 0;
    return CServerEntryDlg::onInitDialog();
}

void CMerixSendDlg::doDataExchange(ui::DataExchange& dx) {
    dx.check(kAdminId, fields_.adminRight);
    dx.check(kEnabledId, fields_.enabled);
    exchangeSeconds(dx, kAfterId, fields_.secondsAfter);
    dx.text(kAddressId, fields_.address);
    dx.maxChars(fields_.address, monitor::kMaxServerAddressBytes);
    exchangePort(dx);
    exchangeSeconds(dx, kBeforeId, fields_.secondsBefore);
    exchangeSeconds(dx, kTimeoutId, fields_.timeout);
    dx.text(kVerificationCodeId, fields_.verificationCode);
    dx.maxChars(fields_.verificationCode, monitor::kMaxVerificationCodeBytes);
    dx.text(kCodeXId, fields_.codeX);
    dx.maxChars(fields_.codeX, monitor::kMaxChannelCodeBytes);
    dx.text(kCodeYId, fields_.codeY);
    dx.maxChars(fields_.codeY, monitor::kMaxChannelCodeBytes);
    dx.text(kCodeZId, fields_.codeZ);
    dx.maxChars(fields_.codeZ, monitor::kMaxChannelCodeBytes);
    dx.text(kLocationId, fields_.location);
    dx.maxChars(fields_.location, monitor::kMaxLocationChars);
    // Runs only when saving and when nothing before it has failed, so an earlier failure keeps its
    // own message. failWith is given no control id; keep this check right after the location's
    // exchange, the last control handled before it.
    if (dx.saving() && !dx.failed() && !monitor::parseLocation(fields_.location))
        dx.failWith(ui::kMsgParseUInt);
    dx.listIndex(kFrameLengthId, fields_.frameLength);
    dx.listIndex(kResumeId, fields_.resume);
}

// Reads records_, not fields_: edits to the server on show count only after they have been saved
// back there, which must happen before endWithValues asks for the values.
monitor::setting::MerixSend CMerixSendDlg::settingValues() const {
    return {records_};
}
