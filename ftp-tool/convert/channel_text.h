// The per-channel text export of a "digital event" file: one text file per channel,
// "<prefix>_%03d.txt" numbered by the channel block's component number, replacing any old file.
// When two channels share a component number (two stations each counting from 0) every file is
// numbered by its channel's position in the file instead (0, 1, ... over all stations, as the
// SAC export numbers its files), so that each channel keeps its own file:
//
//   Data begin: <year>-<month>-<day> <hour>:<minute>:<second>  Record Length: <records>
//   Name: <station code> Sample: <rate> Length: <rate x records>
//   Factor: <factor, %G>
//   one line "%6d" per sample, every second of the file in order
//
// The start is the header's start time in local time (numbers without zero padding; year,
// month, day 0 and the rest -1 when it cannot be converted); the records are the whole records
// in the file's length. Lines end in CR LF and the station code's 8-bit bytes are written as
// they are, as the files have always been. Numbers are printed in the C locale.
//
// The event file is untrusted (it may be stale or foreign): its head is checked before anything
// is sized from it, and a file without a station, with impossible counts or cut inside its head
// is refused with no text file made.
//
// The text files are written aside in their folder (RandomAccessFile::createAside) and all take
// their names together once every one is complete and durable: a failure before that leaves no
// new file and every older text file of those names as it was (should a rename itself fail, the
// files renamed before it are new, and `names` lists them). A link in a file's place is
// replaced, never written through.
//
// Calling thread only; reentrant.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/folder_below.h"

namespace ftptool {

struct ChannelTextResult {
    bool ok = false;
    std::string detail;                        // why it failed
    int error = 0;                             // errno of a failed write, 0 for another failure
    std::vector<std::filesystem::path> names;  // the text files written, in channel order
    explicit operator bool() const { return ok; }
};

// The files "<stem>_%03d.txt" in `folder`, held open (folder_below.h).
ChannelTextResult WriteChannelText(const std::filesystem::path& eventPath, const file::OpenFolder& folder,
                                   const std::string& stem);
// The same with `prefix` = folder / stem, the folder taken as its path stands.
ChannelTextResult WriteChannelText(const std::filesystem::path& eventPath,
                                   const std::filesystem::path& prefix);

}  // namespace ftptool
