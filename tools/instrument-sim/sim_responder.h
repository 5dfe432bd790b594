// The simulated instrument's answers to the monitor's frames, and its own status reports.
//
//   queries 0xB0xx   every query of the frame code table is answered with its reply 0xC0xx built
//                    from the instrument's state through the reply layouts
//                    (protocol/reply_payloads.h): station, sensors (accelerometer, angles,
//                    response, sampling rates, zero correction, control signals, calibration
//                    schedules and wait, automatic triggers, mechanical zero), status,
//                    storage (one 0xC067 per card), GPS, time service, data services, receive and
//                    MERIX servers, serial link, network address, NTP servers, alarm numbers (by
//                    the asked kind: 1 the status list, any other the earthquake list), intensity
//                    method and event recording. The pseudo-random schedule 0xC022 and the third
//                    data service 0xC035, which the monitor does not render, carry the layouts of
//                    their settings. A query for a sensor the instrument does not have gets the
//                    layout with that sensor number and nothing else in it. The timed triggers,
//                    the event decision and the mass lock have no query: the echoes of their
//                    settings report them.
//   settings 0xA0xx  applied to the state where the setting's layout is known and answered with
//                    the reply code of the same low byte carrying the values now held (for a
//                    trigger action, the sensor's whole trigger list). The station setting
//                    changes the station's number, names, position and network code only: the
//                    sensor and component counts it carries are fixed by the dialog, not the
//                    instrument's own. The intensity-method setting changes the method and the
//                    peak kind (the seven words it sends as zeros stay the instrument's). The
//                    wait before calibration, which names no sensor, is the first sensor's. The
//                    input range is applied but, as its reply carries nothing, acknowledged by
//                    class rule; a factory reset restores the factory state.
//   actions          (start and stop calibration, zero adjustment, function test, system time,
//                    restart) and any setting or query the code table lacks: the acknowledgement
//                    by class rule, the reply code with a zero payload of the reply's length in
//                    the code table (the monitor reads nothing in these replies).
//
// Replies, events, waveform data and the session code are not answered. A query without its
// argument and a setting shorter than its layout (the code table's L) are not answered either
// (the instrument ignores a frame it cannot read), nor are a sine schedule whose point count is
// outside 1..50 or more than the frame holds and an alarm list of an unknown kind or more than
// 20 numbers. A setting for a sensor, rate code or filter phase the instrument does not have, an
// unknown trigger action, a trigger to modify or delete that does not exist, a seventh trigger
// and an intensity method the renderer would not accept are answered with what the instrument
// holds (for a rate setting, the setting's own values, which the monitor then reports as unknown
// codes) and change nothing.
//
// One responder per simulated instrument; not thread-safe (the simulator guards it).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/instrument-sim/sim_instrument_state.h"

namespace sim {

enum class Answer {
    NotAnswered,     // nothing is sent back
    FromState,       // a query answered with the values it asks for
    SettingApplied,  // a setting stored, answered with the values now held
    SettingRefused,  // a setting not stored (see above)
    Acknowledged,    // an action, or a code without a layout: the reply code with a zero payload
};

struct SimResponse {
    Answer answer = Answer::NotAnswered;
    std::vector<std::vector<std::uint8_t>> frames;  // whole frames, sync to CRC, in sending order
};

class InstrumentResponder {
  public:
    // `factory` is the state at the start and after a factory reset (0xA077).
    explicit InstrumentResponder(InstrumentState factory = defaultInstrumentState());

    // The answer to one received frame: its code and its payload (the L - 2 bytes after L).
    SimResponse respond(std::uint16_t code, std::span<const std::uint8_t> payload);

    // The combined status report 0xC066 the instrument sends on its own every status interval.
    // Each report moves the voltages, the temperature, the clock and frequency errors and the
    // free memory a little around the factory values (a fixed cycle of twelve reports), and the
    // state keeps them, so a 0xB066 query afterwards reports the same values.
    std::vector<std::uint8_t> nextStatusReport();
    int statusReportsSent() const { return reports_; }

    const InstrumentState& state() const { return state_; }

  private:
    SimResponse answerQuery(std::uint16_t code, std::span<const std::uint8_t> payload);
    SimResponse applySetting(std::uint16_t code, std::span<const std::uint8_t> payload);

    InstrumentState factory_;
    InstrumentState state_;
    int reports_ = 0;
};

// The old answer by class rule: the reply code of `code` (from the code table, else a query's
// code + 0x1000 and a setting's + 0x2000) with a zero payload of the reply's table length; an
// empty frame for a code that is not answered.
std::vector<std::uint8_t> acknowledgementFrame(std::uint16_t code);

}  // namespace sim
