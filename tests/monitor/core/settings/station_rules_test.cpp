// The station dialog's rules: coordinates scaled as shown and range-checked, the instrument's
// own values sent back unchanged, and the station frame's layout.
#include "monitor/core/settings/station_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using monitor::Coordinate;

TEST(StationRules, CoordinatesAreScaledAsShownAndRefusedOutsideTheirRange) {
    struct Row {
        Coordinate which;
        float value;
        std::optional<std::int32_t> units;
    };
    const Row rows[] = {
        {Coordinate::Latitude, 39.9f, 143640000},
        {Coordinate::Longitude, 116.4f, 419040000},
        {Coordinate::Elevation, 43.5f, 4350},
        {Coordinate::Latitude, -90.0f, -324000000},
        {Coordinate::Latitude, 90.0f, 324000000},
        {Coordinate::Latitude, 90.1f, std::nullopt},
        {Coordinate::Longitude, 180.0f, 648000000},
        {Coordinate::Longitude, -180.5f, std::nullopt},
        {Coordinate::Latitude, -99999.0f, std::nullopt},
        {Coordinate::Longitude, -99999.0f, std::nullopt},
        {Coordinate::Elevation, -99999.0f, -9999900},
        {Coordinate::Elevation, 3.0e7f, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(monitor::coordinateUnits(r.which, r.value), r.units);
    }
    EXPECT_EQ(monitor::coordinateBounds(Coordinate::Latitude).high, 90.0);
    EXPECT_EQ(monitor::coordinateBounds(Coordinate::Longitude).low, -180.0);
}

TEST(StationRules, TheReportedCoordinatesGoBackUnchangedUntilTheCacheIsReset) {
    monitor::DeviceParamCache cache;
    cache.longitudeUnits = 419029661;  // 116.397128 degrees: no float holds it exactly
    cache.longitude = monitor::stationDegrees(419029661);
    cache.latitudeUnits = 143640005;
    cache.latitude = monitor::stationDegrees(143640005);
    cache.elevationCm = 4351;
    cache.elevation = monitor::stationMetres(4351);
    EXPECT_EQ(monitor::reportedUnits(cache, Coordinate::Longitude), 419029661);
    EXPECT_EQ(monitor::reportedUnits(cache, Coordinate::Latitude), 143640005);
    EXPECT_EQ(monitor::reportedUnits(cache, Coordinate::Elevation), 4351);
    // The shown value converted again would move the station.
    EXPECT_NE(monitor::coordinateUnits(Coordinate::Longitude, cache.longitude), 419029661);
    // Degrees that no longer stand for the wire value (a site was chosen) are converted.
    cache.longitude = -99999.0f;
    EXPECT_EQ(monitor::reportedUnits(cache, Coordinate::Longitude), std::nullopt);
    monitor::SiteLinkRecord site;
    cache.resetForSite(site);
    EXPECT_EQ(monitor::reportedUnits(cache, Coordinate::Latitude), std::nullopt);
}

TEST(StationRules, ValuesOpenFromTheCacheWithinTheirFields) {
    monitor::DeviceParamCache cache;
    cache.stationNumber = 40000;       // reported in 16 bits: shown as the unsigned number
    cache.networkCode.setGbk("ABCD");  // fills its field without a terminator
    cache.stationName.set("台站");
    cache.stationCode.set("TST");
    monitor::StationValues v = monitor::stationValuesFrom(cache);
    EXPECT_EQ(v.number, 40000u);
    EXPECT_EQ(v.networkCode, "ABCD");
    EXPECT_EQ(v.name, "台站");
    EXPECT_EQ(v.abbreviation, "TST");
    cache.stationNumber = -25536;  // the same 16 bits
    EXPECT_EQ(monitor::stationValuesFrom(cache).number, 40000u);
}

TEST(StationRules, TheStationFrameMatchesItsVector) {
    const monitor::StationReply value = monitor::stationSetting(
        12345, "TEST", "TST", "XX", *monitor::coordinateUnits(Coordinate::Latitude, 39.9f),
        *monitor::coordinateUnits(Coordinate::Longitude, 116.4f),
        *monitor::coordinateUnits(Coordinate::Elevation, 43.5f));
    std::vector<std::uint8_t> expected = {0xBF, 0x13, 0x97, 0x74, 0x00, 0xA0, 0x82, 0x00,
                                          0x39, 0x30, 0x00, 0x00, 0x54, 0x45, 0x53, 0x54};
    expected.insert(expected.end(), 28, 0);
    for (const std::uint8_t b : {0x54, 0x53, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00,
                                 0xC0, 0xC5, 0x8F, 0x08, 0x00, 0x0B, 0xFA, 0x18, 0xFE, 0x10, 0x00, 0x00})
        expected.push_back(b);
    expected.insert(expected.end(), 32, 0);
    for (const std::uint8_t b : {0x58, 0x58, 0x00, 0x00}) expected.push_back(b);
    expected.insert(expected.end(), 32, 0);
    expected.push_back(0x45);
    expected.push_back(0x35);
    EXPECT_EQ(monitor::replyFrame(value, 0xA000), expected);

    // A name of 16 Chinese characters fills the 32 bytes; a network code of 4 its 4.
    const monitor::StationReply full =
        monitor::stationSetting(1, "一二三四五六七八九十一二三四五六", "A", "ABCD", 0, 0, 0);
    EXPECT_EQ(full.name.gbk().size(), 32u);
    EXPECT_EQ(full.networkCode.gbk(), "ABCD");
}

}  // namespace
