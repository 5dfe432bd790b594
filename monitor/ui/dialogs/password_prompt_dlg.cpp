/*
 * Asks for a password in a modal dialog and returns what was typed. The question only travels to
 * its label, while the password goes both ways between its masked edit and password_, which starts
 * empty.
 */
#include "monitor/ui/dialogs/password_prompt_dlg.h"

#include "monitor/core/config/site_link_record.h"
#include "platform/ui/dialog_runner.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {CPasswordPromptDlg::kPromptId, ControlKind::Static, "", {7, 7, 186, 30}},
    {ui::kStaticId, ControlKind::Static, "密码：", {7, 43, 30, 12}},
    {CPasswordPromptDlg::kPasswordId, ControlKind::Edit, "", {40, 42, 100, 12}, ui::kPassword},
    {1, ControlKind::PushButton, "确定", {86, 62, 50, 14}, ui::kDefault},
    {2, ControlKind::PushButton, "取消", {143, 62, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CPasswordPromptDlg::kDialogId, "输入密码", 200, 83, kControls};

}  // namespace

const ui::DialogTemplate& CPasswordPromptDlg::dialogTemplateData() {
    return kTemplate;
}

CPasswordPromptDlg::CPasswordPromptDlg(std::string promptText, QWidget* parent)
    : ui::Dialog(kTemplate, parent), promptText_(std::move(promptText)) {}

// The length limit is the one for site texts, so an answer cannot be longer than that limit
// allows.
void CPasswordPromptDlg::doDataExchange(ui::DataExchange& dx) {
    if (!dx.saving()) dx.text(kPromptId, promptText_);
    dx.text(kPasswordId, password_);
    dx.maxChars(password_, monitor::kSiteTextMaxBytes);
}

// Only IDCANCEL gives nullopt. An empty password confirmed with OK comes back as an empty string,
// so callers must tell the two apart. The result is a copy, as the dialog ends with this function.
std::optional<std::string> runPasswordPrompt(std::string_view promptText, QWidget* parent) {
    CPasswordPromptDlg dlg{std::string(promptText), parent};
    if (ui::runModal(dlg) == ui::IDCANCEL) return std::nullopt;
    return dlg.password();
}
