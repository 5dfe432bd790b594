// The setting road without a window, for every parameter dialog's value struct: the values a
// dialog hands over go through the setting commands (refused, or built into frames), out on the
// scripted link, byte for byte, and into the document's copies. Refused values send nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "monitor/core/replies/reply_renderer.h"
#include "monitor/core/replies/reply_test_support.h"
#include "monitor/core/settings/response_cases.h"
#include "monitor/core/settings/sample_rate_rules.h"
#include "monitor/core/settings/setting_frames.h"
#include "monitor/core/settings/setting_road_fixture.h"
#include "monitor/core/settings/setting_value_samples.h"
#include "monitor/core/settings/trigger_cases.h"
#include "monitor/core/settings/trigger_presets.h"
#include "protocol/frame_codes.h"
#include "protocol/reply_payloads.h"
#include "support/frame_check.h"

namespace monitor::setting {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One trip of values down the road.
struct Road {
    // A copy of what was handed over, so the checks can ask refused() and frames() about the same
    // values after the trip.
    Values values;
    // Copied from the link after this trip. The link's own list is cleared at the start of the
    // next send, so two roads in one test never mix their frames.
    std::vector<Bytes> sent;  // what went out on the link
    std::size_t boxes = 0;    // the message boxes shown meanwhile
};

// Joins one dialog run to its outcome. Each test starts with a fresh administrator connection, so
// a cache value or a failing link left by one test cannot reach another.
class SettingRoad : public testing::SettingRoadFixture {
  protected:
    // A fatal assertion inside connectAdministrator() only returns from that helper, before the
    // commands object is created. The macro turns it into a fatal failure of SetUp, so googletest
    // skips the test body instead of running it on a null pointer.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(connectAdministrator()); }

    // `values` handed over by their dialog and sent.
    Road road(const Values& values) {
        // Boxes left by an earlier road of the same test must not count for this one.
        ui.boxes.clear();
        // The braces evaluate from left to right, and the send happens in the second place. The
        // box count is not known until the send has returned, so it starts at 0 and is filled in
        // afterwards.
        Road trip{values, sendThroughDialog(values), 0};
        trip.boxes = ui.boxes.size();
        return trip;
    }
};

// The empty fixtures below add no behaviour. They give each area of settings its own suite name,
// so one area can be run with a test filter.
class CommunicationRoad : public SettingRoad {};
class ForwardingRoad : public SettingRoad {};
class SensorRoad : public SettingRoad {};
class RateAndSignalRoad : public SettingRoad {};
class CalibrationRoad : public SettingRoad {};
class EventRoad : public SettingRoad {};
class StationAndTimeRoad : public SettingRoad {};

// The frames that went out, each checked sound and of the length the code table gives its code.
std::vector<Bytes> checkedFrames(const Road& trip, std::initializer_list<std::uint16_t> codes) {
    // Values that are sent raise no message box. A box here means the command complained even if
    // frames went out.
    EXPECT_EQ(trip.boxes, 0u);
    // Built a second time from the same values, apart from the send, so that a fault text of the
    // builder shows up in the failure output instead of just a missing frame.
    const Frames built = frames(trip.values);
    EXPECT_TRUE(built.fault.empty()) << built.fault;
    EXPECT_EQ(trip.sent.size(), codes.size());
    // Walks the sent frames beside the expected codes, so the order of frames matters as well as
    // their number.
    std::size_t k = 0;
    for (const std::uint16_t code : codes) {
        // The count check above does not stop the function. With fewer frames than codes the loop
        // has to end here, or it would read past the vector.
        if (k >= trip.sent.size()) break;
        const testsupport::FrameCheck check(trip.sent[k++]);
        EXPECT_TRUE(check.sound()) << check.problem();
        EXPECT_EQ(check.code(), code);
        // Compares the payload size with the code table as well, so a frame with a good checksum
        // but the wrong layout length still fails.
        EXPECT_TRUE(settingPayloadFits(code, check.payloadSize())) << code;
    }
    return trip.sent;
}

// The one frame that went out.
Bytes onlyFrame(const Road& trip, std::uint16_t code) {
    // With no frame, or more than one, the result is empty. The failure is already recorded, and a
    // caller that compares whole frames fails too; a caller that indexes into the result has to
    // assert its size first.
    const std::vector<Bytes> sent = checkedFrames(trip, {code});
    return sent.size() == 1 ? sent[0] : Bytes{};
}

Bytes payloadOf(const Road& trip, std::uint16_t code) {
    const Bytes frame = onlyFrame(trip, code);
    // Eight bytes come before the payload (four fixed ones, the code, the length word) and two
    // after it. The 12-byte frame of 0xA072 thus gives 2 payload bytes; anything under 10 bytes
    // has no payload to cut out and gives an empty result.
    return frame.size() < 10 ? Bytes{} : Bytes(frame.begin() + 8, frame.end() - 2);
}

// The dialog's check refuses the values, they build nothing (and no fault), and nothing went out.
void expectRefused(const Road& trip) {
    // Three separate facts are checked: the values are refused, the builder makes neither frame
    // nor fault from them, and the link stayed silent. The missing box shows that the command
    // layer refuses quietly.
    EXPECT_TRUE(refused(trip.values));
    const Frames built = frames(trip.values);
    EXPECT_TRUE(built.empty());
    EXPECT_TRUE(built.fault.empty()) << built.fault;
    EXPECT_TRUE(trip.sent.empty());
    EXPECT_EQ(trip.boxes, 0u);
}

// Every dialog command's values, one struct each and every struct of `Values` among them: none
// refused, their frames go out in order under the codes the command table names, exactly as the
// settings built them.
TEST_F(SettingRoad, EveryDialogsValuesGoOutUnderTheCodesOfItsCommand) {
    // Collects variant positions, not command ids. The service struct belongs to two commands, and
    // its position is counted once.
    std::set<std::size_t> structs;
    for (const SettingDialogCommand& c : kSettingDialogCommands) {
        SCOPED_TRACE(c.commandId);
        const Values values = testsupport::sampleValues(c.commandId);
        structs.insert(values.index());
        // Ties the sample values to the fixture's own table. If the two disagreed, road() would
        // run another command than the one being checked.
        EXPECT_EQ(testing::commandHandingOver(values), c.commandId);
        EXPECT_FALSE(refused(values));
        const Road trip = road(values);
        std::vector<std::uint16_t> codes;
        // A zero in the command table's code list marks an unused place and stands for no frame,
        // so it is left out of the expected codes.
        for (const std::uint16_t code : c.codes)
            if (code != 0) codes.push_back(code);
        // Fatal, because the loop below indexes the sent frames by the number of codes; the next
        // assertion does the same for the built ones.
        ASSERT_EQ(trip.sent.size(), codes.size());
        const Frames built = frames(values);
        ASSERT_EQ(built.frames.size(), codes.size());
        for (std::size_t k = 0; k < codes.size(); ++k) {
            const testsupport::FrameCheck check(trip.sent[k]);
            EXPECT_TRUE(check.sound()) << check.problem();
            EXPECT_EQ(check.code(), codes[k]);
            EXPECT_EQ(built.frames[k].code, codes[k]);
            // Equal bytes show that nothing between the builder and the link changes, pads or
            // wraps the frame.
            EXPECT_EQ(trip.sent[k], built.frames[k].bytes);
        }
        EXPECT_EQ(trip.boxes, 0u);
    }
    // Fails when a struct is added to the variant without a dialog command that produces it.
    EXPECT_EQ(structs.size(), std::variant_size_v<Values>);
}

// ---- Communication ----

TEST_F(CommunicationRoad, DataManageSendsThePolicy) {
    struct Row {
        DataManage values;
        Bytes payload;
    };
    // One u16 carries the whole policy: 0xFFFF for no maintenance, 0 for maintenance by space, and
    // otherwise the number of days, so 30 goes out as 1E 00.
    const Row rows[] = {
        {{kMaintenanceNone, 0}, {0xFF, 0xFF}},
        {{kMaintenanceBySpace, 0}, {0x00, 0x00}},
        {{kMaintenanceByTime, 30}, {0x1E, 0x00}},
        // Days do not matter without maintenance by time.
        {{kMaintenanceNone, 40000}, {0xFF, 0xFF}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.values.mode);
        EXPECT_EQ(payloadOf(road(r.values), 0xA072), r.payload);
    }
    // The length word counts the payload and the two closing bytes: 2 + 2 = 4, in a frame of 12
    // bytes. The same sum holds for the other literal frames in these tests.
    EXPECT_EQ(onlyFrame(road(DataManage{kMaintenanceByTime, 30}), 0xA072),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x72, 0xA0, 0x04, 0x00, 0x1E, 0x00, 0x74, 0x57}));
    EXPECT_EQ(onlyFrame(road(DataManage{kMaintenanceNone, 0}), 0xA072),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x72, 0xA0, 0x04, 0x00, 0xFF, 0xFF, 0x79, 0x93}));
}

