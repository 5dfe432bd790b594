// Calibration schedules and actions, the wait before a calibration, zero adjustment, the mass
// lock, the mechanical zero and the function test: exact texts, boxes and cache contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "monitor/core/replies/reply_test_support.h"

namespace {

using namespace monitor;
using monitor::testing::ReplyRenderTest;

// Builder functions make reply structs with known values, the fixture renders them, and the tests
// compare the text exactly, then look at the parameter cache and the recorded effects. Within a
// test the fixture keeps one cache and one effects recorder across renders, so a test takes a copy
// of the cache before a reply that must store nothing, and clears recorded calls or problems
// before counting them. Payloads that are cut short are built as bytes and wrapped by rawReply,
// since a struct cannot express them.
constexpr std::int32_t kNewYear2024 = 1704067200;  // Monday 2024-01-01 00:00:00 UTC

// What the four numbers in when mean depends on mode: 0 takes hour and minute, 1 weekday, hour and
// minute, 2 day, hour and minute, 3 month, day, hour and minute, 4 a number of hours. The first
// start is 1704067200 + 9000, which must print as 02:30:00, so a conversion to local time would
// break the expected texts.
CalibrationScheduleHead head(std::int16_t sensor, std::int16_t mode, std::array<std::int16_t, 4> when) {
    CalibrationScheduleHead h;
    h.sensor = sensor;
    h.timedStart = 1;
    h.firstStart = kNewYear2024 + 2 * 3600 + 30 * 60;
    h.mode = mode;
    h.when = when;
    return h;
}

PulseCalibrationReply pulse(std::int16_t sensor, std::int16_t mode, std::array<std::int16_t, 4> when) {
    PulseCalibrationReply r;
    r.head = head(sensor, mode, when);
    r.unitFlag = 0;
    r.amplitude = 1000;
    // 25 tenths are 2.5 seconds, and the text shows 2 because the fraction is dropped, not
    // rounded.
    r.pulseWidthTenths = 25;
    return r;
}

using CalibrationScheduleTest = ReplyRenderTest;

TEST_F(CalibrationScheduleTest, EachModeGivesItsScheduleText) {
    struct Case {
        std::int16_t mode;
        std::array<std::int16_t, 4> when;
        std::string modeAndSchedule;
    };
    // Weekdays run from 1 for Monday to 7 for Sunday, and anything else leaves the name empty but
    // keeps both spaces. Hours and minutes are printed without padding, so {7, 23, 5, 0} ends in
    // 23:5.
    const Case cases[] = {
        {0, {2, 30, 0, 0}, "每日 2:30"},
        {1, {3, 8, 30, 0}, "每星期 星期三 8:30"},
        {1, {7, 23, 5, 0}, "每星期 星期日 23:5"},
        {1, {9, 8, 30, 0}, "每星期  8:30"},  // no weekday 9: an empty name
        {1, {0, 8, 30, 0}, "每星期  8:30"},
        {2, {15, 6, 5, 0}, "每月 15 6:5"},
        {3, {12, 31, 23, 59}, "每年 12-31 23:59"},
        {4, {6, 0, 0, 0}, "小时 6"},
        {7, {5, 1, 2, 3}, " 5"},  // an unknown mode: no mode text, the first number
        {-1, {5, 1, 2, 3}, " 5"},
    };
    for (const Case& c : cases) {
        const PulseCalibrationReply r = pulse(1, c.mode, c.when);
        EXPECT_EQ(render(r),
                  "\r\n脉冲标定参数：\r\n允许定时启动\r\n第一次启动时间：2024-01-01 02:30:00\r\n定时方式：" +
                      c.modeAndSchedule + "\r\n脉冲幅度：1000(cnt)\r\n脉冲宽度：2秒\r\n")
            << c.mode;
        // The cache keeps the numbers as received, even a mode such as 7 or -1 that has no text.
        const PulseCalibration& p = cache.sensors[1].pulseCalibration;
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.when, c.when);
    }
    // These fields are the same in each case, so checking what the last render left is enough.
    const PulseCalibration& p = cache.sensors[1].pulseCalibration;
    EXPECT_EQ(p.enabled, 1);
    EXPECT_EQ(p.firstStart, kNewYear2024 + 2 * 3600 + 30 * 60);
    EXPECT_EQ(p.unitFlag, 0);
    EXPECT_EQ(p.amplitude, 1000);
    EXPECT_EQ(p.pulseWidthTenths, 25);
}

