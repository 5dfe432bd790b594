// What the sweep view keeps for one channel of its rows: the sweep's points and place, the
// statistics and time of the newest drawn block, and the channel's calibration state with its
// last label. The view's rows (sweep_rows.h) make a fresh row for every channel whenever the
// channels are rebuilt, so a row always starts empty, as its channel does. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

inline constexpr std::size_t kSweepPointCount = 8000;  // the point buffer (64000 bytes)

struct SweepPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The sweep's place and its running extremes.
struct ChannelSweep {
    std::int32_t pointCount = 0;  // points in the buffer for this sweep
    std::int32_t blocksInSweep = 0;
    std::int32_t previousPointCount = 0;  // point count of the previous sweep
    std::int32_t samplesInSweep = 0;
    double runningMax = 0.0;
    double runningMin = 0.0;
    std::int32_t maxPosition = 0;  // sample positions of the running extremes
    std::int32_t minPosition = 0;
    // Where the sweep stands in time, once a block with a time was placed on it (microseconds
    // since 1970): the start of this sweep and the time its cursor has reached within it.
    bool placed = false;
    std::int64_t startMicros = 0;
    std::int64_t cursorMicros = 0;
};

struct SweepRow {
    ChannelSweep sweep;
    std::vector<SweepPoint> pointBuffer = std::vector<SweepPoint>(kSweepPointCount);
    // Statistics of the newest drawn block.
    std::int32_t blockMax = 0;
    std::int32_t blockMin = 0;
    std::int32_t blockMean = 0;
    std::int32_t newestTime = 0;         // seconds since 1970
    float newestFraction = 0.0f;         // fraction of that second
    std::int32_t calibrationStatus = 0;  // status of the newest node
    std::string lastStateLabel;          // the channel state label last drawn
};

}  // namespace monitor
