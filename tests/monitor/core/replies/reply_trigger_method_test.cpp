// Automatic and timed triggers, event decision, intensity method, event recording and the event
// count: exact texts and what the cache and the document fields hold afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/core/replies/reply_test_support.h"

namespace {

using namespace monitor;
using monitor::testing::ReplyRenderTest;

constexpr std::int32_t kNewYear2024 = 1704067200;  // Monday 2024-01-01 00:00:00 UTC

// The same stored numbers for every kind: what differs is how the kind reads them.
TriggerEntry entry(std::int16_t number, std::int16_t kind) {
    TriggerEntry t;
    // A value other than zero, so the whole-entry comparison with the cache would notice if this
    // word were dropped; the expected texts do not show it.
    t.entryWord = 7;
    t.triggerNumber = number;
    t.kind = kind;
    t.filterBand = 1;
    // The four windows are in tenths of a second: 600 is printed as 60.0秒 and 5 as 0.5秒.
    t.longWindowTenths = 600;
    t.shortWindowTenths = 5;
    t.verifyWindowTenths = 20;
    t.endWindowTenths = 100;
    // The unit of the three thresholds depends on the kind. Kinds 1 and 2 read 300 as hundredths
    // and print 3.00, kind 3 prints it as 300 gal, and kind 0 leaves it out and prints
    // levelTriggerGal instead.
    t.triggerThreshold = 300;
    t.verifyThreshold = 250;
    t.endThreshold = 150;
    t.levelTriggerGal = 10;
    t.levelEndGal = 6;
    t.votes = {1, 1, 0};
    t.triggerVotes = 2;
    t.maxTriggerSeconds = 300;
    return t;
}

// Builds a reply for one sensor. Slots are filled by index, so a caller must not pass more entries
// than the reply has room for; eight is the most used here.
TriggerListReply triggerList(std::int32_t sensor, std::vector<TriggerEntry> entries) {
    TriggerListReply r;
    r.sensor = sensor;
    for (std::size_t k = 0; k < entries.size(); ++k) r.entries[k] = entries[k];
    r.entryCount = entries.size();
    return r;
}

const std::string kHeading = "\r\n自动触发参数：";
// The end of every entry's paragraph. It is the same for the four kinds, because votes and maximum
// length do not depend on how the thresholds are read.
const std::string kVotes = "垂直投票数: 1 东西投票数: 1 北南投票数: 0 触发票数: 2\r\n最大触发长度：300秒\r\n";

using TriggerListTest = ReplyRenderTest;

TEST_F(TriggerListTest, EachKindReadsTheSameNumbersItsOwnWay) {
    struct Case {
        std::int16_t kind;
        std::string paragraph;
    };
    // The texts are compared to the last blank and line break, uneven spacing included. Kind 2 is
    // the one that prints both sets of thresholds: the ratio lines of kind 1, then a level line
    // with 10 and 6 gal.
    const Case cases[] = {
        {1,
         "\r\n触发器1：\r\nSTA/LTA\r\n带通滤波，0.1~20Hz\r\n长窗长度：60.0秒 短窗长度：0.5秒  "
         "验证窗长度：2.0秒 "
         "\r\n触发阈值：3.00 验证阈值：2.50\r\n结束窗长度：10.0秒 结束阈值：1.50\r\n" +
             kVotes},
        {0,
         "\r\n触发器1：\r\n电平触发\r\n带通滤波，0.1~20Hz\r\n触发阈值：10(gal)结束阈值：6(gal) "
         "结束窗长度：10.0(秒)\r\n" +
             kVotes},
        {2,
         "\r\n触发器1：\r\nSTA/LTA+电平触发\r\n带通滤波，0.1~20Hz\r\n长窗长度：60.0秒 短窗长度：0.5秒  "
         "验证窗长度：2.0秒 \r\n触发阈值：3.00 验证阈值：2.50\r\n结束窗长度：10.0秒 结束阈值：1.50\r\n"
         "电平触发阈值：10(gal) 结束阈值：6(gal) 结束窗长度：10.0秒\r\n" +
             kVotes},
        {3,
         "\r\n触发器1：\r\nSTA-LTA\r\n带通滤波，0.1~20Hz\r\n长窗长度：60.0秒 短窗长度：0.5秒  "
         "验证窗长度：2.0秒 "
         "\r\n触发阈值：300(gal )验证阈值：250(gal)\r\n结束窗长度：10.0秒 结束阈值：150(gal)\r\n" +
             kVotes},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render(triggerList(0, {entry(1, c.kind)})), kHeading + c.paragraph) << c.kind;
        // The count stays at 1 through the four rounds because a new reply replaces the sensor's
        // list and does not add to it.
        EXPECT_EQ(cache.sensors[0].triggerCount, 1);
        EXPECT_EQ(cache.sensors[0].triggers[0], entry(1, c.kind));  // the entry word kept as it came
    }
}

