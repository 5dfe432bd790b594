/*
 * Converts the station dialog's coordinates between shown values and wire integers, and moves the
 * station's values from the parameter cache to the frame layout. One factor and one symmetric
 * limit per coordinate serve both the bounds and the conversion, so the two cannot disagree. A
 * coordinate's wire value comes either from reportedUnits, when the cached one still holds, or
 * from coordinateUnits; stationSetting takes it as given and does no range check of its own.
 */
#include "monitor/core/settings/station_rules.h"

#include <limits>

#include "monitor/core/settings/scaled_value.h"

namespace monitor {

namespace {

std::int64_t factorOf(Coordinate which) {
    return which == Coordinate::Elevation ? 100 : kCoordinateUnitsPerDegree;
}

std::int64_t limitOf(Coordinate which) {
    switch (which) {
        case Coordinate::Latitude:
            return kMaxLatitudeUnits;
        case Coordinate::Longitude:
            return kMaxLongitudeUnits;
        case Coordinate::Elevation:
            break;
    }
    // The elevation is limited only by its i32 field. As the limit is used with both signs, the
    // lowest i32 value itself is refused.
    return std::numeric_limits<std::int32_t>::max();
}

}  // namespace

CoordinateBounds coordinateBounds(Coordinate which) {
    // For the latitude 324,000,000 / 3,600,000 gives 90; for the elevation 2,147,483,647 / 100
    // gives 21,474,836.47 metres.
    const double limit = static_cast<double>(limitOf(which)) / static_cast<double>(factorOf(which));
    return {-limit, limit};
}

std::optional<std::int32_t> coordinateUnits(Coordinate which, float value) {
    const std::optional<std::int64_t> units = scaleShown(value, factorOf(which));
    // Compared in 64 bits before narrowing: -99999 degrees scales to -359,996,400,000, which an
    // i32 would wrap. A value of 1.5 degrees passes as 5,400,000.
    if (!units || *units < -limitOf(which) || *units > limitOf(which)) return std::nullopt;
    return static_cast<std::int32_t>(*units);
}

StationValues stationValuesFrom(const DeviceParamCache& cache) {
    StationValues v;
    // Goes through unsigned so that a negative cached number shows as its 16-bit pattern: -1
    // becomes 65535.
    v.number = static_cast<std::uint16_t>(static_cast<std::uint32_t>(cache.stationNumber) & 0xFFFFu);
    v.name = cache.stationName.text();
    v.abbreviation = cache.stationCode.text();
    v.networkCode = cache.networkCode.text();
    v.latitude = cache.latitude;
    v.longitude = cache.longitude;
    v.elevation = cache.elevation;
    return v;
}

std::optional<std::int32_t> reportedUnits(const DeviceParamCache& cache, Coordinate which) {
    // The degrees are derived from the wire value when the reply is stored; a reset (a site
    // chosen, a new document) changes the degrees only, and the wire value then no longer
    // stands for them.
    switch (which) {
        case Coordinate::Latitude:
            // Exact equality is meant: the same conversion is run again on the kept wire value, so
            // any difference shows that the degrees were set some other way.
            if (cache.latitudeUnits && stationDegrees(*cache.latitudeUnits) == cache.latitude)
                return cache.latitudeUnits;
            break;
        case Coordinate::Longitude:
            if (cache.longitudeUnits && stationDegrees(*cache.longitudeUnits) == cache.longitude)
                return cache.longitudeUnits;
            break;
        case Coordinate::Elevation:
            if (cache.elevationCm && stationMetres(*cache.elevationCm) == cache.elevation)
                return cache.elevationCm;
            break;
    }
    return std::nullopt;
}

StationReply stationSetting(std::uint32_t number, const std::string& name, const std::string& abbreviation,
                            const std::string& networkCode, std::int32_t latitude, std::int32_t longitude,
                            std::int32_t elevationCm) {
    StationReply r;
    r.stationNumber = static_cast<std::int32_t>(number);
    // The name may fill its 32 bytes (no terminator); the abbreviation keeps one.
    r.name.set(name, false);
    r.abbreviation.set(abbreviation);
    r.sensorCount = 1;
    r.componentCount = 3;
    r.latitude = latitude;
    r.longitude = longitude;
    r.elevationCm = elevationCm;
    // Like the name, the code may fill its whole field without a terminator.
    r.networkCode.set(networkCode, false);
    return r;
}

}  // namespace monitor
