// What the status panel at the bottom of the main frame shows, as pure functions: the texts of
// its fields, the storage usage of its pie, and the pie's geometry. The panel (monitor/ui) only
// puts these into its widgets.
#pragma once

#include <cstdint>
#include <string>

namespace monitor {

// Field ids of the status panel (dialog 177).
inline constexpr int kZeroOffsetField1 = 1277;  // 1277, 1278, 1279: zero offsets of channels 1..3
inline constexpr int kPeakField1 = 1280;        // 1280, 1281, 1282: peaks of channels 1..3
inline constexpr int kTemperatureField = 1283;
inline constexpr int kFrequencyErrorField = 1284;
inline constexpr int kClockErrorField = 1285;
inline constexpr int kExternalSupplyField = 1286;
inline constexpr int kNetworkSupplyField = 1287;
inline constexpr int kStoragePieHolder = 1300;
inline constexpr int kZeroOffsetLabel1 = 1305;  // 1305..1307 beside the zero offsets
inline constexpr int kPeakLabel1 = 1308;        // 1308..1310 beside the peaks
inline constexpr int kStoragePieId = 115;

inline constexpr int kUsedStorageString = 457;  // "已用%.1fMB"
inline constexpr int kFreeStorageString = 458;  // "可用%.1fMB"
inline constexpr int kPieFontString = 460;      // "宋体"

// Level kinds of ShowLevel and their fixed scales (the channels' factors are not used here).
inline constexpr int kLevelZeroOffset = 1;  // counts / 400: millivolts
inline constexpr int kLevelPeak = 2;        // counts / 500: gal
inline constexpr double kZeroOffsetCountsPerMillivolt = 400.0;
inline constexpr double kPeakCountsPerGal = 500.0;

// The field of a level code: 1, 2, 3 → 1277, 1278, 1279; −1, −2, −3 → 1280, 1281, 1282; 0 for
// any other code.
int levelField(int channelCode);
// "%.3G" of the value divided by 400 (kind 1) or 500 (kind 2); empty for another kind.
std::string levelText(std::int32_t value, int kind);
// "%.3f" of a voltage, temperature or time error.
std::string fixed3Text(float value);

// The two label ids of channel 1..3 (the zero-offset row's and the peak row's); a channel other
// than 1 or 2 takes the third pair.
struct ChannelLabelIds {
    int zeroOffset = 0;
    int peak = 0;
};
ChannelLabelIds channelLabelIds(int channel);

struct StorageUsage {
    float fraction = 0.0f;  // used / total, 0 when the total is 0 or less, clamped to [0, 1]
    std::string usedText;   // string 457 with total − free
    std::string freeText;   // string 458 with free
};
// Sizes in MB, as the status reports give them.
StorageUsage storageUsage(float totalMb, float freeMb);

// The pie's drawing in its window, from the client rectangle, the line height h (text height
// plus external leading) and the average character width w:
//   b := trunc(bottom − 2.5·h), d := min(right − left, b − top), r := d div 2; the circle's box
//   runs from x = (right − left) div 2 − r to (right − left) div 2 + r and from y = 0 to d;
//   legend squares of side min(w, h) at x = left + 2, the texts at x = left + 2 + s + 2; the
//   used line at y = b, the free line at y = bottom − h.
// No circle (hasCircle false) when d ≤ 0.
struct PieGeometry {
    bool hasCircle = false;
    int circleLeft = 0;
    int circleTop = 0;
    int circleRight = 0;
    int circleBottom = 0;
    int squareSide = 0;
    int squareX = 0;
    int textX = 0;
    int usedLineY = 0;
    int freeLineY = 0;
    friend bool operator==(const PieGeometry&, const PieGeometry&) = default;
};
PieGeometry pieGeometry(int left, int top, int right, int bottom, int lineHeight, int averageCharWidth);
// The used sector's span in 1/16 degree, counter-clockwise from 3 o'clock.
int pieSpanSixteenths(float fraction);

}  // namespace monitor
