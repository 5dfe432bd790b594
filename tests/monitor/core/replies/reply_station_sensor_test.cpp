// Station, accelerometer, response, sampling-rate, zero-correction, angle and control-signal
// replies: exact texts, cache contents and boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "monitor/core/replies/reply_test_support.h"
#include "platform/text/gbk_codec.h"

namespace {

using namespace monitor;
using monitor::testing::ReplyRenderTest;

StationReply sampleStation() {
    StationReply r;
    // The value is 66770. Its low 16 bits give the 1234 in the text, while the cache must keep the
    // whole number.
    r.stationNumber = 0x10000 + 1234;  // shown as its low 16 bits
    r.name.set("北京台");
    r.abbreviation.set("BJT");
    r.sensorCount = 3;
    r.componentCount = 3;
    r.latitude = monitor::testing::milliArcSeconds(39.9042);
    r.longitude = monitor::testing::milliArcSeconds(116.4074);
    // Centimetres on the wire, metres in the text and the cache: 4350 becomes 43.500.
    r.elevationCm = 4350;
    r.startDate.set("2020-01-01");
    r.networkCode.set("BJ");
    r.softwareVersion.set("V2.1");
    return r;
}

using StationTest = ReplyRenderTest;

TEST_F(StationTest, RendersTheStationAndStoresEveryField) {
    // Equal to the count in the reply, so that no box about a changed sensor count disturbs the
    // check at the end.
    cache.sensorCount = 3;
    const std::string text = render(sampleStation());
    EXPECT_EQ(
        text,
        "\r\n台号: 1234 台站名: 北京台 台名缩写: BJT\r\n台网标志: BJ\r\n"
        "纬度: 39.9042度 经度: 116.4074度 高程: 43.500米\r\n起用日期: 2020-01-01\r\n软件版本: V2.1\r\n");
    EXPECT_EQ(cache.stationNumber, 0x10000 + 1234);
    EXPECT_EQ(cache.stationName.text(), "北京台");
    EXPECT_EQ(cache.stationCode.text(), "BJT");
    EXPECT_EQ(cache.componentCount, 3);
    // These three values are the result of a conversion from the wire units, so they are compared
    // with a tolerance and not bit by bit.
    EXPECT_FLOAT_EQ(cache.latitude, 39.9042F);
    EXPECT_FLOAT_EQ(cache.longitude, 116.4074F);
    EXPECT_FLOAT_EQ(cache.elevation, 43.5F);
    EXPECT_EQ(cache.softwareVersion.text(), "V2.1");
    EXPECT_TRUE(effects.calls.empty());  // same sensor count: no box
}

TEST_F(StationTest, FullWidthTextsWithoutTerminatorAreReadUpToTheirWidth) {
    StationReply r = sampleStation();
    // 0x8001 is 32769 without a sign; read as a signed 16-bit number it is 32769 - 65536 = -32767.
    r.stationNumber = 0x8001;                               // a signed 16-bit number
    // Sixteen characters of two GBK bytes each fill the field to its last byte. A reader that
    // searched for a terminator would run on into the next field.
    r.name.set("一二三四五六七八九十一二三四五六", false);  // 32 GBK bytes, no terminator
    r.networkCode.set("BJNW", false);
    r.abbreviation.set("ABCDEFGH", false);
    cache.sensorCount = 3;
    const std::string text = render(r);
    EXPECT_NE(
        text.find(
            "台号: -32767 台站名: 一二三四五六七八九十一二三四五六 台名缩写: ABCDEFGH\r\n台网标志: BJNW\r\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(cache.networkCode.text(), "BJNW");
    EXPECT_EQ(cache.stationName.gbk().size(), 32U);
}

TEST_F(StationTest, ControlCharactersInTheTextsAreShownEscapedAndStoredAsTheyCame) {
    StationReply r = sampleStation();
    r.name.set("A\r\n1:2:3 Instrument");             // a forged line of its own
    // Each hex escape ends where it should because the character after it, a bracket or V, is not
    // a hex digit. Another letter there, such as A, would be taken into the escape.
    r.softwareVersion.set("\x1B[2J\x1B]0;x\x07V2");  // terminal escapes
    cache.sensorCount = 3;
    const std::string text = render(r);
    EXPECT_NE(text.find("台站名: A\\r\\n1:2:3 Instrument 台名缩写: BJT\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("软件版本: \\x1B[2J\\x1B]0;x\\x07V2\r\n"), std::string::npos) << text;
    // The escaped form shown above is made of plain characters; the escape byte itself must not
    // reach the display.
    EXPECT_EQ(text.find('\x1B'), std::string::npos);
    // One line end opens the text and five close its lines. The line feed inside the name would
    // make seven if it were passed through.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);  // the lines of string 160, no more
    // The cache keeps the bytes as they came: a dialog sends back exactly what the instrument holds.
    EXPECT_EQ(cache.stationName.text(), "A\r\n1:2:3 Instrument");
    EXPECT_EQ(cache.softwareVersion.text(), "\x1B[2J\x1B]0;x\x07V2");
}

TEST_F(StationTest, SensorCountBoxesCompareWithTheCountHeldBeforeTheReply) {
    struct Case {
        std::int16_t cached;
        std::int16_t replied;
        std::vector<std::string> boxes;
    };
    // A reply of zero or less gives box 118 alone, even where the count also changed (3 to 0) or
    // did not change (0 to 0). Only a positive count is compared with the cached one, and a
    // difference gives box 452.
    const Case cases[] = {
        {3, 3, {}},          {3, 4, {"box 452"}},  {0, 3, {"box 452"}},
        {3, 0, {"box 118"}}, {3, -1, {"box 118"}}, {0, 0, {"box 118"}},
    };
    for (const Case& c : cases) {
        // Set again for each case, because the render before it has stored its own count.
        cache.sensorCount = c.cached;
        effects.calls.clear();
        StationReply r = sampleStation();
        r.sensorCount = c.replied;
        EXPECT_FALSE(render(r).empty());  // the text is shown in every case
        EXPECT_EQ(effects.calls, c.boxes) << c.cached << " -> " << c.replied;
        // The count is stored as it came, including 0 and -1, so readers of the cache cannot rely
        // on it being positive.
        EXPECT_EQ(cache.sensorCount, c.replied);
    }
}

AccelerometerReply sampleAccelerometer() {
    AccelerometerReply r;
    r.sensor = 2;
    r.model.set("TDA-33M");
    // The three "kept" texts and the model do not appear in the rendered text. They are filled so
    // that the comparison of the stored block has something to lose if a field is dropped.
    r.text1.set("kept 1");
    r.serialNumber.set("SN123");
    r.letter.set("A");
    r.text2.set("kept 2");
    r.text3.set("kept 3");
    r.depthMetres = 5;
    r.siteType.set("基岩");
    // The orientation code travels as a float and is cut to a whole number: 5.9 selects code 5,
    // Y/Z/X.
    r.orientation = 5.9F;
    r.responseFile.set("sens_0.cfg");
    r.componentCount = 3;
    r.channels = {1, 2, 3};
    r.componentTexts[0].set("BHZ");
    return r;
}

using AccelerometerTest = ReplyRenderTest;

TEST_F(AccelerometerTest, RendersAndKeepsTheWireBlockOfTheSensor) {
    const auto frame = monitor::testing::replyBytes(sampleAccelerometer());
    EXPECT_EQ(render(frame),
              "\r\n加速度计参数:\r\n安装方式: Y/Z/X 埋深: 5米 场地类型: "
              "基岩\r\n仪器响应文件:sens_0.cfg\r\n产品序号: SN123\r\n");
    const SensorParamRecord& s = cache.sensors[2];
    // The first 4 skips code and length, the second skips the sensor number. What follows is
    // stored byte for byte, and the accessors below decode it on demand.
    EXPECT_EQ(0, std::memcmp(s.accelerometer.data(), frame.data() + 4 + 4, accelerometer_block::kBytes));
    EXPECT_EQ(s.accelerometerModel(), "TDA-33M");
    EXPECT_EQ(s.accelerometerSerialNumber(), "SN123");
    EXPECT_EQ(s.accelerometerSiteType(), "基岩");
    EXPECT_EQ(s.accelerometerResponseFile(), "sens_0.cfg");
    EXPECT_EQ(s.accelerometerDepth(), 5);
    EXPECT_FLOAT_EQ(s.accelerometerOrientation(), 5.9F);
    EXPECT_EQ(s.accelerometerComponentCount(), 3);
    // Channels are indexed from zero, so index 2 is the third channel.
    EXPECT_EQ(s.accelerometerChannel(2), 3);
}

TEST_F(AccelerometerTest, OrientationCodeIsTruncatedOnlyWhereThatIsDefined) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Codes 0 to 5 have a name after truncation towards zero, which is why -0.5 still counts as 0
    // while -1.0 and 6.0 have none. For NaN, the infinities and 3e9 a conversion to a 32-bit
    // integer is undefined in C++, so the range has to be tested on the float before the cast.
    const std::pair<float, std::string> cases[] = {
        {0.0F, "Z/X/Y"}, {1.5F, "Z/Y/X"},  {2.0F, "X/Z/Y"}, {3.99F, "X/Y/Z"}, {4.0F, "Y/X/Z"},
        {5.9F, "Y/Z/X"}, {-0.5F, "Z/X/Y"}, {6.0F, ""},      {-1.0F, ""},      {nan, ""},
        {inf, ""},       {-inf, ""},       {3e9F, ""},      {-3e9F, ""},
    };
    for (const auto& [code, expected] : cases) {
        AccelerometerReply r = sampleAccelerometer();
        r.orientation = code;
        const std::string text = render(r);
        // An unknown code leaves the place empty but keeps the rest of the line. The search text
        // includes the words on both sides, so an empty name is checked too.
        EXPECT_NE(text.find("安装方式: " + expected + " 埋深"), std::string::npos) << code << ": " << text;
    }
}

TEST_F(AccelerometerTest, SensorOutsideTheTwelveIsShownButNotStored) {
    // Valid indexes run from 0 to 11. The cases are the first value above, one below, and the
    // largest 32-bit number, for which an offset calculated without a range check could overflow.
    for (const std::int32_t sensor : {12, -1, 0x7FFFFFFF}) {
        AccelerometerReply r = sampleAccelerometer();
        r.sensor = sensor;
        const DeviceParamCache before = cache;
        EXPECT_FALSE(render(r).empty());
        EXPECT_EQ(cache, before);
    }
}

TEST_F(AccelerometerTest, AnglesAreShownAndStoredForTheSensor) {
    AccelerometerAnglesReply r{3, 12.5F, -0.25F};
    EXPECT_EQ(render(r), "加速度计安装方位角：12.50，垂直向角度：-0.25\r\n");
    // Both angles can be held exactly in binary and are stored unconverted, so an exact comparison
    // is right here.
    EXPECT_EQ(cache.sensors[3].azimuth, 12.5F);
    EXPECT_EQ(cache.sensors[3].verticalAngle, -0.25F);
    r.sensor = 12;
    const DeviceParamCache before = cache;
    EXPECT_FALSE(render(r).empty());
    EXPECT_EQ(cache, before);
}

ResponseReply sampleResponse() {
    ResponseReply r;
    r.sensor = 1;
    r.normalisation = 1.5F;
    r.sensitivity = {1000.5F, 2000.0F, 3000.0F};
    r.poleCount = 2;
    r.zeroCount = 1;
    r.poles[0] = {-0.5F, 0.25F};
    r.poles[1] = {-1.0F, -2.0F};
    r.zeros[0] = {0.0F, 0.0F};
    r.damping = {0.7F, 0.7F, 0.7F};
    r.naturalPeriod = {1.0F, 2.0F, 3.0F};
    return r;
}

using ResponseTest = ReplyRenderTest;

TEST_F(ResponseTest, RendersPolesAndZerosAndKeepsTheFrame) {
    const auto frame = monitor::testing::replyBytes(sampleResponse());
    EXPECT_EQ(render(frame),
              "\r\n仪器响应：\r\n垂直向阻尼：0.7 东西向阻尼：0.7 北南向阻尼：0.7\r\n"
              "垂直向自振周期：1.0 东西向自振周期：2.0 北南向自振周期(Hz)：3.0\r\n"
              "垂直向灵敏度：1000.5 东西向灵敏度：2000.0 北南向灵敏度：3000.0\r\n归一化值：1.500000e+00\r\n"
              "极点数：2\r\n极点：\r\n-5.000000e-01 2.500000e-01\r\n-1.000000e+00 -2.000000e+00\r\n"
              "零点数：1\r\n零点：\r\n0.000000e+00 0.000000e+00\r\n\r\n ");
    const SensorParamRecord& s = cache.sensors[1];
    // Two bytes of code and two of length, then L = 450 bytes made up of 448 payload bytes and the
    // CRC.
    ASSERT_EQ(frame.size(), 454U);  // code, L 450, payload, CRC
    // Unlike the accelerometer block, the response block keeps the whole frame, with head and CRC.
    // Offsets into it therefore count from the code and not from the payload.
    EXPECT_EQ(0, std::memcmp(s.response.data(), frame.data(), frame.size()));
    // The block is longer than a regular frame, and the byte after the CRC is zero.
    EXPECT_EQ(s.response[454], 0);
    EXPECT_EQ(s.responsePoleCount(), 2);
    EXPECT_EQ(s.responseZeroCount(), 1);
}

TEST_F(ResponseTest, CountsFromTheWireAreBoundedForTheLinesAndTheBlock) {
    ResponseReply r = sampleResponse();
    // The count line repeats the number as sent, but both the printed lines and the stored count
    // stop at 25, the number of poles in the layout. Printing all 30 would read beyond the pole
    // array.
    r.poleCount = 30;  // more than the frame holds
    r.zeroCount = -4;  // printed as sent, but no line
    const std::string text = render(r);
    const std::string head = "极点数：30\r\n极点：\r\n";
    const std::size_t from = text.find(head);
    const std::size_t to = text.find("零点数：-4\r\n零点：\r\n\r\n ");
    ASSERT_NE(from, std::string::npos) << text;
    ASSERT_NE(to, std::string::npos) << text;
    std::size_t lines = 0;
    // Counts the line ends between the pole heading and the zero count. Each pole line ends once
    // before that point, so the number of line ends is the number of poles printed. If the search
    // finds no more, npos is not below the limit and the loop stops.
    for (std::size_t p = text.find("\r\n", from + head.size()); p < to; p = text.find("\r\n", p + 1)) ++lines;
    EXPECT_EQ(lines, 25U);  // every pole the frame holds, none beyond
    EXPECT_EQ(cache.sensors[1].responsePoleCount(), 25);
    // A negative count is stored as zero, so a loop over the zeros does not run at all.
    EXPECT_EQ(cache.sensors[1].responseZeroCount(), 0);
}

TEST_F(ResponseTest, AnOverlongFrameFillsTheBlockAndNoMore) {
    std::vector<std::uint8_t> payload = monitor::testing::replyBytes(sampleResponse());
    // The old head must go because rawReply puts its own in front. Without this the payload would
    // start four bytes too early and the sensor number would be read from the old code and length.
    payload.erase(payload.begin(), payload.begin() + 4);  // the payload and its CRC
    payload.resize(994, 0xEE);                            // L 996: longer than the block
    const auto frame = monitor::testing::rawReply(0xC002, payload);
    EXPECT_FALSE(render(frame).empty());
    const SensorParamRecord& s = cache.sensors[1];
    // Only as many bytes as the block holds are compared: the start of the long frame is kept and
    // the rest is dropped.
    EXPECT_EQ(0, std::memcmp(s.response.data(), frame.data(), s.response.size()));
}

TEST_F(ResponseTest, SensorOutsideTheTwelveShowsAndStoresNothing) {
    ResponseReply r = sampleResponse();
    r.sensor = 12;
    const DeviceParamCache before = cache;
    // An accelerometer reply for such a sensor is still shown; a response reply is not, so the two
    // kinds must not be given one common range check.
    EXPECT_EQ(render(r), "");
    EXPECT_EQ(cache, before);
}

using RateTest = ReplyRenderTest;

TEST_F(RateTest, RateRepliesAndEvents) {
    struct Case {
        std::uint16_t code;
        RateReply reply;
        std::string text;
        std::vector<std::string> calls;
        bool stored;
    };
    // The fields of a reply are sensor, phase, rate code, enabled and the current flag. Rate code
    // 4 means 50 sps and 8 means 500 sps; 0, 9 and -1 give box 185. Phase 1 is linear and 2 is
    // minimum; 3 gives box 186. A reply refused with a box must store nothing.
    const Case cases[] = {
        {0xC003, {0, 1, 4, 1, 1}, "\r\n系统采样率50sps 线性相位\r\n", {}, true},
        {0xD003, {0, 2, 8, 1, 1}, "\r\n系统采样率500sps 最小相位\r\n", {}, true},
        {0xC003, {0, 2, 4, 1, 0}, "", {}, true},  // not the current rate: stored silently
        {0xC003, {0, 1, 9, 1, 1}, "", {"box 185"}, false},
        {0xC003, {0, 1, 0, 1, 1}, "", {"box 185"}, false},
        {0xC003, {0, 3, 4, 1, 1}, "", {"box 186"}, false},
        {0xC003, {0, 1, -1, 1, 1}, "", {"box 185"}, false},
        {0xC003, {12, 1, 4, 1, 1}, "\r\n系统采样率50sps 线性相位\r\n", {}, false},  // shown, not stored
    };
    for (const Case& c : cases) {
        // Each case starts from an empty cache. Otherwise an entry left by an earlier case would
        // count as stored by this one.
        cache.resetForNewDocument();
        effects.calls.clear();
        EXPECT_EQ(render(c.reply, c.code), c.text);
        EXPECT_EQ(effects.calls, c.calls);
        // Compares sensor 0 with a fresh record, so a change to any of its fields is noticed. In
        // the case for sensor 12 this shows that the reply was not put under another sensor
        // instead.
        const bool anyStored = !(cache.sensors[0] == SensorParamRecord{});
        EXPECT_EQ(anyStored, c.stored);
        if (c.stored) {
            const RateSetting* entry = cache.sensors[0].rateEntry(c.reply.rateCode, c.reply.phase);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->rate, rateOfCode(c.reply.rateCode));
            EXPECT_EQ(entry->phase, c.reply.phase);
            EXPECT_EQ(entry->enabled, 1);
            // Only a reply flagged as current may set the current rate and phase. For the one
            // without the flag both keep the zero from the reset, although its entry in the rate
            // table is filled.
            EXPECT_EQ(cache.sensors[0].currentRate, c.reply.currentFlag ? entry->rate : 0);
            EXPECT_EQ(cache.sensors[0].currentPhase, c.reply.currentFlag ? c.reply.phase : 0);
        }
    }
}

using ZeroCorrectionTest = ReplyRenderTest;

TEST_F(ZeroCorrectionTest, TheEchoOfTheZeroAdjustCommandIsOnlyANotice) {
    const ZeroCorrectionReply r{0, {10, -20, 30}};
    // The flag stands for an adjust command whose answer is still awaited. It is used up by the
    // first reply, so that reply gives the box alone and the same reply sent again is shown as
    // values.
    fields.zeroAdjustPending = true;
    EXPECT_EQ(render(r), "");
    EXPECT_EQ(effects.calls, std::vector<std::string>{"box 235"});
    EXPECT_FALSE(fields.zeroAdjustPending);

    EXPECT_EQ(render(r),
              "\r\n设置的零点修正值为：\r\n垂直(count)：10\r\n东西(count)：-20\r\n北南(count)：30\r\n");
    // Still the one box from the first reply.
    EXPECT_EQ(effects.calls.size(), 1U);
}

TEST_F(ZeroCorrectionTest, MissingChannelNamesTakeTheirDefaults) {
    // One name for three channels. The missing ones are numbered by their position counted from
    // one, so the second becomes CH2.
    effects.names = {"Z"};
    EXPECT_EQ(render(ZeroCorrectionReply{0, {1, 2, 3}}),
              "\r\n设置的零点修正值为：\r\nZ(count)：1\r\nCH2(count)：2\r\nCH3(count)：3\r\n");
}

using ControlSignalTest = ReplyRenderTest;

TEST_F(ControlSignalTest, ModesWithoutWords) {
    ControlSignalReply r{};
    r.sensor = 2;
    // Mode 0 comes from the empty braces. Sensor numbers are shown as letters from A for 0, so 2
    // is C and the last one, 11, is L.
    EXPECT_EQ(render(r), "\r\n地震计C无控制信号\r\n");
    r.mode = 2;
    EXPECT_EQ(render(r), "\r\n地震计C使用WETR-45/95控制方式\r\n");
    EXPECT_EQ(cache.sensors[2].controlMode, 2);
}

TEST_F(ControlSignalTest, FiveParagraphsFromTheControlWords) {
    ControlSignalReply r{};
    r.sensor = 11;
    r.mode = 1;
    // In each control word the delay sits in bits 1 to 7, the waveform in bits 14 to 23 and the
    // first pulse in bits 24 to 28. This word is 10 + 16777216.
    r.lockWord = (5U << 1) | (1U << 24);                   // delay 5 s, first pulse 1 s, no waveform bits
    r.unlockWord = (1U << 23) | (1U << 14) | (127U << 1);  // waveform 1000000001, delay 127 s
    r.calibrationWord = 31U << 24;                         // first pulse 31 s
    r.stopCalibrationWord = 0x3FFU << 14;                  // every waveform bit
    // With every bit set, each field shows its largest value: 127 s, 31 s and ten ones. A mask
    // that is too wide would print a larger number.
    r.zeroWord = 0xFFFFFFFFU;
    EXPECT_EQ(render(r),
              "\r\n地震计L锁摆控制信号： 启动延迟5秒，第一个脉冲宽度1秒， 波形定义：0000000000\r\n"
              "\r\n地震计L开摆控制信号： 启动延迟127秒，第一个脉冲宽度0秒， 波形定义：1000000001\r\n"
              "\r\n地震计L标定控制信号： 启动延迟0秒，第一个脉冲宽度31秒， 波形定义：0000000000\r\n"
              "\r\n地震计L停止标定控制信号： 启动延迟0秒，第一个脉冲宽度0秒， 波形定义：1111111111\r\n"
              "\r\n地震计L调零控制信号： 启动延迟127秒，第一个脉冲宽度31秒， 波形定义：1111111111\r\n");
    const SensorParamRecord& s = cache.sensors[11];
    EXPECT_EQ(s.controlMode, 1);
    // The words are stored whole, so bits that the text does not show are kept too.
    EXPECT_EQ(s.lockSignal, r.lockWord);
    EXPECT_EQ(s.unlockSignal, r.unlockWord);
    EXPECT_EQ(s.calibrationSignal, r.calibrationWord);
    EXPECT_EQ(s.stopCalibrationSignal, r.stopCalibrationWord);
    EXPECT_EQ(s.zeroSignal, r.zeroWord);
}

TEST_F(ControlSignalTest, SensorOutsideTheTwelveShowsAndStoresNothing) {
    ControlSignalReply r{};
    // A negative number would index in front of the sensor array, so the lower bound matters as
    // much as the upper one.
    r.sensor = -1;
    r.mode = 1;
    const DeviceParamCache before = cache;
    EXPECT_EQ(render(r), "");
    EXPECT_EQ(cache, before);
}

}  // namespace
