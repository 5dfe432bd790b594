// The data forwarding and service dialogs end to end through the scripted runner: the cache (or
// the opener's values) in, controls changed as a user would, OK, the exact frame out; their own
// checks; Cancel building nothing; rendered replies coming back unchanged on OK.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <array>
#include <functional>
#include <optional>

#include "monitor/core/replies/reply_renderer.h"
#include "monitor/core/replies/reply_test_support.h"
#include "monitor/core/settings/forwarding_rules.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/active_send_dlg.h"
#include "monitor/ui/dialogs/dialog_grid.h"
#include "monitor/ui/dialogs/merix_send_dlg.h"
#include "monitor/ui/dialogs/net_data_service_dlg.h"
#include "monitor/ui/dialogs/sms_alarm_dlg.h"
#include "monitor/ui/dialogs/time_server_dlg.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/frame_check.h"
#include "support/qt_test_app.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Tests fill the cache or the opening values below, construct the dialog on them, and compare both
// the values it hands over and the frame built from those. The opening values have to be set
// before the dialog is constructed.
class ForwardingDialogs : public testsupport::SettingDialogTest {
  protected:
    // The frame the settings build from the values the dialog hands over.
    std::optional<Bytes> run(monitor::ParamDialog& dlg, std::function<void(ui::DialogDriver&)> script) {
        return testsupport::frameOf(testsupport::runScripted(dlg, std::move(script)));
    }
    // Presses OK with nothing edited. The round trip tests use it to show that merely opening and
    // accepting a dialog keeps its values.
    static std::optional<Bytes> pressOk(monitor::ParamDialog& dlg) {
        return testsupport::frameOf(
            testsupport::runScripted(dlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }));
    }

    // Fills a record that the dialog accepts as it stands; its timeout of 30, for instance, lies
    // within 5 to 300. Port and admin right follow k, so server 1 has port 6001 and right 1, and
    // records that changed places would not compare equal.
    static monitor::ActiveSendEntry activeEntry(std::uint16_t k, const char* address, std::uint16_t type) {
        monitor::ActiveSendEntry e;
        e.serverIndex = k;
        e.enabled = 1;
        e.adminRight = k % 2;
        e.dataType = type;
        e.address.set(address);
        e.port = 6000 + k;
        e.channelList.set("0,1,2");
        e.secondsBefore = 10;
        e.secondsAfter = 20;
        e.timeoutSeconds = 30;
        e.broadcast = 1;
        return e;
    }

    // The limit of 600 seconds matches the list line "10", in minutes, and location 7 is shown as
    // "07". As in activeEntry, the port follows k to tell the records apart.
    static monitor::MerixServerEntry merixEntry(std::uint16_t k, const char* address) {
        monitor::MerixServerEntry e;
        e.serverIndex = k;
        e.enabled = 1;
        e.dataType = 1;
        e.verificationCode.set("abcdefghijklmnopqrstuvwxyz012345", false);  // 32 bytes, no terminator
        e.address.set(address);
        e.port = 7000 + k;
        e.channelList.set("0,1,2");
        e.secondsBefore = 15;
        e.secondsAfter = 45;
        e.timeoutSeconds = 60;
        e.locationCode = 7;
        e.channelCodeZ.set("HHZ");
        e.channelCodeX.set("HHE");
        e.channelCodeY.set("HHN");
        e.frameLengthCode = 1;
        e.resumeLimitSeconds = 600;
        return e;
    }

    // The openings of the server dialogs and of the data service dialog.
    monitor::ServerRecordsGiven servers{&cache, 0, 0};
    // Kind, caption string and service values, in that order; the tests overwrite the parts they
    // need.
    monitor::DataServiceGiven dataService{1, 405, {}};
};

