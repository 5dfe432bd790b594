// The event decision, event recording and timed trigger rules.
#include "monitor/core/settings/event_rules.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/scoped_env.h"

namespace {

// Each row follows one decision from the cache to the dialog and back to the frame. The cached
// words are signed and the dialog shows them unsigned, so -2 opens as 65534 and is sent as -2
// again. The mode alone is reduced to 0 or 1.
TEST(EventRules, DecisionWordsOpenAsTheyWereOnTheWireAndGoBackUnchanged) {
    struct Row {
        monitor::EventDecisionReply cached;
        monitor::EventDecisionValues opened;
        monitor::EventDecisionReply sent;
    };
    const Row rows[] = {
        {{0, 2, 10, 1}, {0, 2, 10, 1}, {0, 2, 10, 1}},
        {{1, 3, 60, 2}, {1, 3, 60, 2}, {1, 3, 60, 2}},
        {{2, 3, 60, 2}, {1, 3, 60, 2}, {1, 3, 60, 2}},  // any non-zero mode is the joint decision
        {{-1, -1, -2, 32767}, {1, 65535, 65534, 32767}, {1, -1, -2, 32767}},
    };
    for (const Row& r : rows) {
        monitor::DeviceParamCache cache;
        cache.eventDecisionMode = r.cached.mode;
        cache.eventTriggerSensors = r.cached.triggerSensors;
        cache.eventTimeWindow = r.cached.timeWindow;
        cache.eventEndSensors = r.cached.endSensors;
        const monitor::EventDecisionValues opened = monitor::eventDecisionValuesFrom(cache);
        EXPECT_EQ(opened, r.opened);
        const monitor::EventDecisionReply sent = monitor::eventDecisionSetting(opened);
        EXPECT_EQ(sent.mode, r.sent.mode);
        EXPECT_EQ(sent.triggerSensors, r.sent.triggerSensors);
        EXPECT_EQ(sent.timeWindow, r.sent.timeWindow);
        EXPECT_EQ(sent.endSensors, r.sent.endSensors);
    }
    EXPECT_EQ(monitor::wireWordShown(70000), 70000u);  // shown as it is; the range check refuses it
    // The way back keeps the 16 bits: 65535 is 0xFFFF, which reads as -1 in a signed word.
    EXPECT_EQ(monitor::wireWord(65535), -1);
}

TEST(EventRules, EventRecordingValues) {
    // The enabling word becomes 0 or 1, here 5 becomes 1, while the seconds are only reread as
    // unsigned, so -1 shows as 65535.
    EXPECT_EQ(monitor::eventRecordValuesFrom(5, 20, 30), (monitor::EventRecordValues{1, 20, 30}));
    EXPECT_EQ(monitor::eventRecordValuesFrom(0, -1, 0), (monitor::EventRecordValues{0, 65535, 0}));
    const monitor::EventRecordReply sent = monitor::eventRecordSetting({1, 65535, 40});
    EXPECT_EQ(sent.enabled, 1);
    EXPECT_EQ(sent.secondsBefore, -1);
    EXPECT_EQ(sent.secondsAfter, 40);
}

TEST(EventRules, ATimedTriggerTakesTheDateOfOnePickerAndTheTimeOfTheOther) {
    {
        const testsupport::ScopedEnvVar tz("TZ", "CST-8");
        // The C library takes up a changed TZ when tzset is called, so this has to follow the
        // guard and precede the conversions.
        tzset();
        // The time picker holds another date; only its time of day counts.
        EXPECT_EQ(monitor::pickedInstant({2021, 3, 5, 9, 0, 0}, {1999, 12, 31, 14, 30, 15}), 1614925815);
        // The start of 2040 lies beyond January 2038, where signed 32-bit seconds end, so there is
        // no instant instead of a wrapped one.
        EXPECT_EQ(monitor::pickedInstant({2040, 1, 1, 0, 0, 0}, {2040, 1, 1, 0, 0, 0}), std::nullopt);
    }
    {
        // A time that the change to summer time skips is moved forward by the library.
        const testsupport::ScopedEnvVar tz("TZ", "Europe/Berlin");
        tzset();
        const auto skipped = monitor::pickedInstant({2021, 3, 28, 0, 0, 0}, {2021, 3, 28, 2, 30, 0});
        // Stops when there is no instant, because the next line dereferences it.
        ASSERT_TRUE(skipped);
        // On this day Berlin's clocks go from 02:00 straight to 03:00, so 02:30 does not exist and
        // comes out as 03:30.
        EXPECT_EQ(monitor::localTimeParts(*skipped), (monitor::LocalTimeParts{2021, 3, 28, 3, 30, 0}));
    }
    // Both guards have gone out of scope, so the library takes up the TZ in force now and does not
    // stay on Berlin time for later tests.
    tzset();

    std::array<monitor::TimedTriggerEntry, 3> triggers{};
    triggers[0] = {1, 1700000000, 60};
    triggers[1] = {0, 1700000100, 30};  // off, still carrying its instant and length
    // The 7 is sent as 1, in the same way as any other non-zero enabling value.
    triggers[2] = {7, 1700003600, 120};
    const monitor::TimedTriggersReply sent = monitor::timedTriggerSetting(triggers);
    EXPECT_EQ(sent.sensor, 0);
    EXPECT_EQ(sent.triggers[0].enabled, 1);
    EXPECT_EQ(sent.triggers[1].enabled, 0);
    // Switching a trigger off clears only its enabling word. Its instant and length are still
    // sent.
    EXPECT_EQ(sent.triggers[1].triggerTime, 1700000100);
    EXPECT_EQ(sent.triggers[1].recordSeconds, 30);
    EXPECT_EQ(sent.triggers[2].enabled, 1);
    EXPECT_EQ(sent.triggers[2].triggerTime, 1700003600);
}

}  // namespace
