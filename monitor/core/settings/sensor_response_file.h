// The sensor response file (`SensorResponseFile`): the text form of a response that the sensor
// response dialog saves and that its factory templates ("cfg/trk_100.cfg" and the others) hold.
//
//     SENSITIVITY %.1f %.1f %.1f        components 1, 2, 3
//     AO %e                             the normalisation
//     POLE_NUM %d
//     POLE_%d %e %e                     one line per pole, numbered from 0: real, imaginary
//     ZERO_NUM %d
//     ZERO_%d %e %e                     one line per zero
//     %f %f %f                          damping of components 1, 2, 3
//     %f %f %f                          natural frequency of components 1, 2, 3
//
// Lines end with "\n"; numbers are written and read in the C locale whatever the user's locale.
// The reader takes the words as formatted scanning does (any blanks and line ends between them,
// so CR LF files read as well), ignores the first word of the label lines, reads the AO value as
// far as it is a number, and needs every other number whole. A file is taken whole or not at
// all: one that is short, holds a word where a number belongs, or has a count outside 0..25 is
// refused and nothing of it is used.
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/core/settings/sensor_response.h"

namespace monitor {

// A response file is a few kilobytes; anything beyond this is not one.
inline constexpr std::size_t kMaxResponseFileBytes = 64 * 1024;

enum class ResponseFileStatus {
    Read,       // the response is complete
    Missing,    // the file could not be opened
    Malformed,  // the file is not a response file (short, bad number, count outside 0..25, too large)
};

struct ResponseFileResult {
    ResponseFileStatus status = ResponseFileStatus::Missing;
    SensorResponse response;  // valid when status is Read
    std::string problem;      // what was wrong, for Malformed (no file content beyond a word)
};

ResponseFileResult parseSensorResponseFile(std::string_view content);
ResponseFileResult readSensorResponseFile(const std::filesystem::path& file);

// The file's text for `response` (counts above 25 written as 25).
std::string formatSensorResponseFile(const SensorResponse& response);
// Writes the file whole or not at all (the old file stays on failure); false on failure.
bool writeSensorResponseFile(const std::filesystem::path& file, const SensorResponse& response);

}  // namespace monitor
