// The simulated instrument's answers, without sockets: each query frame the monitor builds goes
// to the responder, each answer frame through the monitor's RenderReply, and the rows state the
// reply codes, the message text and what the parameter cache then holds. Settings are checked
// the same way, each followed by the query that reports what it changed.
#include "tools/instrument-sim/sim_responder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "monitor/core/replies/reply_renderer.h"
#include "monitor/core/session/query_commands.h"
#include "protocol/reply_payloads.h"
#include "tests/monitor/core/replies/reply_test_support.h"
#include "tests/tools/instrument-sim/sim_expected_replies.h"
#include "tools/instrument-sim/sim_options.h"

namespace simtest {
namespace {

using monitor::DeviceParamCache;
using monitor::testing::RecordingEffects;

// Reads the 16-bit code from bytes 4 and 5, low byte first, so a frame holding 0x66, 0xB0 there
// yields 0xB066. The shift binds tighter than the `|`. The frame must be at least six bytes long;
// nothing checks it here.
std::uint16_t codeOf(const std::vector<std::uint8_t>& frame) {
    return static_cast<std::uint16_t>(frame[4] | frame[5] << 8);
}

// The responder's answer to one whole frame (sync to CRC) as the monitor sends it.
sim::SimResponse respondTo(sim::InstrumentResponder& responder, const std::vector<std::uint8_t>& frame) {
    // The span only views `frame`, so the caller's vector has to stay alive until `respond`
    // returns.
    const std::span<const std::uint8_t> whole(frame);
    // The payload starts after 8 leading bytes and ends before the 2 CRC bytes, hence size minus
    // 10. A 14-byte frame passes on 4 bytes, and a 10-byte one, such as a plain query, passes on
    // an empty payload. The subtraction is unsigned, so a frame shorter than 10 bytes must not be
    // given to this function.
    return responder.respond(codeOf(frame), whole.subspan(8, whole.size() - 10));
}

// The session's side: the cache and document fields, the effects, the text of the last answer.
struct Monitor {
    // The cache and the fields live as long as the `Monitor`, so what one answer stores is still
    // there when the next is rendered. The tests rely on this to check effects that build up over
    // several frames.
    DeviceParamCache cache;
    monitor::DocumentParamFields fields;
    // Stands in for the windows and actions a reply would trigger. Calls, box texts and problems
    // pile up here, so a test clears `calls` itself before the step whose effects it wants to
    // compare.
    RecordingEffects effects;

    Monitor() {
        cache.resetForNewDocument();
        cache.sensorCount = 3;  // as after choosing a site of three sensors
    }

