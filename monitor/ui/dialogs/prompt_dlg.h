// Dialog 152 "提示": a question with OK and Cancel, shown before the document sends a command
// that needs confirmation. A confirmed command carries the argument 0 (the dialog's argument,
// which its opening sets to 0). GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/dialog.h"

class QWidget;

class CPromptDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 152;
    static constexpr int kPromptId = 1079;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CPromptDlg(std::string promptText = {}, QWidget* parent = nullptr);

    // The command's u16 argument: 0 once the dialog has opened.
    std::uint16_t argument() const { return argument_; }
    const std::string& promptText() const { return promptText_; }

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    std::uint16_t argument_ = 0;
    std::string promptText_;
};

// Runs dialog 152 with this question; true when confirmed.
bool runPromptDialog(std::string_view promptText, QWidget* parent = nullptr);
