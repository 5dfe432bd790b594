/*
 * Computes new display ranges in double precision, checks that both ends fit a float, and only
 * then narrows them. Zooming and centring share that path and finish in `settleRange`; when the
 * check fails they return the old range unsettled. `autoCentreRange` uses the same check but skips
 * settling.
 */
#include "monitor/core/display/display_range.h"

#include <array>
#include <cmath>
#include <limits>

namespace monitor {

namespace {

constexpr std::array<std::string_view, 5> kViewUnitNames = {"count", "mV", "um/s", "gal", "MHz"};

// A double can be finite and still exceed the largest float, and converting such a value is
// undefined behaviour, so this must pass before each narrowing cast.
bool finiteAsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

}  // namespace

std::int32_t normalizedUnitKind(std::int32_t unitKind) {
    return unitKind >= 0 && unitKind < static_cast<std::int32_t>(kViewUnitNames.size()) ? unitKind : 0;
}

std::string_view viewUnitName(std::int32_t unitKind) {
    return kViewUnitNames[static_cast<std::size_t>(normalizedUnitKind(unitKind))];
}

double unitDivisor(std::int32_t unitKind, float factor) {
    switch (normalizedUnitKind(unitKind)) {
        case 0:
            return 1.0;
        case 1:
            return kMillivoltCounts;
        default:
            return usableFactor(factor) ? static_cast<double>(factor) : 1.0;
    }
}

DisplayRange settleRange(DisplayRange r, std::int32_t unitKind) {
    if (normalizedUnitKind(unitKind) == 0) {
        r.max = std::ceil(r.max);
        r.min = std::ceil(r.min);
    }
    // Tested after the rounding, because rounding can itself collapse a range: counts 2.9 and 2.1
    // both become 3, and are then widened to 11 and -5.
    if (r.max == r.min) {
        r.max = static_cast<float>(r.max + kCollapsedRangeWidening);
        r.min = static_cast<float>(r.min - kCollapsedRangeWidening);
    }
    return r;
}

namespace {

DisplayRange scaleAboutCentre(DisplayRange r, std::int32_t unitKind, double factor, bool limitCounts) {
    const double c = (static_cast<double>(r.max) + r.min) * 0.5;
    const double max = c + (r.max - c) * factor;
    const double min = c - (c - r.min) * factor;
    if (!finiteAsFloat(max) || !finiteAsFloat(min)) return r;
    // Only `zoomOut` asks for this limit, so a count range already beyond it can still be zoomed
    // in.
    if (limitCounts && normalizedUnitKind(unitKind) == 0 &&
        (max > kCountRangeLimit || min < -kCountRangeLimit)) {
        return r;
    }
    return settleRange({static_cast<float>(max), static_cast<float>(min)}, unitKind);
}

}  // namespace

DisplayRange zoomIn(DisplayRange r, std::int32_t unitKind) {
    return scaleAboutCentre(r, unitKind, 0.5, false);
}

DisplayRange zoomOut(DisplayRange r, std::int32_t unitKind) {
    return scaleAboutCentre(r, unitKind, 2.0, true);
}

DisplayRange centreOnMean(DisplayRange r, std::int32_t unitKind, float factor, std::int32_t blockMean) {
    // The absolute value keeps the width positive, so a range with max below min comes out
    // upright.
    const double half = std::fabs(static_cast<double>(r.max) - r.min) * 0.5;
    // The mean is in counts and the range in units. For mV, a mean of 16000 is 2, so a range of 0
    // to 10 becomes -3 to 7.
    const double c = blockMean / unitDivisor(unitKind, factor);
    const double max = c + half;
    const double min = c - half;
    if (!finiteAsFloat(max) || !finiteAsFloat(min)) return r;
    return settleRange({static_cast<float>(max), static_cast<float>(min)}, unitKind);
}

bool autoCentreRange(DisplayRange& r, std::int32_t unitKind, float factor) {
    // Compares magnitudes only, so a range with two equal ends also counts as symmetric and stays.
    if (std::fabs(r.max) == std::fabs(r.min)) return false;
    const double d = unitDivisor(unitKind, factor);
    // For mV this gives 1024 / 8000, a range of ±0.128.
    const double max = kAutoCentreCounts / d;
    const double min = -kAutoCentreCounts / d;
    if (!finiteAsFloat(max) || !finiteAsFloat(min)) return false;
    r.max = static_cast<float>(max);
    r.min = static_cast<float>(min);
    return true;
}

}  // namespace monitor
