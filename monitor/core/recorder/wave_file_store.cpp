/*
 * Turns a stream of sample blocks into files that hold one record per second. ConsumeNode decides
 * which file a block belongs to, closing and opening files as time, rate or hour demand; place
 * then gathers samples in a reassembly slot until the second is whole, and WriteSecondRecord puts
 * it at its index. Two file states are swapped at an hour change, so the old hour can still take
 * late blocks. Incomplete seconds reach the file only when their slot is needed or the file is
 * closed.
 */
#include "monitor/core/recorder/wave_file_store.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "formats/event_second_record.h"

namespace monitor {
namespace {

// Marks an unused entry of writtenSecond; it cannot equal a block's second, since nodeInRange
// refuses negative times.
constexpr std::int32_t kNoSecond = std::numeric_limits<std::int32_t>::min();

// These bounds guard the array accesses in place: at rate 500, offset 400 with count 100 fits and
// offset 401 does not.
bool nodeInRange(const BlockRingNode& node) {
    return node.time >= 0 && node.rate >= 1 && node.rate <= kMaxSecondSamples && node.count >= 1 &&
           node.count <= kMaxValuesPerNode && node.offset >= 0 && node.offset + node.count <= node.rate;
}

// The first second of the local hour after the one holding `t`.
std::int64_t nextLocalHour(std::int32_t t) {
    const std::time_t when = t;
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr) return static_cast<std::int64_t>(t) + 3600;
    local.tm_min = 0;
    local.tm_sec = 0;
    // 09:42:10 becomes 10:00:00. An hour of 24 is fine, as mktime carries it into the next day,
    // and the -1 below lets it work out daylight saving time itself.
    local.tm_hour += 1;
    local.tm_isdst = -1;
    const std::time_t next = std::mktime(&local);
    // When clocks go back, the repeated hour can map to a time not after t. Such an end would
    // already be past for the next block, so a plain hour is added instead.
    if (next == static_cast<std::time_t>(-1) || next <= when) return static_cast<std::int64_t>(t) + 3600;
    return static_cast<std::int64_t>(next);
}

std::chrono::milliseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

StoreStatus failed(const formats::EventFileStatus& status, const std::filesystem::path& path,
                   bool createFailed = false) {
    StoreStatus s;
    s.ok = false;
    s.createFailed = createFailed;
    s.error = status.error;
    s.detail = status.detail;
    s.path = path;
    return s;
}

}  // namespace

void CWaveFileStore::FileState::reset(std::int32_t second, int samplesPerSecond) {
    start = second;
    rate = samplesPerSecond;
    newest = second;
    skipped = 0;
    hourEnd = nextLocalHour(second);
    // A stamp of 0 marks a free slot; TakeSlot clears the rest when it hands the slot out.
    for (ReassemblySlot& slot : reassembly) slot.useStamp = 0;
    writtenSecond.fill(kNoSecond);
    writtenWhole.fill(0);
}

CWaveFileStore::CWaveFileStore(SaveMode mode, StoreHooks hooks)
    : mode_(mode),
      hooks_(std::move(hooks)),
      current_(std::make_unique<FileState>()),
      retired_(std::make_unique<FileState>()) {
    if (!hooks_.clock) hooks_.clock = steadyNow;
    madeAt_ = hooks_.clock();
}

// Gap seconds that may still be filled: the time since construction plus the margin, less the gaps
// charged so far, across files. With 100 s passed and 30 charged, 70 plus the margin are left. A
// block stamped further ahead starts a new file instead.
std::int64_t CWaveFileStore::fillerSecondsLeft() const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(hooks_.clock() - madeAt_);
    return std::max<std::int64_t>(0, elapsed.count()) + kFillerMarginSeconds - fillerSeconds_;
}

