// Dialog 137 "加速度计参数": sensor 0's accelerometer installation (depth, serial number, site
// type, orientation) and, with the menu configuration's angle switch on, its azimuth and
// vertical angle. Opens on the cached accelerometer block; the serial number can be edited only
// while the cached one is "101". OK with an empty serial number does nothing; otherwise it hands over
// the values of 0xA001 and, with the angle switch on, of 0xA007 to be sent after it (accelerometer_rules.h).
// GUI thread only.
#pragma once

#include "monitor/core/settings/accelerometer_rules.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CAccelerometerDlg : public monitor::SettingDialog<CAccelerometerDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 137;
    using Given = monitor::AccelerometerGiven;
    static constexpr int kSerialNumberId = 1037;
    static constexpr int kDepthId = 1038;
    static constexpr int kSiteTypeId = 1039;
    static constexpr int kVerticalAngleLabelId = 1262;
    static constexpr int kAzimuthLabelId = 1263;
    static constexpr int kVerticalAngleId = 1264;
    static constexpr int kAzimuthId = 1265;
    static constexpr int kOrientationId = 1337;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CAccelerometerDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::Accelerometer settingValues() const;

    // Always 0: the monitor asks for no restart after this setting.
    std::int32_t restartRequest() const { return restartRequest_; }

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    void LoadSensor();

    bool angles_ = false;
    monitor::SensorParamRecord cached_;
    monitor::AccelerometerValues values_;
    std::int32_t restartRequest_ = 0;
    std::int32_t sensorNumber_ = 0;
};
