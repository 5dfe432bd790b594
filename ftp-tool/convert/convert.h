// The converter of the recorder's files into "digital event" files (formats/event_file_head.h):
// continuous-record files (ctn_file.h, ctn_packet.h) and the instrument's event files
// (instrument_event_file.h).
//
// Every second is written at its own place, record (time - start), so an overlapping packet
// overwrites the seconds it repeats and never moves later ones; a gap is filled with filler
// records (code 1, samples 0) by the writer. A second far beyond what the file can span (a
// damaged time) stops the conversion as corrupt instead of filling the disk: for a
// continuous-record file 15 seconds per packet that the header counts and the file's length can
// hold, for an event file its last second. The header's record count is the number of seconds
// written, fillers included, each second once.
//
// A source that does not open or is not of the expected kind, or whose head is refused, gives
// no event file. A packet that does not decode abandons the conversion: the event file keeps the
// seconds converted so far, its header still counting 0. A bad packet length or a source that
// ends inside a packet or record ends the conversion normally, with a note.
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

#include "ftp-tool/convert/convert_result.h"

namespace ftptool {

class CConvert {
  public:
    void SetPaths(const std::filesystem::path& targetPath, const std::filesystem::path& sourcePath) {
        targetPath_ = targetPath;
        sourcePath_ = sourcePath;
    }

    ConvertResult ConvertCtnToEvent();
    ConvertResult ConvertInstrumentEvent();

  private:
    std::filesystem::path targetPath_;
    std::filesystem::path sourcePath_;
};

}  // namespace ftptool
