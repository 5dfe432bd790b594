/*
 * Forwards the document's requests either to the main frame or to a modal dialog opened over it,
 * and hands the user's answer straight back. The adapter keeps no state beyond the frame
 * reference. Parameter dialogs are found by number in the dialog registry, created for one run and
 * destroyed on return.
 */
#include "monitor/ui/document_ui_adapter.h"

#include "monitor/ui/dialogs/dialog_registry.h"
#include "monitor/ui/dialogs/password_prompt_dlg.h"
#include "monitor/ui/dialogs/prompt_dlg.h"
#include "monitor/ui/dialogs/save_mode_dlg.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_profile.h"
#include "platform/ui/message_service.h"

// A free function, so that DocumentViewAdapter can show the same boxes without owning a
// DocumentUiAdapter. In a Yes/No box any result other than IDYES counts as No; in an OK box the
// result is not looked at.
monitor::BoxAnswer showDocumentBox(int stringId, std::string_view text, monitor::BoxButtons buttons) {
    if (buttons == monitor::BoxButtons::YesNo) {
        return ui::messageBox(text, ui::MessageButtons::YesNo, ui::MessageIcon::Default, stringId) ==
                       ui::IDYES
                   ? monitor::BoxAnswer::Yes
                   : monitor::BoxAnswer::No;
    }
    ui::messageBox(text, ui::MessageButtons::Ok, ui::MessageIcon::Default, stringId);
    return monitor::BoxAnswer::Ok;
}

DocumentUiAdapter::DocumentUiAdapter(CMainFrame& frame) : frame_(frame) {}

monitor::BoxAnswer DocumentUiAdapter::messageBox(int stringId, std::string_view text,
                                                 monitor::BoxButtons buttons) {
    return showDocumentBox(stringId, text, buttons);
}

bool DocumentUiAdapter::confirmPrompt(std::string_view promptText) {
    return runPromptDialog(promptText, &frame_);
}

// The site name is not used, so a prompt that should tell the user which site is meant has to
// contain it.
std::optional<std::string> DocumentUiAdapter::askPassword(std::string_view /*siteName*/,
                                                          std::string_view prompt) {
    return runPasswordPrompt(prompt, &frame_);
}

std::optional<monitor::SaveModeSettings> DocumentUiAdapter::editSaveMode(
    const monitor::SaveModeSettings& current) {
    return runSaveModeDialog(current, &frame_);
}

// The writes run in order and stop at the first failure, without undoing earlier ones. If the
// text-file key fails, for example, the new save mode is already stored while the data path is
// still the old one, so false does not mean that nothing changed.
bool DocumentUiAdapter::storeSaveModeSettings(const monitor::SaveModeSettings& settings) {
    MonitorProfile profile;
    return profile.writeProfileInt(MonitorProfile::kSectionCfg, MonitorProfile::kKeySaveMode,
                                   settings.saveMode) &&
           profile.writeProfileInt(MonitorProfile::kSectionCfg, MonitorProfile::kKeySaveTextFile,
                                   settings.textExport) &&
           profile.writeProfileString(MonitorProfile::kSectionCfg, MonitorProfile::kKeyDataPath,
                                      settings.dataFolder);
}

monitor::ConnectionChoice DocumentUiAdapter::chooseSite(const monitor::ConnectionManagerRequest& request) {
    return frame_.chooseSite(request);
}

void DocumentUiAdapter::viewHint(monitor::ViewHint hint) {
    frame_.viewHint(hint);
}

void DocumentUiAdapter::showStatusPaneText(int pane, std::string_view text) {
    frame_.showStatusPaneText(pane, text);
}

void DocumentUiAdapter::clearToolbarReadOnlyBox() {
    frame_.clearToolbarReadOnlyBox();
}

void DocumentUiAdapter::clearMessageWindowText() {
    frame_.clearMessageWindowText();
}

void DocumentUiAdapter::clearStatusPanelValues() {
    frame_.clearStatusPanelValues();
}

void DocumentUiAdapter::setDocumentTitle(std::string_view title) {
    frame_.setDocumentTitle(title);
}

// An entry may be registered without a factory for parameter dialogs, so finding the id alone is
// not enough.
bool DocumentUiAdapter::hasParamDialog(int dialogId) const {
    const DialogRegistryEntry* entry = findRegisteredDialog(dialogId);
    return entry != nullptr && entry->makeParamDialog != nullptr;
}

std::optional<monitor::setting::Values> DocumentUiAdapter::runParamDialog(
    int dialogId, const monitor::ParamDialogGiven& given) {
    std::unique_ptr<monitor::ParamDialog> dialog = makeParamDialog(dialogId, given);
    // Nothing is shown in this case; hasParamDialog can be asked beforehand whether the id has a
    // factory.
    if (dialog == nullptr) return std::nullopt;
    // Passing the flags back keeps the dialog a window of its own: setParent with a parent alone
    // would clear them and embed it in the frame. The unique_ptr still owns the dialog, which
    // leaves the frame's child list when it is destroyed.
    dialog->setParent(&frame_, dialog->windowFlags());
    return monitor::runParamDialog(*dialog);
}
