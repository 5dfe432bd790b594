/*
 * Offers the zones read from a file and returns the chosen entry whole. The list is filled in the
 * order of zones_, so selected_ serves as index into both; sorting or skipping entries in only one
 * of them would hand over the wrong zone.
 */
#include "monitor/ui/dialogs/time_zone_dlg.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "时区：", {7, 7, 32, 11}},
    {CTimeZoneDlg::kZoneListId, ControlKind::DropList, "", {40, 7, 181, 64}},
    {ui::IDOK, ControlKind::PushButton, "确定", {58, 35, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {119, 35, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CTimeZoneDlg::kDialogId, "时区", 228, 56, kControls};

}  // namespace

const ui::DialogTemplate& CTimeZoneDlg::dialogTemplateData() {
    return kTemplate;
}

CTimeZoneDlg::CTimeZoneDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, nullptr, parent), appFolder_(given.appFolder), currentOffset_(given.offset) {}

bool CTimeZoneDlg::onInitDialog() {
    zones_ = monitor::readTimeZoneList(appFolder_);
    for (const monitor::TimeZoneEntry& zone : zones_) addString(kZoneListId, zone.shown);
    // Needs zones_ loaded, and must precede the base call, whose exchange selects this entry.
    selected_ = monitor::zoneWithOffset(zones_, currentOffset_);
    return ui::Dialog::onInitDialog();
}

void CTimeZoneDlg::doDataExchange(ui::DataExchange& dx) {
    dx.listIndex(kZoneListId, selected_);
}

bool CTimeZoneDlg::checkValues() {
    // With three zones, 0 to 2 pass; with an empty list nothing does.
    return selected_ >= 0 && selected_ < static_cast<int>(zones_.size());
}

monitor::setting::TimeZone CTimeZoneDlg::settingValues() const {
    // Repeats the range test because a caller may ask before OK has checked the selection; it then
    // gets a default value.
    if (selected_ < 0 || selected_ >= static_cast<int>(zones_.size())) return {};
    return {zones_[static_cast<std::size_t>(selected_)]};
}