TEST_F(CalibrationScheduleTest, PulseInMicroampsWithoutTimedStartAndWholeSecondsOfWidth) {
    PulseCalibrationReply r = pulse(0, 0, {2, 30, 0, 0});
    r.head.timedStart = 0;
    r.unitFlag = 1;
    r.amplitude = -5;
    // The value has the top bit of 16 bits set, so a signed reading would turn it into -1 and show
    // 0 seconds.
    r.pulseWidthTenths = 65535;  // 6553.5 s: whole seconds, truncated
    EXPECT_EQ(render(r),
              "\r\n脉冲标定参数：\r\n不允许定时启动\r\n第一次启动时间：2024-01-01 02:30:00\r\n定时方式：每日 "
              "2:30\r\n脉冲幅度：-5(uA)\r\n脉冲宽度：6553秒\r\n");
}

TEST_F(CalibrationScheduleTest, ANegativeFirstStartIsIgnoredAndASensorOutOfRangeIsShownOnly) {
    const DeviceParamCache before = cache;
    PulseCalibrationReply ignored = pulse(0, 0, {2, 30, 0, 0});
    // A negative first start drops the whole reply, with no text and no store, although sensor 0
    // is in range.
    ignored.head.firstStart = -1;
    EXPECT_EQ(render(ignored), "");
    StrongCalibrationReply strong;
    strong.head = head(0, 3, {1, 1, 1, 0});
    strong.head.firstStart = -100;
    EXPECT_EQ(render(strong), "");
    EXPECT_TRUE(cache == before);

    // Here the time is valid and only the sensor is out of range: the text still appears, but
    // there is no cache slot to write. The strong-motion reply gets a valid time again for the
    // same reason, so that sensor -1 is the one thing wrong with it.
    EXPECT_NE(render(pulse(20, 0, {2, 30, 0, 0})), "");
    strong.head.sensor = -1;
    strong.head.firstStart = kNewYear2024;
    EXPECT_EQ(
        render(strong),
        "\r\n强震标定参数：\r\n允许定时启动\r\n第一次启动时间：2024-01-01 00:00:00\r\n定时方式：每年 1-1 "
        "1:0\r\n");
    EXPECT_TRUE(cache == before);
    EXPECT_TRUE(effects.calls.empty());
}

TEST_F(CalibrationScheduleTest, StrongMotionScheduleIsStored) {
    StrongCalibrationReply strong;
    strong.head = head(11, 2, {1, 2, 0, 0});
    EXPECT_EQ(render(strong),
              "\r\n强震标定参数：\r\n允许定时启动\r\n第一次启动时间：2024-01-01 02:30:00\r\n定时方式：每月 1 "
              "2:0\r\n");
    const CalibrationSchedule& s = cache.sensors[11].strongCalibration;
    // The initializer order is start flag, mode, when, first start, which differs from the order
    // in which head() fills the reply.
    EXPECT_EQ(s, (CalibrationSchedule{1, 2, {1, 2, 0, 0}, kNewYear2024 + 2 * 3600 + 30 * 60}));
}

