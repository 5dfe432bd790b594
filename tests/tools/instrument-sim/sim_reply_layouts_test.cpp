// The simulated instrument's replies byte for byte, for the families whose renderers do not
// exist yet (calibration, triggers, intensity method, communication and services): every query
// of the code table is answered from the state with the reply code and the payload size of its
// layout; the bytes of each reply are read back here at their wire offsets, independently of
// the layout structs; settings are applied and the next query (or, where the code table has no
// query, the echo) shows the new bytes. The last tests pin how the variable layouts (sine points,
// trigger entries) are read from frames of any length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "monitor/core/session/query_commands.h"
#include "platform/bytes/le_writer.h"
#include "protocol/frame_codes.h"
#include "protocol/frame_crc16.h"
#include "protocol/instrument_frame.h"
#include "protocol/reply_payloads.h"
#include "support/layout_round_trip.h"
#include "tools/instrument-sim/sim_responder.h"

namespace simtest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The code follows four sync bytes, low byte first. The frame must have at least six bytes, which
// is why callers check for an empty frame before they ask for its code.
std::uint16_t codeOf(const Bytes& frame) {
    return static_cast<std::uint16_t>(frame[4] | frame[5] << 8);
}

// The payload of a whole frame (sync to CRC), after checking its length field and CRC.
std::span<const std::uint8_t> payloadOf(const Bytes& frame) {
    // Ten bytes is a frame without payload: four of sync, two each for code, length and CRC.
    EXPECT_GE(frame.size(), 10u);
    // EXPECT does not stop the function, and the subtractions below would wrap around for a
    // shorter frame.
    if (frame.size() < 10) return {};
    const std::span<const std::uint8_t> whole(frame);
    // L counts the payload and the two CRC bytes: a payload of 4 gives a frame of 14 bytes and an
    // L of 6.
    EXPECT_EQ(static_cast<std::size_t>(frame[6] | frame[7] << 8), frame.size() - 8) << "L field";
    const auto crc = static_cast<std::uint16_t>(frame[frame.size() - 2] | frame[frame.size() - 1] << 8);
    // The CRC covers code, length field and payload, not the sync bytes and not itself.
    EXPECT_EQ(crc, monitor::FrameCrc16(whole.subspan(4, frame.size() - 6))) << "CRC";
    // The result is a view into the frame, so the frame must outlive it. A temporary frame will do
    // only within one expression; payloadBytes makes a copy for longer use.
    return whole.subspan(8, frame.size() - 10);
}

// Hands the responder what a receiver would pass on after its checks: the code and the payload
// without sync, length and CRC. The frame is not verified here and must have at least ten bytes,
// or the length would wrap around.
sim::SimResponse respondTo(sim::InstrumentResponder& responder, const Bytes& frame) {
    const std::span<const std::uint8_t> whole(frame);
    return responder.respond(codeOf(frame), whole.subspan(8, whole.size() - 10));
}

// The one frame of an answer; empty (and a failure) when there is not exactly one.
Bytes onlyFrame(const sim::SimResponse& answer) {
    // An EXPECT, because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value. Callers get an empty frame instead and stop on that themselves where they go on to
    // read the code.
    EXPECT_EQ(answer.frames.size(), 1u);
    return answer.frames.size() == 1 ? answer.frames.front() : Bytes{};
}

// Copies the payload after the length and CRC checks of payloadOf, so a temporary frame can be
// passed in and the bytes kept.
Bytes payloadBytes(const Bytes& frame) {
    const auto p = payloadOf(frame);
    return Bytes(p.begin(), p.end());
}

// One field of a payload, as the wire has it.
struct Pin {
    enum Kind { I16, U16, I32, U32, Text };
    // Counted from the start of the payload, which is byte 8 of the frame.
    std::size_t offset;
    Kind kind;
    // 64 bits wide, so that one type holds the full range of both signed and unsigned 32-bit
    // fields.
    std::int64_t number = 0;
    std::string text;       // GBK bytes; the rest of the field must be zero
    std::size_t width = 0;  // text fields
};

// These helpers keep the tables short. Signed and unsigned pins read the same bytes and differ in
// the comparison: 0xFF06 is -250 for i16 and 65286 for u16.
Pin i16(std::size_t offset, std::int64_t v) {
    return {offset, Pin::I16, v, {}, 0};
}
Pin u16(std::size_t offset, std::int64_t v) {
    return {offset, Pin::U16, v, {}, 0};
}
Pin i32(std::size_t offset, std::int64_t v) {
    return {offset, Pin::I32, v, {}, 0};
}
Pin u32(std::size_t offset, std::int64_t v) {
    return {offset, Pin::U32, v, {}, 0};
}
// The width is that of the whole field on the wire, so that the zero padding after the text is
// checked too.
Pin text(std::size_t offset, std::size_t width, std::string value) {
    return {offset, Pin::Text, 0, std::move(value), width};
}

// Puts a number together from its lowest byte up: 0x88 0x13 gives 0x1388, which is 5000. Works for
// up to eight bytes, and the caller makes sure that they lie inside the payload.
std::uint64_t littleEndian(std::span<const std::uint8_t> p, std::size_t offset, std::size_t bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[offset + i]) << (8 * i);
    return v;
}

// Checks the listed fields of a payload and says nothing about the bytes between them. A field
// beyond the end stops the function, so the pins after it are not looked at.
void expectPins(std::span<const std::uint8_t> p, const std::vector<Pin>& pins) {
    for (const Pin& pin : pins) {
        SCOPED_TRACE(::testing::Message() << "offset " << pin.offset);
        const std::size_t bytes = pin.kind == Pin::Text                          ? pin.width
                                  : pin.kind == Pin::I16 || pin.kind == Pin::U16 ? 2
                                                                                 : 4;
        ASSERT_LE(pin.offset + bytes, p.size());
        // A text field has no number, and its width may exceed the eight bytes that fit one.
        const std::uint64_t raw = pin.kind == Pin::Text ? 0 : littleEndian(p, pin.offset, bytes);
        // The raw value is cut to the type of the field before the comparison, which brings back
        // its sign: 0xFFFFF060 becomes -4000 as I32.
        switch (pin.kind) {
            case Pin::I16:
                EXPECT_EQ(static_cast<std::int16_t>(raw), pin.number);
                break;
            case Pin::U16:
                EXPECT_EQ(static_cast<std::uint16_t>(raw), pin.number);
                break;
            case Pin::I32:
                EXPECT_EQ(static_cast<std::int32_t>(raw), pin.number);
                break;
            case Pin::U32:
                EXPECT_EQ(static_cast<std::uint32_t>(raw), pin.number);
                break;
            case Pin::Text: {
                Bytes expected(pin.text.begin(), pin.text.end());
                // Pads the expected text with zeros to the field's width, so leftovers of an
                // older, longer text in the reply are a failure. A text as wide as its field has
                // no terminator.
                expected.resize(pin.width, 0);
                EXPECT_EQ(Bytes(p.begin() + static_cast<std::ptrdiff_t>(pin.offset),
                                p.begin() + static_cast<std::ptrdiff_t>(pin.offset + pin.width)),
                          expected)
                    << pin.text;
                break;
            }
        }
    }
}

