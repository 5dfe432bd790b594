// What each parameter dialog hands the settings on OK: one value struct per dialog, holding the
// values its controls gave (after the dialog's own exchange and checks) and what it kept from its
// opening that the frame carries back unchanged, and `Values`, the one type over them that crosses
// from the windows to the settings. `setting::refused` (setting_frames.h) tells a dialog whether
// its values are refused; the setting commands build the frames (`setting::frames`), send them and
// update the document's copies from the values. The dialogs never build bytes.
//
// Plain values, no Qt; safe to copy to any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/settings/accelerometer_rules.h"
#include "monitor/core/settings/calibration_rules.h"
#include "monitor/core/settings/communication_rules.h"
#include "monitor/core/settings/control_signal.h"
#include "monitor/core/settings/event_rules.h"
#include "monitor/core/settings/forwarding_rules.h"
#include "monitor/core/settings/sensor_response.h"
#include "monitor/core/settings/station_rules.h"
#include "monitor/core/settings/time_zone_list.h"
#include "monitor/core/settings/trigger_rules.h"
#include "protocol/reply_payloads.h"

namespace monitor::setting {

// ---- Communication (dialogs 169, 163, 158, 141, 149) ----

// 169 "数据管理": the maintenance mode and days (0xA072).
using DataManage = MaintenanceChoice;

// 163 "串口发送方式": the four check boxes as check states (0xA034).
struct SerialSendMode {
    int answer = 0;
    int sendAtStart = 0;
    int broadcast = 0;
    int runState = 0;

    friend bool operator==(const SerialSendMode&, const SerialSendMode&) = default;
};

// 158 "设置设备状态传输间隔": seconds, 60..32767 (0xA060).
struct StatusInterval {
    std::uint32_t seconds = 0;

    friend bool operator==(const StatusInterval&, const StatusInterval&) = default;
};

// 141 "设置串口通信参数": the position of the chosen rate in kBaudRates; none is refused (0xA033).
struct BaudRate {
    int index = -1;

    friend bool operator==(const BaudRate&, const BaudRate&) = default;
};

// 149 "网络设置": IP address, subnet mask and gateway as the address controls hold them (0xA073).
struct NetworkAddress {
    AddressBytes ip{};
    AddressBytes mask{};
    AddressBytes gateway{};

    friend bool operator==(const NetworkAddress&, const NetworkAddress&) = default;
};

// ---- Data forwarding and services (dialogs 161, 191, 175, 185, 186) ----

// 161 "设置主动发送": the four server records, numbered 0..3 (0xA032).
struct ActiveSend {
    std::array<ActiveSendEntry, kServerEntryCount> servers{};
};

// 191 "设置MERIX发送参数": the four server records, numbered 0..3 (0xA037).
struct MerixSend {
    std::array<MerixServerEntry, kServerEntryCount> servers{};
};

// 175 "设置实时网络数据服务": the service kind (1 real-time 0xA030, 2 fast 0xA031, 3 0xA035;
// any other is refused) and its four values.
struct NetDataService {
    int kind = 0;
    std::uint32_t controlPort = 0;
    std::uint32_t firstDataPort = 0;
    std::uint32_t timeout = 0;
    std::uint32_t maxConnections = 0;

    friend bool operator==(const NetDataService&, const NetDataService&) = default;
};

// 185 "网络时间服务器": the main and two backup server names, UTF-8 (0xA07C).
struct TimeServer {
    std::array<std::string, 3> names;

    friend bool operator==(const TimeServer&, const TimeServer&) = default;
};

// 186 "短信报警": the list (0 status, 1 earthquake) and its numbers down to the first empty
// row, UTF-8 (0xA07D).
struct SmsAlarm {
    int kind = 0;
    std::vector<std::string> numbers;

    friend bool operator==(const SmsAlarm&, const SmsAlarm&) = default;
};

// ---- Sensor response, accelerometer, range, zero offset, intensity method (171, 137, 140,
// 159, 189) ----

// 171 "地震计仪器响应参数" (0xA002).
struct Response {
    SensorResponse response;

    friend bool operator==(const Response&, const Response&) = default;
};

// 137 "加速度计参数": the record as the dialog opened it (its untouched texts go back as they
// were), the edited values and, with `angles`, the angle frame 0xA007 after 0xA001. An empty
// serial number is refused.
struct Accelerometer {
    SensorParamRecord cached;
    AccelerometerValues values;
    std::int32_t sensor = 0;
    bool angles = false;
};

// 140 "设置量程": the range code of the sensor; a code the u16 field cannot hold is refused
// (0xA005).
struct InputRange {
    std::int32_t sensor = 0;
    std::int32_t rangeCode = 0;

    friend bool operator==(const InputRange&, const InputRange&) = default;
};

// 159 "零点修正值": the three corrections of the sensor (0xA006).
struct ZeroOffset {
    std::int32_t sensor = 0;
    std::array<std::int32_t, 3> offsets{};

