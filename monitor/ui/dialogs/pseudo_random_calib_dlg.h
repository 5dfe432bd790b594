// Dialog 144 "设置伪随加码标定": the timed pseudo-random code calibration of the first sensor
// (schedule, amplitude type, amplitude 1 to 32768, code width in milliseconds, signal code
// "bin10" … "bin11r", repeat count 1 to 32768), handed over for frame 0xA022. The code width must
// fit its u16 (0 to 65535 ms) and a signal code must be chosen: the frame never carries a code
// outside 2..5. GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/calib_schedule_dlg.h"

class CPseudoRandomCalibDlg : public monitor::SettingDialog<CPseudoRandomCalibDlg, CCalibScheduleDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 144;
    using Given = monitor::CacheGiven;
    static constexpr int kEnabledId = 1062;
    static constexpr int kModeId = 1131;
    static constexpr int kMonthId = 1132;
    static constexpr int kDayId = 1133;
    static constexpr int kHourId = 1134;
    static constexpr int kMinuteId = 1135;
    static constexpr int kDayLabelId = 1129;
    static constexpr int kAmplitudeTypeId = 1242;
    static constexpr int kUnitLabelId = 1101;
    static constexpr int kAmplitudeId = 1066;
    static constexpr int kCodeWidthId = 1067;
    static constexpr int kSignalCodeId = 1068;
    static constexpr int kRepeatId = 1069;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CPseudoRandomCalibDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::PseudoRandomCalibration settingValues() const;

    void OnAmplitudeTypeChanged();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    monitor::PseudoRandomValues values_;
};
