// Unsolicited events: device errors, trigger start and end, intensity, tau-c, amplitude,
// first-motion and intensity-detail reports. Some payloads are built at the documented byte
// offsets by hand, so that a mistake in a layout struct cannot hide behind its own writer.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "monitor/core/replies/reply_test_support.h"

namespace {

using namespace monitor;
using monitor::testing::ReplyRenderTest;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kTime = 1700000000;  // 2023-11-14 22:13:20 UTC (the double's local time)

// Writes the lowest byte first, as the frames do. at() checks each index, so an offset beyond the
// payload throws and fails the test instead of writing past the vector.
void putU32(Bytes& b, std::size_t offset, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
void putI32(Bytes& b, std::size_t offset, std::int32_t v) {
    putU32(b, offset, static_cast<std::uint32_t>(v));
}
void putF32(Bytes& b, std::size_t offset, float v) {
    putU32(b, offset, std::bit_cast<std::uint32_t>(v));
}
// The cast to an unsigned type comes before the shift, so that -1 becomes 0xFFFF and both bytes
// are written as 0xFF.
void putI16(Bytes& b, std::size_t offset, std::int16_t v) {
    b.at(offset) = static_cast<std::uint8_t>(v);
    b.at(offset + 1) = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
}
// Copies the characters alone, with no bounds check and no terminator. The caller must leave room
// for them and supply the zero byte after a short text itself, for instance by starting from a
// payload filled with zeros.
void putText(Bytes& b, std::size_t offset, std::string_view s) {
    std::memcpy(b.data() + offset, s.data(), s.size());
}

using EventTest = ReplyRenderTest;

TEST_F(EventTest, DeviceErrorsAlwaysEndTheLine) {
    // The last three codes have no text of their own and still produce a line end.
    const std::pair<std::int16_t, std::string> cases[] = {
        {1, "出现设置采样率错误！\r\n"},
        {6, "出现调整加速度计零位错误！\r\n"},
        {7, "外部存储器空间超过95%，将不能继续备份数据！\r\n"},  // bare '%': the text stands as it is
        {8, "内存占用空间超过80%\r\n"},
        {9, "外部存储器读写错误！\r\n"},
        {10, "\r\n"},
        {0, "\r\n"},
        {-1, "\r\n"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(render(DeviceErrorEvent{code}), text) << code;
}

TEST_F(EventTest, TriggerStartAndEnd) {
    EXPECT_EQ(render(TriggerStartEvent{0, kTime, 250}),
              "\r\n事件触发，触发时间：2023-11-14 22:13:20.250\r\n");
    // Milliseconds of 1000 or more carry into the seconds: 22:13:20 plus 1500 ms is shown as
    // 22:13:21.500.
    EXPECT_EQ(render(TriggerStartEvent{11, kTime, 1500}),
              "\r\n事件触发，触发时间：2023-11-14 22:13:21.500\r\n");
    // The first field is a number from 0 to 11. Here 11 is still shown and 12, the first value
    // outside, suppresses the whole text.
    EXPECT_EQ(render(TriggerStartEvent{12, kTime, 0}), "");

    // Milliseconds are padded to three digits in this report, so 5 reads .005 and not .5.
    EXPECT_EQ(render(TriggerEndEvent{1, kTime, kTime + 30, 5, 999}),
              "事件触发结束，触发时间：2023-11-14 22:13:20.005，结束触发时间：2023-11-14 22:13:50.999\r\n");
    // A time of -1 at either end, or a negative first field, suppresses the whole line; no
    // half-filled text appears.
    EXPECT_EQ(render(TriggerEndEvent{1, kTime, -1, 0, 0}), "");
    EXPECT_EQ(render(TriggerEndEvent{1, -1, kTime, 0, 0}), "");
    EXPECT_EQ(render(TriggerEndEvent{-1, kTime, kTime, 0, 0}), "");
    // Zero is a valid time, unlike -1. It shows the epoch, and also that months, days and hours
    // are printed without leading zeros.
    EXPECT_EQ(render(TriggerEndEvent{1, 0, 0, 0, 0}),
              "事件触发结束，触发时间：1970-1-1 0:0:0.000，结束触发时间：1970-1-1 0:0:0.000\r\n");
}

TEST_F(EventTest, IntensityReportAtItsDocumentedOffsets) {
    Bytes p(72, 0xAB);  // the bytes not shown hold anything
    putI32(p, 12, kTime);
    // This report prints the fraction without padding, so 500 ms becomes .5 where the trigger
    // events would print .500.
    putI32(p, 16, 500);
    putF32(p, 20, 6.3F);
    // 120.5 must not appear in the text: the PGA shown is the 130.25 at offset 32. In the same way
    // PGV is the 10.5 at 60, while the 9.75 at 64 stays unseen. A reader that is one field off
    // would therefore show a wrong number.
    putF32(p, 28, 120.5F);
    putF32(p, 32, 130.25F);
    // Offsets 36, 40, 44 and 48 get 1, 2, 3 and 4, so swapped spectrum values would show up in the
    // expected text.
    for (int k = 0; k < 4; ++k) putF32(p, 36 + 4 * static_cast<std::size_t>(k), static_cast<float>(k + 1));
    putF32(p, 52, 2.5F);
    putF32(p, 56, 12.25F);
    putF32(p, 60, 10.5F);
    putF32(p, 64, 9.75F);
    EXPECT_EQ(render(monitor::testing::rawReply(0xD0F2, p)),
              "\r\n触发时间: 2023-11-14 22:13:20.5 烈度：6.3\r\nPGA：130.250(gal), PGV：10.500(cm/s)\r\n"
              "卓越周期：2.50(Hz)，持续时间：12.25秒\r\n"
              "1Hz反应谱：1.0(gal)，2Hz反应谱：2.0(gal)，5Hz反应谱：3.0(gal)，8Hz反应谱：4.0(gal)\r\n");
}

TauCEvent sampleTauC() {
    TauCEvent e;
    e.stationCode.set("BJT");
    e.time = kTime;
    // One row for each component, in the order Z, X, Y of the text; a row holds tau-c first and
    // the displacement second. All six values differ, which exposes a mixed-up index.
    e.tauCAndDisplacement = {{{0.5F, 0.0123F}, {0.6F, 0.0234F}, {0.7F, 0.0345F}}};
    return e;
}

TEST_F(EventTest, TauCWithOneOrThreeComponents) {
    TauCEvent e = sampleTauC();
    EXPECT_EQ(render(e),
              "\r\nBJT台 触发时间: 2023-11-14 22:13:20.0 Z向 tao_c=0.500 PGD=0.0123(cm)) X向 tao_c=0.600 "
              "PGD=0.0234(cm)) Y向 tao_c=0.700 PGD=0.0345(cm))\r\n");
    // A tau-c of -1 in the second row switches to the one-component form. The first row is then
    // printed without its direction, and the third is left out although it still holds 0.7.
    e.tauCAndDisplacement[1][0] = -1.0F;
    e.stationCode.set("ABCDEFGH", false);  // eight characters, no terminator
    EXPECT_EQ(render(e), "\r\nABCDEFGH台 触发时间: 2023-11-14 22:13:20.0 tao_c=0.500 PGD=0.0123(cm))\r\n");
}

AmplitudeEvent sampleAmplitude(std::int32_t kind) {
    AmplitudeEvent e;
    e.stationCode.set("BJT");
    e.windowStart = kTime;
    e.peakAcceleration = {1.5F, 2.0F, 0.25F};
    e.peakVelocity = {0.001F, 0.002F, 0.003F};
    // The displacements are shown in um after scaling by 10000, so 0.0001 here reads 1.000000e+00
    // in the text for kind 9.
    e.peakDisplacement = {0.0001F, 0.0002F, 0.0003F};
    e.kind = kind;
    e.intensity = 6.3F;
    return e;
}

TEST_F(EventTest, AmplitudeReportsByKind) {
    const std::string pgaPgv =
        "垂直向PGA=1.5(gal)，东西向PGA=2(gal)，北南向PGA=0.25(gal)\r\n"
        "垂直向PGV=1.000000e-03(cm/s)，东西向PGV=2.000000e-03(cm/s)，北南向PGV=3.000000e-03(cm/s)\r\n";
    EXPECT_EQ(render(sampleAmplitude(1)), "\r\nBJT台初动振幅：\r\n" + pgaPgv);
    EXPECT_EQ(render(sampleAmplitude(2)), "\r\nBJT台2023-11-14 22:13:20起10秒窗振幅值：\r\n" + pgaPgv);
    EXPECT_EQ(render(sampleAmplitude(3)), "\r\nBJT台2023-11-14 22:13:20起30秒窗振幅值：\r\n" + pgaPgv);
    // Kind 4 prints one value, the first acceleration. The kinds above print all three
    // accelerations and velocities, and kind 9 below adds the displacements and the intensity.
    EXPECT_EQ(render(sampleAmplitude(4)), "\r\nBJT台2023-11-14 22:13:20起5秒窗PGA=1.5(gal)\r\n");
    EXPECT_EQ(render(sampleAmplitude(9)), "\r\nBJT台2023-11-14 22:13:20 振幅值：\r\n" + pgaPgv +
                                              "垂直向PGD=1.000000e+00(um)，东西向PGD=2.000000e+00(um)"
                                              "，北南向PGD=3.000000e+00(um)\r\n烈度=6.3\r\n");
    // Values beside and between the known kinds give no text at all, not even the station line.
    for (const std::int32_t kind : {0, 5, 8, 10, -1}) EXPECT_EQ(render(sampleAmplitude(kind)), "") << kind;
}

TEST_F(EventTest, FirstMotionAtItsDocumentedOffsets) {
    // Only 1 and -1 name a direction. Zero and a value outside the set, such as 2, both read as
    // unclear.
    const std::pair<std::int16_t, std::string> directions[] = {
        {1, "向上"}, {-1, "向下"}, {0, "不清晰"}, {2, "不清晰"}};
    for (const auto& [direction, text] : directions) {
        // The zero fill also ends the station code: "BJT" takes bytes 4 to 6 and byte 7 stays
        // zero.
        Bytes p(26, 0);
        putText(p, 4, "BJT");
        putI32(p, 12, kTime);
        putI32(p, 16, 250);
        putI16(p, 24, direction);
        EXPECT_EQ(render(monitor::testing::rawReply(0xD0F5, p)),
                  "\r\nBJT台初动到时：2023-11-14 22:13:20.25 初动方向: " + text + "\r\n");
    }
    FirstMotionEvent e;
    // An invalid arrival time gets a message of its own here, whereas a trigger end with the same
    // time shows nothing.
    e.time = -1;
    EXPECT_EQ(render(e), "\r\n非法的初动到时\r\n");
}

Bytes intensityDetailPayload(std::int32_t peakKind) {
    Bytes p(140, 0);
    putI32(p, 12, kTime);
    putI32(p, 16, 500);
    putF32(p, 20, 6.3F);
    // Offsets 24 to 56 get the values 1 to 9, three components for each quantity.
    for (std::size_t k = 0; k < 9; ++k) putF32(p, 24 + 4 * k, static_cast<float>(k + 1));  // PGA, PGV, PGD
    putI32(p, 60, peakKind);
    putF32(p, 64, 130.25F);
    // The wire groups the spectra by component, while the text groups them by period. For E at 1.0
    // s, c = 1 and t = 1 give index 4: PSA 21 goes to offset 84 and PSV 51 to offset 120. The last
    // PSV value ends at byte 140, exactly the payload's size.
    for (std::size_t c = 0; c < 3; ++c) {      // Z, E, N
        for (std::size_t t = 0; t < 3; ++t) {  // 0.3, 1.0, 3.0 s
            putF32(p, 68 + 4 * (3 * c + t), static_cast<float>(10 * (t + 1) + c));
            putF32(p, 104 + 4 * (3 * c + t), static_cast<float>(40 + 10 * t + c));
        }
    }
    return p;
}

TEST_F(EventTest, IntensityDetailAtItsDocumentedOffsets) {
    const std::string values =
        "(gal)\r\n"
        "垂直向PGA：1.0000(gal)，东西向PGA：2.0000(gal)，北南向PGA：3.0000(gal)\r\n"
        "垂直向PGV：4.0000(cm/s)，东西向PGV：5.0000(cm/s)，北南向PGV：6.0000(cm/s)\r\n"
        "垂直向PGD：7.0000(um)，东西向PGD：8.0000(um)，北南向PGD：9.0000(um)\r\n"
        "垂直向PSA0.3：10.0000(gal)，东西向PSA0.3：11.0000(gal)，北南向PSA0.3：12.0000(gal)\r\n"
        "垂直向PSA1.0：20.0000(gal)，东西向PSA1.0：21.0000(gal)，北南向PSA1.0：22.0000(gal)\r\n"
        "垂直向PSA3.0：30.0000(gal)，东西向PSA3.0：31.0000(gal)，北南向PSA3.0：32.0000(gal)\r\n"
        "垂直向PSV0.3：40.0000(cm/s)，东西向PSV0.3：41.0000(cm/s)，北南向PSV0.3：42.0000(cm/s)\r\n"
        "垂直向PSV1.0：50.0000(cm/s)，东西向PSV1.0：51.0000(cm/s)，北南向PSV1.0：52.0000(cm/s)\r\n"
        "垂直向PSV3.0：60.0000(cm/s)，东西向PSV3.0：61.0000(cm/s)，北南向PSV3.0：62.0000(cm/s)\r\n\r\n";
    // This report writes the time of day with hyphens, 22-13-20.5, where the others use colons.
    const std::string head = "\r\n触发时间: 2023-11-14 22-13-20.5 烈度：6.3\r\n";
    EXPECT_EQ(render(monitor::testing::rawReply(0xD0F6, intensityDetailPayload(1))),
              head + "水平向合成PGA 130.2500" + values);
    EXPECT_EQ(render(monitor::testing::rawReply(0xD0F6, intensityDetailPayload(8))),
              head + "三分向合成PGV 130.2500" + values);
    // A kind without a label, here 9 and -1, drops only the label. The space, the value and the
    // rest of the report remain.
    EXPECT_EQ(render(monitor::testing::rawReply(0xD0F6, intensityDetailPayload(9))),
              head + " 130.2500" + values);
    EXPECT_EQ(render(monitor::testing::rawReply(0xD0F6, intensityDetailPayload(-1))),
              head + " 130.2500" + values);
}

TEST_F(EventTest, EventsWriteNoParameter) {
    // Both are copies taken before the first event, so a write made by one of the calls below
    // shows in the comparison at the end.
    const DeviceParamCache before = cache;
    const DocumentParamFields fieldsBefore = fields;
    render(DeviceErrorEvent{3});
    render(TriggerStartEvent{0, kTime, 0});
    render(TriggerEndEvent{0, kTime, kTime, 0, 0});
    render(monitor::testing::rawReply(0xD0F2, Bytes(72, 0)));
    render(sampleTauC());
    render(sampleAmplitude(9));
    render(FirstMotionEvent{});
    render(monitor::testing::rawReply(0xD0F6, intensityDetailPayload(0)));
    EXPECT_EQ(cache, before);
    monitor::testing::expectSameDocumentFields(fields, fieldsBefore);
    EXPECT_TRUE(effects.calls.empty());
}

}  // namespace
