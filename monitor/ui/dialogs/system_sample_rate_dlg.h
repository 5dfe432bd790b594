// Dialog 173 "设置系统采样率": sensor 0's system rate (50, 100 or 200 samples per second) and its
// filter phase. Opens on the cached system rate and phase; the phase radio shown checked is the
// phase sent (a cached phase other than 1 shows and sends minimum phase). OK without a rate
// chosen does nothing; otherwise it hands over the values of 0xA003 (enabled 1, system rate 1).
// GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CSystemSampleRateDlg : public monitor::SettingDialog<CSystemSampleRateDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 173;
    using Given = monitor::CacheGiven;
    static constexpr int kRateListId = 1071;
    static constexpr int kLinearId = 1038;
    static constexpr int kMinimumId = 1039;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CSystemSampleRateDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::SystemSampleRate settingValues() const;

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    void LoadRate();

    int rateSelection_ = -1;
    std::int32_t phase_ = 0;
    std::int32_t sensorNumber_ = 0;
};
