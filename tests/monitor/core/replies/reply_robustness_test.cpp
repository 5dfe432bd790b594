// What the instrument may send that it should not: short replies at every length below their
// layout, random lengths and bytes for every reply and event code, frames whose length field
// disagrees with their bytes, codes without a renderer. Each frame sits in an allocation of
// exactly its size, so AddressSanitizer reports any read past it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "monitor/core/replies/reply_test_support.h"
#include "protocol/frame_codes.h"
#include "support/layout_round_trip.h"

namespace {

using namespace monitor;
using monitor::testing::RecordingEffects;
using monitor::testing::renderExact;
using Bytes = std::vector<std::uint8_t>;

// Codes marked NotRendered stay in the loops below, since they too must show and store nothing
// when short. This test only decides whether a problem report is expected for them.
bool renderedHere(ReplyRenderer family) {
    return family != ReplyRenderer::NotRendered;
}

// Takes the codes from the program's own table, so a reply or event added there is covered here
// without a change to these tests. Codes of other classes are left out.
std::vector<FrameCodeInfo> repliesAndEvents() {
    std::vector<FrameCodeInfo> out;
    for (const FrameCodeInfo& info : kFrameCodes) {
        if (info.codeClass == CodeClass::Reply || info.codeClass == CodeClass::Event) out.push_back(info);
    }
    return out;
}

// A document state in which a stale or wrong write would show: flags away from their defaults,
// a restart question pending, values in the cache.
struct DocumentState {
    DeviceParamCache cache;
    DocumentParamFields fields;

    DocumentState() {
        // The reset has to come first, because the values set after it are the ones a stray write
        // or reset would disturb.
        cache.resetForNewDocument();
        cache.sensorCount = 3;
        cache.sensors[0].azimuth = 1.0F;
        cache.stationName.set("旧");
        fields.restartFlag = RestartFlag::AskAfterNextReply;
        fields.zeroAdjustPending = true;
        fields.gpsReady = false;
    }
};

// True when `s` is well-formed UTF-8.
bool isUtf8(std::string_view s) {
    // Walks from lead byte to lead byte. The lead byte gives the length of the sequence, and every
    // byte after it must have the form 10xxxxxx. For 台, stored as E5 8F B0, 0xE5 >> 4 is 0xE, so n
    // is 3 and the next two bytes are checked.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A continuation byte in the lead position, 0x80 to 0xBF, matches no case and gives 0,
        // which also keeps the loop from standing still on it.
        const std::size_t n = c < 0x80           ? 1
                              : (c >> 5) == 0x6  ? 2
                              : (c >> 4) == 0xE  ? 3
                              : (c >> 3) == 0x1E ? 4
                                                 : 0;
        // The length test precedes the inner loop, so a sequence cut off at the end of the text is
        // refused before its missing bytes are read.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

// Writes code and length with the low byte first and takes the length as given, whatever the
// payload's size. No CRC is appended. This lets a head promise more bytes than follow it.
Bytes frameWithLength(std::uint16_t code, std::uint16_t length, const Bytes& payload) {
    Bytes frame = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8),
                   static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

TEST(ReplyRobustness, ShortRepliesShowAndStoreNothing) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const FrameCodeInfo& info : repliesAndEvents()) {
        // The length in the table counts the two CRC bytes as well. A response reply with L 450,
        // for example, has a layout of 448 payload bytes.
        const std::size_t layout = info.length - 2u;
        // Starts with an empty payload and stops one byte short of the layout, the largest size
        // that must still be refused.
        for (std::size_t n = 0; n < layout; ++n) {
            Bytes payload(n);
            for (auto& b : payload) b = static_cast<std::uint8_t>(random());
            DocumentState state;
            const DocumentState before = state;
            RecordingEffects effects;
            // A question asked by mistake would be answered with yes, so its consequences would
            // also show in the checks below.
            effects.answerYes = true;
            // A whole frame of n payload bytes, and the same bytes under the layout's L with the
            // rest missing (a cut node).
            for (const Bytes& frame : {monitor::testing::rawReply(info.code, payload),
                                       frameWithLength(info.code, info.length, payload)}) {
                EXPECT_EQ(renderExact(state.cache, state.fields, frame, effects), "")
                    << std::hex << info.code << std::dec << " with " << n << " bytes";
            }
            EXPECT_TRUE(effects.calls.empty())
                << std::hex << info.code << std::dec << " with " << n << " bytes";
            EXPECT_EQ(state.cache, before.cache)
                << std::hex << info.code << std::dec << " with " << n << " bytes";
            monitor::testing::expectSameDocumentFields(state.fields, before.fields);
            // One problem for each of the two frames. The ASSERT on the count comes first because
            // the lines after it index the list.
            if (renderedHere(info.renderer)) {
                ASSERT_EQ(effects.problems.size(), 2U) << std::hex << info.code;
                EXPECT_EQ(effects.problems[0].kind, ReplyProblemKind::ShortPayload);
                EXPECT_EQ(effects.problems[0].code, info.code);
            }
        }
    }
}

