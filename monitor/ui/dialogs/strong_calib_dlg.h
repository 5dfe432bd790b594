// Dialog 145 "设置强震标定": the timed strong-motion calibration of the first sensor (the schedule
// only), handed over for frame 0xA023. GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/calib_schedule_dlg.h"

class CStrongCalibDlg : public monitor::SettingDialog<CStrongCalibDlg, CCalibScheduleDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 145;
    using Given = monitor::CacheGiven;
    static constexpr int kEnabledId = 1062;
    static constexpr int kModeId = 1131;
    static constexpr int kMonthId = 1132;
    static constexpr int kDayId = 1133;
    static constexpr int kHourId = 1142;
    static constexpr int kMinuteId = 1135;
    static constexpr int kDayLabelId = 1129;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CStrongCalibDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::StrongCalibration settingValues() const;

  protected:
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;
};