TEST_F(ForwardingDialogs, ActiveSendEditsTwoServersAndHandsAllFour) {
    for (std::uint16_t k = 0; k < 4; ++k) cache.activeSend[k] = activeEntry(k, "10.0.0.1", 0);
    cache.activeSend[1] = activeEntry(1, "10.0.0.2", 1);
    // Saving a server rebuilds its channel list from the sensor count, so 4 sensors turn "0,1,2"
    // into "0,1,2,3".
    servers.sensorCount = 4;
    servers.modelFlag = 1;
    CActiveSendDlg dlg(servers);
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        // Server 1 is shown in the fields even though no line of the list is selected.
        EXPECT_EQ(d.selection(CActiveSendDlg::kServerListId), -1);  // no line highlighted at first
        EXPECT_EQ(d.dialog().itemString(CActiveSendDlg::kServerListId, 3), "接收服务器4");
        EXPECT_EQ(d.text(CActiveSendDlg::kAddressId), "10.0.0.1");
        EXPECT_EQ(d.checked(CActiveSendDlg::kContinuousId), 1);
        EXPECT_FALSE(d.enabled(CActiveSendDlg::kBeforeId));
        // Typed while server 1 is shown. Selecting server 2 below has to save this first, since
        // both servers use the same edits.
        d.type(CActiveSendDlg::kPortId, "5555");
        d.press(CActiveSendDlg::kRunStateId);
        d.select(CActiveSendDlg::kServerListId, 1);
        // Server 2 is an event server: its second edits are enabled.
        EXPECT_EQ(d.text(CActiveSendDlg::kAddressId), "10.0.0.2");
        EXPECT_EQ(d.checked(CActiveSendDlg::kEventsId), 1);
        EXPECT_EQ(d.checked(CActiveSendDlg::kContinuousId), 0);
        EXPECT_TRUE(d.enabled(CActiveSendDlg::kAfterId));
        d.type(CActiveSendDlg::kAfterId, "65535");
        d.press(CActiveSendDlg::kThirdTypeId);
        // The third type disables the event seconds as the continuous type does, yet the 65535
        // typed before is still saved.
        EXPECT_FALSE(d.enabled(CActiveSendDlg::kAfterId));
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    monitor::ActiveSendReply expected;
    // Servers 3 and 4 were never shown, so they are expected exactly as cached, including the old
    // channel list "0,1,2".
    expected.servers = cache.activeSend;
    expected.servers[0].port = 5555;
    expected.servers[0].runState = 1;
    expected.servers[0].channelList.set("0,1,2,3");
    expected.servers[1].secondsAfter = 65535;
    expected.servers[1].dataType = 2;
    expected.servers[1].channelList.set("0,1,2,3");
    EXPECT_EQ(dlg.settingValues().servers, expected.servers);
}

