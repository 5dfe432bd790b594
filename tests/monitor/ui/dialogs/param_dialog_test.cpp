// The parameter dialog contract end to end, on a dialog shaped like the status-interval dialog
// (158): an unsigned edit with the range 60..32767 whose value goes out as the frame 0xA060, whose
// L (4) comes from the code table; and a dialog whose values the settings refuse.
#include "monitor/ui/dialogs/param_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/ui/dialog_layer.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/frame_check.h"
#include "support/qt_test_app.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {-1, ControlKind::Static, "时间间隔：", {7, 9, 40, 10}},
    {1065, ControlKind::Edit, "", {50, 7, 50, 12}},
    {-1, ControlKind::Static, "（秒/次）", {104, 9, 40, 10}},
    {1, ControlKind::PushButton, "确定", {30, 30, 50, 14}, ui::kDefault},
    {2, ControlKind::PushButton, "取消", {90, 30, 50, 14}},
};
constexpr ui::DialogTemplate kTemplate{158, "设置设备状态传输间隔", 160, 50, kControls};

// Supplies the two parts that differ from dialog to dialog: doDataExchange moves the number
// between edit 1065 and interval_, and settingValues turns interval_ into the typed values that
// runParamDialog returns once OK is accepted. The constructor's number is what the edit shows on
// opening.
class IntervalDialog : public monitor::SettingDialog<IntervalDialog> {
  public:
    explicit IntervalDialog(std::uint32_t interval) : SettingDialog(kTemplate), interval_(interval) {}
    std::uint32_t interval() const { return interval_; }
    monitor::setting::StatusInterval settingValues() const { return {interval_}; }

  protected:
    // Fills the edit on opening and reads it back on OK. The text has to come before the range,
    // because the range looks at interval_ and must see the number just read: with 59 typed over
    // 600, a range check placed first would pass the old 600.
    void doDataExchange(ui::DataExchange& dx) override {
        dx.text(1065, interval_);
        dx.uintRange(interval_, 60, 32767);
    }

  private:
    std::uint32_t interval_;
};

// A dialog whose values (a position in the baud rate list) the settings refuse while no rate is
// chosen; the test chooses.
class ChoiceDialog : public monitor::SettingDialog<ChoiceDialog> {
  public:
    // Borrows the interval template to have an OK and a Cancel button. The exchange is empty, so
    // edit 1065 is not bound to anything and typing in it would not change choice.
    ChoiceDialog() : SettingDialog(kTemplate) {}
    monitor::setting::BaudRate settingValues() const { return {choice}; }

    int choice = -1;

  protected:
    void doDataExchange(ui::DataExchange&) override {}
};

