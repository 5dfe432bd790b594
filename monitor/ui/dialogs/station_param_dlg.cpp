/*
 * Edits a station's identity and position, keeping each coordinate in two forms: the float in
 * values_ that the edits show, and the integer units that are sent. The constructor copies the
 * cached values, the base initialisation shows them, and onInitDialog then remembers the
 * coordinate texts. A saving exchange compares against those texts to choose between the reported
 * units and a fresh conversion. The GPS button starts a polling timer, whose handler overwrites
 * the coordinates once the shared document fields say the answer is ready.
 */
#include "monitor/ui/dialogs/station_param_dlg.h"

#include <cstdio>

#include "platform/text/number_format.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "台网标识：", {7, 7, 43, 13}},
    {CStationParamDlg::kNetworkCodeId, ControlKind::Edit, "", {52, 7, 55, 13}},
    {ui::kStaticId, ControlKind::Static, "台站编号:", {123, 7, 44, 11}},
    {CStationParamDlg::kNumberId, ControlKind::Edit, "", {170, 7, 55, 13}, ui::kNumber},
    {ui::kStaticId, ControlKind::Static, "台站名称:", {7, 24, 43, 12}},
    {CStationParamDlg::kNameId, ControlKind::Edit, "", {52, 24, 55, 13}},
    {ui::kStaticId, ControlKind::Static, "台名缩写：", {123, 24, 45, 13}},
    {CStationParamDlg::kAbbreviationId, ControlKind::Edit, "", {170, 24, 55, 13}},
    {ui::kStaticId, ControlKind::GroupBox, "台站坐标", {7, 38, 229, 54}},
    {ui::kStaticId, ControlKind::Static, "经度(度)：", {22, 52, 44, 11}},
    {CStationParamDlg::kLongitudeId, ControlKind::Edit, "", {67, 51, 41, 13}},
    {ui::kStaticId, ControlKind::Static, "纬度(度)：", {124, 51, 45, 12}},
    {CStationParamDlg::kLatitudeId, ControlKind::Edit, "", {169, 51, 41, 13}},
    {ui::kStaticId, ControlKind::Static, "高程(米)：", {22, 68, 42, 13}},
    {CStationParamDlg::kElevationId, ControlKind::Edit, "", {67, 68, 41, 13}},
    {CStationParamDlg::kGpsId, ControlKind::PushButton, "GPS", {167, 71, 46, 14}},
    {ui::IDOK, ControlKind::PushButton, "确定", {64, 100, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {122, 100, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{CStationParamDlg::kDialogId, "设置台站参数", 243, 121, kControls};

std::string coordinateText(float value) {
    return text::formatShortestFloat(value);
}

std::string boundText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

}  // namespace

const ui::DialogTemplate& CStationParamDlg::dialogTemplateData() {
    return kTemplate;
}

// Without a cache values_ keeps its defaults. fields_ is a borrowed pointer that onTimer reads
// later, so its target must stay valid while the timer can run.
CStationParamDlg::CStationParamDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent),
      requestGps_(given.requestGpsPosition),
      fields_(given.fields) {
    if (given.cache != nullptr) values_ = monitor::stationValuesFrom(*given.cache);
    onCommand(kGpsId, [this] { OnGpsButton(); });
}

// The base call must come first: it fills the edits, and the texts are read back from them. Their
// order here, latitude, longitude, elevation, is the slot order coordinate() uses.
bool CStationParamDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    loadedTexts_ = {itemText(kLatitudeId), itemText(kLongitudeId), itemText(kElevationId)};
    return true;
}

// Runs in both directions. The results of coordinate() are not used here, since a failure is
// recorded in dx itself.
void CStationParamDlg::doDataExchange(ui::DataExchange& dx) {
    dx.text(kAbbreviationId, values_.abbreviation);
    dx.maxChars(values_.abbreviation, monitor::kMaxStationAbbreviationBytes);
    dx.text(kNumberId, values_.number);
    dx.uintRange(values_.number, 0, monitor::kMaxStationNumber);
    coordinate(dx, kLatitudeId, monitor::Coordinate::Latitude, values_.latitude, latitudeUnits_);
    coordinate(dx, kElevationId, monitor::Coordinate::Elevation, values_.elevation, elevationCm_);
    coordinate(dx, kLongitudeId, monitor::Coordinate::Longitude, values_.longitude, longitudeUnits_);
    dx.text(kNetworkCodeId, values_.networkCode);
    dx.maxChars(values_.networkCode, monitor::kMaxNetworkCodeBytes);
    dx.text(kNameId, values_.name);
    dx.maxChars(values_.name, monitor::kMaxStationNameBytes);
}

bool CStationParamDlg::coordinate(ui::DataExchange& dx, int id, monitor::Coordinate which, float& value,
                                  std::int32_t& units) {
    if (!dx.saving()) {
        // Every digit the float holds: six significant digits would put a longitude of
        // 116.4074 at 116.407, 40 m away, for a user who retypes what is shown.
        setItemText(id, coordinateText(value));
        return true;
    }
    dx.text(id, value);
    if (dx.failed()) return false;
    // Index into loadedTexts_; it must follow the order in which onInitDialog stores the texts.
    const std::size_t slot = which == monitor::Coordinate::Latitude    ? 0
                             : which == monitor::Coordinate::Longitude ? 1
                                                                       : 2;
    // An edit the user left as it opened sends what the instrument reported, not the rounded
    // degrees it shows.
    if (itemText(id) == loadedTexts_[slot] && cache() != nullptr) {
        // A float near 116 moves in steps of about 0.0000076 degrees, so converting it back could
        // miss the reported integer. When the cache has no reported value, control falls through
        // to the conversion below.
        if (const std::optional<std::int32_t> reported = monitor::reportedUnits(*cache(), which)) {
            units = *reported;
            return true;
        }
    }
    // An empty result means the value lies outside the range for this coordinate; units then keeps
    // its former value and the bounds go into the message.
    if (const std::optional<std::int32_t> converted = monitor::coordinateUnits(which, value)) {
        units = *converted;
        return true;
    }
    const monitor::CoordinateBounds bounds = monitor::coordinateBounds(which);
    dx.failWith(ui::kMsgIntRange, boundText(bounds.low), boundText(bounds.high));
    return false;
}

// The units are filled by a saving exchange and are 0 until then, so call this only after OK has
// passed its checks.
monitor::setting::Station CStationParamDlg::settingValues() const {
    return {values_, latitudeUnits_, longitudeUnits_, elevationCm_};
}

// Only starts the request and the polling; the edits change later, in onTimer.
void CStationParamDlg::OnGpsButton() {
    if (requestGps_) requestGps_();
    setTimer(kGpsTimer, kGpsTimerMs);
}

void CStationParamDlg::onTimer(int id) {
    if (id != kGpsTimer) {
        ui::Dialog::onTimer(id);
        return;
    }
    // Returning here leaves the timer running, so the next tick looks again: an answer that
    // arrives 350 ms after the click is picked up at about 400 ms.
    if (fields_ == nullptr || !fields_->gpsReady) return;
    stopTimer(kGpsTimer);
    // The new texts normally differ from loadedTexts_, so OK converts these floats instead of
    // sending the units reported earlier.
    values_.latitude = fields_->gpsRequestLatitude;
    values_.longitude = fields_->gpsRequestLongitude;
    values_.elevation = fields_->gpsRequestElevation;
    // Only the coordinate edits change; the others keep what the user typed.
    setItemText(kLatitudeId, coordinateText(values_.latitude));
    setItemText(kLongitudeId, coordinateText(values_.longitude));
    setItemText(kElevationId, coordinateText(values_.elevation));
}
