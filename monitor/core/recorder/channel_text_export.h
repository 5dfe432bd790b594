// The per-channel text export of a closed data file: every channel's samples as decimal
// numbers, one per line ("%d" and CR LF, as the monitor has always written them), no header
// lines.
//
// One text file per channel, beside the data file: the data file's path without its extension,
// then '.', the station number ("%02d") and 'u', 'e' or 'n' for channels 0, 1, 2; so
// ".../01/2024030507000901.dat" of station 31073 gives ".../01/2024030507000901.31073u".
// Existing text files of those names are replaced; given the data file's folder held open, the
// text files are made in it by name and a symbolic link at a name is refused, never followed.
//
// The header's record count says how many seconds are exported (a file still counting 0 gives
// empty text files); it never reaches past the records the file holds. Samples are read in the
// station's width (24 bits stored in four bytes).
//
// Runs on the calling thread (the recorder's: the GUI thread). The data file is not changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/folder_below.h"

namespace monitor {

struct TextExportResult {
    bool ok = true;
    std::string detail;                        // what failed, with the path
    std::vector<std::filesystem::path> files;  // the text files written (or created before a failure)
    std::uint64_t records = 0;                 // seconds exported
};

TextExportResult exportChannelText(const std::filesystem::path& dataFile,
                                   const file::OpenFolder* folder = nullptr);

// The text file of channel `channel` (0..2) of the station numbered `stationNumber`.
std::filesystem::path channelTextPath(const std::filesystem::path& dataFile, std::int32_t stationNumber,
                                      int channel);

}  // namespace monitor