    friend bool operator==(const ZeroOffset&, const ZeroOffset&) = default;
};

// 189 "烈度计算方法": the method (0 empirical, 1 standard) and the peak kind list index (0xA043).
struct IntensityMethod {
    std::int32_t method = 0;
    std::int32_t peakKind = -1;

    friend bool operator==(const IntensityMethod&, const IntensityMethod&) = default;
};

// ---- Control signals, sample rates (176, 173, 138) ----

// 176 "设置地震计控制信号": the sensor line, the model line and the five groups in SignalAction
// order (0xA054). No sensor is refused.
struct ControlSignal {
    int sensor = -1;
    int model = -1;
    std::array<SignalGroupValues, kSignalActionCount> groups{};
};

// 173 "设置系统采样率": the rate line and the phase; no rate is refused (0xA003).
struct SystemSampleRate {
    int rateSelection = -1;
    std::int32_t phase = 0;

    friend bool operator==(const SystemSampleRate&, const SystemSampleRate&) = default;
};

// 138 "采样率控制": the rate line, its enable box and the phase; no rate is refused (0xA003).
struct SampleRateControl {
    int rateSelection = -1;
    int enabled = 0;
    std::int32_t phase = 1;

    friend bool operator==(const SampleRateControl&, const SampleRateControl&) = default;
};

// ---- Calibration (142, 143, 144, 145, 174) ----

// 142 "设置脉冲标定参数" (0xA020).
struct PulseCalibration {
    CalibrationScheduleHead head;
    int unitIndex = 0;
    std::int16_t amplitude = 0;
    std::uint16_t widthTenths = 0;
};

// 143 "设置正弦标定参数": the points as OK read them, at most 50 are sent (0xA021).
struct SineCalibration {
    CalibrationScheduleHead head;
    int unitIndex = 0;
    std::vector<SinePoint> points;
};

// 144 "设置随机码标定参数" (0xA022).
struct PseudoRandomCalibration {
    CalibrationScheduleHead head;
    PseudoRandomValues values;
};

// 145 "设置强震标定参数": the schedule only (0xA023).
struct StrongCalibration {
    CalibrationScheduleHead head;
};

// 174 "设置启动标定前标定信号等待时间": seconds (0xA029).
struct CalibrationWait {
    std::uint32_t seconds = 0;

    friend bool operator==(const CalibrationWait&, const CalibrationWait&) = default;
};

// ---- Triggers and events (148, 162, 187, 188) ----

// 148 "自动触发": one action (add, modify, delete) on the trigger list of the sensor; `number`
// is the selected trigger's number (0 when adding). Values the action cannot carry are refused
// (0xA040).
struct TriggerAction {
    std::int32_t sensor = 0;
    std::int16_t action = 0;
    std::int16_t number = 0;
    TriggerValues values;

    friend bool operator==(const TriggerAction&, const TriggerAction&) = default;
};

// 162 "地震事件判定方法" (0xA041).
using EventDecision = EventDecisionValues;

// 187 "事件记录" (0xA07E).
using EventRecord = EventRecordValues;

// 188 "设置定时触发参数": the sensor and its three timed triggers (0xA042).
struct TimedTrigger {
    std::int32_t sensor = 0;
    std::array<TimedTriggerEntry, kTimedTriggerCount> triggers{};
};

// ---- Station, time, time zone (136, 165, 164) ----

// 136 "台站参数": the texts and number as edited and the coordinates in wire units; an empty
// name, abbreviation or network code is refused (0xA000).
struct Station {
    StationValues values;
    std::int32_t latitudeUnits = 0;
    std::int32_t longitudeUnits = 0;
    std::int32_t elevationCm = 0;
};

// 165 "系统时间": the instant to set, seconds since 1970 UTC (0xA074).
struct SystemTime {
    std::int32_t time = 0;

    friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

// 164 "系统时区": the chosen zone of zone.txt (0xA075).
struct TimeZone {
    TimeZoneEntry zone;

    friend bool operator==(const TimeZone&, const TimeZone&) = default;
};

// What one parameter dialog hands over on OK: the value struct of that dialog.
using Values =
    std::variant<DataManage, SerialSendMode, StatusInterval, BaudRate, NetworkAddress, ActiveSend, MerixSend,
                 NetDataService, TimeServer, SmsAlarm, Response, Accelerometer, InputRange, ZeroOffset,
                 IntensityMethod, ControlSignal, SystemSampleRate, SampleRateControl, PulseCalibration,
                 SineCalibration, PseudoRandomCalibration, StrongCalibration, CalibrationWait, TriggerAction,
                 EventDecision, EventRecord, TimedTrigger, Station, SystemTime, TimeZone>;

// Clears the secrets `values` hold (the MERIX verification codes) once they are no longer needed.
inline void wipeSecrets(Values& values) {
    if (MerixSend* merix = std::get_if<MerixSend>(&values)) {
        for (MerixServerEntry& entry : merix->servers) entry.verificationCode.clear();
    }
}

}  // namespace monitor::setting