    // Renders every frame of `answer` in order; their codes and the texts joined.
    std::string render(const sim::SimResponse& answer, std::vector<std::uint16_t>* codes = nullptr) {
        // An answer without frames yields an empty string, which is what rows with an unanswered
        // message expect.
        std::string text;
        for (const auto& frame : answer.frames) {
            // Codes are appended, not replaced, so the caller passes an empty vector to get the
            // codes of this answer alone. Without the pointer they are simply not collected.
            if (codes != nullptr) codes->push_back(codeOf(frame));
            // Rendering also changes `cache`, `fields` and `effects`, so rendering the same answer
            // twice is not neutral. Each answer is rendered once, before its stored values are
            // examined.
            text +=
                monitor::testing::renderExact(cache, fields, monitor::testing::fromCodeField(frame), effects);
        }
        return text;
    }
};

// One query and everything its answer must cause. The message, the classification, the reply codes
// and the text are compared exactly, so a change of a single space in a rendered line fails the
// row.
struct QueryRow {
    const char* name;
    std::vector<std::uint8_t> query;
    sim::Answer answer;
    // One entry per expected frame, in order. An empty list says that no frame at all may come
    // back.
    std::vector<std::uint16_t> replyCodes;
    std::string text;
    std::vector<std::string> effects;  // effect calls of this row, in order
    // Looks at what the reply left in the session. A null check is itself an expectation here: the
    // loop then demands that the cache is the same as before the row.
    std::function<void(const Monitor&)> check;
};

// The rows run in order against one session, as replies would arrive: the time-sync row comes
// before the combined status report, whose clock line depends on it.
TEST(SimResponder, EveryModelledQueryIsAnsweredWithTheInstrumentsValues) {
    using namespace monitor;
    // A new row must fit the state left by the rows above it, because they share one cache. Rows
    // whose text comes from a helper such as `stationText()` take the expected wording from the
    // shared expectations, while the checks spell out the values stored in the cache.
    const std::vector<QueryRow> rows = {
        {"station",
         buildPlainQuery(0xB000),
         sim::Answer::FromState,
         {0xC000},
         stationText(),
         {},
         [](const Monitor& m) {
             const DeviceParamCache& c = m.cache;
             EXPECT_EQ(c.stationNumber, 12031);
             EXPECT_EQ(c.stationName.text(), "北京白家疃台");
             EXPECT_EQ(c.stationCode.text(), "BJT");
             EXPECT_EQ(c.sensorCount, 3);
             // Components are counted separately from sensors; both happen to be 3 here, so these
             // two lines would not reveal a swap of the two.
             EXPECT_EQ(c.componentCount, 3);
             EXPECT_FLOAT_EQ(c.latitude, 39.9042F);
             EXPECT_FLOAT_EQ(c.longitude, 116.4074F);
             EXPECT_FLOAT_EQ(c.elevation, 43.5F);
             EXPECT_EQ(c.startDate.text(), "2008-05-12");
             EXPECT_EQ(c.networkCode.text(), "BJ");
             EXPECT_EQ(c.softwareVersion.text(), "RZ 仿真仪器 2.1");
         }},
        {"accelerometer of sensor B",
         buildI32Query(0xB001, 1),
         sim::Answer::FromState,
         {0xC001},
         accelerometerText(1),
         {},
         [](const Monitor& m) {
             // Sensors are numbered from 0 in queries and in the cache alike, so argument 1 is
             // sensor B and its record is `sensors[1]`.
             const SensorParamRecord& s = m.cache.sensors[1];
             EXPECT_EQ(s.accelerometerModel(), "SLJ-100");
             EXPECT_EQ(s.accelerometerSerialNumber(), "SIM-0002");
             EXPECT_EQ(s.accelerometerSiteType(), "基岩");
             EXPECT_EQ(s.accelerometerResponseFile(), "sens_1.cfg");
             EXPECT_EQ(s.accelerometerDepth(), 3);
             EXPECT_EQ(s.accelerometerComponentCount(), 3);
             // Channels are numbered from 1 and run on across sensors: with three components each,
             // sensor B's first is 1 * 3 + 1 = 4 and its last is 1 * 3 + 3 = 6. The component
             // index itself starts at 0.
             EXPECT_EQ(s.accelerometerChannel(0), 4);
             EXPECT_EQ(s.accelerometerChannel(2), 6);
         }},
        {"accelerometer of a sensor the instrument lacks",
         buildI32Query(0xB001, 12),
         sim::Answer::FromState,
         {0xC001},
         "\r\n加速度计参数:\r\n安装方式: Z/X/Y 埋深: 0米 场地类型: \r\n仪器响应文件:\r\n产品序号: \r\n",
         {},
         nullptr},
        {"response of sensor A",
         buildI32Query(0xB002, 0),
         sim::Answer::FromState,
         {0xC002},
         responseText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.sensors[0].responsePoleCount(), 2);
             EXPECT_EQ(m.cache.sensors[0].responseZeroCount(), 2);
         }},
        {"the system rate",
         buildRateQuery(0, 2, 5),
         sim::Answer::FromState,
         {0xC003},
         systemRateText(),
         {},
         [](const Monitor& m) {
             const SensorParamRecord& s = m.cache.sensors[0];
             // Only the reply for the system rate fills the current rate and phase and gives a
             // text. The two rate rows that follow expect an empty text, yet still expect their
             // table entry to be stored.
             EXPECT_EQ(s.currentRate, 100);
             EXPECT_EQ(s.currentPhase, 2);
             // `rateEntry` takes the rate code first and the phase second, the reverse of
             // `buildRateQuery(sensor, phase, rateCode)`. The entry holds samples per second,
             // phase and the on flag, so code 5 in phase 2 gives {100, 2, 1}.
             EXPECT_EQ(*s.rateEntry(5, 2), (RateSetting{100, 2, 1}));
         }},
        {"a rate that is on but not the system rate",
         buildRateQuery(0, 1, 5),
         sim::Answer::FromState,
         {0xC003},
         "",
         {},
         [](const Monitor& m) {
             // The on flag is 1 here although no text is shown: being on and being the system rate
             // are separate properties of a rate.
             EXPECT_EQ(*m.cache.sensors[0].rateEntry(5, 1), (RateSetting{100, 1, 1}));
         }},
        {"a rate that is off",
         buildRateQuery(0, 1, 8),
         sim::Answer::FromState,
         {0xC003},
         "",
         {},
         [](const Monitor& m) {
             // An off rate is still stored, with its 500 samples per second and a 0 flag, so the
             // cache can tell "off" from "not reported".
             EXPECT_EQ(*m.cache.sensors[0].rateEntry(8, 1), (RateSetting{500, 1, 0}));
         }},
        {"a filter phase the instrument lacks is echoed",
         buildRateQuery(0, 3, 5),
         sim::Answer::FromState,
         {0xC003},
         "",
         {"box 186"},
         nullptr},
        {"zero correction of sensor C",
         buildI32Query(0xB006, 2),
         sim::Answer::FromState,
         {0xC006},
         zeroCorrectionText(2),
         {},
         nullptr},
        {"angles of sensor A",
         buildI32Query(0xB007, 0),
         sim::Answer::FromState,
         {0xC007},
         anglesText(0),
         {},
         [](const Monitor& m) {
             EXPECT_FLOAT_EQ(m.cache.sensors[0].azimuth, 1.5F);
             EXPECT_FLOAT_EQ(m.cache.sensors[0].verticalAngle, 0.25F);
         }},
        {"control signals of sensor A",
         buildU16Query(0xB054, 0),
         sim::Answer::FromState,
         {0xC054},
         "\r\n地震计A无控制信号\r\n",
         {},
         [](const Monitor& m) { EXPECT_EQ(m.cache.sensors[0].controlMode, 0); }},
        {"status interval",
         buildPlainQuery(0xB060),
         sim::Answer::FromState,
         {0xC060},
         statusIntervalText(),
         {},
         [](const Monitor& m) { EXPECT_EQ(m.cache.statusInterval, 60); }},
        {"time-sync state",
         buildPlainQuery(0xB065),
         sim::Answer::FromState,
         {0xC065},
         timeSyncText(),
         {},
         [](const Monitor& m) { EXPECT_EQ(m.fields.timeSyncState, 3); }},
        {"combined status",
         buildPlainQuery(0xB066),
         sim::Answer::FromState,
         {0xC066},
         statusReportText(),
         {"voltages 12.300 11.800 12.600 12.100", "temperature 23.500", "time errors 12.000 0.350 shown",
          "storage 4096.000 3072.000"},
         [](const Monitor& m) {
             // The battery is the third of the four voltages in the expected effect call, after
             // the external and the network supply.
             EXPECT_FLOAT_EQ(m.cache.batteryVoltage, 12.6F);
             EXPECT_FLOAT_EQ(m.cache.caseTemperature, 23.5F);
             // The cache keeps the clock error as reported. The word "shown" in the effect call
             // comes from the time-sync state 3 stored by the preceding row; with state 2 the same
             // call ends in "hidden", as the status report test shows.
             EXPECT_FLOAT_EQ(m.cache.clockError, 12.0F);
         }},
        {"storage cards: one reply per card",
         buildPlainQuery(0xB067),
         sim::Answer::FromState,
         {0xC067, 0xC067},
         storageCardsText(),
         {},
         [](const Monitor& m) {
             // Both frames carry code 0xC067, so the code cannot tell the cards apart. Checking
             // both slots proves that the second reply does not overwrite the first.
             EXPECT_EQ(m.cache.storageCards[0], (StorageCardStatus{31116288, 20971520, 1, 0, 1}));
             EXPECT_EQ(m.cache.storageCards[1], (StorageCardStatus{31116288, 31000000, 0, 1650000000, 2}));
         }},
        {"GPS position",
         buildPlainQuery(0xB068),
         sim::Answer::FromState,
         {0xC068},
         gpsText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.gpsFixTime, 1700000000);
             EXPECT_FLOAT_EQ(m.cache.gpsLatitude, 39.9042F);
             EXPECT_FLOAT_EQ(m.cache.gpsElevation, 43.5F);
         }},
        {"storage writing",
         buildPlainQuery(0xB070),
         sim::Answer::FromState,
         {0xC070},
         storageWriteText(),
         {},
         [](const Monitor& m) { EXPECT_EQ(m.cache.storageWriteEnabled, 1); }},
        {"storage maintenance",
         buildPlainQuery(0xB072),
         sim::Answer::FromState,
         {0xC072},
         storageMaintenanceText(),
         {},
         [](const Monitor& m) { EXPECT_EQ(m.cache.storageMaintenance, 0); }},
        {"time zone",
         buildPlainQuery(0xB075),
         sim::Answer::FromState,
         {0xC075},
         timeZoneText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.timeZoneName.text(), "北京时间");
             // The offset is stored with its sign reversed: a zone eight hours ahead of GMT is -8.
             // Code that uses it has to negate it before showing "GMT+8".
             EXPECT_EQ(m.cache.timeZoneOffset, -8);
         }},
        {"time service",
         buildPlainQuery(0xB076),
         sim::Answer::FromState,
         {0xC076},
         timeServiceText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.gpsSyncInterval, 60);
             EXPECT_EQ(m.cache.timeServiceMode, 1);
         }},
        {"pulse calibration of sensor A",
         buildU16Query(0xB020, 0),
         sim::Answer::FromState,
         {0xC020},
         pulseCalibrationText(),
         {},
         [](const Monitor& m) {
             const PulseCalibration& p = m.cache.sensors[0].pulseCalibration;
             EXPECT_EQ(p.mode, 0);
             EXPECT_EQ(p.amplitude, 1000);
             EXPECT_EQ(p.pulseWidthTenths, 10);
             // The start is a count of seconds: 9000 is two and a half hours after the midnight
             // that 1704067200 stands for, so this is 2:30 on 2024-1-1.
             EXPECT_EQ(p.firstStart, 1704067200 + 9000);
         }},
        {"sine calibration of sensor A",
         buildU16Query(0xB021, 0),
         sim::Answer::FromState,
         {0xC021},
         sineCalibrationText(),
         {},
         [](const Monitor& m) {
             const SineCalibration& s = m.cache.sensors[0].sineCalibration;
             EXPECT_EQ(s.storedPointCount(), 5);
             // With five stored points, index 4 is the last, so this catches a reader that stops
             // one point early.
             EXPECT_EQ(s.points[4], (SinePoint{50, 100, 10}));
         }},
        {"the pseudo-random schedule is not rendered",
         buildU16Query(0xB022, 0),
         sim::Answer::FromState,
         {0xC022},
         "",
         {},
         nullptr},
        {"strong-motion calibration of sensor A",
         buildU16Query(0xB023, 0),
         sim::Answer::FromState,
         {0xC023},
         strongCalibrationText(),
         {},
         [](const Monitor& m) { EXPECT_EQ(m.cache.sensors[0].strongCalibration.mode, 3); }},
        {"wait before calibration",
         buildU16Query(0xB029, 0),
         sim::Answer::FromState,
         {0xC029},
         calibrationWaitText(),
         {},
         [](const Monitor& m) { EXPECT_EQ(m.cache.sensors[0].calibrationWaitSeconds, 60); }},
        {"mechanical zero",
         buildI32Query(0xB069, 0),
         sim::Answer::FromState,
         {0xC069},
         mechanicalZeroText(),
         {},
         nullptr},
        {"automatic triggers of sensor A",
         buildI32Query(0xB040, 0),
         sim::Answer::FromState,
         {0xC040},
         triggersText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.sensors[0].triggerCount, 2);
             // Index 1 is the second of the two triggers counted above, so the entries after the
             // first must be read at the right offset too.
             EXPECT_EQ(m.cache.sensors[0].triggers[1].levelTriggerGal, 10);
         }},
        {"intensity method",
         buildU16Query(0xB043, 1),
         sim::Answer::FromState,
         {0xC043},
         intensityMethodText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.intensityMethod, 1);
             EXPECT_EQ(m.cache.intensityPeakKind, 1);
         }},
        {"event recording",
         buildPlainQuery(0xB07E),
         sim::Answer::FromState,
         {0xC07E},
         eventRecordText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.fields.eventRecordEnabled, 1);
             EXPECT_EQ(m.fields.eventPostSeconds, 30);
         }},
        {"event count",
         buildPlainQuery(0xB07F),
         sim::Answer::FromState,
         {0xC07F},
         eventCountText(),
         {},
         [](const Monitor& m) { EXPECT_EQ(m.fields.eventFileCount, 12); }},
        {"real-time data service",
         buildPlainQuery(0xB030),
         sim::Answer::FromState,
         {0xC030},
         realtimeServiceText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.realtimeService, (DataServiceSetting{5000, 8000, 30, 4}));
         }},
        {"fast data service",
         buildPlainQuery(0xB031),
         sim::Answer::FromState,
         {0xC031},
         fastServiceText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.fastService, (DataServiceSetting{5001, 8100, 30, 2}));
         }},
        {"the third data service is not shown",
         buildPlainQuery(0xB035),
         sim::Answer::FromState,
         {0xC035},
         "",
         {},
         nullptr},
        {"receive servers",
         buildPlainQuery(0xB032),
         sim::Answer::FromState,
         {0xC032},
         receiveServersText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.activeSend[0].address.text(), "192.0.2.10");
             // The list is kept as text, commas included, and is not split into numbers. It is
             // read from the second server to prove that its entry is stored apart from the first.
             EXPECT_EQ(m.cache.activeSend[1].channelList.text(), "0,1,2");
             EXPECT_EQ(m.cache.activeSend[1].secondsAfter, 40);
         }},
        {"baud rate",
         buildPlainQuery(0xB033),
         sim::Answer::FromState,
         {0xC033},
         baudRateText(),
         {},
         [](const Monitor& m) { EXPECT_EQ(m.cache.baudRate, 115200); }},
        {"serial send mode",
         buildPlainQuery(0xB034),
         sim::Answer::FromState,
         {0xC034},
         serialSendModeText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.serialAnswerMode, 1);
             EXPECT_EQ(m.cache.serialRunState, 1);
         }},
        {"MERIX servers: the verification code masked in the text, kept in the cache",
         buildPlainQuery(0xB037),
         sim::Answer::FromState,
         {0xC037},
         merixServersText(),
         {},
         [](const Monitor& m) {
             // The row's text carries the masked form, so this line guards the other half: masking
             // must happen while the text is made and must not reach the stored value.
             EXPECT_EQ(m.cache.merixServers[0].verificationCode.text(), "merix-sim");
             EXPECT_EQ(m.cache.merixServers[0].resumeLimitSeconds, 600);
         }},
        {"network address: the cache no longer keeps 0.0.0.0",
         buildPlainQuery(0xB073),
         sim::Answer::FromState,
         {0xC073},
         networkAddressText(),
         {},
         [](const Monitor& m) {
             EXPECT_EQ(m.cache.ipAddress.text(), "192.0.2.50");
             EXPECT_EQ(m.cache.gateway.text(), "192.0.2.1");
         }},
        {"NTP servers",
         buildU16Query(0xB07C, 0),
         sim::Answer::FromState,
         {0xC07C},
         ntpServersText(),
         {},
         [](const Monitor& m) { EXPECT_EQ(m.cache.ntpServers[1].text(), "ntp2.example.net"); }},
        {"status alarm numbers",
         buildU16Query(0xB07D, 1),
         sim::Answer::FromState,
         {0xC07D},
         statusAlarmsText(),
         {},
         [](const Monitor& m) {
             // Status and earthquake alarms share query code 0xB07D and reply code 0xC07D. The
             // argument, 1 or 2, picks the list, and each list has its own count and numbers in
             // the cache.
             EXPECT_EQ(m.cache.statusAlarmCount, 2);
             EXPECT_EQ(m.cache.statusAlarmNumbers[1].text(), "13800000002");
         }},
        {"earthquake alarm numbers",
         buildU16Query(0xB07D, 2),
         sim::Answer::FromState,
         {0xC07D},
         quakeAlarmsText(),
         {},
         [](const Monitor& m) {
             // The one number must land in the earthquake list. Were the reply sorted into the
             // wrong list, this count would not become 1.
             EXPECT_EQ(m.cache.quakeAlarmCount, 1);
             EXPECT_EQ(m.cache.quakeAlarmNumbers[0].text(), "13900000003");
         }},
        {"a query the code table lacks: zero-payload acknowledgement by class rule",
         buildPlainQuery(0xB005),
         sim::Answer::Acknowledged,
         {0xC005},
         "",
         {},
         nullptr},
        {"a query without its argument",
         buildPlainQuery(0xB001),
         sim::Answer::NotAnswered,
         {},
         "",
         {},
         nullptr},
        {"a reply code is not answered",
         InstrumentFrame::build(0xC000, {}),
         sim::Answer::NotAnswered,
         {},
         "",
         {},
         nullptr},
    };

    // One responder and one `Monitor` serve all rows, so the order of the table is part of the
    // test.
    sim::InstrumentResponder responder;
    Monitor m;
    for (const QueryRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Only `calls` is emptied for each row, so the comparison below sees this row's calls
        // alone. `problems` is left to grow, which means a problem noted in one row also fails the
        // rows after it.
        m.effects.calls.clear();
        // A full copy, taken before rendering, to compare with when the row has no check of its
        // own.
        const DeviceParamCache before = m.cache;
        const sim::SimResponse answer = respondTo(responder, row.query);
        EXPECT_EQ(answer.answer, row.answer);
        std::vector<std::uint16_t> codes;
        // This call fills `codes` and updates the cache as well as returning the text, so it has
        // to come before the comparisons below.
        EXPECT_EQ(m.render(answer, &codes), row.text);
        EXPECT_EQ(codes, row.replyCodes);
        EXPECT_EQ(m.effects.calls, row.effects);
        EXPECT_TRUE(m.effects.problems.empty());
        if (row.check) {
            row.check(m);
        } else {
            // Catches a reply that renders the expected text, or none, but changes a cached value
            // unnoticed.
            EXPECT_TRUE(m.cache == before);
        }
    }
    // Nothing a query does changes the instrument.
    EXPECT_EQ(responder.state().timeZone.zoneName.text(), "北京时间");
}

