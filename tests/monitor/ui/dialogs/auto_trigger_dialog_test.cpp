// The automatic trigger dialog through the scripted runner: the cached triggers, the three
// actions and the values they hand over, the detection levels and their preset files, the
// checks. The frames these values make are checked byte for byte with the settings
// (setting_road_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "monitor/core/settings/trigger_cases.h"
#include "monitor/core/settings/trigger_presets.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/auto_trigger_dlg.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/comma_locale.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

using Dlg = CAutoTriggerDlg;
using monitor::TriggerActionSetting;
using monitor::TriggerEntry;
using monitor::TriggerValues;
using monitor::setting::TriggerAction;
using namespace testsupport::triggers;

// The dialog runs on a cached trigger list and a private cfg folder, and the add, modify or delete
// action it hands over is compared with an expected one. report() fills the cache, run() builds a
// new dialog on the cache and folder, plays the script and returns the action, or nothing when the
// dialog was left otherwise. Cache and folder outlive a run, so one test can report a trigger,
// send it and report the result again. Both must be prepared before run(), because the dialog
// loads the first trigger and matches it with the presets on opening.
class AutoTriggerDialog : public testsupport::SettingDialogTest {
  protected:
    void SetUp() override {
        SettingDialogTest::SetUp();
        std::filesystem::create_directories(cfg());
        // Levels 0 to 3 of the dialog take their values from rate1.cfg to rate4.cfg; level 4 is
        // the custom one and has no file. The files are copied because some tests rewrite or
        // remove them, which must not touch the project's own cfg folder.
        for (const char* name : {"channel.cfg", "rate1.cfg", "rate2.cfg", "rate3.cfg", "rate4.cfg"}) {
            std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / "cfg" / name,
                                       cfg() / name);
        }
    }

    std::filesystem::path cfg() const { return app.path() / "cfg"; }

    // The values the dialog handed to the settings when one of its buttons ended it handing
    // them over; none when it ended otherwise.
    std::optional<TriggerAction> run(std::function<void(ui::DialogDriver&)> script) {
        // A new dialog for each run, so nothing typed in one run shows up in the next.
        Dlg dlg(onCacheAnd(app.path()));
        const std::optional<monitor::setting::Values> values =
            testsupport::runScripted(dlg, std::move(script));
        if (!values) return std::nullopt;
        // The values handed to the runner and those the dialog reports itself must agree. std::get
        // throws if the dialog handed over a setting of another kind.
        EXPECT_EQ(std::get<TriggerAction>(*values), dlg.settingValues());
        return std::get<TriggerAction>(*values);
    }
    // The instrument's trigger list rendered into the cache as the reply pump does.
    void report(std::vector<TriggerEntry> entries) {
        // The entries must fit the reply's array, as the loop does not check; the tests pass three
        // at most.
        monitor::TriggerListReply reply;
        for (std::size_t i = 0; i < entries.size(); ++i) reply.entries[i] = entries[i];
        reply.entryCount = entries.size();
        // Qualified because this class's own report() hides the base class's overloads.
        SettingDialogTest::report(reply);
    }

    testsupport::TempFolder app;
};

