// The parameter dialog contract end to end, on a dialog shaped like the status-interval dialog
// (158): an unsigned edit with the range 60..32767 and the frame 0xA060 with L = 4.
#include "monitor/ui/param_dialog.h"

#include <gtest/gtest.h>

#include "monitor/core/monitor_strings.h"
#include "monitor/ui/dialog_layer.h"
#include "platform/ui/scripted_message_service.h"
#include "support/frame_check.h"
#include "support/qt_test_app.h"

namespace {

using ui::ControlKind;

// Runs a small parameter dialog through scripted user actions and checks which bytes, if any, come
// out. OK passes the edit's text through doDataExchange into interval_ and then has buildFrame
// turn that value into a frame; a failure in either step leaves the dialog open with frameLength()
// at -1. The scripts run while the dialog is running, so checks inside them see its state between
// key presses, and checks after the run see the final result.
constexpr ui::ControlTemplate kControls[] = {
    {-1, ControlKind::Static, "时间间隔：", {7, 9, 40, 10}},
    {1065, ControlKind::Edit, "", {50, 7, 50, 12}},
    {-1, ControlKind::Static, "（秒/次）", {104, 9, 40, 10}},
    {1, ControlKind::PushButton, "确定", {30, 30, 50, 14}, ui::kDefault},
    {2, ControlKind::PushButton, "取消", {90, 30, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{158, "设置设备状态传输间隔", 160, 50, kControls};

class IntervalDialog : public monitor::ParamDialog {
public:
    // A declaredLength other than 4 makes the declared L disagree with the two-byte payload, which
    // lets a test reach the length check in finishFrame.
    explicit IntervalDialog(std::uint32_t interval, std::uint16_t declaredLength = 4)
        : monitor::ParamDialog(kTemplate), interval_(interval), declaredLength_(declaredLength) {}
    std::uint32_t interval() const { return interval_; }

protected:
    // The edit is exchanged before the range check, so the check judges the number just typed
    // rather than the previous one.
    void doDataExchange(ui::DataExchange& dx) override {
        dx.text(1065, interval_);
        dx.uintRange(interval_, 60, 32767);
    }
    std::vector<std::uint8_t> buildFrame() override {
        monitor::InstrumentFrame frame(0xA060);
        // The cast loses nothing, because the range check has already held interval_ to at most
        // 32767.
        frame.payload().u16(static_cast<std::uint16_t>(interval_));
        return finishFrame(frame, declaredLength_);
    }

private:
    std::uint32_t interval_;
    std::uint16_t declaredLength_;
};

class ParamDialogTest : public ::testing::Test {
protected:
    void SetUp() override { monitor::installDialogLayer(); }
    ui::ScriptedMessageService messages;
    // Declared after messages, so it is destroyed first and never outlives the service it refers
    // to.
    ui::ScopedMessageService installMessages{messages};
};

TEST_F(ParamDialogTest, RangeFailureKeepsTheDialogOpenAndTheCorrectedValueBuildsTheExactFrame) {
    IntervalDialog dlg(600);
    messages.expect(61714);
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(1065), "600");
        d.type(1065, "59");
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(dlg.frameLength(), -1);
        const ui::MessageRequest shown = messages.take();
        EXPECT_EQ(shown.stringId, 61714);
        EXPECT_EQ(shown.text, "“请填入一个在60和32767之间的整数。”");
        EXPECT_EQ(shown.caption, "快速数据服务");
        // Focus returns to the refused edit with its text selected, ready for the user to replace
        // it.
        EXPECT_EQ(d.focus(), 1065);
        EXPECT_EQ(d.selectedText(1065), "59");
        d.type(1065, "60");
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner install(runner);
    const auto frame = monitor::runParamDialog(dlg);
    ASSERT_TRUE(frame.has_value());
    // Low byte first: 60 A0 is the code 0xA060, 04 00 is L, 3C 00 is the interval 60. L = 4 covers
    // the two payload bytes and the two that follow, giving 12 bytes with the eight before them.
    EXPECT_EQ(*frame, (std::vector<std::uint8_t>{0xBF, 0x13, 0x97, 0x74, 0x60, 0xA0, 0x04, 0x00, 0x3C, 0x00, 0x65, 0x6B}));
    EXPECT_EQ(dlg.frameLength(), 12);
    const testsupport::FrameCheck check(*frame);
    EXPECT_TRUE(check.sound()) << check.problem();
    EXPECT_EQ(check.code(), 0xA060);
    EXPECT_EQ(check.u16(0), 60);
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(ParamDialogTest, CancelEscAndTheCloseBoxBuildNothingWhateverWasEdited) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        IntervalDialog dlg(600);
        ui::ScriptedDialogRunner runner([way](ui::DialogDriver& d) {
            d.type(1065, "120");
            if (way == 0) d.press(ui::IDCANCEL);
            if (way == 1) d.pressEscape();
            if (way == 2) d.closeBox();
        });
        ui::ScopedDialogRunner install(runner);
        EXPECT_EQ(monitor::runParamDialog(dlg), std::nullopt);
        EXPECT_EQ(dlg.frameLength(), -1);
        // The typed 120 stays in the edit: without OK it is not carried into interval_.
        EXPECT_EQ(dlg.interval(), 600u);
    }
}

TEST_F(ParamDialogTest, LettersInAnUnsignedEditCannotBeTypedAndPastedOnesAreRefused) {
    IntervalDialog dlg(600);
    messages.expect(61719);
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        // The second character is the letter O, not a zero, so the text is no unsigned number.
        d.dialog().setItemText(1065, "6O");  // as a paste would leave it
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.press(ui::IDCANCEL);
    });
    EXPECT_EQ(runner.run(dlg), ui::IDCANCEL);
}

TEST_F(ParamDialogTest, APayloadOfAnotherSizeThanLIsCaughtAndNothingIsBuilt) {
    IntervalDialog dlg(600, 6);
    std::vector<std::string> failures;
    ui::setFailureReporter([&](const std::string& m) { failures.push_back(m); });
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.press(ui::IDCANCEL);
    });
    EXPECT_EQ(runner.run(dlg), ui::IDCANCEL);
    // The recording reporter refers to the local failures vector, so it must be replaced before
    // the test returns.
    ui::setFailureReporter([](const std::string& message) { ADD_FAILURE() << message; });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("payload of 2 bytes"), std::string::npos);
    EXPECT_EQ(dlg.frameLength(), -1);
}

}  // namespace