// Settings (0xA...) and queries (0xB...) both map to the reply code with the same low digits and a
// leading 0xC. The payload is zeros in the length the reply has in the code table, not the length
// of the message being answered.
TEST(SimResponder, TheClassRuleAcknowledgementKeepsTheReplysTableLength) {
    // The wait-before-calibration setting has no sensor; its reply has one (L 6).
    const std::vector<std::uint8_t> ack = sim::acknowledgementFrame(0xA029);
    EXPECT_EQ(ack, monitor::InstrumentFrame::build(0xC029, std::vector<std::uint8_t>(4, 0)));
    EXPECT_EQ(sim::acknowledgementFrame(0xB040),
              monitor::InstrumentFrame::build(0xC040, std::vector<std::uint8_t>(4, 0)));
    // A code that is itself a reply, or that belongs to neither class, gets an empty vector rather
    // than a frame without payload. A caller must test for that before reading a code out of the
    // result.
    EXPECT_TRUE(sim::acknowledgementFrame(0xC066).empty());
    EXPECT_TRUE(sim::acknowledgementFrame(0x55FF).empty());
}

// One setting, the echo it must produce, and a following query that shows what the instrument
// really kept. The two are compared apart because an echo alone would not prove that the value was
// stored.
struct SettingRow {
    const char* name;
    std::vector<std::uint8_t> setting;
    sim::Answer answer;
    std::string replyText;                  // the answer to the setting, rendered
    std::vector<std::string> replyEffects;  // and its effect calls
    // It need not ask for the value just set. Some rows ask about a neighbouring one, to show that
    // it was left alone or lost its former role.
    std::vector<std::uint8_t> query;        // then this query
    std::string queryText;                  // renders this
    // Runs after both the setting and the query have been rendered, and sees the instrument as
    // well as the session. Unlike in the query table, a null check here asks for nothing further.
    std::function<void(const sim::InstrumentState&, const Monitor&)> check;
};

