/*
 * Collects the last closed file of each stream and hands out a merge job once three files cover
 * overlapping seconds. noteClosed stores the file, drops entries that do not overlap the newest
 * and, when none is missing, takes the paths and empties the list.
 */
#include "monitor/core/recorder/merge_name_list.h"

#include <string>

namespace monitor {
namespace {

// Ends are exclusive and summed in 64 bits: start 100 with 10 records ends at 110, so a file
// starting at 110 does not overlap it.
bool overlaps(const ClosedComponentFile& a, const ClosedComponentFile& b) {
    const std::int64_t aEnd = static_cast<std::int64_t>(a.startTime) + static_cast<std::int64_t>(a.records);
    const std::int64_t bEnd = static_cast<std::int64_t>(b.startTime) + static_cast<std::int64_t>(b.records);
    return a.startTime < bEnd && b.startTime < aEnd;
}

}  // namespace

std::optional<MergeJob> MergeNameList::noteClosed(int stream, ClosedComponentFile file) {
    if (stream < 0 || stream >= kMergedComponents) return std::nullopt;
    entries_[static_cast<std::size_t>(stream)] = std::move(file);

    const ClosedComponentFile* newest = nullptr;
    for (const auto& e : entries_) {
        if (e && (!newest || e->startTime > newest->startTime)) newest = &*e;
    }
    // A copy, because the loop may reset the very entry newest points to: a file of 0 records does
    // not overlap even itself.
    const ClosedComponentFile keep = *newest;
    for (auto& e : entries_) {
        if (e && !overlaps(*e, keep)) e.reset();
    }
    for (const auto& e : entries_) {
        if (!e) return std::nullopt;
    }

    MergeJob job;
    for (std::size_t i = 0; i < entries_.size(); ++i) job.inputs[i] = entries_[i]->path;
    job.output = mergedFilePath(job.inputs[0]);
    // Emptied before the path check, so a name without a usable base uses up its entries too.
    clear();
    if (job.output.empty()) return std::nullopt;
    return job;
}

void MergeNameList::clear(int stream) {
    if (stream >= 0 && stream < kMergedComponents) entries_[static_cast<std::size_t>(stream)].reset();
}

const std::optional<ClosedComponentFile>& MergeNameList::entry(int stream) const {
    static const std::optional<ClosedComponentFile> none;
    if (stream < 0 || stream >= kMergedComponents) return none;
    return entries_[static_cast<std::size_t>(stream)];
}

std::filesystem::path mergedFilePath(const std::filesystem::path& firstComponent) {
    const std::string name = firstComponent.filename().string();
    std::string base = name.substr(0, name.find('.'));
    if (base.size() <= 2) return {};
    base.resize(base.size() - 2);
    return firstComponent.parent_path().parent_path() / (base + "_00.dat");
}

}  // namespace monitor
