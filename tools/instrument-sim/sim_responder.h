// The simulated instrument's answers to the monitor's frames, and its own status reports.
//
//   queries 0xB0xx   answered with the reply 0xC0xx built from the instrument's state through
//                    the reply layouts (monitor/core/reply_payloads.h): station, accelerometer,
//                    angles, response, sampling rate, zero correction, control signals, status
//                    interval, time-sync state, combined status, storage cards (one 0xC067 per
//                    card), GPS position, storage writing and maintenance, time zone and time
//                    service. A query for a sensor the instrument does not have gets the layout
//                    with that sensor number and nothing else in it.
//   settings 0xA0xx  applied to the state where the setting's layout is known (station,
//                    accelerometer, response, sampling rate, input range, zero correction,
//                    angles, control signals, status interval, storage maintenance, time zone,
//                    factory reset) and answered with the reply code of the same low byte,
//                    carrying the values now held. The station setting changes the station's
//                    number, names, position and network code only: the sensor and component
//                    counts it carries are fixed by the dialog, not the instrument's own.
//   anything else    of the setting and query classes: the old acknowledgement by class rule,
//                    the reply code with a zero payload of the reply's length in the code table
//                    (the calibration, trigger and communication families are not modelled).
//
// Replies, events, waveform data and the session code are not answered. A query without its
// argument and a setting shorter than its layout are not answered either (the instrument ignores
// a frame it cannot read); a setting for a sensor, rate code or filter phase it does not have is
// answered with what it holds (for a rate setting, the setting's own values, which the monitor
// then reports as unknown codes) and changes nothing.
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
    Acknowledged,    // no modelled layout: the reply code with a zero payload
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
