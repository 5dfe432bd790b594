// Dialog 136 "设置台站参数": the station's identity and coordinates (station_rules.h). Opened on
// the cached values, each coordinate shown with every digit its float holds (retyping the text
// gives the same float, within half a metre of the instrument's value); button 3 "GPS" asks the
// instrument for its GPS position and a 100 ms timer fills the coordinate edits once the answer
// is in (the other edits keep what the user typed). OK stops silently while the name, the
// abbreviation or the network code is empty, refuses a coordinate outside its range with the
// range message, sends a coordinate the user did not edit as the instrument reported it, and
// hands over the values of 0xA000. GUI thread only.
#pragma once

#include <string>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/core/settings/station_rules.h"
#include "monitor/ui/dialogs/param_dialog.h"

class CStationParamDlg : public monitor::SettingDialog<CStationParamDlg> {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 136;
    using Given = monitor::StationGiven;
    static constexpr int kNetworkCodeId = 1030;
    static constexpr int kNumberId = 1031;
    static constexpr int kNameId = 1002;
    static constexpr int kAbbreviationId = 1033;
    static constexpr int kLongitudeId = 1034;
    static constexpr int kLatitudeId = 1035;
    static constexpr int kElevationId = 1036;
    static constexpr int kGpsId = 3;
    static constexpr int kGpsTimer = 1;
    static constexpr int kGpsTimerMs = 100;

    static const ui::DialogTemplate& dialogTemplateData();

    explicit CStationParamDlg(const Given& given, QWidget* parent = nullptr);

    // The values OK hands to the settings.
    monitor::setting::Station settingValues() const;

    const monitor::StationValues& values() const { return values_; }

    void OnGpsButton();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    void onTimer(int id) override;

  private:
    // Loading: shows the coordinate with every digit its float holds. Saving: reads it and
    // takes its wire value; false (the message shown) when it is no number or out of range.
    bool coordinate(ui::DataExchange& dx, int id, monitor::Coordinate which, float& value,
                    std::int32_t& units);

    monitor::StationValues values_;
    std::array<std::string, 3>
        loadedTexts_;  // the coordinate edits as opened: latitude, longitude, elevation
    std::int32_t latitudeUnits_ = 0;
    std::int32_t longitudeUnits_ = 0;
    std::int32_t elevationCm_ = 0;
    std::function<void()> requestGps_;
    const monitor::DocumentParamFields* fields_;
};