// Leaves the start date and the software version unset. The expected echo still shows 2008-05-12
// and the factory version, because the instrument keeps its own values for them.
monitor::StationReply stationAsTheDialogSendsIt() {
    monitor::StationReply s;
    s.stationNumber = 12032;
    s.name.set("上海佘山台");
    s.abbreviation.set("SSE");
    s.sensorCount = 1;  // fixed by the dialog, not the instrument's count
    s.componentCount = 3;
    // Coordinates go through the simulator's conversion to the wire form, and the echo must bring
    // back 31.0967 and 121.1867 to four decimals.
    s.latitude = sim::degreesToWire(31.0967);
    s.longitude = sim::degreesToWire(121.1867);
    // Given in centimetres, so 9000 appears as 90.000 metres in the text.
    s.elevationCm = 9000;
    s.networkCode.set("SH");
    return s;
}

// Each row sends a setting, renders the echo, then sends a query and renders that too. The rows
// share one instrument: the interval of 120 seconds set midway is still reported after the restart
// row, and the factory reset stands last because it undoes the values the earlier rows rely on.
TEST(SimResponder, SettingsAreAppliedAndTheNextQueryReportsThem) {
    using namespace monitor;
    TimeZoneReply tokyo;
    tokyo.zoneName.set("东京时间");
    // Hours with the sign reversed: -9 must be rendered as "GMT+9".
    tokyo.negatedHours = -9;
    RateReply rate500;  // sensor B, linear phase, 500 sps, on, made the system rate
    rate500.sensor = 1;
    rate500.phase = 1;
    rate500.rateCode = 8;
    rate500.enabled = 1;
    rate500.currentFlag = 1;
    // Copied from the valid setting and altered in the rate code alone, so a refusal can only be
    // due to that code.
    RateReply badRate = rate500;
    badRate.rateCode = 9;
    AccelerometerReply accelerometer;
    accelerometer.sensor = 2;
    accelerometer.serialNumber.set("换新-77");
    accelerometer.siteType.set("土层");
    // With 3.0 the text gives the mounting as X/Y/Z. It differs from the Z/X/Y shown for a sensor
    // the instrument lacks, so an orientation that was dropped would be noticed.
    accelerometer.orientation = 3.0F;
    accelerometer.depthMetres = 10;
    accelerometer.responseFile.set("sens_0.cfg");
    accelerometer.componentCount = 3;
    ZeroCorrectionReply zero;
    // Three different numbers, so that a mix-up of axes shows: they are rendered as vertical 1,
    // east-west 2 and north-south 3. The row then queries sensor B and expects its factory text,
    // which proves that setting sensor A touched no neighbour.
    zero.corrections = {1, 2, 3};
    StatusIntervalReply interval;
    interval.seconds = 120;
    StorageMaintenanceReply keepDays;
    // A policy of 30 is read as a number of days to keep, and the text names it as such.
    keepDays.policy = 30;

    // Used both for the echo and for the query after it, so the two have to agree to the letter.
    const std::string stationSet =
        "\r\n台号: 12032 台站名: 上海佘山台 台名缩写: SSE\r\n台网标志: SH\r\n纬度: 31.0967度 经度: "
        "121.1867度 "
        "高程: 90.000米\r\n起用日期: 2008-05-12\r\n软件版本: RZ 仿真仪器 2.1\r\n";

    const std::vector<SettingRow> rows = {
        {"time zone",
         replyFrame(tokyo, 0xA075),
         sim::Answer::SettingApplied,
         "\r\n当前系统时区为：（GMT+9）\r\n",
         {},
         buildPlainQuery(0xB075),
         "\r\n当前系统时区为：（GMT+9）\r\n",
         [](const sim::InstrumentState& st, const Monitor& m) {
             EXPECT_EQ(st.timeZone.zoneName.text(), "东京时间");
             EXPECT_EQ(m.cache.timeZoneName.text(), "东京时间");
             EXPECT_EQ(m.cache.timeZoneOffset, -9);
         }},
        {"station: the instrument keeps its own sensor count",
         replyFrame(stationAsTheDialogSendsIt(), 0xA000),
         sim::Answer::SettingApplied,
         stationSet,
         {},
         buildPlainQuery(0xB000),
         stationSet,
         [](const sim::InstrumentState& st, const Monitor& m) {
             // The setting carried a count of 1. Both the instrument and the cache, which is
             // filled from the echo, must still say 3; otherwise sensors B and C would drop out of
             // use.
             EXPECT_EQ(st.station.sensorCount, 3);
             EXPECT_EQ(m.cache.sensorCount, 3);
             EXPECT_EQ(m.cache.stationName.text(), "上海佘山台");
             EXPECT_FLOAT_EQ(m.cache.latitude, 31.0967F);
         }},
        {"system rate",
         replyFrame(rate500, 0xA003),
         sim::Answer::SettingApplied,
         "\r\n系统采样率500sps 线性相位\r\n",
         {},
         buildRateQuery(1, 2, 5),
         "",
         [](const sim::InstrumentState& st, const Monitor& m) {
             // The new rate belongs to sensor B. The query of this row asks for the former system
             // rate, code 5 in phase 2, and its empty text shows that it is no longer the current
             // one.
             EXPECT_EQ(st.sensors[1].currentRateCode, 8);
             EXPECT_EQ(m.cache.sensors[1].currentRate, 500);
             EXPECT_EQ(m.cache.sensors[1].currentPhase, 1);
             EXPECT_EQ(*m.cache.sensors[1].rateEntry(5, 2),
                       (RateSetting{100, 2, 1}));  // on, no longer current
             // Sensor A keeps code 5: the system rate is held for each sensor by itself.
             EXPECT_EQ(st.sensors[0].currentRateCode, 5);
         }},
        {"an unknown rate code is refused and echoed",
         replyFrame(badRate, 0xA003),
         sim::Answer::SettingRefused,
         "",
         {"box 185"},
         buildRateQuery(1, 1, 8),
         "\r\n系统采样率500sps 线性相位\r\n",
         [](const sim::InstrumentState& st, const Monitor&) { EXPECT_EQ(st.sensors[1].currentRateCode, 8); }},
        {"accelerometer of sensor C",
         replyFrame(accelerometer, 0xA001),
         sim::Answer::SettingApplied,
         "\r\n加速度计参数:\r\n安装方式: X/Y/Z 埋深: 10米 场地类型: "
         "土层\r\n仪器响应文件:sens_0.cfg\r\n产品序号: 换新-77\r\n",
         {},
         buildI32Query(0xB001, 2),
         "\r\n加速度计参数:\r\n安装方式: X/Y/Z 埋深: 10米 场地类型: "
         "土层\r\n仪器响应文件:sens_0.cfg\r\n产品序号: 换新-77\r\n",
         [](const sim::InstrumentState& st, const Monitor& m) {
             // The index inside the stored record must match its place in the array, since it is
             // sent back as part of the next reply.
             EXPECT_EQ(st.sensors[2].accelerometer.sensor, 2);
             EXPECT_EQ(m.cache.sensors[2].accelerometerSerialNumber(), "换新-77");
         }},
        {"zero correction of sensor A",
         replyFrame(zero, 0xA006),
         sim::Answer::SettingApplied,
         "\r\n设置的零点修正值为：\r\n垂直(count)：1\r\n东西(count)：2\r\n北南(count)：3\r\n",
         {},
         buildI32Query(0xB006, 1),
         zeroCorrectionText(1),
         nullptr},
        {"status interval",
         replyFrame(interval, 0xA060),
         sim::Answer::SettingApplied,
         "\r\n系统每120秒自动传输设备状态\r\n",
         {},
         buildPlainQuery(0xB060),
         "\r\n系统每120秒自动传输设备状态\r\n",
         [](const sim::InstrumentState&, const Monitor& m) { EXPECT_EQ(m.cache.statusInterval, 120); }},
        {"storage maintenance by days",
         replyFrame(keepDays, 0xA072),
         sim::Answer::SettingApplied,
         "\r\n\r\n按时间维护存储器,占用空间超过95%时,保存30天连续文件和事件文件\r\n",
         {},
         buildPlainQuery(0xB072),
         "\r\n\r\n按时间维护存储器,占用空间超过95%时,保存30天连续文件和事件文件\r\n",
         nullptr},
        {"a setting shorter than its layout is ignored",
         InstrumentFrame::build(0xA075, std::vector<std::uint8_t>(4, 0x41)),
         sim::Answer::SettingRefused,
         "",
         {},
         buildPlainQuery(0xB075),
         "\r\n当前系统时区为：（GMT+9）\r\n",
         nullptr},
        {"restart: acknowledged, nothing changes",
         buildPlainQuery(0xA078),
         sim::Answer::Acknowledged,
         "",
         {"box 244"},
         buildPlainQuery(0xB060),
         "\r\n系统每120秒自动传输设备状态\r\n",
         nullptr},
        {"factory reset brings the factory state back",
         buildPlainQuery(0xA077),
         sim::Answer::SettingApplied,
         "",
         {"ask 109"},
         buildPlainQuery(0xB075),
         timeZoneText(),
         [](const sim::InstrumentState& st, const Monitor&) {
             // The name, the rate and the interval were all changed by rows above, so each line
             // fails if the reset forgets that part of the state.
             EXPECT_EQ(st.station.name.text(), "北京白家疃台");
             EXPECT_EQ(st.sensors[1].currentRateCode, 5);
             EXPECT_EQ(st.statusInterval.seconds, 60);
         }},
    };

    sim::InstrumentResponder responder;
    Monitor m;
    // The station setting's echo would otherwise show box 452 for the count it changes from 0.
    m.cache.sensorCount = 3;
    // Do not reorder or drop rows lightly. The refused rate, for example, is followed by a query
    // that expects the 500 sps set one row earlier, and the setting that is too short expects the
    // time zone of the first row.
    for (const SettingRow& row : rows) {
        SCOPED_TRACE(row.name);
        m.effects.calls.clear();
        const sim::SimResponse answer = respondTo(responder, row.setting);
        EXPECT_EQ(answer.answer, row.answer);
        EXPECT_EQ(m.render(answer), row.replyText);
        EXPECT_EQ(m.effects.calls, row.replyEffects);
        // Separates the two halves: the calls of the echo have been compared, and whatever is
        // recorded from here on belongs to the query.
        m.effects.calls.clear();
        EXPECT_EQ(m.render(respondTo(responder, row.query)), row.queryText);
        // The streamed part is evaluated only when the expectation fails, so `front()` is never
        // called on an empty vector.
        EXPECT_TRUE(m.effects.calls.empty()) << m.effects.calls.front();
        if (row.check) row.check(responder.state(), m);
    }
}

