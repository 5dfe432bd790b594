/*
 * Carries sensor 0's accelerometer values from the cache to the controls and on to the settings.
 * onInitDialog has LoadSensor copy the cached record and derive values_ from it before
 * updateData(false) runs; doDataExchange ties the input controls to values_, and settingValues
 * returns values_ with the cached record it came from.
 */
#include "monitor/ui/dialogs/accelerometer_dlg.h"

namespace {

using ui::ControlKind;
using Dlg = CAccelerometerDlg;

// Plain captions share kStaticId; the two angle labels have ids of their own so that onInitDialog
// can hide them with their edits.
constexpr ui::ControlTemplate kControls[] = {
    {ui::kStaticId, ControlKind::Static, "序列号：", {7, 9, 60, 10}},
    {Dlg::kSerialNumberId, ControlKind::Edit, "", {70, 7, 90, 13}},
    {ui::kStaticId, ControlKind::Static, "埋深(米)：", {7, 27, 60, 10}},
    {Dlg::kDepthId, ControlKind::Edit, "", {70, 25, 90, 13}, ui::kNumber},
    {ui::kStaticId, ControlKind::Static, "场地类型：", {7, 45, 60, 10}},
    {Dlg::kSiteTypeId, ControlKind::Edit, "", {70, 43, 90, 13}},
    {ui::kStaticId, ControlKind::Static, "安装位置：", {7, 63, 60, 10}},
    {Dlg::kOrientationId, ControlKind::DropList, "", {70, 61, 90, 80}},
    {Dlg::kVerticalAngleLabelId, ControlKind::Static, "垂直向角度（度）：", {7, 81, 72, 10}},
    {Dlg::kVerticalAngleId, ControlKind::Edit, "", {80, 79, 80, 13}},
    {Dlg::kAzimuthLabelId, ControlKind::Static, "方位角（度）：", {7, 99, 72, 10}},
    {Dlg::kAzimuthId, ControlKind::Edit, "", {80, 97, 80, 13}},
    {ui::IDOK, ControlKind::PushButton, "确定", {172, 7, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {172, 25, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{Dlg::kDialogId, "加速度计参数", 230, 118, kControls};

}  // namespace

const ui::DialogTemplate& CAccelerometerDlg::dialogTemplateData() {
    return kTemplate;
}

CAccelerometerDlg::CAccelerometerDlg(const Given& given, QWidget* parent)
    : SettingDialog(kTemplate, given.cache, parent), angles_(given.angleSwitch != 0) {}

bool CAccelerometerDlg::onInitDialog() {
    sensorNumber_ = 0;
    LoadSensor();
    if (!angles_) {
        for (int id : {kVerticalAngleLabelId, kAzimuthLabelId, kVerticalAngleId, kAzimuthId})
            showItem(id, false);
    }
    return true;
}

void CAccelerometerDlg::LoadSensor() {
    if (cache() != nullptr) {
        // Without a cache or a record for this sensor, cached_ keeps its default-constructed state
        // and values_ is derived from that.
        if (const monitor::SensorParamRecord* sensor = cache()->sensor(sensorNumber_)) cached_ = *sensor;
    }
    values_ = monitor::accelerometerValuesFrom(cached_, angles_);
    // The orientation is exchanged as a list index, so the order of these texts fixes what each
    // value of values_.orientation means.
    for (const char* text : monitor::kOrientationTexts) addString(kOrientationId, text);
    setItemReadOnly(kSerialNumberId, !monitor::serialNumberWritable(cached_));
    // Comes last: values_ and the list entries must be in place before the controls are filled.
    updateData(false);
}

void CAccelerometerDlg::doDataExchange(ui::DataExchange& dx) {
    dx.text(kDepthId, values_.depthMetres);
    // The depth goes out as an i32.
    dx.uintRange(values_.depthMetres, 0, monitor::kMaxDepthMetres);
    dx.text(kSerialNumberId, values_.serialNumber);
    dx.maxChars(values_.serialNumber, monitor::accelerometer_block::kSerialNumberWidth);
    dx.text(kSiteTypeId, values_.siteType);
    dx.maxChars(values_.siteType, monitor::accelerometer_block::kSiteTypeWidth);
    dx.listIndex(kOrientationId, values_.orientation);
    // Both angles are exchanged even when their controls are hidden; settingValues passes angles_
    // along with them.
    dx.text(kVerticalAngleId, values_.verticalAngle);
    dx.text(kAzimuthId, values_.azimuth);
}

monitor::setting::Accelerometer CAccelerometerDlg::settingValues() const {
    return {cached_, values_, sensorNumber_, angles_};
}
