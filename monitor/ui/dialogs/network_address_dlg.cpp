/*
 * Moves three addresses between dotted texts and address controls without a data exchange of its
 * own. Opening parses the texts into the controls; on OK, checkValues looks at the controls and
 * settingValues then reads the addresses from them. The order address, mask, gateway is the same
 * in texts_, in the controls and in the values.
 */
#include "monitor/ui/dialogs/network_address_dlg.h"

#include "monitor/core/settings/communication_rules.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "IP地址：", {10, 12, 40, 10}},
    {CNetworkAddressDlg::kIpAddressId, ControlKind::IpAddress, "", {54, 10, 90, 13}},
    {ui::kStaticId, ControlKind::Static, "子网掩码：", {10, 30, 40, 10}},
    {CNetworkAddressDlg::kSubnetMaskId, ControlKind::IpAddress, "", {54, 28, 90, 13}},
    {ui::kStaticId, ControlKind::Static, "网关：", {10, 48, 40, 10}},
    {CNetworkAddressDlg::kGatewayId, ControlKind::IpAddress, "", {54, 46, 90, 13}},
    {ui::IDOK, ControlKind::PushButton, "确定", {30, 70, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {90, 70, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CNetworkAddressDlg::kDialogId, "网络设置", 160, 92, kControls};

}  // namespace

const ui::DialogTemplate& CNetworkAddressDlg::dialogTemplateData() {
    return kTemplate;
}

CNetworkAddressDlg::CNetworkAddressDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, nullptr, parent), texts_(given.addresses) {}

// The controls are set after the base class's opening step, so nothing in that step can replace
// the addresses.
bool CNetworkAddressDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    setAddress(kIpAddressId, monitor::parseDottedAddress(texts_[0]));
    setAddress(kSubnetMaskId, monitor::parseDottedAddress(texts_[1]));
    setAddress(kGatewayId, monitor::parseDottedAddress(texts_[2]));
    return true;
}

bool CNetworkAddressDlg::checkValues() {
    // Tested before texts_ is assigned, so a refused OK leaves the earlier texts as they were.
    if (isAddressBlank(kIpAddressId)) return false;
    texts_ = {monitor::formatDottedAddress(address(kIpAddressId)),
              monitor::formatDottedAddress(address(kSubnetMaskId)),
              monitor::formatDottedAddress(address(kGatewayId))};
    return true;
}

// Takes the addresses from the controls and not from texts_, so the controls must still exist when
// this is called.
monitor::setting::NetworkAddress CNetworkAddressDlg::settingValues() const {
    return {address(kIpAddressId), address(kSubnetMaskId), address(kGatewayId)};
}
