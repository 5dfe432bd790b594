// Query commands: the exact frames, their order and the clearing of the message window for every
// command; per-sensor loops bounded by the twelve sensor records; the calibration-query switch;
// the query-all sequence; a failed send shows string 242 once per frame, and the rate query
// gives up at its first failure.
#include "monitor/core/session/query_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document_fixture.h"

namespace monitor::testing {
namespace {

// Writes the lowest `bytes` bytes of value as upper-case hex, least significant byte first, to
// match the payload order in the frames: value 1 over 2 bytes gives "0100". The mask keeps each
// step to two digits, so digits and terminator fit the four-character buffer.
std::string hexLe(std::uint64_t value, int bytes) {
    std::string out;
    char buffer[4];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>((value >> (8 * i)) & 0xFF));
        out += buffer;
    }
    return out;
}
std::string plain(const char* code) {
    return code;
}
// The cast to unsigned keeps the bit pattern of a negative value, so -1 would come out as
// "FFFFFFFF". Sensor 2 with code "B001" gives "B001 02000000".
std::string withI32(const char* code, std::int32_t v) {
    return std::string(code) + " " + hexLe(static_cast<std::uint32_t>(v), 4);
}
std::string withU16(const char* code, std::uint16_t v) {
    return std::string(code) + " " + hexLe(v, 2);
}
// Text of one rate query: sensor as two bytes, phase and code as one byte each, then two zero
// bytes. rate(2, 2, 8) gives "B003 020002080000".
std::string rate(int sensor, int phase, int code) {
    return "B003 " + hexLe(static_cast<std::uint16_t>(sensor), 2) + hexLe(phase, 1) + hexLe(code, 1) + "0000";
}

// Appends one frame for each sensor from 0 to n - 1. Two calls in a row therefore expect all
// sensors of the first code before any of the second, not the codes interleaved by sensor.
void perSensorI32(std::vector<std::string>& out, const char* code, int n) {
    for (int s = 0; s < n; ++s) out.push_back(withI32(code, s));
}
void perSensorU16(std::vector<std::string>& out, const char* code, int n) {
    for (int s = 0; s < n; ++s) out.push_back(withU16(code, static_cast<std::uint16_t>(s)));
}
// The nesting fixes the expected order: code changes fastest, then phase, then sensor. That makes
// 2 * 4 = 8 frames per sensor.
std::vector<std::string> rateQueries(int n) {
    std::vector<std::string> out;
    for (int s = 0; s < n; ++s)
        for (int phase : {1, 2})
            for (int code : {4, 5, 7, 8}) out.push_back(rate(s, phase, code));
    return out;
}
void append(std::vector<std::string>& out, const std::vector<std::string>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Pins the builders to literal bytes, which the text comparisons in the other tests cannot do.
// After four constant bytes come the command and a length, both low byte first, then the payload
// and two closing bytes. The length counts the payload plus those closing bytes: 2 for a plain
// query, 4 for a 16-bit argument, 6 for a 32-bit one and 8 for a rate query.
TEST(QueryFrames, BuildersMatchKnownWireBytes) {
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(buildPlainQuery(0xB000), (Bytes{0xBF, 0x13, 0x97, 0x74, 0x00, 0xB0, 0x02, 0x00, 0xC0, 0x05}));
    EXPECT_EQ(buildU16Query(0xB07C, 0),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x7C, 0xB0, 0x04, 0x00, 0x00, 0x00, 0xFB, 0x44}));
    EXPECT_EQ(buildU16Query(0xB043, 1),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x43, 0xB0, 0x04, 0x00, 0x01, 0x00, 0xC4, 0xEA}));
    EXPECT_EQ(buildI32Query(0xB001, 0),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x01, 0xB0, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBB}));
    EXPECT_EQ(buildRateQuery(0, 1, 4), (Bytes{0xBF, 0x13, 0x97, 0x74, 0x03, 0xB0, 0x08, 0x00, 0x00, 0x00,
                                              0x01, 0x04, 0x00, 0x00, 0x55, 0x2E}));
    // Ties the two notations together: the text made by the helpers above must equal what
    // describeFrame yields for a built frame.
    EXPECT_EQ(describeFrame(buildRateQuery(2, 2, 8)), rate(2, 2, 8));
    for (const QueryCommandInfo& info : kQueryCommands) EXPECT_TRUE(isQueryCommand(info.id)) << info.id;
    EXPECT_FALSE(isQueryCommand(32791));  // a setting command
}

// One row of the command table: the document state to set up, and the log that the command must
// leave behind.
struct CommandCase {
    int command;
    int sensors;
    int calibrationSwitch;
    std::vector<std::string> expected;  // "clear" and frames, in order
};

