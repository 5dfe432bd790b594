// Dialog 132 "显示参数" under the scripted runner: values in and out, the unit list's texts and
// sensitivities, "全部相同", and the checks that keep it open with the system's messages.
#include "monitor/ui/dialogs/display_param_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/ui/dialog_layer.h"
#include "platform/ui/scripted_message_service.h"
#include "support/qt_test_app.h"

namespace {

using Dlg = CDisplayParamDlg;
using monitor::DisplayParamCopy;

// Three channels, one for each way the unit list treats a stored unit: count needs no sensitivity,
// um/s is shown as gal, and MHz has no line in the list. It returns fresh copies on each call, so
// a test can hand one set to the dialog and use another as the untouched expectation.
std::vector<DisplayParamCopy> sampleCopies() {
    return {
        {"台", "台-垂直向", 1024.0f, -1024.0f, monitor::kUnitCount, 1.0f},
        {"台", "台-东西向", 2.0f, -2.0f, monitor::kUnitMicrometrePerSecond, 250.0f},
        {"台", "台-频率", 5.0f, 1.0f, monitor::kUnitMegahertz, 1e7f},
    };
}

// Runs the dialog through its own opening function, so a test sees what a caller gets: the result
// after OK, or an empty optional after a cancel.
class DisplayParamDialog : public ::testing::Test {
  protected:
    void SetUp() override { monitor::installDialogLayer(); }

    // Runs the dialog on `copies` with `script`; the result after OK.
    std::optional<DisplayParamResult> run(std::vector<DisplayParamCopy> copies, int sweep,
                                          ui::ScriptedDialogRunner::Script script) {
        ui::ScriptedDialogRunner runner(std::move(script));
        // runDisplayParamDialog creates and runs its dialog itself, so the runner has to be
        // installed around the call; the test has no dialog object to pass to it.
        ui::ScopedDialogRunner install(runner);
        return runDisplayParamDialog(std::move(copies), sweep);
    }