StoreStatus CWaveFileStore::ConsumeNode(const BlockRingNode& node) {
    ++counters_.nodes;
    if (!nodeInRange(node)) {
        ++counters_.badNodes;
        return {};
    }
    const std::int32_t t = node.time;
    FileState& cur = *current_;
    if (cur.writer.isOpen()) {
        const std::int64_t t64 = t;
        if (retired_->writer.isOpen() && t < cur.start && t >= retired_->start) {
            // A late block of the old hour, whose file still takes them.
            if (node.rate != retired_->rate) {
                ++counters_.otherRate;
                return {};
            }
            return place(*retired_, node);
        }
        if (node.rate != cur.rate && t64 <= cur.newest) {
            // A straggler at the rate of a file that has moved on (or of an older second).
            ++counters_.otherRate;
            return {};
        }
        const bool rateChanged = node.rate != cur.rate;
        // A block exactly kLateWindowSeconds behind the newest second is not yet a step back; one
        // second earlier is.
        const bool steppedBack =
            t64 + kLateWindowSeconds < cur.newest || t64 + kLateWindowSeconds < cur.start;
        // Seconds missing in between: newest 100 and a block at 104 give 3. Zero or less means no
        // gap.
        const std::int64_t gap = t64 - cur.newest - 1;
        const bool pastFileBound = gap > 0 && cur.skipped + gap >= kMaxGapSeconds;
        const bool hourChanged = mode_ == SaveMode::Hourly && t64 >= cur.hourEnd;
        // A new hour's file begins at the node anyway: only a gap that fillers would fill counts.
        const bool pastClock = gap > 0 && !pastFileBound && !hourChanged && gap > fillerSecondsLeft();
        if (rateChanged || steppedBack || pastFileBound || pastClock) {
            ++counters_.newTimeBases;
            if (pastClock && !rateChanged && !steppedBack) ++counters_.fillerBudgetJumps;
            if (StoreStatus closed = Close(); !closed) return closed;
        } else if (hourChanged) {
            // The old hour keeps its file for late blocks a while longer.
            if (StoreStatus closed = CloseRetired(); !closed) return closed;
            // The retired state must be closed before the swap, because openAt resets the state
            // that becomes current.
            std::swap(current_, retired_);
        } else if (t < cur.start) {
            ++counters_.beforeStart;
            return {};
        } else {
            StoreStatus placed = place(cur, node);
            // Once the new hour has run kHourTailSeconds, the old file stops waiting for late
            // blocks. The block itself is already stored, even when closing fails and that status
            // is returned.
            if (placed && retired_->writer.isOpen() &&
                cur.newest >= static_cast<std::int64_t>(cur.start) + kHourTailSeconds) {
                placed = CloseRetired();
            }
            return placed;
        }
    }
    // No file: the first one waits for a second start; later ones begin at the node's second.
    if (!seenSecondStart_) {
        if (node.offset != 0) {
            ++counters_.waitingForStart;
            return {};
        }
        seenSecondStart_ = true;
    }
    // After a failed open, Continuous mode stays blocked, since the flag is cleared only below
    // this return; Hourly mode tries again with the first block at or past blockedUntil_.
    if (blocked_ && (mode_ == SaveMode::Continuous || t < blockedUntil_)) {
        ++counters_.beforeStart;
        return {};
    }
    blocked_ = false;
    if (StoreStatus opened = openAt(t, node.rate); !opened) return opened;
    return place(*current_, node);
}

// The state is reset before the file is opened, because hourEnd is needed for blockedUntil_ when
// opening fails. A missing hook counts as a failed open.
StoreStatus CWaveFileStore::openAt(std::int32_t second, int rate) {
    FileState& f = *current_;
    f.reset(second, rate);
    formats::EventFileStatus status = hooks_.openFile ? hooks_.openFile(f.writer, second, rate)
                                                      : formats::EventFileStatus{false, 0, "no file"};
    if (status &&
        (f.writer.layout().stations.size() != 1 || f.writer.layout().stations[0].channelCount != 1 ||
         f.writer.layout().stations[0].samplesPerSecond != rate)) {
        status = {false, 0, "the file's head does not describe one channel at the stream's rate"};
    }
    if (!status) {
        blocked_ = true;
        blockedUntil_ = f.hourEnd;
        if (f.writer.isOpen()) f.writer.close();
        return failed(status, f.writer.path(), true);
    }
    f.recordBuffer.assign(static_cast<std::size_t>(f.writer.layout().recordBytes), 0);
    return {};
}