// Settings whose only report is their echo (no query exists for them), and actions: what the
// monitor shows and keeps of the answer.
TEST(SimResponder, EchoesOfSettingsAndActionsOfTheCalibrationTriggerAndServiceFamilies) {
    using namespace monitor;
    sim::InstrumentResponder responder;
    Monitor m;

    // The leading 0 is the mode that reads "each seismometer decides on its own", and the 5 is the
    // time window; both are looked up in the cache below.
    EventDecisionReply decision{0, 1, 5, 1};
    sim::SimResponse answer = respondTo(responder, replyFrame(decision, 0xA041));
    EXPECT_EQ(answer.answer, sim::Answer::SettingApplied);
    EXPECT_EQ(m.render(answer), "各地震计独立判定");
    EXPECT_EQ(m.cache.eventDecisionMode, 0);
    EXPECT_EQ(m.cache.eventTimeWindow, 5);

    // Timed triggers: the ones the setting clears are cleared in the cache too.
    m.render(respondTo(responder, replyFrame(responder.state().sensors[0].timedTriggers, 0xA042)));
    // Proves that the first entry was filled by the echo of the instrument's own triggers. If it
    // were empty already, the later comparison with an empty entry would pass without showing
    // anything. It is an ASSERT because the rest has no meaning without it.
    ASSERT_GT(m.cache.sensors[0].timedTriggers[0].triggerTime, 0);
    TimedTriggersReply timed;
    timed.sensor = 0;
    // Only the second entry is set; the others go out empty and so clear what the instrument had.
    // The time is one day of 86400 seconds after 2024-1-1, hence the 2024-1-2 0:0:0 in the echo,
    // which numbers triggers from 1 and calls this one 2.
    timed.triggers[1] = {1, 1704067200 + 86400, 30};
    answer = respondTo(responder, replyFrame(timed, 0xA042));
    EXPECT_EQ(answer.answer, sim::Answer::SettingApplied);
    EXPECT_EQ(m.render(answer), "触发器2 触发时间：2024-1-2 0:0:0 记录长度：30秒\r\n");
    EXPECT_EQ(m.cache.sensors[0].timedTriggers[0], (TimedTriggerEntry{}));
    EXPECT_EQ(m.cache.sensors[0].timedTriggers[1], (TimedTriggerEntry{1, 1704067200 + 86400, 30}));

    // The mass lock echo carries the instrument's unused word after the setting's four bytes.
    MassLockSetting lock;
    lock.sensor = 1;
    lock.action = 1;
    // The mass lock is reported in a box and not in the returned text, so the calls have to start
    // empty for the exact comparison below.
    m.effects.calls.clear();
    EXPECT_EQ(m.render(respondTo(responder, replyFrame(lock))), "");
    EXPECT_EQ(m.effects.calls, (std::vector<std::string>{"box 290"}));
    // `boxTexts` is not cleared in this test, so the latest box is taken from the end. Sensor 1 is
    // named B and action 1 is the lock.
    EXPECT_EQ(m.effects.boxTexts.back(), "地震计B锁摆\r\n");

    // An action: the acknowledgement by class rule shows its box.
    m.effects.calls.clear();
    // The payload is eight zero bytes. The answer is classed as acknowledged, not applied, since
    // the simulator has no state to change for this code.
    answer = respondTo(responder, InstrumentFrame::build(0xA024, std::vector<std::uint8_t>(8, 0)));
    EXPECT_EQ(answer.answer, sim::Answer::Acknowledged);
    EXPECT_EQ(m.render(answer), "");
    EXPECT_EQ(m.effects.calls, (std::vector<std::string>{"box 323"}));

    // NTP servers: the echo of the setting asks for the restart; Yes sends it.
    NtpServersReply ntp = responder.state().ntpServers;
    ntp.names[2].set("abcdefghijklmnopqrst", false);
    m.effects.calls.clear();
    // Answers Yes to the question the echo raises, which is why "restart" follows "ask 526" in the
    // recorded calls.
    m.effects.answerYes = true;
    // Sets the flag as the monitor would on sending this code. It has to be in place before the
    // echo is rendered, because rendering reads it from `fields` to decide whether to ask for a
    // restart.
    m.fields.restartFlag = restartFlagAfterSending(0xA07C, RestartFlag::Nothing);
    EXPECT_EQ(
        m.render(respondTo(responder, replyFrame(ntp, 0xA07C))),
        "网络时间服务器: \r\n  ntp1.example.net\r\n  ntp2.example.net\r\n  abcdefghijklmnopqrst\r\n\r\n");
    EXPECT_EQ(m.effects.calls, (std::vector<std::string>{"ask 526", "restart"}));
    EXPECT_EQ(m.cache.ntpServers[2].text(), "abcdefghijklmnopqrst");

    // MERIX servers set with a new verification code: masked in the echo, the cache holds it.
    MerixServersReply merix = responder.state().merixServers;
    merix.servers[0].verificationCode.set("新密码ab");
    bytes::LeWriter setting;  // the setting adds two zero bytes after the four entries
    // The four entries are written with the reply's own layout first; the two extra bytes must
    // come after them, so the order of these writes is fixed.
    writeReply(merix, setting);
    setting.u16(0);
    const std::string text = m.render(respondTo(responder, InstrumentFrame::build(0xA037, setting.data())));
    // Searches for the masked part together with the label after it, rather than comparing the
    // whole text. On failure the full text is printed.
    EXPECT_NE(text.find("密码: ***** 超时控制"), std::string::npos) << text;
    // Looks for the first three characters of the new code, so a text showing just the beginning
    // of it fails too.
    EXPECT_EQ(text.find("新密码"), std::string::npos);
    EXPECT_EQ(m.cache.merixServers[0].verificationCode.text(), "新密码ab");
    EXPECT_TRUE(m.effects.problems.empty());
}

