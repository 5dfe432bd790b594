// The converter of the recorder's files into "digital event" files (formats/event_file_head.h):
// continuous-record files (ctn_file.h, ctn_packet.h) and the instrument's event files
// (instrument_event_file.h).
//
// Every second is written at its own place, record (time - start), so an overlapping packet
// overwrites the seconds it repeats and never moves later ones; a gap is filled with filler
// records (code 1, samples 0) by the writer. The header's record count is the number of seconds
// written, fillers included, each second once.
//
// A source damaged part-way gives the seconds before the damage, in a whole event file, with a
// note that says where the source was left: a packet that does not decode, a bad packet length,
// a source that ends inside a packet or record, or a second far beyond what the file can span
// (a damaged time, which would otherwise fill the disk): for a continuous-record file 15 seconds
// per packet that the header counts and the file's length can hold, or more than 60 s after the
// seconds before it; for an event file after its last second, or more than 60 s after the
// seconds before it. A source that does not open or is not of the expected kind, or whose head
// is refused, gives no event file.
//
// The event file is written aside in its folder (RandomAccessFile::createAside: never through a
// link) and takes its name only when it is whole and durable. A failed write (no room, no
// permission, a failed background sync) keeps nothing new, and an older file of the name stays
// as it was.
//
// The records are written in batches of about 1 MiB on a thread of the conversion's own while the
// next ones are decoded (record_batch.h), and an event file of more than one batch is synced in the
// background while it is written (RandomAccessFile::startSync), so that a caller's sync at the end
// waits only for the last part; a failed write or background sync fails the conversion. Both
// threads end before the conversion returns.
//
// One object per converted file, on the calling thread (a transfer worker); reentrant.
#pragma once

#include <filesystem>
#include <string>

#include "ftp-tool/convert/convert_result.h"
#include "platform/file/folder_below.h"

namespace ftptool {

class CConvert {
  public:
    // The target's folder is opened as its path stands when the conversion starts.
    void SetPaths(const std::filesystem::path& targetPath, const std::filesystem::path& sourcePath) {
        targetPath_ = targetPath;
        sourcePath_ = sourcePath;
        targetFolder_ = {};
    }
    // The target `targetName` in `targetFolder`, a folder held open: it is written there through
    // the folder's descriptor, whatever takes the folder's path meanwhile.
    void SetPaths(const file::OpenFolder& targetFolder, const std::string& targetName,
                  const std::filesystem::path& sourcePath) {
        targetPath_ = targetFolder.path() / targetName;
        sourcePath_ = sourcePath;
        targetFolder_ = targetFolder;
    }

    ConvertResult ConvertCtnToEvent();
    ConvertResult ConvertInstrumentEvent();

  private:
    std::filesystem::path targetPath_;
    std::filesystem::path sourcePath_;
    file::OpenFolder targetFolder_;  // empty: the target path's folder
};

}  // namespace ftptool