// Frames as the settings build them for the dialogs, byte for byte, and the checker agrees with each.
TEST(ParamFrames, BuiltFramesMatchTheWireAndPassTheChecker) {
    // One frame: its code, a function that writes the payload, and the bytes expected. Those are
    // four fixed bytes, the code and L with the low byte first, the payload, and two checksum
    // bytes. L counts the payload and the checksum: the 2 payload bytes of 0xA072 give 4, the 16
    // of 0xA006 give 0x12.
    struct Row {
        std::uint16_t code;
        std::function<void(bytes::LeWriter&)> fill;
        std::vector<std::uint8_t> bytes;
    };
    // The checks after the loop pick rows[0] and rows[6] by position, so a new row belongs at the
    // end.
    const Row rows[] = {
        {0xA072,
         [](bytes::LeWriter& p) { p.i16(-1); },
         {0xBF, 0x13, 0x97, 0x74, 0x72, 0xA0, 0x04, 0x00, 0xFF, 0xFF, 0x79, 0x93}},
        {0xA072,
         [](bytes::LeWriter& p) { p.i16(30); },
         {0xBF, 0x13, 0x97, 0x74, 0x72, 0xA0, 0x04, 0x00, 0x1E, 0x00, 0x74, 0x57}},
        {0xA005,
         [](bytes::LeWriter& p) { p.u16(0).u16(3); },
         {0xBF, 0x13, 0x97, 0x74, 0x05, 0xA0, 0x06, 0x00, 0x00, 0x00, 0x03, 0x00, 0x1B, 0x60}},
        {0xA033,
         [](bytes::LeWriter& p) { p.u32(19200); },
         {0xBF, 0x13, 0x97, 0x74, 0x33, 0xA0, 0x06, 0x00, 0x00, 0x4B, 0x00, 0x00, 0x39, 0x0F}},
        {0xA034,
         [](bytes::LeWriter& p) { p.u16(1).u16(0).u16(1).u16(0); },
         {0xBF, 0x13, 0x97, 0x74, 0x34, 0xA0, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
          0x41, 0x45}},
        {0xA006,
         [](bytes::LeWriter& p) { p.i32(0).i32(100).i32(-50).i32(7); },
         {0xBF, 0x13, 0x97, 0x74, 0x06, 0xA0, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64,
          0x00, 0x00, 0x00, 0xCE, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x01, 0x24}},
        {0xA007,
         [](bytes::LeWriter& p) { p.u32(0).u32(0x42B50000).u32(0x3FA00000); },  // 90.5f, 1.25f
         {0xBF, 0x13, 0x97, 0x74, 0x07, 0xA0, 0x0E, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0xB5, 0x42, 0x00, 0x00, 0xA0, 0x3F, 0x19, 0xF9}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        monitor::InstrumentFrame frame(r.code);
        r.fill(frame.payload());
        EXPECT_EQ(frame.bytes(), r.bytes);
        const testsupport::FrameCheck check(r.bytes);
        EXPECT_TRUE(check.sound()) << check.problem();
        EXPECT_EQ(check.code(), r.code);
    }
    // Offsets count from the start of the payload: the zero u32 takes bytes 0 to 3, so the two
    // floats lie at 4 and 8.
    const testsupport::FrameCheck angles(rows[6].bytes);
    EXPECT_EQ(angles.f32(4), 90.5f);
    EXPECT_EQ(angles.f32(8), 1.25f);
    std::vector<std::uint8_t> bad = rows[0].bytes;
    // Changes the last byte from 0x93 to 0x92 and leaves L matching the size, so the checksum is
    // what has to be reported.
    bad.back() ^= 1;
    EXPECT_EQ(testsupport::FrameCheck(bad).problem(), "bad checksum");
    // Starts again from the good row, since bad still carries the flipped bit. Without its last
    // byte the frame has 11 bytes where L = 4 calls for 8 + 4 = 12, and the size has to be named,
    // not the checksum.
    bad = rows[0].bytes;
    bad.pop_back();
    EXPECT_EQ(testsupport::FrameCheck(bad).problem(), "L does not match the size");
}

// A text field: the zero tail and the bytes outside the declared fields.
TEST(ParamFrames, TextFieldsHaveAZeroTail) {
    monitor::InstrumentFrame frame(0xA073);
    frame.payload().fixedText("192.168.1.20", 44).fixedText("255.255.255.0", 44).fixedText("", 44);
    const testsupport::FrameCheck check(frame.bytes());
    EXPECT_TRUE(check.sound());
    EXPECT_EQ(check.length(), 134);
    EXPECT_EQ(check.text(0, 44), "192.168.1.20");
    EXPECT_EQ(check.text(44, 44), "255.255.255.0");
    for (const std::size_t p : {0u, 44u, 88u}) EXPECT_TRUE(check.zeroTail(p, 44));
    // A pair is an offset and a length that includes the ending zero: 12 and 13 characters make 13
    // and 14. The third field is empty and needs no pair. Five bytes for the first address cover
    // "192.1" and leave "68.1.20" outside, so the next check must fail.
    EXPECT_TRUE(check.zeroOutside({{0, 13}, {44, 14}}));
    EXPECT_FALSE(check.zeroOutside({{0, 5}}));
}

class ParamDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { monitor::installDialogLayer(); }
    // Declared ahead of installMessages, which refers to it: members are destroyed in reverse
    // order, so the service outlives the scope that installs it.
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
};

