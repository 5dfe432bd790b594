// One recorded stream's store: it takes the stream's ring nodes one by one, assembles them into
// whole seconds and writes each second as a record of the stream's "digital event" file at the
// record's own position (start second + index), never "at the end".
//
// Seconds. A node adds its samples to the slot of its second. A second is written as soon as
// every one of its samples is there, whatever order its blocks came in, with the status of the
// block that completed it as its code. A second that is still missing blocks waits in its slot
// for late ones; seconds written after it leave a filler (code 1, zeros) at its place, which the
// second overwrites in place once it completes. At most `kReassemblySlots` seconds wait: when
// one more is needed, the one taken longest ago is written with code 1 (its samples where they
// arrived, zeros elsewhere) and a block arriving for it later is dropped (counted). A block for
// a second already written whole is a duplicate and is dropped (counted); within a second, a
// sample that is already there is kept. The store remembers every written second that a later
// block may still belong to (the late window, or the whole of an hourly file), so a record that
// holds a whole second is never written again, least of all with part of it.
//
// Nodes that are dropped (counted in `StoreCounters`), never written past a buffer:
//   - a count outside 1..500, an offset below 0, offset + count beyond the rate, a rate
//     outside 1..500, a time below 0;
//   - before the first file opens, every node until the first one that starts a second;
//   - a late block of a second before the file's start (it has no place in the file).
//
// New time base (the current file is closed and the next one starts at the node's second):
//   - the node's rate differs from the file's (the file holds one rate) and its second is newer
//     than the newest one placed; an older node at another rate is dropped (counted);
//   - the node lies so far after the newest second that the seconds the file has skipped
//     (its fillers) would come to `kMaxGapSeconds` or more (a clock stepped forward, an outage
//     longer than the bound, or many shorter jumps): fillers are written on the GUI thread, and
//     an hourly file never spans more than an hour anyway, so no file takes more;
//   - the seconds the node skips are more than the store's filler seconds have left: the filler
//     seconds of all its files together never pass the wall-clock time since the store was made
//     plus `kFillerMarginSeconds`. An outage of the instrument lasts as long as the gap it leaves
//     and gets its fillers; blocks whose times run ahead of the clock (each far after the last)
//     begin new files without fillers instead, counted in `fillerBudgetJumps`;
//   - the node lies more than `kLateWindowSeconds` before the newest second, or before the file
//     start by more than that (a clock stepped back): its seconds get a file of their own
//     instead of overwriting or being dropped;
//   - hourly files: the node's second lies in a later local hour than the file's start. The
//     old hour's file stays open for the late blocks of its seconds until the new hour is
//     `kHourTailSeconds` old (or the store closes), then it is closed.
//
// A file closed by the store first gets the seconds still waiting written with code 1, then its
// final header (record count); the owner is told through `fileClosed`.
//
// Errors: a write that fails leaves no partial record (the writer cuts the file back), and
// `ConsumeNode` returns the failure; the owner then stops the recording (`Close`). A file that
// cannot be created is reported the same way, with `createFailed` set: the stream then waits, in
// hourly files until the next local hour, else for the rest of the recording.
//
// GUI thread only (the recorder's timer); one object per stream.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/event_file_writer.h"
#include "monitor/core/link/block_ring.h"

namespace monitor {

inline constexpr int kReassemblySlots = 20;           // seconds waiting for late blocks
inline constexpr std::int32_t kMaxGapSeconds = 3600;  // skipped seconds that start a new file
inline constexpr std::int32_t kLateWindowSeconds = 120;
inline constexpr std::int32_t kHourTailSeconds = 60;  // the ring's length: later blocks are lost anyway
inline constexpr int kMaxSecondSamples = 500;         // largest rate a ring carries
// Filler seconds a store may write beyond the wall-clock seconds since it was made.
inline constexpr std::int64_t kFillerMarginSeconds = 600;

enum class SaveMode : int {
    Hourly = 0,      // a new file at every change of the local hour
    Continuous = 1,  // one file for the whole recording
};

struct StoreCounters {
    std::uint64_t nodes = 0;              // nodes taken
    std::uint64_t badNodes = 0;           // dropped: counts, offset, rate or time out of range
    std::uint64_t waitingForStart = 0;    // passed over until the first second start of the recording
    std::uint64_t beforeStart = 0;        // dropped: before the file's start, or while no file can be made
    std::uint64_t duplicates = 0;         // dropped: their second was already written whole
    std::uint64_t tooLate = 0;            // dropped: their second was written out with code 1
    std::uint64_t otherRate = 0;          // dropped: not newer than the newest second, at another rate
    std::uint64_t evicted = 0;            // seconds written with code 1 to free a slot or at close
    std::uint64_t newTimeBases = 0;       // files begun for a rate change or a clock step
    std::uint64_t fillerBudgetJumps = 0;  // of those: jumps ahead that the filler seconds left could not fill
    std::uint64_t secondsWritten = 0;     // records written (fillers not counted)
};

// A file the store has closed.
struct ClosedStreamFile {
    std::filesystem::path path;
    std::int32_t startTime = 0;
    std::uint64_t records = 0;
    bool headerWritten = false;  // its final header is in place
};

// A monotonic clock (any epoch).
using StoreClock = std::function<std::chrono::milliseconds()>;

// What the store tells its owner. `openFile` creates the file whose record 0 is `start` at
// `rate` samples per second in `writer`; the owner names it and builds its head. `clock` is the
// wall clock the filler seconds are measured against (empty: the steady clock).
struct StoreHooks {
    std::function<formats::EventFileStatus(formats::EventFileWriter& writer, std::int32_t start, int rate)>
        openFile;
    std::function<void(const ClosedStreamFile&)> fileClosed;
    StoreClock clock;
};

struct StoreStatus {
    bool ok = true;
    bool createFailed = false;  // the failure was creating a file
    int error = 0;              // errno of the failed call (ELOOP: a symbolic link was refused)
    std::string detail;
    std::filesystem::path path;  // the file concerned
    explicit operator bool() const { return ok; }
};

class CWaveFileStore {
  public:
    CWaveFileStore(SaveMode mode, StoreHooks hooks);
    ~CWaveFileStore() = default;
    CWaveFileStore(const CWaveFileStore&) = delete;
    CWaveFileStore& operator=(const CWaveFileStore&) = delete;

