/*
 * Turns the values taken by a parameter dialog into frames ready to send. The frames() overload
 * for the held type fills a payload structure and passes it on with its frame code, in some cases
 * after a check of the values. Refused values give an empty list without a fault, while a frame
 * that does not match the code table gives a fault text, so a caller can tell a choice not yet
 * made from a programming error. The same checks answer refused(), which keeps the two in
 * agreement.
 */
#include "monitor/core/settings/setting_frames.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "monitor/core/settings/sample_rate_rules.h"
#include "protocol/frame_codes.h"

namespace monitor::setting {

namespace {

// Appends `more` behind `first`; a fault in either leaves no frames.
Frames followedBy(Frames first, Frames more) {
    // An empty first part means refused values; it is returned as it is, so the second frame never
    // goes out without the first.
    if (!first.fault.empty() || first.empty()) return first;
    // Returning the faulty part drops the good first frame too, so a pair is not sent by half.
    if (!more.fault.empty()) return more;
    for (SettingFrame& f : more.frames) first.frames.push_back(std::move(f));
    return first;
}

// The checks of the values: true refuses them. Values without a check of their own are never
// refused.
template <typename T>
bool refusedValues(const T&) {
    // Overload resolution prefers a non-template function for the exact type, so a type gains a
    // check by adding an overload. Within this unnamed namespace it must stand above refused(), or
    // this template is chosen without a warning.
    return false;
}

bool refusedValues(const BaudRate& values) {
    // The list has no entry for "none": nothing is sent until a rate is chosen.
    return values.index < 0 || values.index >= static_cast<int>(kBaudRates.size());
}

// A kind is accepted when serviceSettingCode has a frame code for it.
bool refusedValues(const NetDataService& values) {
    return !serviceSettingCode(values.kind);
}

bool refusedValues(const Accelerometer& values) {
    // Without a serial number the instrument's record cannot be set.
    return values.values.serialNumber.empty();
}

bool refusedValues(const InputRange& values) {
    // A cached code kept as it is must still fit the u16 field.
    return values.rangeCode < 0 || values.rangeCode > 0xFFFF;
}

bool refusedValues(const ControlSignal& values) {
    // Without a sensor there is nothing to set.
    return values.sensor < 0;
}

bool refusedValues(const SystemSampleRate& values) {
    // No rate code exists for "no rate": nothing is sent until one is chosen.
    return systemRateCode(values.rateSelection) == 0;
}

bool refusedValues(const SampleRateControl& values) {
    return controlRateCode(values.rateSelection) == 0;
}

// The entry is built just to see whether it can be; frames() builds it again for the payload.
bool refusedValues(const TriggerAction& values) {
    return !triggerActionEntry(values.values, values.action, values.number);
}

// Name, abbreviation and network code must each hold text. The station number and the coordinates
// play no part in the refusal.
bool refusedValues(const Station& values) {
    const StationValues& v = values.values;
    return v.name.empty() || v.abbreviation.empty() || v.networkCode.empty();
}

}  // namespace

// Lets a caller ask beforehand without building anything. Each type with a check above also runs
// it in its own frames(), so true here means an empty list there.
bool refused(const Values& values) {
    return std::visit([](const auto& v) { return refusedValues(v); }, values);
}

// Each type in Values needs its own frames() overload. Without one, the value would convert back
// to Values and this function would call itself without end.
Frames frames(const Values& values) {
    return std::visit([](const auto& v) { return frames(v); }, values);
}

// Yields either one frame or a fault text, never both: the frame is added only after the code and
// the payload size have passed.
Frames checkedFrame(const InstrumentFrame& frame) {
    const FrameCodeInfo* info = findFrameCode(frame.code());
    const std::size_t payload = frame.payload().size();
    Frames out;
    // The null test must come first, since the class and, further down, the length are read
    // through info.
    if (info == nullptr || info->codeClass != CodeClass::Setting) {
        out.fault = "frame " + std::to_string(frame.code()) + " is no setting of the code table";
        return out;
    }
    if (!settingPayloadFits(frame.code(), payload)) {
        // The table's length includes the CRC, so the payload is what remains after taking it off.
        // A length shorter than the CRC counts as 0, because a negative difference would show as a
        // huge unsigned number.
        const std::size_t declared = info->length < kFrameCrcSize ? 0 : info->length - kFrameCrcSize;
        out.fault = "frame " + std::to_string(frame.code()) + " has a payload of " + std::to_string(payload) +
                    " bytes, L " + std::to_string(info->length) + " declares " + std::to_string(declared);
        return out;
    }
    out.frames.push_back({frame.code(), frame.bytes()});
    return out;
}

// ---- Communication ----

Frames frames(const DataManage& values) {
    StorageMaintenanceReply value;
    value.policy = maintenancePolicy(values);
    return layoutFrame(value, 0xA072);
}

Frames frames(const SerialSendMode& values) {
    return layoutFrame(serialSendMode(values.answer, values.sendAtStart, values.broadcast, values.runState),
                       0xA034);
}

Frames frames(const StatusInterval& values) {
    StatusIntervalReply value;
    // Narrows to the 16-bit field; SettingCommands::afterSent repeats the cast so that the cached
    // interval matches the frame.
    value.seconds = static_cast<std::uint16_t>(values.seconds);
    return layoutFrame(value, 0xA060);
}

Frames frames(const BaudRate& values) {
    // This check is what keeps the subscript into kBaudRates within the list.
    if (refusedValues(values)) return {};
    BaudRateReply value;
    value.baud = kBaudRates[static_cast<std::size_t>(values.index)];
    return layoutFrame(value, 0xA033);
}

Frames frames(const NetworkAddress& values) {
    return layoutFrame(networkAddress(values.ip, values.mask, values.gateway), 0xA073);
}

// ---- Data forwarding and services ----

Frames frames(const ActiveSend& values) {
    ActiveSendReply value;
    value.servers = values.servers;
    return layoutFrame(value, 0xA032);
}

Frames frames(const MerixSend& values) {
    // The server entries are written straight into the payload instead of going through a
    // structure and layoutFrame, so the size check is called here directly.
    InstrumentFrame frame(0xA037);
    writeMerixSetting(values.servers, frame.payload());
    return checkedFrame(frame);
}

Frames frames(const NetDataService& values) {
    if (refusedValues(values)) return {};
    // Dereferencing the code below relies on the check above, which asked the same function about
    // the same kind.
    const std::optional<std::uint16_t> code = serviceSettingCode(values.kind);
    return layoutFrame(
        serviceSetting(values.controlPort, values.firstDataPort, values.timeout, values.maxConnections),
        *code);
}

Frames frames(const TimeServer& values) {
    return layoutFrame(timeServerSetting(values.names), 0xA07C);
}

Frames frames(const SmsAlarm& values) {
    return layoutFrame(alarmNumberSetting(values.kind, values.numbers), 0xA07D);
}

// ---- Sensor response, accelerometer, range, zero offset, intensity method ----

Frames frames(const Response& values) {
    return layoutFrame(responseSetting(values.response), 0xA002);
}

Frames frames(const Accelerometer& values) {
    if (refusedValues(values)) return {};
    Frames out = layoutFrame(accelerometerSetting(values.cached, values.values, values.sensor), 0xA001);
    // Without the angle switch 0xA001 goes alone. With it the list holds 0xA001 and then 0xA007,
    // and the sender stops at the first failure, so the angles follow only a record that went out.
    if (!values.angles) return out;
    return followedBy(std::move(out),
                      layoutFrame(accelerometerAnglesSetting(values.values, values.sensor), 0xA007));
}

Frames frames(const InputRange& values) {
    // After this check the range code lies in 0..65535 and the cast below keeps it unchanged.
    if (refusedValues(values)) return {};
    InputRangeSetting value;
    value.sensor = static_cast<std::uint16_t>(values.sensor);
    value.rangeCode = static_cast<std::uint16_t>(values.rangeCode);
    return layoutFrame(value, 0xA005);
}

Frames frames(const ZeroOffset& values) {
    ZeroCorrectionReply value;
    // The head carries the sensor here. The zero adjust action sends the same structure and code
    // but leaves the head at its default.
    value.head = values.sensor;
    value.corrections = values.offsets;
    return layoutFrame(value, 0xA006);
}

Frames frames(const IntensityMethod& values) {
    IntensityMethodReply value;
    value.method = values.method;
    value.peakKind = values.peakKind;
    return layoutFrame(value, 0xA043);
}

// ---- Control signals, sample rates ----

Frames frames(const ControlSignal& values) {
    if (refusedValues(values)) return {};
    SignalWords words{};
    // The position of a group is its SignalAction value, so the order of the groups must follow
    // the enumeration, and words needs at least as many places as there are groups.
    for (std::size_t k = 0; k < values.groups.size(); ++k)
        words[k] = packControlWord(static_cast<SignalAction>(k), values.groups[k]);
    ControlSignalReply value;
    value.sensor = static_cast<std::int16_t>(values.sensor);
    // The mode is derived from the sensor model and is not a choice of its own in the values.
    value.mode = static_cast<std::int16_t>(controlKindOfModel(values.model));
    value.unlockWord = words[static_cast<std::size_t>(SignalAction::Unlock)];
    value.lockWord = words[static_cast<std::size_t>(SignalAction::Lock)];
    value.zeroWord = words[static_cast<std::size_t>(SignalAction::Zero)];
    value.calibrationWord = words[static_cast<std::size_t>(SignalAction::Calibrate)];
    value.stopCalibrationWord = words[static_cast<std::size_t>(SignalAction::StopCalibrating)];
    return layoutFrame(value, 0xA054);
}

Frames frames(const SystemSampleRate& values) {
    if (refusedValues(values)) return {};
    // This and the control setting below share code 0xA003; the last two arguments tell them
    // apart. Here they are fixed at 1 and true.
    return layoutFrame(rateSetting(values.phase, systemRateCode(values.rateSelection), 1, true), 0xA003);
}

Frames frames(const SampleRateControl& values) {
    if (refusedValues(values)) return {};
    // The enable value is reduced to 0 or 1, so an enabled value of 5 is sent as 1.
    return layoutFrame(
        rateSetting(values.phase, controlRateCode(values.rateSelection), values.enabled != 0 ? 1 : 0, false),
        0xA003);
}

// ---- Calibration ----

Frames frames(const PulseCalibration& values) {
    return layoutFrame(
        pulseCalibrationSetting(values.head, values.unitIndex, values.amplitude, values.widthTenths), 0xA020);
}

Frames frames(const SineCalibration& values) {
    return layoutFrame(sineCalibrationSetting(values.head, values.unitIndex, values.points), 0xA021);
}

Frames frames(const PseudoRandomCalibration& values) {
    return layoutFrame(pseudoRandomSetting(values.head, values.values), 0xA022);
}

Frames frames(const StrongCalibration& values) {
    StrongCalibrationReply value;
    value.head = values.head;
    return layoutFrame(value, 0xA023);
}

Frames frames(const CalibrationWait& values) {
    return layoutFrame(calibrationWaitSetting(values.seconds), 0xA029);
}

// ---- Triggers and events ----

Frames frames(const TriggerAction& values) {
    if (refusedValues(values)) return {};
    // The same call with the same arguments succeeded in the check, which is why the entry can be
    // dereferenced without another test.
    const std::optional<TriggerEntry> entry = triggerActionEntry(values.values, values.action, values.number);
    TriggerActionSetting value;
    value.sensor = values.sensor;
    value.entry = *entry;
    return layoutFrame(value, 0xA040);
}

Frames frames(const EventDecision& values) {
    return layoutFrame(eventDecisionSetting(values), 0xA041);
}

Frames frames(const EventRecord& values) {
    // SettingCommands::afterSent uses this same conversion for the document's fields, so a change
    // to it reaches both the frame and those fields.
    return layoutFrame(eventRecordSetting(values), 0xA07E);
}

Frames frames(const TimedTrigger& values) {
    TimedTriggersReply value = timedTriggerSetting(values.triggers);
    // The conversion sees the triggers alone, so the sensor has to be filled in afterwards.
    value.sensor = values.sensor;
    return layoutFrame(value, 0xA042);
}

// ---- Station, time, time zone ----

Frames frames(const Station& values) {
    // The check covers the three texts; the coordinates are passed on in the integer units the
    // values already hold.
    if (refusedValues(values)) return {};
    const StationValues& v = values.values;
    return layoutFrame(stationSetting(v.number, v.name, v.abbreviation, v.networkCode, values.latitudeUnits,
                                      values.longitudeUnits, values.elevationCm),
                       0xA000);
}

Frames frames(const SystemTime& values) {
    SystemTimeSetting value;
    value.time = values.time;
    return layoutFrame(value, 0xA074);
}

Frames frames(const TimeZone& values) {
    return layoutFrame(timeZoneSetting(values.zone), 0xA075);
}

}  // namespace monitor::setting
