// Dialog 140 "设置量程": sensor 0's input range. Opens with the radio of the cached range code
// checked (none for a code outside 0..3, which is then sent back as it is unless a radio is
// chosen); OK hands over the values of 0xA005. A code that does not fit the u16 field is refused with the
// range message. GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CInputRangeDlg : public monitor::SettingDialog<CInputRangeDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 140;
    using Given = monitor::CacheGiven;
    // Radios of the range codes 0, 1, 2, 3 ("10伏", "20伏", "5伏", "2.5伏").
    static constexpr int kRangeIds[4] = {1055, 1056, 1057, 1210};

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CInputRangeDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::InputRange settingValues() const;

    std::int32_t rangeCode() const { return rangeCode_; }

  protected:
    bool onInitDialog() override;
    bool checkValues() override;

  private:
    void OnRange(int code);

    std::int32_t rangeCode_ = 0;
    std::int32_t sensorNumber_ = 0;
};