TEST_F(CommunicationRoad, SerialSendModeSendsTheFourStates) {
    // Each state takes a 16-bit little-endian word, so four states make 8 payload bytes and a
    // length word of 10.
    EXPECT_EQ(payloadOf(road(SerialSendMode{1, 0, 1, 0}), 0xA034),
              (Bytes{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(onlyFrame(road(SerialSendMode{1, 0, 1, 0}), 0xA034),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x34, 0xA0, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                     0x00, 0x41, 0x45}));
    EXPECT_EQ(payloadOf(road(SerialSendMode{1, 0, 1, 1}), 0xA034),
              (Bytes{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}));
    // What the instrument reported comes back as it was.
    const SerialSendModeReply serial{1, 0, 1, 1};
    // replyFrame lays out a reply struct under the given code. Comparing with it shows that the
    // setting and the instrument's reply share one layout, which later tests rely on in the same
    // way.
    EXPECT_EQ(onlyFrame(road(SerialSendMode{1, 0, 1, 1}), 0xA034), replyFrame(serial, 0xA034));
}

TEST_F(CommunicationRoad, StatusIntervalSendsTheSeconds) {
    // Written out word by word, so this expectation does not depend on the reply layout used
    // further down.
    InstrumentFrame expected(0xA060);
    expected.payload().u16(120);
    EXPECT_EQ(onlyFrame(road(StatusInterval{120}), 0xA060), expected.bytes());
    EXPECT_EQ(payloadOf(road(StatusInterval{120}), 0xA060), (Bytes{0x78, 0x00}));
    StatusIntervalReply interval;
    interval.seconds = 600;
    EXPECT_EQ(onlyFrame(road(StatusInterval{600}), 0xA060), replyFrame(interval, 0xA060));
    // The document's interval is the one that went out; a failed send leaves it.
    EXPECT_EQ(doc->paramCache().statusInterval, 600);
    // From here on the link refuses to send. The frames of the next road are of no interest; what
    // counts is that the cache still holds 600 and not 120, so the copy may be updated only after
    // a successful send.
    link->failAll = true;
    road(StatusInterval{120});
    EXPECT_EQ(doc->paramCache().statusInterval, 600);
}

TEST_F(CommunicationRoad, BaudRateSendsTheListedRateAndRefusesNone) {
    // The dialog hands over a list position and the frame carries the rate itself as a 32-bit
    // number: position 0 gives 0x2580 = 9600, position 1 gives 0x4B00 = 19200 and position 4 gives
    // 0x1C200 = 115200.
    EXPECT_EQ(payloadOf(road(BaudRate{0}), 0xA033), (Bytes{0x80, 0x25, 0x00, 0x00}));
    EXPECT_EQ(onlyFrame(road(BaudRate{1}), 0xA033),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x33, 0xA0, 0x06, 0x00, 0x00, 0x4B, 0x00, 0x00, 0x39, 0x0F}));
    EXPECT_EQ(payloadOf(road(BaudRate{4}), 0xA033), (Bytes{0x00, 0xC2, 0x01, 0x00}));
    const BaudRateReply baud{57600};
    EXPECT_EQ(onlyFrame(road(BaudRate{baudRateIndex(57600)}), 0xA033), replyFrame(baud, 0xA033));
    // No rate chosen (or a position outside the list): nothing, and no fault.
    for (const int index : {-1, static_cast<int>(kBaudRates.size())}) {
        SCOPED_TRACE(index);
        // Position -1 lies just before the list and size() just after it, so both ends of the
        // bounds check are covered.
        expectRefused(road(BaudRate{index}));
    }
}

TEST_F(CommunicationRoad, NetworkAddressSendsTheDottedTexts) {
    // The numbers of each address become dotted text in a 44-byte field. Three fields make 132
    // payload bytes, and the two closing bytes bring the length word to 134.
    const Bytes frame =
        onlyFrame(road(NetworkAddress{{10, 0, 0, 7}, {255, 255, 255, 0}, {10, 0, 0, 1}}), 0xA073);
    const testsupport::FrameCheck check(frame);
    EXPECT_EQ(check.length(), 134);
    EXPECT_EQ(check.text(0, 44), "10.0.0.7");
    EXPECT_EQ(check.text(44, 44), "255.255.255.0");
    EXPECT_EQ(check.text(88, 44), "10.0.0.1");
    // The ranges give the start and length of the three texts (8, 13 and 8 characters). All other
    // payload bytes must be zero, so no stale buffer content can travel behind a shorter address.
    EXPECT_TRUE(check.zeroOutside({{0, 8}, {44, 13}, {88, 8}}));

    const Bytes second =
        onlyFrame(road(NetworkAddress{{192, 168, 1, 10}, {255, 255, 255, 0}, {192, 168, 1, 1}}), 0xA073);
    ASSERT_EQ(second.size(), 142u);
    // 8 + 132 = 140, so these are the two closing bytes. Fixing them as literals checks the
    // checksum without using the code that computes it.
    EXPECT_EQ(second[140], 0xD8);
    EXPECT_EQ(second[141], 0xCB);
    NetworkAddressReply address;
    address.ipAddress.set("192.168.1.10");
    address.subnetMask.set("255.255.255.0");
    address.gateway.set("192.168.1.1");
    EXPECT_EQ(second, replyFrame(address, 0xA073));
}

// ---- Forwarding and services ----

