// The five communication dialogs end to end through the scripted runner: the cache (or the
// opener's values) in, controls changed as a user would, OK, the exact frame out; their own
// checks; Cancel building nothing; an unchanged OK sending back what the instrument reported.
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
#include "support/frame_check.h"
#include "support/qt_test_app.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class CommunicationDialogs : public testsupport::SettingDialogTest {
  protected:
    // The payload of a whole frame that checks sound and carries `code`.
    static Bytes payloadOf(const Bytes& frame, std::uint16_t code) {
        const testsupport::FrameCheck check(frame);
        EXPECT_TRUE(check.sound()) << check.problem();
        EXPECT_EQ(check.code(), code);
        return Bytes(frame.begin() + 8, frame.end() - 2);
    }
};

TEST_F(CommunicationDialogs, DataManageOpensOnThePolicyAndSendsItBack) {
    struct Row {
        std::int16_t cached;
        int radio;
        const char* days;
        Bytes payload;  // unchanged OK
    };
    const Row rows[] = {
        {-1, CDataManageDlg::kNoneId, "0", {0xFF, 0xFF}},
        {0, CDataManageDlg::kBySpaceId, "0", {0x00, 0x00}},
        {30, CDataManageDlg::kByTimeId, "30", {0x1E, 0x00}},
        {-2, CDataManageDlg::kNoneId, "0", {0xFF, 0xFF}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cached);
        cache.storageMaintenance = r.cached;
        CDataManageDlg dlg(inputs);
        const auto frame = run(dlg, [&](ui::DialogDriver& d) {
            for (const int id :
                 {CDataManageDlg::kNoneId, CDataManageDlg::kBySpaceId, CDataManageDlg::kByTimeId})
                EXPECT_EQ(d.checked(id), id == r.radio ? ui::kChecked : ui::kUnchecked);
            EXPECT_EQ(d.text(CDataManageDlg::kDaysId), r.days);
            d.press(ui::IDOK);
        });
        ASSERT_TRUE(frame);
        EXPECT_EQ(payloadOf(*frame, 0xA072), r.payload);
    }
    // The frame of 30 days, byte for byte.
    cache.storageMaintenance = 0;
    CDataManageDlg dlg(inputs);
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        d.press(CDataManageDlg::kByTimeId);
        d.type(CDataManageDlg::kDaysId, "30");
        d.press(ui::IDOK);
    });
    EXPECT_EQ(frame, (Bytes{0xBF, 0x13, 0x97, 0x74, 0x72, 0xA0, 0x04, 0x00, 0x1E, 0x00, 0x74, 0x57}));
}

TEST_F(CommunicationDialogs, DataManageRefusesDaysTheWireCannotCarry) {
    CDataManageDlg dlg(inputs);
    for (int i = 0; i < 2; ++i) messages.expect(61714);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        d.press(CDataManageDlg::kByTimeId);
        for (const char* days : {"40000", "0"}) {
            SCOPED_TRACE(days);
            d.type(CDataManageDlg::kDaysId, days);
            d.press(ui::IDOK);
            EXPECT_FALSE(d.ended());
            EXPECT_EQ(messages.take().text, "“请填入一个在1和32767之间的整数。”");
            EXPECT_EQ(d.focus(), CDataManageDlg::kDaysId);
        }
        // Days do not matter without maintenance by time.
        d.press(CDataManageDlg::kNoneId);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(payloadOf(*frame, 0xA072), (Bytes{0xFF, 0xFF}));
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(CommunicationDialogs, SerialSendModeShowsNonZeroFlagsCheckedAndSendsTheBoxes) {
    monitor::SerialSendModeReply reported{1, 0, 3, 0};  // 3: "yes" as well
    cache.serialAnswerMode = reported.answerMode;
    cache.serialSendAtStart = reported.sendAtStart;
    cache.serialBroadcast = reported.broadcast;
    cache.serialRunState = reported.runState;
    CSerialSendModeDlg dlg(inputs);
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.checked(CSerialSendModeDlg::kAnswerId), 1);
        EXPECT_EQ(d.checked(CSerialSendModeDlg::kSendAtStartId), 0);
        EXPECT_EQ(d.checked(CSerialSendModeDlg::kBroadcastId), 1);
        EXPECT_EQ(d.checked(CSerialSendModeDlg::kRunStateId), 0);
        d.press(CSerialSendModeDlg::kRunStateId);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(payloadOf(*frame, 0xA034), (Bytes{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}));
    // Cancel builds nothing, whatever was clicked.
    CSerialSendModeDlg cancelled(inputs);
    EXPECT_EQ(run(cancelled,
                  [](ui::DialogDriver& d) {
                      d.press(CSerialSendModeDlg::kAnswerId);
                      d.press(ui::IDCANCEL);
                  }),
              std::nullopt);
    EXPECT_EQ(cancelled.frameLength(), -1);
}

TEST_F(CommunicationDialogs, StatusIntervalSendsTheRangeCheckedInterval) {
    inputs.statusInterval = 300;
    CStatusIntervalDlg dlg(inputs);
    messages.expect(61714);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CStatusIntervalDlg::kIntervalId), "300");
        d.type(CStatusIntervalDlg::kIntervalId, "59");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在60和32767之间的整数。”");
        d.type(CStatusIntervalDlg::kIntervalId, "120");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    monitor::InstrumentFrame expected(0xA060);
    expected.payload().u16(120);
    EXPECT_EQ(*frame, expected.bytes());
    EXPECT_EQ(payloadOf(*frame, 0xA060), (Bytes{0x78, 0x00}));
    EXPECT_EQ(dlg.interval(), 120u);
}

