// The event decision, event recording and timed trigger dialogs end to end through the scripted
// runner.
#include <gtest/gtest.h>

#include <QDateTime>
#include <array>
#include <functional>
#include <optional>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/core/settings/local_time.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/event_decision_dlg.h"
#include "monitor/ui/dialogs/event_record_dlg.h"
#include "monitor/ui/dialogs/timed_trigger_dlg.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/frame_check.h"
#include "support/qt_test_app.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test goes from an instrument report or cached values, through a scripted dialog, to the
// setting values and the frame built from them. Comparing that frame with one made from the report
// shows that an untouched dialog changes nothing.
class EventDialogs : public testsupport::SettingDialogTest {
  protected:
    // The frame the settings build from the values the dialog hands over.
    std::optional<Bytes> run(monitor::ParamDialog& dlg, std::function<void(ui::DialogDriver&)> script) {
        // The optional is empty when the dialog hands over no values, as after a cancel.
        return testsupport::frameOf(testsupport::runScripted(dlg, std::move(script)));
    }
};

// The picker value of a local date and time.
QDateTime localPicker(std::int64_t instant) {
    // Going through the program's own local time conversion keeps the expected picker values right
    // in whatever time zone the tests run.
    const monitor::LocalTimeParts p = monitor::localTimeParts(instant);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

TEST_F(EventDialogs, EventDecisionSendsTheReportedDecisionBackAsItCame) {
    // The order is mode, trigger count, time window, end count.
    report(monitor::EventDecisionReply{1, 2, 10, 1});
    CEventDecisionDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CEventDecisionDlg::kModeListId), 1);
        EXPECT_EQ(d.text(CEventDecisionDlg::kTimeWindowId), "10");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::EventDecision{monitor::kDecisionJoint, 2, 10, 1}));

    // Words the i16 cache holds as negative go back as the u16 the instrument sent.
    const monitor::EventDecisionReply wide{1, -1, -536, 3};
    // Read as unsigned 16-bit words, -1 is 65535 and -536 is 65536 - 536 = 65000. The dialog must
    // show and send these, not the negative numbers.
    report(wide);
    CEventDecisionDlg second(onCache());
    const auto again = run(second, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CEventDecisionDlg::kTriggerCountId), "65535");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(again);
    EXPECT_EQ(second.settingValues(),
              (monitor::setting::EventDecision{monitor::kDecisionJoint, 65535, 65000, 3}));
    // The expected frame is made from the reported reply itself, so the words have to come back
    // bit for bit.
    EXPECT_EQ(again, monitor::replyFrame(wide, 0xA041));
}

TEST_F(EventDialogs, EventDecisionTypedValuesAndTheirChecks) {
    cache.eventDecisionMode = 5;  // a joint decision, whatever its number
    CEventDecisionDlg dlg(onCache());
    // Messages are expected in the order in which the script provokes them: first the range
    // refusal of 70000, then the parse refusal of -1.
    messages.expect(ui::kMsgIntRange);
    messages.expect(ui::kMsgParseUInt);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CEventDecisionDlg::kModeListId), 1);
        d.select(CEventDecisionDlg::kModeListId, 0);
        d.type(CEventDecisionDlg::kTriggerCountId, "70000");
        d.press(ui::IDOK);
        // take() removes the message, so the next take() returns the one from the second refusal.
        EXPECT_EQ(messages.take().text, "“请填入一个在0和65535之间的整数。”");
        EXPECT_EQ(d.focus(), CEventDecisionDlg::kTriggerCountId);
        EXPECT_FALSE(d.ended());
        // 65535 is the top of the range and has to pass; the following refusal therefore concerns
        // the end count alone.
        d.type(CEventDecisionDlg::kTriggerCountId, "65535");
        d.type(CEventDecisionDlg::kEndCountId, "-1");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个正整数。”");
        d.type(CEventDecisionDlg::kEndCountId, "2");
        d.type(CEventDecisionDlg::kTimeWindowId, "30");
        d.select(CEventDecisionDlg::kModeListId, 1);  // "全部地震计进行综合判定"
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // The mode sent is the joint constant that belongs to the selected line, not the 5 that was in
    // the cache.
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::EventDecision{monitor::kDecisionJoint, 65535, 30, 2}));
}