TEST_F(ForwardingRoad, ServerRecordsGoOutInTheirSlots) {
    // Only the third slot is filled. The unused slots still go out, which keeps each record at its
    // fixed offset.
    ActiveSend active;
    active.servers[2].serverIndex = 2;
    active.servers[2].address.set("10.1.2.3");
    active.servers[2].port = 5001;
    ActiveSendReply reply;
    reply.servers = active.servers;
    EXPECT_EQ(onlyFrame(road(active), 0xA032), replyFrame(reply, 0xA032));
    // 336 payload bytes, four records of 84, plus the 10 bytes around them.
    EXPECT_EQ(onlyFrame(road(active), 0xA032).size(), 346u);
    // This slot gets a channel list but no address. It is sent all the same: a half-filled record
    // is not refused.
    active.servers[1].channelList.set("0,1,2,3");
    const testsupport::FrameCheck check(onlyFrame(road(active), 0xA032));
    EXPECT_EQ(check.length(), 338);
    // Slot 1 starts at payload offset 84 and its channel list 56 bytes into the record, at 140.
    // The address of slot 2 sits at 2 * 84 + 8 = 176.
    EXPECT_EQ(check.text(84 + 56, 16), "0,1,2,3");
    EXPECT_EQ(check.text(2 * 84 + 8, 44), "10.1.2.3");

    MerixSend merix;
    for (std::uint16_t k = 0; k < 4; ++k) {
        merix.servers[k].serverIndex = k;
        // The 32 characters take up the whole field, bytes 8 to 39 of the record, and leave no
        // room for a terminator. A reader must stop at the field width, or it would run on into
        // the address at byte 40.
        merix.servers[k].verificationCode.set("abcdefghijklmnopqrstuvwxyz012345", false);
        merix.servers[k].address.set("10.1.1.1");
    }
    merix.servers[0].channelCodeZ.set("BHZ");
    const Bytes frame = onlyFrame(road(merix), 0xA037);
    // Four records of 132 bytes are 528, two zero bytes follow, and 10 bytes surround the payload:
    // 540.
    ASSERT_EQ(frame.size(), 540u);
    MerixServersReply merixReply;
    merixReply.servers = merix.servers;
    // The reply layout ends after the records while the setting has two more bytes, so replyFrame
    // alone would come out too short. The payload is therefore written first, extended by zeros(2)
    // and then framed.
    bytes::LeWriter payload;
    writeReply(merixReply, payload);
    payload.zeros(2);
    EXPECT_EQ(frame, InstrumentFrame::build(0xA037, payload.data()));
    // Each record's server index is its place; the full-width code ends where the address begins;
    // the two bytes after the records are zero.
    const testsupport::FrameCheck merixCheck(frame);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(frame[8 + 132 * k], k);
        EXPECT_EQ(merixCheck.text(132 * k + 8, 32), "abcdefghijklmnopqrstuvwxyz012345");
        EXPECT_EQ(merixCheck.text(132 * k + 40, 44), "10.1.1.1");
        // This field stays empty in slot 0 too, although its channelCodeZ holds "BHZ"; the
        // whole-frame comparison above is what covers where that text goes.
        EXPECT_EQ(merixCheck.text(132 * k + 124, 4), "");
    }
    EXPECT_EQ(frame[8 + 528], 0);
    EXPECT_EQ(frame[8 + 529], 0);
}

TEST_F(ForwardingRoad, TheServiceKindChoosesTheCodeAndAnyOtherIsRefused) {
    const struct {
        int kind;
        std::uint16_t code;
    } kinds[] = {{1, 0xA030}, {2, 0xA031}, {3, 0xA035}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        // The fixture runs kind 2 through its own command and kind 3 through the command of kind
        // 1. The code therefore follows the kind in the values, not the command that was chosen.
        const NetDataService values{k.kind, 5000, 8000, 30, 4};
        EXPECT_EQ(onlyFrame(road(values), k.code), replyFrame(serviceSetting(5000, 8000, 30, 4), k.code));
    }
    const Bytes realtime = onlyFrame(road(NetDataService{1, 5001, 8001, 3600, 10}), 0xA030);
    EXPECT_EQ(realtime, replyFrame(DataServiceReply{5001, 8001, 3600, 10}, 0xA030));
    EXPECT_EQ(realtime.size(), 22u);
    for (const int kind : {0, 4, -1}) {
        SCOPED_TRACE(kind);
        // These kinds reach the dialog through the command of kind 1 and are turned down
        // afterwards, so an unknown kind does not fall back to the code 0xA030.
        expectRefused(road(NetDataService{kind, 5000, 8000, 30, 4}));
    }
}

TEST_F(ForwardingRoad, TimeServersAndAlarmNumbersAreTextFields) {
    // The empty name in the middle is allowed and keeps its place; the third name does not move
    // up.
    const TimeServer servers{{"ntp.example", "", "10.0.0.9"}};
    EXPECT_EQ(onlyFrame(road(servers), 0xA07C), replyFrame(timeServerSetting(servers.names), 0xA07C));
    const Bytes ntp = onlyFrame(road(TimeServer{{"ntp.example.org", "", "12345678901234567890"}}), 0xA07C);
    ASSERT_EQ(ntp.size(), 70u);
    // The payload is 60 bytes long, so the closing two bytes are at 68 and 69. The 20-character
    // last name is included in what they cover.
    EXPECT_EQ(ntp[68], 0x8D);
    EXPECT_EQ(ntp[69], 0xCC);

    const SmsAlarm alarm{1, {"13800000000", "13900000000"}};
    EXPECT_EQ(onlyFrame(road(alarm), 0xA07D), replyFrame(alarmNumberSetting(1, alarm.numbers), 0xA07D));
    const Bytes status = onlyFrame(road(SmsAlarm{0, {"13800000000", "10086"}}), 0xA07D);
    ASSERT_EQ(status.size(), 254u);
    EXPECT_EQ(status[252], 0x10);
    EXPECT_EQ(status[253], 0x83);
    // The earthquake list: kind word 2, the count, each number in its 12-byte field.
    std::vector<std::string> numbers = {"10086"};
    // Adds 18 numbers, "2" to "19". With the one before and the one after, the list holds 20,
    // which is the count expected in the frame.
    for (int row = 2; row < 20; ++row) numbers.push_back(std::to_string(row));
    numbers.push_back("123456789012");
    const Bytes quake = onlyFrame(road(SmsAlarm{1, numbers}), 0xA07D);
    const testsupport::FrameCheck check(quake);
    // The struct's kind 1 travels as the word 2. Byte 8 is the first payload byte and byte 10 the
    // low byte of the count word behind it.
    EXPECT_EQ(quake[8], 2);
    EXPECT_EQ(quake[10], 20);
    EXPECT_EQ(check.text(4, 12), "10086");
    // The twentieth number starts at 4 + 19 * 12 = 232 and its 12 digits run to byte 243, the last
    // of the 244-byte payload. A full field therefore has no terminator.
    EXPECT_EQ(check.text(4 + 19 * 12, 12), "123456789012");
}

// ---- Accelerometer, range, zero offset, intensity method, response ----

TEST_F(SensorRoad, AccelerometerSendsTheRecordThenWithTheSwitchTheAngles) {
    // The angles are filled in but their switch is still off, so the first road must send the
    // record alone.
    Accelerometer values;
    values.values.serialNumber = "B-77";
    values.values.depthMetres = 30;
    values.values.siteType = "土层";
    values.values.orientation = 3;
    values.values.azimuth = 90.5F;
    values.values.verticalAngle = 1.25F;
    const Bytes record = onlyFrame(road(values), 0xA001);
    EXPECT_EQ(record.size(), 222u);
    EXPECT_EQ(record, replyFrame(accelerometerSetting(values.cached, values.values, 0), 0xA001));

    values.angles = true;
    // The record goes first and the angles second; checkedFrames compares the codes in that order.
    const std::vector<Bytes> both = checkedFrames(road(values), {0xA001, 0xA007});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], record);
    EXPECT_EQ(both[1], replyFrame(AccelerometerAnglesReply{0, 90.5F, 1.25F}, 0xA007));
    EXPECT_EQ(both[1].size(), 22u);
    const testsupport::FrameCheck angles(both[1]);
    EXPECT_EQ(angles.f32(4), 90.5F);
    EXPECT_EQ(angles.f32(8), 1.25F);

    // Without a serial number the record cannot be set: neither frame.
    values.values.serialNumber.clear();
    expectRefused(road(values));
}

