/*
 * Checks how dialog fields and program variables are exchanged: first the parsing and formatting
 * of numbers as plain functions, then a real dialog driven by a script. One exchange function
 * serves loading and saving and goes through the fields in order; on saving, a value that cannot
 * be read or breaks its rule stops the pass, shows a message, focuses the field and keeps the
 * dialog open. The expected message has to be scripted before the dialog runs, since the message
 * service answers in place of a user.
 */
#include "platform/ui/data_exchange.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/scripted_message_service.h"
#include "support/comma_locale.h"
#include "support/qt_test_app.h"

namespace {

using ui::ControlKind;

// The one parse rule for numbers, per kind. nullopt: the text is refused.
TEST(DialogNumbers, ParseRuleTable) {
    struct Row {
        const char* text;
        std::optional<std::int32_t> i32;
        std::optional<std::int16_t> i16;
        std::optional<std::uint32_t> u32;
    };
    // The columns are judged separately against the range of their type: "32768" is one past the
    // largest signed 16-bit value, so only i16 refuses it. The unsigned column refuses a sign
    // altogether, even in "+42" and "-0".
    const Row rows[] = {
        {"42", 42, 42, 42u},
        {" \t42\t ", 42, 42, 42u},      // blanks and tabs around
        {"+42", 42, 42, std::nullopt},  // a sign only for the signed kinds
        {"-42", -42, -42, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt, std::nullopt},
        {"4 2", std::nullopt, std::nullopt, std::nullopt},
        {"42x", std::nullopt, std::nullopt, std::nullopt},
        {"x", std::nullopt, std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt, std::nullopt},
        {"1,000", std::nullopt, std::nullopt, std::nullopt},
        {"32767", 32767, 32767, 32767u},
        {"32768", 32768, std::nullopt, 32768u},  // must fit the kind
        {"-32768", -32768, -32768, std::nullopt},
        {"2147483647", 2147483647, std::nullopt, 2147483647u},
        {"2147483648", std::nullopt, std::nullopt, 2147483648u},
        {"-2147483648", std::numeric_limits<std::int32_t>::min(), std::nullopt, std::nullopt},
        {"4294967295", std::nullopt, std::nullopt, 4294967295u},
        {"4294967296", std::nullopt, std::nullopt, std::nullopt},
        {"99999999999999999999999", std::nullopt, std::nullopt, std::nullopt},
        {"-0", 0, 0, std::nullopt},
        {"007", 7, 7, 7u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("text \"") + r.text + "\"");
        EXPECT_EQ(ui::parseDialogInt32(r.text), r.i32);
        EXPECT_EQ(ui::parseDialogInt16(r.text), r.i16);
        EXPECT_EQ(ui::parseDialogUInt32(r.text), r.u32);
    }
}

TEST(DialogNumbers, FloatingPointParseAndFormat) {
    struct Row {
        const char* text;
        std::optional<double> f64;
        // The double value and the fit into a float are separate questions: 1e39 is a valid double
        // but lies beyond the largest float, about 3.4e38.
        bool fitsFloat;
    };
    const Row rows[] = {
        {"1.5", 1.5, true},
        {" 1.5\t", 1.5, true},
        {"-2.25", -2.25, true},
        {"+3", 3.0, true},
        {".5", 0.5, true},
        {"1e3", 1000.0, true},
        {"1,5", std::nullopt, false},
        {"", std::nullopt, false},
        {"abc", std::nullopt, false},
        {"inf", std::nullopt, false},
        {"nan", std::nullopt, false},
        {"0x1p3", std::nullopt, false},
        {"1e39", 1e39, false},
        {"1.5.2", std::nullopt, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("text \"") + r.text + "\"");
        EXPECT_EQ(ui::parseDialogDouble(r.text), r.f64);
        EXPECT_EQ(ui::parseDialogFloat(r.text).has_value(), r.fitsFloat);
    }
    // Floats are written with six significant digits, doubles with fifteen. 39.9f is not exactly
    // 39.9, and six digits hide the difference; 1234567 has seven digits and so turns to the
    // exponent form.
    EXPECT_EQ(ui::formatDialogNumber(39.9f), "39.9");
    EXPECT_EQ(ui::formatDialogNumber(1234567.0f), "1.23457e+06");
    EXPECT_EQ(ui::formatDialogNumber(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(ui::formatDialogNumber(static_cast<std::int64_t>(-5)), "-5");
}

// A comma-decimal locale must change nothing: texts are read and written with '.'.
TEST(DialogNumbers, CommaDecimalLocaleChangesNothing) {
    const testsupport::ScopedCommaLocale comma;
    if (!comma.built()) GTEST_SKIP() << "localedef cannot build de_DE";
    // Without an active comma locale the checks below would pass without testing anything new.
    ASSERT_TRUE(comma.active());  // the locale is really in force
    EXPECT_EQ(ui::parseDialogDouble("1.5"), 1.5);
    EXPECT_EQ(ui::parseDialogDouble("1,5"), std::nullopt);
    EXPECT_EQ(ui::formatDialogNumber(1.5), "1.5");
}

constexpr ui::ControlTemplate kControls[] = {
    {1001, ControlKind::Edit, "", {5, 5, 60, 12}},   // signed
    {1002, ControlKind::Edit, "", {5, 20, 60, 12}},  // unsigned with a range
    {1003, ControlKind::Edit, "", {5, 35, 60, 12}},  // text with a length
    {1004, ControlKind::Edit, "", {5, 50, 60, 12}},  // float
    {1005, ControlKind::CheckBox, "c", {5, 65, 60, 12}},
    {1006, ControlKind::DropList, "", {5, 80, 60, 50}},
    {1007, ControlKind::Edit, "", {5, 95, 60, 12}},  // short
    {1, ControlKind::PushButton, "确定", {80, 5, 40, 14}, ui::kDefault},
    {2, ControlKind::PushButton, "取消", {80, 25, 40, 14}},
};
constexpr ui::DialogTemplate kTemplate{901, "exchange", 130, 115, kControls};

constexpr text::StringEntry kAppEntries[] = {{57344, "快速数据服务"}};
const text::StringTable kAppStrings(kAppEntries);

class ExchangeDialog : public ui::Dialog {
  public:
    ExchangeDialog() : ui::Dialog(kTemplate) {}
    std::int32_t signedValue = -3;
    std::uint32_t interval = 600;
    std::string name = "台站";
    float latitude = 39.9f;
    int checked = 1;
    int selected = 1;
    std::int16_t shortValue = 7;

  protected:
    // The entries are added before the base handler runs, so that a load which follows finds entry
    // 1 to select; in an empty list index 1 would be outside and select nothing.
    bool onInitDialog() override {
        for (const char* s : {"a", "b", "c"}) addString(1006, s);
        return ui::Dialog::onInitDialog();
    }
    // The order is part of the rule. uintRange() and maxChars() take no id, yet a failure focuses
    // the right field: it is charged to the field exchanged just before, so each must directly
    // follow the text call of its own value.
    void doDataExchange(ui::DataExchange& dx) override {
        dx.text(1001, signedValue);
        dx.text(1002, interval);
        dx.uintRange(interval, 60, 32767);
        dx.text(1003, name);
        dx.maxChars(name, 8);
        dx.text(1004, latitude);
        dx.check(1005, checked);
        dx.listIndex(1006, selected);
        dx.text(1007, shortValue);
    }
};

class DataExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override { ui::setAppStrings(kAppStrings, 57344); }
    ui::ScriptedMessageService messages;
    // Declared after messages, which it refers to, so it is destroyed first.
    ui::ScopedMessageService installMessages{messages};
};

TEST_F(DataExchangeTest, LoadFillsControlsAndSetsTheByteLimit) {
    ExchangeDialog dlg;
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(1001), "-3");
        EXPECT_EQ(d.text(1002), "600");
        EXPECT_EQ(d.text(1003), "台站");
        EXPECT_EQ(d.text(1004), "39.9");
        EXPECT_EQ(d.checked(1005), ui::kChecked);
        EXPECT_EQ(d.selection(1006), 1);
        EXPECT_EQ(d.dialog().editLimits(1003).maxBytes, 8u);
        d.press(2);
    });
    EXPECT_EQ(runner.run(dlg), ui::IDCANCEL);
}

