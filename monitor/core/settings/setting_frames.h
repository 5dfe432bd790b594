// The frames a parameter dialog's values make (setting_values.h): `setting::frames(values)`
// checks the values and builds every frame they set, whole (sync to CRC) and in sending order,
// each with its code; `setting::refused(values)` runs the same checks alone, so that a dialog
// stays open on values that would build nothing.
//
// Refused values (a check below fails) give no frames and no fault. A payload whose size does not
// match the L that the code table gives its code (a variable frame: its fixed part plus whole
// entries), or a code that is no setting, is a programming error: no frames, and `fault` says
// what is wrong (the tests of every value struct fail on it).
//
// The checks, beyond what each dialog's exchange already refused: baud rate chosen from the
// list; serial number of the accelerometer not empty; range code within a u16; a service kind
// of 1, 2 or 3; a system or control rate chosen; a sensor chosen for the control signals; a trigger
// action its values can carry; the station's name, abbreviation and network code not empty.
//
// Pure functions, safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/core/settings/setting_values.h"
#include "protocol/instrument_frame.h"
#include "protocol/wire_layout.h"

namespace monitor::setting {

using Frame = std::vector<std::uint8_t>;

// One frame to send and the setting code it carries.
struct SettingFrame {
    std::uint16_t code = 0;
    Frame bytes;  // sync to CRC

    friend bool operator==(const SettingFrame&, const SettingFrame&) = default;
};

struct Frames {
    std::vector<SettingFrame> frames;  // in sending order; empty when the values are refused
    std::string fault;                 // why a frame could not be built (a programming error)

    bool empty() const { return frames.empty(); }
};

// `frame` whole when its code is a setting of the code table and its payload has the size the
// table gives; else a fault.
Frames checkedFrame(const InstrumentFrame& frame);
// The frame carrying the layout `value` under the setting `code`, checked as checkedFrame does.
template <reply_wire::Layout T>
Frames layoutFrame(const T& value, std::uint16_t code) {
    InstrumentFrame frame(code);
    writeReply(value, frame.payload());
    return checkedFrame(frame);
}

// True when a check above refuses `values`: frames() then builds nothing.
bool refused(const Values& values);
// The frames of the value struct `values` holds.
Frames frames(const Values& values);

Frames frames(const DataManage& values);
Frames frames(const SerialSendMode& values);
Frames frames(const StatusInterval& values);
Frames frames(const BaudRate& values);
Frames frames(const NetworkAddress& values);
Frames frames(const ActiveSend& values);
Frames frames(const MerixSend& values);
Frames frames(const NetDataService& values);
Frames frames(const TimeServer& values);
Frames frames(const SmsAlarm& values);
Frames frames(const Response& values);
Frames frames(const Accelerometer& values);
Frames frames(const InputRange& values);
Frames frames(const ZeroOffset& values);
Frames frames(const IntensityMethod& values);
Frames frames(const ControlSignal& values);
Frames frames(const SystemSampleRate& values);
Frames frames(const SampleRateControl& values);
Frames frames(const PulseCalibration& values);
Frames frames(const SineCalibration& values);
Frames frames(const PseudoRandomCalibration& values);
Frames frames(const StrongCalibration& values);
Frames frames(const CalibrationWait& values);
Frames frames(const TriggerAction& values);
Frames frames(const EventDecision& values);
Frames frames(const EventRecord& values);
Frames frames(const TimedTrigger& values);
Frames frames(const Station& values);
Frames frames(const SystemTime& values);
Frames frames(const TimeZone& values);

}  // namespace monitor::setting