// The record as the instrument reported it goes back with its untouched texts; a full 16-byte
// serial number runs straight into the letter field, which the setting writes "A".
TEST_F(SensorRoad, AccelerometerRecordGoesBackAsReported) {
    DeviceParamCache cache;
    // Put the cache into its new-document state before the reply is rendered into it, so the
    // sensor entry read below comes from the reply alone.
    cache.resetForNewDocument();
    DocumentParamFields fields;
    AccelerometerReply reported;
    reported.model.set("ACC-3");
    reported.text1.set("说明");
    // Exactly 16 characters, copied without a terminator so that the field is full to its last
    // byte.
    std::memcpy(reported.serialNumber.bytes.data(), "SN-0123456789ABC", 16);
    reported.letter.setGbk("Z");
    reported.text2.set("t2");
    reported.text3.set("t3");
    reported.depthMetres = 12;
    reported.siteType.set("基岩");
    reported.orientation = 7.0F;
    reported.responseFile.set("x.cfg");
    reported.componentCount = 50;  // whatever the instrument held, the setting sends 3 and 1, 2, 3
    reported.channels = {7, 8, 9};
    reported.componentTexts[0].set("UD");
    testing::RecordingEffects effects;
    // Takes the route a real reply takes: the reply's bytes are rendered into the cache, and the
    // setting then starts from the cached sensor instead of from the struct above.
    RenderReply(cache, fields, testing::replyBytes(reported), effects);

    Accelerometer values;
    values.cached = cache.sensors[0];
    values.values = accelerometerValuesFrom(cache.sensors[0], false);
    values.values.orientation = 0;
    const Bytes frame = onlyFrame(road(values), 0xA001);
    // Starts from the reported record and changes only what the setting is allowed to change. Any
    // other difference in the frame means that a reported text or number was lost on the way.
    AccelerometerReply expected = reported;
    expected.letter.setGbk("A");
    expected.orientation = 0.0F;
    // The reported "x.cfg" does not go back; the setting names the response file of sensor 0
    // itself.
    expected.responseFile.set("sens_0.cfg");
    expected.componentCount = 3;
    expected.channels = {1, 2, 3};
    EXPECT_EQ(frame, replyFrame(expected, 0xA001));
    EXPECT_EQ(frame.size(), 222u);
    // The serial number begins at payload offset 52. Its 16 bytes are followed directly by the
    // letter "A" and three zero bytes, 20 in all.
    EXPECT_EQ(std::memcmp(frame.data() + 8 + 52, "SN-0123456789ABCA\0\0\0", 20), 0);
}

TEST_F(SensorRoad, InputRangeSendsACodeTheU16FieldHoldsAndRefusesAnyOther) {
    EXPECT_EQ(onlyFrame(road(InputRange{0, 3}), 0xA005),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x05, 0xA0, 0x06, 0x00, 0x00, 0x00, 0x03, 0x00, 0x1B, 0x60}));
    EXPECT_EQ(onlyFrame(road(InputRange{0, 0xFFFF}), 0xA005),
              replyFrame(InputRangeSetting{0, 0xFFFF}, 0xA005));
    for (const std::int32_t code : {-1, 0x10000}) {
        SCOPED_TRACE(code);
        // The nearest values outside the u16 range. Cut down to 16 bits, -1 would become 65535 and
        // 65536 would become 0, both of which look like ordinary codes to the instrument, so they
        // have to be refused before the frame is built.
        expectRefused(road(InputRange{0, code}));
    }
}

TEST_F(SensorRoad, ZeroOffsetSendsTheSensorAndTheThreeCorrections) {
    // Four 32-bit words: the sensor, then the corrections. -50 goes out in two's complement as CE
    // FF FF FF. Sixteen payload bytes give the length word 0x12 = 18.
    EXPECT_EQ(onlyFrame(road(ZeroOffset{0, {100, -50, 7}}), 0xA006),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x06, 0xA0, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64,
                     0x00, 0x00, 0x00, 0xCE, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x01, 0x24}));
    // -2147483647 - 1 is the smallest 32-bit number, written this way because 2147483648 itself
    // does not fit an int. It must pass without being clipped.
    EXPECT_EQ(onlyFrame(road(ZeroOffset{0, {-123, -50, -2147483647 - 1}}), 0xA006),
              replyFrame(ZeroCorrectionReply{0, {-123, -50, -2147483647 - 1}}, 0xA006));
}

TEST_F(SensorRoad, IntensityMethodSendsMethodAndPeakKindAsTheyAre) {
    // The method is at payload offset 0 and the peak kind at 32, with 28 zero bytes between them:
    // 4 + 28 + 4 = 36, and a length word of 38.
    Bytes expected = {0xBF, 0x13, 0x97, 0x74, 0x43, 0xA0, 0x26, 0x00, 0x01, 0x00, 0x00, 0x00};
    expected.insert(expected.end(), 28, 0x00);
    expected.insert(expected.end(), {0x02, 0x00, 0x00, 0x00, 0x3F, 0x6C});
    EXPECT_EQ(onlyFrame(road(IntensityMethod{1, 2}), 0xA043), expected);
    EXPECT_EQ(onlyFrame(road(IntensityMethod{0, 1}), 0xA043),
              replyFrame(IntensityMethodReply{0, {}, 1}, 0xA043));
    // Neither 5 nor -1 is refused or adjusted. The range of these two values is not checked on
    // this road.
    EXPECT_EQ(onlyFrame(road(IntensityMethod{5, -1}), 0xA043),
              replyFrame(IntensityMethodReply{5, {}, -1}, 0xA043));
}

TEST_F(SensorRoad, ResponseSendsTheResponseLayout) {
    Response values;
    values.response.sensitivity = {1.5F, 2.5F, 3.5F};
    values.response.poleCount = 2;
    values.response.poles[0] = {-0.037F, 0.037F};
    // Only two poles are counted and only the first is filled, so the comparison also covers a
    // counted pole that was left at its default.
    EXPECT_EQ(onlyFrame(road(values), 0xA002), replyFrame(responseSetting(values.response), 0xA002));
}

