/*
 * Carries display settings from a channel list into editable copies, between a copy and the values
 * shown for it, and back into the list. The unit tables are indexed by list position, and `inList`
 * guards every lookup. `applyDisplayParamCopies` pairs copies with channels purely by their order
 * among the displayed ones, not by name, so the displayed flags and the list order must be the
 * same as when `displayParamCopies` ran.
 */
#include "monitor/core/display/display_params.h"

#include <array>

#include "monitor/core/display/display_range.h"

namespace monitor {

namespace {

constexpr std::array<int, kUnitListEntries> kUnitListStrings = {285, 282, 284};
constexpr std::array<int, kUnitListEntries> kRangeUnitStrings = {314, 315, 313};
constexpr std::array<std::int32_t, kUnitListEntries> kKindOfIndex = {kUnitCount, kUnitMillivolt, kUnitGal};

bool inList(int unitIndex) {
    return unitIndex >= 0 && unitIndex < kUnitListEntries;
}

}  // namespace

int unitIndexOfKind(std::int32_t unitKind) {
    switch (unitKind) {
        case kUnitCount:
            return kCountUnitIndex;
        case kUnitMillivolt:
            return kMillivoltUnitIndex;
        case kUnitMicrometrePerSecond:
        case kUnitGal:
            return kGalUnitIndex;
        default:
            return kNoUnitIndex;
    }
}

std::optional<std::int32_t> unitKindOfIndex(int unitIndex) {
    if (!inList(unitIndex)) return std::nullopt;
    return kKindOfIndex[static_cast<std::size_t>(unitIndex)];
}

int unitListString(int unitIndex) {
    return inList(unitIndex) ? kUnitListStrings[static_cast<std::size_t>(unitIndex)] : 0;
}

int sensitivityLabelString(int unitIndex) {
    switch (unitIndex) {
        case kMillivoltUnitIndex:
            return 286;
        case kGalUnitIndex:
            return 288;
        default:
            return 0;
    }
}

int rangeUnitString(int unitIndex) {
    return inList(unitIndex) ? kRangeUnitStrings[static_cast<std::size_t>(unitIndex)] : 0;
}

std::optional<float> defaultSensitivity(int unitIndex) {
    switch (unitIndex) {
        case kMillivoltUnitIndex:
            return 4.0f;
        case kGalUnitIndex:
            return 500.0f;
        default:
            return std::nullopt;
    }
}

// Derived from the label ids, so a unit with a sensitivity label is exactly one whose sensitivity
// is shown and checked by `sensitivityAccepted`.
bool sensitivityShown(int unitIndex) {
    return sensitivityLabelString(unitIndex) != 0;
}

ShownDisplayValues showDisplayCopy(const DisplayParamCopy& copy) {
    ShownDisplayValues shown;
    shown.displayMax = copy.displayMax;
    shown.displayMin = copy.displayMin;
    shown.unitIndex = unitIndexOfKind(copy.unitKind);
    shown.sensitivity = copy.factor;
    return shown;
}

void storeDisplayCopy(DisplayParamCopy& copy, const ShownDisplayValues& shown) {
    copy.displayMax = shown.displayMax;
    copy.displayMin = shown.displayMin;
    // Without a unit of the list (a MHz channel) the copy keeps its own kind and factor.
    const std::optional<std::int32_t> kind = unitKindOfIndex(shown.unitIndex);
    if (!kind) return;
    copy.unitKind = *kind;
    // Counts are always stored with factor 1, so a sensitivity left over from another unit cannot
    // reach a count channel.
    copy.factor = *kind != kUnitCount ? shown.sensitivity : 1.0f;
}

bool sensitivityAccepted(int unitIndex, float sensitivity) {
    return !sensitivityShown(unitIndex) || usableFactor(sensitivity);
}

bool sweepSecondsAccepted(std::uint32_t seconds) {
    // The comparison is unsigned, so a negative entry converted to uint32 is refused as too large:
    // -1 arrives as 4294967295.
    return seconds >= static_cast<std::uint32_t>(kMinSweepSeconds) &&
           seconds <= static_cast<std::uint32_t>(kMaxSweepSeconds);
}

std::vector<DisplayParamCopy> displayParamCopies(const ChannelDisplayList& channels) {
    std::vector<DisplayParamCopy> copies;
    for (const ChannelDisplay& c : channels) {
        if (!c.displayed) continue;
        copies.push_back({c.siteName, c.displayName, c.displayMax, c.displayMin, c.unitKind, c.factor});
    }
    return copies;
}

void applyDisplayParamCopies(ChannelDisplayList& channels, const std::vector<DisplayParamCopy>& copies) {
    std::size_t k = 0;
    for (ChannelDisplay& c : channels) {
        if (!c.displayed) continue;
        // With fewer copies than displayed channels the rest keep their settings; surplus copies
        // are ignored.
        if (k >= copies.size()) break;
        // The index advances before any unit check, so a channel that refuses its copy's unit
        // still uses that copy up and later channels stay aligned. With channels hidden, shown,
        // shown, the second takes copy 0 and the third copy 1.
        const DisplayParamCopy& copy = copies[k++];
        c.displayMax = copy.displayMax;
        c.displayMin = copy.displayMin;
        if (c.unitKind == kUnitMegahertz) continue;
        // Kind and factor are taken together or not at all, because a factor only has meaning for
        // its own unit. The range above has been taken either way.
        if (copy.unitKind < 0 || copy.unitKind >= kUnitKindCount || !usableFactor(copy.factor)) continue;
        c.unitKind = copy.unitKind;
        c.factor = copy.factor;
    }
}

}  // namespace monitor
