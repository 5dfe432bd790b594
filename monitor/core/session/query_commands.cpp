/*
 * Tests command ids against the query table and builds whole query frames as byte vectors; the
 * builders keep no state and differ in the payload they append.
 */
#include "monitor/core/session/query_commands.h"

#include <algorithm>

#include "protocol/instrument_frame.h"

namespace monitor {

// Scans the table itself, so an entry added there is recognised without a change here.
bool isQueryCommand(int commandId) {
    return std::any_of(std::begin(kQueryCommands), std::end(kQueryCommands),
                       [commandId](const QueryCommandInfo& info) { return info.id == commandId; });
}

std::vector<std::uint8_t> buildPlainQuery(std::uint16_t code) {
    return InstrumentFrame::build(code, {});
}

// The code is not checked against the argument's width; the caller must pick the matching builder.
std::vector<std::uint8_t> buildU16Query(std::uint16_t code, std::uint16_t argument) {
    InstrumentFrame frame(code);
    frame.payload().u16(argument);
    return frame.bytes();
}

std::vector<std::uint8_t> buildI32Query(std::uint16_t code, std::int32_t argument) {
    InstrumentFrame frame(code);
    frame.payload().i32(argument);
    return frame.bytes();
}

// Six payload bytes (2+1+1+2) give length 8, as an empty payload counts 2; phase and rate code go
// in unchecked.
std::vector<std::uint8_t> buildRateQuery(std::uint16_t sensor, std::uint8_t phase, std::uint8_t rateCode) {
    InstrumentFrame frame(0xB003);
    frame.payload().u16(sensor).u8(phase).u8(rateCode).u16(0);
    return frame.bytes();
}

}  // namespace monitor
