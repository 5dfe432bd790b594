// Dialog 174 "设置标定前等待时间": the seconds the instrument waits before a calibration starts
// (40 to 600), handed over for frame 0xA029. Opened on the first sensor's cached wait. GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CCalibWaitDlg : public monitor::SettingDialog<CCalibWaitDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 174;
    using Given = monitor::CacheGiven;
    static constexpr int kWaitId = 1223;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CCalibWaitDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::CalibrationWait settingValues() const;

  protected:
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    std::uint32_t wait_ = 0;
};
