// The rules of the display parameter dialog: the sweep time it accepts, how a channel's unit
// kind appears in its unit list, how the shown values are stored back into a copy of a channel
// group and which values it refuses, and how the copies go back to the groups after OK. Pure
// functions; the dialog and the view call them on the GUI thread.
//
// The unit list has three entries: index 0 "count" (kind 0), 1 "电压(毫伏)" (kind 1, mV) and 2
// "gal" (kind 3). A kind-2 (um/s) copy shows as index 2 and becomes kind 3 when stored. A kind-4
// (MHz) copy, or one of a kind outside 0..4, shows no unit (index -1) and keeps its kind and
// factor when stored: no negative kind is ever stored and no text lookup runs off its table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "monitor/core/config/channel_display.h"

namespace monitor {

// Sweep seconds the view accepts: enough for any sweep a plot can show, small enough that no
// product of them (blocks per sweep, samples per sweep, pixel positions) overflows.
inline constexpr int kMinSweepSeconds = 1;
inline constexpr int kMaxSweepSeconds = 3600;
inline constexpr int kDefaultSweepSeconds = 30;

// String ids of the dialog's texts.
inline constexpr int kSweepZeroString = 133;    // "扫描时间不能小于零"
inline constexpr int kEqualBoundsString = 134;  // "采样值的上下限不能相等！"

// The unit list's entries.
inline constexpr int kUnitListEntries = 3;
inline constexpr int kCountUnitIndex = 0;
inline constexpr int kMillivoltUnitIndex = 1;
inline constexpr int kGalUnitIndex = 2;
inline constexpr int kNoUnitIndex = -1;  // no entry selected

// The unit list's index of a unit kind: 0 → 0, 1 → 1, 2 and 3 → 2; any other kind → -1.
int unitIndexOfKind(std::int32_t unitKind);
// The unit kind stored for an index: 0 → 0, 1 → 1, 2 → 3; nullopt outside 0..2.
std::optional<std::int32_t> unitKindOfIndex(int unitIndex);
// The string of the unit list's entry: 285 "count", 282 "电压(毫伏)", 284 "gal"; 0 outside 0..2.
int unitListString(int unitIndex);
// The sensitivity label: 286 "满伏电压(伏):" for index 1, 288 "灵敏度(count/gal):" for index 2;
// 0 (no label: the label and the edit are hidden) for every other index.
int sensitivityLabelString(int unitIndex);
// The range unit label: 314 "(cnt)", 315 "(毫伏)", 313 "(gal)"; 0 (an empty label) outside 0..2.
int rangeUnitString(int unitIndex);
// The sensitivity a newly chosen unit starts with: 4.0 for index 1 (full-scale voltage), 500.0
// for index 2 (counts per gal); nullopt for the others (the shown value stays).
std::optional<float> defaultSensitivity(int unitIndex);
// Whether the sensitivity edit is shown for a unit index (1 and 2).
bool sensitivityShown(int unitIndex);

// One channel as the dialog edits it: a copy of a displayed channel's display fields.
struct DisplayParamCopy {
    std::string siteName;     // UTF-8
    std::string displayName;  // UTF-8
    float displayMax = kInitialDisplayMax;
    float displayMin = kInitialDisplayMin;
    std::int32_t unitKind = kUnitCount;
    float factor = 1.0f;
    friend bool operator==(const DisplayParamCopy&, const DisplayParamCopy&) = default;
};

// The values the dialog shows for a copy.
struct ShownDisplayValues {
    float displayMax = 0.0f;
    float displayMin = 0.0f;
    int unitIndex = kNoUnitIndex;
    // The copy's factor, shown only when `sensitivityShown(unitIndex)`.
    float sensitivity = 0.0f;
};

// "show": the copy's range, its unit index, and its factor as the sensitivity.
ShownDisplayValues showDisplayCopy(const DisplayParamCopy& copy);
// "store": the range from the edits; with a unit index of 0..2 the unit kind of that index and
// the factor := the sensitivity (1.0 for counts). With any other index the copy keeps its kind
// and factor.
void storeDisplayCopy(DisplayParamCopy& copy, const ShownDisplayValues& shown);

// Whether the dialog accepts a sensitivity: for index 1 and 2 it must be a usable factor
// (`usableFactor`: above 0, and not so small that a display bound overflows); the hidden edit of
// the other indexes is not checked.
bool sensitivityAccepted(int unitIndex, float sensitivity);
// Whether the dialog accepts sweep seconds (kMinSweepSeconds .. kMaxSweepSeconds).
bool sweepSecondsAccepted(std::uint32_t seconds);

// The copies of the displayed channels, in list order.
std::vector<DisplayParamCopy> displayParamCopies(const ChannelDisplayList& channels);
// After OK: the k-th displayed channel takes the k-th copy's range; its unit kind and factor
// only when its own kind is not 4 and the copy's kind (0..4) and factor are usable. Channels
// beyond the copies stay as they are.
void applyDisplayParamCopies(ChannelDisplayList& channels, const std::vector<DisplayParamCopy>& copies);

}  // namespace monitor
