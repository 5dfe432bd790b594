// Merging the three single-channel data files of one period (components 0, 1, 2 of a sensor)
// into one three-component "digital event" file, aligned to the latest of their start seconds.
//
// The merged file: input 0's header with the common start second (and its local date and time)
// and the merged record count; input 0's station block with three channel blocks; the channel
// blocks of inputs 0, 1, 2 numbered 0, 1, 2. Record k holds, for second start + k, a record code
// and the samples of input 0, then input 1, then input 2. The code is the first non-zero code
// of the three inputs' records (0 when all are 0), so input 0's code wins whenever it is set.
//
// What is merged, and what is refused:
//   - every input is opened and checked before the output is created, so a missing or damaged
//     input leaves no output at all;
//   - the inputs must each hold one station of one channel, with the same rate and sample width;
//   - each input skips the seconds before the common start; the record count is the smallest of
//     (whole records in the file - records skipped) over the inputs, so no input is read past its
//     end; inputs whose seconds do not overlap (different periods) have no common second and are
//     not merged;
//   - a read that comes up short (an input shrank meanwhile) ends the merge there, and the header
//     counts the records written; a write that fails removes the output;
//   - given the output's folder held open (a folder that others may write), a link at the
//     output's name is refused, and the output is written aside in that folder: it takes its name
//     only when whole and durable, so a failure leaves an earlier file of the name as it was and
//     removes only the merge's temporary file.
//
// An object without data, made for one merge. Runs on the calling thread (the recorder's: the
// GUI thread); it reads and writes whole files, so its time grows with their length.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file/folder_below.h"

namespace monitor {

enum class MergeOutcome {
    Merged,
    InputUnreadable,    // an input could not be opened or read, or is not a "digital event" file
    InputNotMergeable,  // an input does not hold exactly one station of one channel
    FormatsDiffer,      // the inputs' rates or sample widths differ
    NoCommonSeconds,    // the inputs share no second (different periods, or empty files)
    WriteFailed,        // the output could not be created or written (it is removed)
};

struct MergeResult {
    MergeOutcome outcome = MergeOutcome::Merged;
    std::string detail;          // what went wrong, with the path; empty when merged
    std::int32_t startTime = 0;  // the merged file's first second
    std::uint64_t records = 0;   // records in the merged file
    bool merged() const { return outcome == MergeOutcome::Merged; }
};

class CComponentFileMerger {
  public:
    virtual ~CComponentFileMerger() = default;

    // Merges `inputs` (components 0, 1, 2 in this order) into `output`, replacing it. With
    // `outputFolder` (output's folder, held open) the output is its entry of output's file name.
    MergeResult Merge(const std::array<std::filesystem::path, 3>& inputs, const std::filesystem::path& output,
                      const file::OpenFolder* outputFolder = nullptr);
};

std::string_view describe(MergeOutcome outcome);

}  // namespace monitor
