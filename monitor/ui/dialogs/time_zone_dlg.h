// Dialog 164 "时区": the instrument's time zone, chosen from the zone list file "cfg/zone.txt"
// (time_zone_list.h). Opened with the first zone whose offset is the cached one selected (none
// when no zone has it); OK does nothing while no zone is selected, and hands over the zone
// (0xA075 carries its name and negated offset). A missing file gives an empty list. GUI thread only.
#pragma once

#include <vector>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/core/settings/time_zone_list.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CTimeZoneDlg : public monitor::SettingDialog<CTimeZoneDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 164;
    using Given = monitor::TimeZoneGiven;
    static constexpr int kZoneListId = 1200;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CTimeZoneDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::TimeZone settingValues() const;

    const std::vector<monitor::TimeZoneEntry>& zones() const { return zones_; }

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    bool checkValues() override;

  private:
    std::filesystem::path appFolder_;
    std::int16_t currentOffset_;
    std::vector<monitor::TimeZoneEntry> zones_;
    int selected_ = -1;
};
