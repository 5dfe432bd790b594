// Dialog 138 "采样率控制": switches one of sensor 0's output rates (50, 100, 200 or 500 samples per
// second with a filter phase) on or off. Opens with no rate chosen and linear phase. For the
// current system rate and phase it shows "当前系统采样率" and disables "启动" and OK (the system
// rate cannot be switched here); for another pair "启动" shows the cached state of that pair.
// OK without a rate chosen does nothing; otherwise it hands over the values of 0xA003 (system rate 0).
// GUI thread only.
#pragma once

#include <string>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CSampleRateCtrlDlg : public monitor::SettingDialog<CSampleRateCtrlDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 138;
    using Given = monitor::CacheGiven;
    static constexpr int kRateListId = 1071;
    static constexpr int kLinearId = 1038;
    static constexpr int kMinimumId = 1039;
    static constexpr int kEnabledId = 1215;
    static constexpr int kNoteId = 1229;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CSampleRateCtrlDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::SampleRateControl settingValues() const;

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    void OnRateChange();
    void OnPhase(std::int32_t phase);
    void UpdateRateState();

    int rateSelection_ = -1;
    int enabled_ = 0;
    std::string note_;
    std::int32_t phase_ = 1;
    std::int32_t sensorNumber_ = 0;
};