TEST_F(ParamDialogTest, RangeFailureKeepsTheDialogOpenAndTheCorrectedValueGivesTheExactFrame) {
    IntervalDialog dlg(600);
    messages.expect(61714);
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(1065), "600");
        d.type(1065, "59");
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        EXPECT_FALSE(dlg.values());
        const ui::MessageRequest shown = messages.take();
        EXPECT_EQ(shown.stringId, 61714);
        EXPECT_EQ(shown.text, "“请填入一个在60和32767之间的整数。”");
        EXPECT_EQ(shown.caption, "快速数据服务");
        EXPECT_EQ(d.focus(), 1065);
        EXPECT_EQ(d.selectedText(1065), "59");
        d.type(1065, "60");
        d.press(ui::IDOK);
    });
    // runParamDialog is not handed a runner, so the scripted one has to be installed before the
    // call and stay in scope during it.
    ui::ScopedDialogRunner install(runner);
    const auto values = monitor::runParamDialog(dlg);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(std::get<monitor::setting::StatusInterval>(*values).seconds, 60u);
    const auto frame = testsupport::frameOf(values);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(*frame, (std::vector<std::uint8_t>{0xBF, 0x13, 0x97, 0x74, 0x60, 0xA0, 0x04, 0x00, 0x3C, 0x00,
                                                 0x65, 0x6B}));
    EXPECT_EQ(frame->size(), 12u);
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
        EXPECT_FALSE(dlg.values());
        // The typed 120 must not reach interval_: leaving without OK may not run the exchange back
        // from the edit.
        EXPECT_EQ(dlg.interval(), 600u);
    }
}

TEST_F(ParamDialogTest, TextThatIsNoUnsignedNumberIsRefusedOnOkAndBuildsNothing) {
    // Edit 1065 takes any typing (it has no digits-only style): the exchange is what refuses.
    IntervalDialog dlg(600);
    // A letter O in place of a zero, a sign, a hex prefix and no text. A parse that stops at the
    // first character that is no digit would take "6O" as 6 and "0x3C" as 0.
    const char* const refused[] = {"6O", "-60", "0x3C", ""};
    for (std::size_t i = 0; i < std::size(refused); ++i) messages.expect(61719);
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        for (const char* text : refused) {
            SCOPED_TRACE(std::string("\"") + text + "\"");
            EXPECT_TRUE(d.type(1065, text));
            d.press(ui::IDOK);
            EXPECT_FALSE(d.ended());
            EXPECT_FALSE(dlg.values());
            EXPECT_EQ(messages.take().text, "“请填入一个正整数。”");
            EXPECT_EQ(d.focus(), 1065);
        }
        d.press(ui::IDCANCEL);
    });
    EXPECT_EQ(runner.run(dlg), ui::IDCANCEL);
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(messages.shown().size(), std::size(refused));
    EXPECT_EQ(dlg.interval(), 600u);
}

TEST_F(ParamDialogTest, ValuesTheSettingsRefuseKeepTheDialogOpenAndHandNothingOver) {
    ChoiceDialog dlg;
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        EXPECT_FALSE(dlg.values());
        // The exchange moves nothing, so the test sets the member itself, between two presses of
        // OK in the same open dialog.
        dlg.choice = 1;
        d.press(ui::IDOK);
    });
    ui::ScopedDialogRunner install(runner);
    const auto values = monitor::runParamDialog(dlg);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(std::get<monitor::setting::BaudRate>(*values), monitor::setting::BaudRate{1});
    // A refusal by the settings is silent, unlike a failed number or range check in the exchange,
    // which shows a message.
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