// Covers the opening state with an empty cache, and that Add does nothing until a method is
// chosen. The defaults already count as the custom level, index 4, so their fields can be edited
// at once.
TEST_F(AutoTriggerDialog, WithoutCachedTriggersTheDefaultsShowAndAddNeedsAMethod) {
    const auto sent = run([](ui::DialogDriver& d) {
        EXPECT_EQ(d.dialog().itemCount(Dlg::kTriggerListId), 0);
        EXPECT_EQ(d.text(Dlg::kMaxEventId), "300");
        EXPECT_EQ(d.text(Dlg::kEndWindowId), "5");
        EXPECT_EQ(d.text(Dlg::kLongWindowId), "60");
        EXPECT_EQ(d.text(Dlg::kShortWindowId), "0.5");
        EXPECT_EQ(d.text(Dlg::kVerifyWindowId), "1.5");
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 4);
        EXPECT_EQ(d.dialog().itemString(Dlg::kLevelListId, 4), "自定义");
        EXPECT_EQ(d.selection(Dlg::kMethodListId), -1);
        EXPECT_EQ(d.text(Dlg::kTotalVotesId), "1");
        EXPECT_EQ(d.text(Dlg::kVerticalVotesId), "1");
        EXPECT_EQ(d.text(Dlg::kNorthSouthVotesId), "0");
        EXPECT_EQ(d.text(Dlg::kEastWestVotesId), "0");
        EXPECT_EQ(d.text(Dlg::kLevelTriggerId), "10");
        EXPECT_EQ(d.text(Dlg::kLevelEndId), "6");
        EXPECT_EQ(d.text(Dlg::kVerticalLabelId), "垂直：");
        EXPECT_EQ(d.text(Dlg::kEastWestLabelId), "东西：");
        EXPECT_EQ(d.text(Dlg::kNorthSouthLabelId), "北南：");
        EXPECT_EQ(d.text(Dlg::kTriggerLabelId), "触发阈值:");
        EXPECT_EQ(d.text(Dlg::kVerifyLabelId), "验证阈值：");
        // No method chosen: nothing is built, the method list has the focus.
        d.press(Dlg::kAddId);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.focus(), Dlg::kMethodListId);
        // With a method chosen the same button now ends the dialog. The window and vote fields
        // keep their defaults and go out with the typed thresholds.
        d.select(Dlg::kMethodListId, 1);
        d.select(Dlg::kFilterListId, 2);
        d.type(Dlg::kTriggerThresholdId, "4.0");
        d.type(Dlg::kVerifyThresholdId, "2.0");
        d.type(Dlg::kEndThresholdId, "1.5");
        d.press(Dlg::kAddId);
    });
    // No line was selected, so the action carries trigger number 0.
    EXPECT_EQ(sent, triggerAction(TriggerActionSetting::kAdd, 0, addedWithoutCachedTriggers()));
}