TEST(ReplyRobustness, RandomFramesOfEveryCodeNeverCrashOrReadPastTheFrame) {
    std::mt19937 random(20240601);
    const auto codes = repliesAndEvents();
    for (const FrameCodeInfo& info : codes) {
        // State and effects outlive the 200 rounds of a code. Each round therefore starts from
        // whatever the earlier random replies left in the cache, which a real document may hold as
        // well.
        DocumentState state;
        RecordingEffects effects;
        for (int round = 0; round < 200; ++round) {
            const std::size_t layout = info.length - 2u;
            std::size_t n = 0;
            // Four kinds of size: the exact layout, up to 7 bytes more, anything from empty to the
            // full layout, and any size from 0 to 995 regardless of the layout.
            switch (random() % 4) {
                case 0:
                    n = layout;
                    break;
                case 1:
                    n = layout + random() % 8;
                    break;
                case 2:
                    n = random() % (layout + 1);
                    break;
                default:
                    n = random() % 996;
                    break;
            }
            Bytes payload(n);
            for (auto& b : payload) b = static_cast<std::uint8_t>(random());
            // Purely random bytes would seldom pass the range checks. With even bytes from 0 to 13
            // and odd bytes zero, each aligned 16-bit number lies between 0 and 13: mostly a valid
            // sensor number, and sometimes 12 or 13, just past the last one.
            if (random() % 3 == 0) {
                // Plausible small numbers: sensor numbers, codes and counts in range.
                for (std::size_t i = 0; i < payload.size(); i += 2)
                    payload[i] = static_cast<std::uint8_t>(random() % 14);
                for (std::size_t i = 1; i < payload.size(); i += 2) payload[i] = 0;
            }
            Bytes frame = monitor::testing::rawReply(info.code, payload);
            if (random() % 5 == 0) {
                // A length field that disagrees with the bytes.
                const auto length = static_cast<std::uint16_t>(random());
                frame[2] = static_cast<std::uint8_t>(length);
                frame[3] = static_cast<std::uint8_t>(length >> 8);
            }
            // The cut may fall anywhere, even inside the head or at zero bytes. It must follow the
            // change to the length field, which needs bytes 2 and 3 to exist.
            if (random() % 7 == 0) frame.resize(random() % (frame.size() + 1));
            // These fields steer what some replies show or ask, so they are drawn anew for each
            // round instead of keeping what the last reply left.
            state.fields.statusDisplayOn = random() % 2 == 0;
            state.fields.gpsReady = random() % 2 == 0;
            state.fields.zeroAdjustPending = random() % 2 == 0;
            state.fields.timeSyncState = static_cast<std::int32_t>(random() % 5);
            effects.answerYes = random() % 2 == 0;
            const std::string text = renderExact(state.cache, state.fields, frame, effects);
            // Random bytes in a text field are seldom valid GBK, yet what reaches the display has
            // to be UTF-8 in every round.
            EXPECT_TRUE(isUtf8(text)) << std::hex << info.code;
        }
        // Checked once after the loop, since the recorder has collected the problems of all the
        // rounds for this code.
        EXPECT_FALSE(effects.hasProblem(ReplyProblemKind::FormatMismatch)) << std::hex << info.code;
        // The stored blocks hold counts as they arrived from the wire. The accessors have to bound
        // them, because callers use the results as loop limits over fixed arrays.
        for (const SensorParamRecord& s : state.cache.sensors) {
            EXPECT_LE(s.storedTriggerCount(), kMaxTriggerEntries);
            EXPECT_GE(s.responsePoleCount(), 0);
            EXPECT_LE(s.responsePoleCount(), kMaxResponsePolesZeros);
        }
    }
}

