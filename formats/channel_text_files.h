// The text export of a "digital event" file's channels: one text file per channel, written front
// to back, each through its own buffer (flushed every 256 KiB and at the end). The caller names
// the files, may put text before the samples, and gives the line of one sample; the two programs
// differ only there.
//
// Files of those names are replaced. Files made before a failure are left as they are (the caller
// removes them if it wants), unless the job names a folder held open (a folder that others may
// write): then each file is made there by name, never through a symbolic link. Written aside (the
// default), every file is made with RandomAccessFile::createAside and all of them take their
// names together once every one is complete and durable; a failure before that removes them all
// and leaves the files of those names as they were (should a rename itself fail, the files
// renamed before it keep their new contents, and `files` lists them). Made in place, a link at a
// name is refused.
//
// Calling thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/event_file_reader.h"
#include "platform/file/folder_below.h"

namespace formats {

// Appends the line of one sample (its line end included) to `out`.
using SampleLineFormat = void (*)(std::string& out, std::int32_t sample);

struct ChannelTextJob {
    std::vector<std::filesystem::path> paths;  // one per channel, in file order over all stations
    // When set, the files are made in this folder, each under its path's file name; unset, by
    // their paths.
    std::optional<file::OpenFolder> folder;
    // With a folder: written aside and committed together (true), or made in place (false).
    bool aside = true;
    std::vector<std::string> heads;  // text before each channel's samples; may be empty
    SampleLineFormat line = nullptr;
};

struct ChannelTextOutcome {
    bool ok = true;
    std::string detail;  // what failed, with the path
    int error = 0;       // errno of a failed file operation, else 0
    // The files created (all of them, or those before a failure; written aside, only those that
    // took their names before a rename failed).
    std::vector<std::filesystem::path> files;
    std::uint64_t records = 0;  // seconds written
};

// Writes records [0, count) of the open `reader` into the job's files.
ChannelTextOutcome writeChannelTextFiles(const EventFileReader& reader, std::uint64_t count,
                                         const ChannelTextJob& job);

}  // namespace formats