    // Takes one node of the stream's ring.
    StoreStatus ConsumeNode(const BlockRingNode& node);
    // Closes the old hour's file that still waits for late blocks, if there is one.
    StoreStatus CloseRetired();
    // Closes every file: the retired one, then the current one (waiting seconds with code 1,
    // final header). Nothing without one.
    StoreStatus Close();

    bool fileOpen() const { return current_->writer.isOpen(); }
    const std::filesystem::path& path() const { return current_->writer.path(); }
    std::int32_t startTime() const { return current_->start; }
    int rate() const { return current_->rate; }
    // Records in the current file, fillers included (0 without one).
    std::uint64_t recordsInFile() const { return fileOpen() ? current_->writer.recordCount() : 0; }
    bool retiredFileOpen() const { return retired_->writer.isOpen(); }
    const StoreCounters& counters() const { return counters_; }
    // Filler seconds written so far (all files), and how many more the clock allows now.
    std::int64_t fillerSeconds() const { return fillerSeconds_; }
    std::int64_t fillerSecondsLeft() const;

  private:
    struct ReassemblySlot {
        std::int32_t second = 0;
        std::int32_t code = 0;
        std::uint64_t useStamp = 0;  // 0: free; else the order in which slots were taken
        int covered = 0;             // samples present
        std::array<std::int32_t, kMaxSecondSamples> samples{};
        std::array<std::uint8_t, kMaxSecondSamples> present{};
    };
    // One open file with the seconds waiting for it.
    struct FileState {
        formats::EventFileWriter writer;
        std::vector<std::uint8_t> recordBuffer;
        std::int32_t start = 0;
        int rate = 0;
        std::int32_t newest = 0;   // newest second placed
        std::int64_t skipped = 0;  // seconds jumped over on the way to `newest`
        std::int64_t hourEnd = 0;
        std::array<ReassemblySlot, kReassemblySlots> reassembly{};
        // Seconds written, by second modulo the window: the second, and whether it was whole.
        // A later block may belong to any second of an hourly file (at most two hours long when
        // the clocks go back) or to one within the late window of the newest: the window holds
        // them all, and a second never takes the place of a newer one.
        static constexpr std::size_t kWrittenWindow = 8192;
        static_assert(kWrittenWindow > 2 * 3600 && kWrittenWindow > kLateWindowSeconds);
        std::array<std::int32_t, kWrittenWindow> writtenSecond{};
        std::array<std::uint8_t, kWrittenWindow> writtenWhole{};
        void reset(std::int32_t second, int samplesPerSecond);
    };

    StoreStatus openAt(std::int32_t second, int rate);
    StoreStatus place(FileState& f, const BlockRingNode& node);
    StoreStatus WriteSecondRecord(FileState& f, std::int32_t second, std::int32_t code,
                                  const std::int32_t* samples);
    StoreStatus writeSlot(FileState& f, ReassemblySlot& slot, std::int32_t code);
    StoreStatus TakeSlot(FileState& f, std::int32_t second, ReassemblySlot*& taken);
    StoreStatus closeFile(FileState& f);
    static ReassemblySlot* findSlot(FileState& f, std::int32_t second);
    static void markWritten(FileState& f, std::int32_t second, bool whole);
    static bool written(const FileState& f, std::int32_t second, bool& whole);

    SaveMode mode_;
    StoreHooks hooks_;
    std::unique_ptr<FileState> current_;
    std::unique_ptr<FileState> retired_;  // the old hour's file, open for late blocks for a while
    bool seenSecondStart_ = false;
    // A file that could not be created: wait until this second (hourly), or for good.
    bool blocked_ = false;
    std::int64_t blockedUntil_ = 0;
    std::uint64_t stampCounter_ = 0;
    StoreCounters counters_;
    std::chrono::milliseconds madeAt_{0};
    std::int64_t fillerSeconds_ = 0;
};

}  // namespace monitor