// Each row opens a new dialog on the same three triggers, selects a line, edits if asked and
// presses one button. The expected action always carries the number of the selected trigger, for
// add as well.
TEST_F(AutoTriggerDialog, TheActionsOnTheSelectedTriggerSendItsEntry) {
    report({kStaLta, kLevel, kGal});
    struct Row {
        const char* what;
        // The position in the list, counted from 0. The action carries the trigger's own number
        // instead.
        int line;
        int button;
        // May be null for a row without edits. The loop tests it first, since calling an empty
        // std::function throws.
        std::function<void(ui::DialogDriver&)> edit;
        TriggerAction expected;
    };
    // The first trigger is loaded on opening, the selected one over it.
    TriggerValues edited = loaded({kStaLta, kStaLta});
    edited.triggerThreshold = 0.6F;
    edited.northSouthVotes = 0;
    // loaded() takes the triggers in the order in which the dialog loads them. kStaLta comes first
    // even for a row about kLevel, so whatever kLevel leaves alone is still kStaLta's.
    TriggerValues levelAdded = loaded({kStaLta, kLevel});
    levelAdded.levelEndWindow = 4.0F;
    const Row rows[] = {
        {"unchanged modify", 0, Dlg::kModifyId, nullptr,
         triggerAction(TriggerActionSetting::kModify, kStaLta.triggerNumber, loaded({kStaLta, kStaLta}))},
        {"edited modify", 0, Dlg::kModifyId,
         [](ui::DialogDriver& d) {
             d.type(Dlg::kTriggerThresholdId, "0.6");
             d.type(Dlg::kNorthSouthVotesId, "0");
         },
         triggerAction(TriggerActionSetting::kModify, kStaLta.triggerNumber, edited)},
        {"delete a level trigger", 1, Dlg::kDeleteId, nullptr,
         triggerAction(TriggerActionSetting::kDelete, kLevel.triggerNumber, loaded({kStaLta, kLevel}))},
        // Add hands over the number of the selected line, as the frame's layout says.
        {"add beside a level trigger", 1, Dlg::kAddId,
         [](ui::DialogDriver& d) { d.type(Dlg::kLevelEndWindowId, "4"); },
         triggerAction(TriggerActionSetting::kAdd, kLevel.triggerNumber, levelAdded)},
        {"unchanged gal trigger", 2, Dlg::kModifyId,
         [](ui::DialogDriver& d) { EXPECT_EQ(d.text(Dlg::kTriggerLabelId), "触发阈值(gal):"); },
         triggerAction(TriggerActionSetting::kModify, kGal.triggerNumber, loaded({kStaLta, kGal}))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto sent = run([&](ui::DialogDriver& d) {
            // Index 1 shows as trigger 5, which tells position and number apart: sending the index
            // would name another trigger.
            EXPECT_EQ(d.dialog().itemString(Dlg::kTriggerListId, 1), "触发器5");
            // The first trigger's values fill the fields at opening, but no line is selected. That
            // is why modify and delete have nothing to act on yet.
            EXPECT_EQ(d.selection(Dlg::kTriggerListId), -1);
            // Without a selected line, modify and delete do nothing.
            d.press(Dlg::kModifyId);
            d.press(Dlg::kDeleteId);
            EXPECT_FALSE(d.ended());
            d.select(Dlg::kTriggerListId, r.line);
            if (r.edit) r.edit(d);
            d.press(r.button);
        });
        EXPECT_EQ(sent, r.expected);
    }
}

// Follows a preset full circle: recognised in a reported trigger, chosen from the list, sent with
// Add, reported back and recognised again.
TEST_F(AutoTriggerDialog, ATriggerEqualToAPresetShowsItsLevelAndAPresetSentComesBackAsThatLevel) {
    // One differing field is enough to lose the level. With 6 tenths the short window shows as
    // "0.6" and the trigger counts as custom.
    TriggerEntry offByOne = kSensitive;
    offByOne.shortWindowTenths = 6;
    report({offByOne, kSensitive});
    const auto sent = run([](ui::DialogDriver& d) {
        d.select(Dlg::kTriggerListId, 1);
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 1);  // "灵敏"
        // A preset locks the fields it sets, while the level list stays enabled so that another
        // level can still be chosen.
        EXPECT_FALSE(d.enabled(Dlg::kShortWindowId));
        EXPECT_FALSE(d.enabled(Dlg::kTriggerThresholdId));
        EXPECT_FALSE(d.enabled(Dlg::kFilterListId));
        EXPECT_TRUE(d.enabled(Dlg::kLevelListId));
        EXPECT_FALSE(d.enabled(Dlg::kLevelTriggerId));
        // Going back to the custom trigger must unlock the fields again, not just change the level
        // shown.
        d.select(Dlg::kTriggerListId, 0);
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 4);  // "自定义"
        EXPECT_TRUE(d.enabled(Dlg::kShortWindowId));
        EXPECT_EQ(d.text(Dlg::kShortWindowId), "0.6");
        // Choosing "极灵敏" takes rate1.cfg's values and locks them; Add sends them.
        d.select(Dlg::kLevelListId, 0);
        EXPECT_EQ(d.text(Dlg::kVerifyWindowId), "1");
        EXPECT_EQ(d.text(Dlg::kTriggerThresholdId), "2.5");
        EXPECT_FALSE(d.enabled(Dlg::kVerifyWindowId));
        d.press(Dlg::kAddId);
    });
    ASSERT_TRUE(sent);
    // The expected values come from the same file through the preset reader. The status is
    // asserted first, so that an unread preset is not taken for the expected one.
    const monitor::PresetFile veryHigh = monitor::readTriggerPreset(app.path(), 0);
    ASSERT_EQ(veryHigh.status, monitor::PresetStatus::Read);
    TriggerValues expected = loaded({offByOne, kSensitive, offByOne});
    monitor::applyPreset(veryHigh.preset, expected);
    expected.level = 0;
    EXPECT_EQ(sent, triggerAction(TriggerActionSetting::kAdd, offByOne.triggerNumber, expected));
    EXPECT_EQ(sent->values.method, 1);
    EXPECT_EQ(sent->values.triggerThreshold, 2.5F);

    // The instrument reports the new trigger: it shows as "极灵敏".
    std::optional<TriggerEntry> added = monitor::triggerActionEntry(sent->values, sent->action, sent->number);
    ASSERT_TRUE(added);
    // The new trigger gets a number of its own. The level is expected to be recognised all the
    // same.
    added->triggerNumber = 9;
    report({*added});
    const auto again = run([](ui::DialogDriver& d) {
        d.select(Dlg::kTriggerListId, 0);
        // The values went from floats to the entry's integers and back. A change on that way would
        // make the trigger show as custom, 4, instead of 0.
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 0);
        d.press(ui::IDCANCEL);
    });
    EXPECT_EQ(again, std::nullopt);
}