// The query frame of `info` as the monitor builds it: sensor 0, the list kind 1, the constant
// arguments 1 (intensity method) and 0 (NTP servers), the system rate for the rate query.
Bytes queryFrame(const monitor::FrameCodeInfo& info) {
    using monitor::QueryArgument;
    // Each kind of argument has its own frame builder. A new kind needs a case here, since the
    // empty frame at the end has no code for respondTo to read.
    switch (info.queryArgument) {
        case QueryArgument::NoArgument:
            return monitor::buildPlainQuery(info.code);
        case QueryArgument::U16Sensor:
            return monitor::buildU16Query(info.code, 0);
        case QueryArgument::U16Value:
            // These two queries select something by their value, and 1 is a valid choice for both;
            // the others of this kind get 0.
            return monitor::buildU16Query(info.code, info.code == 0xB043 || info.code == 0xB07D ? 1 : 0);
        case QueryArgument::I32Sensor:
        case QueryArgument::I32Zero:
            return monitor::buildI32Query(info.code, 0);
        case QueryArgument::RateQuery:
            return monitor::buildRateQuery(0, 2, 5);
    }
    return {};
}

TEST(SimReplyLayouts, EveryQueryOfTheCodeTableIsAnsweredFromTheStateWithItsLayoutsLength) {
    // The reply's L for the factory state, from the reply tables: fixed layouts at their length,
    // the sine schedule 26 + 6 x 5 points, the trigger list 6 + 36 x 2 entries, two storage cards.
    const std::map<std::uint16_t, std::vector<std::size_t>> expectedL = {
        {0xB000, {130}}, {0xB001, {214}}, {0xB002, {450}},     {0xB003, {8}},      {0xB006, {18}},
        {0xB007, {14}},  {0xB020, {26}},  {0xB021, {26 + 30}}, {0xB022, {30}},     {0xB023, {20}},
        {0xB029, {6}},   {0xB030, {14}},  {0xB031, {14}},      {0xB032, {338}},    {0xB033, {6}},
        {0xB034, {10}},  {0xB035, {14}},  {0xB037, {530}},     {0xB040, {6 + 72}}, {0xB043, {38}},
        {0xB054, {26}},  {0xB060, {4}},   {0xB065, {4}},       {0xB066, {26}},     {0xB067, {18, 18}},
        {0xB068, {22}},  {0xB069, {18}},  {0xB070, {4}},       {0xB072, {4}},      {0xB073, {134}},
        {0xB075, {14}},  {0xB076, {6}},   {0xB07C, {62}},      {0xB07D, {246}},    {0xB07E, {8}},
        {0xB07F, {4}},
    };
    // Counted to find rows of the table above that no query uses any more.
    std::size_t queries = 0;
    for (const monitor::FrameCodeInfo& info : monitor::kFrameCodes) {
        if (info.codeClass != monitor::CodeClass::Query) continue;
        ++queries;
        SCOPED_TRACE(::testing::Message() << std::hex << info.code);
        const auto expected = expectedL.find(info.code);
        // Stops the test at a query that is missing from the table, since the row is read right
        // below.
        ASSERT_NE(expected, expectedL.end()) << "a query of the code table without a row here";
        // A new responder for each query, so that no answer depends on the queries before it.
        sim::InstrumentResponder responder;
        const sim::SimResponse answer = respondTo(responder, queryFrame(info));
        EXPECT_EQ(answer.answer, sim::Answer::FromState);
        // Two storage cards answer 0xB067 with two frames. The counts must agree before the loop
        // uses k as an index into both lists.
        ASSERT_EQ(answer.frames.size(), expected->second.size());
        for (std::size_t k = 0; k < answer.frames.size(); ++k) {
            const Bytes& frame = answer.frames[k];
            EXPECT_EQ(codeOf(frame), info.replyCode);
            // The table holds L, which includes the CRC, hence the 2 added to the payload.
            EXPECT_EQ(payloadOf(frame).size() + 2, expected->second[k]);
            // At least what the renderer reads.
            EXPECT_GE(payloadOf(frame).size() + 2, monitor::frameCodeInfo(info.replyCode).length);
        }
    }
    // Every query found its row in the loop, so with distinct codes equal counts mean that there
    // is no row without a query.
    EXPECT_EQ(queries, expectedL.size());
}

// One query and what its reply must look like. The two tests that use it differ only in the
// families of their rows.
struct ReplyPins {
    const char* name;
    Bytes query;
    std::uint16_t replyCode;
    // Without the CRC, so 2 less than the L of the table above: 24 for 0xC020, where that table
    // has 26.
    std::size_t payloadBytes;
    // Fields that are not listed are not checked.
    std::vector<Pin> pins;
};

// 2024-01-01 00:00:00 UTC.
constexpr std::int64_t kNewYear = 1704067200;

TEST(SimReplyLayouts, CalibrationAndTriggerRepliesCarryTheStateAtTheirOffsets) {
    using monitor::buildI32Query;
    using monitor::buildU16Query;
    // Schedule replies share their first 18 bytes: sensor, timed flag, first start, mode at 8, and
    // four words from 10 on whose meaning follows the mode. Sensor B's pulse has mode 0 with 2 and
    // 30, which agrees with its first start 9000 s after midnight, 02:30. Sine points follow at 24
    // + 6k, so the fifth is at 48; trigger entries follow at 4 + 36k.
    const std::vector<ReplyPins> rows = {
        {"pulse schedule of sensor B",
         buildU16Query(0xB020, 1),
         0xC020,
         24,
         {i16(0, 1), i16(2, 1), i32(4, kNewYear + 9000), i16(8, 0), i16(10, 2), i16(12, 30), i16(14, 0),
          i16(16, 0), i16(18, 0), i16(20, 1000), u16(22, 10)}},
        {"sine schedule of sensor C with its five points",
         buildU16Query(0xB021, 2),
         0xC021,
         24 + 5 * 6,
         {i16(0, 2), i16(2, 0), i32(4, kNewYear + 10800), i16(8, 1), i16(10, 1), i16(12, 3), i16(14, 0),
          i16(16, 0), i16(18, 0), i32(20, 5), i16(24, 10), i16(26, 5), i16(28, 1), i16(30, 10), i16(32, 10),
          i16(34, 1), i16(48, 50), i16(50, 100), i16(52, 10)}},
        {"pseudo-random schedule of sensor A, in its setting's layout",
         buildU16Query(0xB022, 0),
         0xC022,
         28,
         {i16(0, 0), i16(2, 0), i32(4, kNewYear + 7200), i16(8, 2), i16(10, 1), i16(12, 2), u16(18, 0),
          u16(20, 500), u16(22, 100), u16(24, 2), u16(26, 3)}},
        {"strong-motion schedule of sensor L",
         buildU16Query(0xB023, 11),
         0xC023,
         18,
         {i16(0, 11), i16(2, 0), i32(4, kNewYear + 3600), i16(8, 3), i16(10, 1), i16(12, 1), i16(14, 1),
          i16(16, 0)}},
        {"wait before calibration of sensor B", buildU16Query(0xB029, 1), 0xC029, 4, {i16(0, 1), i16(2, 60)}},
        {"schedule of a sensor the instrument lacks: its number, nothing else",
         buildU16Query(0xB021, 12),
         0xC021,
         24,
         {i16(0, 12), i16(2, 0), i32(4, 0), i32(20, 0)}},
        {"automatic triggers of sensor A: two entries",
         buildI32Query(0xB040, 0),
         0xC040,
         4 + 2 * 36,
         {i32(0, 0),
          // Entry 1 at 4: STA/LTA.
          i16(4, 0), i16(6, 1), i16(8, 1), i16(10, 1), i16(12, 600), i16(14, 5), i16(16, 20), i16(18, 100),
          i16(20, 300), i16(22, 250), i16(24, 150), i16(26, 0), i16(28, 0), i16(30, 1), i16(32, 1),
          i16(34, 1), i16(36, 2), i16(38, 300),
          // Entry 2 at 40: level trigger.
          i16(40, 0), i16(42, 2), i16(44, 0), i16(46, 0), i16(48, 0), i16(54, 50), i16(56, 0), i16(62, 10),
          i16(64, 6), i16(66, 1), i16(68, 1), i16(70, 0), i16(72, 1), i16(74, 120)}},
        {"triggers of a sensor the instrument lacks: no entry",
         buildI32Query(0xB040, -1),
         0xC040,
         4,
         {i32(0, -1)}},
        {"intensity method",
         buildU16Query(0xB043, 1),
         0xC043,
         36,
         {i32(0, 1), i32(4, 0), i32(28, 0), i32(32, 1)}},
        {"mechanical zero of sensor A",
         buildI32Query(0xB069, 0),
         0xC069,
         16,
         {u32(0, 0), i32(4, 12000), i32(8, -4000), i32(12, 800)}},
        {"event recording", monitor::buildPlainQuery(0xB07E), 0xC07E, 6, {i16(0, 1), i16(2, 20), i16(4, 30)}},
        {"event records", monitor::buildPlainQuery(0xB07F), 0xC07F, 2, {i16(0, 12)}},
    };
    // One responder serves all rows: queries must not change the state, so the order of the rows
    // does not matter.
    sim::InstrumentResponder responder;
    for (const ReplyPins& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes frame = onlyFrame(respondTo(responder, row.query));
        // Ends the test here, as the code cannot be read from an empty frame.
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(codeOf(frame), row.replyCode);
        const auto payload = payloadOf(frame);
        EXPECT_EQ(payload.size(), row.payloadBytes);
        expectPins(payload, row.pins);
    }
}