// The announced count and the number of filled entries are separate, so a test can make them
// disagree. Point k holds 10 + k cycles, frequency 15 * (k + 1) in tenths and k + 1 as the third
// value; point 1 is therefore 11, 30 and 2, shown as 11, 3.00 and 2.
SineCalibrationReply sine(std::int16_t unitFlag, std::int32_t announced, std::size_t present) {
    SineCalibrationReply r;
    r.head = head(2, 1, {1, 3, 0, 0});
    r.unitFlag = unitFlag;
    r.pointCount = announced;
    for (std::size_t k = 0; k < present; ++k) {
        r.entries[k] = {static_cast<std::int16_t>(10 + k), static_cast<std::int16_t>(15 * (k + 1)),
                        static_cast<std::int16_t>(k + 1)};
    }
    r.entryCount = present;
    return r;
}

TEST_F(CalibrationScheduleTest, SinePointsAreListedWithTheFrequencyInTenths) {
    EXPECT_EQ(render(sine(0, 2, 2)),
              "\r\n正弦标定参数：\r\n允许定时启动\r\n第一次启动时间：2024-01-01 02:30:00\r\n定时方式：每星期 "
              "星期一 3:0\r\n频点数：2\r\n周期数\t频率/周期\t衰减因子\r\n"
              "    10\t1.50\t       1\r\n    11\t3.00\t       2\r\n");
    // The unit flag changes only the heading of the third column; the number below it is printed
    // the same way.
    EXPECT_EQ(render(sine(1, 1, 1)),
              "\r\n正弦标定参数：\r\n允许定时启动\r\n第一次启动时间：2024-01-01 02:30:00\r\n定时方式：每星期 "
              "星期一 3:0\r\n频点数：1\r\n周期数\t频率/周期\t单峰幅值(uA)\r\n    10\t1.50\t       1\r\n");
}

// The count shown and stored is the announced one, at most fifty, none for a negative count (a
// count above 32767 must not wrap into the i16 field); points after it are not read.
TEST_F(CalibrationScheduleTest, SinePointCountsAreLimitedToFifty) {
    struct Case {
        std::int32_t announced;
        std::size_t present;
        int expected;
    };
    // 65541 is 65536 + 5, so a count narrowed to 16 bits before the limit would come out as 5
    // instead of 50. The order matters too: {2, 5, 2} follows a case that filled all fifty slots.
    const Case cases[] = {
        {5, 5, 5}, {60, 50, 50}, {2, 5, 2}, {-1, 5, 0}, {65541, 50, 50}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string text = render(sine(0, c.announced, c.present));
        EXPECT_NE(text.find("频点数：" + std::to_string(c.expected) + "\r\n"), std::string::npos)
            << c.announced;
        const std::string heading = "衰减因子\r\n";
        // The points are the last part of the text, so each line break after the heading is one
        // point. Unit flag 0 is what makes this the heading to look for.
        const std::string lines = text.substr(text.find(heading) + heading.size());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), c.expected) << c.announced;
        const SineCalibration& s = cache.sensors[2].sineCalibration;
        EXPECT_EQ(s.pointCount, c.expected) << c.announced;
        // The walk covers the whole array, not just the stored count: after fifty points, a reply
        // with two must reset slots 2 to 49 to default values.
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            const SinePoint expected =
                k < static_cast<std::size_t>(c.expected)
                    ? SinePoint{static_cast<std::int16_t>(10 + k), static_cast<std::int16_t>(15 * (k + 1)),
                                static_cast<std::int16_t>(k + 1)}
                    : SinePoint{};
            EXPECT_EQ(s.points[k], expected) << c.announced << " point " << k;  // no stale point
        }
    }
}

