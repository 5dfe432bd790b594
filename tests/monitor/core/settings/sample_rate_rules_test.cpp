// The rate lists and what the rate control dialog shows for a chosen rate and phase.
#include "monitor/core/settings/sample_rate_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(SampleRateRules, ListsAndCodes) {
    EXPECT_EQ(monitor::systemRateSelection(50), 0);
    EXPECT_EQ(monitor::systemRateSelection(100), 1);
    EXPECT_EQ(monitor::systemRateSelection(200), 2);
    for (int other : {0, 1, 125, 500, -100}) EXPECT_EQ(monitor::systemRateSelection(other), -1) << other;
    EXPECT_EQ(monitor::systemRateCode(0), 4);
    EXPECT_EQ(monitor::systemRateCode(2), 7);
    EXPECT_EQ(monitor::systemRateCode(-1), 0);
    EXPECT_EQ(monitor::systemRateCode(3), 0);
    EXPECT_EQ(monitor::controlRateCode(3), 8);
    EXPECT_EQ(monitor::controlRateCode(4), 0);
    EXPECT_EQ(monitor::shownSystemPhase(1), 1);
    for (int other : {0, 2, 3, -1}) EXPECT_EQ(monitor::shownSystemPhase(other), 2) << other;
}

TEST(SampleRateRules, RateControlStateByTable) {
    monitor::SensorParamRecord sensor;
    sensor.currentRate = 100;
    sensor.currentPhase = 2;
    *sensor.rateEntry(7, 1) = {200, 1, 1};  // 200 sps linear: on
    *sensor.rateEntry(8, 2) = {500, 2, 0};  // 500 sps minimum: off
    *sensor.rateEntry(4, 1) = {50, 1, 5};   // any non-zero is on

    const struct {
        int selection;
        int phase;
        int enabled;
        bool system;
    } cases[] = {
        {1, 2, 1, true},                      // the system rate and phase
        {1, 1, 0, false},                     // same rate, other phase
        {2, 1, 1, false},                     // an entry switched on
        {2, 2, 0, false},                     // no entry for that phase
        {3, 2, 0, false},                     // an entry switched off
        {0, 1, 1, false}, {-1, 1, 0, false},  // no rate chosen
    };
    for (const auto& c : cases) {
        const monitor::RateControlState s = monitor::rateControlState(&sensor, c.selection, c.phase);
        EXPECT_EQ(s.enabled, c.enabled) << c.selection << "/" << c.phase;
        EXPECT_EQ(s.isSystemRate, c.system) << c.selection << "/" << c.phase;
        EXPECT_EQ(s.controlsEnabled, !c.system) << c.selection << "/" << c.phase;
    }
    EXPECT_EQ(monitor::rateControlState(nullptr, 1, 2).enabled, 0);
}

}  // namespace