    // Declared before installMessages, which holds a reference to it: members are built in this
    // order and destroyed in reverse.
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
};

TEST_F(DisplayParamDialog, ShowsEachChannelAndStoresWhatWasTyped) {
    const auto result = run(sampleCopies(), 30, [](ui::DialogDriver& d) {
        // A failed ASSERT inside the script leaves only the lambda; the test body still goes on to
        // its own check of the result.
        ASSERT_EQ(d.dialog().itemCount(Dlg::kChannelListId), 3);
        EXPECT_EQ(d.dialog().itemString(Dlg::kChannelListId, 1), "台-东西向");
        ASSERT_EQ(d.dialog().itemCount(Dlg::kUnitListId), 3);
        EXPECT_EQ(d.dialog().itemString(Dlg::kUnitListId, 1), "电压(毫伏)");
        // Channel 1, count: no sensitivity.
        EXPECT_EQ(d.selection(Dlg::kChannelListId), 0);
        EXPECT_EQ(d.text(Dlg::kMaxId), "1024");
        EXPECT_EQ(d.text(Dlg::kMinId), "-1024");
        EXPECT_EQ(d.selection(Dlg::kUnitListId), 0);
        EXPECT_FALSE(d.visible(Dlg::kSensitivityId));
        EXPECT_FALSE(d.visible(Dlg::kSensitivityLabelId));
        EXPECT_EQ(d.text(Dlg::kMaxUnitId), "(cnt)");
        EXPECT_EQ(d.text(Dlg::kSweepId), "30");
        // These two values have to survive the switch to channel 2 below, which refills the same
        // edits. They are expected in copies[0], so the switch must store the channel it leaves.
        d.type(Dlg::kMaxId, "600");
        d.type(Dlg::kMinId, "-200");

        // Channel 2, um/s: shown as gal with its factor.
        d.select(Dlg::kChannelListId, 1);
        EXPECT_EQ(d.text(Dlg::kMaxId), "2");
        EXPECT_EQ(d.selection(Dlg::kUnitListId), 2);
        EXPECT_TRUE(d.visible(Dlg::kSensitivityId));
        EXPECT_EQ(d.text(Dlg::kSensitivityLabelId), "灵敏度(count/gal):");
        EXPECT_EQ(d.text(Dlg::kSensitivityId), "250");
        EXPECT_EQ(d.text(Dlg::kMinUnitId), "(gal)");

        // Channel 3, MHz: no unit, no sensitivity, no unit labels.
        d.select(Dlg::kChannelListId, 2);
        // No line is selected for a unit that the list lacks, and this state must not be stored as
        // a unit: the result keeps the channel's own kind and its factor of 1e7.
        EXPECT_EQ(d.selection(Dlg::kUnitListId), -1);
        EXPECT_FALSE(d.visible(Dlg::kSensitivityId));
        EXPECT_EQ(d.text(Dlg::kMaxUnitId), "");
        d.type(Dlg::kMaxId, "9");
        // The sweep time belongs to the whole dialog and not to a channel, so it comes back once,
        // in sweepSeconds.
        d.type(Dlg::kSweepId, "60");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->sweepSeconds, 60);
    // Starting from fresh samples makes each field not changed below a check too, such as channel
    // 2's bounds of 2 and -2 and its factor of 250.
    std::vector<DisplayParamCopy> expected = sampleCopies();
    expected[0].displayMax = 600.0f;
    expected[0].displayMin = -200.0f;
    // Nothing was typed on channel 2. Showing it and moving on is enough to store the new kind,
    // while the number 250 stays the same.
    expected[1].unitKind = monitor::kUnitGal;  // um/s is stored as gal
    expected[2].displayMax = 9.0f;             // kind and factor of the MHz copy kept
    EXPECT_EQ(result->copies, expected);
}

TEST_F(DisplayParamDialog, ChoosingAUnitSetsItsSensitivityAndLabels) {
    const auto result = run(sampleCopies(), 30, [](ui::DialogDriver& d) {
        d.select(Dlg::kUnitListId, 2);
        EXPECT_TRUE(d.visible(Dlg::kSensitivityId));
        // Channel 1 arrives as count with factor 1, so 500 comes from the choice of gal and not
        // from the stored copy.
        EXPECT_EQ(d.text(Dlg::kSensitivityId), "500");
        EXPECT_EQ(d.text(Dlg::kSensitivityLabelId), "灵敏度(count/gal):");
        EXPECT_EQ(d.text(Dlg::kMaxUnitId), "(gal)");
        EXPECT_EQ(d.text(Dlg::kMinUnitId), "(gal)");
        d.select(Dlg::kUnitListId, 1);
        EXPECT_EQ(d.text(Dlg::kSensitivityId), "4");
        EXPECT_EQ(d.text(Dlg::kSensitivityLabelId), "满伏电压(伏):");
        EXPECT_EQ(d.text(Dlg::kMaxUnitId), "(毫伏)");
        d.select(Dlg::kUnitListId, 0);
        EXPECT_FALSE(d.visible(Dlg::kSensitivityId));
        EXPECT_FALSE(d.visible(Dlg::kSensitivityLabelId));
        EXPECT_EQ(d.text(Dlg::kMaxUnitId), "(cnt)");
        // Choosing the unit writes its preset sensitivity into the edit, so the unit has to be
        // selected before 321.5 is typed; the other way round, 500 would replace the typed value.
        d.select(Dlg::kUnitListId, 2);
        d.type(Dlg::kSensitivityId, "321.5");
        d.type(Dlg::kMaxId, "3");
        d.type(Dlg::kMinId, "-3");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->copies[0].unitKind, monitor::kUnitGal);
    // 321.5 has an exact float form, so comparing with plain equality holds.
    EXPECT_EQ(result->copies[0].factor, 321.5f);
    EXPECT_EQ(result->copies[0].displayMax, 3.0f);
}

TEST_F(DisplayParamDialog, AllSameGivesEveryChannelTheShownValuesAndLocksTheList) {
    const auto result = run(sampleCopies(), 30, [](ui::DialogDriver& d) {
        d.select(Dlg::kUnitListId, 2);
        d.type(Dlg::kMaxId, "8");
        d.type(Dlg::kMinId, "-4");
        // First press: the option is on and the channel list is locked. The second press unlocks
        // the list, and the third turns the option on again, so that OK runs with it set.
        d.press(Dlg::kAllSameId);
        EXPECT_FALSE(d.enabled(Dlg::kChannelListId));
        d.press(Dlg::kAllSameId);
        EXPECT_TRUE(d.enabled(Dlg::kChannelListId));
        d.press(Dlg::kAllSameId);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(result.has_value());
    // The shown values replace each copy whole, unit and factor included. Even the MHz channel
    // becomes gal with 500, though its kind is kept when it is merely shown.
    for (const DisplayParamCopy& c : result->copies) {
        EXPECT_EQ(c.displayMax, 8.0f) << c.displayName;
        EXPECT_EQ(c.displayMin, -4.0f) << c.displayName;
        EXPECT_EQ(c.unitKind, monitor::kUnitGal) << c.displayName;
        EXPECT_EQ(c.factor, 500.0f) << c.displayName;
    }
}

// Each refused input keeps the dialog open with its message and stores nothing; corrected, OK
// goes through.
TEST_F(DisplayParamDialog, RefusedInputKeepsTheDialogOpenWithTheSystemsMessage) {
    // Each row spoils one field of channel 1. Typing -1024 as the maximum meets the stored minimum
    // of -1024. A sweep of 0 has its own message, apart from the range message for 3601 and the
    // parse message for -5. The sensitivity 1.4e-45 is above zero, but 1024 divided by it is near
    // 7e47, past the float limit of about 3.4e38.
    struct Case {
        const char* what;
        int field;
        const char* text;
        int unitIndex;  // selected before typing
        int message;
        const char* messageText;
        int focus;  // 0: not checked
    } cases[] = {
        {"equal bounds", Dlg::kMaxId, "-1024", 0, 134, "采样值的上下限不能相等！", 0},
        {"sweep 0", Dlg::kSweepId, "0", 0, 133, "扫描时间不能小于零", 0},
        {"sweep above an hour", Dlg::kSweepId, "3601", 0, 61714, "“请填入一个在1和3600之间的整数。”",
         Dlg::kSweepId},
        {"negative sweep", Dlg::kSweepId, "-5", 0, 61719, "“请填入一个正整数。”", Dlg::kSweepId},
        {"sensitivity 0", Dlg::kSensitivityId, "0", 2, 61713, "请键入一个数。", Dlg::kSensitivityId},
        {"negative sensitivity", Dlg::kSensitivityId, "-500", 1, 61713, "请键入一个数。",
         Dlg::kSensitivityId},
        {"sensitivity that overflows a bound", Dlg::kSensitivityId, "1.4e-45", 2, 61713, "请键入一个数。",
         Dlg::kSensitivityId},
        {"maximum not a number", Dlg::kMaxId, "abc", 0, 61713, "请键入一个数。", Dlg::kMaxId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.expect(c.message);
        const auto result = run(sampleCopies(), 30, [&](ui::DialogDriver& d) {
            // The sensitivity edit is hidden while the unit is count, and choosing a unit
            // overwrites it, so the unit comes first.
            if (c.unitIndex != 0) d.select(Dlg::kUnitListId, c.unitIndex);
            d.type(c.field, c.text);
            d.press(ui::IDOK);
            EXPECT_FALSE(d.ended());
            if (c.focus != 0) {
                EXPECT_EQ(d.focus(), c.focus);
            }
            // Repairs whichever field the row spoiled by setting all that a row can touch. The new
            // maximum of 1000 also differs from the minimum of -1024.
            d.type(Dlg::kMaxId, "1000");
            d.type(Dlg::kSweepId, "45");
            if (c.unitIndex != 0) d.type(Dlg::kSensitivityId, "500");
            d.press(ui::IDOK);
        });
        // Exactly one message means that the corrected OK raised none.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, c.messageText);
        // Clears the shown messages, so that the count of one holds for the next row as well.
        messages.reset();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->sweepSeconds, 45);
        EXPECT_EQ(result->copies[0].displayMax, 1000.0f);
        // Channel 2 was never shown, so it keeps even its um/s kind.
        EXPECT_EQ(result->copies[1], sampleCopies()[1]);
    }
}

TEST_F(DisplayParamDialog, EqualBoundsRefuseTheChannelSwitchAndCancelStoresNothing) {
    messages.expect(134);
    const auto result = run(sampleCopies(), 30, [](ui::DialogDriver& d) {
        d.type(Dlg::kMaxId, "7");
        d.type(Dlg::kMinId, "7");
        // The switch has to store channel 1 first. Its bounds of 7 and 7 are equal, so the move is
        // refused and the typed values are dropped.
        d.select(Dlg::kChannelListId, 1);
        // The list is back on the first channel, whose range shows again as stored.
        EXPECT_EQ(d.selection(Dlg::kChannelListId), 0);
        EXPECT_EQ(d.text(Dlg::kMaxId), "1024");
        EXPECT_EQ(d.text(Dlg::kMinId), "-1024");
        d.pressEscape();
    });
    EXPECT_FALSE(result.has_value());
    // Proves that the expected message was really shown; the empty result alone would follow from
    // Escape in any case.
    EXPECT_TRUE(messages.scriptDone());
}

}  // namespace