TEST_F(TriggerListTest, FilterBandsNameTheirPassBand) {
    const char* const bands[] = {"0.1~10Hz", "0.1~20Hz", "0.3~10Hz", "0.3~20Hz",
                                 "0.5~10Hz", "0.5~20Hz", "1~10Hz",   "1~20Hz"};
    // Runs one step past both ends of the table. For -1 and 8 the filter text is empty, but its
    // line break is still expected, so the layout of the paragraph does not shift.
    for (std::int16_t band = -1; band <= 8; ++band) {
        TriggerEntry e = entry(1, 0);
        e.filterBand = band;
        const std::string filter =
            band >= 0 && band <= 7 ? std::string("带通滤波，") + bands[band] : std::string();
        // The search text includes the words before and after the band. Without them "1~10Hz"
        // would also be found inside "0.1~10Hz", and stray text for a band outside the table would
        // go unnoticed.
        EXPECT_NE(render(triggerList(0, {e})).find("\r\n电平触发\r\n" + filter + "\r\n触发阈值"),
                  std::string::npos)
            << band;
    }
}

TEST_F(TriggerListTest, OnlyWholeEntriesCountAndSixAreKept) {
    // Two entries held from before.
    render(triggerList(4, {entry(1, 1), entry(2, 0)}));
    ASSERT_EQ(cache.sensors[4].triggerCount, 2);

    // No entry: the heading only, and the list emptied.
    EXPECT_EQ(render(triggerList(4, {})), kHeading);
    EXPECT_EQ(cache.sensors[4].triggerCount, 0);

    // An entry cut by the frame's end (L 40: 34 of its 36 bytes) is not an entry.
    std::vector<std::uint8_t> cut = {4, 0, 0, 0};
    // Four bytes of sensor number, 4 with the low byte first, then 34 filler bytes: two short of
    // an entry.
    cut.resize(4 + 34, 1);
    EXPECT_EQ(render(monitor::testing::rawReply(0xC040, cut)), kHeading);
    EXPECT_EQ(cache.sensors[4].triggerCount, 0);
    // One whole entry and part of a second.
    std::vector<std::uint8_t> oneAndAHalf = monitor::testing::replyBytes(triggerList(4, {entry(3, 0)}));
    // Takes the first 4 and last 2 bytes off the finished frame, which leaves the sensor number
    // and one entry for rawReply to frame again with a new length.
    std::vector<std::uint8_t> payload(oneAndAHalf.begin() + 4, oneAndAHalf.end() - 2);
    // 20 more bytes do not reach the 36 of an entry, so the second one must be dropped while the
    // first is kept.
    payload.resize(payload.size() + 20, 1);
    const std::string one = render(monitor::testing::rawReply(0xC040, payload));
    EXPECT_NE(one.find("触发器3："), std::string::npos);
    // The search starts one byte after the first match, so it would find the title of a second
    // entry and not the same one again.
    EXPECT_EQ(one.find("触发器", one.find("触发器3：") + 1), std::string::npos);
    EXPECT_EQ(cache.sensors[4].triggerCount, 1);

    // Eight entries: six shown and kept.
    std::vector<TriggerEntry> eight;
    for (std::int16_t n = 1; n <= 8; ++n) eight.push_back(entry(n, 1));
    const std::string text = render(triggerList(4, eight));
    EXPECT_NE(text.find("触发器6："), std::string::npos);
    EXPECT_EQ(text.find("触发器7："), std::string::npos);
    EXPECT_EQ(cache.sensors[4].triggerCount, 6);
    // Slot 5 holds number 6: the first six entries are kept in the order they came, and 7 and 8
    // are dropped.
    EXPECT_EQ(cache.sensors[4].triggers[5].triggerNumber, 6);
}

