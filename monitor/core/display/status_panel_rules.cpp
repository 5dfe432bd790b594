/*
 * Turns level codes, readings, storage sizes and a client rectangle into control ids, texts and
 * drawing measures, without touching a widget. `storageUsage` yields the used fraction that
 * `pieSpanSixteenths` takes as an angle, while `pieGeometry` separately places the circle and the
 * legend. The functions keep no state between calls.
 */
#include "monitor/core/display/status_panel_rules.h"

#include <algorithm>
#include <cmath>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/display/sweep_labels.h"

namespace monitor {

int levelField(int channelCode) {
    if (channelCode >= 1 && channelCode <= 3) return kZeroOffsetField1 + channelCode - 1;
    // The code is negative here, so subtracting it counts upwards: -3 gives 1280 + 3 - 1 = 1282.
    if (channelCode <= -1 && channelCode >= -3) return kPeakField1 - channelCode - 1;
    return 0;
}

std::string levelText(std::int32_t value, int kind) {
    // Three significant digits, with an exponent once the value needs more than three integer
    // digits: 1000 counts give "2.5", 1234567 counts give "3.09E+03".
    if (kind == kLevelZeroOffset) return formatText("%.3G", value / kZeroOffsetCountsPerMillivolt);
    if (kind == kLevelPeak) return formatText("%.3G", value / kPeakCountsPerGal);
    return {};
}

std::string fixed3Text(float value) {
    return formatText("%.3f", static_cast<double>(value));
}

ChannelLabelIds channelLabelIds(int channel) {
    if (channel == 1) return {kZeroOffsetLabel1, kPeakLabel1};
    if (channel == 2) return {kZeroOffsetLabel1 + 1, kPeakLabel1 + 1};
    return {kZeroOffsetLabel1 + 2, kPeakLabel1 + 2};
}

StorageUsage storageUsage(float totalMb, float freeMb) {
    StorageUsage usage;
    const double used = static_cast<double>(totalMb) - freeMb;
    // A report without a memory total (0) must not give 0/0; free above total is no negative use.
    if (totalMb > 0.0f && std::isfinite(totalMb) && std::isfinite(used)) {
        // With 100 MB in total and 25 MB free, 75 MB are used and the fraction is 0.75. The finite
        // checks above are needed because clamping would let a NaN through.
        usage.fraction = static_cast<float>(std::clamp(used / totalMb, 0.0, 1.0));
    }
    const std::string usedFormat(monitorString(kUsedStorageString));
    const std::string freeFormat(monitorString(kFreeStorageString));
    // The formats come from our own string table and take one double each.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    usage.usedText = formatText(usedFormat.c_str(), used);
    usage.freeText = formatText(freeFormat.c_str(), static_cast<double>(freeMb));
#pragma GCC diagnostic pop
    return usage;
}

PieGeometry pieGeometry(int left, int top, int right, int bottom, int lineHeight, int averageCharWidth) {
    PieGeometry g;
    // Keeps two and a half text lines below the circle for the legend. With a client area 80 wide
    // and 100 high and a line height of 16, b is 60, so the circle runs from x 10 to 70 and from y
    // 0 to 60.
    const int b = static_cast<int>(std::trunc(bottom - 2.5 * lineHeight));
    const int d = std::min(right - left, b - top);
    g.squareSide = std::min(averageCharWidth, lineHeight);
    g.squareX = left + 2;
    g.textX = left + 2 + g.squareSide + 2;
    g.usedLineY = b;
    g.freeLineY = bottom - lineHeight;
    // The legend positions are already set, so the texts can be placed even when there is no room
    // for a circle.
    if (d <= 0) return g;
    const int r = d / 2;
    const int mid = (right - left) / 2;
    g.hasCircle = true;
    g.circleLeft = mid - r;
    g.circleRight = mid + r;
    g.circleTop = 0;
    g.circleBottom = d;
    return g;
}

int pieSpanSixteenths(float fraction) {
    // NaN and infinity become an empty sector before the clamp. A fraction of 0.75 gives 4320, a
    // full circle 5760.
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    return static_cast<int>(std::lround(f * 360.0f * 16.0f));
}

}  // namespace monitor