// Thresholds are compared as the dialog shows them. 0.53 has no exact float form, so a value made
// from hundredths and one read from the file need not be bit for bit equal, though both show as
// "0.53".
TEST_F(AutoTriggerDialog, PresetThresholdsMatchAsTheyAreShown) {
    // Gives rate2.cfg, level 1, the values of kStaLta. This has to happen before the dialog opens,
    // as the first match is made then.
    std::ofstream(cfg() / "rate2.cfg", std::ios::binary | std::ios::trunc)
        << "N 2\r\nL 60.0\r\nS 0.5\r\nV 1.5\r\nE 5.0\r\nT 0.53\r\nVT 1.15\r\nET 0.29\r\nM 300\r\nF 3\r\n";
    report({kStaLta});
    const auto sent = run([](ui::DialogDriver& d) {
        // Nothing is selected yet: the level comes from the first trigger, which is loaded on
        // opening.
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 1);
        d.select(Dlg::kTriggerListId, 0);
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 1);
        EXPECT_EQ(d.text(Dlg::kTriggerThresholdId), "0.53");
        d.press(Dlg::kModifyId);
    });
    TriggerValues expected = loaded({kStaLta, kStaLta});
    // The level is all that the match adds; the other values stay as loaded from the trigger.
    expected.level = 1;
    EXPECT_EQ(sent, triggerAction(TriggerActionSetting::kModify, kStaLta.triggerNumber, expected));
}

// A preset that cannot be read gives one box for each attempt and leaves the fields alone. The
// attempts are the matching pass on opening, the one on selecting the trigger, and the two choices
// from the level list.
TEST_F(AutoTriggerDialog, APresetFileThatCannotBeUsedIsToldOnceAndChangesNothing) {
    std::filesystem::remove(cfg() / "rate3.cfg");
    // This file can be opened but is refused too, with the same box as the missing one.
    std::ofstream(cfg() / "rate4.cfg", std::ios::binary | std::ios::trunc)
        << "N 4\r\nL 60.0\r\nS 1.0\r\nV 2.0\r\nE 10.0\r\nT 6.0\r\nVT 3.0\r\nET 2.0\r\nM 300\r\nF 9\r\n";
    // With 200 seconds the trigger equals no preset, so each matching pass goes on to rate3.cfg
    // and rate4.cfg and ends at the custom level.
    TriggerEntry custom = kSensitive;
    custom.maxTriggerSeconds = 200;
    report({custom});
    const std::string missing = "打开文件失败！\n" + (cfg() / "rate3.cfg").string();
    // One box for rate3.cfg and one for the broken rate4.cfg on each matching pass.
    for (int i = 0; i < 4; ++i) messages.expect(219);
    // With the four boxes of the two passes, these two make six in all.
    messages.expect(219);  // choosing "正常"
    messages.expect(219);  // choosing "低灵敏"
    const auto sent = run([&](ui::DialogDriver& d) {
        EXPECT_EQ(messages.shown().size(), 2u);
        d.select(Dlg::kTriggerListId, 0);
        EXPECT_EQ(messages.shown().size(), 4u);
        // Index 2 is the first box of the second pass, which meets rate3.cfg before rate4.cfg.
        EXPECT_EQ(messages.shown()[2].text, missing);
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 4);
        // Typed before the failing choices, to show that they do not reload or clear the fields.
        d.type(Dlg::kLongWindowId, "30");
        d.select(Dlg::kLevelListId, 2);
        EXPECT_EQ(messages.shown().back().text, missing);
        d.select(Dlg::kLevelListId, 3);
        EXPECT_EQ(messages.shown().back().text, "打开文件失败！\n" + (cfg() / "rate4.cfg").string());
        // Nothing of either file: the custom level, its fields and what was typed stay.
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 4);
        EXPECT_TRUE(d.enabled(Dlg::kLongWindowId));
        EXPECT_EQ(d.text(Dlg::kLongWindowId), "30");
        EXPECT_EQ(d.text(Dlg::kShortWindowId), "0.5");
        EXPECT_EQ(d.selection(Dlg::kFilterListId), 2);
        d.press(Dlg::kModifyId);
    });
    // All six queued boxes were used up, so no attempt stayed silent.
    EXPECT_TRUE(messages.scriptDone());
    TriggerValues expected = loaded({custom, custom});
    expected.longWindow = 30.0F;
    EXPECT_EQ(sent, triggerAction(TriggerActionSetting::kModify, custom.triggerNumber, expected));
}

