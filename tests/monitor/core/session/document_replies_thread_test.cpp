// The session document with its real link against the simulated instrument over loopback, in
// both connection modes, and the replies rendered as the session adapter's reply pump renders them (the
// reply ring read on this thread, RenderReply with recording effects, the restart question):
//  - an administrator connection's query-all leaves the parameter cache holding the
//    instrument's values and the message window the texts the monitor must show for them;
//  - a setting followed by its query reports the new value, and the restart question after a
//    time-zone setting sends the restart frame, which the instrument acknowledges;
//  - the instrument's own status reports reach the status panel's setters with moving values.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "monitor/core/link/block_ring.h"
#include "monitor/core/params/restart_flag.h"
#include "monitor/core/replies/reply_renderer.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/session/query_commands.h"
#include "protocol/reply_payloads.h"
#include "support/site_records.h"
#include "tests/monitor/core/replies/reply_test_support.h"
#include "tests/monitor/core/session/document_test_doubles.h"
#include "tests/tools/instrument-sim/sim_expected_replies.h"
#include "tests/tools/instrument-sim/sim_test_support.h"
#include "tools/instrument-sim/instrument_simulator.h"

namespace simtest {
namespace {

using monitor::testing::EventLog;
using monitor::testing::RecordingEffects;
using monitor::testing::ScriptedDocumentUi;

struct Rendered {
    std::uint16_t code = 0;
    std::string text;
};

// A document connected to a simulated instrument, and the reply pump of the view.
class Session {
  public:
    Session(sim::SimMode mode, bool administrator, std::chrono::milliseconds statusPeriod = {}) {
        const std::string user = administrator ? "zovu" : "guest";
        const int monitorPort = freePort();
        sim::SimulatorOptions o;
        o.mode = mode;
        o.port = mode == sim::SimMode::Server ? monitorPort : 0;
        o.user = user;
        o.password = "pw";
        o.retryInterval = 20ms;
        o.statusPeriod = statusPeriod;
        o.verbose = false;
        sim::SimChannel channel;
        channel.number = 1;
        channel.rate = 100;
        o.channels = {channel};
        simulator = std::make_unique<sim::InstrumentSimulator>(o, &simLog);
        EXPECT_TRUE(simulator->Start()) << simulator->error();

        monitor::SiteLinkRecord site = testsupport::withFormats(
            mode == sim::SimMode::Server
                ? testsupport::serverSiteRecord("SIM", monitorPort)
                : testsupport::clientSiteRecord("SIM", "127.0.0.1", simulator->commandPort(), user, "pw"),
            {{1, 100, 2, 20, 5}});
        site.sens_sum = 3;

        monitor::DocumentSettings settings;
        settings.appFolder = folder.path();
        settings.logFolder = folder.path() / "log";
        settings.dataFolder = folder.path() / "data";
        fs::create_directories(settings.logFolder);
        doc = std::make_unique<monitor::CPlenvarDoc>(ui, settings);  // with its real link
        doc->OnNewDocument();
        doc->sites().push_back(std::make_unique<monitor::CQKSitelinkObj>(site));
        // Server mode: the active-send box makes the session an administrator's.
        const bool activeSend = administrator && mode == sim::SimMode::Server;
        ui.onChooseSite = [activeSend](const monitor::ConnectionManagerRequest&) {
            return monitor::ConnectionChoice{2, 0, activeSend};
        };
        doc->OnConnectionManager();
        EXPECT_TRUE(doc->linkRunning());
        EXPECT_EQ(doc->administratorSession(), administrator);
    }

    ~Session() {
        doc.reset();
        simulator->Stop();
    }

    // The session adapter's timers until the watchdog has seen the connection (an administrator session
    // then sends the query-all sequence from inside the timer).
    bool connect() {
        return waitFor(
            [&] {
                doc->OnConnectTimer();
                doc->OnStatusTimer();
                return !doc->watchdogActive();
            },
            15s);
    }

    // The reply pump: every new frame of the reply ring rendered, a text appended to the
    // message window, then the restart question when the flag asks for it.
    void pump() {
        monitor::BlockRing* ring = monitor::ReplyRingOf(monitor::DocumentChannelGroups(*doc));
        ASSERT_NE(ring, nullptr);
        monitor::BlockRingNode node;
        while (ring->read(cursor, node)) {
            const auto view = node.bytes();
            const std::vector<std::uint8_t> frame(view.begin(), view.end());  // out of the node first
            ASSERT_GE(frame.size(), 2u);
            Rendered r;
            r.code = static_cast<std::uint16_t>(frame[0] | frame[1] << 8);
            r.text = monitor::RenderReply(doc->paramCache(), doc->paramFields(), frame, effects);
            rendered.push_back(r);
            if (r.text.empty()) continue;
            window += r.text;
            monitor::DocumentParamFields& f = doc->paramFields();
            const monitor::RestartStep step = monitor::afterRenderedReply(f.restartFlag, false);
            f.restartFlag = step.flag;
            if (step.askRestart) {
                effects.calls.push_back("ask 241");
                if (answerRestartYes) doc->SendRestart();
            }
        }
    }

