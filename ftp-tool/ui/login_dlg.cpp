/*
 * Runs a single login from typed fields: they are checked, the connect is attempted, and only a
 * success asks for the remote listing, saves the site and closes the dialog. The record built
 * before the attempt is used for both the login and the file. The data exchange checks the port,
 * user and password and stops on the first failure, while the address is read and checked apart
 * from it.
 */
#include "ftp-tool/ui/login_dlg.h"

#include <iostream>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/ui/info_box.h"
#include "ftp-tool/ui/site_fields.h"
#include "platform/protect/secret_memory.h"
#include "platform/text/utf16_field.h"
#include "platform/ui/message_service.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "站点地址:", {15, 17, 43, 8}},
    {CLoginDlg::kAddressId, ControlKind::Edit, "", {63, 15, 96, 14}, ui::kAnyText},
    {ui::kStaticId, ControlKind::Static, "端口:", {169, 17, 22, 8}},
    {CLoginDlg::kPortId, ControlKind::Edit, "", {196, 17, 28, 14}, ui::kNumber},
    {ui::kStaticId, ControlKind::Static, "用户名:", {15, 39, 38, 8}},
    {CLoginDlg::kUserId, ControlKind::Edit, "", {62, 39, 100, 14}, ui::kAnyText},
    {ui::kStaticId, ControlKind::Static, "密    码:", {15, 58, 37, 8}},
    {CLoginDlg::kPasswordId, ControlKind::Edit, "", {62, 58, 100, 14}, ui::kPassword | ui::kAnyText},
    {ui::IDOK, ControlKind::PushButton, "登陆", {59, 83, 35, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {121, 83, 31, 14}},
};
constexpr ui::DialogTemplate kTemplate{CLoginDlg::kDialogId, "登陆站点", 238, 113, kControls,
                                       "MS Shell Dlg",       8};

// The framework's length check in units of the site file's fields.
void maxUnits(ui::DataExchange& dx, const std::string& value, std::size_t units) {
    // Acts only when values are read from the controls, and stays silent after an earlier failure,
    // so one pass does not report two fields.
    if (!dx.saving() || dx.failed() || ftptool::fitsSiteField(value, units)) return;
    // Measured against its own length the text cannot be too long, so a second refusal must come
    // from its content. For example, 25 plain units against a limit of 20 fail the first test and
    // pass this one, and the size message names 20.
    if (ftptool::fitsSiteField(value, text::utf16Length(value))) {
        dx.failWith(ui::kMsgStringSize, std::to_string(units));
    } else {
        ftptool::showInfoBox(ftptool::kUnstorableTextString);
        dx.fail();
    }
}

}  // namespace

const ui::DialogTemplate& CLoginDlg::dialogTemplateData() {
    return kTemplate;
}

CLoginDlg::CLoginDlg(ftptool::ConnectRunner& connector, ftptool::SiteFile& sites, QWidget* parent)
    : ui::Dialog(kTemplate, parent), connector_(connector), file_(sites) {}

CLoginDlg::~CLoginDlg() {
    protect::wipe(password_);
}

void CLoginDlg::doDataExchange(ui::DataExchange& dx) {
    // The port is read into a copy, so that a refused value leaves the one held before.
    std::int32_t port = port_;
    dx.text(kPortId, port);
    dx.intRange(port, 1, 65535);
    if (!dx.failed()) port_ = port;
    dx.text(kUserId, user_);
    maxUnits(dx, user_, ftptool::kUserMaxUnits);
    dx.text(kPasswordId, password_);
    maxUnits(dx, password_, ftptool::kPasswordMaxUnits);
}

// The order matters: updateData fills port_, user_ and password_, from which the record below is
// built. A busy connector means an earlier call is still waiting in connect, so a second one
// returns at once.
void CLoginDlg::onOK() {
    if (connector_.busy()) return;
    const std::string address = itemText(kAddressId);
    if (address.empty()) {
        ui::messageBox(kNoAddressText);
        return;
    }
    if (!updateData(true)) return;
    if (!ftptool::checkSiteText(*this, kAddressId, address, ftptool::kHostMaxUnits)) return;
    const ftptool::SiteRecord site{address, port_, user_, password_, {}};
    // Only 取消 answers while the connect runs: it stops the attempt.
    const int fields[] = {kAddressId, kPortId, kUserId, kPasswordId, ui::IDOK};
    for (const int id : fields) enableItem(id, false);
    const bool connected = connector_.connect(site.login());
    for (const int id : fields) enableItem(id, true);
    if (!connected) {
        // Stopping the attempt is the user's own choice and shows no box; either way the dialog
        // stays open with its fields enabled again.
        if (!connector_.cancelled()) ftptool::showInfoBox(ftptool::kConnectFailedBoxString);
        return;
    }
    connector_.session().RequestRemoteRefresh();
    AppendSiteFile(site);
    endDialog(ui::IDOK);
}

// During a connect this only requests the stop; onOK then gets its result from connect and cleans
// up, so the dialog must not be closed here.
void CLoginDlg::onCancel() {
    if (connector_.busy()) {
        connector_.cancel();
        return;
    }
    endDialog(ui::IDCANCEL);
}

// Runs after the login has succeeded, so a failed write is only reported: the connection stays and
// the dialog still closes.
void CLoginDlg::AppendSiteFile(const ftptool::SiteRecord& site) {
    const ftptool::SiteWriteResult written = file_.append(site);
    if (written.ok) return;
    std::cerr << "site file: " << written.detail << '\n';
    ftptool::showInfoBox(ftptool::kSiteFileNotSavedString, {file_.path().string()});
}