TEST_F(ForwardingDialogs, ActiveSendKeepsTheShownServerWhenItsFieldsAreRefused) {
    cache.activeSend[0] = activeEntry(0, "10.0.0.1", 2);
    cache.activeSend[2] = activeEntry(2, "10.0.0.3", 0);
    servers.sensorCount = 12;
    CActiveSendDlg dlg(servers);
    // Taken before the dialog runs, as the record that server 1 is later compared with.
    const monitor::ActiveSendEntry before = cache.activeSend[0];
    // One refusal comes from the attempt to change servers and one from OK; both use the same
    // range message.
    messages.expect(61714);
    messages.expect(61714);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        // Without the model flag the third type is hidden, and no radio shows type 2.
        EXPECT_FALSE(d.visible(CActiveSendDlg::kThirdTypeId));
        EXPECT_EQ(d.checked(CActiveSendDlg::kContinuousId) + d.checked(CActiveSendDlg::kEventsId), 0);
        // Leaving server 1 saves it with good fields. Its type 2 has no visible radio button, but
        // the record must keep it and not fall back to another type.
        d.select(CActiveSendDlg::kServerListId, 2);
        d.type(CActiveSendDlg::kTimeoutId, "301");
        // 301 is one above the limit, so the move is refused. The list selection, the shown server
        // and the focus all have to stay with server 3, otherwise the edits would belong to a
        // different record than the list shows.
        d.select(CActiveSendDlg::kServerListId, 1);
        EXPECT_EQ(messages.take().text, "“请填入一个在5和300之间的整数。”");
        EXPECT_EQ(d.selection(CActiveSendDlg::kServerListId), 2);
        EXPECT_EQ(dlg.shownServer(), 2);
        EXPECT_EQ(d.focus(), CActiveSendDlg::kTimeoutId);
        // 4 is one below the lower limit, and 300 below is the upper limit itself, which is
        // accepted.
        d.type(CActiveSendDlg::kTimeoutId, "4");
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(messages.take().text, "“请填入一个在5和300之间的整数。”");
        d.type(CActiveSendDlg::kTimeoutId, "300");
        // Server 1 emptied: its record stays as it was.
        d.select(CActiveSendDlg::kServerListId, 0);
        // With an empty address OK still succeeds, but the shown fields are not written to the
        // record, so the port 1 typed next is dropped as well.
        d.type(CActiveSendDlg::kAddressId, "");
        d.type(CActiveSendDlg::kPortId, "1");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // Saved once when server 3 was selected (its channel list rebuilt), not with the empty address.
    monitor::ActiveSendEntry saved = before;
    saved.channelList.set("0,1,2,3,4,5,6,7");
    EXPECT_EQ(dlg.records()[0], saved);
    // The accepted timeout was stored when the script moved from server 3 back to server 1.
    EXPECT_EQ(dlg.records()[2].timeoutSeconds, 300);
    EXPECT_EQ(dlg.records()[2].channelList.text(), "0,1,2,3,4,5,6,7");  // 12 sensors: bounded
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(ForwardingDialogs, MerixMapsItsFieldsAndHandsAFullWidthCode) {
    for (std::uint16_t k = 0; k < 4; ++k) cache.merixServers[k] = merixEntry(k, "10.1.1.1");
    cache.merixServers[3].resumeLimitSeconds = 1234;  // none of the list's
    // With 3 sensors the rebuilt channel list is "0,1,2" again, the same as in merixEntry, so the
    // expected records need no change for it.
    servers.sensorCount = 3;
    CMerixSendDlg dlg(servers);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        // The echo mode is a property of the Qt widget that the driver calls used here do not
        // show, so the test reaches for the line edit itself.
        auto* code = qobject_cast<QLineEdit*>(d.dialog().item(CMerixSendDlg::kVerificationCodeId));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.text(CMerixSendDlg::kLocationId), "07");
        EXPECT_EQ(d.selection(CMerixSendDlg::kResumeId), 2);  // 600 s is "10"
        EXPECT_EQ(d.dialog().itemString(CMerixSendDlg::kResumeId, 2), "10");
        EXPECT_EQ(d.selection(CMerixSendDlg::kFrameLengthId), 1);
        d.select(CMerixSendDlg::kResumeId, 5);  // 60 minutes
        d.type(CMerixSendDlg::kLocationId, "3");
        d.type(CMerixSendDlg::kCodeZId, "BHZ");
        // Server 4's limit is none of the list's: the previous selection stays and is saved.
        d.select(CMerixSendDlg::kServerListId, 3);
        // Keeping the selection has a consequence on OK: server 4's 1234 is replaced by the 3600
        // that was chosen for server 1.
        EXPECT_EQ(d.selection(CMerixSendDlg::kResumeId), 5);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // Only the fields named below may differ from the cache; servers 2 and 3 are not shown at all
    // and have to come back as they were.
    std::array<monitor::MerixServerEntry, 4> expected = cache.merixServers;
    expected[0].resumeLimitSeconds = 3600;
    expected[0].locationCode = 3;
    expected[0].channelCodeZ.set("BHZ");
    expected[3].resumeLimitSeconds = 3600;
    EXPECT_EQ(dlg.settingValues().servers, expected);
    // Each record's server index is its place; the full-width code is kept whole.
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(dlg.settingValues().servers[k].serverIndex, k);
        // All 32 bytes are in use with no terminator, so reading the code must stop at the field's
        // width.
        EXPECT_EQ(dlg.settingValues().servers[k].verificationCode.text(), "abcdefghijklmnopqrstuvwxyz012345");
    }
}