TEST(SimReplyLayouts, CommunicationAndServiceRepliesCarryTheStateAtTheirOffsets) {
    using monitor::buildPlainQuery;
    // Entries repeat at a fixed distance, so a field of server n is at the entry size times n - 1
    // plus its offset in the first entry. The port at 52 of an 84-byte entry is at 136 for server
    // 2; the last word, at 130 of a 132-byte entry, is at 526 for server 4.
    const std::vector<ReplyPins> rows = {
        {"real-time data service",
         buildPlainQuery(0xB030),
         0xC030,
         12,
         {i32(0, 5000), i32(4, 8000), i16(8, 30), i16(10, 4)}},
        {"fast data service",
         buildPlainQuery(0xB031),
         0xC031,
         12,
         {i32(0, 5001), i32(4, 8100), i16(8, 30), i16(10, 2)}},
        {"third data service, in its setting's layout",
         buildPlainQuery(0xB035),
         0xC035,
         12,
         {i32(0, 5002), i32(4, 8200), i16(8, 60), i16(10, 1)}},
        {"receive servers: four 84-byte entries",
         buildPlainQuery(0xB032),
         0xC032,
         336,
         {// Server 1: continuous stream, administrator, broadcast and run state.
          u16(0, 0), u16(2, 1), u16(4, 1), u16(6, 0), text(8, 44, "192.0.2.10"), i32(52, 6000),
          text(56, 16, "0,1,2"), u16(72, 0), u16(74, 0), u16(76, 30), u16(78, 1), u16(80, 1), u16(82, 0),
          // Server 2 at 84: events, 20 s before and 40 s after.
          u16(84, 1), u16(86, 1), u16(88, 0), u16(90, 1), text(92, 44, "192.0.2.11"), i32(136, 6001),
          text(140, 16, "0,1,2"), u16(156, 20), u16(158, 40), u16(160, 60), u16(162, 0), u16(164, 0),
          // Servers 3 and 4 at 168 and 252: not set.
          u16(168, 2), u16(170, 0), text(176, 44, ""), u16(244, 30), u16(252, 3), u16(254, 0), u16(334, 0)}},
        {"baud rate", buildPlainQuery(0xB033), 0xC033, 4, {i32(0, 115200)}},
        {"serial send mode",
         buildPlainQuery(0xB034),
         0xC034,
         8,
         {u16(0, 1), u16(2, 0), u16(4, 1), u16(6, 1)}},
        {"MERIX servers: four 132-byte entries",
         buildPlainQuery(0xB037),
         0xC037,
         528,
         {u16(0, 0), u16(2, 1), u16(4, 0), u16(6, 0), text(8, 32, "merix-sim"), text(40, 44, "192.0.2.20"),
          i32(84, 7000), text(88, 16, "0,1,2"), u16(104, 30), u16(106, 30), u16(108, 30), u16(110, 0),
          text(112, 4, "HNZ"), text(116, 4, "HNE"), text(120, 4, "HNN"), text(124, 4, ""), u16(128, 1),
          u16(130, 600),
          // Server 2 at 132, 3 at 264, 4 at 396: not set.
          u16(132, 1), u16(134, 0), u16(240, 30), u16(262, 300), u16(264, 2), u16(396, 3), u16(526, 300)}},
        {"network address",
         buildPlainQuery(0xB073),
         0xC073,
         132,
         {text(0, 44, "192.0.2.50"), text(44, 44, "255.255.255.0"), text(88, 44, "192.0.2.1")}},
        {"NTP servers",
         monitor::buildU16Query(0xB07C, 0),
         0xC07C,
         60,
         {text(0, 20, "ntp1.example.net"), text(20, 20, "ntp2.example.net"), text(40, 20, "")}},
        {"status alarm numbers (kind 1)",
         monitor::buildU16Query(0xB07D, 1),
         0xC07D,
         244,
         {i16(0, 1), i16(2, 2), text(4, 12, "13800000001"), text(16, 12, "13800000002"), text(28, 12, ""),
          text(232, 12, "")}},
        {"earthquake alarm numbers (kind 2)",
         monitor::buildU16Query(0xB07D, 2),
         0xC07D,
         244,
         {i16(0, 2), i16(2, 1), text(4, 12, "13900000003"), text(16, 12, "")}},
    };
    sim::InstrumentResponder responder;
    // Same steps as for the calibration replies. The text pins also prove that unused names,
    // addresses and numbers are sent as zeros over their full width.
    for (const ReplyPins& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes frame = onlyFrame(respondTo(responder, row.query));
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(codeOf(frame), row.replyCode);
        const auto payload = payloadOf(frame);
        EXPECT_EQ(payload.size(), row.payloadBytes);
        expectPins(payload, row.pins);
    }
}

TEST(SimReplyLayouts, TwelveSensorsEachAnswerWithTheirOwnNumberAndValues) {
    // Every sensor record is complete, whatever count the station reports; the servers' channel
    // lists follow the count.
    const sim::InstrumentState twelve = sim::defaultInstrumentState(12);
    // The requested count is kept between 1 and 12: 0 gives one sensor and 40 gives twelve, as the
    // checks below show.
    EXPECT_EQ(twelve.station.sensorCount, 12);
    // Twelve numbers do not fit. Eight digits and seven commas make 15 characters, which leaves
    // one byte of the 16-byte field for the terminator.
    EXPECT_EQ(twelve.activeSend.servers[0].channelList.text(),
              "0,1,2,3,4,5,6,7");  // the field's 15 characters
    EXPECT_EQ(sim::defaultInstrumentState(0).station.sensorCount, 1);
    EXPECT_EQ(sim::defaultInstrumentState(0).merixServers.servers[0].channelList.text(), "0");
    EXPECT_EQ(sim::defaultInstrumentState(40).station.sensorCount, 12);

    // Built from the given state instead of the factory one.
    sim::InstrumentResponder responder(twelve);
    for (std::int16_t s = 0; s < 12; ++s) {
        SCOPED_TRACE(s);
        // Each call sends a query for the current sensor and copies the payload out, because the
        // reply frame is gone when the lambda returns.
        const auto u16Query = [&](std::uint16_t code) {
            return payloadBytes(
                onlyFrame(respondTo(responder, monitor::buildU16Query(code, static_cast<std::uint16_t>(s)))));
        };
        const auto i32Query = [&](std::uint16_t code) {
            return payloadBytes(onlyFrame(respondTo(responder, monitor::buildI32Query(code, s))));
        };
        expectPins(u16Query(0xB020), {i16(0, s), i16(20, 1000)});
        const Bytes sine = u16Query(0xB021);
        // A fixed part of 24 bytes and five points of 6.
        EXPECT_EQ(sine.size(), 54u);
        expectPins(sine, {i16(0, s), i32(20, 5)});
        expectPins(u16Query(0xB022), {i16(0, s), u16(20, 500)});
        expectPins(u16Query(0xB023), {i16(0, s), i16(8, 3)});
        expectPins(u16Query(0xB029), {i16(0, s), i16(2, 60)});
        const Bytes triggers = i32Query(0xB040);
        // Four bytes of sensor number and two entries of 36.
        EXPECT_EQ(triggers.size(), 76u);
        expectPins(triggers, {i32(0, s), i16(6, 1), i16(42, 2)});
        // The third value depends on the sensor, from 800 for the first to 811 for the last, so a
        // reply taken from another sensor's record is noticed even if its number is right.
        expectPins(i32Query(0xB069), {u32(0, static_cast<std::uint32_t>(s)), i32(12, 800 + s)});
        // The word at 176 grows by three from sensor to sensor: 1, 4, 7 and so on up to 34 for the
        // twelfth.
        expectPins(i32Query(0xB001), {i32(0, s), i32(172, 3), i32(176, 3 * s + 1)});
    }
}

