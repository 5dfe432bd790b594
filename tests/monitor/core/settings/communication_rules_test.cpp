// The rules of the communication dialogs: maintenance policies, serial flags, baud rates and
// their load, dotted addresses.
#include "monitor/core/settings/communication_rules.h"

#include <gtest/gtest.h>

namespace {

using monitor::MaintenanceChoice;

// One signed word holds both the kind of maintenance and its days: negative is none, 0 is by
// space, positive is the day count. Opening and sending back keeps the meaning but not always the
// number, as -2 returns as -1.
TEST(CommunicationRules, MaintenancePoliciesOpenAndGoBackUnchanged) {
    struct Row {
        std::int16_t cached;
        MaintenanceChoice opened;
        std::int16_t sent;
    };
    const Row rows[] = {
        {-1, {monitor::kMaintenanceNone, 0}, -1},
        {0, {monitor::kMaintenanceBySpace, 0}, 0},
        {30, {monitor::kMaintenanceByTime, 30}, 30},
        {-2, {monitor::kMaintenanceNone, 0}, -1},  // every negative policy means none
        {32767, {monitor::kMaintenanceByTime, 32767}, 32767},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cached);
        const MaintenanceChoice opened = monitor::maintenanceFromPolicy(r.cached);
        EXPECT_EQ(opened, r.opened);
        // The policy is computed from the opened choice and not from the cached word, so this
        // covers the way back as the dialog would take it.
        EXPECT_EQ(monitor::maintenancePolicy(opened), r.sent);
    }
}

TEST(CommunicationRules, SerialFlagsAreCheckedForAnyNonZeroValue) {
    // The flag is reduced to 0 or 1, so 3 and 0xFFFF both show as checked and would not come back
    // as their original number.
    EXPECT_EQ(monitor::checkStateOf(0), 0);
    EXPECT_EQ(monitor::checkStateOf(1), 1);
    EXPECT_EQ(monitor::checkStateOf(3), 1);
    EXPECT_EQ(monitor::checkStateOf(0xFFFF), 1);
    // A negative interval is held at 0. Converted straight to unsigned, -5 would show as a huge
    // number of seconds.
    EXPECT_EQ(monitor::statusIntervalShown(-5), 0u);
    EXPECT_EQ(monitor::statusIntervalShown(600), 600u);
}

TEST(CommunicationRules, BaudRatesTheirPositionsAndTheLoadWarning) {
    // Positions count from 0 in the same list that the baud rate frame reads. A rate that is not
    // listed gives -1, and 0 is treated as just another unlisted rate.
    EXPECT_EQ(monitor::baudRateIndex(9600), 0);
    EXPECT_EQ(monitor::baudRateIndex(115200), 4);
    EXPECT_EQ(monitor::baudRateIndex(4800), -1);
    EXPECT_EQ(monitor::baudRateIndex(0), -1);
    // 9600 / 2 = 4800 against 27 x load.
    EXPECT_FALSE(monitor::baudRateMayBeTooSlow(9600, 177));  // 4779
    EXPECT_TRUE(monitor::baudRateMayBeTooSlow(9600, 178));   // 4806
    EXPECT_TRUE(monitor::baudRateMayBeTooSlow(9600, 200));   // 5400
    // Doubling the rate doubles the allowance: 19200 / 2 = 9600 stays above 27 x 200 = 5400, the
    // load that was too much at 9600.
    EXPECT_FALSE(monitor::baudRateMayBeTooSlow(19200, 200));
    // A negative load gives -2700, which must compare as a signed number. As an unsigned one it
    // would be enormous and raise the warning.
    EXPECT_FALSE(monitor::baudRateMayBeTooSlow(9600, -100));
}

TEST(CommunicationRules, TheLoadTotalReadsOnlyTheTwelveSensorRecords) {
    monitor::DeviceParamCache cache;
    // Every record holds 100, so the total shows how many records were read: 200 means two of
    // them.
    for (auto& s : cache.sensors) s.currentRate = 100;
    const std::pair<std::int16_t, std::int32_t> rows[] = {{0, 0},     {-3, 0},    {2, 200},
                                                          {12, 1200}, {20, 1200}, {40, 1200}};
    for (const auto& [count, total] : rows) {
        SCOPED_TRACE(count);
        // The count comes from the cache and may be out of range. Zero or less reads nothing, and
        // 20 or 40 still stops at the twelfth record, giving 1200.
        cache.sensorCount = count;
        EXPECT_EQ(monitor::sensorLoadTotal(cache), total);
    }
}

TEST(CommunicationRules, DottedAddressesReadAsTheControlShowsThem) {
    using Bytes = monitor::AddressBytes;
    // Parts are cut to a byte and not refused: 256 leaves 0, 300 leaves 300 - 256 = 44, and -1
    // leaves 255. Malformed text therefore still yields four bytes, and the parser reports no
    // error.
    const std::pair<const char*, Bytes> rows[] = {
        {"10.0.0.7", {10, 0, 0, 7}},
        {"192.168.1.10", {192, 168, 1, 10}},
        {"", {0, 0, 0, 0}},
        {"0.0.0.0", {0, 0, 0, 0}},
        {"256.300.-1.x", {0, 44, 255, 0}},  // low 8 bits; text that is no
                                            // number reads 0
        {"1.2", {1, 2, 0, 0}},              // missing parts are 0
        {"1.2.3.4.5", {1, 2, 3, 4}},        // the first four parts
        {" 7.8.9.10", {7, 8, 9, 10}},
    };
    for (const auto& [text, bytes] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(monitor::parseDottedAddress(text), bytes);
    }
    EXPECT_EQ(monitor::formatDottedAddress({192, 168, 1, 10}), "192.168.1.10");
    EXPECT_EQ(monitor::formatDottedAddress({0, 0, 0, 0}), "0.0.0.0");
}

TEST(CommunicationRules, TheNetworkAddressFrameMatchesItsVector) {
    // The record is built here from address bytes, while the frames test fills it from texts. Both
    // expect the same closing bytes D8 CB, which ties the two ways together.
    const monitor::NetworkAddressReply value =
        monitor::networkAddress({192, 168, 1, 10}, {255, 255, 255, 0}, {192, 168, 1, 1});
    const std::vector<std::uint8_t> frame = monitor::replyFrame(value, 0xA073);
    // Stops on a wrong size, since the checks below read bytes 140 and 141.
    ASSERT_EQ(frame.size(), 142u);
    EXPECT_EQ(frame[140], 0xD8);
    EXPECT_EQ(frame[141], 0xCB);
}

}  // namespace