StoreStatus CWaveFileStore::place(FileState& f, const BlockRingNode& node) {
    const std::int32_t t = node.time;
    if (t > f.newest) {
        const std::int64_t gap = static_cast<std::int64_t>(t) - f.newest - 1;
        f.skipped += gap;
        fillerSeconds_ += gap;
        f.newest = t;
    }
    bool whole = false;
    // A written second is not reopened: a block for a whole one is a duplicate, a block for one
    // written incomplete comes too late.
    if (written(f, t, whole)) {
        if (whole) {
            ++counters_.duplicates;
        } else {
            ++counters_.tooLate;
        }
        return {};
    }
    ReassemblySlot* slot = findSlot(f, t);
    if (slot == nullptr && node.offset == 0 && node.count == f.rate) {
        // A whole second in one node: straight to its place.
        if (StoreStatus s = WriteSecondRecord(f, t, node.status, node.area.data()); !s) return s;
        markWritten(f, t, true);
        return {};
    }
    if (slot == nullptr) {
        if (StoreStatus s = TakeSlot(f, t, slot); !s) return s;
    }
    const auto first = static_cast<std::size_t>(node.offset);
    for (std::size_t i = 0; i < static_cast<std::size_t>(node.count); ++i) {
        // The first sample to arrive for a position stays. covered counts positions, not blocks:
        // at rate 500, samples 0 to 299 and then 200 to 499 add 300 and 200 and make the second
        // whole.
        if (slot->present[first + i] != 0) continue;
        slot->present[first + i] = 1;
        slot->samples[first + i] = node.area[i];
        ++slot->covered;
    }
    // The code of the block that came last stands for a whole second; an incomplete one is written
    // with the filler code instead.
    slot->code = node.status;
    if (slot->covered == f.rate) return writeSlot(f, *slot, slot->code);
    return {};
}

CWaveFileStore::ReassemblySlot* CWaveFileStore::findSlot(FileState& f, std::int32_t second) {
    for (ReassemblySlot& slot : f.reassembly) {
        // A freed slot keeps its old second, so the stamp must be checked as well.
        if (slot.useStamp != 0 && slot.second == second) return &slot;
    }
    return nullptr;
}

StoreStatus CWaveFileStore::TakeSlot(FileState& f, std::int32_t second, ReassemblySlot*& taken) {
    ReassemblySlot* slot = nullptr;
    for (ReassemblySlot& s : f.reassembly) {
        if (s.useStamp == 0) {
            slot = &s;
            break;
        }
    }
    if (slot == nullptr) {
        // Every slot waits: the one taken longest ago goes out with what it holds.
        slot = &*std::min_element(f.reassembly.begin(), f.reassembly.end(),
                                  [](const auto& a, const auto& b) { return a.useStamp < b.useStamp; });
        ++counters_.evicted;
        if (StoreStatus s = writeSlot(f, *slot, formats::kFillerRecordCode); !s) return s;
    }
    slot->second = second;
    slot->code = formats::kNormalRecordCode;
    slot->useStamp = ++stampCounter_;
    slot->covered = 0;
    slot->present.fill(0);
    // These zeros are what a missing sample is written as.
    slot->samples.fill(0);
    taken = slot;
    return {};
}