TEST_F(TriggerListTest, ASensorOutOfRangeIsShownButNotStored) {
    const DeviceParamCache before = cache;
    for (const std::int32_t sensor : {12, -1}) {
        EXPECT_EQ(render(triggerList(sensor, {entry(1, 0)})).substr(0, kHeading.size()), kHeading);
    }
    // The whole cache is compared, so a write that landed under some other sensor would show as
    // well.
    EXPECT_TRUE(cache == before);
}

using EventDecisionTest = ReplyRenderTest;

TEST_F(EventDecisionTest, JointOrIndependentDecision) {
    EXPECT_EQ(render(EventDecisionReply{1, 2, 10, 1}),
              "全部地震计进行综合判定 触发地震计数: 2 触发时间窗（秒）: 10 结束地震计数: 1\r\n");
    EXPECT_EQ(cache.eventDecisionMode, 1);
    EXPECT_EQ(cache.eventTriggerSensors, 2);
    EXPECT_EQ(cache.eventTimeWindow, 10);
    EXPECT_EQ(cache.eventEndSensors, 1);
    // Independent mode prints none of the numbers and ends without a line break, yet the cache
    // still takes them: the window goes from 10 to 20.
    EXPECT_EQ(render(EventDecisionReply{0, 3, 20, 2}), "各地震计独立判定");
    EXPECT_EQ(cache.eventDecisionMode, 0);
    EXPECT_EQ(cache.eventTimeWindow, 20);
}

using TimedTriggerTest = ReplyRenderTest;

TEST_F(TimedTriggerTest, OnlyTimedEntriesAreShownAndAllThreeReplaceTheStoredOnes) {
    // Three triggers held from before.
    TimedTriggersReply all;
    all.sensor = 0;
    // An entry is the permission flag, the start time in seconds since 1970 and the record length.
    // Filling the three slots first lets the next reply prove that it overwrites them.
    all.triggers = {{{1, kNewYear2024, 10}, {1, kNewYear2024 + 60, 20}, {1, kNewYear2024 + 120, 30}}};
    render(all);
    ASSERT_EQ(cache.sensors[0].timedTriggers[0].triggerTime, kNewYear2024);

    TimedTriggersReply second;
    second.sensor = 0;
    // A time of 0 or below means no timed trigger, even with the flag at 1, so just the second
    // entry gives a line. Its time is ten hours and five seconds into the day, printed in UTC and
    // without leading zeros as 10:0:5.
    second.triggers = {{{1, 0, 10}, {1, kNewYear2024 + 10 * 3600 + 5, 60}, {1, -5, 30}}};
    EXPECT_EQ(render(second), "触发器2 触发时间：2024-1-1 10:0:5 记录长度：60秒\r\n");
    // The cleared triggers are cleared here too: the dialog must not send them back.
    EXPECT_EQ(cache.sensors[0].timedTriggers[0], (TimedTriggerEntry{1, 0, 10}));
    EXPECT_EQ(cache.sensors[0].timedTriggers[1], (TimedTriggerEntry{1, kNewYear2024 + 10 * 3600 + 5, 60}));
    EXPECT_EQ(cache.sensors[0].timedTriggers[2], (TimedTriggerEntry{1, -5, 30}));

    TimedTriggersReply off;
    off.sensor = 0;
    // Flag 0 with a time set gives the "not allowed" line, while flag 0 with time 0 gives nothing.
    // The third time is 86400 seconds later, the next midnight.
    off.triggers = {{{0, kNewYear2024, 10}, {0, 0, 0}, {1, kNewYear2024 + 86400, 30}}};
    EXPECT_EQ(render(off), "触发器1 不允许触发\r\n触发器3 触发时间：2024-1-2 0:0:0 记录长度：30秒\r\n");

    TimedTriggersReply none;
    none.sensor = 0;
    EXPECT_EQ(render(none), "");
    EXPECT_EQ(cache.sensors[0].timedTriggers, (std::array<TimedTriggerEntry, 3>{}));

    const DeviceParamCache before = cache;
    // The same reply gave three stored triggers for sensor 0, so the empty text here comes from
    // the sensor number alone. The automatic trigger list differs: it still prints its heading for
    // such a sensor.
    all.sensor = 12;
    EXPECT_EQ(render(all), "");
    EXPECT_TRUE(cache == before);
}

