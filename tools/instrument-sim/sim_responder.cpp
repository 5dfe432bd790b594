#include "tools/instrument-sim/sim_responder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/bytes/le_reader.h"
#include "protocol/frame_codes.h"
#include "protocol/instrument_frame.h"

namespace sim {
namespace {

using Frames = std::vector<std::vector<std::uint8_t>>;

SimResponse response(Answer answer, Frames frames) {
    return {answer, std::move(frames)};
}

SimResponse notAnswered() {
    return {};
}

std::optional<std::int64_t> i32Argument(std::span<const std::uint8_t> payload) {
    bytes::LeReader r(payload);
    const std::int32_t v = r.i32();
    return r.ok() ? std::optional<std::int64_t>(v) : std::nullopt;
}

std::optional<std::int64_t> u16Argument(std::span<const std::uint8_t> payload) {
    bytes::LeReader r(payload);
    const std::uint16_t v = r.u16();
    return r.ok() ? std::optional<std::int64_t>(v) : std::nullopt;
}

// True when `payload` holds at least what the code table's L of `code` says (queries: their
// argument; settings: their layout, a variable one's fixed part).
bool holdsTableLength(std::uint16_t code, std::span<const std::uint8_t> payload) {
    return payload.size() + 2 >= monitor::frameCodeInfo(code).length;
}

// The field of a per-sensor layout that holds its sensor number: `sensor`, the schedule head's
// `sensor`, or the zero correction's `head` (where the dialog sends 0). It is set to the asked
// number in every answer, and read from a setting to choose the sensor it changes.
template <typename T>
auto& sensorField(T& r) {
    if constexpr (requires { r.head.sensor; }) {
        return r.head.sensor;
    } else if constexpr (requires { r.sensor; }) {
        return r.sensor;
    } else {
        return r.head;
    }
}

template <typename T>
void setNumber(T& r, std::int64_t s) {
    auto& field = sensorField(r);
    field = static_cast<std::remove_reference_t<decltype(field)>>(s);
}

// The sensor a setting names. The schedule settings send their head's sensor as u16.
template <typename T>
std::int64_t sensorOf(const T& v) {
    if constexpr (requires { v.head.sensor; }) {
        return static_cast<std::uint16_t>(v.head.sensor);
    } else {
        return sensorField(v);
    }
}

// The reply of one sensor's part: the stored layout for sensors 0..11, else the empty layout;
// either way with the asked sensor number in it.
template <typename T>
std::vector<std::uint8_t> sensorFrame(const InstrumentState& state, std::int64_t sensor, T SimSensor::*part) {
    T value{};
    if (const SimSensor* s = simSensor(state, sensor)) value = s->*part;
    setNumber(value, sensor);
    return monitor::replyFrame(value);
}

bool validRate(int code, int phase) {
    return code >= 1 && code <= monitor::kRateCodeCount && phase >= 1 && phase <= monitor::kFilterPhaseCount;
}

// The rate reply for (sensor, phase, code): switched on or not, and whether it is the system
// rate; for a sensor, code or phase the instrument lacks, the asked values with nothing on.
monitor::RateReply rateReply(const InstrumentState& state, std::int64_t sensor, int phase, int code) {
    monitor::RateReply r;
    r.sensor = static_cast<std::int16_t>(sensor);
    r.phase = static_cast<std::int8_t>(phase);
    r.rateCode = static_cast<std::int8_t>(code);
    const SimSensor* s = simSensor(state, sensor);
    if (s != nullptr && validRate(code, phase)) {
        r.enabled =
            s->rateEnabled[static_cast<std::size_t>(code - 1)][static_cast<std::size_t>(phase - 1)] ? 1 : 0;
        r.currentFlag = code == s->currentRateCode && phase == s->currentPhase ? 1 : 0;
    }
    return r;
}

// A sensor setting whose layout is the reply's: stored for sensors 0..11 (its number field set
// to the sensor's own), answered with what the sensor now holds.
template <typename T>
SimResponse applySensorSetting(InstrumentState& state, std::span<const std::uint8_t> payload,
                               T SimSensor::*part) {
    const auto value = monitor::parseReply<T>(payload);
    if (!value) return response(Answer::SettingRefused, {});
    const std::int64_t sensor = sensorOf(*value);
    SimSensor* s = simSensor(state, sensor);
    if (s != nullptr) {
        s->*part = *value;
        setNumber(s->*part, sensor);
    }
    return response(s != nullptr ? Answer::SettingApplied : Answer::SettingRefused,
                    {sensorFrame(state, sensor, part)});
}

// A setting of one global part whose layout is the reply's, echoed under `replyCode`.
template <typename T>
SimResponse applyWholeSetting(T& part, std::span<const std::uint8_t> payload, std::uint16_t replyCode) {
    const auto value = monitor::parseReply<T>(payload);
    if (!value) return response(Answer::SettingRefused, {});
    part = *value;
    return response(Answer::SettingApplied, {monitor::replyFrame(part, replyCode)});
}

// One automatic-trigger action on a sensor's list: add (numbered with the smallest free number),
// modify or delete the entry of the sent number. False when the action cannot be done: an
// unknown action, a full list, or no entry of that number.
bool applyTriggerAction(monitor::TriggerListReply& list, const monitor::TriggerEntry& sent) {
    using Setting = monitor::TriggerActionSetting;
    const std::size_t count = std::min(list.entryCount, monitor::TriggerListReply::kMaxEntries);
    const auto begin = list.entries.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    monitor::TriggerEntry stored = sent;
    stored.entryWord = 0;
    switch (sent.entryWord) {
        case Setting::kAdd: {
            if (count >= kSimTriggerCapacity) return false;
            std::int16_t number = 1;
            while (std::any_of(begin, end, [&](const auto& e) { return e.triggerNumber == number; }))
                ++number;
            stored.triggerNumber = number;
            list.entries[count] = stored;
            list.entryCount = count + 1;
            return true;
        }
        case Setting::kModify:
        case Setting::kDelete: {
            const auto found = std::find_if(
                begin, end, [&](const auto& e) { return e.triggerNumber == sent.triggerNumber; });
            if (found == end) return false;
            if (sent.entryWord == Setting::kModify) {
                *found = stored;
            } else {
                std::move(found + 1, end, found);
                *(end - 1) = monitor::TriggerEntry{};
                list.entryCount = count - 1;
            }
            return true;
        }
        default:
            return false;
    }
}

// One step of the status reports' fixed cycle: 0, 1, 2, 3, 2, 1, 0, -1, -2, -3, -2, -1.
int wave(int report) {
    static constexpr std::array<int, 12> kWave = {0, 1, 2, 3, 2, 1, 0, -1, -2, -3, -2, -1};
    return kWave[static_cast<std::size_t>(report % 12)];
}

std::int16_t moved(std::int16_t base, int by) {
    return static_cast<std::int16_t>(base + by);
}

}  // namespace

std::vector<std::uint8_t> acknowledgementFrame(std::uint16_t code) {
    std::uint16_t reply = monitor::replyCodeOf(code);
    if (reply == 0) {
        switch (code & 0xFF00) {
            case 0xB000:
                reply = static_cast<std::uint16_t>(code + 0x1000);
                break;
            case 0xA000:
                reply = static_cast<std::uint16_t>(code + 0x2000);
                break;
            default:
                return {};
        }
    }
    const monitor::FrameCodeInfo* info = monitor::findFrameCode(reply);
    const std::size_t length = info != nullptr && info->length >= 2 ? info->length : 2;
    const std::vector<std::uint8_t> payload(length - 2, 0);
    return monitor::InstrumentFrame::build(reply, payload);
}

InstrumentResponder::InstrumentResponder(InstrumentState factory)
    : factory_(factory), state_(std::move(factory)) {}

SimResponse InstrumentResponder::respond(std::uint16_t code, std::span<const std::uint8_t> payload) {
    switch (code & 0xFF00) {
        case 0xB000:
            return answerQuery(code, payload);
        case 0xA000:
            return applySetting(code, payload);
        default:
            return notAnswered();
    }
}

SimResponse InstrumentResponder::answerQuery(std::uint16_t code, std::span<const std::uint8_t> payload) {
    // A query without its argument cannot be read.
    if (monitor::isKnownFrameCode(code) && !holdsTableLength(code, payload)) return notAnswered();
    const InstrumentState& s = state_;
    auto fromState = [](std::vector<std::uint8_t> frame) {
        return response(Answer::FromState, {std::move(frame)});
    };
    // Queries of one sensor: i32 or u16 sensor number.
    auto perSensor = [&](std::optional<std::int64_t> sensor, auto part) {
        if (!sensor) return notAnswered();
        return fromState(sensorFrame(s, *sensor, part));
    };
    const auto i32 = i32Argument(payload);
    const auto u16 = u16Argument(payload);
    switch (code) {
        case 0xB000:
            return fromState(monitor::replyFrame(s.station));
        case 0xB001:
            return perSensor(i32, &SimSensor::accelerometer);
        case 0xB002:
            return perSensor(i32, &SimSensor::response);
        case 0xB003: {
            bytes::LeReader r(payload);
            const std::uint16_t sensor = r.u16();
            const std::uint8_t phase = r.u8();
            const std::uint8_t rateCode = r.u8();
            if (!r.ok()) return notAnswered();
            return fromState(monitor::replyFrame(rateReply(s, sensor, phase, rateCode)));
        }
        case 0xB006:
            return perSensor(i32, &SimSensor::zeroCorrection);
        case 0xB007:
            return perSensor(i32, &SimSensor::angles);
        case 0xB020:
            return perSensor(u16, &SimSensor::pulseCalibration);
        case 0xB021:
            return perSensor(u16, &SimSensor::sineCalibration);
        case 0xB022:
            return perSensor(u16, &SimSensor::pseudoRandomCalibration);
        case 0xB023:
            return perSensor(u16, &SimSensor::strongCalibration);
        case 0xB029:
            return perSensor(u16, &SimSensor::calibrationWait);
        case 0xB030:
            return fromState(monitor::replyFrame(s.realtimeService, monitor::DataServiceReply::kCode));
        case 0xB031:
            return fromState(monitor::replyFrame(s.fastService, monitor::DataServiceReply::kFastCode));
        case 0xB032:
            return fromState(monitor::replyFrame(s.activeSend));
        case 0xB033:
            return fromState(monitor::replyFrame(s.baudRate));
        case 0xB034:
            return fromState(monitor::replyFrame(s.serialSendMode));
        case 0xB035:
            return fromState(monitor::replyFrame(s.thirdService, monitor::DataServiceReply::kThirdCode));
        case 0xB037:
            return fromState(monitor::replyFrame(s.merixServers));
        case 0xB040:
            return perSensor(i32, &SimSensor::triggers);
        case 0xB043:  // its argument (1) selects nothing
            return fromState(monitor::replyFrame(s.intensityMethod));
        case 0xB054:
            return perSensor(u16, &SimSensor::controlSignals);
        case 0xB060:
            return fromState(monitor::replyFrame(s.statusInterval));
        case 0xB065:
            return fromState(monitor::replyFrame(s.timeSync));
        case 0xB066:
            return fromState(monitor::replyFrame(s.status));
        case 0xB067: {
            Frames frames;
            for (const monitor::StorageCardReply& card : s.storageCards)
                frames.push_back(monitor::replyFrame(card));
            return response(Answer::FromState, std::move(frames));
        }
        case 0xB068:
            return fromState(monitor::replyFrame(s.gps));
        case 0xB069:  // the monitor sends 0: the first sensor
            return perSensor(i32, &SimSensor::mechanicalZero);
        case 0xB070:
            return fromState(monitor::replyFrame(s.storageWrite));
        case 0xB072:
            return fromState(monitor::replyFrame(s.storageMaintenance));
        case 0xB073:
            return fromState(monitor::replyFrame(s.network));
        case 0xB075:
            return fromState(monitor::replyFrame(s.timeZone));
        case 0xB076:
            return fromState(monitor::replyFrame(s.timeService));
        case 0xB07C:  // its argument (0) selects nothing
            return fromState(monitor::replyFrame(s.ntpServers));
        case 0xB07D:  // kind 1 the status list; any other kind the earthquake list, as the reply reads
            return fromState(monitor::replyFrame(
                u16.value_or(0) == monitor::AlarmNumbersReply::kStatusKind ? s.statusAlarms : s.quakeAlarms));
        case 0xB07E:
            return fromState(monitor::replyFrame(s.eventRecord));
        case 0xB07F:
            return fromState(monitor::replyFrame(s.eventCount));
        default:
            break;
    }
    std::vector<std::uint8_t> ack = acknowledgementFrame(code);
    if (ack.empty()) return notAnswered();
    return response(Answer::Acknowledged, {std::move(ack)});
}

SimResponse InstrumentResponder::applySetting(std::uint16_t code, std::span<const std::uint8_t> payload) {
    // A setting shorter than its layout cannot be read.
    if (monitor::isKnownFrameCode(code) && !holdsTableLength(code, payload))
        return response(Answer::SettingRefused, {});
    InstrumentState& s = state_;
    const std::uint16_t replyCode = monitor::replyCodeOf(code);
    switch (code) {
        case 0xA000: {
            const auto v = monitor::parseReply<monitor::StationReply>(payload);
            if (!v) return response(Answer::SettingRefused, {});
            monitor::StationReply& st = s.station;
            st.stationNumber = v->stationNumber;
            st.name = v->name;
            st.abbreviation = v->abbreviation;
            st.latitude = v->latitude;
            st.longitude = v->longitude;
            st.elevationCm = v->elevationCm;
            st.networkCode = v->networkCode;
            return response(Answer::SettingApplied, {monitor::replyFrame(st)});
        }
        case 0xA001:
            return applySensorSetting(s, payload, &SimSensor::accelerometer);
        case 0xA002:
            return applySensorSetting(s, payload, &SimSensor::response);
        case 0xA003: {
            // u16 sensor, u8 phase, u8 rate code, u8 enabled, u8 system-rate flag: the rate
            // reply's layout, its last byte saying "make this the system rate".
            const auto v = monitor::parseReply<monitor::RateReply>(payload);
            if (!v) return response(Answer::SettingRefused, {});
            const auto sensor = static_cast<std::uint16_t>(v->sensor);
            SimSensor* target = simSensor(s, sensor);
            if (target == nullptr || !validRate(v->rateCode, v->phase)) {
                monitor::RateReply echo = *v;
                echo.sensor = static_cast<std::int16_t>(sensor);
                return response(Answer::SettingRefused, {monitor::replyFrame(echo)});
            }
            const bool makeCurrent = v->currentFlag != 0;
            target->rateEnabled[static_cast<std::size_t>(v->rateCode - 1)]
                               [static_cast<std::size_t>(v->phase - 1)] = v->enabled != 0 || makeCurrent;
            if (makeCurrent) {
                target->currentRateCode = v->rateCode;
                target->currentPhase = v->phase;
            }
            return response(Answer::SettingApplied,
                            {monitor::replyFrame(rateReply(s, sensor, v->phase, v->rateCode))});
        }
        case 0xA005: {
            // The reply carries nothing: the class-rule acknowledgement.
            const auto v = monitor::parseReply<monitor::InputRangeSetting>(payload);
            if (!v) return response(Answer::SettingRefused, {});
            SimSensor* target = simSensor(s, v->sensor);
            if (target != nullptr) target->inputRange = static_cast<std::int16_t>(v->rangeCode);
            return response(target != nullptr ? Answer::SettingApplied : Answer::SettingRefused,
                            {acknowledgementFrame(code)});
        }
        case 0xA006:
            // The setting's first word (0 from the dialog) names the sensor.
            return applySensorSetting(s, payload, &SimSensor::zeroCorrection);
        case 0xA007:
            return applySensorSetting(s, payload, &SimSensor::angles);
        case 0xA020:
            return applySensorSetting(s, payload, &SimSensor::pulseCalibration);
        case 0xA021: {
            // 1 to 50 points, all of them in the frame.
            const auto v = monitor::parseReply<monitor::SineCalibrationReply>(payload);
            if (!v || v->pointCount < 1 || v->pointCount > monitor::kMaxSinePoints ||
                v->entryCount != static_cast<std::size_t>(v->pointCount)) {
                return response(Answer::SettingRefused, {});
            }
            return applySensorSetting(s, payload, &SimSensor::sineCalibration);
        }
        case 0xA022:
            return applySensorSetting(s, payload, &SimSensor::pseudoRandomCalibration);
        case 0xA023:
            return applySensorSetting(s, payload, &SimSensor::strongCalibration);
        case 0xA029: {
            // No sensor number: the wait of the first sensor, the one the dialog shows.
            const auto v = monitor::parseReply<monitor::CalibrationWaitSetting>(payload);
            if (!v) return response(Answer::SettingRefused, {});
            s.sensors[0].calibrationWait.seconds = static_cast<std::int16_t>(v->seconds);
            return response(Answer::SettingApplied, {sensorFrame(s, 0, &SimSensor::calibrationWait)});
        }
        case 0xA030:
            return applyWholeSetting(s.realtimeService, payload, replyCode);
        case 0xA031:
            return applyWholeSetting(s.fastService, payload, replyCode);
        case 0xA032:
            return applyWholeSetting(s.activeSend, payload, replyCode);
        case 0xA033:
            return applyWholeSetting(s.baudRate, payload, replyCode);
        case 0xA034:
            return applyWholeSetting(s.serialSendMode, payload, replyCode);
        case 0xA035:
            return applyWholeSetting(s.thirdService, payload, replyCode);
        case 0xA037:  // the two bytes after the four entries are not kept
            return applyWholeSetting(s.merixServers, payload, replyCode);
        case 0xA040: {
            // One action on the sensor's trigger list, answered with the whole list.
            const auto v = monitor::parseReply<monitor::TriggerActionSetting>(payload);
            if (!v) return response(Answer::SettingRefused, {});
            SimSensor* target = simSensor(s, v->sensor);
            const bool applied = target != nullptr && applyTriggerAction(target->triggers, v->entry);
            return response(applied ? Answer::SettingApplied : Answer::SettingRefused,
                            {sensorFrame(s, v->sensor, &SimSensor::triggers)});
        }
        case 0xA041:
            return applyWholeSetting(s.eventDecision, payload, replyCode);
        case 0xA042:
            return applySensorSetting(s, payload, &SimSensor::timedTriggers);
        case 0xA043: {
            // Method 0, or method 1 with a peak kind 0..2; the seven parameters are not set by the
            // setting (it sends zeros) and stay the instrument's own.
            const auto v = monitor::parseReply<monitor::IntensityMethodReply>(payload);
            if (!v) return response(Answer::SettingRefused, {});
            const bool valid = v->method == 0 || (v->method == 1 && v->peakKind >= 0 && v->peakKind <= 2);
            if (valid) {
                s.intensityMethod.method = v->method;
                s.intensityMethod.peakKind = v->peakKind;
            }
            return response(valid ? Answer::SettingApplied : Answer::SettingRefused,
                            {monitor::replyFrame(s.intensityMethod)});
        }
        case 0xA052: {
            const auto v = monitor::parseReply<monitor::MassLockSetting>(payload);
            if (!v) return response(Answer::SettingRefused, {});
            SimSensor* target = simSensor(s, v->sensor);
            if (target != nullptr) target->mass.action = static_cast<std::int16_t>(v->action);
            return response(target != nullptr ? Answer::SettingApplied : Answer::SettingRefused,
                            {sensorFrame(s, v->sensor, &SimSensor::mass)});
        }
        case 0xA054:
            return applySensorSetting(s, payload, &SimSensor::controlSignals);
        case 0xA060:
            return applyWholeSetting(s.statusInterval, payload, replyCode);
        case 0xA072:
            return applyWholeSetting(s.storageMaintenance, payload, replyCode);
        case 0xA073:
            return applyWholeSetting(s.network, payload, replyCode);
        case 0xA075:
            return applyWholeSetting(s.timeZone, payload, replyCode);
        case 0xA077:
            state_ = factory_;
            return response(Answer::SettingApplied, {acknowledgementFrame(code)});
        case 0xA07C:
            return applyWholeSetting(s.ntpServers, payload, replyCode);
        case 0xA07D: {
            // Kind 1 the status list, 2 the earthquake list, at most 20 numbers; anything else
            // cannot be read.
            const auto v = monitor::parseReply<monitor::AlarmNumbersReply>(payload);
            if (!v || v->count < 0 || v->count > monitor::kAlarmNumberCount)
                return response(Answer::SettingRefused, {});
            monitor::AlarmNumbersReply* list =
                v->kind == monitor::AlarmNumbersReply::kStatusKind  ? &s.statusAlarms
                : v->kind == monitor::AlarmNumbersReply::kQuakeKind ? &s.quakeAlarms
                                                                    : nullptr;
            if (list == nullptr) return response(Answer::SettingRefused, {});
            return applyWholeSetting(*list, payload, replyCode);
        }
        case 0xA07E:
            return applyWholeSetting(s.eventRecord, payload, replyCode);
        default:
            break;
    }
    std::vector<std::uint8_t> ack = acknowledgementFrame(code);
    if (ack.empty()) return notAnswered();
    return response(Answer::Acknowledged, {std::move(ack)});
}

std::vector<std::uint8_t> InstrumentResponder::nextStatusReport() {
    ++reports_;
    const int w = wave(reports_);
    const monitor::StatusReportReply& base = factory_.status;
    monitor::StatusReportReply& now = state_.status;
    now.voltages.external = moved(base.voltages.external, w);
    now.voltages.network = moved(base.voltages.network, -w);
    now.voltages.battery = moved(base.voltages.battery, w / 2);
    now.voltages.monitor = moved(base.voltages.monitor, w);
    now.temperatureTenths = moved(base.temperatureTenths, 2 * w);
    now.clockErrorUs = moved(base.clockErrorUs, 3 * w);
    now.frequencyErrorHundredthsPpb = moved(base.frequencyErrorHundredthsPpb, 5 * w);
    now.memoryTotalKb = base.memoryTotalKb;
    now.memoryFreeKb = base.memoryFreeKb - 64 * (reports_ % 16);
    return monitor::replyFrame(now);
}

}  // namespace sim
