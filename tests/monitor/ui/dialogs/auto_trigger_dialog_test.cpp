// The automatic trigger dialog end to end through the scripted runner: the cached triggers, the
// three actions and their frames, the detection levels and their preset files, the checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/auto_trigger_dlg.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/comma_locale.h"
#include "support/frame_check.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Dlg = CAutoTriggerDlg;
using monitor::TriggerEntry;

// A custom STA/LTA trigger whose thresholds need the scaling of values as shown (0.53, 1.15).
constexpr TriggerEntry kStaLta{0, 2, 1, 3, 600, 5, 15, 50, 53, 115, 29, 0, 0, {1, 0, 2}, 2, 300};
// A level trigger: its end window is the level end window.
constexpr TriggerEntry kLevel{0, 5, 0, 1, 0, 0, 0, 35, 0, 0, 0, 20, 10, {2, 2, 0}, 2, 90};
// An STA-LTA trigger in gal.
constexpr TriggerEntry kGal{0, 6, 3, 7, 100, 10, 20, 30, 45, 20, 10, 0, 0, {1, 1, 1}, 3, 60};
// Equal to the shipped rate2.cfg ("灵敏").
constexpr TriggerEntry kSensitive{0, 8, 1, 2, 600, 5, 15, 50, 300, 200, 150, 0, 0, {1, 0, 0}, 1, 300};

Bytes actionFrame(TriggerEntry entry, std::int16_t action) {
    entry.entryWord = action;
    monitor::TriggerActionSetting value;
    value.entry = entry;
    return monitor::replyFrame(value, 0xA040);
}

class AutoTriggerDialog : public testsupport::SettingDialogTest {
  protected:
    void SetUp() override {
        SettingDialogTest::SetUp();
        std::filesystem::create_directories(cfg());
        for (const char* name : {"channel.cfg", "rate1.cfg", "rate2.cfg", "rate3.cfg", "rate4.cfg"}) {
            std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / "cfg" / name,
                                       cfg() / name);
        }
    }

    std::filesystem::path cfg() const { return app.path() / "cfg"; }

    std::optional<Bytes> run(std::function<void(ui::DialogDriver&)> script) {
        Dlg dlg(onCacheAnd(app.path()));
        return testsupport::runScripted(dlg, std::move(script));
    }
    // The instrument's trigger list rendered into the cache as the reply pump does.
    void report(std::vector<TriggerEntry> entries) {
        monitor::TriggerListReply reply;
        for (std::size_t i = 0; i < entries.size(); ++i) reply.entries[i] = entries[i];
        reply.entryCount = entries.size();
        SettingDialogTest::report(reply);
    }

    testsupport::TempFolder app;
};

TEST_F(AutoTriggerDialog, WithoutCachedTriggersTheDefaultsShowAndAddNeedsAMethod) {
    const auto frame = run([](ui::DialogDriver& d) {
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
        d.select(Dlg::kMethodListId, 1);
        d.select(Dlg::kFilterListId, 2);
        d.type(Dlg::kTriggerThresholdId, "4.0");
        d.type(Dlg::kVerifyThresholdId, "2.0");
        d.type(Dlg::kEndThresholdId, "1.5");
        d.press(Dlg::kAddId);
    });
    EXPECT_EQ(frame, (Bytes{0xBF, 0x13, 0x97, 0x74, 0x40, 0xA0, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x63,
                            0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x58, 0x02, 0x05, 0x00, 0x0F, 0x00,
                            0x32, 0x00, 0x90, 0x01, 0xC8, 0x00, 0x96, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x2C, 0x01, 0x93, 0xE9}));
}