class QueryCommandTest : public DocumentFixture {
  protected:
    // Builds a new document for the case and sends the command. The settings must be filled before
    // makeDocument receives them, while the sensor count belongs to the document and can only be
    // set afterwards. Clearing the log last leaves only the command's own events to compare.
    // `expected` is not read here; the caller checks it. A failed ASSERT_TRUE leaves this function
    // only, so the caller's checks still run.
    void run(const CommandCase& c) {
        DocumentSettings settings;
        settings.calibrationQueries = c.calibrationSwitch;
        makeDocument(settings);
        doc->paramCache().sensorCount = static_cast<std::int16_t>(c.sensors);
        log.events.clear();
        ASSERT_TRUE(doc->OnQueryCommand(c.command));
    }
};

TEST_F(QueryCommandTest, EveryCommandSendsItsFramesInOrder) {
    std::vector<CommandCase> cases;
    {
        std::vector<std::string> e = {"clear", plain("B000")};
        perSensorI32(e, "B001", 2);
        perSensorI32(e, "B007", 2);
        cases.push_back({kCmdQueryStation, 2, 0, e});
    }
    {
        std::vector<std::string> e = {"clear"};
        append(e, rateQueries(3));
        ASSERT_EQ(e.size(), 25u);  // 24 frames: sensor 0 phase 1 codes 4, 5, 7, 8, phase 2, sensor 1...
        cases.push_back({kCmdQueryAcquisition, 3, 0, e});
    }
    cases.push_back(
        {kCmdQueryDataServices, 3, 0, {"clear", "B030", "B031", "B032", "B033", "B034", "B035", "B037"}});
    cases.push_back({kCmdQueryDataManagement, 3, 0, {"clear", "B072", "B07E", "B07F"}});
    {
        std::vector<std::string> e = {"clear"};
        perSensorI32(e, "B040", 3);
        cases.push_back({kCmdQueryTriggers, 3, 0, e});
    }
    cases.push_back({kCmdQueryIntensityMethod, 3, 0, {"clear", withU16("B043", 1)}});
    cases.push_back({kCmdQueryNetworkAddress, 3, 0, {"clear", "B073"}});
    cases.push_back({kCmdQueryStorage, 3, 0, {"clear", "B067", "B070"}});
    {
        std::vector<std::string> e = {"clear", "B065", "B066"};
        perSensorI32(e, "B006", 2);
        cases.push_back({kCmdQueryEnvironment, 2, 0, e});
    }
    cases.push_back({kCmdQueryTimeService, 3, 0, {"clear", "B068", "B076", "B065"}});
    cases.push_back({kCmdQueryTimeZone, 3, 0, {"clear", "B075"}});
    cases.push_back({kCmdQueryNtpServers, 3, 0, {"clear", withU16("B07C", 0)}});
    {
        std::vector<std::string> e = {"clear"};
        perSensorU16(e, "B023", 2);
        perSensorU16(e, "B029", 2);
        // With the switch at 0 only B023 and B029 are expected; the next case sets it to 1, which
        // puts B020, B021 and B022 in front of them.
        cases.push_back({kCmdQueryCalibration, 2, 0, e});
    }
    {
        std::vector<std::string> e = {"clear"};
        for (const char* code : {"B020", "B021", "B022", "B023", "B029"}) perSensorU16(e, code, 2);
        cases.push_back({kCmdQueryCalibration, 2, 1, e});
    }
    {
        std::vector<std::string> e = {"clear"};
        perSensorI32(e, "B001", 3);
        perSensorI32(e, "B007", 3);
        cases.push_back({kCmdQueryAccelerometer, 3, 0, e});
    }
    {
        std::vector<std::string> e = {"clear"};
        perSensorI32(e, "B002", 1);
        cases.push_back({kCmdQueryResponse, 1, 0, e});
    }
    {
        std::vector<std::string> e = {"clear"};
        perSensorU16(e, "B054", 2);
        cases.push_back({kCmdQueryControlSignals, 2, 0, e});
    }
    cases.push_back({kCmdQueryMechanicalZero, 3, 0, {"clear", withI32("B069", 0)}});
    cases.push_back({kCmdQueryAlarmNumbers, 3, 0, {"clear", withU16("B07D", 1), withU16("B07D", 2)}});

    for (const CommandCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "command " << c.command << " switch " << c.calibrationSwitch);
        run(c);
        EXPECT_EQ(log.events, c.expected);
        EXPECT_TRUE(ui.boxes.empty());
        // The flag must still be set once a command has finished, as later queries depend on it to
        // clear the window.
        EXPECT_TRUE(doc->clearBeforeQuery());
    }
}