// The sensor response dialog's cases (sensor_response_dlg_test.cpp): the values it hands over go
// out byte for byte as the instrument's reply, laid out under 0xA002.
TEST_F(SensorRoad, TheResponseDialogsValuesGoOutByteForByte) {
    using testsupport::responses::cached;
    // The common starting point of the cases below. Each edits its own copy of the cached form and
    // makes the same edit in a copy of the reply.
    const ResponseReply reply = testsupport::responses::reported();

    // Unchanged: the reported reply goes back as it came.
    const Bytes unchanged = onlyFrame(road(Response{cached(reply)}), 0xA002);
    ASSERT_EQ(unchanged.size(), 458u);
    EXPECT_EQ(unchanged, replyFrame(reply, 0xA002));

    // A count above the filled rows sends the empty rows as 0; edited cells and values as typed.
    SensorResponse edited = cached(reply);
    edited.poleCount = 5;
    edited.poles[1][1] = 0.0F;
    // Index 4 is the fifth row, the last one inside the new count of 5.
    edited.poles[4] = {-25.0F, 0.0F};
    edited.sensitivity[0] = 2000.0F;
    ResponseReply editedReply = reply;
    editedReply.poleCount = 5;
    editedReply.poles[1][1] = 0.0F;
    editedReply.poles[4] = {-25.0F, 0.0F};
    editedReply.sensitivity[0] = 2000.0F;
    EXPECT_EQ(onlyFrame(road(Response{edited}), 0xA002), replyFrame(editedReply, 0xA002));

    // A reported count of 300 goes back as 25, nothing read past the reply.
    ResponseReply hostile = reply;
    hostile.poleCount = 300;
    // Fills every pole row with non-zero numbers, so a row that was dropped, or data taken from
    // beyond the array, would show in the frame.
    hostile.poles.fill({1.0F, 2.0F});
    const SensorResponse bounded = cached(hostile);
    // The limit is applied while caching, so the expected frame differs from the reported reply in
    // the count alone; the pole rows are kept.
    hostile.poleCount = 25;
    EXPECT_EQ(onlyFrame(road(Response{bounded}), 0xA002), replyFrame(hostile, 0xA002));

    // A damping and a pole typed (in the dialog under a comma-decimal locale).
    SensorResponse typed = cached(reply);
    typed.damping[0] = 0.5F;
    typed.poles[0][0] = -0.015F;
    ResponseReply typedReply = reply;
    typedReply.damping[0] = 0.5F;
    typedReply.poles[0][0] = -0.015F;
    EXPECT_EQ(onlyFrame(road(Response{typed}), 0xA002), replyFrame(typedReply, 0xA002));

    // A template's response.
    const SensorResponse file = testsupport::responses::templateResponse();
    // There is no reported reply to compare with here, so the expected frame is built with
    // responseSetting.
    EXPECT_EQ(onlyFrame(road(Response{file}), 0xA002), replyFrame(responseSetting(file), 0xA002));
}

// ---- Control signals and rates ----

TEST_F(RateAndSignalRoad, ControlSignalsOfACustomModelByteForByte) {
    ControlSignal values;
    values.sensor = 0;
    values.model = kCustomSignalModel;
    values.groups[static_cast<std::size_t>(SignalAction::Unlock)] = {5, 3, parseWaveform("1010000000")};
    values.groups[static_cast<std::size_t>(SignalAction::Lock)] = {0, 1, parseWaveform("1111111111")};
    values.groups[static_cast<std::size_t>(SignalAction::Zero)] = {72, 2, parseWaveform("1")};
    values.groups[static_cast<std::size_t>(SignalAction::Calibrate)] = {1, 8, parseWaveform("0101010101")};
    values.groups[static_cast<std::size_t>(SignalAction::StopCalibrating)] = {0, 0, parseWaveform("0")};
    // After sensor and model word come five 32-bit words. In each, the group's first number starts
    // at bit 1, the waveform at bit 14 and the second number at bit 24, with the action's mark in
    // the top bits. Unlock {5, 3, 1010000000}: 5 << 1 = 0xA, 0x280 << 14 = 0xA00000 and 3 << 24 =
    // 0x3000000 add up to 0x03A0000A, sent as 0A 00 A0 03.
    EXPECT_EQ(onlyFrame(road(values), 0xA054),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x54, 0xA0, 0x1A, 0x00, 0x00, 0x00, 0x01, 0x00,
                     0x0A, 0x00, 0xA0, 0x03, 0x00, 0xC0, 0xFF, 0x41, 0x90, 0x40, 0x00, 0x82,
                     0x02, 0x40, 0x55, 0xC8, 0x00, 0x00, 0x00, 0xE0, 0xC2, 0x6B}));
}

TEST_F(RateAndSignalRoad, ControlSignalsPackTheFiveWordsAndNeedASensor) {
    ControlSignal values;
    values.sensor = 1;
    values.model = 0;
    // Sets one group and leaves the other four at their defaults.
    values.groups[static_cast<std::size_t>(SignalAction::Lock)] = {3, 2, 0x2AA};
    const Bytes frame = onlyFrame(road(values), 0xA054);
    const testsupport::FrameCheck check(frame);
    EXPECT_EQ(check.i16(0), 1);
    EXPECT_EQ(check.i16(2), static_cast<std::int16_t>(controlKindOfModel(0)));
    // The words follow the order of the actions: Unlock at offset 4, Lock at 8. The untouched
    // Unlock group is still packed and sent, so the payload keeps its fixed length.
    EXPECT_EQ(check.u32(8), packControlWord(SignalAction::Lock, {3, 2, 0x2AA}));
    EXPECT_EQ(check.u32(4), packControlWord(SignalAction::Unlock, {}));
    // No sensor chosen. The groups are unchanged and were accepted a moment ago, so the refusal
    // comes from the sensor alone.
    values.sensor = -1;
    expectRefused(road(values));
}

TEST_F(RateAndSignalRoad, RatesGoOutWithTheCodeOfTheirListPosition) {
    // Takes plain ints and casts them here, because the reply holds 8-bit fields and a braced
    // initializer does not accept a narrowing int variable.
    const auto rateFrame = [](int phase, int code, int enabled, int system) {
        return replyFrame(RateReply{0, static_cast<std::int8_t>(phase), static_cast<std::int8_t>(code),
                                    static_cast<std::int8_t>(enabled), static_cast<std::int8_t>(system)},
                          0xA003);
    };
    // The selection is a list position, not the code: position 1 goes out as code 5. The rows
    // below give 4 for position 0 and 7 for position 2, so the codes have a gap and cannot be had
    // by adding a constant.
    EXPECT_EQ(onlyFrame(road(SystemSampleRate{1, kMinimumPhase}), 0xA003),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x03, 0xA0, 0x08, 0x00, 0x00, 0x00, 0x02, 0x05, 0x01, 0x01, 0x47,
                     0x72}));
    const struct {
        SystemSampleRate values;
        Bytes frame;
    } system[] = {
        {{0, 1}, rateFrame(1, 4, 1, 1)},
        {{2, 2}, rateFrame(2, 7, 1, 1)},
        {{2, 1}, rateFrame(1, 7, 1, 1)},
        {{0, 2}, rateFrame(2, 4, 1, 1)},
    };
    for (const auto& c : system) {
        SCOPED_TRACE(c.values.rateSelection);
        EXPECT_EQ(onlyFrame(road(c.values), 0xA003), c.frame);
    }
    // The last byte tells the two dialogs apart: 1 for the system rate, 0 for the rate control,
    // both under 0xA003. The enabled byte is fixed at 1 for the system rate and comes from the
    // dialog for the rate control.
    EXPECT_EQ(onlyFrame(road(SampleRateControl{2, 0, kLinearPhase}), 0xA003), rateFrame(1, 7, 0, 0));
    EXPECT_EQ(onlyFrame(road(SampleRateControl{3, 1, kMinimumPhase}), 0xA003), rateFrame(2, 8, 1, 0));
}

TEST_F(RateAndSignalRoad, RatesNeedAChosenRate) {
    EXPECT_EQ(onlyFrame(road(SystemSampleRate{2, kMinimumPhase}), 0xA003),
              replyFrame(rateSetting(kMinimumPhase, systemRateCode(2), 1, true), 0xA003));
    // Position -1 means that no rate is selected. It has no code, so it must be refused rather
    // than looked up in the list.
    expectRefused(road(SystemSampleRate{-1, kLinearPhase}));
    EXPECT_EQ(onlyFrame(road(SampleRateControl{1, 1, kLinearPhase}), 0xA003),
              replyFrame(rateSetting(kLinearPhase, controlRateCode(1), 1, false), 0xA003));
    EXPECT_EQ(onlyFrame(road(SampleRateControl{1, 0, kLinearPhase}), 0xA003),
              replyFrame(rateSetting(kLinearPhase, controlRateCode(1), 0, false), 0xA003));
    expectRefused(road(SampleRateControl{-1, 1, kLinearPhase}));
}

