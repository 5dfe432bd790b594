// The optional per-sensor station file "<program folder>/cfg/<site name><NN>.cfg" (NN the sensor
// index from 0, two digits) that fills the heads of the recorder's files. Nothing in the system
// writes it; the user keeps it by hand. GBK text, values separated by blanks, a text is one word:
//
//   1  station number, station code            6  text E, value D, a decimal (not used)
//   2  longitude, latitude, elevation          7  value F
//   3  text I, value H, value J                8  value G
//   4  instrument type, bits, value A          9  samples per second (not used)
//   5  text C, value B                        10  channel-block count (not used)
//   then per component four lines: "name factor", "kind n", n first values, n second values.
//
// Texts are cut to their field (a terminator always stays), 16-bit values keep their low 16
// bits, missing or unreadable values leave their field as it was, a response list keeps at most
// 1022 entries and a negative first value v is stored as -1/v. Only the file's first 1 MiB is
// read. Plain functions; any thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "formats/event_file_head.h"

namespace monitor {

// "<appFolder>/cfg/<siteName><NN>.cfg".
std::filesystem::path sensorConfigPath(const std::filesystem::path& appFolder, std::string_view siteName,
                                       int sensorIndex);

// Lines 1 to 8 into `block`. False when the file cannot be read.
bool ReadSensorConfig(const std::filesystem::path& path, formats::EventStationBlock& block);

// The section of component `component` (0 U, 1 E, 2 N: its name's first letter) among the
// first three: name, component number, factor and, when its kind is 1, the response list. False
// when the file cannot be read or has no such section.
bool ReadSensorResponse(const std::filesystem::path& path, int component, formats::EventChannelBlock& block);

}  // namespace monitor
