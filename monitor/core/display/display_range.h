// The display range of one channel in the sweep view, and its units: the unit table, the zoom,
// centre and automatic-centring rules. Pure functions; channel_range.h applies them to a channel's
// display.
//
// Units: kind 0 "count" (1 count per unit), 1 "mV" (8000 counts per unit), 2 "um/s", 3 "gal"
// and 4 "MHz" (the channel's own factor in counts per unit). A unit kind outside 0..4 is read as
// 0, and a factor that is not a positive finite number as 1, so that no lookup runs off the
// table and no division by zero reaches the drawing.
#pragma once

#include <cstdint>
#include <string_view>

#include "monitor/core/config/channel_names.h"

namespace monitor {

inline constexpr double kMillivoltCounts = 8000.0;  // the view's counts per mV
// The half range given to a collapsed range, and the automatic-centring range in counts.
inline constexpr double kCollapsedRangeWidening = 8.0;
inline constexpr double kAutoCentreCounts = 1024.0;

// The unit name of a kind ("count", "mV", "um/s", "gal", "MHz"); kinds outside 0..4 read as 0.
std::string_view viewUnitName(std::int32_t unitKind);
// The kind itself when it is 0..4, else 0.
std::int32_t normalizedUnitKind(std::int32_t unitKind);
// Counts per unit: 1, 8000, or the factor (1 when the factor is not usable).
double unitDivisor(std::int32_t unitKind, float factor);

struct DisplayRange {
    float max = 1024.0f;
    float min = -1024.0f;
    friend bool operator==(const DisplayRange&, const DisplayRange&) = default;
};

// After every zoom or centring: a count range is rounded up to whole counts; a range whose ends
// are equal is widened by 8 on each side.
DisplayRange settleRange(DisplayRange r, std::int32_t unitKind);

// Halves the range about its centre, then settles it.
DisplayRange zoomIn(DisplayRange r, std::int32_t unitKind);
// Doubles the range about its centre, then settles it. The old range stays when the new one is
// not finite as a float, or, for a count channel, reaches beyond ±2147483648.
DisplayRange zoomOut(DisplayRange r, std::int32_t unitKind);
// Centres the range on the block mean (counts) in the channel's unit, keeping its width, then
// settles it. The old range stays when the new one is not finite.
DisplayRange centreOnMean(DisplayRange r, std::int32_t unitKind, float factor, std::int32_t blockMean);
// Turning automatic centring on: a range whose ends differ in magnitude becomes ±1024 counts in
// the channel's unit; a symmetric one stays, and so does one whose new ends would not be finite
// as floats. Reports whether it changed.
bool autoCentreRange(DisplayRange& r, std::int32_t unitKind, float factor);

}  // namespace monitor