TEST_F(ForwardingDialogs, MerixOwnChecks) {
    cache.merixServers[0] = merixEntry(0, "10.1.1.1");
    servers.sensorCount = 1;
    CMerixSendDlg dlg(servers);
    // The order follows the script: a location that is no number, a timeout above its range, then
    // a code that is too long.
    messages.expect(61719);
    messages.expect(61714);
    messages.expect(61716);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        // Letters fail in the number parse, before any range is looked at.
        d.type(CMerixSendDlg::kLocationId, "ab");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().stringId, 61719);
        EXPECT_EQ(d.focus(), CMerixSendDlg::kLocationId);
        d.type(CMerixSendDlg::kLocationId, "9");
        d.type(CMerixSendDlg::kTimeoutId, "65536");  // the wire holds a u16
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在0和65535之间的整数。”");
        d.type(CMerixSendDlg::kTimeoutId, "65535");
        // A code longer than 32 GBK bytes cannot go into its field.
        d.dialog().setItemText(CMerixSendDlg::kVerificationCodeId, "验证码验证码验证码验证码验证码验证码");
        d.press(ui::IDOK);
        // The 18 characters take two GBK bytes each, 36 in all, so the limit of 32 counts bytes
        // although the message speaks of characters.
        EXPECT_EQ(messages.take().text, "“请填入不多于32个的字符。”");
        // Three characters make 6 bytes, which fit.
        d.type(CMerixSendDlg::kVerificationCodeId, "验证码");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    EXPECT_EQ(check.text(8, 32), "验证码");
    // One sensor gives the channel list "0".
    EXPECT_EQ(check.text(88, 16), "0");
    // The timeout 65535 fills the two bytes at field offset 108 with FF, and the location 9
    // follows at 110. Indexing the raw frame needs 8 added to a field's offset.
    EXPECT_EQ((*frame)[8 + 108], 0xFF);
    EXPECT_EQ((*frame)[8 + 109], 0xFF);
    EXPECT_EQ((*frame)[8 + 110], 9);
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(ForwardingDialogs, NetDataServiceHandsItsKindAndValuesWithinRanges) {
    dataService.kind = 1;
    // Control port, first data port, timeout and number of connections. In the setting the kind
    // comes in front of these four.
    dataService.service = {5001, 8001, 30, 4};
    CNetDataServiceDlg dlg(dataService);
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CNetDataServiceDlg::kControlPortId), "5001");
        // 10 connections and 3600 seconds are the upper limits of their ranges and have to pass.
        d.type(CNetDataServiceDlg::kMaxConnectionsId, "10");
        d.type(CNetDataServiceDlg::kTimeoutId, "3600");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::NetDataService{1, 5001, 8001, 3600, 10}));

    // Each value lies just outside its range: 11 and 0 for 1 to 10, 4999 for a control port from
    // 5000, 9 for a timeout from 10, and 65536 for a port up to 65535.
    const struct {
        int id;
        const char* value;
        const char* message;
    } ranges[] = {
        {CNetDataServiceDlg::kMaxConnectionsId, "11", "“请填入一个在1和10之间的整数。”"},
        {CNetDataServiceDlg::kMaxConnectionsId, "0", "“请填入一个在1和10之间的整数。”"},
        {CNetDataServiceDlg::kControlPortId, "4999", "“请填入一个在5000和65535之间的整数。”"},
        {CNetDataServiceDlg::kTimeoutId, "9", "“请填入一个在10和3600之间的整数。”"},
        {CNetDataServiceDlg::kFirstDataPortId, "65536", "“请填入一个在8000和65535之间的整数。”"},
    };
    dataService.kind = 2;
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.value);
        // A new dialog for each row, so that a value refused in one row cannot spoil the next.
        CNetDataServiceDlg bad(dataService);
        messages.expect(61714);
        const auto sent = run(bad, [&](ui::DialogDriver& d) {
            d.type(r.id, r.value);
            d.press(ui::IDOK);
            EXPECT_FALSE(d.ended());
            EXPECT_EQ(messages.take().text, r.message);
            EXPECT_EQ(d.focus(), r.id);
            // A refused OK leaves the dialog open, so the script has to end it itself.
            d.press(ui::IDCANCEL);
        });
        EXPECT_EQ(sent, std::nullopt);
    }
    CNetDataServiceDlg fast(dataService);
    // Kind 2 uses the same dialog and the same fields; only the kind handed over tells the two
    // services apart.
    const auto fastFrame = pressOk(fast);
    ASSERT_TRUE(fastFrame);
    EXPECT_EQ(fast.settingValues().kind, 2);

    // A kind no opener gives refuses OK.
    dataService.kind = 0;
    CNetDataServiceDlg none(dataService);
    const auto noFrame = run(none, [](ui::DialogDriver& d) {
        // No message is expected here: the dialog just stays open, and after the cancel it has no
        // values.
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.press(ui::IDCANCEL);
    });
    EXPECT_EQ(noFrame, std::nullopt);
    EXPECT_FALSE(none.values());
}