// Each report steps the values a little away from the factory ones, and a query reads the latest
// values without taking a step itself. External supply, for example, goes 12.3, 12.4, 12.5 volts,
// and the query after the second report shows 12.50.
TEST(SimResponder, StatusReportsMoveAroundTheFactoryValuesAndTheQueryFollows) {
    using monitor::StatusReportReply;
    sim::InstrumentResponder responder;
    auto report = [&] {
        const std::vector<std::uint8_t> frame = responder.nextStatusReport();
        // Eight bytes before the payload, 24 of payload and two of CRC. The payload cut out on the
        // next line depends on these offsets.
        EXPECT_EQ(frame.size(), 8u + 24u + 2u);
        return *monitor::parseReply<StatusReportReply>(std::span<const std::uint8_t>(frame).subspan(8, 24));
    };

    const StatusReportReply first = report();
    // Units are tenths of a volt: the factory 12.3 has gone up by one step to 124, while the
    // network supply has gone down from 118 to 117. The values do not all move in the same
    // direction.
    EXPECT_EQ(first.voltages.external, 124);
    EXPECT_EQ(first.voltages.network, 117);
    EXPECT_EQ(first.temperatureTenths, 237);
    EXPECT_EQ(first.clockErrorUs, 15);
    EXPECT_EQ(first.frequencyErrorHundredthsPpb, 40);
    EXPECT_EQ(first.memoryTotalKb, 4 * 1024 * 1024);
    // Counted in kilobytes: 3 * 1024 * 1024 is 3072 MB, and each report so far takes 64 KB away,
    // so the second one is 128 below.
    EXPECT_EQ(first.memoryFreeKb, 3 * 1024 * 1024 - 64);
    const StatusReportReply second = report();
    EXPECT_EQ(second.temperatureTenths, 239);
    EXPECT_EQ(second.memoryFreeKb, 3 * 1024 * 1024 - 128);

    // A query reports what the last report said.
    Monitor m;
    m.fields.timeSyncState = 2;  // the clock error is not shown before the first sync
    // Free memory is 3145728 - 128 = 3145600 KB, or 3071.875 MB, shown as 3071.9. Used is 1024.125
    // of 4096 MB, which rounds to 25.0%. The line for the clock error is missing, as the state set
    // above demands.
    EXPECT_EQ(m.render(respondTo(responder, monitor::buildPlainQuery(0xB066))),
              "\r\n外部供电电压: 12.50伏\r\n网络供电电压: 11.60伏\r\n\r\n机箱温度：23.9摄氏度\r\n"
              "\r\n频率误差：0.45 PPB\r\n内存总空间: 4096.0(MB)，可用空间: 3071.9(MB)，占用: 25.0%\r\n");
    // The effect still receives the clock error of 18.000 and is merely told to hide it, so the
    // value is withheld at display and not lost.
    EXPECT_EQ(m.effects.calls,
              (std::vector<std::string>{"voltages 12.500 11.600 12.700 12.300", "temperature 23.900",
                                        "time errors 18.000 0.450 hidden", "storage 4096.000 3071.875"}));

    // Twelve reports make one cycle; the free memory runs down over sixteen and starts again.
    for (int n = 3; n < 12; ++n) report();
    // Two reports came before and the loop sends nine more, so this is the twelfth. The
    // temperature is back at the factory 23.5 degrees.
    EXPECT_EQ(report().temperatureTenths, 235);
    for (int n = 13; n < 16; ++n) report();
    // The loop sends reports 13 to 15, making this the sixteenth, where the free memory is back at
    // its full value instead of 1024 KB below it.
    EXPECT_EQ(report().memoryFreeKb, 3 * 1024 * 1024);
    // Sixteen although a query was answered in between: answers to queries are not counted as
    // reports.
    EXPECT_EQ(responder.statusReportsSent(), 16);
}

TEST(SimResponder, TheDemoReportsStatusAndTheCommandLineSetsThePeriod) {
    EXPECT_EQ(sim::demoOptions().statusPeriod, sim::kDemoStatusPeriod);
    EXPECT_EQ(sim::SimulatorOptions{}.statusPeriod.count(), 0);  // tests get only what they ask for

    // Laid out like the arguments of `main`, program name first, and the count passed to the
    // parser includes that name. The explicit period follows `--demo` and must win over the period
    // the demo brings along.
    const char* args[] = {"instrument-sim", "--demo", "--status-ms", "250"};
    const sim::ParsedOptions parsed = sim::parseSimulatorOptions(4, args);
    // An ASSERT, because the options are dereferenced on the next line. On failure the parser's
    // own message is printed.
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->statusPeriod.count(), 250);
    const char* bad[] = {"instrument-sim", "--status-ms", "-1"};
    // A negative period must make the whole parse fail, leaving no options at all, rather than be
    // taken as 0.
    EXPECT_FALSE(sim::parseSimulatorOptions(3, bad).options.has_value());
}

}  // namespace
}  // namespace simtest