TEST_F(AutoTriggerDialog, TheActionsOnTheSelectedTriggerSendItsEntry) {
    report({kStaLta, kLevel, kGal});
    struct Row {
        const char* what;
        int line;
        int button;
        std::function<void(ui::DialogDriver&)> edit;
        Bytes expected;
    };
    TriggerEntry edited = kStaLta;
    edited.triggerThreshold = 60;
    edited.votes[2] = 0;
    TriggerEntry levelAdded = kLevel;
    levelAdded.endWindowTenths = 40;
    const Row rows[] = {
        {"unchanged modify", 0, Dlg::kModifyId, nullptr, actionFrame(kStaLta, 1)},
        {"edited modify", 0, Dlg::kModifyId,
         [](ui::DialogDriver& d) {
             d.type(Dlg::kTriggerThresholdId, "0.6");
             d.type(Dlg::kNorthSouthVotesId, "0");
         },
         actionFrame(edited, 1)},
        {"delete a level trigger", 1, Dlg::kDeleteId, nullptr, actionFrame(kLevel, -1)},
        // Add sends the number of the selected line, as the frame's layout says.
        {"add beside a level trigger", 1, Dlg::kAddId,
         [](ui::DialogDriver& d) { d.type(Dlg::kLevelEndWindowId, "4"); }, actionFrame(levelAdded, 99)},
        {"unchanged gal trigger", 2, Dlg::kModifyId,
         [](ui::DialogDriver& d) { EXPECT_EQ(d.text(Dlg::kTriggerLabelId), "触发阈值(gal):"); },
         actionFrame(kGal, 1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto frame = run([&](ui::DialogDriver& d) {
            EXPECT_EQ(d.dialog().itemString(Dlg::kTriggerListId, 1), "触发器5");
            EXPECT_EQ(d.selection(Dlg::kTriggerListId), -1);
            // Without a selected line, modify and delete do nothing.
            d.press(Dlg::kModifyId);
            d.press(Dlg::kDeleteId);
            EXPECT_FALSE(d.ended());
            d.select(Dlg::kTriggerListId, r.line);
            if (r.edit) r.edit(d);
            d.press(r.button);
        });
        EXPECT_EQ(frame, r.expected);
    }
}

TEST_F(AutoTriggerDialog, ATriggerEqualToAPresetShowsItsLevelAndAPresetSentComesBackAsThatLevel) {
    TriggerEntry offByOne = kSensitive;
    offByOne.shortWindowTenths = 6;
    report({offByOne, kSensitive});
    const auto frame = run([](ui::DialogDriver& d) {
        d.select(Dlg::kTriggerListId, 1);
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 1);  // "灵敏"
        EXPECT_FALSE(d.enabled(Dlg::kShortWindowId));
        EXPECT_FALSE(d.enabled(Dlg::kTriggerThresholdId));
        EXPECT_FALSE(d.enabled(Dlg::kFilterListId));
        EXPECT_TRUE(d.enabled(Dlg::kLevelListId));
        EXPECT_FALSE(d.enabled(Dlg::kLevelTriggerId));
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
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    EXPECT_EQ(check.i16(4), 99);
    EXPECT_EQ(check.i16(8), 1);
    EXPECT_EQ(check.i16(20), 250);

    // The instrument reports the new trigger: it shows as "极灵敏".
    TriggerEntry added = *TriggerEntry::fromWire(std::span<const std::uint8_t>(*frame).subspan(12, 36));
    added.triggerNumber = 9;
    report({added});
    const auto again = run([](ui::DialogDriver& d) {
        d.select(Dlg::kTriggerListId, 0);
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 0);
        d.press(ui::IDCANCEL);
    });
    EXPECT_EQ(again, std::nullopt);
}

TEST_F(AutoTriggerDialog, PresetThresholdsMatchAsTheyAreShown) {
    std::ofstream(cfg() / "rate2.cfg", std::ios::binary | std::ios::trunc)
        << "N 2\r\nL 60.0\r\nS 0.5\r\nV 1.5\r\nE 5.0\r\nT 0.53\r\nVT 1.15\r\nET 0.29\r\nM 300\r\nF 3\r\n";
    report({kStaLta});
    const auto frame = run([](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 1);
        d.select(Dlg::kTriggerListId, 0);
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 1);
        EXPECT_EQ(d.text(Dlg::kTriggerThresholdId), "0.53");
        d.press(Dlg::kModifyId);
    });
    EXPECT_EQ(frame, actionFrame(kStaLta, 1));
}

