// Dialog 149 "网络设置": the instrument's IP address, subnet mask and gateway. The controls open
// on the three cached dotted texts (communication_rules.h); OK refuses silently while the IP
// address is blank, reads a blank mask or gateway as 0.0.0.0, and hands over the three
// addresses (0xA073 carries them as dotted texts). GUI thread only.
#pragma once

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CNetworkAddressDlg : public monitor::SettingDialog<CNetworkAddressDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 149;
    using Given = monitor::NetworkAddressGiven;
    static constexpr int kIpAddressId = 1044;
    static constexpr int kSubnetMaskId = 1045;
    static constexpr int kGatewayId = 1046;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CNetworkAddressDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::NetworkAddress settingValues() const;

  protected:
    bool onInitDialog() override;
    bool checkValues() override;

  private:
    std::array<std::string, 3> texts_;  // IP address, subnet mask, gateway
};