// A reply cut before the last point it announces is short: no text, nothing stored, a report.
TEST_F(CalibrationScheduleTest, ASineReplyCutBeforeItsLastPointShowsAndStoresNothing) {
    struct Case {
        std::int32_t announced;
        std::size_t bytes;  // payload bytes that arrived
    };
    constexpr std::size_t kFixed = SineCalibrationReply::kPayloadBytes;
    // Each point takes six bytes, three 16-bit numbers. For sixty announced, the limit of fifty
    // applies first, so 300 bytes are needed after the fixed part and 297 are there.
    const Case cases[] = {
        {3, kFixed + 2 * 6},      // the third point missing
        {3, kFixed + 2 * 6 + 1},  // cut inside the third point
        {3, kFixed + 2 * 6 + 5},   {1, kFixed},
        {60, kFixed + 49 * 6 + 3},  // sixty announced, fifty wanted, forty-nine and a half there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<std::uint8_t> payload;
        {
            // Fifty entries are built whatever the case announces, so that the resize below cuts
            // real points off.
            const std::vector<std::uint8_t> whole = monitor::testing::replyBytes(sine(0, c.announced, 50));
            payload.assign(whole.begin() + 4, whole.end() - 2);  // between length and checksum
        }
        payload.resize(c.bytes);
        const DeviceParamCache before = cache;
        // Problems add up over renders, so without this the count of one would fail from the
        // second case on.
        effects.problems.clear();
        EXPECT_EQ(render(monitor::testing::rawReply(0xC021, payload)), "");
        EXPECT_TRUE(cache == before);
        ASSERT_EQ(effects.problems.size(), 1U);
        EXPECT_EQ(effects.problems[0].kind, ReplyProblemKind::ShortPayload);
        EXPECT_EQ(effects.problems[0].code, 0xC021);
    }
    // One byte more than the announced points is rendered whole.
    std::vector<std::uint8_t> payload;
    const std::vector<std::uint8_t> whole = monitor::testing::replyBytes(sine(0, 3, 3));
    payload.assign(whole.begin() + 4, whole.end() - 2);
    payload.push_back(0);
    EXPECT_NE(render(monitor::testing::rawReply(0xC021, payload)).find("频点数：3\r\n"), std::string::npos);
    EXPECT_EQ(cache.sensors[2].sineCalibration.pointCount, 3);
}

TEST(CalibrationActions, ActionsShowTheirBoxesOnlyAndNoticesTheirTexts) {
    struct Case {
        std::uint16_t code;
        std::string text;
        std::vector<std::string> calls;
    };
    // 0xC050 and 0xD050 share a box, while 0xC051 and 0xD051 have different ones. The text for
    // 0xC055 has no line end, unlike the one for 0xD053.
    const Case cases[] = {
        {0xC024, "", {"box 323"}},
        {0xC025, "", {"box 324"}},
        {0xC026, "", {"box 325"}},
        {0xC027, "", {"box 326"}},
        {0xC028, "", {"box 407"}},
        {0xC050, "", {"box 235"}},
        {0xD050, "", {"box 235"}},
        {0xC051, "", {"box 408"}},
        {0xD051, "", {"box 409"}},
        {0xD053, "加速度计已处于调零状态\r\n", {}},
        {0xC055, "收到启动烈度仪功能测试命令", {}},
    };
    for (const Case& c : cases) {
        // The result must be the same with no payload and with six arbitrary bytes, which shows
        // that these codes do not depend on their payload.
        for (const std::size_t payloadBytes : {std::size_t{0}, std::size_t{6}}) {
            DeviceParamCache cache;
            cache.resetForNewDocument();
            const DeviceParamCache before = cache;
            DocumentParamFields fields;
            monitor::testing::RecordingEffects effects;
            const std::vector<std::uint8_t> payload(payloadBytes, 0x5A);
            EXPECT_EQ(monitor::testing::renderExact(cache, fields,
                                                    monitor::testing::rawReply(c.code, payload), effects),
                      c.text)
                << std::hex << c.code;
            EXPECT_EQ(effects.calls, c.calls) << std::hex << c.code;
            EXPECT_TRUE(cache == before);
        }
    }
}

using CalibrationWaitTest = ReplyRenderTest;