    bool pumpUntil(const std::function<bool()>& done) {
        return waitFor(
            [&] {
                pump();
                return done();
            },
            15s);
    }

    std::size_t renderedCount(std::uint16_t code) const {
        std::size_t n = 0;
        for (const Rendered& r : rendered) n += r.code == code;
        return n;
    }

    // The joined texts of the replies of `codes`, in arrival order.
    std::string textsOf(std::initializer_list<std::uint16_t> codes) const {
        std::string out;
        for (const Rendered& r : rendered) {
            for (const std::uint16_t c : codes) {
                if (r.code == c) out += r.text;
            }
        }
        return out;
    }

    TempFolder folder;
    std::ostringstream simLog;
    std::unique_ptr<sim::InstrumentSimulator> simulator;
    EventLog log;
    ScriptedDocumentUi ui{log};
    std::unique_ptr<monitor::CPlenvarDoc> doc;
    RecordingEffects effects;
    monitor::BlockRingCursor cursor;
    std::vector<Rendered> rendered;
    std::string window;
    bool answerRestartYes = false;
};

// The replies to the query-all sequence for three sensors, in order.
std::vector<std::uint16_t> queryAllReplies() {
    std::vector<std::uint16_t> codes = {0xC000};
    codes.insert(codes.end(), 3, 0xC001);
    codes.insert(codes.end(), 3, 0xC007);
    codes.push_back(0xC073);
    codes.insert(codes.end(), 24, 0xC003);
    codes.insert(codes.end(), 3, 0xC040);
    for (const std::uint16_t c : {0xC043, 0xC068, 0xC076, 0xC065, 0xC065, 0xC066}) codes.push_back(c);
    codes.insert(codes.end(), 3, 0xC006);
    for (const std::uint16_t c : {0xC060, 0xC072, 0xC07E, 0xC07F, 0xC030, 0xC031, 0xC032, 0xC033, 0xC034,
                                  0xC035, 0xC037, 0xC07C, 0xC075}) {
        codes.push_back(c);
    }
    return codes;
}

// What the message window must hold from the replies to the query-all sequence, in its order
// (the third data service 0xC035 shows nothing).
std::string queryAllText() {
    std::string t = stationText();
    for (int s = 0; s < 3; ++s) t += accelerometerText(s);
    for (int s = 0; s < 3; ++s) t += anglesText(s);
    t += networkAddressText();
    for (int s = 0; s < 3; ++s) t += systemRateText();  // one current rate among each sensor's eight
    for (int s = 0; s < 3; ++s) t += triggersText();    // every sensor has the same two triggers
    t += intensityMethodText();
    t += gpsText() + timeServiceText() + timeSyncText() + timeSyncText() + statusReportText();
    for (int s = 0; s < 3; ++s) t += zeroCorrectionText(s);
    t += statusIntervalText() + storageMaintenanceText() + eventRecordText() + eventCountText();
    t += realtimeServiceText() + fastServiceText() + receiveServersText() + baudRateText() +
         serialSendModeText();
    t += merixServersText() + ntpServersText() + timeZoneText();
    return t;
}

const std::initializer_list<std::uint16_t> kModelledReplies = {
    0xC000, 0xC001, 0xC007, 0xC073, 0xC003, 0xC040, 0xC043, 0xC068, 0xC076, 0xC065, 0xC066, 0xC006, 0xC060,
    0xC072, 0xC07E, 0xC07F, 0xC030, 0xC031, 0xC032, 0xC033, 0xC034, 0xC035, 0xC037, 0xC07C, 0xC075};

class DocumentReplies : public ::testing::TestWithParam<sim::SimMode> {};

TEST_P(DocumentReplies, QueryAllFillsTheCacheAndTheMessageWindowAndSettingsRoundTrip) {
    Session s(GetParam(), true);
    ASSERT_TRUE(s.connect()) << s.simLog.str();
    const std::vector<std::uint16_t> expected = queryAllReplies();
    ASSERT_TRUE(s.pumpUntil([&] { return s.rendered.size() >= expected.size(); })) << s.simLog.str();
    std::vector<std::uint16_t> codes;
    for (const Rendered& r : s.rendered) codes.push_back(r.code);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(s.textsOf(kModelledReplies), queryAllText());
    // No box: the instrument's sensor count is the site's; the clock is shown after the GPS sync.
    EXPECT_EQ(s.effects.calls,
              (std::vector<std::string>{"voltages 12.300 11.800 12.600 12.100", "temperature 23.500",
                                        "time errors 12.000 0.350 shown", "storage 4096.000 3072.000"}));
    EXPECT_TRUE(s.ui.boxes.empty());
    EXPECT_TRUE(s.effects.problems.empty());

    const monitor::DeviceParamCache& c = s.doc->paramCache();
    EXPECT_EQ(c.stationNumber, 12031);
    EXPECT_EQ(c.stationName.text(), "北京白家疃台");
    EXPECT_EQ(c.stationCode.text(), "BJT");
    EXPECT_EQ(c.sensorCount, 3);
    EXPECT_FLOAT_EQ(c.latitude, 39.9042F);
    EXPECT_FLOAT_EQ(c.longitude, 116.4074F);
    EXPECT_FLOAT_EQ(c.elevation, 43.5F);
    EXPECT_EQ(c.networkCode.text(), "BJ");
    EXPECT_EQ(c.softwareVersion.text(), "RZ 仿真仪器 2.1");
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const monitor::SensorParamRecord& sensor = c.sensors[static_cast<std::size_t>(k)];
        EXPECT_EQ(sensor.accelerometerSerialNumber(), "SIM-000" + std::to_string(k + 1));
        EXPECT_EQ(sensor.accelerometerSiteType(), "基岩");
        EXPECT_FLOAT_EQ(sensor.azimuth, 1.5F + static_cast<float>(k));
        EXPECT_EQ(sensor.currentRate, 100);
        EXPECT_EQ(sensor.currentPhase, 2);
        EXPECT_EQ(*sensor.rateEntry(4, 2), (monitor::RateSetting{50, 2, 1}));
        EXPECT_EQ(*sensor.rateEntry(8, 2), (monitor::RateSetting{500, 2, 0}));
        EXPECT_EQ(*sensor.rateEntry(5, 1), (monitor::RateSetting{100, 1, 1}));
    }
    EXPECT_EQ(c.sensors[3].accelerometerSerialNumber(), "");  // three sensors were asked about
    EXPECT_EQ(c.gpsFixTime, 1700000000);
    EXPECT_EQ(c.gpsSyncInterval, 60);
    EXPECT_EQ(c.timeServiceMode, 1);
    EXPECT_FLOAT_EQ(c.externalSupplyVoltage, 12.3F);
    EXPECT_FLOAT_EQ(c.caseTemperature, 23.5F);
    EXPECT_EQ(c.statusInterval, 60);
    EXPECT_EQ(c.storageMaintenance, 0);
    EXPECT_EQ(c.timeZoneName.text(), "北京时间");
    EXPECT_EQ(c.timeZoneOffset, -8);
    EXPECT_EQ(s.doc->paramFields().timeSyncState, 3);
    // The calibration, trigger and service families.
    EXPECT_EQ(c.ipAddress.text(), "192.0.2.50");  // no longer the 0.0.0.0 of the new document
    EXPECT_EQ(c.subnetMask.text(), "255.255.255.0");
    EXPECT_EQ(c.gateway.text(), "192.0.2.1");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.sensors[static_cast<std::size_t>(k)].triggerCount, 2);
    EXPECT_EQ(c.intensityMethod, 1);
    EXPECT_EQ(s.doc->paramFields().eventRecordEnabled, 1);
    EXPECT_EQ(s.doc->paramFields().eventFileCount, 12);
    EXPECT_EQ(c.realtimeService, (monitor::DataServiceSetting{5000, 8000, 30, 4}));
    EXPECT_EQ(c.activeSend[1].address.text(), "192.0.2.11");
    EXPECT_EQ(c.baudRate, 115200);
    EXPECT_EQ(c.merixServers[0].verificationCode.text(), "merix-sim");
    EXPECT_EQ(c.ntpServers[0].text(), "ntp1.example.net");
    EXPECT_EQ(s.window.find("merix-sim"), std::string::npos);

