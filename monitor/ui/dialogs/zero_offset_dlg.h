// Dialog 159 "零点修正值": sensor 0's zero offsets in counts for its three components. Opens on
// the current means the opener gives (the newest drawn block of each component's channel); the
// labels show the first three channel names of channel.cfg. The offsets are signed counts, so a
// minus sign can be typed. OK hands over the values of 0xA006. GUI thread only.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CZeroOffsetDlg : public monitor::SettingDialog<CZeroOffsetDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 159;
    using Given = monitor::ZeroOffsetGiven;
    // Edits and labels of components 1, 2, 3.
    static constexpr int kOffsetIds[3] = {1102, 1103, 1104};
    static constexpr int kLabelIds[3] = {1201, 1202, 1203};

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CZeroOffsetDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::ZeroOffset settingValues() const;

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    std::filesystem::path appFolder_;
    std::array<std::int32_t, 3 * monitor::kSensorRecordCount> means_{};
    std::array<std::int32_t, 3> offsets_{};
    std::array<std::string, 3> labels_;
    std::int32_t sensorNumber_ = 0;
};
