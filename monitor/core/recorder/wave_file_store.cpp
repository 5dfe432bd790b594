#include "monitor/core/recorder/wave_file_store.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "formats/event_second_record.h"

namespace monitor {
namespace {

constexpr std::int32_t kNoSecond = std::numeric_limits<std::int32_t>::min();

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
    local.tm_hour += 1;
    local.tm_isdst = -1;
    const std::time_t next = std::mktime(&local);
    if (next == static_cast<std::time_t>(-1) || next <= when) return static_cast<std::int64_t>(t) + 3600;
    return static_cast<std::int64_t>(next);
}

StoreStatus failed(const formats::EventFileStatus& status, const std::filesystem::path& path,
                   bool createFailed = false) {
    StoreStatus s;
    s.ok = false;
    s.createFailed = createFailed;
    s.detail = status.detail;
    s.path = path;
    return s;
}

}  // namespace

CWaveFileStore::CWaveFileStore(SaveMode mode, StoreHooks hooks) : mode_(mode), hooks_(std::move(hooks)) {
    writtenSecond_.fill(kNoSecond);
}

void CWaveFileStore::resetSeconds() {
    for (ReassemblySlot& slot : slots_) slot.useStamp = 0;
    writtenSecond_.fill(kNoSecond);
    writtenWhole_.fill(0);
}