    // A time-zone setting: its echo shows the new zone and is followed by the restart question;
    // Yes sends the restart frame, which the instrument acknowledges. The query then reports
    // the new zone, which the instrument keeps.
    s.rendered.clear();
    s.effects.calls.clear();
    s.answerRestartYes = true;
    monitor::TimeZoneReply tokyo;
    tokyo.zoneName.set("东京时间");
    tokyo.negatedHours = -9;
    ASSERT_EQ(s.doc->SendSetting(0xA075, monitor::replyFrame(tokyo, 0xA075)), 1);
    EXPECT_EQ(s.doc->paramFields().restartFlag, monitor::RestartFlag::AskAfterNextReply);
    ASSERT_TRUE(s.pumpUntil([&] { return s.renderedCount(0xC078) == 1; })) << s.simLog.str();
    EXPECT_EQ(s.textsOf({0xC075}), "\r\n当前系统时区为：（GMT+9）\r\n");
    EXPECT_EQ(s.effects.calls, (std::vector<std::string>{"ask 241", "box 244"}));
    EXPECT_EQ(s.doc->paramFields().restartFlag, monitor::RestartFlag::Nothing);
    s.rendered.clear();
    ASSERT_TRUE(s.doc->OnQueryCommand(monitor::kCmdQueryTimeZone));
    ASSERT_TRUE(s.pumpUntil([&] { return s.renderedCount(0xC075) == 1; })) << s.simLog.str();
    EXPECT_EQ(s.textsOf({0xC075}), "\r\n当前系统时区为：（GMT+9）\r\n");
    EXPECT_EQ(c.timeZoneName.text(), "东京时间");
    EXPECT_EQ(c.timeZoneOffset, -9);
    EXPECT_EQ(s.simulator->instrumentState().timeZone.zoneName.text(), "东京时间");