TEST_F(AutoTriggerDialog, APresetFileThatCannotBeUsedIsToldOnceAndChangesNothing) {
    std::filesystem::remove(cfg() / "rate3.cfg");
    std::ofstream(cfg() / "rate4.cfg", std::ios::binary | std::ios::trunc)
        << "N 4\r\nL 60.0\r\nS 1.0\r\nV 2.0\r\nE 10.0\r\nT 6.0\r\nVT 3.0\r\nET 2.0\r\nM 300\r\nF 9\r\n";
    TriggerEntry custom = kSensitive;
    custom.maxTriggerSeconds = 200;
    report({custom});
    const std::string missing = "打开文件失败！\n" + (cfg() / "rate3.cfg").string();
    // One box for rate3.cfg and one for the broken rate4.cfg on each matching pass.
    for (int i = 0; i < 4; ++i) messages.expect(219);
    messages.expect(219);  // choosing "正常"
    messages.expect(219);  // choosing "低灵敏"
    const auto frame = run([&](ui::DialogDriver& d) {
        EXPECT_EQ(messages.shown().size(), 2u);
        d.select(Dlg::kTriggerListId, 0);
        EXPECT_EQ(messages.shown().size(), 4u);
        EXPECT_EQ(messages.shown()[2].text, missing);
        EXPECT_EQ(d.selection(Dlg::kLevelListId), 4);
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
    EXPECT_TRUE(messages.scriptDone());
    custom.longWindowTenths = 300;
    EXPECT_EQ(frame, actionFrame(custom, 1));
}

TEST_F(AutoTriggerDialog, ValuesOutsideTheirWireFieldsAreRefused) {
    struct Row {
        int method;
        int id;
        const char* typed;
        const char* message;  // nullptr: accepted
    };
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
        if (r.message != nullptr) messages.expect(0);
        const auto frame = run([&](ui::DialogDriver& d) {
            // Typed before the method is chosen, which may lock the field.
            d.type(r.id, r.typed);
            d.select(Dlg::kMethodListId, r.method);
            d.press(Dlg::kAddId);
            if (r.message == nullptr) return;
            EXPECT_EQ(messages.take().text, r.message);
            EXPECT_EQ(d.focus(), r.id);
            EXPECT_FALSE(d.ended());
            d.pressEscape();
        });
        EXPECT_EQ(frame.has_value(), r.message == nullptr);
        messages.reset();
    }
}

TEST_F(AutoTriggerDialog, EnterEscAndCancelBuildNothing) {
    report({kStaLta});
    for (const auto& end : std::vector<std::function<void(ui::DialogDriver&)>>{
             [](ui::DialogDriver& d) { d.pressEscape(); }, [](ui::DialogDriver& d) { d.press(ui::IDCANCEL); },
             [](ui::DialogDriver& d) { d.closeBox(); }}) {
        const auto frame = run([&](ui::DialogDriver& d) {
            d.select(Dlg::kTriggerListId, 0);
            d.type(Dlg::kLongWindowId, "30");
            d.dialog().gotoDlgCtrl(Dlg::kLongWindowId);
            d.pressEnter();
            EXPECT_FALSE(d.ended());
            end(d);
            EXPECT_TRUE(d.ended());
        });
        EXPECT_EQ(frame, std::nullopt);
    }
}

TEST_F(AutoTriggerDialog, TheMethodSetsLabelsAndEnablingAndKeepsWhatWasTyped) {
    const auto frame = run([](ui::DialogDriver& d) {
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
        d.select(Dlg::kMethodListId, 2);
        EXPECT_EQ(d.text(Dlg::kTriggerLabelId), "触发阈值:");
        EXPECT_TRUE(d.enabled(Dlg::kLevelTriggerId));
        EXPECT_FALSE(d.enabled(Dlg::kLevelEndWindowId));
        d.press(Dlg::kAddId);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    EXPECT_EQ(check.i16(8), 2);
    EXPECT_EQ(check.i16(14), 7);   // 0.7 s
    EXPECT_EQ(check.i16(26), 10);  // level trigger gal
}

TEST_F(AutoTriggerDialog, NumbersUnderACommaLocale) {
    testsupport::ScopedCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    report({kStaLta});
    const auto frame = run([](ui::DialogDriver& d) {
        d.select(Dlg::kTriggerListId, 0);
        EXPECT_EQ(d.text(Dlg::kVerifyThresholdId), "1.15");
        d.type(Dlg::kShortWindowId, "0.7");
        d.press(Dlg::kModifyId);
    });
    TriggerEntry expected = kStaLta;
    expected.shortWindowTenths = 7;
    EXPECT_EQ(frame, actionFrame(expected, 1));
}

}  // namespace