TEST(ReplyRobustness, CodesWithoutARendererAndBrokenHeads) {
    DocumentState state;
    const DocumentState before = state;
    RecordingEffects effects;
    const Bytes payload(64, 1);
    // A complete frame with one of these codes is no error: it gives neither text nor a problem
    // report. This is checked before the broken heads below, which add problems to the same
    // recorder.
    for (const std::uint16_t code :
         {0xC022, 0xC005, 0xC0FF, 0xD0F7, 0x55AF, 0xA000, 0xB000, 0x77EE, 0xE010, 0x0000}) {
        EXPECT_EQ(renderExact(state.cache, state.fields, monitor::testing::rawReply(code, payload), effects),
                  "")
            << std::hex << code;
    }
    EXPECT_TRUE(effects.problems.empty());
    // A head is four bytes, code and length. Sizes 0 to 3 cannot hold one, and each of the four
    // reports a problem of its own.
    for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(renderExact(state.cache, state.fields, Bytes(n, 0xC0), effects), "");
    }
    EXPECT_EQ(effects.problems.size(), 4U);
    EXPECT_EQ(effects.problems.back().kind, ReplyProblemKind::ShortFrame);
    EXPECT_TRUE(effects.calls.empty());
    EXPECT_EQ(state.cache, before.cache);
    monitor::testing::expectSameDocumentFields(state.fields, before.fields);
}

TEST(ReplyRobustness, ALongerPayloadIsRenderedFromItsFirstBytes) {
    DocumentState state;
    RecordingEffects effects;
    // The interval is the first 16-bit number, 30 with its low byte first. The 898 bytes of 0xFF
    // after it must not influence the text, so a longer reply is still accepted.
    Bytes payload = {30, 0};
    payload.resize(900, 0xFF);
    EXPECT_EQ(renderExact(state.cache, state.fields, monitor::testing::rawReply(0xC060, payload), effects),
              "\r\n系统每30秒自动传输设备状态\r\n");
}

using testsupport::expectRoundTrip;

// A round trip shows that a layout's reader and writer agree with each other, not that their
// offsets match the instrument. The payloads built by hand in the event tests cover that second
// part for some of the events. A new reply layout needs its line here.
TEST(ReplyRobustness, LayoutsRoundTrip) {
    std::mt19937 random(99);
    expectRoundTrip<StationReply>(random, false);
    expectRoundTrip<AccelerometerReply>(random, false);
    expectRoundTrip<ResponseReply>(random, true);
    expectRoundTrip<RateReply>(random, true);
    expectRoundTrip<ZeroCorrectionReply>(random, true);
    expectRoundTrip<AccelerometerAnglesReply>(random, true);
    expectRoundTrip<ControlSignalReply>(random, true);
    expectRoundTrip<StatusIntervalReply>(random, true);
    expectRoundTrip<SupplyVoltagesReply>(random, true);
    expectRoundTrip<CaseTemperatureReply>(random, true);
    expectRoundTrip<ClockErrorReply>(random, true);
    expectRoundTrip<BatteryChargeReply>(random, true);
    expectRoundTrip<TimeSyncStateReply>(random, true);
    expectRoundTrip<StatusReportReply>(random, true);
    expectRoundTrip<StorageCardReply>(random, true);
    expectRoundTrip<GpsPositionReply>(random, true);
    expectRoundTrip<StorageWriteReply>(random, true);
    expectRoundTrip<CardClearedReply>(random, true);
    expectRoundTrip<StorageMaintenanceReply>(random, true);
    expectRoundTrip<TimeZoneReply>(random, false);
    expectRoundTrip<TimeServiceReply>(random, true);
    expectRoundTrip<DeviceErrorEvent>(random, true);
    expectRoundTrip<TriggerStartEvent>(random, true);
    expectRoundTrip<TriggerEndEvent>(random, true);
    expectRoundTrip<IntensityReportEvent>(random, true);
    expectRoundTrip<TauCEvent>(random, false);
    expectRoundTrip<AmplitudeEvent>(random, false);
    expectRoundTrip<FirstMotionEvent>(random, false);
    expectRoundTrip<IntensityDetailEvent>(random, true);
}

}  // namespace
