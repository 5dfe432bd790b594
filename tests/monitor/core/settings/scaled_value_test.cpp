// The one scaling rule: the value as the user sees it, multiplied exactly and cut toward zero.
#include "monitor/core/settings/scaled_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Each expected value follows the decimal a user sees, not the stored float. 0.7f is held as about
// 0.69999999, so an exact product with 10 would be cut to 6, yet 7 is required. 39.9f is held
// slightly high and would give 143640005 instead of 143640000. Cutting still applies to the shown
// value: 0.25 times 10 is 2.5 and gives 2.
TEST(ScaledValue, ScalesTheShownDecimalAndCutsTowardZero) {
    struct Row {
        float value;
        std::int64_t factor;
        std::int64_t expected;
    };
    const Row rows[] = {
        {0.7f, 10, 7},
        {2.3f, 10, 23},
        {3276.7f, 10, 32767},
        {0.25f, 10, 2},
        {2.25f, 10, 22},
        {1.15f, 100, 115},
        {0.53f, 100, 53},
        {0.29f, 100, 29},
        {39.9f, 3600000, 143640000},
        {116.4f, 3600000, 419040000},
        {43.5f, 100, 4350},
        {-0.7f, 10, -7},
        {-39.9f, 3600000, -143640000},
        {0.0f, 10, 0},
        {1e-8f, 100, 0},
        {123456.0f, 1, 123456},
        {1e10f, 10, 100000000000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(monitor::scaleShown(r.value, r.factor), r.expected);
    }
}

TEST(ScaledValue, EveryOneDecimalValueTimesTenComesOutAsTyped) {
    // 3276.7 is the last value whose tenfold, 32767, still fits a signed 16-bit field.
    for (int tenths = 0; tenths <= 32767; ++tenths) {
        const float shown = static_cast<float>(tenths) / 10.0f;
        ASSERT_EQ(monitor::scaleShown(shown, 10), tenths) << shown;
    }
}

TEST(ScaledValue, ValuesThatCannotBeScaledGiveNothing) {
    EXPECT_EQ(monitor::scaleShown(std::nanf(""), 10), std::nullopt);
    EXPECT_EQ(monitor::scaleShown(std::numeric_limits<float>::infinity(), 10), std::nullopt);
    EXPECT_EQ(monitor::scaleShown(3.0e38f, 3600000), std::nullopt);  // beyond 64 bits
    EXPECT_TRUE(monitor::fitsWire<std::int16_t>(32767));
    EXPECT_FALSE(monitor::fitsWire<std::int16_t>(32768));
    // A negative value must be refused for an unsigned field, not wrapped to 65535.
    EXPECT_FALSE(monitor::fitsWire<std::uint16_t>(-1));
}

}  // namespace