// ---- Calibration ----

// The reference frames carry the next start 1700000000 (00 F1 53 65 at payload offset 4).
TEST_F(CalibrationRoad, ScheduleFramesByteForByte) {
    // Leaves the sensor at its default and fixes the first start, so the frames below differ only
    // in the fields that a test line names.
    const auto head = [](std::int16_t timedStart, std::int16_t mode, std::array<std::int16_t, 4> when) {
        CalibrationScheduleHead h;
        h.timedStart = timedStart;
        h.firstStart = 1700000000;
        h.mode = mode;
        h.when = when;
        return h;
    };
    // The head takes 18 payload bytes. The three pulse values follow as 16-bit words, with -100 as
    // 9C FF: 18 + 6 = 24, and a length word of 26.
    EXPECT_EQ(onlyFrame(road(PulseCalibration{head(1, 1, {3, 8, 30, 0}), 0, -100, 7}), 0xA020),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x20, 0xA0, 0x1A, 0x00, 0x00, 0x00, 0x01, 0x00,
                     0x00, 0xF1, 0x53, 0x65, 0x01, 0x00, 0x03, 0x00, 0x08, 0x00, 0x1E, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x9C, 0xFF, 0x07, 0x00, 0xC3, 0xA7}));
    // This calibration has no values of its own, so its payload is the 18-byte head and nothing
    // more.
    EXPECT_EQ(onlyFrame(road(StrongCalibration{head(0, 3, {12, 31, 23, 59})}), 0xA023),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x23, 0xA0, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF1,
                     0x53, 0x65, 0x03, 0x00, 0x0C, 0x00, 0x1F, 0x00, 0x17, 0x00, 0x3B, 0x00, 0x9C, 0x14}));
    // Five words follow the head. The fourth value, 2, goes out as 4, while 1, 1000, 50 and 3
    // travel unchanged.
    EXPECT_EQ(
        onlyFrame(road(PseudoRandomCalibration{head(1, 0, {8, 30, 0, 0}), {1, 1000, 50, 2, 3}}), 0xA022),
        (Bytes{0xBF, 0x13, 0x97, 0x74, 0x22, 0xA0, 0x1E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
               0xF1, 0x53, 0x65, 0x00, 0x00, 0x08, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x01, 0x00, 0xE8, 0x03, 0x32, 0x00, 0x04, 0x00, 0x03, 0x00, 0x49, 0x45}));
    // The length depends on the number of points: 18 bytes of head, 6 that include the count of 2,
    // and 6 for each point make 36, or 46 with the bytes around the payload.
    const Bytes sine =
        onlyFrame(road(SineCalibration{head(1, 0, {8, 30, 0, 0}), 0, {{10, 15, 100}, {20, 22, 50}}}), 0xA021);
    EXPECT_EQ(sine.size(), 46u);
    EXPECT_EQ(sine, (Bytes{0xBF, 0x13, 0x97, 0x74, 0x21, 0xA0, 0x26, 0x00, 0x00, 0x00, 0x01, 0x00,
                           0x00, 0xF1, 0x53, 0x65, 0x00, 0x00, 0x08, 0x00, 0x1E, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x0F, 0x00,
                           0x64, 0x00, 0x14, 0x00, 0x16, 0x00, 0x32, 0x00, 0x64, 0x13}));
}

TEST_F(CalibrationRoad, EachCalibrationCarriesItsScheduleHead) {
    // One head shared by all four calibrations, so a layout that moved or dropped a head field for
    // one of them would fail its own comparison.
    CalibrationScheduleHead head;
    head.timedStart = 1;
    head.firstStart = 1709593200;
    head.mode = 4;
    head.when = {6, 0, 0, 0};
    StrongCalibrationReply strong;
    strong.head = head;
    EXPECT_EQ(onlyFrame(road(StrongCalibration{head}), 0xA023), replyFrame(strong, 0xA023));
    EXPECT_EQ(onlyFrame(road(PulseCalibration{head, 1, -20, 15}), 0xA020),
              replyFrame(pulseCalibrationSetting(head, 1, -20, 15), 0xA020));
    PseudoRandomValues code;
    code.signalIndex = 1;
    code.amplitude = 100;
    code.repeatCount = 3;
    EXPECT_EQ(onlyFrame(road(PseudoRandomCalibration{head, code}), 0xA022),
              replyFrame(pseudoRandomSetting(head, code), 0xA022));
    const std::vector<SinePoint> points = {{10, 15, 3}, {20, 100, 4}};
    EXPECT_EQ(onlyFrame(road(SineCalibration{head, 0, points}), 0xA021),
              replyFrame(sineCalibrationSetting(head, 0, points), 0xA021));
    EXPECT_EQ(onlyFrame(road(CalibrationWait{90}), 0xA029), replyFrame(calibrationWaitSetting(90), 0xA029));
    // The wait is a single u16 without a schedule head: 60 goes out as 3C 00.
    EXPECT_EQ(onlyFrame(road(CalibrationWait{60}), 0xA029),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x29, 0xA0, 0x04, 0x00, 0x3C, 0x00, 0x28, 0x53}));
}

// ---- Triggers and events ----

TEST_F(EventRoad, ATriggerActionTheValuesCannotCarryIsRefused) {
    TriggerAction add;
    add.action = TriggerActionSetting::kAdd;
    add.values.method = 0;
    // The entry is worked out directly from the values and then compared with what the road sent.
    // The assertion is fatal because the optional is dereferenced below.
    const std::optional<TriggerEntry> entry = triggerActionEntry(add.values, add.action, 0);
    ASSERT_TRUE(entry);
    TriggerActionSetting expected;
    expected.entry = *entry;
    EXPECT_EQ(onlyFrame(road(add), 0xA040), replyFrame(expected, 0xA040));

    TriggerAction bad = add;
    bad.values.method = -1;  // no kind chosen
    // Confirms first that no entry can be made from these values, so that the refusal below has
    // this reason and no other.
    ASSERT_FALSE(triggerActionEntry(bad.values, bad.action, 0));
    expectRefused(road(bad));
}

