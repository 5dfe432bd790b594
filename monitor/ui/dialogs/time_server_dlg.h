// Dialog 185 "网络时间服务器": the main and two backup NTP servers. Opens on the cached names;
// each name may take the whole 20-byte field (then without a terminator). OK hands over the values of 0xA07C.
// GUI thread only.
#pragma once

#include <array>
#include <string>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CTimeServerDlg : public monitor::SettingDialog<CTimeServerDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 185;
    using Given = monitor::CacheGiven;
    static constexpr int kMainId = 1302;
    static constexpr int kBackup1Id = 1303;
    static constexpr int kBackup2Id = 1304;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CTimeServerDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::TimeServer settingValues() const;

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    std::array<std::string, 3> names_;
};