TEST_F(ForwardingDialogs, NetDataServiceShowsTheCaptionItsOpenerGives) {
    const struct {
        int kind;
        int captionString;
        const char* caption;
    } cases[] = {
        {1, 405, "设置实时网络数据服务参数"},
        {2, 406, "设置快速数据服务参数"},
        {2, 0, "设置实时网络数据服务"},  // no string given: the template's caption
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captionString);
        dataService.kind = c.kind;
        dataService.captionString = c.captionString;
        CNetDataServiceDlg dlg(dataService);
        // The result is not used, because the caption can be read only while the script runs.
        run(dlg, [&](ui::DialogDriver& d) {
            // The Qt string is turned into UTF-8 to compare it with the literal.
            EXPECT_EQ(d.dialog().windowTitle().toStdString(), c.caption);
            d.press(ui::IDCANCEL);
        });
    }
}

TEST_F(ForwardingDialogs, TimeServersFillTheirFieldsAndAnEmptyOneIsZero) {
    cache.ntpServers[0].set("ntp.example.org");
    cache.ntpServers[1].set("old.example.org");
    CTimeServerDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CTimeServerDlg::kMainId), "ntp.example.org");
        // Clearing the edit must clear the stored name as well; "old.example.org" may not return
        // from the cache.
        d.type(CTimeServerDlg::kBackup1Id, "");
        // Exactly 20 characters, the full width of the field.
        d.type(CTimeServerDlg::kBackup2Id, "12345678901234567890");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(),
              (monitor::setting::TimeServer{{"ntp.example.org", "", "12345678901234567890"}}));

    // 21 bytes cannot be typed, and one set past the limit is refused.
    CTimeServerDlg longer(onCache());
    messages.expect(61716);
    const auto refused = run(longer, [&](ui::DialogDriver& d) {
        // setItemText puts the 21 characters in without the typing limit, so the length check made
        // on OK is what gets tested.
        d.dialog().setItemText(CTimeServerDlg::kMainId, "123456789012345678901");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入不多于20个的字符。”");
        d.press(ui::IDCANCEL);
    });
    EXPECT_EQ(refused, std::nullopt);
}