// The automatic trigger dialog's cases (auto_trigger_dialog_test.cpp): the values it hands over
// go out byte for byte as the entry of 0xA040.
TEST_F(EventRoad, TheTriggerDialogsValuesGoOutByteForByte) {
    using namespace testsupport::triggers;
    // On the wire these are 99 for add, 1 for modify and -1 for delete, as the expected frames
    // below show.
    constexpr std::int16_t kAdd = TriggerActionSetting::kAdd;
    constexpr std::int16_t kModify = TriggerActionSetting::kModify;
    constexpr std::int16_t kDelete = TriggerActionSetting::kDelete;

    // Without cached triggers: the defaults with a method, a filter and three thresholds.
    EXPECT_EQ(onlyFrame(road(triggerAction(kAdd, 0, addedWithoutCachedTriggers())), 0xA040),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x40, 0xA0, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x63,
                     0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x58, 0x02, 0x05, 0x00, 0x0F, 0x00,
                     0x32, 0x00, 0x90, 0x01, 0xC8, 0x00, 0x96, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x2C, 0x01, 0x93, 0xE9}));

    // The actions on a selected trigger send its entry (edited where the values were).
    TriggerValues edited = loaded({kStaLta, kStaLta});
    // Thresholds travel in hundredths and windows in tenths, so 0.6 becomes 60 here, and below 4.0
    // seconds become 40 and 30.0 become 300.
    edited.triggerThreshold = 0.6F;
    // The north-south votes are the third element of the entry's vote array, index 2.
    edited.northSouthVotes = 0;
    TriggerEntry editedEntry = kStaLta;
    editedEntry.triggerThreshold = 60;
    editedEntry.votes[2] = 0;
    TriggerValues levelAdded = loaded({kStaLta, kLevel});
    levelAdded.levelEndWindow = 4.0F;
    TriggerEntry levelAddedEntry = kLevel;
    levelAddedEntry.endWindowTenths = 40;
    TriggerValues matched = loaded({kStaLta, kStaLta});
    matched.level = 1;  // the detection level does not travel
    TriggerEntry custom = kSensitive;
    custom.maxTriggerSeconds = 200;
    TriggerValues longer = loaded({custom, custom});
    longer.longWindow = 30.0F;
    TriggerEntry longerEntry = custom;
    longerEntry.longWindowTenths = 300;
    TriggerValues shorter = loaded({kStaLta, kStaLta});
    // The float 0.7F lies slightly below 0.7. The conversion to tenths has to arrive at 7; cutting
    // off 6.9999999 would give 6.
    shorter.shortWindow = 0.7F;  // typed under a comma-decimal locale
    TriggerEntry shorterEntry = kStaLta;
    shorterEntry.shortWindowTenths = 7;
    struct Row {
        const char* what;
        TriggerAction values;
        Bytes expected;
    };
    // Each row pairs the handed-over values with an expected entry that was edited by hand, so a
    // wrong conversion cannot cancel itself out on both sides.
    const Row rows[] = {
        {"unchanged modify", triggerAction(kModify, kStaLta.triggerNumber, loaded({kStaLta, kStaLta})),
         actionFrame(kStaLta, 1)},
        {"edited modify", triggerAction(kModify, kStaLta.triggerNumber, edited), actionFrame(editedEntry, 1)},
        {"delete a level trigger", triggerAction(kDelete, kLevel.triggerNumber, loaded({kStaLta, kLevel})),
         actionFrame(kLevel, -1)},
        {"add beside a level trigger", triggerAction(kAdd, kLevel.triggerNumber, levelAdded),
         actionFrame(levelAddedEntry, 99)},
        {"unchanged gal trigger", triggerAction(kModify, kGal.triggerNumber, loaded({kStaLta, kGal})),
         actionFrame(kGal, 1)},
        {"a trigger matching a preset", triggerAction(kModify, kStaLta.triggerNumber, matched),
         actionFrame(kStaLta, 1)},
        {"a longer window", triggerAction(kModify, custom.triggerNumber, longer),
         actionFrame(longerEntry, 1)},
        {"a shorter window", triggerAction(kModify, kStaLta.triggerNumber, shorter),
         actionFrame(shorterEntry, 1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(onlyFrame(road(r.values), 0xA040), r.expected);
    }

    // A preset's values ("极灵敏", rate1.cfg) added: the action, the method and the threshold in
    // hundredths, and the entry the instrument reports back is the one the values give.
    TriggerEntry offByOne = kSensitive;
    offByOne.shortWindowTenths = 6;
    const PresetFile veryHigh = readTriggerPreset(PROJECT_SOURCE_DIR, 0);
    // The preset is read from a file in the source tree. If that fails, the test stops here
    // instead of sending values that no preset has filled.
    ASSERT_EQ(veryHigh.status, PresetStatus::Read);
    TriggerValues preset = loaded({offByOne, kSensitive, offByOne});
    applyPreset(veryHigh.preset, preset);
    preset.level = 0;
    const Bytes sent = onlyFrame(road(triggerAction(kAdd, offByOne.triggerNumber, preset)), 0xA040);
    const testsupport::FrameCheck check(sent);
    // Fixed numbers for the action, the method and the threshold (2.50). The comparison further
    // down uses triggerActionEntry for its expected entry, so these three lines are the ones that
    // do not depend on that function.
    EXPECT_EQ(check.i16(4), 99);
    EXPECT_EQ(check.i16(8), 1);
    EXPECT_EQ(check.i16(20), 250);
    const std::optional<TriggerEntry> entry = triggerActionEntry(preset, kAdd, offByOne.triggerNumber);
    ASSERT_TRUE(entry);
    EXPECT_EQ(sent, actionFrame(*entry, kAdd));

    // Method 2 after 0 and 3: the typed short window and the level trigger's default.
    TriggerValues both;
    both.shortWindow = 0.7F;
    both.method = 2;
    const testsupport::FrameCheck method(onlyFrame(road(triggerAction(kAdd, 0, both)), 0xA040));
    EXPECT_EQ(method.i16(8), 2);
    EXPECT_EQ(method.i16(14), 7);   // 0.7 s
    EXPECT_EQ(method.i16(26), 10);  // level trigger gal
}

TEST_F(EventRoad, DecisionAndTimedTriggerFramesByteForByte) {
    EXPECT_EQ(onlyFrame(road(EventDecision{kDecisionJoint, 2, 10, 1}), 0xA041),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x41, 0xA0, 0x0A, 0x00, 0x01, 0x00, 0x02, 0x00, 0x0A, 0x00, 0x01,
                     0x00, 0x2A, 0xF9}));
    // Words above 32767 go out as the u16 the instrument sent.
    EXPECT_EQ(onlyFrame(road(EventDecision{kDecisionJoint, 65535, 65000, 3}), 0xA041),
              replyFrame(EventDecisionReply{1, -1, -536, 3}, 0xA041));
    const testsupport::FrameCheck decision(
        onlyFrame(road(EventDecision{kDecisionJoint, 65535, 30, 2}), 0xA041));
    EXPECT_EQ(decision.u16(0), 1);
    EXPECT_EQ(decision.u16(2), 65535);
    EXPECT_EQ(decision.u16(4), 30);
    EXPECT_EQ(decision.u16(6), 2);

    TimedTrigger timed;
    // Each trigger takes three 32-bit words: switch, start and length. After the 4-byte sensor the
    // three triggers start at offsets 4, 16 and 28, which makes 40 payload bytes. The middle one
    // is left empty and goes out as zeros in its place.
    timed.triggers[0] = {1, 1700000000, 60};
    timed.triggers[2] = {1, 1700003600, 120};
    EXPECT_EQ(onlyFrame(road(timed), 0xA042),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x42, 0xA0, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                     0x00, 0x00, 0x00, 0x00, 0xF1, 0x53, 0x65, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                     0x00, 0x10, 0xFF, 0x53, 0x65, 0x78, 0x00, 0x00, 0x00, 0x8A, 0x5A}));
    // Empties all three slots first, or the start and length set above for the first trigger would
    // be sent again.
    timed.triggers = {};
    timed.triggers[1] = {0, 1615000000, 45};
    timed.triggers[2] = {1, 0, 0};
    const testsupport::FrameCheck check(onlyFrame(road(timed), 0xA042));
    EXPECT_EQ(check.i32(0), 0);
    EXPECT_EQ(check.i32(16), 0);
    // A trigger that is switched off still carries its start and length, so the instrument
    // receives them along with the switch.
    EXPECT_EQ(check.i32(20), 1615000000);
    EXPECT_EQ(check.i32(24), 45);
    EXPECT_EQ(check.i32(28), 1);
    // Switched on with a start of 0: the road accepts this and sends it as it is.
    EXPECT_EQ(check.i32(32), 0);
}

