// Dialog 187 "事件记录": whether the instrument records event files and how many seconds before
// and after an event they hold. Opened on the document's remembered values (the opener stores
// the sent values back); the seconds are u16 on the wire, so OK refuses a value above 65535
// with the range message. OK builds 0xA07E. GUI thread only.
#pragma once

#include "monitor/core/settings/event_rules.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CEventRecordDlg : public monitor::ParamDialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 187;
    static constexpr std::uint16_t kSettingCode = 0xA07E;
    static constexpr int kRecordId = 1308;
    static constexpr int kPreSecondsId = 1108;
    static constexpr int kPostSecondsId = 1122;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CEventRecordDlg(const monitor::ParamDialogInputs& inputs, QWidget* parent = nullptr);

  protected:
    void doDataExchange(ui::DataExchange& dx) override;
    std::vector<std::uint8_t> buildFrame() override;

  private:
    monitor::EventRecordValues values_;
};