StoreStatus CWaveFileStore::writeSlot(FileState& f, ReassemblySlot& slot, std::int32_t code) {
    bool wasWhole = false;
    if (written(f, slot.second, wasWhole) && wasWhole) {
        // Its record already holds the whole second.
        slot.useStamp = 0;
        return {};
    }
    const bool whole = slot.covered == f.rate;
    StoreStatus s = WriteSecondRecord(f, slot.second, code, slot.samples.data());
    // Freed whether or not the write worked, so a failed write cannot hold the slot; the second is
    // then not marked as written.
    slot.useStamp = 0;
    if (s) markWritten(f, slot.second, whole);
    return s;
}

StoreStatus CWaveFileStore::WriteSecondRecord(FileState& f, std::int32_t second, std::int32_t code,
                                              const std::int32_t* samples) {
    // Records are addressed by second: with start 1000, second 1005 is record 5. The second must
    // not lie before f.start, which ConsumeNode sees to, or the index would wrap to a huge number.
    const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(second) - f.start);
    const std::span<const std::int32_t> values(samples, static_cast<std::size_t>(f.rate));
    if (!formats::encodeStationSecond(f.writer.layout(), code, values, f.recordBuffer)) {
        return failed({false, 0, "a record does not fit the file's layout"}, f.writer.path());
    }
    if (const formats::EventFileStatus status = f.writer.writeRecords(index, f.recordBuffer); !status) {
        return failed(status, f.writer.path());
    }
    ++counters_.secondsWritten;
    return {};
}

void CWaveFileStore::markWritten(FileState& f, std::int32_t second, bool whole) {
    const std::size_t at = static_cast<std::uint32_t>(second) % FileState::kWrittenWindow;
    // A second written out late (a slot freed for a newer one) lies a window or more before the
    // newer second that shares its entry: no block can belong to it any more.
    if (f.writtenSecond[at] != kNoSecond && f.writtenSecond[at] > second) return;
    f.writtenSecond[at] = second;
    f.writtenWhole[at] = whole ? 1 : 0;
}

bool CWaveFileStore::written(const FileState& f, std::int32_t second, bool& whole) {
    const std::size_t at = static_cast<std::uint32_t>(second) % FileState::kWrittenWindow;
    // The entry may by now belong to another second that shares it, so the second itself is
    // compared.
    if (f.writtenSecond[at] != second) return false;
    whole = f.writtenWhole[at] != 0;
    return true;
}

StoreStatus CWaveFileStore::closeFile(FileState& f) {
    if (!f.writer.isOpen()) return {};
    StoreStatus result;
    // Seconds still waiting keep what arrived of them, in the order of their seconds.
    std::vector<ReassemblySlot*> waiting;
    for (ReassemblySlot& slot : f.reassembly) {
        if (slot.useStamp != 0) waiting.push_back(&slot);
    }
    std::sort(waiting.begin(), waiting.end(),
              [](const auto* a, const auto* b) { return a->second < b->second; });
    for (ReassemblySlot* slot : waiting) {
        ++counters_.evicted;
        // The first error is kept and the remaining seconds are still tried.
        if (StoreStatus s = writeSlot(f, *slot, formats::kFillerRecordCode); !s && result) result = s;
        slot->useStamp = 0;
    }
    ClosedStreamFile closed;
    closed.path = f.writer.path();
    closed.startTime = f.start;
    closed.records = f.writer.recordCount();
    const formats::EventFileStatus finished = f.writer.finish();
    closed.headerWritten = static_cast<bool>(finished);
    if (!finished && result) result = failed(finished, closed.path);
    // Called even when finish failed; headerWritten tells the two cases apart.
    if (hooks_.fileClosed) hooks_.fileClosed(closed);
    return result;
}

StoreStatus CWaveFileStore::CloseRetired() {
    return closeFile(*retired_);
}

StoreStatus CWaveFileStore::Close() {
    // The older file goes first, so files are reported in time order. The current one is closed
    // even if this fails, and the earlier error is the one returned.
    StoreStatus retired = closeFile(*retired_);
    StoreStatus current = closeFile(*current_);
    return retired ? current : retired;
}

}  // namespace monitor