// ---- Settings -----------------------------------------------------------------------------------

template <typename T>
Bytes settingFrame(const T& value, std::uint16_t code) {
    // A setting is written by the same code as a reply and differs in its frame code. Where the
    // layouts are not the same, as for the wait before calibration, the caller passes the
    // setting's own type.
    return monitor::replyFrame(value, code);
}

// The start of a calibration schedule for sensor 0. The mode tells how the four words are used: 0
// is hour and minute, 1 puts the weekday in front, 2 the day of the month, and 3 month and day. So
// mode 3 with 12, 31, 23, 45 is 31 December, 23:45.
monitor::CalibrationScheduleHead head(std::int16_t timed, std::int32_t start, std::int16_t mode,
                                      std::array<std::int16_t, 4> when) {
    monitor::CalibrationScheduleHead h;
    h.sensor = 0;
    h.timedStart = timed;
    h.firstStart = start;
    h.mode = mode;
    h.when = when;
    return h;
}

// No bytes compared: the reply is not a copy of the setting (a trigger deleted).
constexpr std::size_t kNoCompare = static_cast<std::size_t>(-1);

// A setting, its answer, and the query that then reports what it changed. The compared bytes of
// an applied setting: its payload from `settingFrom` on against the query's (and the echo's)
// payload from `replyFrom` on, `bytes` of them (0: the rest of the setting).
struct SettingRow {
    const char* name;
    // A whole frame, sync to CRC, like the query below.
    Bytes setting;
    // The three fields for the compared range count only when this is SettingApplied; a refused
    // setting is judged by its pins.
    sim::Answer answer;
    // A refusal is not the same as silence: some refused settings are still answered, with the
    // values that stay in force.
    std::uint16_t echoCode;  // 0: no answer
    Bytes query;             // empty: the code table has no query; the echo is compared
    // The two starts differ where the layouts do. The wait setting begins with its seconds, but
    // the reply has the sensor number in front, so byte 0 of the setting is compared with byte 2
    // of the reply, for 2 bytes.
    std::size_t settingFrom = 0;
    std::size_t replyFrom = 0;
    std::size_t bytes = 0;
    std::vector<Pin> pins;  // on the query's (or the echo's) payload
};

