// What the session document and its setting commands see of the windows: the monitor's
// `monitor::DocumentUi` (message boxes, the prompt, the save-mode dialog and its profile values,
// the connection manager, view hints, the frame's status panes and boxes) and
// `monitor::ParamDialogUi` (the parameter dialogs of the dialog registry, run modally over the
// main frame). The main frame keeps only what belongs to a main window; this object turns the
// document's requests into calls on it and on the dialogs.
//
// The frame must outlive the adapter. GUI thread only.
#pragma once

#include <string_view>

#include "monitor/core/session/document_ui.h"
#include "monitor/core/settings/param_dialog_ui.h"

class CMainFrame;

// A message box with the program's caption: OK, or Yes and No.
monitor::BoxAnswer showDocumentBox(int stringId, std::string_view text, monitor::BoxButtons buttons);

class DocumentUiAdapter : public monitor::DocumentUi, public monitor::ParamDialogUi {
  public:
    explicit DocumentUiAdapter(CMainFrame& frame);

    // ---- monitor::DocumentUi ----
    monitor::BoxAnswer messageBox(int stringId, std::string_view text, monitor::BoxButtons buttons) override;
    bool confirmPrompt(std::string_view promptText) override;
    std::optional<monitor::SaveModeSettings> editSaveMode(const monitor::SaveModeSettings& current) override;
    bool storeSaveModeSettings(const monitor::SaveModeSettings& settings) override;
    monitor::ConnectionChoice chooseSite(const monitor::ConnectionManagerRequest& request) override;
    std::optional<std::string> askPassword(std::string_view siteName, std::string_view prompt) override;
    void viewHint(monitor::ViewHint hint) override;
    void showStatusPaneText(int pane, std::string_view text) override;
    void clearToolbarReadOnlyBox() override;
    void clearMessageWindowText() override;
    void clearStatusPanelValues() override;
    void setDocumentTitle(std::string_view title) override;

    // ---- monitor::ParamDialogUi ----
    bool hasParamDialog(int dialogId) const override;
    std::optional<monitor::setting::Values> runParamDialog(int dialogId,
                                                           const monitor::ParamDialogGiven& given) override;

  private:
    CMainFrame& frame_;
};