TEST_F(ForwardingDialogs, AlarmNumbersTakeRowsUpToTheFirstEmptyOne) {
    // This number belongs to the list of kind 1. The first dialog opens on kind 0 and must not
    // show or send it.
    cache.quakeAlarmNumbers[0].set("10086");
    CSmsAlarmDlg dlg(onCache());
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        CGridCtrl& g = dlg.grid();
        // One heading row and five rows for numbers.
        EXPECT_EQ(g.RowCount(), 6);
        EXPECT_EQ(g.ColWidth(1), 200);
        EXPECT_EQ(dialog_grid::cellText(g, 0, 1), "号码");
        EXPECT_EQ(dialog_grid::cellText(g, 5, 0), "5");
        g.SetCellText(1, 1, "13800000000");
        g.SetCellText(2, 1, "10086");
        // Reading stops at the first empty row, so the result holds two numbers and not three.
        g.SetCellText(4, 1, "12345");  // after the empty row 3: not taken
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::SmsAlarm{0, {"13800000000", "10086"}}));

    // The kind switch refills the grid from the other list and drops what was typed; kind 1
    // reads up to 20 rows; a 13-byte number is refused, never cut or let past its field.
    CSmsAlarmDlg quake(onCache());
    messages.expect(61716);
    const auto second = run(quake, [&](ui::DialogDriver& d) {
        // Typed into the list of kind 0; it must not appear among the numbers of kind 1 after the
        // switch.
        quake.grid().SetCellText(1, 1, "999");
        d.select(CSmsAlarmDlg::kKindId, 1);
        CGridCtrl& g = quake.grid();
        // One heading row and twenty number rows, all of which are filled below.
        EXPECT_EQ(g.RowCount(), 21);
        EXPECT_EQ(dialog_grid::cellText(g, 1, 1), "10086");
        for (int row = 2; row <= 20; ++row) g.SetCellText(row, 1, QString::number(row));
        // Replaces the "20" that the loop wrote with 13 digits, one more than the field holds, so
        // the last row is the only one refused.
        g.SetCellText(20, 1, "1234567890123");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入不多于12个的字符。”");
        EXPECT_FALSE(d.ended());
        g.SetCellText(20, 1, "123456789012");  // the whole field
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(second);
    // Twenty numbers in row order: the cached one, then "2" to "19", then the 12 digits of row 20.
    std::vector<std::string> numbers = {"10086"};
    for (int row = 2; row < 20; ++row) numbers.push_back(std::to_string(row));
    numbers.push_back("123456789012");
    EXPECT_EQ(quake.settingValues(), (monitor::setting::SmsAlarm{1, numbers}));
}

TEST_F(ForwardingDialogs, CancelBuildsNothing) {
    dataService.kind = 1;
    dataService.service = {5000, 8000, 30, 4};
    cache.activeSend[0] = activeEntry(0, "10.0.0.1", 0);
    cache.merixServers[0] = merixEntry(0, "10.1.1.1");
    // Held through the base class, so one loop can run five dialogs of different types.
    std::vector<std::unique_ptr<monitor::ParamDialog>> dialogs;
    dialogs.push_back(std::make_unique<CActiveSendDlg>(servers));
    dialogs.push_back(std::make_unique<CMerixSendDlg>(servers));
    dialogs.push_back(std::make_unique<CNetDataServiceDlg>(dataService));
    dialogs.push_back(std::make_unique<CTimeServerDlg>(onCache()));
    dialogs.push_back(std::make_unique<CSmsAlarmDlg>(onCache()));
    for (auto& dlg : dialogs) {
        SCOPED_TRACE(dlg->dialogTemplate().id);
        const auto frame = run(*dlg, [](ui::DialogDriver& d) {
            // Only a dialog that has a control with this id gets an edit; typing to an id that a
            // dialog lacks would address no control.
            if (d.dialog().hasItem(CActiveSendDlg::kPortId)) d.type(CActiveSendDlg::kPortId, "6001");
            d.pressEscape();
        });
        EXPECT_EQ(frame, std::nullopt);
        EXPECT_FALSE(dlg->values());
    }
}

TEST_F(ForwardingDialogs, RenderedRepliesComeBackUnchangedOnOk) {
    monitor::testing::RecordingEffects effects;
    // The number of sensors has to match the helpers' "0,1,2". OK rebuilds the list of the shown
    // server, and with another count the frame would differ from the reply.
    servers.sensorCount = 3;

    monitor::ActiveSendReply active;
    // k % 3 gives the types 0, 1, 2 and 0, so each data type makes the round trip.
    for (std::uint16_t k = 0; k < 4; ++k) active.servers[k] = activeEntry(k, "172.16.0.9", k % 3);
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(active), effects);
    // Enables the third type, which server 3 has in this reply.
    servers.modelFlag = 1;
    CActiveSendDlg activeDlg(servers);
    EXPECT_EQ(pressOk(activeDlg), monitor::replyFrame(active, 0xA032));

    monitor::MerixServersReply merix;
    for (std::uint16_t k = 0; k < 4; ++k) merix.servers[k] = merixEntry(k, "172.16.0.10");
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(merix), effects);
    CMerixSendDlg merixDlg(servers);
    bytes::LeWriter payload;
    writeReply(merix, payload);
    // The frame carries two zero bytes more than the reply, so it is put together here and not by
    // replyFrame.
    payload.zeros(2);
    EXPECT_EQ(pressOk(merixDlg), monitor::InstrumentFrame::build(0xA037, payload.data()));

    monitor::NtpServersReply ntp;
    ntp.names[0].set("ntp.example.org");
    // Twenty characters without a terminator: the name fills its field and must come back with no
    // byte cut.
    ntp.names[2].set("12345678901234567890", false);
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(ntp), effects);
    CTimeServerDlg ntpDlg(onCache());
    EXPECT_EQ(pressOk(ntpDlg), monitor::replyFrame(ntp, 0xA07C));

    monitor::AlarmNumbersReply alarms;
    // The dialog is not told a kind and the script does not choose one, so the rendered reply has
    // to make it open on kind 1 for the frame to match.
    alarms.kind = 1;
    alarms.count = 3;
    alarms.numbers[0].set("13800000000");
    // Twelve digits without a terminator, again the full width of the field.
    alarms.numbers[1].set("123456789012", false);
    alarms.numbers[2].set("10086");
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(alarms), effects);
    CSmsAlarmDlg alarmDlg(onCache());
    EXPECT_EQ(pressOk(alarmDlg), monitor::replyFrame(alarms, 0xA07D));

    monitor::DataServiceReply service{5002, 8002, 120, 6};
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(service), effects);
    dataService.kind = 1;
    // The dialog does not read the cache for its service values; as its opener would, the test
    // passes on what the rendered reply left there.
    dataService.service = cache.realtimeService;
    CNetDataServiceDlg serviceDlg(dataService);
    EXPECT_EQ(pressOk(serviceDlg), monitor::replyFrame(service, 0xA030));
}

}  // namespace