StoreStatus CWaveFileStore::ConsumeNode(const BlockRingNode& node) {
    ++counters_.nodes;
    if (!nodeInRange(node)) {
        ++counters_.badNodes;
        return {};
    }
    const std::int32_t t = node.time;
    if (writer_.isOpen()) {
        const std::int64_t t64 = t;
        if (node.rate != rate_ && t64 <= newest_) {
            // A straggler at the rate of a file that has moved on (or of an older second).
            ++counters_.otherRate;
            return {};
        }
        const bool rateChanged = node.rate != rate_;
        const bool steppedBack = t64 + kLateWindowSeconds < newest_ || t64 + kLateWindowSeconds < start_;
        const bool jumpedAhead = t64 > static_cast<std::int64_t>(newest_) + kMaxGapSeconds;
        const bool hourChanged = mode_ == SaveMode::Hourly && inLaterHour(t);
        if (rateChanged || steppedBack || jumpedAhead || hourChanged) {
            if (!hourChanged) ++counters_.newTimeBases;
            if (StoreStatus closed = Close(); !closed) return closed;
        } else if (t < start_) {
            ++counters_.beforeStart;
            return {};
        } else {
            return place(node);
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
    if (blocked_ && (mode_ == SaveMode::Continuous || t < blockedUntil_)) {
        ++counters_.beforeStart;
        return {};
    }
    blocked_ = false;
    if (StoreStatus opened = openAt(t, node.rate); !opened) return opened;
    return place(node);
}

StoreStatus CWaveFileStore::openAt(std::int32_t second, int rate) {
    resetSeconds();
    start_ = second;
    rate_ = rate;
    newest_ = second;
    hourEnd_ = nextLocalHour(second);
    formats::EventFileStatus status = hooks_.openFile ? hooks_.openFile(writer_, second, rate)
                                                      : formats::EventFileStatus{false, 0, "no file"};
    if (status && (writer_.layout().stations.size() != 1 || writer_.layout().stations[0].channelCount != 1 ||
                   writer_.layout().stations[0].samplesPerSecond != rate)) {
        status = {false, 0, "the file's head does not describe one channel at the stream's rate"};
        writer_.close();
    }
    if (!status) {
        blocked_ = true;
        blockedUntil_ = hourEnd_;
        if (writer_.isOpen()) writer_.close();
        return failed(status, writer_.path(), true);
    }
    recordBuffer_.assign(static_cast<std::size_t>(writer_.layout().recordBytes), 0);
    return {};
}

bool CWaveFileStore::inLaterHour(std::int32_t second) const {
    return second >= hourEnd_;
}

StoreStatus CWaveFileStore::place(const BlockRingNode& node) {
    const std::int32_t t = node.time;
    newest_ = std::max(newest_, t);
    bool whole = false;
    if (written(t, whole)) {
        if (whole) {
            ++counters_.duplicates;
        } else {
            ++counters_.tooLate;
        }
        return {};
    }
    ReassemblySlot* slot = findSlot(t);
    if (slot == nullptr && node.offset == 0 && node.count == rate_) {
        // A whole second in one node: straight to its place.
        if (StoreStatus s = WriteSecondRecord(t, node.status, node.area.data()); !s) return s;
        markWritten(t, true);
        return {};
    }
    if (slot == nullptr) {
        if (StoreStatus s = TakeSlot(t, slot); !s) return s;
    }
    const auto first = static_cast<std::size_t>(node.offset);
    for (std::size_t i = 0; i < static_cast<std::size_t>(node.count); ++i) {
        if (slot->present[first + i] != 0) continue;
        slot->present[first + i] = 1;
        slot->samples[first + i] = node.area[i];
        ++slot->covered;
    }
    slot->code = node.status;
    if (slot->covered == rate_) return writeSlot(*slot, slot->code);
    return {};
}

CWaveFileStore::ReassemblySlot* CWaveFileStore::findSlot(std::int32_t second) {
    for (ReassemblySlot& slot : slots_) {
        if (slot.useStamp != 0 && slot.second == second) return &slot;
    }
    return nullptr;
}

StoreStatus CWaveFileStore::TakeSlot(std::int32_t second, ReassemblySlot*& taken) {
    ReassemblySlot* slot = nullptr;
    for (ReassemblySlot& s : slots_) {
        if (s.useStamp == 0) {
            slot = &s;
            break;
        }
    }
    if (slot == nullptr) {
        // Every slot waits: the one taken longest ago goes out with what it holds.
        slot = &*std::min_element(slots_.begin(), slots_.end(),
                                  [](const auto& a, const auto& b) { return a.useStamp < b.useStamp; });
        ++counters_.evicted;
        if (StoreStatus s = writeSlot(*slot, formats::kFillerRecordCode); !s) return s;
    }
    slot->second = second;
    slot->code = formats::kNormalRecordCode;
    slot->useStamp = ++stampCounter_;
    slot->covered = 0;
    slot->present.fill(0);
    slot->samples.fill(0);
    taken = slot;
    return {};
}

StoreStatus CWaveFileStore::writeSlot(ReassemblySlot& slot, std::int32_t code) {
    const bool whole = slot.covered == rate_;
    StoreStatus s = WriteSecondRecord(slot.second, code, slot.samples.data());
    slot.useStamp = 0;
    if (s) markWritten(slot.second, whole);
    return s;
}

StoreStatus CWaveFileStore::WriteSecondRecord(std::int32_t second, std::int32_t code,
                                              const std::int32_t* samples) {
    const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(second) - start_);
    const std::span<const std::int32_t> values(samples, static_cast<std::size_t>(rate_));
    if (!formats::encodeStationSecond(writer_.layout(), code, values, recordBuffer_)) {
        return failed({false, 0, "a record does not fit the file's layout"}, writer_.path());
    }
    if (const formats::EventFileStatus status = writer_.writeRecords(index, recordBuffer_); !status) {
        return failed(status, writer_.path());
    }
    ++counters_.secondsWritten;
    return {};
}

void CWaveFileStore::markWritten(std::int32_t second, bool whole) {
    const std::size_t at = static_cast<std::uint32_t>(second) % kWrittenWindow;
    writtenSecond_[at] = second;
    writtenWhole_[at] = whole ? 1 : 0;
}

bool CWaveFileStore::written(std::int32_t second, bool& whole) const {
    const std::size_t at = static_cast<std::uint32_t>(second) % kWrittenWindow;
    if (writtenSecond_[at] != second) return false;
    whole = writtenWhole_[at] != 0;
    return true;
}

StoreStatus CWaveFileStore::Close() {
    if (!writer_.isOpen()) return {};
    StoreStatus result;
    // Seconds still waiting keep what arrived of them, in the order of their seconds.
    std::vector<ReassemblySlot*> waiting;
    for (ReassemblySlot& slot : slots_) {
        if (slot.useStamp != 0) waiting.push_back(&slot);
    }
    std::sort(waiting.begin(), waiting.end(),
              [](const auto* a, const auto* b) { return a->second < b->second; });
    for (ReassemblySlot* slot : waiting) {
        ++counters_.evicted;
        if (StoreStatus s = writeSlot(*slot, formats::kFillerRecordCode); !s && result) result = s;
        slot->useStamp = 0;
    }
    ClosedStreamFile closed;
    closed.path = writer_.path();
    closed.startTime = start_;
    closed.records = writer_.recordCount();
    const formats::EventFileStatus finished = writer_.finish();
    closed.headerWritten = static_cast<bool>(finished);
    if (!finished && result) result = failed(finished, closed.path);
    resetSeconds();
    if (hooks_.fileClosed) hooks_.fileClosed(closed);
    return result;
}

}  // namespace monitor