TEST_F(EventDialogs, EventRecordingFromTheDocumentsValues) {
    // The instrument's report goes into the document's fields, which the command gives the dialog.
    const monitor::EventRecordReply reported{1, 20, 20};
    report(reported);
    // The order here is seconds before, seconds after, enabled, whereas the reply and the setting
    // put enabled first.
    const monitor::EventRecordGiven given{fields.eventPreSeconds, fields.eventPostSeconds,
                                          fields.eventRecordEnabled};
    CEventRecordDlg dlg(given);
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.checked(CEventRecordDlg::kRecordId), ui::kChecked);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::EventRecord{1, 20, 20}));
    EXPECT_EQ(frame, monitor::replyFrame(reported, 0xA07E));

    // Opens on the same given values, 20 and 20 seconds with recording on, since the first dialog
    // worked on its own copy.
    CEventRecordDlg edited(given);
    messages.expect(ui::kMsgIntRange);
    const auto second = run(edited, [&](ui::DialogDriver& d) {
        // The box starts checked, so one press turns recording off and the setting carries 0.
        d.press(CEventRecordDlg::kRecordId);
        d.type(CEventRecordDlg::kPreSecondsId, "70000");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在0和65535之间的整数。”");
        EXPECT_EQ(d.focus(), CEventRecordDlg::kPreSecondsId);
        d.type(CEventRecordDlg::kPreSecondsId, "65535");
        d.type(CEventRecordDlg::kPostSecondsId, "60");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(second);
    // Here the two times differ, 65535 before and 60 after, so an exchange of the two fields would
    // show; with 20 and 20 above it could not.
    EXPECT_EQ(edited.settingValues(), (monitor::setting::EventRecord{0, 65535, 60}));
}

TEST_F(EventDialogs, TimedTriggersReportedGoBackEachInItsOwnSlot) {
    // Trigger 1 on, trigger 2 never set, trigger 3 on an hour later.
    monitor::TimedTriggersReply reported;
    // A trigger is its enabled flag, its instant and its record length in seconds.
    reported.triggers[0] = {1, 1700000000, 60};
    reported.triggers[2] = {1, 1700003600, 120};
    report(reported);
    CTimedTriggerDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        // Each trigger's pickers open on its own instant; the unset one on 1970-01-01 local.
        EXPECT_EQ(d.dialog().dateTime(CTimedTriggerDlg::kDateIds[0]).date(), localPicker(1700000000).date());
        // A date picker is compared by date and a time picker by time of day, since only that half
        // of each one counts.
        EXPECT_EQ(d.dialog().dateTime(CTimedTriggerDlg::kTimeIds[2]).time(), localPicker(1700003600).time());
        EXPECT_EQ(d.dialog().dateTime(CTimedTriggerDlg::kDateIds[1]).date(), localPicker(0).date());
        EXPECT_EQ(d.checked(CTimedTriggerDlg::kEnabledIds[1]), ui::kUnchecked);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues().sensor, 0);
    // The empty braces zero all slots, so trigger 2 is expected as off, with instant 0 and length
    // 0. Packing the two set triggers together would fail here.
    std::array<monitor::TimedTriggerEntry, monitor::kTimedTriggerCount> expected{};
    expected[0] = {1, 1700000000, 60};
    expected[2] = {1, 1700003600, 120};
    EXPECT_EQ(dlg.settingValues().triggers, expected);
    EXPECT_EQ(frame, monitor::replyFrame(reported, 0xA042));
}

TEST_F(EventDialogs, ATimedTriggerIsTheDateOfItsDatePickerAtTheTimeOfItsTimePicker) {
    CTimedTriggerDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        // Each picker also gets a decoy half: 09:00 in the date picker and 1999-12-31 in the time
        // picker. Only 2021-03-05 and 14:30:15 may reach the trigger.
        d.setDateTime(CTimedTriggerDlg::kDateIds[1], QDateTime(QDate(2021, 3, 5), QTime(9, 0, 0)));
        d.setDateTime(CTimedTriggerDlg::kTimeIds[1], QDateTime(QDate(1999, 12, 31), QTime(14, 30, 15)));
        d.type(CTimedTriggerDlg::kLengthIds[1], "45");
        d.press(CTimedTriggerDlg::kEnabledIds[2]);  // trigger 3 on, trigger 2 left off
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const monitor::setting::TimedTrigger values = dlg.settingValues();
    EXPECT_EQ(values.sensor, 0);
    // A trigger that is off still hands over its instant and its length, so its edits are not
    // lost.
    EXPECT_EQ(values.triggers[1].enabled, 0);  // trigger 2 off
    EXPECT_EQ(values.triggers[1].triggerTime, monitor::localInstant({2021, 3, 5, 14, 30, 15}));
    EXPECT_EQ(values.triggers[1].recordSeconds, 45);
    EXPECT_EQ(values.triggers[2].enabled, 1);      // trigger 3 on
    EXPECT_EQ(values.triggers[2].triggerTime, 0);  // the pickers' cached instant 0
}

TEST_F(EventDialogs, TimedTriggersRefuseAnInstantTheFrameCannotCarry) {
    CTimedTriggerDlg dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        // 2040-01-01 is about 2208988800 seconds after 1970, above 2147483647, the largest signed
        // 32-bit number; 2030-01-01 is about 1893456000 and fits. Trigger 3 is never switched on
        // here, so the check covers triggers that are off as well.
        d.setDateTime(CTimedTriggerDlg::kDateIds[2], QDateTime(QDate(2040, 1, 1), QTime(0, 0, 0)));
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.focus(), CTimedTriggerDlg::kDateIds[2]);
        d.setDateTime(CTimedTriggerDlg::kDateIds[2], QDateTime(QDate(2030, 1, 1), QTime(0, 0, 0)));
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // The time picker still holds the time of day of the cached instant 0.
    const monitor::LocalTimeParts zero = monitor::localTimeParts(0);
    EXPECT_EQ(dlg.settingValues().triggers[2].triggerTime,
              monitor::localInstant({2030, 1, 1, zero.hour, zero.minute, zero.second}));
}

TEST_F(EventDialogs, CancelBuildsNothingInAnyOfTheThree) {
    report(monitor::EventDecisionReply{1, 2, 10, 1});
    CEventDecisionDlg decision(onCache());
    CEventRecordDlg record(monitor::EventRecordGiven{});
    CTimedTriggerDlg timed(onCache());
    // Pairs each dialog with one of its number edits, so that a single loop can change something
    // in each before cancelling.
    const std::pair<monitor::ParamDialog*, int> edited[] = {{&decision, CEventDecisionDlg::kTriggerCountId},
                                                            {&record, CEventRecordDlg::kPreSecondsId},
                                                            {&timed, CTimedTriggerDlg::kLengthIds[0]}};
    for (const auto& [dlg, id] : edited) {
        EXPECT_EQ(run(*dlg,
                      [id = id](ui::DialogDriver& d) {
                          // 7 is a value the field can hold, so the missing result comes from the
                          // cancel and not from a refused input.
                          d.type(id, "7");
                          d.press(ui::IDCANCEL);
                      }),
                  std::nullopt);
        EXPECT_FALSE(dlg->values());
    }
}

}  // namespace
