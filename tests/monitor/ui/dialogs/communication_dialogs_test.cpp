// The five communication dialogs through the scripted runner: the cache (or the opener's values)
// in, controls changed as a user would, OK, the values handed to the settings out; their own
// checks; Cancel handing nothing over; an unchanged OK handing back what the instrument reported
// (the frame the settings build from the values is the instrument's reply). The frames of the
// values are the setting road's (tests/monitor/core/settings).
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/core/settings/communication_rules.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/baud_rate_dlg.h"
#include "monitor/ui/dialogs/data_manage_dlg.h"
#include "monitor/ui/dialogs/network_address_dlg.h"
#include "monitor/ui/dialogs/serial_send_mode_dlg.h"
#include "monitor/ui/dialogs/status_interval_dlg.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/qt_test_app.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace setting = monitor::setting;

// Runs the communication dialogs one at a time under a script. A test fills `cache` or passes the
// opener's values to the constructor, and `run` plays the lambda's presses and typing, then
// returns the frames, or an empty optional when the dialog ended by Cancel. After an OK,
// `settingValues()` is compared with the expected setting, and in the round-trip tests the frame
// is compared with the one built from the instrument's reply. A test that provokes a message
// queues it with `messages.expect` before the step that raises it.
class CommunicationDialogs : public testsupport::SettingDialogTest {};

TEST_F(CommunicationDialogs, DataManageOpensOnThePolicyAndHandsItBack) {
    struct Row {
        // One signed number carries both mode and days: -1 is no maintenance, 0 is by space, and
        // 30 is by time with 30 days.
        std::int16_t cached;
        int radio;
        const char* days;
        setting::DataManage values;  // unchanged OK
    };
    // The last row is no round trip: -2 opens as "none" too, and OK then hands back {none, 0}, the
    // same as for -1.
    const Row rows[] = {
        {-1, CDataManageDlg::kNoneId, "0", {monitor::kMaintenanceNone, 0}},
        {0, CDataManageDlg::kBySpaceId, "0", {monitor::kMaintenanceBySpace, 0}},
        {30, CDataManageDlg::kByTimeId, "30", {monitor::kMaintenanceByTime, 30}},
        {-2, CDataManageDlg::kNoneId, "0", {monitor::kMaintenanceNone, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cached);
        cache.storageMaintenance = r.cached;
        CDataManageDlg dlg(onCache());
        const auto frame = run(dlg, [&](ui::DialogDriver& d) {
            // The three buttons are read, not just the expected one, so a second button left
            // checked would fail as well. With 30 cached, by time is checked and the other two are
            // not.
            for (const int id :
                 {CDataManageDlg::kNoneId, CDataManageDlg::kBySpaceId, CDataManageDlg::kByTimeId})
                EXPECT_EQ(d.checked(id), id == r.radio ? ui::kChecked : ui::kUnchecked);
            // A policy without days still shows "0" in the field, not a blank.
            EXPECT_EQ(d.text(CDataManageDlg::kDaysId), r.days);
            d.press(ui::IDOK);
        });
        ASSERT_TRUE(frame);
        EXPECT_EQ(dlg.settingValues(), r.values);
        // The frames the run produced must equal those built from the row's values, so the dialog
        // and the settings code agree on more than the struct.
        EXPECT_EQ(testsupport::framesOf(frame), testsupport::framesOf(r.values));
    }
    // 30 days typed.
    cache.storageMaintenance = 0;
    // Starts from by space with 0 days, so both the mode and the days have to come from the
    // controls here and neither can be left over from the cache.
    CDataManageDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        d.press(CDataManageDlg::kByTimeId);
        d.type(CDataManageDlg::kDaysId, "30");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (setting::DataManage{monitor::kMaintenanceByTime, 30}));
}