TEST_F(DataExchangeTest, EachFailureShowsItsMessageFocusesTheFieldAndKeepsTheDialogOpen) {
    struct Case {
        int id;
        const char* text;
        int message;
        const char* shown;
    };
    // The text is parsed before its range is checked: "-5" is refused as an unsigned number with
    // 61719, while "59" parses and then fails the range with 61714. "40000" is an integer but too
    // large for 16 bits, and gets the integer message.
    const Case cases[] = {
        {1001, "abc", 61712, "请键入一个整数。"},
        {1002, "-5", 61719, "“请填入一个正整数。”"},
        {1002, "59", 61714, "“请填入一个在60和32767之间的整数。”"},
        {1002, "32768", 61714, "“请填入一个在60和32767之间的整数。”"},
        {1003, "一二三四五", 61716, "“请填入不多于8个的字符。”"},  // 10 GBK bytes
        {1004, "1,5", 61713, "请键入一个数。"},
        {1007, "40000", 61712, "请键入一个整数。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
        ExchangeDialog dlg;
        dlg.limitText(1003, 0);  // the user pasted past the limit earlier: the check still holds
        messages.expect(c.message);
        ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
            // setItemText() is not held back by typing limits, so the bad text reaches the
            // exchange.
            d.dialog().setItemText(c.id, c.text);
            d.press(1);
            EXPECT_FALSE(d.ended());
            EXPECT_EQ(d.focus(), c.id);
            EXPECT_EQ(d.selectedText(c.id), c.text);
            // Cancel reads no fields, so the dialog can close with the bad text still in it.
            d.press(2);
        });
        EXPECT_EQ(runner.run(dlg), ui::IDCANCEL);
        const ui::MessageRequest shown = messages.take();
        EXPECT_EQ(shown.stringId, c.message);
        EXPECT_EQ(shown.text, c.shown);
        EXPECT_EQ(shown.caption, "快速数据服务");
    }
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(DataExchangeTest, AFailureStopsTheExchangeAndCorrectingItLetsOkThrough) {
    ExchangeDialog dlg;
    // One message for two presses of OK: the first press stops at 1002 because 59 is under 60, the
    // second passes.
    messages.expect(61714);
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        d.type(1001, "-12");
        d.type(1002, "59");
        d.type(1004, "1.25");
        d.press(1);
        EXPECT_FALSE(d.ended());
        d.type(1002, "60");
        // The click takes the check box from checked, as loaded from the stored 1, to unchecked,
        // so 0 is saved.
        d.press(1005);
        d.select(1006, 2);
        d.press(1);
    });
    // Members after the failing one keep their values until the exchange succeeds.
    EXPECT_EQ(runner.run(dlg), ui::IDOK);
    EXPECT_EQ(dlg.signedValue, -12);
    EXPECT_EQ(dlg.interval, 60u);
    EXPECT_EQ(dlg.latitude, 1.25f);
    EXPECT_EQ(dlg.checked, 0);
    EXPECT_EQ(dlg.selected, 2);
    EXPECT_TRUE(messages.scriptDone());
}

TEST_F(DataExchangeTest, AStoredCheckValueOutsideTheStatesShowsUnchecked) {
    ExchangeDialog dlg;
    dlg.checked = 7;
    dlg.selected = 9;
    ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
        EXPECT_EQ(d.checked(1005), ui::kUnchecked);
        EXPECT_EQ(d.selection(1006), -1);
        // OK saves what the controls show, not what was loaded: 7 comes back as 0, and index 9,
        // outside the entries 0 to 2, as -1.
        d.press(1);
    });
    EXPECT_EQ(runner.run(dlg), ui::IDOK);
    EXPECT_EQ(dlg.checked, 0);
    EXPECT_EQ(dlg.selected, -1);
}

}  // namespace