TEST_F(QueryCommandTest, PerSensorLoopsStayWithinTheTwelveRecords) {
    // Covers a count far above the limit, one above it, the limit itself, none and a negative one.
    // 1000 and 13 must both act as 12, and -1 as 0.
    for (const int sensors : {1000, 13, 12, 0, -1}) {
        SCOPED_TRACE(sensors);
        run({kCmdQueryTriggers, sensors, 0, {}});
        const int expected = sensors < 0 ? 0 : std::min(sensors, 12);
        EXPECT_EQ(static_cast<int>(framesSent().size()), expected);
        // back() on an empty vector is undefined, so the last frame is checked only when one is
        // expected. For 12 sensors it carries index 11, not 12.
        if (expected > 0) {
            EXPECT_EQ(framesSent().back(), withI32("B040", expected - 1));
        }
        // The rate query has its own nested loop, so its bound is checked separately: 12 sensors
        // give 96 frames.
        run({kCmdQueryAcquisition, sensors, 0, {}});
        EXPECT_EQ(static_cast<int>(framesSent().size()), 8 * expected);
    }
}

TEST_F(QueryCommandTest, QueryAllSendsTheFixedSequenceWithOneClearPerStep) {
    makeDocument();
    doc->paramCache().sensorCount = 3;
    log.events.clear();
    doc->QueryAllParameters();

    std::vector<std::string> e = {"clear", "B000"};  // the station step does not clear again
    perSensorI32(e, "B001", 3);
    perSensorI32(e, "B007", 3);
    append(e, {"clear", "B073", "clear"});
    append(e, rateQueries(3));
    e.push_back("clear");
    perSensorI32(e, "B040", 3);
    append(e, {"clear", withU16("B043", 1), "clear", "B068", "B076", "B065", "clear", "B065", "B066"});
    perSensorI32(e, "B006", 3);
    append(e, {"clear", "B060", "clear", "B072", "B07E", "B07F", "clear", "B030", "B031", "B032", "B033",
               "B034", "B035", "B037", "clear", withU16("B07C", 0), "clear", "B075"});
    EXPECT_EQ(log.events, e);
    // Per sensor: B001, B007, B040 and B006 once each, plus eight rate queries, so 21 + 12 * 3 =
    // 57. B065 counts twice among the 21 because two steps send it.
    EXPECT_EQ(framesSent().size(), 57u);  // 21 + 12 per sensor
    EXPECT_EQ(log.count("clear"), 12u);
    EXPECT_TRUE(doc->clearBeforeQuery());
}

TEST_F(QueryCommandTest, FailedSendsShowOneBoxPerFrameAndTheRateQueryStopsAtTheFirst) {
    makeDocument();
    doc->paramCache().sensorCount = 3;
    // Three sensors would give 24 rate frames, so a loop that carried on after the failure would
    // show up as extra entries and extra boxes.
    link->failFromCall = 3;  // the third frame and every later one fail
    log.events.clear();
    doc->OnQueryCommand(kCmdQueryAcquisition);
    // A failed attempt is logged too, with a "failed " prefix, while the "clear" event is left out
    // of framesSent().
    EXPECT_EQ(framesSent(),
              (std::vector<std::string>{rate(0, 1, 4), rate(0, 1, 5), "failed " + rate(0, 1, 7)}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].stringId, 242);
    EXPECT_EQ(ui.boxes[0].text, "发送命令失败，请检查网络！");

    // Other loops go on: one box for each of the seven frames.
    ui.boxes.clear();
    link->failAll = true;
    doc->OnQueryCommand(kCmdQueryDataServices);
    EXPECT_EQ(ui.boxes.size(), 7u);
    ui.boxes.clear();
    // Three sensors give three B040 frames, and each failure adds its own box.
    doc->OnQueryCommand(kCmdQueryTriggers);
    EXPECT_EQ(ui.boxes.size(), 3u);
}

TEST_F(QueryCommandTest, GpsRequestClearsNothingAndMarksTheRequestOutstanding) {
    makeDocument();
    log.events.clear();
    doc->RequestGpsPosition();
    EXPECT_EQ(log.events, (std::vector<std::string>{"B068"}));
    // The successful request must leave gpsReady false.
    EXPECT_FALSE(doc->paramFields().gpsReady);
    EXPECT_FALSE(doc->OnQueryCommand(32791));  // not a query command: nothing sent
    EXPECT_EQ(log.events.size(), 1u);
    // Set by hand so that the failed request below has a value it could wrongly reset; the flag
    // must stay true, and the failure still shows one box.
    doc->paramFields().gpsReady = true;
    link->failAll = true;  // a request that did not go out is not outstanding
    doc->RequestGpsPosition();
    EXPECT_TRUE(doc->paramFields().gpsReady);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

}  // namespace
}  // namespace monitor::testing
