// The sine calibration's point files, which the user imports into and saves from dialog 143.
//
// Text form (".cal"), 8-bit text, CR LF line ends when written (LF read as well):
//     3                   the point count
//     10 1.50 100         per point: cycles, frequency in hertz ("%.2f"), level
// XML form ("SINE_CAL"), declared iso-8859-1, CR LF line ends, no line end after the last tag:
//     <?xml version="1.0" encoding="iso-8859-1" ?>
//     <SINE_CAL freq_sum="2">
//     <FREQ_POINT id="0" freq="1.500" cyc_sum="10" amp_f="100"></FREQ_POINT>
//     </SINE_CAL>
//
// Reading takes either form (an XML file is one whose first byte that is no blank is '<'; it is
// parsed by the project's SAX reader with its hardened settings). A file holds a point count
// and min(count, 100) points; points after those are not read. A file is taken whole or not at
// all: a count that is missing, not a whole number or not above 0, a point that is malformed or
// out of range (cycles and level −32768..32767, frequency 0..3276.7 Hz), fewer points than the
// count asks for, a file that is not well-formed XML or larger than any point file (1 MiB):
// each is an error naming the first bad line (text) or point (XML), and nothing is read.
//
// Plain functions; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/core/settings/calibration_rules.h"
#include "platform/file/atomic_file.h"

namespace monitor {

inline constexpr std::size_t kMaxSinePointFileBytes = 1 << 20;

enum class SinePointFileFault {
    None,
    Unreadable,     // the file cannot be opened or read
    NoCount,        // the count is missing, not a whole number, or not above 0
    BadPoint,       // a point is malformed or out of range
    MissingPoints,  // the file ends before the points its count asks for
    TooLarge,       // larger than any point file
    BadXml,         // not well-formed XML, or not a SINE_CAL document
};

struct SinePointFileError {
    SinePointFileFault fault = SinePointFileFault::None;
    int line = 0;    // text form: the first bad line (from 1); 0 when not a line's fault
    int point = -1;  // XML form: the id position of the bad FREQ_POINT (from 0); -1 none
};

struct SinePointFileData {
    std::int32_t count = 0;         // the count as the file states it (above 0)
    std::vector<SinePoint> points;  // min(count, 100) points
};

struct SinePointFileResult {
    std::optional<SinePointFileData> data;  // set exactly when the file was read whole
    SinePointFileError error;
};

// The text form's bytes (a leading UTF-8 byte-order mark is skipped).
SinePointFileResult parseSinePointText(std::string_view bytes);
// A file of either form.
SinePointFileResult readSinePointFile(const std::filesystem::path& path);

enum class SinePointFileForm { Text, Xml };

// The file's bytes for these points (the values as the grid shows them; `points.size()` is the
// count written).
std::string sinePointFileBytes(SinePointFileForm form, std::span<const SinePointValues> points);
// Writes the file whole or not at all (a failed write leaves an existing file as it was).
file::WriteResult writeSinePointFile(const std::filesystem::path& path, SinePointFileForm form,
                                     std::span<const SinePointValues> points);

}  // namespace monitor