// Tries values at and beyond the limits, and shows that the method decides what is checked: a
// field it does not send may hold a value that is too large.
TEST_F(AutoTriggerDialog, ValuesOutsideTheirWireFieldsAreRefused) {
    struct Row {
        int method;
        int id;
        const char* typed;
        const char* message;  // nullptr: accepted
    };
    // The limits come from a largest integer of 32767. Methods 1 and 2 send thresholds in
    // hundredths, so 400 would be 40000 and is refused, while method 3 sends whole numbers and
    // accepts it. Windows go in tenths: 3276.7 just fits, and 3276.8 would be 32768.
    const Row rows[] = {
        {1, Dlg::kTriggerThresholdId, "400", "“请填入一个在0和327.67之间的整数。”"},
        {2, Dlg::kEndThresholdId, "-0.01", "“请填入一个在0和327.67之间的整数。”"},
        {3, Dlg::kTriggerThresholdId, "400", nullptr},
        {3, Dlg::kVerifyThresholdId, "32768", "“请填入一个在0和32767之间的整数。”"},
        {1, Dlg::kTotalVotesId, "40000", "“请填入一个在0和32767之间的整数。”"},
        {0, Dlg::kEastWestVotesId, "32768", "“请填入一个在0和32767之间的整数。”"},
        {1, Dlg::kMaxEventId, "0", "“请填入一个在1和32767之间的整数。”"},
        {1, Dlg::kLongWindowId, "3276.8", "“请填入一个在0和3276.7之间的整数。”"},
        {3, Dlg::kShortWindowId, "3276.7", nullptr},
        {1, Dlg::kEndWindowId, "0", "“请填入一个在0.1和3276.7之间的整数。”"},
        {0, Dlg::kLevelEndWindowId, "3276.8", "“请填入一个在0和3276.7之间的整数。”"},
        {1, Dlg::kLevelEndWindowId, "3276.8", nullptr},  // not sent by STA/LTA
        {0, Dlg::kLevelTriggerId, "40000", "“请填入一个在0和32767之间的整数。”"},
        {2, Dlg::kLevelEndId, "32768", "“请填入一个在0和32767之间的整数。”"},
        {1, Dlg::kLevelEndId, "40000", nullptr},  // not sent by STA/LTA
        {1, Dlg::kVerticalVotesId, "-1", "“请填入一个正整数。”"},
        {1, Dlg::kTriggerThresholdId, "1,5", "请键入一个数。"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.method) + " " + r.typed);
        // The same id, 0, serves for all rows; which message came up is decided by comparing its
        // text in the script.
        if (r.message != nullptr) messages.expect(0);
        const auto sent = run([&](ui::DialogDriver& d) {
            // Typed before the method is chosen, which may lock the field.
            d.type(r.id, r.typed);
            d.select(Dlg::kMethodListId, r.method);
            d.press(Dlg::kAddId);
            // An accepted Add has already ended the dialog, so there is no message to take and
            // nothing to close.
            if (r.message == nullptr) return;
            EXPECT_EQ(messages.take().text, r.message);
            EXPECT_EQ(d.focus(), r.id);
            EXPECT_FALSE(d.ended());
            // A refused dialog is still open; Esc ends it without values, which the check after
            // the run relies on.
            d.pressEscape();
        });
        EXPECT_EQ(sent.has_value(), r.message == nullptr);
        // Each row starts with an empty message script, so a box left from one cannot satisfy the
        // next.
        messages.reset();
    }
}

