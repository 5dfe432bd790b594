// Dialog 187 "事件记录": whether the instrument records event files and how many seconds before
// and after an event they hold. Opened on the document's remembered values (the opener stores
// the sent values back); the seconds are u16 on the wire, so OK refuses a value above 65535
// with the range message. OK hands over the values of 0xA07E. GUI thread only.
#pragma once

#include "monitor/core/settings/event_rules.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CEventRecordDlg : public monitor::SettingDialog<CEventRecordDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 187;
    using Given = monitor::EventRecordGiven;
    static constexpr int kRecordId = 1308;
    static constexpr int kPreSecondsId = 1108;
    static constexpr int kPostSecondsId = 1122;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CEventRecordDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::EventRecord settingValues() const;

  protected:
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    monitor::EventRecordValues values_;
};
