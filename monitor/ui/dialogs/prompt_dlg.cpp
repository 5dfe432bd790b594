/*
 * Shows a question with OK and Cancel and reports the choice as a bool. The text is copied into
 * the dialog, so the caller's view need only last for the call.
 */
#include "monitor/ui/dialogs/prompt_dlg.h"

#include "platform/ui/dialog_runner.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {CPromptDlg::kPromptId, ControlKind::Static, "", {7, 7, 127, 79}},
    {ui::IDOK, ControlKind::PushButton, "确定", {143, 7, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {143, 24, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CPromptDlg::kDialogId, "提示", 200, 93, kControls};

}  // namespace

const ui::DialogTemplate& CPromptDlg::dialogTemplateData() {
    return kTemplate;
}

CPromptDlg::CPromptDlg(std::string promptText, QWidget* parent)
    : ui::Dialog(kTemplate, parent), promptText_(std::move(promptText)) {}

// Resets the argument before the base class's step, so it is 0 whenever that step runs.
bool CPromptDlg::onInitDialog() {
    argument_ = 0;
    return ui::Dialog::onInitDialog();
}

void CPromptDlg::doDataExchange(ui::DataExchange& dx) {
    // The prompt is shown, never edited: only loading moves it.
    if (!dx.saving()) dx.text(kPromptId, promptText_);
}

// Any result other than IDCANCEL counts as confirmed, so a further button with its own id would
// confirm too.
bool runPromptDialog(std::string_view promptText, QWidget* parent) {
    CPromptDlg dlg{std::string(promptText), parent};
    return ui::runModal(dlg) != ui::IDCANCEL;
}
