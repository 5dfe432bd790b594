// Status, storage and time-service replies: exact texts, cache and document fields, status
// panel calls and boxes; and the block mean and peak of the level meters.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "monitor/core/display/block_mean_peak.h"
#include "monitor/core/params/restart_flag.h"
#include "monitor/core/replies/reply_test_support.h"

namespace {

using namespace monitor;
using monitor::testing::ReplyRenderTest;
using Calls = std::vector<std::string>;

constexpr std::int32_t kTime = 1700000000;  // 2023-11-14 22:13:20 UTC (the double's local time)

using StatusTest = ReplyRenderTest;

TEST_F(StatusTest, StatusIntervalDropsAPendingRestartQuestion) {
    fields.restartFlag = RestartFlag::AskAfterNextReply;
    const std::string text = render(StatusIntervalReply{30});
    EXPECT_EQ(text, "\r\n系统每30秒自动传输设备状态\r\n");
    EXPECT_EQ(cache.statusInterval, 30);
    // The flag goes in as render() left it, and text.empty() is false because this reply has text.
    // The expected step pairs Nothing with false, so the question set up above does not survive.
    EXPECT_EQ(afterRenderedReply(fields.restartFlag, text.empty()),
              (RestartStep{RestartFlag::Nothing, false}));
}

TEST_F(StatusTest, SingleStatusReports) {
    // Voltages arrive in tenths of a volt: 123 becomes 12.3 and is printed with two decimals as
    // 12.30. The text names the first two values, while all four reach the cache.
    EXPECT_EQ(render(SupplyVoltagesReply{123, 240, 125, 118}),
              "\r\n外部供电电压: 12.30伏\r\n网络供电电压: 24.00伏\r\n");
    EXPECT_FLOAT_EQ(cache.externalSupplyVoltage, 12.3F);
    EXPECT_FLOAT_EQ(cache.networkSupplyVoltage, 24.0F);
    EXPECT_FLOAT_EQ(cache.batteryVoltage, 12.5F);
    EXPECT_FLOAT_EQ(cache.externalSupplyMonitorVoltage, 11.8F);

    EXPECT_EQ(render(CaseTemperatureReply{-105}), "\r\n机箱温度：-10.5摄氏度\r\n");
    EXPECT_FLOAT_EQ(cache.caseTemperature, -10.5F);

    EXPECT_EQ(render(ClockErrorReply{-12, 250}), "\r\n时间误差：-12微秒 频率误差：2.50 PPB\r\n");
    // The clock error is passed on unscaled, and -12 is exact in a float, so plain equality works
    // here. The scaled values need the tolerant comparison.
    EXPECT_EQ(cache.clockError, -12.0F);
    EXPECT_FLOAT_EQ(cache.frequencyError, 2.5F);
    // The list covers all three renders. A separate voltages reply makes no panel call, unlike the
    // voltages inside a combined report.
    EXPECT_EQ(effects.calls, (Calls{"temperature -10.500", "time errors -12.000 2.500 shown"}));
}

TEST_F(StatusTest, BatteryChargeRecordsAreStoredAlwaysAndShownWithAPositiveTime) {
    // The last member picks the record: 0 is the start of a charge, 1 its end.
    EXPECT_EQ(render(BatteryChargeReply{kTime, 125, 0}),
              "最后一次启动电池充电时间：2023-11-14 22:13:20，充电前电池电压：12.5伏\r\n");
    EXPECT_EQ(cache.chargeStartTime, kTime);
    EXPECT_FLOAT_EQ(cache.voltageBeforeCharge, 12.5F);
    EXPECT_EQ(render(BatteryChargeReply{kTime + 3600, 138, 1}),
              "最后一次电池充电结束时间：2023-11-14 23:13:20，充电后电池电压：13.8伏\r\n");
    EXPECT_EQ(cache.chargeEndTime, kTime + 3600);
    EXPECT_FLOAT_EQ(cache.voltageAfterCharge, 13.8F);
    // A zero time suppresses the text, yet the record still overwrites the end time and voltage
    // stored by the render before it.
    EXPECT_EQ(render(BatteryChargeReply{0, 100, 1}), "");
    EXPECT_EQ(cache.chargeEndTime, 0);
    EXPECT_FLOAT_EQ(cache.voltageAfterCharge, 10.0F);
}

TEST_F(StatusTest, TimeSyncStates) {
    // States 1, 3, 12 and 13 have their own texts. 2 and -7 show the shared text for other values,
    // and even -7 is stored unchanged in the document field.
    const std::pair<std::int16_t, std::string> cases[] = {
        {1, "没有连接GPS\r\n"},  {3, "完成GPS对钟\r\n"},    {12, "调整NTP钟差...\r\n"},
        {13, "完成NTP对钟\r\n"}, {2, "调整GPS钟差...\r\n"}, {-7, "调整GPS钟差...\r\n"},
    };
    for (const auto& [state, text] : cases) {
        EXPECT_EQ(render(TimeSyncStateReply{state}), text);
        EXPECT_EQ(fields.timeSyncState, state);
    }
}

// With these values, 2048 KB total and 512 KB free print as 2.0 and 0.5 MB, and (2048 - 512) /
// 2048 gives 75.0% used.
StatusReportReply sampleReport() {
    StatusReportReply r;
    r.voltages = {123, 240, 125, 118};
    r.temperatureTenths = 255;
    r.clockErrorUs = -12;
    r.frequencyErrorHundredthsPpb = 250;
    r.memoryTotalKb = 2048;
    r.memoryFreeKb = 512;
    return r;
}

TEST_F(StatusTest, CombinedReportWithTheClockSynchronised) {
    // The report carries no sync state of its own; it relies on the one left in the document
    // fields by an earlier time-sync reply. 3 lets the clock error be shown.
    fields.timeSyncState = 3;
    const std::string text = render(sampleReport());
    EXPECT_EQ(text,
              "\r\n外部供电电压: 12.30伏\r\n网络供电电压: 24.00伏\r\n\r\n机箱温度：25.5摄氏度\r\n"
              "\r\n时间误差：-12微秒 频率误差：2.50 PPB\r\n"
              "内存总空间: 2.0(MB)，可用空间: 0.5(MB)，占用: 75.0%\r\n");
    // The order of the panel calls matters to the hidden-clock test, which picks the time errors
    // by index 2.
    EXPECT_EQ(effects.calls, (Calls{"voltages 12.300 24.000 12.500 11.800", "temperature 25.500",
                                    "time errors -12.000 2.500 shown", "storage 2.000 0.500"}));
}

TEST_F(StatusTest, CombinedReportKeepsItsPointsUnderADecimalCommaLocale) {
    fields.timeSyncState = 3;
    const std::string plain = render(sampleReport());
    const Calls plainCalls = effects.calls;
    // The recorded calls pile up across renders, so they are copied and cleared to let the second
    // run be compared on its own.
    effects.calls.clear();
    std::string text;
    {
        const monitor::testing::ScopedCommaLocale comma;
        if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma could be made on this machine";
        // The recording double formats its call lines during this render, so they are exposed to
        // the comma locale as well as the reply text. The comparisons wait until the block has
        // ended.
        text = render(sampleReport());
    }
    EXPECT_EQ(text, plain);
    EXPECT_EQ(effects.calls, plainCalls);
}

TEST_F(StatusTest, CombinedReportHidesTheClockUntilSynchronised) {
    fields.timeSyncState = 2;
    const std::string text = render(sampleReport());
    // In state 2 the clock error drops out of the line, but the frequency error keeps its place
    // between temperature and memory.
    EXPECT_NE(text.find("\r\n机箱温度：25.5摄氏度\r\n\r\n频率误差：2.50 PPB\r\n内存总空间"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("时间误差"), std::string::npos);
    // The panel still receives the clock value; the false valid flag is what marks it hidden.
    EXPECT_EQ(effects.calls[2], "time errors -12.000 2.500 hidden");
}

TEST_F(StatusTest, CombinedReportWithoutAMemorySize) {
    StatusReportReply r = sampleReport();
    r.memoryTotalKb = 0;
    r.memoryFreeKb = 0;
    const std::string text = render(r);
    // A total of zero switches the text to KB and leaves out the percentage, which would otherwise
    // divide by zero.
    EXPECT_NE(text.find("内存总空间: 0(KB)，可用空间: 0(KB)\r\n"), std::string::npos) << text;
    EXPECT_EQ(effects.calls.back(), "storage 0.000 0.000");
}

TEST_F(StatusTest, CombinedReportOfALargeMemoryDoesNotOverflow) {
    StatusReportReply r = sampleReport();
    r.memoryTotalKb = 40000000;  // (total - free) x 100 is far beyond 32 bits
    r.memoryFreeKb = 10000000;
    const std::string text = render(r);
    // 30000000 x 100 is 3,000,000,000, above the signed 32-bit maximum of 2,147,483,647. The free
    // size, 10000000 / 1024 = 9765.625, prints as 9765.6.
    EXPECT_NE(text.find("内存总空间: 39062.5(MB)，可用空间: 9765.6(MB)，占用: 75.0%\r\n"), std::string::npos)
        << text;
}

TEST_F(StatusTest, CombinedReportWithTheDisplayOffOnlyUpdatesTheCache) {
    // Switching the display off silences both the text and the panel calls, but the cache must
    // stay current.
    fields.statusDisplayOn = false;
    EXPECT_EQ(render(sampleReport()), "");
    EXPECT_TRUE(effects.calls.empty());
    EXPECT_FLOAT_EQ(cache.caseTemperature, 25.5F);
    EXPECT_FLOAT_EQ(cache.externalSupplyMonitorVoltage, 11.8F);
    EXPECT_EQ(cache.clockError, -12.0F);
    EXPECT_FLOAT_EQ(cache.frequencyError, 2.5F);
}

using StorageTest = ReplyRenderTest;

TEST_F(StorageTest, StorageCards) {
    // The members are card number, writing flag, total KB, free KB and time of the last failure.
    // Card 1 lands in cache slot 0, whose fields are in a different order.
    EXPECT_EQ(render(StorageCardReply{1, 1, 40000000, 10000000, kTime}),
              "卡1总空间39062.5(MB)，空闲空间9765.6(MB)，占用75.0%\r\n为正在写入的存储器\r\n"
              "\r\n最后一次读写存储器失败的时间是：2023:11:14 22:13:20\r\n");
    EXPECT_EQ(cache.storageCards[0], (StorageCardStatus{40000000, 10000000, 1, kTime, 1}));

    // Unlike the combined report, a card with zero total keeps the MB form and prints 0.0%. Flag 0
    // and time 0 drop the two extra lines.
    EXPECT_EQ(render(StorageCardReply{2, 0, 0, 0, 0}), "卡2总空间0.0(MB)，空闲空间0.0(MB)，占用0.0%\r\n");
    EXPECT_EQ(cache.storageCards[1], (StorageCardStatus{0, 0, 0, 0, 2}));

    // Card 3 has text but no cache slot, so the whole cache must equal this snapshot. Its negative
    // time prints no failure line.
    const DeviceParamCache before = cache;
    EXPECT_EQ(render(StorageCardReply{3, 0, 1024, 1024, -5}),
              "卡3总空间1.0(MB)，空闲空间1.0(MB)，占用0.0%\r\n");
    EXPECT_EQ(cache, before);
}

TEST_F(StorageTest, WritingStateClearedCardAndMaintenance) {
    EXPECT_EQ(render(StorageWriteReply{1}), "\r\n允许写存储器\r\n");
    EXPECT_EQ(cache.storageWriteEnabled, 1);
    // A value other than 1, such as 7 here, reads as stopped, and the cache keeps it as received.
    EXPECT_EQ(render(StorageWriteReply{7}), "\r\n停止写存储器\r\n");
    EXPECT_EQ(cache.storageWriteEnabled, 7);

    EXPECT_EQ(render(CardClearedReply{2}), "");
    EXPECT_EQ(effects.calls, Calls{"box 426"});
    EXPECT_EQ(effects.boxTexts.back(), "已经收到清空卡2命令");

    // String 358 holds bare '%' characters: it stands as it is.
    EXPECT_EQ(
        render(StorageMaintenanceReply{0}),
        "\r\n\r\n按占用空间维护存储器，占用空间超过95%时删除连续波形和事件波形，\r\n直到占用空间小于20%\r\n");
    // The value selects among three texts: 0 maintains by used space, -1 does nothing, and a
    // positive number is the days of files to keep.
    EXPECT_EQ(render(StorageMaintenanceReply{-1}), "\r\n不做存储器空间维护\r\n");
    EXPECT_EQ(render(StorageMaintenanceReply{30}),
              "\r\n\r\n按时间维护存储器,占用空间超过95%时,保存30天连续文件和事件文件\r\n");
    EXPECT_EQ(cache.storageMaintenance, 30);
}

using TimeServiceTest = ReplyRenderTest;

TEST_F(TimeServiceTest, GpsPositionAnswersTheStationDialogsRequestFirst) {
    const GpsPositionReply r{kTime,
                             monitor::testing::milliArcSeconds(39.9042),
                             {},
                             monitor::testing::milliArcSeconds(116.4074),
                             435};
    // False means a request is waiting. The first reply fills the request fields, sets the flag
    // and gives no text, leaving the cache alone; the same reply rendered again takes the normal
    // path to cache and text.
    fields.gpsReady = false;
    EXPECT_EQ(render(r), "");
    EXPECT_TRUE(fields.gpsReady);
    EXPECT_FLOAT_EQ(fields.gpsRequestLatitude, 39.9042F);
    EXPECT_FLOAT_EQ(fields.gpsRequestLongitude, 116.4074F);
    EXPECT_FLOAT_EQ(fields.gpsRequestElevation, 43.5F);
    EXPECT_EQ(cache.gpsFixTime, 0);

    EXPECT_EQ(
        render(r),
        "\r\nGPS信息：\r\nGPS对钟时间：2023-11-14 22:13:20\r\n纬度: 39.9042 经度: 116.4074 高程: 43.5米\r\n");
    EXPECT_EQ(cache.gpsFixTime, kTime);
    EXPECT_FLOAT_EQ(cache.gpsLatitude, 39.9042F);
    EXPECT_FLOAT_EQ(cache.gpsLongitude, 116.4074F);
    EXPECT_FLOAT_EQ(cache.gpsElevation, 43.5F);
}

TEST_F(TimeServiceTest, TimeZones) {
    TimeZoneReply r;
    r.zoneName.set("Beijing");
    // The sign is the reverse of the displayed one: -8 prints as GMT+8, while the cache keeps -8.
    r.negatedHours = -8;
    EXPECT_EQ(render(r), "\r\n当前系统时区为：（GMT+8）\r\n");
    EXPECT_EQ(cache.timeZoneName.text(), "Beijing");
    EXPECT_EQ(cache.timeZoneOffset, -8);
    r.negatedHours = 0;
    EXPECT_EQ(render(r), "\r\n当前系统时区为：GMT\r\n");
    r.negatedHours = 5;
    EXPECT_EQ(render(r), "\r\n当前系统时区为：（GMT-5）\r\n");
    r.zoneName.set("0123456789", false);  // ten bytes, no terminator
    // Negating -32768 gives 32768, which does not fit in 16 bits, so the text proves that the
    // negation is done in a wider type.
    r.negatedHours = -32768;
    EXPECT_EQ(render(r), "\r\n当前系统时区为：（GMT+32768）\r\n");
    EXPECT_EQ(cache.timeZoneName.text(), "0123456789");
}

TEST_F(TimeServiceTest, TimeService) {
    // An interval of -1 means continuous synchronisation, whereas 0 prints as plain minutes. Modes
    // 1, 2 and 3 name GPS, IRIG and NTP; mode 4 adds no line.
    EXPECT_EQ(render(TimeServiceReply{-1, 3}), "GPS连续对钟\r\n授时方式: NTP\r\n");
    EXPECT_EQ(cache.gpsSyncInterval, -1);
    EXPECT_EQ(cache.timeServiceMode, 3);
    EXPECT_EQ(render(TimeServiceReply{60, 1}), "GPS对钟间隔：60分钟\r\n授时方式: GPS\r\n");
    EXPECT_EQ(render(TimeServiceReply{0, 2}), "GPS对钟间隔：0分钟\r\n授时方式: IRIG\r\n");
    EXPECT_EQ(render(TimeServiceReply{10, 4}), "GPS对钟间隔：10分钟\r\n");
}

TEST_F(TimeServiceTest, ActionEchoesShowBoxesAndTheFactoryResetAsksForARestart) {
    const std::vector<std::uint8_t> empty;
    EXPECT_EQ(render(monitor::testing::rawReply(0xC074, empty)), "");
    EXPECT_EQ(render(monitor::testing::rawReply(0xC078, empty)), "");
    EXPECT_EQ(render(monitor::testing::rawReply(0xC079, empty)), "");
    EXPECT_EQ(render(monitor::testing::rawReply(0xC077, empty)), "");
    // The first 0xC077 was answered no and so restarts nothing. This one is answered yes, and its
    // three payload bytes make no difference.
    effects.answerYes = true;
    EXPECT_EQ(render(monitor::testing::rawReply(0xC077, std::vector<std::uint8_t>{1, 2, 3})), "");
    EXPECT_EQ(effects.calls, (Calls{"box 349", "box 244", "box 243", "ask 109", "ask 109", "restart"}));
    EXPECT_EQ(effects.boxTexts[1], "系统将在三分钟之后重新启动！");
}

TEST(BlockMeanAndPeak, SumsInSixtyFourBits) {
    // The sum is 500 x 8,000,000 = 4,000,000,000, too large for a signed 32-bit integer.
    const std::vector<std::int32_t> full(500, 8000000);
    EXPECT_EQ(GetBlockMeanAndPeak(full), (BlockMeanAndPeak{8000000, 8000000}));
    const std::vector<std::int32_t> top(500, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(GetBlockMeanAndPeak(top).mean, std::numeric_limits<std::int32_t>::max());
    const std::vector<std::int32_t> bottom(500, std::numeric_limits<std::int32_t>::min());
    // The magnitude of the minimum is 2,147,483,648, one more than the type holds, so the peak is
    // capped at the maximum.
    EXPECT_EQ(GetBlockMeanAndPeak(bottom), (BlockMeanAndPeak{std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()}));
    // The peak is the largest magnitude, and the mean truncates toward zero: -7 / 2 gives -3, and
    // below, -2 / 3 gives 0.
    EXPECT_EQ(GetBlockMeanAndPeak(std::vector<std::int32_t>{-3, -4}), (BlockMeanAndPeak{-3, 4}));
    EXPECT_EQ(GetBlockMeanAndPeak(std::vector<std::int32_t>{5, -9, 2}), (BlockMeanAndPeak{0, 9}));
    EXPECT_EQ(GetBlockMeanAndPeak(std::vector<std::int32_t>{7}), (BlockMeanAndPeak{7, 7}));
    // An empty block yields zeros, with no division by its count.
    EXPECT_EQ(GetBlockMeanAndPeak({}), (BlockMeanAndPeak{0, 0}));
}

}  // namespace
