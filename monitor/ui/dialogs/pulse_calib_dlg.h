// Dialog 142 "设置脉冲标定": the timed pulse calibration of the first sensor (schedule, amplitude
// type, amplitude in counts or microamperes, width in seconds), handed over for frame 0xA020.
// The amplitude must fit its i16 and the width its u16 tenths (0 to 6553.5 s): another value is
// refused with the range message instead of being cut to the field. GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/calib_schedule_dlg.h"

class CPulseCalibDlg : public monitor::SettingDialog<CPulseCalibDlg, CCalibScheduleDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 142;
    using Given = monitor::CacheGiven;
    static constexpr int kEnabledId = 1062;
    static constexpr int kModeId = 1128;
    static constexpr int kMonthId = 1130;
    static constexpr int kDayId = 1131;
    static constexpr int kHourId = 1133;
    static constexpr int kMinuteId = 1134;
    static constexpr int kDayLabelId = 1129;
    static constexpr int kAmplitudeTypeId = 1242;
    static constexpr int kUnitLabelId = 1101;
    static constexpr int kAmplitudeId = 1066;
    static constexpr int kWidthId = 1067;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CPulseCalibDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::PulseCalibration settingValues() const;

    void OnAmplitudeTypeChanged();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    int unitIndex_ = 0;
    std::int32_t amplitude_ = 0;
    float width_ = 0;
    std::uint16_t widthTenths_ = 0;
};
