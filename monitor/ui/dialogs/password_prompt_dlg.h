// The password question before connecting a site whose stored password cannot be read with this
// user's key (stored by another account or under another configuration folder): the question
// and a masked edit, OK and Cancel. The answer is used for one connection and never shown,
// logged or stored by this dialog. GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/dialog.h"

class QWidget;

class CPasswordPromptDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 190;
    static constexpr int kPromptId = 1079;
    static constexpr int kPasswordId = 1011;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CPasswordPromptDlg(std::string promptText = {}, QWidget* parent = nullptr);

    const std::string& password() const { return password_; }

  protected:
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    std::string promptText_;
    std::string password_;
};

// Runs the question; the password typed, or nullopt when cancelled.
std::optional<std::string> runPasswordPrompt(std::string_view promptText, QWidget* parent = nullptr);