// Edits are made before each way out, so the empty result shows that they are dropped. Enter is no
// way out at all: it neither closes the dialog nor triggers one of the actions.
TEST_F(AutoTriggerDialog, EnterEscAndCancelBuildNothing) {
    report({kStaLta});
    for (const auto& end : std::vector<std::function<void(ui::DialogDriver&)>>{
             [](ui::DialogDriver& d) { d.pressEscape(); }, [](ui::DialogDriver& d) { d.press(ui::IDCANCEL); },
             [](ui::DialogDriver& d) { d.closeBox(); }}) {
        const auto sent = run([&](ui::DialogDriver& d) {
            d.select(Dlg::kTriggerListId, 0);
            d.type(Dlg::kLongWindowId, "30");
            // The focus is put in an edit field first, so that Enter is pressed there and not on a
            // button.
            d.dialog().gotoDlgCtrl(Dlg::kLongWindowId);
            d.pressEnter();
            EXPECT_FALSE(d.ended());
            end(d);
            EXPECT_TRUE(d.ended());
        });
        EXPECT_EQ(sent, std::nullopt);
    }
}

// Moves through methods 0, 3 and 2 in one dialog, so labels and enabling must also be set back,
// not only set. Disabling a field leaves its text: the 0.7 typed at the start is locked by method
// 0 and still sent at the end.
TEST_F(AutoTriggerDialog, TheMethodSetsLabelsAndEnablingAndKeepsWhatWasTyped) {
    const auto sent = run([](ui::DialogDriver& d) {
        d.type(Dlg::kShortWindowId, "0.7");
        d.select(Dlg::kMethodListId, 0);
        EXPECT_FALSE(d.enabled(Dlg::kShortWindowId));
        EXPECT_FALSE(d.enabled(Dlg::kLevelListId));
        EXPECT_TRUE(d.enabled(Dlg::kLevelEndWindowId));
        EXPECT_EQ(d.text(Dlg::kShortWindowId), "0.7");
        d.select(Dlg::kMethodListId, 3);
        EXPECT_EQ(d.text(Dlg::kTriggerLabelId), "触发阈值(gal):");
        EXPECT_EQ(d.text(Dlg::kEndLabelId), "结束阈值(gal)：");
        EXPECT_EQ(d.text(Dlg::kVerifyLabelId), "验证阈值(gal)：");
        EXPECT_TRUE(d.enabled(Dlg::kShortWindowId));
        EXPECT_FALSE(d.enabled(Dlg::kLevelTriggerId));
        // Method 2 uses fields of both kinds: the level trigger becomes available while the short
        // window is still sent. The labels lose the gal that method 3 had added.
        d.select(Dlg::kMethodListId, 2);
        EXPECT_EQ(d.text(Dlg::kTriggerLabelId), "触发阈值:");
        EXPECT_TRUE(d.enabled(Dlg::kLevelTriggerId));
        EXPECT_FALSE(d.enabled(Dlg::kLevelEndWindowId));
        d.press(Dlg::kAddId);
    });
    // Default-constructed values equal what the dialog shows with an empty cache, so only the
    // typed window and the method need setting.
    TriggerValues expected;
    expected.shortWindow = 0.7F;
    expected.method = 2;
    EXPECT_EQ(sent, triggerAction(TriggerActionSetting::kAdd, 0, expected));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->values.levelTriggerGal, 10u);  // the level trigger in gal, as shown
}

// Reported numbers show with a point and typed ones are read with it, whatever the locale. Reading
// 0.7 by a comma locale would stop at the point and give 0.
TEST_F(AutoTriggerDialog, NumbersUnderACommaLocale) {
    testsupport::ScopedCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    report({kStaLta});
    const auto sent = run([](ui::DialogDriver& d) {
        d.select(Dlg::kTriggerListId, 0);
        EXPECT_EQ(d.text(Dlg::kVerifyThresholdId), "1.15");
        d.type(Dlg::kShortWindowId, "0.7");
        d.press(Dlg::kModifyId);
    });
    // The thresholds were not typed, so equality also shows that texts such as "1.15" are read
    // back to the values they came from.
    TriggerValues expected = loaded({kStaLta, kStaLta});
    expected.shortWindow = 0.7F;
    EXPECT_EQ(sent, triggerAction(TriggerActionSetting::kModify, kStaLta.triggerNumber, expected));
}

}  // namespace