TEST_F(CommunicationDialogs, DataManageRefusesDaysTheWireCannotCarry) {
    CDataManageDlg dlg(onCache());
    // One message for each of the two refused values. Both are queued before the run because the
    // OK presses raise them from inside the script.
    for (int i = 0; i < 2; ++i) messages.expect(61714);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        d.press(CDataManageDlg::kByTimeId);
        // 40000 lies above 32767, the largest signed 16-bit number, and 0 lies below 1, so both
        // ends of the range are tried.
        for (const char* days : {"40000", "0"}) {
            SCOPED_TRACE(days);
            d.type(CDataManageDlg::kDaysId, days);
            d.press(ui::IDOK);
            // A refused OK leaves the dialog open with the focus on the days field, which is what
            // lets the second value be typed in the same run.
            EXPECT_FALSE(d.ended());
            EXPECT_EQ(messages.take().text, "“请填入一个在1和32767之间的整数。”");
            EXPECT_EQ(d.focus(), CDataManageDlg::kDaysId);
        }
        // Days do not matter without maintenance by time.
        d.press(CDataManageDlg::kNoneId);
        // The field still holds the "0" refused a moment ago. OK passes now because the range is
        // checked for maintenance by time and not for "none".
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues().mode, monitor::kMaintenanceNone);
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(CommunicationDialogs, SerialSendModeShowsNonZeroFlagsCheckedAndHandsTheBoxes) {
    monitor::SerialSendModeReply reported{1, 0, 3, 0};  // 3: "yes" as well
    cache.serialAnswerMode = reported.answerMode;
    cache.serialSendAtStart = reported.sendAtStart;
    cache.serialBroadcast = reported.broadcast;
    cache.serialRunState = reported.runState;
    CSerialSendModeDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.checked(CSerialSendModeDlg::kAnswerId), 1);
        EXPECT_EQ(d.checked(CSerialSendModeDlg::kSendAtStartId), 0);
        EXPECT_EQ(d.checked(CSerialSendModeDlg::kBroadcastId), 1);
        EXPECT_EQ(d.checked(CSerialSendModeDlg::kRunStateId), 0);
        d.press(CSerialSendModeDlg::kRunStateId);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // The 3 comes back as 1, since a box can only tell checked from unchecked: {1, 0, 3, 0} with
    // the run state clicked on becomes {1, 0, 1, 1}.
    EXPECT_EQ(dlg.settingValues(), (setting::SerialSendMode{1, 0, 1, 1}));
    // Cancel hands nothing over, whatever was clicked.
    CSerialSendModeDlg cancelled(onCache());
    EXPECT_EQ(run(cancelled,
                  [](ui::DialogDriver& d) {
                      d.press(CSerialSendModeDlg::kAnswerId);
                      d.press(ui::IDCANCEL);
                  }),
              std::nullopt);
    // The dialog object must be empty as well as the run's result, for a caller that asks the
    // dialog itself after Cancel.
    EXPECT_FALSE(cancelled.values());
}

TEST_F(CommunicationDialogs, StatusIntervalHandsTheRangeCheckedInterval) {
    // The interval comes from the opener through the constructor, not from the cache.
    CStatusIntervalDlg dlg({300});
    messages.expect(61714);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CStatusIntervalDlg::kIntervalId), "300");
        // 59 is one below the lower bound of 60. The refusal keeps the dialog open, so 120 can be
        // typed over it and accepted.
        d.type(CStatusIntervalDlg::kIntervalId, "59");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在60和32767之间的整数。”");
        d.type(CStatusIntervalDlg::kIntervalId, "120");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (setting::StatusInterval{120}));
    EXPECT_EQ(dlg.interval(), 120u);
}

