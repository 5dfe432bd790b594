#include "tools/instrument-sim/sim_responder.h"

#include <array>
#include <optional>
#include <utility>

#include "monitor/core/frame_codes.h"
#include "monitor/core/instrument_frame.h"
#include "monitor/core/le_reader.h"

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
    monitor::LeReader r(payload);
    const std::int32_t v = r.i32();
    return r.ok() ? std::optional<std::int64_t>(v) : std::nullopt;
}

std::optional<std::int64_t> u16Argument(std::span<const std::uint8_t> payload) {
    monitor::LeReader r(payload);
    const std::uint16_t v = r.u16();
    return r.ok() ? std::optional<std::int64_t>(v) : std::nullopt;
}

// The reply of one sensor's part: the stored layout for sensors 0..11, else the empty layout;
// either way with the asked sensor number in it.
template <typename T, typename SetNumber>
std::vector<std::uint8_t> sensorFrame(const InstrumentState& state, std::int64_t sensor, T SimSensor::*part,
                                      SetNumber setNumber) {
    T value{};
    if (const SimSensor* s = simSensor(state, sensor)) value = s->*part;
    setNumber(value, sensor);
    return monitor::replyFrame(value);
}

void numberAccelerometer(monitor::AccelerometerReply& r, std::int64_t s) {
    r.sensor = static_cast<std::int32_t>(s);
}
void numberAngles(monitor::AccelerometerAnglesReply& r, std::int64_t s) {
    r.sensor = static_cast<std::int32_t>(s);
}
void numberResponse(monitor::ResponseReply& r, std::int64_t s) {
    r.sensor = static_cast<std::int32_t>(s);
}
void numberZeroCorrection(monitor::ZeroCorrectionReply& r, std::int64_t s) {
    r.head = static_cast<std::int32_t>(s);
}
void numberControlSignals(monitor::ControlSignalReply& r, std::int64_t s) {
    r.sensor = static_cast<std::int16_t>(s);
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
template <typename T, typename SensorOf, typename SetNumber>
SimResponse applySensorSetting(InstrumentState& state, std::span<const std::uint8_t> payload,
                               T SimSensor::*part, SensorOf sensorOf, SetNumber setNumber) {
    const auto value = monitor::parseReply<T>(payload);
    if (!value) return response(Answer::SettingRefused, {});
    const std::int64_t sensor = sensorOf(*value);
    SimSensor* s = simSensor(state, sensor);
    if (s != nullptr) {
        s->*part = *value;
        setNumber(s->*part, sensor);
    }
    return response(s != nullptr ? Answer::SettingApplied : Answer::SettingRefused,
                    {sensorFrame(state, sensor, part, setNumber)});
}

// A setting of one global part whose layout is the reply's.
template <typename T>
SimResponse applyWholeSetting(T& part, std::span<const std::uint8_t> payload) {
    const auto value = monitor::parseReply<T>(payload);
    if (!value) return response(Answer::SettingRefused, {});
    part = *value;
    return response(Answer::SettingApplied, {monitor::replyFrame(part)});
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
    const InstrumentState& s = state_;
    auto fromState = [](std::vector<std::uint8_t> frame) {
        return response(Answer::FromState, {std::move(frame)});
    };
    // Queries of one sensor: i32 or u16 sensor number.
    auto perSensor = [&](std::optional<std::int64_t> sensor, auto part, auto setNumber) {
        if (!sensor) return notAnswered();
        return fromState(sensorFrame(s, *sensor, part, setNumber));
    };
    switch (code) {
        case 0xB000:
            return fromState(monitor::replyFrame(s.station));
        case 0xB001:
            return perSensor(i32Argument(payload), &SimSensor::accelerometer, numberAccelerometer);
        case 0xB002:
            return perSensor(i32Argument(payload), &SimSensor::response, numberResponse);
        case 0xB003: {
            monitor::LeReader r(payload);
            const std::uint16_t sensor = r.u16();
            const std::uint8_t phase = r.u8();
            const std::uint8_t rateCode = r.u8();
            if (!r.ok()) return notAnswered();
            return fromState(monitor::replyFrame(rateReply(s, sensor, phase, rateCode)));
        }
        case 0xB006:
            return perSensor(i32Argument(payload), &SimSensor::zeroCorrection, numberZeroCorrection);
        case 0xB007:
            return perSensor(i32Argument(payload), &SimSensor::angles, numberAngles);
        case 0xB054:
            return perSensor(u16Argument(payload), &SimSensor::controlSignals, numberControlSignals);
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
        case 0xB070:
            return fromState(monitor::replyFrame(s.storageWrite));
        case 0xB072:
            return fromState(monitor::replyFrame(s.storageMaintenance));
        case 0xB075:
            return fromState(monitor::replyFrame(s.timeZone));
        case 0xB076:
            return fromState(monitor::replyFrame(s.timeService));
        default:
            break;
    }
    std::vector<std::uint8_t> ack = acknowledgementFrame(code);
    if (ack.empty()) return notAnswered();
    return response(Answer::Acknowledged, {std::move(ack)});
}

SimResponse InstrumentResponder::applySetting(std::uint16_t code, std::span<const std::uint8_t> payload) {
    InstrumentState& s = state_;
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
            return applySensorSetting(
                s, payload, &SimSensor::accelerometer, [](const auto& v) { return std::int64_t{v.sensor}; },
                numberAccelerometer);
        case 0xA002:
            return applySensorSetting(
                s, payload, &SimSensor::response, [](const auto& v) { return std::int64_t{v.sensor}; },
                numberResponse);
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
            // u16 sensor, u16 range code; the reply carries nothing.
            monitor::LeReader r(payload);
            const std::uint16_t sensor = r.u16();
            const auto range = static_cast<std::int16_t>(r.u16());
            if (!r.ok()) return response(Answer::SettingRefused, {});
            SimSensor* target = simSensor(s, sensor);
            if (target != nullptr) target->inputRange = range;
            return response(target != nullptr ? Answer::SettingApplied : Answer::SettingRefused,
                            {acknowledgementFrame(code)});
        }
        case 0xA006:
            // The setting's first word (0 from the dialog) names the sensor.
            return applySensorSetting(
                s, payload, &SimSensor::zeroCorrection, [](const auto& v) { return std::int64_t{v.head}; },
                numberZeroCorrection);
        case 0xA007:
            return applySensorSetting(
                s, payload, &SimSensor::angles, [](const auto& v) { return std::int64_t{v.sensor}; },
                numberAngles);
        case 0xA054:
            return applySensorSetting(
                s, payload, &SimSensor::controlSignals, [](const auto& v) { return std::int64_t{v.sensor}; },
                numberControlSignals);
        case 0xA060:
            return applyWholeSetting(s.statusInterval, payload);
        case 0xA072:
            return applyWholeSetting(s.storageMaintenance, payload);
        case 0xA075:
            return applyWholeSetting(s.timeZone, payload);
        case 0xA077:
            state_ = factory_;
            return response(Answer::SettingApplied, {acknowledgementFrame(code)});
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
