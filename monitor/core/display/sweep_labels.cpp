/*
 * Builds the strings the waveform view shows and works out the room some of them take. The label
 * functions turn numbers into text through formatText, which sizes its result to fit. Values that
 * might not convert cleanly pass through usableFraction or truncatedInt first, so a bad input
 * still yields a printable label. Nothing is kept between calls.
 */
#include "monitor/core/display/sweep_labels.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <limits>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/display/display_range.h"
#include "platform/text/gbk_codec.h"

namespace monitor {

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up the list it is given, so it runs on a copy and leaves args intact
    // for the writing pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // vsnprintf also writes a terminating null: for "abc", n is 3 and the buffer needs 4, or
        // the last character would be cut. The second resize drops the null again.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

namespace {

std::tm localTime(std::int32_t time) {
    std::tm tm{};
    const std::time_t t = time;
    // A failed conversion gives an all-zero tm, which toolbarTimeText prints as 1900-01-00.
    if (localtime_r(&t, &tm) == nullptr) tm = std::tm{};
    return tm;
}

float usableFraction(float fraction) {
    return std::isfinite(fraction) && fraction >= 0.0f && fraction < 1.0f ? fraction : 0.0f;
}

// Converting a double outside the int range is undefined, so NaN and both limits are handled
// before the cast, which drops the fraction: -2.7 gives -2.
int truncatedInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

std::string text(int id) {
    return std::string(monitorString(id));
}

}  // namespace

std::string toolbarTimeText(std::int32_t time, float fraction) {
    const std::tm tm = localTime(time);
    return formatText("%04d-%02d-%02d %02d:%02d:%.3f", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec + static_cast<double>(usableFraction(fraction)));
}

std::string channelTipText(const ChannelDisplay& channel, const SweepRow& row) {
    const std::int32_t kind = normalizedUnitKind(channel.unitKind);
    const std::string unit(viewUnitName(kind));
    std::string tip;
    if (kind == 0) {
        tip = formatText(
            "%s\nRange(%s): [%d] [%d]\nCurrent Data(%s): %d %d %d\nTime=", channel.displayName.c_str(),
            unit.c_str(), truncatedInt(channel.displayMax), truncatedInt(channel.displayMin), unit.c_str(),
            row.blockMax, row.blockMin, row.blockMean);
    } else {
        // Only the block statistics are divided; the display limits are already in the channel's
        // unit. The divisor is a double, so the integer statistics keep their fraction.
        const double d = unitDivisor(kind, channel.factor);
        tip = formatText(
            "%s\nRange(%s): [%.3G] [%.3G]\nCurrent Data(%s): %G %G %G\nTime=", channel.displayName.c_str(),
            unit.c_str(), static_cast<double>(channel.displayMax), static_cast<double>(channel.displayMin),
            unit.c_str(), row.blockMax / d, row.blockMin / d, row.blockMean / d);
    }
    const std::tm tm = localTime(row.newestTime);
    char when[64];
    // strftime returns 0 when the text does not fit and leaves the buffer's contents unspecified,
    // hence the explicit empty string.
    if (std::strftime(when, sizeof when, "%Y-%m-%d,%H:%M:%S", &tm) == 0) when[0] = '\0';
    // Milliseconds are cut, not rounded, so the fraction never carries into the seconds already
    // formatted.
    const int ms = static_cast<int>(usableFraction(row.newestFraction) * 1000.0f);
    tip += when;
    tip += formatText(".%03d", ms > 999 ? 999 : ms);
    return tip;
}

std::string channelStateLabel(std::int32_t status, std::int32_t rate, std::int32_t phase) {
    std::string kindText;
    if (status == 4) kindText = text(kStrongMotionCalibrationString);
    if (status == 2) kindText = text(kSineCalibrationString);
    if (status == 6) kindText = text(kPseudoRandomCalibrationString);
    std::string phaseText;
    if (phase == 1) phaseText = text(kLinearPhaseString);
    if (phase == 2) phaseText = text(kMinimumPhaseString);
    // Empty texts keep their separators: rate 100 with neither phase nor kind gives "100sps" and
    // two spaces.
    if (rate >= 1 && rate <= 500) return formatText("%dsps %s %s", rate, phaseText.c_str(), kindText.c_str());
    return formatText("%s %s", phaseText.c_str(), kindText.c_str());
}

std::string axisStartLabel() {
    return formatText("%d", 0);
}

std::string axisEndLabel(int sweepSeconds) {
    return formatText("%dSec", sweepSeconds);
}

std::string axisTickLabel(int seconds) {
    return formatText("%d", seconds);
}

std::string amplitudeLabel(float value, std::int32_t unitKind) {
    const std::int32_t kind = normalizedUnitKind(unitKind);
    if (kind == 0) return formatText("%d %s", truncatedInt(value), "count");
    return formatText("%.3G %s", static_cast<double>(value), std::string(viewUnitName(kind)).c_str());
}

int labelBoxWidth(const std::string& label, int averageCharWidth) {
    // For example, "60Sec" is 5 bytes, so at 8 pixels a character the box is 48 wide.
    return static_cast<int>(text::gbkByteLength(label) + 1) * averageCharWidth;
}

PixelRect stateLabelPlace(const PixelRect& plot, int rows, int row, const std::string& label,
                          int averageCharWidth, int lineHeight) {
    const RowBand r = rowBand(plot, rows, row);
    const int length = static_cast<int>(text::gbkByteLength(label));
    // With 10 bytes, 8 pixels a character and a right edge of 800, the left edge is 640.
    return {plot.right - 2 * length * averageCharWidth, r.top + 1, plot.right, r.top + lineHeight + 1};
}

}  // namespace monitor
