// What the values of the station dialog (136, frame 0xA000) may be, and how they are taken from
// the parameter cache and put into the frame.
//
// Coordinates: latitude and longitude travel in 1/3,600,000 degree, the elevation in
// centimetres, each an i32. A value typed in the dialog is scaled as the user sees it
// (scaled_value.h) and must lie within its range (the latitude −90..90°, the longitude
// −180..180°, the elevation within the i32 centimetres); the reset value −99999 of a freshly
// chosen site is refused instead of wrapping. A coordinate the user did not edit is sent as the
// instrument reported it (the cache keeps the wire value beside the degrees), so that an
// unchanged OK does not move the station by the float's rounding.
//
// Pure functions and constants; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "monitor/core/params/device_param_cache.h"
#include "protocol/reply_payloads.h"

namespace monitor {

inline constexpr std::size_t kMaxStationAbbreviationBytes = 5;
inline constexpr std::size_t kMaxNetworkCodeBytes = 4;
inline constexpr std::size_t kMaxStationNameBytes = 32;
// The station number goes out as a u32, but the instrument reports it in 16 bits.
inline constexpr std::uint32_t kMaxStationNumber = 65535;

inline constexpr std::int64_t kCoordinateUnitsPerDegree = 3600000;
inline constexpr std::int64_t kMaxLatitudeUnits = 90 * kCoordinateUnitsPerDegree;
inline constexpr std::int64_t kMaxLongitudeUnits = 180 * kCoordinateUnitsPerDegree;

enum class Coordinate { Latitude, Longitude, Elevation };

// The bounds of a coordinate in the dialog's own units (degrees, metres), for the message.
struct CoordinateBounds {
    double low = 0;
    double high = 0;
};
CoordinateBounds coordinateBounds(Coordinate which);

// The wire value of a coordinate shown as `value` (degrees, metres); nullopt outside its range.
std::optional<std::int32_t> coordinateUnits(Coordinate which, float value);

// What the dialog opens with, read from the cache (texts up to their field width).
struct StationValues {
    std::uint32_t number = 0;  // the low 16 bits of the cached number, unsigned
    std::string name;          // UTF-8
    std::string abbreviation;
    std::string networkCode;
    float latitude = 0;  // degrees, metres
    float longitude = 0;
    float elevation = 0;
};
StationValues stationValuesFrom(const DeviceParamCache& cache);

// The wire value the instrument reported for a coordinate, when the cache holds one that its
// shown value still stands for; nullopt otherwise (the shown value is then converted).
std::optional<std::int32_t> reportedUnits(const DeviceParamCache& cache, Coordinate which);

// The frame's payload (the station reply's layout): sensor and component words 1 and 3, the
// start date and software version areas zero.
StationReply stationSetting(std::uint32_t number, const std::string& name, const std::string& abbreviation,
                            const std::string& networkCode, std::int32_t latitude, std::int32_t longitude,
                            std::int32_t elevationCm);

}  // namespace monitor
