// Dialog 175 "设置实时网络数据服务": a network data service's control port, first data port,
// time-out and maximum connections, each range-checked (forwarding_rules.h). The opener gives the
// service kind (1 real-time, 2 fast), the cached values and the caption's string number, which
// the dialog shows as its caption (the template's when the number names no string). OK hands over
// the values of 0xA030, 0xA031 or 0xA035 for kinds 1, 2, 3 and is refused for any other kind.
// GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CNetDataServiceDlg : public monitor::SettingDialog<CNetDataServiceDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 175;
    using Given = monitor::DataServiceGiven;
    static constexpr int kMaxConnectionsId = 1225;
    static constexpr int kControlPortId = 1015;
    static constexpr int kTimeoutId = 1140;
    static constexpr int kFirstDataPortId = 1226;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CNetDataServiceDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::NetDataService settingValues() const;

  protected:
    void doDataExchange(ui::DataExchange& dx) override;

  private:
    int kind_ = 0;
    std::uint32_t maxConnections_ = 4;
    std::uint32_t controlPort_ = 5000;
    std::uint32_t timeout_ = 30;
    std::uint32_t firstDataPort_ = 8000;
};
