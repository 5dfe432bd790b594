// Dialog 141 "设置串口通信参数": the serial baud rate, chosen from 9600 to 115200. Opened on the
// position of the cached rate (none when it is not in the list) and the samples per second all
// sensors send. OK refuses silently while no rate is chosen; a rate that may be too slow for the
// load asks string 316 (No keeps the dialog open). OK hands over the values of 0xA033. GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CBaudRateDlg : public monitor::SettingDialog<CBaudRateDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 141;
    using Given = monitor::BaudRateGiven;
    static constexpr int kRateListId = 1059;
    static constexpr int kSlowRateQuestion = 316;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CBaudRateDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::BaudRate settingValues() const;

    int selectedIndex() const { return index_; }

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    int index_;
    std::int32_t loadTotal_;
};