// Bytes [from, from + n) of `payload`; n = 0: to the end.
Bytes slice(const Bytes& payload, std::size_t from, std::size_t n) {
    // A start beyond the end gives an empty result instead of reading past the payload.
    if (from > payload.size()) return {};
    // The length is cut to what is there, so a reply that is too short yields fewer bytes and
    // fails the comparison.
    const std::size_t count = n == 0 ? payload.size() - from : std::min(n, payload.size() - from);
    return Bytes(payload.begin() + static_cast<std::ptrdiff_t>(from),
                 payload.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Sends each setting, checks the answer, then asks with the row's query what the instrument now
// holds. All rows share the responder, so each starts from the state the earlier ones left;
// refused rows rely on this to show that the last applied values are still there. An assertion
// that fails ends the whole run, not just its row.
void runSettingRows(sim::InstrumentResponder& responder, const std::vector<SettingRow>& rows) {
    for (const SettingRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Also checks the length and CRC of the setting itself, so a badly built one is not
        // mistaken for a refusal.
        const Bytes setting = payloadBytes(row.setting);
        const sim::SimResponse answer = respondTo(responder, row.setting);
        EXPECT_EQ(answer.answer, row.answer);
        if (row.echoCode == 0) {
            EXPECT_TRUE(answer.frames.empty());
        } else {
            const Bytes echo = onlyFrame(answer);
            ASSERT_FALSE(echo.empty());
            EXPECT_EQ(codeOf(echo), row.echoCode);
            // A refused setting may be answered with the old values, which differ from what was
            // sent, so only an applied one is compared.
            if (row.answer == sim::Answer::SettingApplied && row.bytes != kNoCompare) {
                EXPECT_EQ(slice(payloadBytes(echo), row.replyFrom, row.bytes),
                          slice(setting, row.settingFrom, row.bytes));
            }
        }
        // What the pins look at: the reply to the query if the row has one, else the echo.
        Bytes shown;
        if (!row.query.empty()) {
            const Bytes reply = onlyFrame(respondTo(responder, row.query));
            ASSERT_FALSE(reply.empty());
            EXPECT_EQ(codeOf(reply), monitor::replyCodeOf(codeOf(row.query)));
            shown = payloadBytes(reply);
            // The same range as for the echo. Checking both shows that the setting was stored and
            // not merely sent back.
            if (row.answer == sim::Answer::SettingApplied && row.bytes != kNoCompare) {
                EXPECT_EQ(slice(shown, row.replyFrom, row.bytes), slice(setting, row.settingFrom, row.bytes));
            }
        } else if (!answer.frames.empty()) {
            shown = payloadBytes(answer.frames.front());
        }
        expectPins(shown, row.pins);
    }
}

TEST(SimReplyLayouts, CalibrationSettingsAreAppliedAndTheNextQueryShowsThem) {
    using monitor::buildU16Query;
    monitor::PulseCalibrationReply pulse;
    pulse.head = head(0, 1710000000, 1, {3, 8, 30, 0});  // weekly on Wednesday at 08:30
    pulse.unitFlag = 1;
    // A negative value shows whether the sign survives the way into the state and back.
    pulse.amplitude = -250;
    pulse.pulseWidthTenths = 25;

    monitor::SineCalibrationReply sine;
    sine.head = head(1, 1710003600, 2, {15, 4, 0, 0});
    sine.unitFlag = 1;
    sine.pointCount = 2;
    sine.entries[0] = {5, 15, 200};
    sine.entries[1] = {8, 30, 150};
    // This count decides how many points are written to the frame, while pointCount is just the
    // number announced in it. The two have to agree for a valid setting.
    sine.entryCount = 2;
    monitor::SineCalibrationReply shortSine = sine;  // announces three points, carries two
    // Only the announced number changes. The payload stays at 24 + 2 x 6 = 36 bytes, where three
    // points would need 42.
    shortSine.pointCount = 3;

    monitor::PseudoRandomCalibrationReply random;
    random.head = head(1, 1710007200, 0, {23, 59, 0, 0});
    random.unitFlag = 1;
    // One more than a signed 16-bit word can hold, so the field has to be handled as unsigned all
    // the way.
    random.amplitude = 32768;
    random.codeWidthMs = 250;
    random.signalCode = 5;
    random.repeatCount = 10;

    monitor::StrongCalibrationReply strong;
    // Mode 3 is the one that uses all four words.
    strong.head = head(1, 1710010800, 3, {12, 31, 23, 45});

    // This type has no sensor number; the reply shows that the value went to sensor 0.
    monitor::CalibrationWaitSetting wait;
    wait.seconds = 600;

    // The order matters for the sine rows: the refused schedule comes after the applied one, and
    // its pins still find the two points of that.
    const std::vector<SettingRow> rows = {
        {"pulse schedule",
         settingFrame(pulse, 0xA020),
         sim::Answer::SettingApplied,
         0xC020,
         buildU16Query(0xB020, 0),
         0,
         0,
         0,
         {u16(22, 25), i16(20, -250)}},
        {"sine schedule with two points: the reply shrinks to them",
         settingFrame(sine, 0xA021),
         sim::Answer::SettingApplied,
         0xC021,
         buildU16Query(0xB021, 0),
         0,
         0,
         0,
         {i32(20, 2), i16(24, 5), i16(26, 15), i16(28, 200), i16(30, 8), i16(32, 30), i16(34, 150)}},
        {"sine schedule announcing more points than it carries: ignored",
         settingFrame(shortSine, 0xA021),
         sim::Answer::SettingRefused,
         0,
         buildU16Query(0xB021, 0),
         0,
         0,
         0,
         {i32(20, 2), i16(30, 8)}},
        {"pseudo-random schedule",
         settingFrame(random, 0xA022),
         sim::Answer::SettingApplied,
         0xC022,
         buildU16Query(0xB022, 0),
         0,
         0,
         0,
         {u16(20, 32768), u16(24, 5)}},
        {"strong-motion schedule",
         settingFrame(strong, 0xA023),
         sim::Answer::SettingApplied,
         0xC023,
         buildU16Query(0xB023, 0),
         0,
         0,
         0,
         {i16(8, 3), i16(16, 45)}},
        {"wait before calibration: no sensor in the setting, the first sensor's in the reply",
         settingFrame(wait, 0xA029),
         sim::Answer::SettingApplied,
         0xC029,
         buildU16Query(0xB029, 0),
         0,
         2,
         2,
         {i16(0, 0), i16(2, 600)}},
    };
    sim::InstrumentResponder responder;
    runSettingRows(responder, rows);
    // The second sensor keeps its own wait.
    expectPins(payloadBytes(onlyFrame(respondTo(responder, buildU16Query(0xB029, 1)))),
               {i16(0, 1), i16(2, 60)});
}

// A trigger action as the trigger dialog builds it (sensor 0).
Bytes triggerAction(std::int16_t action, std::int16_t number, std::int16_t kind, std::int16_t threshold) {
    // The first word of the entry carries the action: 99 adds, 1 modifies and -1 deletes the
    // trigger with the given number. In the replies the same word is 0. The number is 0 for an
    // addition, because the instrument picks it. The remaining values are the same for each
    // action, so that kind and threshold tell the entries apart.
    monitor::TriggerActionSetting a;
    a.sensor = 0;
    a.entry.entryWord = action;
    a.entry.triggerNumber = number;
    a.entry.kind = kind;
    a.entry.filterBand = 7;
    a.entry.longWindowTenths = 400;
    a.entry.shortWindowTenths = 10;
    a.entry.verifyWindowTenths = 30;
    a.entry.endWindowTenths = 80;
    a.entry.triggerThreshold = threshold;
    a.entry.verifyThreshold = 20;
    a.entry.endThreshold = 10;
    a.entry.votes = {1, 0, 1};
    a.entry.triggerVotes = 2;
    a.entry.maxTriggerSeconds = 200;
    return settingFrame(a, 0xA040);
}

TEST(SimReplyLayouts, TriggerActionsChangeTheListTheNextQueryShows) {
    // Each row asks for the full list, so the neighbours of the changed entry can be checked as
    // well.
    const Bytes listQuery = monitor::buildI32Query(0xB040, 0);
    // Entry k of the list sits at 4 + 36k; the sent entry at 4 of the setting. The words after
    // the entry word and the number (kind to the longest trigger, 32 bytes) are compared.
    const std::vector<SettingRow> rows = {
        {"add: numbered 3, after the two factory triggers",
         triggerAction(99, 0, 3, 35),
         sim::Answer::SettingApplied,
         0xC040,
         listQuery,
         8,
         4 + 2 * 36 + 4,
         32,
         {i32(0, 0), i16(4 + 2 * 36, 0), i16(6 + 2 * 36, 3), i16(8 + 2 * 36, 3), i16(20 + 2 * 36, 35)}},
        {"modify trigger 1",
         triggerAction(1, 1, 1, 450),
         sim::Answer::SettingApplied,
         0xC040,
         listQuery,
         8,
         4 + 4,
         32,
         {i16(4, 0), i16(6, 1), i16(20, 450), i16(42, 2), i16(78, 3)}},
        {"delete trigger 2: trigger 3 moves up",
         triggerAction(-1, 2, 0, 0),
         sim::Answer::SettingApplied,
         0xC040,
         listQuery,
         0,
         0,
         kNoCompare,
         {i16(6, 1), i16(42, 3), i16(44, 3), i16(56, 35)}},
        {"modify a trigger that does not exist: the list unchanged",
         triggerAction(1, 9, 1, 100),
         sim::Answer::SettingRefused,
         0xC040,
         listQuery,
         0,
         0,
         0,
         {i16(6, 1), i16(20, 450), i16(42, 3)}},
        {"an unknown action",
         triggerAction(5, 1, 1, 100),
         sim::Answer::SettingRefused,
         0xC040,
         listQuery,
         0,
         0,
         0,
         {i16(20, 450)}},
        {"add: the free number 2 is used again",
         triggerAction(99, 0, 2, 120),
         sim::Answer::SettingApplied,
         0xC040,
         listQuery,
         8,
         4 + 2 * 36 + 4,
         32,
         {i16(6 + 2 * 36, 2)}},
    };
    sim::InstrumentResponder responder;
    // The rows build on each other. After the deletion the old trigger 3 is the second entry, at
    // 40; the next addition goes to the end of the list but takes the free number 2.
    runSettingRows(responder, rows);
    // Two factory triggers, two added and one deleted leave three; the two refused actions in
    // between added nothing.
    ASSERT_EQ(payloadBytes(onlyFrame(respondTo(responder, listQuery))).size(), 4u + 3 * 36);

    // Three more fill the six places; a seventh is refused and the list stays at six.
    for (int k = 0; k < 3; ++k) {
        // All three must be applied, since the refusal of the next one means something only when
        // the list is full.
        EXPECT_EQ(respondTo(responder, triggerAction(99, 0, 1, 300)).answer, sim::Answer::SettingApplied);
    }
    // The refusal is answered with the unchanged list, 4 + 6 x 36 = 220 bytes, so the sender sees
    // what is in force.
    const sim::SimResponse seventh = respondTo(responder, triggerAction(99, 0, 1, 300));
    EXPECT_EQ(seventh.answer, sim::Answer::SettingRefused);
    EXPECT_EQ(payloadOf(onlyFrame(seventh)).size(), 4u + 6 * 36);
    // A trigger action for a sensor the instrument lacks changes nothing and reports its number.
    monitor::TriggerActionSetting other;
    // Sensors are numbered 0 to 11, so 12 is the first number that does not exist.
    other.sensor = 12;
    other.entry.entryWord = 99;
    const sim::SimResponse lacking = respondTo(responder, settingFrame(other, 0xA040));
    EXPECT_EQ(lacking.answer, sim::Answer::SettingRefused);
    expectPins(payloadBytes(onlyFrame(lacking)), {i32(0, 12)});
    // Nothing but the sensor number: an unknown sensor has no entries to list.
    EXPECT_EQ(payloadOf(onlyFrame(lacking)).size(), 4u);
}

TEST(SimReplyLayouts, EventAndMethodSettingsAreAppliedAndReported) {
    monitor::EventDecisionReply decision;  // each sensor alone
    decision.mode = 0;
    decision.triggerSensors = 3;
    decision.timeWindow = 15;
    decision.endSensors = 2;

    // Each of the three triggers takes 12 bytes on the wire, in 32-bit words for flag, time and
    // duration: the first at 4, the second at 16, the third at 28.
    monitor::TimedTriggersReply timed;
    timed.sensor = 0;
    timed.triggers[0] = {0, 1710000000, 90};
    timed.triggers[1] = {1, 1710086400, 120};
    // Enabled with neither time nor duration; this is stored as it is and does not get the setting
    // refused.
    timed.triggers[2] = {1, 0, 0};

    monitor::IntensityMethodReply empirical;
    empirical.method = 0;
    empirical.peakKind = 2;
    monitor::IntensityMethodReply badPeak;
    // The method is valid and differs from the stored one. If it were stored before the peak kind
    // is checked, the query would show method 1 instead of 0.
    badPeak.method = 1;
    badPeak.peakKind = 3;

    monitor::EventRecordReply record;
    record.enabled = 0;
    record.secondsBefore = 45;
    record.secondsAfter = 90;

    monitor::MassLockSetting lock;
    // The second sensor, so that a setting stored for the wrong one is noticed below.
    lock.sensor = 1;
    lock.action = 1;

    // Rows without a query take their pins from the echo, which by itself does not prove that the
    // value was stored. The checks on the state after the run fill that gap.
    const std::vector<SettingRow> rows = {
        {"event decision: no query, the echo shows it",
         settingFrame(decision, 0xA041),
         sim::Answer::SettingApplied,
         0xC041,
         {},
         0,
         0,
         0,
         {i16(0, 0), i16(2, 3), i16(4, 15), i16(6, 2)}},
        {"timed triggers: no query, the echo shows them",
         settingFrame(timed, 0xA042),
         sim::Answer::SettingApplied,
         0xC042,
         {},
         0,
         0,
         0,
         {i32(0, 0), i32(4, 0), i32(8, 1710000000), i32(12, 90), i32(16, 1), i32(28, 1), i32(32, 0)}},
        {"intensity method: the empirical formula",
         settingFrame(empirical, 0xA043),
         sim::Answer::SettingApplied,
         0xC043,
         monitor::buildU16Query(0xB043, 1),
         0,
         0,
         0,
         {i32(0, 0), i32(32, 2)}},
        {"intensity standard with an unknown peak kind: refused",
         settingFrame(badPeak, 0xA043),
         sim::Answer::SettingRefused,
         0xC043,
         monitor::buildU16Query(0xB043, 1),
         0,
         0,
         0,
         {i32(0, 0), i32(32, 2)}},
        {"event recording off",
         settingFrame(record, 0xA07E),
         sim::Answer::SettingApplied,
         0xC07E,
         monitor::buildPlainQuery(0xB07E),
         0,
         0,
         0,
         {i16(0, 0), i16(2, 45), i16(4, 90)}},
        {"lock the mass of sensor B: the reply adds its unused word",
         settingFrame(lock, 0xA052),
         sim::Answer::SettingApplied,
         0xC052,
         {},
         0,
         0,
         4,
         {i16(0, 1), i16(2, 1), i16(4, 0)}},
    };
    sim::InstrumentResponder responder;
    runSettingRows(responder, rows);
    // The setting has two words, 4 bytes, and the reply three. The row compares the first 4 bytes,
    // so the full length is checked here.
    EXPECT_EQ(payloadOf(onlyFrame(respondTo(responder, settingFrame(lock, 0xA052)))).size(), 6u);
    EXPECT_EQ(responder.state().sensors[1].mass.action, 1);
    // The neighbour must stay as it was.
    EXPECT_EQ(responder.state().sensors[0].mass.action, 0);
    // The state is read directly, because the code table has no query for timed triggers.
    EXPECT_EQ(responder.state().sensors[0].timedTriggers.triggers[1].triggerTime, 1710086400);
}

TEST(SimReplyLayouts, CommunicationSettingsAreAppliedAndTheNextQueryShowsThem) {
    // The three services have the same layout, in the order of two 32-bit and two 16-bit fields.
    // All their values differ, so a setting stored under the wrong service shows up.
    monitor::DataServiceReply realtime{6000, 9000, 120, 8};
    monitor::DataServiceReply fast{6001, 9100, 10, 1};
    monitor::DataServiceReply third{6002, 9200, 3600, 10};

    monitor::ActiveSendReply servers;
    // The values vary with k so that swapped entries are noticed: the data type runs 0, 1, 2, 0,
    // and only the last entry has its run state set.
    for (std::uint16_t k = 0; k < 4; ++k) {
        monitor::ActiveSendEntry& e = servers.servers[k];
        e.serverIndex = k;
        e.enabled = k % 2;
        e.adminRight = 1;
        e.dataType = k % 3;
        e.address.set("198.51.100." + std::to_string(k + 1));
        e.port = 7000 + k;
        e.channelList.set("0,1");
        // The product is an int and needs the cast to go into the 16-bit field.
        e.secondsBefore = static_cast<std::uint16_t>(10 * k);
        e.secondsAfter = static_cast<std::uint16_t>(20 * k);
        e.timeoutSeconds = 300;
        e.broadcast = 1;
        e.runState = k == 3 ? 1 : 0;
    }

    monitor::BaudRateReply baud{9600};
    monitor::SerialSendModeReply serial{0, 1, 0, 0};

    monitor::MerixServersReply merix;
    for (std::uint16_t k = 0; k < 4; ++k) {
        monitor::MerixServerEntry& e = merix.servers[k];
        e.serverIndex = k;
        e.enabled = 1;
        e.dataType = 2;
        e.verificationCode.set(std::string(32, 'k'), false);  // full width, no terminator
        e.address.set("198.51.100.9");
        e.port = 8000;
        e.channelList.set("0,1");
        e.timeoutSeconds = 45;
        e.locationCode = 7;
        e.channelCodeZ.set("BHZ");
        e.channelCodeX.set("BHE");
        e.channelCodeY.set("BHN");
        e.frameLengthCode = 0;
        e.resumeLimitSeconds = 7200;
    }
    // Built by hand, because settingFrame would write the reply's layout alone, which is two bytes
    // short of this setting.
    Bytes merixFrame;
    {
        monitor::InstrumentFrame frame(0xA037);
        monitor::writeReply(merix, frame.payload());
        // Four entries of 132 bytes make 528; these zeros bring the payload to 530. The last row
        // of the table sends 528 bytes and is refused.
        frame.payload().zeros(2);  // the setting's two bytes after the entries
        merixFrame = frame.bytes();
    }

    monitor::NetworkAddressReply address;
    address.ipAddress.set("10.20.30.40");
    address.subnetMask.set("255.255.0.0");
    address.gateway.set("10.20.0.1");

    monitor::NtpServersReply ntp;
    // The second name is left empty between two that are set, to show that names keep their
    // places.
    ntp.names[0].set("abcdefghijklmnopqrst", false);  // 20 characters: no terminator
    ntp.names[2].set("backup.example.org");

    monitor::AlarmNumbersReply quake;
    quake.kind = 2;
    quake.count = 3;
    quake.numbers[0].set("13511112222");
    quake.numbers[1].set("13633334444");
    // Fills the 12-byte field completely, so there is no room for a terminator.
    quake.numbers[2].set("123456789012", false);
    monitor::AlarmNumbersReply unknownKind = quake;
    unknownKind.kind = 3;
    monitor::AlarmNumbersReply tooMany = quake;
    // The list has places for twenty: 244 bytes less 4 for kind and count, divided by 12.
    tooMany.count = 21;

    using monitor::buildPlainQuery;
    // The refused rows at the end are sent after a valid setting of the same code, and their pins
    // look for its values. The all-zero setting that is too short would turn the 7200 at 130 into
    // 0 if it were applied.
    const std::vector<SettingRow> rows = {
        {"real-time data service",
         settingFrame(realtime, 0xA030),
         sim::Answer::SettingApplied,
         0xC030,
         buildPlainQuery(0xB030),
         0,
         0,
         0,
         {i16(8, 120)}},
        {"fast data service",
         settingFrame(fast, 0xA031),
         sim::Answer::SettingApplied,
         0xC031,
         buildPlainQuery(0xB031),
         0,
         0,
         0,
         {i32(0, 6001)}},
        {"third data service",
         settingFrame(third, 0xA035),
         sim::Answer::SettingApplied,
         0xC035,
         buildPlainQuery(0xB035),
         0,
         0,
         0,
         {i16(8, 3600)}},
        {"receive servers",
         settingFrame(servers, 0xA032),
         sim::Answer::SettingApplied,
         0xC032,
         buildPlainQuery(0xB032),
         0,
         0,
         0,
         {text(3 * 84 + 8, 44, "198.51.100.4"), i32(3 * 84 + 52, 7003), u16(3 * 84 + 80, 1)}},
        {"baud rate",
         settingFrame(baud, 0xA033),
         sim::Answer::SettingApplied,
         0xC033,
         buildPlainQuery(0xB033),
         0,
         0,
         0,
         {i32(0, 9600)}},
        {"serial send mode",
         settingFrame(serial, 0xA034),
         sim::Answer::SettingApplied,
         0xC034,
         buildPlainQuery(0xB034),
         0,
         0,
         0,
         {u16(0, 0), u16(2, 1)}},
        {"MERIX servers: the reply drops the setting's last two bytes",
         merixFrame,
         sim::Answer::SettingApplied,
         0xC037,
         buildPlainQuery(0xB037),
         0,
         0,
         528,
         {text(8, 32, std::string(32, 'k')), u16(110, 7), text(112, 4, "BHZ"), u16(130, 7200),
          u16(396 + 130, 7200)}},
        {"network address",
         settingFrame(address, 0xA073),
         sim::Answer::SettingApplied,
         0xC073,
         buildPlainQuery(0xB073),
         0,
         0,
         0,
         {text(44, 44, "255.255.0.0")}},
        {"NTP servers: a name of the full width comes back whole",
         settingFrame(ntp, 0xA07C),
         sim::Answer::SettingApplied,
         0xC07C,
         monitor::buildU16Query(0xB07C, 0),
         0,
         0,
         0,
         {text(0, 20, "abcdefghijklmnopqrst"), text(20, 20, ""), text(40, 20, "backup.example.org")}},
        {"earthquake alarm numbers",
         settingFrame(quake, 0xA07D),
         sim::Answer::SettingApplied,
         0xC07D,
         monitor::buildU16Query(0xB07D, 2),
         0,
         0,
         0,
         {i16(2, 3), text(28, 12, "123456789012"), text(40, 12, "")}},
        {"an alarm list of an unknown kind is ignored",
         settingFrame(unknownKind, 0xA07D),
         sim::Answer::SettingRefused,
         0,
         monitor::buildU16Query(0xB07D, 2),
         0,
         0,
         0,
         {i16(0, 2), i16(2, 3)}},
        {"more than twenty numbers are ignored",
         settingFrame(tooMany, 0xA07D),
         sim::Answer::SettingRefused,
         0,
         monitor::buildU16Query(0xB07D, 2),
         0,
         0,
         0,
         {i16(2, 3)}},
        {"a setting shorter than the code table's L is ignored",
         monitor::InstrumentFrame::build(0xA037, Bytes(528, 0)),
         sim::Answer::SettingRefused,
         0,
         buildPlainQuery(0xB037),
         0,
         0,
         0,
         {u16(130, 7200)}},
    };
    sim::InstrumentResponder responder;
    // The checks after this call need the state that the rows leave behind.
    runSettingRows(responder, rows);
    // The other parts of the same families keep their values.
    expectPins(payloadBytes(onlyFrame(respondTo(responder, buildPlainQuery(0xB030)))),
               {i32(0, 6000), i32(4, 9000), i16(10, 8)});
    // Only the list of kind 2 was set. The two kinds are stored apart, so kind 1 still has its
    // factory numbers.
    expectPins(payloadBytes(onlyFrame(respondTo(responder, monitor::buildU16Query(0xB07D, 1)))),
               {i16(0, 1), i16(2, 2), text(4, 12, "13800000001")});

    // A factory reset brings every part back.
    EXPECT_EQ(respondTo(responder, monitor::buildPlainQuery(0xA077)).answer, sim::Answer::SettingApplied);
    // A new responder supplies the expected replies, so the factory values are not listed a second
    // time.
    sim::InstrumentResponder factory;
    for (const Bytes& query :
         {buildPlainQuery(0xB030), buildPlainQuery(0xB032), buildPlainQuery(0xB037), buildPlainQuery(0xB073),
          monitor::buildU16Query(0xB07C, 0), monitor::buildU16Query(0xB07D, 2)}) {
        SCOPED_TRACE(::testing::Message() << std::hex << codeOf(query));
        // Whole frames are compared, which covers every field, the padding and the CRC.
        EXPECT_EQ(onlyFrame(respondTo(responder, query)), onlyFrame(respondTo(factory, query)));
    }
}

TEST(SimReplyLayouts, ActionsWithoutAReplyLayoutAreAcknowledgedByClassRule) {
    // Start and stop calibration, zero adjustment, the function test, the system time and the
    // restart: the reply code with an empty payload, and nothing a query reports changes.
    sim::InstrumentResponder responder;
    // A copy of the state before the first action, used below to rebuild the expected replies.
    const sim::InstrumentState before = responder.state();
    // Action frames with the reply code expected for each. The codes of a pair differ only in the
    // first hex digit, A for the action and C for the reply.
    const std::vector<std::pair<Bytes, std::uint16_t>> actions = {
        {monitor::InstrumentFrame::build(0xA024, Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), 0xC024},
        {monitor::InstrumentFrame::build(0xA027, Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), 0xC027},
        {monitor::buildU16Query(0xA028, 0), 0xC028},
        {monitor::buildU16Query(0xA050, 0), 0xC050},
        {monitor::buildU16Query(0xA051, 0), 0xC051},
        {monitor::buildU16Query(0xA055, 0), 0xC055},
        {monitor::buildI32Query(0xA074, 1710000000), 0xC074},
        {monitor::buildPlainQuery(0xA078), 0xC078},
    };
    for (const auto& [frame, reply] : actions) {
        SCOPED_TRACE(codeOf(frame));
        const sim::SimResponse answer = respondTo(responder, frame);
        // A separate result from SettingApplied, since these actions store nothing that a reply
        // could show.
        EXPECT_EQ(answer.answer, sim::Answer::Acknowledged);
        const Bytes ack = onlyFrame(answer);
        // An acknowledgement without payload is still a frame of ten bytes, so an empty one means
        // that there was no answer.
        ASSERT_FALSE(ack.empty());
        EXPECT_EQ(codeOf(ack), reply);
        EXPECT_TRUE(payloadOf(ack).empty());
    }
    // A sample of three queries, sent after all the actions, stands for the state as a whole.
    for (const std::uint16_t code : {0xB030, 0xB032, 0xB07E}) {
        sim::InstrumentResponder factory(before);
        EXPECT_EQ(onlyFrame(respondTo(responder, monitor::buildPlainQuery(code))),
                  onlyFrame(respondTo(factory, monitor::buildPlainQuery(code))));
    }
}

// ---- Variable layouts read from frames of any length --------------------------------------------

Bytes sinePayload(std::int32_t announced, std::size_t carried) {
    // Builds the payload of a sine schedule whose announced number need not match the points that
    // follow. The fixed part is 18 + 2 + 4 = 24 bytes, with the number at 20.
    bytes::LeWriter w;
    w.zeros(18).i16(1).i32(announced);
    for (std::size_t k = 0; k < carried; ++k) {
        // Each point has its own values, such as 3, 30, 7 for the third, so a point read from the
        // wrong place is recognised.
        w.i16(static_cast<std::int16_t>(k + 1)).i16(static_cast<std::int16_t>(10 * (k + 1))).i16(7);
    }
    return Bytes(w.data().begin(), w.data().end());
}

TEST(SimReplyLayouts, SinePointsAreReadAsAnnouncedAndAsFarAsThePayloadHoldsWholePoints) {
    struct Row {
        std::int32_t announced;
        std::size_t carried;
        // Filler behind the last whole point, to imitate a point that was cut off.
        std::size_t extraBytes;
        // The smallest of the announced number, the whole points carried and fifty, and 0 for a
        // negative number.
        std::size_t read;
    };
    // In the last row 4 points are announced. The payload is 24 + 3 x 6 + 5 = 47 bytes, so 23
    // bytes follow the fixed part and hold three whole points.
    const Row rows[] = {
        {5, 5, 0, 5},    {5, 3, 0, 3},  // fewer carried than announced: the ones there
        {2, 5, 0, 2},                   // more carried: as announced
        {60, 60, 0, 50},                // at most fifty
        {-1, 4, 0, 0},   {0, 2, 0, 0},  // none
        {4, 3, 5, 3},                   // a partial fourth point is not read
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.announced << " announced, " << row.carried << " carried");
        Bytes payload = sinePayload(row.announced, row.carried);
        payload.resize(payload.size() + row.extraBytes, 0x55);
        const auto sine = monitor::parseReply<monitor::SineCalibrationReply>(payload);
        ASSERT_TRUE(sine.has_value());
        // The announced number is kept as received, even -1 or 60. Loops over the points must
        // therefore use entryCount, which stays within the points really read.
        EXPECT_EQ(sine->pointCount, row.announced);
        EXPECT_EQ(sine->entryCount, row.read);
        for (std::size_t k = 0; k < row.read; ++k) {
            EXPECT_EQ(sine->entries[k].cycles, static_cast<std::int16_t>(k + 1));
            EXPECT_EQ(sine->entries[k].frequencyTenths, static_cast<std::int16_t>(10 * (k + 1)));
        }
        // Written back: the fixed part and the points read, nothing else.
        bytes::LeWriter w;
        monitor::writeReply(*sine, w);
        EXPECT_EQ(w.size(), 24 + 6 * row.read);
        // The size computed in advance must be the size really written.
        EXPECT_EQ(monitor::payloadSizeOf(*sine), w.size());
        // Compares just the bytes written. The payload is never shorter, because no more points
        // are read than it carries.
        EXPECT_TRUE(std::equal(w.data().begin(), w.data().end(), payload.begin()));
    }
    // One byte less than the fixed part, so there is nothing to read a schedule from.
    EXPECT_FALSE(monitor::parseReply<monitor::SineCalibrationReply>(Bytes(23, 0)).has_value());
}

TEST(SimReplyLayouts, TriggerEntriesAreEveryWholeEntryThePayloadHolds) {
    // A fixed seed gives the same bytes in each run.
    std::mt19937 random(7);
    for (const std::size_t entries : {0u, 1u, 6u, 8u, 55u}) {
        // No extra bytes, or 35, which is one short of another whole entry.
        for (const std::size_t partial : {0u, 35u}) {
            SCOPED_TRACE(::testing::Message() << entries << " entries, " << partial << " bytes more");
            Bytes payload(4 + 36 * entries + partial);
            // Random contents are enough, because the number of entries follows from the length of
            // the payload and not from a field in it.
            for (auto& b : payload) b = static_cast<std::uint8_t>(random());
            const auto list = monitor::parseReply<monitor::TriggerListReply>(payload);
            ASSERT_TRUE(list.has_value());
            EXPECT_EQ(list->entryCount, entries);
            bytes::LeWriter w;
            monitor::writeReply(*list, w);
            // The incomplete entry is dropped: one entry and 35 more bytes are 75 bytes read and
            // 40 written.
            ASSERT_EQ(w.size(), 4 + 36 * entries);
            EXPECT_TRUE(std::equal(w.data().begin(), w.data().end(), payload.begin()));
        }
    }
    // The largest frame the monitor receives holds 55 entries; more are not read.
    EXPECT_EQ(monitor::TriggerListReply::kMaxEntries, 55u);
    // Room for 60 entries, five more than the list can hold; the surplus is cut off and the reply
    // is still accepted.
    Bytes big(4 + 36 * 60, 0);
    EXPECT_EQ(monitor::parseReply<monitor::TriggerListReply>(big)->entryCount, 55u);
    // The sensor number alone takes four bytes, so three are rejected, while four are a valid list
    // without entries.
    EXPECT_FALSE(monitor::parseReply<monitor::TriggerListReply>(Bytes(3, 0)).has_value());
}

using testsupport::expectRoundTrip;

// Covers the layouts of fixed length. The sine schedule and the trigger list are left to the two
// tests above, because their length depends on their contents.
TEST(SimReplyLayouts, FixedLayoutsRoundTrip) {
    std::mt19937 random(2024);
    expectRoundTrip<monitor::PulseCalibrationReply>(random, true);
    expectRoundTrip<monitor::PseudoRandomCalibrationReply>(random, true);
    expectRoundTrip<monitor::StrongCalibrationReply>(random, true);
    expectRoundTrip<monitor::CalibrationWaitReply>(random, true);
    expectRoundTrip<monitor::MassLockReply>(random, true);
    expectRoundTrip<monitor::MechanicalZeroReply>(random, true);
    expectRoundTrip<monitor::EventDecisionReply>(random, true);
    expectRoundTrip<monitor::TimedTriggersReply>(random, true);
    expectRoundTrip<monitor::IntensityMethodReply>(random, true);
    expectRoundTrip<monitor::EventRecordReply>(random, true);
    expectRoundTrip<monitor::EventCountReply>(random, true);
    expectRoundTrip<monitor::DataServiceReply>(random, true);
    // The layouts with text fields pass false, here and in the four other cases below, while the
    // others pass true. A new layout with text belongs with these.
    expectRoundTrip<monitor::ActiveSendReply>(random, false);
    expectRoundTrip<monitor::BaudRateReply>(random, true);
    expectRoundTrip<monitor::SerialSendModeReply>(random, true);
    expectRoundTrip<monitor::MerixServersReply>(random, false);
    expectRoundTrip<monitor::NetworkAddressReply>(random, false);
    expectRoundTrip<monitor::NtpServersReply>(random, false);
    expectRoundTrip<monitor::AlarmNumbersReply>(random, false);
    // The last four are layouts of settings, tested on their own because they are types separate
    // from the replies.
    expectRoundTrip<monitor::InputRangeSetting>(random, true);
    expectRoundTrip<monitor::CalibrationWaitSetting>(random, true);
    expectRoundTrip<monitor::TriggerActionSetting>(random, true);
    expectRoundTrip<monitor::MassLockSetting>(random, true);
}

}  // namespace
}  // namespace simtest