    // A station setting as the dialog builds it (its sensor count is a fixed 1): the instrument
    // keeps its own count, so neither the echo nor the station query asks about a changed count.
    s.rendered.clear();
    s.effects.calls.clear();
    monitor::StationReply station;
    station.stationNumber = 12032;
    station.name.set("上海佘山台");
    station.abbreviation.set("SSE");
    station.sensorCount = 1;
    station.componentCount = 3;
    station.latitude = sim::degreesToWire(31.0967);
    station.longitude = sim::degreesToWire(121.1867);
    station.elevationCm = 9000;
    station.networkCode.set("SH");
    ASSERT_EQ(s.doc->SendSetting(0xA000, monitor::replyFrame(station, 0xA000)), 1);
    ASSERT_TRUE(s.doc->OnQueryCommand(monitor::kCmdQueryStation));
    ASSERT_TRUE(s.pumpUntil([&] { return s.renderedCount(0xC007) == 3; })) << s.simLog.str();
    EXPECT_EQ(s.renderedCount(0xC000), 2u);
    EXPECT_EQ(c.stationNumber, 12032);
    EXPECT_EQ(c.stationName.text(), "上海佘山台");
    EXPECT_EQ(c.stationCode.text(), "SSE");
    EXPECT_EQ(c.sensorCount, 3);
    EXPECT_FLOAT_EQ(c.latitude, 31.0967F);
    EXPECT_FLOAT_EQ(c.elevation, 90.0F);
    EXPECT_EQ(c.softwareVersion.text(), "RZ 仿真仪器 2.1");
    EXPECT_TRUE(s.effects.calls.empty());
    EXPECT_TRUE(s.ui.boxes.empty());
}

TEST_P(DocumentReplies, TheInstrumentsStatusReportsReachTheStatusPanel) {
    // Not an administrator: nothing is queried, everything comes on the instrument's own.
    Session s(GetParam(), false, 30ms);
    ASSERT_TRUE(s.connect()) << s.simLog.str();
    ASSERT_TRUE(s.pumpUntil([&] { return s.renderedCount(0xC066) >= 3; })) << s.simLog.str();
    for (const std::uint16_t code : s.simulator->receivedCodes()) EXPECT_NE(code & 0xFF00, 0xB000) << code;

    // The first two reports, as the instrument moves them: the clock error is not shown before
    // a GPS sync has been reported.
    ASSERT_GE(s.effects.calls.size(), 8u);
    const std::vector<std::string> firstTwo(s.effects.calls.begin(), s.effects.calls.begin() + 8);
    EXPECT_EQ(firstTwo,
              (std::vector<std::string>{"voltages 12.400 11.700 12.600 12.200", "temperature 23.700",
                                        "time errors 15.000 0.400 hidden", "storage 4096.000 3071.938",
                                        "voltages 12.500 11.600 12.700 12.300", "temperature 23.900",
                                        "time errors 18.000 0.450 hidden", "storage 4096.000 3071.875"}));
    EXPECT_EQ(s.rendered.front().code, 0xC066);
    EXPECT_EQ(s.rendered.front().text,
              "\r\n外部供电电压: 12.40伏\r\n网络供电电压: 11.70伏\r\n\r\n机箱温度：23.7摄氏度\r\n"
              "\r\n频率误差：0.40 PPB\r\n内存总空间: 4096.0(MB)，可用空间: 3071.9(MB)，占用: 25.0%\r\n");
    EXPECT_GE(s.simulator->statusReportsSent(), 3);
    EXPECT_TRUE(s.ui.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(BothModes, DocumentReplies,
                         ::testing::Values(sim::SimMode::Server, sim::SimMode::Client),
                         [](const ::testing::TestParamInfo<sim::SimMode>& info) {
                             return info.param == sim::SimMode::Server ? "ServerMode" : "ClientMode";
                         });

}  // namespace
}  // namespace simtest
