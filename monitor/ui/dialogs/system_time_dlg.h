// Dialog 165 "系统时间": sets the instrument's clock. Opened on the time of the newest data block
// (local date and time); "计算机时间" takes the computer's current time. OK hands over the
// local date and time as an instant (local_time.h) for 0xA074. GUI thread only.
#pragma once

#include <QDateTime>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CSystemTimeDlg : public monitor::SettingDialog<CSystemTimeDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 165;
    using Given = monitor::SystemTimeGiven;
    static constexpr int kDateId = 1063;
    static constexpr int kTimeId = 1064;
    static constexpr int kComputerTimeId = 1151;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CSystemTimeDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::SystemTime settingValues() const;

    void OnComputerTime();

  protected:
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    QDateTime date_;  // the date picker's part
    QDateTime time_;  // the time picker's part
    std::int32_t instant_ = 0;
};