TEST_F(CommunicationDialogs, BaudRateWarnsWhenTheRateMayBeTooSlowForTheLoad) {
    // Two sensors at 100 samples per second: 9600 gives 4800 < 5400 and asks; 19200 does not.
    const monitor::BaudRateGiven given{0, 200};
    CBaudRateDlg dlg(given);
    // The answers are used up in order: the first OK meets No, the second meets Yes.
    messages.expect(316, ui::IDNO);
    messages.expect(316, ui::IDYES);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CBaudRateDlg::kRateListId), 0);
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());  // No keeps the dialog open
        // While the dialog stays open after No, it must not offer values yet.
        EXPECT_FALSE(dlg.values());
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // The setting holds the list index, not the rate: 0 stands for 9600 here, and 1 below stands
    // for 19200.
    EXPECT_EQ(dlg.settingValues(), (setting::BaudRate{0}));
    EXPECT_TRUE(messages.scriptDone());

    // No further message is queued for this run: half of 19200 is 9600, which is above 5400, so OK
    // must pass without a question.
    CBaudRateDlg faster(given);
    const auto fast = run(faster, [](ui::DialogDriver& d) {
        d.select(CBaudRateDlg::kRateListId, 1);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(fast);
    EXPECT_EQ(faster.settingValues(), (setting::BaudRate{1}));
}

TEST_F(CommunicationDialogs, BaudRateRefusesOkUntilARateIsChosen) {
    CBaudRateDlg dlg({-1, 0});  // the cached rate is none of the list's
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CBaudRateDlg::kRateListId), -1);
        d.press(ui::IDOK);
        // Without a selection OK is refused silently; the empty message list at the end of the
        // test holds that.
        EXPECT_FALSE(d.ended());
        d.select(CBaudRateDlg::kRateListId, 4);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (setting::BaudRate{4}));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CommunicationDialogs, NetworkAddressFillsTheControlsAndHandsTheAddresses) {
    // The texts are given in the order IP address, subnet mask, gateway. The mask is left empty to
    // see what an empty text puts into the control.
    CNetworkAddressDlg dlg(monitor::NetworkAddressGiven{{"10.0.0.7", "", "10.0.0.1"}});
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.dialog().address(CNetworkAddressDlg::kIpAddressId), (monitor::AddressBytes{10, 0, 0, 7}));
        EXPECT_EQ(d.dialog().address(CNetworkAddressDlg::kSubnetMaskId), (monitor::AddressBytes{0, 0, 0, 0}));
        d.typeAddress(CNetworkAddressDlg::kSubnetMaskId, {"255", "255", "255", "0"});
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // The gateway was not touched in the script, so it has to arrive from the opener's text
    // unchanged.
    EXPECT_EQ(dlg.settingValues(),
              (setting::NetworkAddress{{10, 0, 0, 7}, {255, 255, 255, 0}, {10, 0, 0, 1}}));

    // A blank IP address refuses OK without a message; a blank gateway reads 0.0.0.0.
    CNetworkAddressDlg blank(monitor::NetworkAddressGiven{{"", "", ""}});
    const auto second = run(blank, [](ui::DialogDriver& d) {
        d.dialog().clearAddress(CNetworkAddressDlg::kIpAddressId);
        d.dialog().clearAddress(CNetworkAddressDlg::kGatewayId);
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.typeAddress(CNetworkAddressDlg::kIpAddressId, {"192", "168", "1", "10"});
        d.typeAddress(CNetworkAddressDlg::kSubnetMaskId, {"255", "255", "255", "0"});
        d.typeAddress(CNetworkAddressDlg::kGatewayId, {"192", "168", "1", "1"});
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(second);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(blank.settingValues(),
              (setting::NetworkAddress{{192, 168, 1, 10}, {255, 255, 255, 0}, {192, 168, 1, 1}}));
}

TEST_F(CommunicationDialogs, AnUnchangedOkSendsBackWhatTheInstrumentReported) {
    // Each reply as the instrument sends it, stored as the renderers store it, and the frame of
    // the dialog's values compared with the reply's payload.
    monitor::SerialSendModeReply serial{1, 0, 1, 1};
    cache.serialAnswerMode = serial.answerMode;
    cache.serialSendAtStart = serial.sendAtStart;
    cache.serialBroadcast = serial.broadcast;
    cache.serialRunState = serial.runState;
    CSerialSendModeDlg serialDlg(onCache());
    // Whole frames are compared, not values, so a field swapped or lost between the cache, the
    // boxes and the setting would show.
    EXPECT_EQ(testsupport::frameOf(run(serialDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); })),
              monitor::replyFrame(serial, 0xA034));

    monitor::NetworkAddressReply address;
    address.ipAddress.set("192.168.1.10");
    address.subnetMask.set("255.255.255.0");
    address.gateway.set("192.168.1.1");
    // The dialog takes the addresses as text, so they pass through text and back into four bytes
    // before the frame is built.
    CNetworkAddressDlg addressDlg(monitor::NetworkAddressGiven{
        {address.ipAddress.text(), address.subnetMask.text(), address.gateway.text()}});
    EXPECT_EQ(testsupport::frameOf(run(addressDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); })),
              monitor::replyFrame(address, 0xA073));

    monitor::BaudRateReply baud{57600};
    // The reply holds the rate and the dialog an index. The frames match only if 57600 to index
    // and index back to 57600 agree.
    CBaudRateDlg baudDlg({monitor::baudRateIndex(baud.baud), 0});
    EXPECT_EQ(testsupport::frameOf(run(baudDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); })),
              monitor::replyFrame(baud, 0xA033));
}

TEST_F(CommunicationDialogs, RenderedRepliesComeBackUnchangedOnOk) {
    // Here `RenderReply` fills the cache from the reply's bytes, so the test covers the storing
    // step too, which the test above does by hand.
    monitor::testing::RecordingEffects effects;
    // One value for each mode. A policy of -2 would not belong here: it opens as "none" and so
    // would not come back as -2.
    for (const std::int16_t policy : {-1, 0, 30}) {
        SCOPED_TRACE(policy);
        monitor::StorageMaintenanceReply reply;
        reply.policy = policy;
        monitor::RenderReply(cache, fields, monitor::testing::replyBytes(reply), effects);
        CDataManageDlg dlg(onCache());
        EXPECT_EQ(testsupport::frameOf(run(dlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); })),
                  monitor::replyFrame(reply, 0xA072));
    }
    monitor::StatusIntervalReply interval;
    interval.seconds = 600;
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(interval), effects);
    // The cached interval goes through `statusIntervalShown` before it reaches the dialog, so 600
    // must survive that conversion as well.
    CStatusIntervalDlg dlg({monitor::statusIntervalShown(cache.statusInterval)});
    EXPECT_EQ(testsupport::frameOf(run(dlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); })),
              monitor::replyFrame(interval, 0xA060));
}

}  // namespace