TEST_F(CommunicationDialogs, BaudRateWarnsWhenTheRateMayBeTooSlowForTheLoad) {
    // Two sensors at 100 samples per second: 9600 gives 4800 < 5400 and asks; 19200 does not.
    inputs.baudIndex = 0;
    inputs.loadTotal = 200;
    CBaudRateDlg dlg(inputs);
    messages.expect(316, ui::IDNO);
    messages.expect(316, ui::IDYES);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CBaudRateDlg::kRateListId), 0);
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());  // No keeps the dialog open
        EXPECT_EQ(dlg.frameLength(), -1);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(payloadOf(*frame, 0xA033), (Bytes{0x80, 0x25, 0x00, 0x00}));
    EXPECT_TRUE(messages.scriptDone());

    CBaudRateDlg faster(inputs);
    const auto fast = run(faster, [](ui::DialogDriver& d) {
        d.select(CBaudRateDlg::kRateListId, 1);
        d.press(ui::IDOK);
    });
    EXPECT_EQ(fast,
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x33, 0xA0, 0x06, 0x00, 0x00, 0x4B, 0x00, 0x00, 0x39, 0x0F}));
}

TEST_F(CommunicationDialogs, BaudRateRefusesOkUntilARateIsChosen) {
    inputs.baudIndex = -1;  // the cached rate is none of the list's
    CBaudRateDlg dlg(inputs);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CBaudRateDlg::kRateListId), -1);
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.select(CBaudRateDlg::kRateListId, 4);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(payloadOf(*frame, 0xA033), (Bytes{0x00, 0xC2, 0x01, 0x00}));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CommunicationDialogs, NetworkAddressFillsTheControlsAndSendsTheDottedTexts) {
    inputs.addresses = {"10.0.0.7", "", "10.0.0.1"};
    CNetworkAddressDlg dlg(inputs);
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.dialog().address(CNetworkAddressDlg::kIpAddressId), (monitor::AddressBytes{10, 0, 0, 7}));
        EXPECT_EQ(d.dialog().address(CNetworkAddressDlg::kSubnetMaskId), (monitor::AddressBytes{0, 0, 0, 0}));
        d.typeAddress(CNetworkAddressDlg::kSubnetMaskId, {"255", "255", "255", "0"});
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    EXPECT_TRUE(check.sound());
    EXPECT_EQ(check.length(), 134);
    EXPECT_EQ(check.text(0, 44), "10.0.0.7");
    EXPECT_EQ(check.text(44, 44), "255.255.255.0");
    EXPECT_EQ(check.text(88, 44), "10.0.0.1");
    EXPECT_TRUE(check.zeroOutside({{0, 8}, {44, 13}, {88, 8}}));

    // A blank IP address refuses OK without a message; a blank gateway reads 0.0.0.0.
    inputs.addresses = {"", "", ""};
    CNetworkAddressDlg blank(inputs);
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
    ASSERT_EQ(second->size(), 142u);
    EXPECT_EQ((*second)[140], 0xD8);
    EXPECT_EQ((*second)[141], 0xCB);
}

TEST_F(CommunicationDialogs, AnUnchangedOkSendsBackWhatTheInstrumentReported) {
    // Each reply as the instrument sends it, stored as the renderers store it, and the dialog's
    // frame compared with the reply's payload.
    monitor::SerialSendModeReply serial{1, 0, 1, 1};
    cache.serialAnswerMode = serial.answerMode;
    cache.serialSendAtStart = serial.sendAtStart;
    cache.serialBroadcast = serial.broadcast;
    cache.serialRunState = serial.runState;
    CSerialSendModeDlg serialDlg(inputs);
    EXPECT_EQ(run(serialDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
              monitor::replyFrame(serial, 0xA034));

    monitor::NetworkAddressReply address;
    address.ipAddress.set("192.168.1.10");
    address.subnetMask.set("255.255.255.0");
    address.gateway.set("192.168.1.1");
    inputs.addresses = {address.ipAddress.text(), address.subnetMask.text(), address.gateway.text()};
    CNetworkAddressDlg addressDlg(inputs);
    EXPECT_EQ(run(addressDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
              monitor::replyFrame(address, 0xA073));

    monitor::BaudRateReply baud{57600};
    inputs.baudIndex = monitor::baudRateIndex(baud.baud);
    inputs.loadTotal = 0;
    CBaudRateDlg baudDlg(inputs);
    EXPECT_EQ(run(baudDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
              monitor::replyFrame(baud, 0xA033));
}

TEST_F(CommunicationDialogs, RenderedRepliesComeBackUnchangedOnOk) {
    monitor::testing::RecordingEffects effects;
    for (const std::int16_t policy : {-1, 0, 30}) {
        SCOPED_TRACE(policy);
        monitor::StorageMaintenanceReply reply;
        reply.policy = policy;
        monitor::RenderReply(cache, fields, monitor::testing::replyBytes(reply), effects);
        CDataManageDlg dlg(inputs);
        EXPECT_EQ(run(dlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
                  monitor::replyFrame(reply, 0xA072));
    }
    monitor::StatusIntervalReply interval;
    interval.seconds = 600;
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(interval), effects);
    inputs.statusInterval = monitor::statusIntervalShown(cache.statusInterval);
    CStatusIntervalDlg dlg(inputs);
    EXPECT_EQ(run(dlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
              monitor::replyFrame(interval, 0xA060));
}

}  // namespace
