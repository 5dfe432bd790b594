// SAC files from a "digital event" file: one SAC file per channel, "<stem>_%03d.sac" with the
// channel's running number in the file (0, 1, 2 for the converters' files), each holding every
// second of the file (filler seconds as zeros) as an evenly spaced time series, with the start
// time, the station's code and coordinates and the channel's name from the event file.
//
// Evt2SACBin is the call the FTP tool makes for its SAC output, with the event file and the
// output path stem (no extension), both 8-bit paths with a terminating NUL. It stands in for
// the outside converter library and keeps its form, but its result means something: 1 when
// every SAC file was written, 0 otherwise (no event file, a damaged one, a folder that cannot
// take the files).
//
// The SAC files are written aside in their folder (RandomAccessFile::createAside) and all take
// their names together once every one is complete and durable: a failure before that leaves no
// new file and every older SAC file of those names as it was (should a rename itself fail, the
// files renamed before it are new, and `files` lists them). A link in a file's place is
// replaced, never written through.
//
// Reads the event file as untrusted input (it may be stale or foreign). Calling thread only;
// reentrant.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/folder_below.h"

namespace ftptool {

struct SacExportResult {
    bool ok = false;
    std::string detail;                        // why it failed
    int error = 0;                             // errno of a failed write, 0 for another failure
    std::vector<std::filesystem::path> files;  // the SAC files that took their names
    explicit operator bool() const { return ok; }
};

// The files "<stem>_%03d.sac" in `folder`, held open (folder_below.h).
SacExportResult writeSacFiles(const std::filesystem::path& eventPath, const file::OpenFolder& folder,
                              const std::string& stem);
// The same with the folder of `stem` taken as its path stands.
SacExportResult writeSacFiles(const std::filesystem::path& eventPath, const std::filesystem::path& stem);

}  // namespace ftptool

extern "C" int Evt2SACBin(const char* eventPath, const char* sacStem);
