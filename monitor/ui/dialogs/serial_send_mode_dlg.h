// Dialog 163 "串口发送方式": the four switches of the instrument's serial sending. Each check box
// opens on its cached flag (any non-zero value is checked); OK hands over the four
// states (0xA034). GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CSerialSendModeDlg : public monitor::SettingDialog<CSerialSendModeDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 163;
    using Given = monitor::CacheGiven;
    static constexpr int kAnswerId = 1146;
    static constexpr int kSendAtStartId = 1147;
    static constexpr int kBroadcastId = 1204;
    static constexpr int kRunStateId = 1205;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CSerialSendModeDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::SerialSendMode settingValues() const;

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    int answer_ = 0;
    int sendAtStart_ = 0;
    int broadcast_ = 0;
    int runState_ = 0;
};