TEST_F(CalibrationWaitTest, ShownForEverySensorStoredForSensorsZeroToEleven) {
    CalibrationWaitReply r;
    r.sensor = 1;
    r.seconds = 120;
    EXPECT_EQ(render(r), "标定等待时间：120秒\r\n");
    EXPECT_EQ(cache.sensors[1].calibrationWaitSeconds, 120);
    const DeviceParamCache before = cache;
    // Sensor 20 has no cache slot, so its wait time is shown but the copy taken above must still
    // match.
    r.sensor = 20;
    r.seconds = 300;
    EXPECT_EQ(render(r), "标定等待时间：300秒\r\n");
    EXPECT_TRUE(cache == before);
}

using MassLockTest = ReplyRenderTest;

TEST_F(MassLockTest, TheBoxNamesTheSensorAndLeavesOutALetterItHasNot) {
    struct Case {
        std::int16_t sensor;
        std::int16_t action;
        std::string box;
    };
    // Sensor numbers map to letters from 0 for A, so 1 gives B and 11 gives L; 12 and -1 get none.
    // Action 0 unlocks the mass with box 289, and any other value tried here, -3 included, locks
    // it with box 290. Texts are matched to cases by position, so both lists must keep the same
    // order.
    const Case cases[] = {
        {1, 0, "box 289"}, {1, 1, "box 290"}, {11, -3, "box 290"}, {12, 0, "box 289"}, {-1, 1, "box 290"},
    };
    const std::string texts[] = {"地震计B开摆\r\n", "地震计B锁摆\r\n", "地震计L锁摆\r\n", "地震计开摆\r\n",
                                 "地震计锁摆\r\n"};
    std::size_t i = 0;
    for (const Case& c : cases) {
        MassLockReply six;
        six.sensor = c.sensor;
        six.action = c.action;
        effects.calls.clear();
        effects.boxTexts.clear();
        EXPECT_EQ(render(six), "");
        EXPECT_EQ(effects.calls, (std::vector<std::string>{c.box}));
        ASSERT_EQ(effects.boxTexts.size(), 1U);
        EXPECT_EQ(effects.boxTexts[0], texts[i]);
        // A missing letter must leave nothing behind, not a zero character inside the text.
        EXPECT_EQ(effects.boxTexts[0].find('\0'), std::string::npos);
        ++i;
    }
    EXPECT_TRUE(effects.problems.empty());
}

// The reply is six bytes; fewer (the setting's four echoed, or five) show no box and are reported.
TEST_F(MassLockTest, AReplyShorterThanSixBytesShowsNoBox) {
    for (const std::size_t bytes : {std::size_t{5}, std::size_t{4}, std::size_t{2}}) {
        SCOPED_TRACE(bytes);
        const std::vector<std::uint8_t> payload = {1, 0, 0, 0, 0, 0};
        effects.calls.clear();
        effects.problems.clear();
        EXPECT_EQ(render(monitor::testing::rawReply(0xC052, std::span(payload).first(bytes))), "");
        EXPECT_TRUE(effects.calls.empty());
        ASSERT_EQ(effects.problems.size(), 1U);
        EXPECT_EQ(effects.problems[0].kind, ReplyProblemKind::ShortPayload);
        EXPECT_EQ(effects.problems[0].code, 0xC052);
    }
}

using MechanicalZeroTest = ReplyRenderTest;

TEST_F(MechanicalZeroTest, ValuesAreShownInMillivoltsForSensorsZeroToEleven) {
    MechanicalZeroReply r;
    r.sensor = 0;
    // One millivolt is 8000 counts: 12000 gives 1.500, -4000 gives -0.500, and 1 gives 0.000125,
    // which shows as 0.000.
    r.channels = {12000, -4000, 1};
    EXPECT_EQ(render(r), "\r\n加速度计的机械零位为：CH1=1.500毫伏 CH2=-0.500毫伏 CH3=0.000毫伏\r\n");
    // Unlike the schedules and the wait time, a sensor past 11 shows no text at all here.
    r.sensor = 12;
    EXPECT_EQ(render(r), "");
    // Read as signed this is -1, which would pass a check made only against the upper limit.
    r.sensor = 0xFFFFFFFFU;
    EXPECT_EQ(render(r), "");
}

}  // namespace