TEST_F(EventRoad, DecisionRecordAndTimedTriggersSendTheirValues) {
    const EventDecision decision{kDecisionEachSensor, 2, 10, 1};
    EXPECT_EQ(onlyFrame(road(decision), 0xA041), replyFrame(eventDecisionSetting(decision), 0xA041));
    EXPECT_EQ(onlyFrame(road(EventRecord{1, 20, 20}), 0xA07E),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x7E, 0xA0, 0x08, 0x00, 0x01, 0x00, 0x14, 0x00, 0x14, 0x00, 0x47,
                     0xAA}));
    EXPECT_EQ(onlyFrame(road(EventRecord{1, 20, 20}), 0xA07E),
              replyFrame(EventRecordReply{1, 20, 20}, 0xA07E));
    // 65535 is the largest number the u16 field holds. Read as unsigned it arrives intact; the
    // document's signed copy of the same word is checked below.
    const testsupport::FrameCheck check(onlyFrame(road(EventRecord{0, 65535, 60}), 0xA07E));
    EXPECT_EQ(check.u16(0), 0);
    EXPECT_EQ(check.u16(2), 65535);
    EXPECT_EQ(check.u16(4), 60);
    // The document's fields take the values as the frame carried them (i16 words: 65535 is -1).
    EXPECT_EQ(doc->paramFields().eventRecordEnabled, 0);
    EXPECT_EQ(doc->paramFields().eventPreSeconds, -1);
    EXPECT_EQ(doc->paramFields().eventPostSeconds, 60);

    TimedTrigger timed;
    timed.sensor = 0;
    timed.triggers[1] = {1, 1709593200, 60};
    // The helper takes only the triggers, so the sensor is set on the expected reply by hand.
    TimedTriggersReply expected = timedTriggerSetting(timed.triggers);
    expected.sensor = 0;
    EXPECT_EQ(onlyFrame(road(timed), 0xA042), replyFrame(expected, 0xA042));
}

// ---- Station, time, time zone ----

TEST_F(StationAndTimeRoad, StationLaysOutItsValues) {
    Station station;
    station.values.number = 12345;
    station.values.name = "TEST";
    station.values.abbreviation = "TST";
    station.values.networkCode = "XX";
    station.latitudeUnits = 143640000;
    station.longitudeUnits = 419040000;
    station.elevationCm = 4350;
    const testsupport::FrameCheck check(onlyFrame(road(station), 0xA000));
    EXPECT_EQ(check.u32(0), 12345u);
    EXPECT_EQ(check.text(4, 32), "TEST");
    EXPECT_EQ(check.text(36, 8), "TST");
    // Nothing above sets the words at 44 and 46, yet 1 and 3 go out. They belong to the layout and
    // have to stay when the station values change.
    EXPECT_EQ(check.i16(44), 1);
    EXPECT_EQ(check.i16(46), 3);
    EXPECT_EQ(check.i32(48), 143640000);
    EXPECT_EQ(check.i32(52), 419040000);
    EXPECT_EQ(check.i32(56), 4350);
    EXPECT_EQ(check.text(92, 4), "XX");
    // The ranges cover the number, the three texts without their padding, and the 16 bytes from 44
    // to 59 (two words and three 32-bit values). The text padding and the stretch from 60 to 91
    // must be zero.
    EXPECT_TRUE(check.zeroOutside({{0, 4}, {4, 4}, {36, 3}, {44, 16}, {92, 2}}));
}

TEST_F(StationAndTimeRoad, StationNeedsNameAbbreviationAndNetworkCode) {
    Station station;
    station.values.number = 7;
    // A name outside ASCII, so the comparison also goes through the text conversion of the station
    // layout.
    station.values.name = "北京台站";
    station.values.abbreviation = "BJ";
    station.values.networkCode = "XX";
    station.latitudeUnits = 399000;
    station.longitudeUnits = 1164000;
    station.elevationCm = 4350;
    EXPECT_EQ(onlyFrame(road(station), 0xA000),
              replyFrame(stationSetting(7, "北京台站", "BJ", "XX", 399000, 1164000, 4350), 0xA000));
    // Goes through the three required texts by pointer to member, so one loop body can empty a
    // different field each time.
    for (std::string StationValues::*text :
         {&StationValues::name, &StationValues::abbreviation, &StationValues::networkCode}) {
        // A new copy of the complete station for each round. Exactly one text is missing, and the
        // refusal can only be due to that one.
        Station missing = station;
        (missing.values.*text).clear();
        expectRefused(road(missing));
    }
}

TEST_F(StationAndTimeRoad, SystemTimeAndTimeZone) {
    SystemTimeSetting time;
    time.time = 1709593209;
    EXPECT_EQ(onlyFrame(road(SystemTime{1709593209}), 0xA074), replyFrame(time, 0xA074));
    EXPECT_EQ(onlyFrame(road(SystemTime{1700000000}), 0xA074),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x74, 0xA0, 0x06, 0x00, 0x00, 0xF1, 0x53, 0x65, 0xA0, 0x1C}));
    // The offset has the opposite sign to the label: GMT+8 is held as -8 and sent as F8 FF, GMT-5
    // as 5. The label itself is not sent; the payload is a 10-byte field for the short name and
    // the 16-bit offset, 12 bytes in all.
    const TimeZoneEntry zone{"CCT", "GMT+8 中国标准时间", -8};
    EXPECT_EQ(onlyFrame(road(TimeZone{zone}), 0xA075),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x75, 0xA0, 0x0E, 0x00, 0x43, 0x43, 0x54,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0x15, 0x34}));
    EXPECT_EQ(onlyFrame(road(TimeZone{zone}), 0xA075), replyFrame(timeZoneSetting(zone), 0xA075));
    const testsupport::FrameCheck eastern(onlyFrame(road(TimeZone{{"EST", "GMT-5 东部时间", 5}}), 0xA075));
    EXPECT_EQ(eastern.i16(10), 5);
}

// ---- The frame builder's own faults ----

// A layout that does not match the code table's L, or a code that is no setting, is a fault and
// builds nothing.
TEST(SettingFrames, ALayoutTheCodeTableDoesNotDeclareIsAFault) {
    // Calls the layout step directly, without document or link, because the values of the dialogs
    // do not lead to these two faults.
    StatusIntervalReply interval;
    interval.seconds = 120;
    const Frames wrongSize = layoutFrame(interval, 0xA005);  // 0xA005 has L 6, the layout gives 2
    EXPECT_TRUE(wrongSize.empty());
    // The code is printed in decimal: 0xA005 is 40965. The declared 4 bytes are L minus the two
    // closing bytes.
    EXPECT_EQ(wrongSize.fault, "frame 40965 has a payload of 2 bytes, L 6 declares 4");
    // 0xC060 is 49248. The code is looked up among the settings, and since it is not one of them
    // there is no length to compare with, so the fault text is a different one.
    const Frames notSetting = layoutFrame(interval, 0xC060);
    EXPECT_TRUE(notSetting.empty());
    EXPECT_EQ(notSetting.fault, "frame 49248 is no setting of the code table");
}

}  // namespace
}  // namespace monitor::setting
