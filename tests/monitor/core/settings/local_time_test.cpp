// Local dates and times and the instants of the frames.
#include "monitor/core/settings/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/scoped_env.h"

namespace {

TEST(LocalTime, InstantsRoundTripThroughTheLocalDateAndTime) {
    {
        const testsupport::ScopedEnvVar tz("TZ", "CST-8");  // 8 hours east, no daylight saving
        tzset();
        const monitor::LocalTimeParts parts = monitor::localTimeParts(1700000000);
        EXPECT_EQ(parts, (monitor::LocalTimeParts{2023, 11, 15, 6, 13, 20}));
        EXPECT_EQ(monitor::localInstant(parts), 1700000000);
        EXPECT_EQ(monitor::localInstant({1970, 1, 1, 8, 0, 0}), 0);
        EXPECT_EQ(monitor::localInstant({2100, 1, 1, 0, 0, 0}), std::nullopt);  // beyond the i32 seconds
    }
    tzset();
}

}  // namespace
