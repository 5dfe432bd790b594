// Dialog 161 "设置主动发送": the four receive servers the instrument sends to on its own
// (forwarding_rules.h). Opens on the cached entries and the sensor count; the "烈度" radio is
// shown only when the model flag is set. OK saves the shown server and hands over the
// four entries (0xA032). GUI thread only.
#pragma once

#include "monitor/ui/dialogs/server_entry_dlg.h"

class CActiveSendDlg
    : public monitor::SettingDialog<CActiveSendDlg, CServerRecordsDlg<monitor::ActiveSendEntry>> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 161;
    using Given = monitor::ServerRecordsGiven;
    static constexpr int kBroadcastId = 1204;
    static constexpr int kRunStateId = 1205;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CActiveSendDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::ActiveSend settingValues() const;

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    int modelFlag_ = 0;
};