using IntensityMethodTest = ReplyRenderTest;

TEST_F(IntensityMethodTest, AcceptedMethodsAreStoredAndShownOthersIgnored) {
    struct Case {
        std::int32_t method;
        std::int32_t peakKind;
        std::string text;  // empty: ignored
    };
    // Method 0 is accepted even with a peak kind of 9, while method 1 takes peak kinds 0 to 2. The
    // refused rows come last, when the cache holds method 1 with peak kind 2, and each differs
    // from that in method or peak kind, so storing one would show.
    const Case cases[] = {
        {0, 9, "\r\n袁氏方法"},
        {1, 0, "\r\n使用烈度规范计算，PGA/PGV峰值为水平向最大峰值\r\n"},
        {1, 1, "\r\n使用烈度规范计算，PGA/PGV峰值为水平向合成峰值\r\n"},
        {1, 2, "\r\n使用烈度规范计算，PGA/PGV峰值为三分向合成峰值\r\n"},
        {1, 3, ""},
        {1, -1, ""},
        {2, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        IntensityMethodReply r;
        r.method = c.method;
        r.peakKind = c.peakKind;
        r.params = {1, 2, 3, 4, 5, 6, c.method + 7};
        // Taken anew in each round, because the accepted rows before it have changed the cache.
        const DeviceParamCache before = cache;
        EXPECT_EQ(render(r), c.text) << c.method << " " << c.peakKind;
        if (c.text.empty()) {
            EXPECT_TRUE(cache == before) << c.method << " " << c.peakKind;
        } else {
            EXPECT_EQ(cache.intensityMethod, c.method);
            EXPECT_EQ(cache.intensityPeakKind, c.peakKind);
            EXPECT_EQ(cache.intensityParams, r.params);
        }
    }
}

using EventRecordTest = ReplyRenderTest;

TEST_F(EventRecordTest, RecordingOnKeepsItsSecondsOffKeepsTheOldOnes) {
    EXPECT_EQ(render(EventRecordReply{1, 15, 45}), "事件记录参数：事件前记录15秒，事件后记录45秒\r\n");
    EXPECT_EQ(fields.eventRecordEnabled, 1);
    EXPECT_EQ(fields.eventPreSeconds, 15);
    EXPECT_EQ(fields.eventPostSeconds, 45);
    // The 99s must reach neither the text nor the fields; switching recording off changes the flag
    // and leaves 15 and 45 for the next time it is switched on.
    EXPECT_EQ(render(EventRecordReply{0, 99, 99}), "不记录事件文件\r\n");
    EXPECT_EQ(fields.eventRecordEnabled, 0);
    EXPECT_EQ(fields.eventPreSeconds, 15);
    EXPECT_EQ(fields.eventPostSeconds, 45);

    EXPECT_EQ(render(EventCountReply{12}), "\r\n共12条地震事件记录\r\n");
    EXPECT_EQ(fields.eventFileCount, 12);
}

}  // namespace
