// Dialog 162 "地震事件综合判定参数": how the instrument decides that an earthquake event happened,
// each sensor alone or all of them jointly with trigger and end counts and a time window.
// Opened on the cached decision (event_rules.h); the three counts are u16 on the wire, so OK
// refuses a value above 65535 with the range message. OK hands over the values of 0xA041. GUI thread only.
#pragma once

#include "monitor/core/settings/event_rules.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CEventDecisionDlg : public monitor::SettingDialog<CEventDecisionDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 162;
    using Given = monitor::CacheGiven;
    static constexpr int kModeListId = 1131;
    static constexpr int kTriggerCountId = 1145;
    static constexpr int kTimeWindowId = 1146;
    static constexpr int kEndCountId = 1147;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CEventDecisionDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::EventDecision settingValues() const;

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    monitor::EventDecisionValues values_;
};
