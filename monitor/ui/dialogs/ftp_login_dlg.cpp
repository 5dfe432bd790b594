/*
 * Asks for the address, user name and password of an FTP login and returns them to the opener. The
 * constructor takes the starting values, onOK reads the controls and refuses input the tool could
 * not use, and runFtpLoginDialog copies the result out. The password held by the dialog is wiped
 * when it is destroyed.
 */
#include "monitor/ui/dialogs/ftp_login_dlg.h"

#include "platform/protect/secret_memory.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {-1, ControlKind::Static, "地址:", {7, 7, 29, 13}},
    {CFtpLoginDlg::kAddressId, ControlKind::Edit, "", {42, 7, 95, 12}},
    {-1, ControlKind::Static, "用户名:", {7, 27, 33, 8}},
    {CFtpLoginDlg::kUserId, ControlKind::Edit, "", {43, 25, 47, 12}},
    {-1, ControlKind::Static, "密码:", {7, 44, 32, 11}},
    {CFtpLoginDlg::kPasswordId, ControlKind::Edit, "", {43, 44, 47, 12}, ui::kPassword},
    {ui::IDOK, ControlKind::PushButton, "确定", {53, 73, 34, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {98, 73, 34, 14}},
};
constexpr ui::DialogTemplate kTemplate{CFtpLoginDlg::kDialogId, "FTP登录", 187, 94, kControls};

// Only spaces and tabs count as blank. An empty string is blank too, since the search finds
// nothing in it.
bool blank(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

const ui::DialogTemplate& CFtpLoginDlg::dialogTemplateData() {
    return kTemplate;
}

CFtpLoginDlg::CFtpLoginDlg(FtpLogin initial, QWidget* parent)
    : ui::Dialog(kTemplate, parent), values_(std::move(initial)) {}

CFtpLoginDlg::~CFtpLoginDlg() {
    protect::wipe(values_.password);
}

void CFtpLoginDlg::doDataExchange(ui::DataExchange& dx) {
    dx.text(kPasswordId, values_.password);
    // A password of 127 bytes passes and one of 128 is refused, which makes updateData fail before
    // onOK reaches its own checks.
    dx.maxChars(values_.password, kMaxPasswordBytes);
    dx.text(kUserId, values_.user);
    dx.text(kAddressId, values_.address);
}

void CFtpLoginDlg::onOK() {
    if (!updateData(true)) return;
    if (blank(values_.address)) {
        // Without an address the tool would take the port for the host.
        ui::messageBox(kNoAddressText);
        gotoDlgCtrl(kAddressId);
        return;
    }
    if (values_.password.find_first_of("\r\n") != std::string::npos) {
        // The tool reads the password as one line of its standard input.
        ui::messageBox(kPasswordLineBreakText);
        gotoDlgCtrl(kPasswordId);
        return;
    }
    endDialog(ui::IDOK);
}

std::optional<FtpLogin> runFtpLoginDialog(const FtpLogin& initial, QWidget* parent) {
    CFtpLoginDlg dlg(initial, parent);
    if (ui::runModal(dlg) == ui::IDCANCEL) return std::nullopt;
    // The result is copied before the destructor of dlg wipes its own password, so the caller
    // receives it intact.
    return dlg.values();
}
