// Dialog 189 "烈度计算方法": the method of the intensity computation and the peak it uses. Opens
// on the method and peak kind the opener gives (no radio checked for a method other than 0 or
// 1, which is then sent back as it is unless a radio is chosen); "袁氏方法" disables the peak
// list, "烈度规范" enables it. OK hands over the values of 0xA043: the list's selection (-1 for none); the
// seven method parameters go out zero. GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CIntensityMethodDlg : public monitor::SettingDialog<CIntensityMethodDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 189;
    using Given = monitor::IntensityMethodGiven;
    static constexpr int kEmpiricalId = 1325;  // method 0
    static constexpr int kStandardId = 1326;   // method 1
    static constexpr int kPeakListId = 1336;
    static constexpr int kPeakStrings[3] = {502, 503, 504};

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CIntensityMethodDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::IntensityMethod settingValues() const;

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    void OnMethod(std::int32_t method);

    std::int32_t method_ = 0;
    int peakKind_ = -1;
};
