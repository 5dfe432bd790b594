// Dialog 158 "设置设备状态传输间隔": how often the instrument sends its status reports, 60 to
// 32767 seconds. Opened on the document's interval; OK hands over the values of 0xA060. GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CStatusIntervalDlg : public monitor::SettingDialog<CStatusIntervalDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 158;
    using Given = monitor::StatusIntervalGiven;
    static constexpr int kIntervalId = 1065;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CStatusIntervalDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::StatusInterval settingValues() const;

    std::uint32_t interval() const { return interval_; }

  protected:
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    std::uint32_t interval_;
};
