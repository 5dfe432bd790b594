/*
 * Builds a panel from one constant dialog template and checks the control layer from two sides:
 * calls the program makes by control id, and scripted user actions that can be refused. Program
 * calls set state directly, while user actions first meet the limits, filters and enabled or
 * visible state and return whether they went through. A notify handler installed with the panel
 * records what arrives and reads control state at that moment, so the order of state change and
 * notification is tested too.
 */
#include "platform/ui/control_set.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QWidget>

#include "platform/ui/ip_address_edit.h"
#include "support/qt_test_app.h"

namespace {

using ui::ControlKind;

// Rectangles are x, y, width and height in dialog units, not pixels. Order matters for the radio
// buttons: a group runs on until a control with kGroupStart, so 110 and 111 form one group and 112
// and 113 the next. The id -1 marks controls that are not looked up by id, and it may repeat.
constexpr ui::ControlTemplate kControls[] = {
    {-1, ControlKind::Static, "&Name:", {7, 7, 30, 10}},
    {100, ControlKind::Edit, "", {40, 7, 60, 12}},
    {101, ControlKind::Edit, "", {40, 21, 60, 12}, ui::kNumber},
    {102, ControlKind::Edit, "", {40, 35, 60, 40}, ui::kMultiLine | ui::kVScroll | ui::kHScroll},
    {-1, ControlKind::GroupBox, "mode", {5, 80, 100, 60}},
    {110, ControlKind::RadioButton, "a", {10, 90, 40, 10}},
    {111, ControlKind::RadioButton, "b", {10, 100, 40, 10}},
    {112, ControlKind::RadioButton, "c", {10, 110, 40, 10}, ui::kGroupStart},
    {113, ControlKind::RadioButton, "d", {10, 120, 40, 10}},
    {120, ControlKind::CheckBox, "check", {60, 90, 40, 10}},
    {121, ControlKind::CheckBox, "three", {60, 100, 40, 10}, ui::kThreeState},
    {130, ControlKind::DropList, "", {110, 7, 60, 80}},
    {131, ControlKind::ListBox, "", {110, 30, 60, 40}, ui::kSorted},
    {140, ControlKind::IpAddress, "", {110, 80, 70, 12}},
    {141, ControlKind::DatePicker, "", {110, 95, 60, 14}},
    {142, ControlKind::TimePicker, "", {110, 110, 60, 14}},
    {150, ControlKind::Placeholder, "", {180, 7, 50, 50}},
    {160, ControlKind::Edit, "", {180, 60, 50, 12}, ui::kDisabled},
    {161, ControlKind::Edit, "", {180, 75, 50, 12}, ui::kHidden},
    {162, ControlKind::Edit, "", {180, 90, 50, 12}, ui::kReadOnly},
    {1, ControlKind::PushButton, "OK", {180, 120, 40, 14}, ui::kDefault},
};
constexpr ui::DialogTemplate kTemplate{900, "controls", 240, 140, kControls};

// host is declared before set because set receives its address on construction; members are
// destroyed in reverse order, so host also outlives set.
struct Panel {
    QWidget host;
    struct Set : ui::ControlSet {
        Set(QWidget* h, const ui::DialogTemplate& t) : ui::ControlSet(h, t) {
            setNotifyHandler([this](int id, ui::Notify code) {
                events.emplace_back(id, code);
                // The state is already changed when the notification arrives.
                if (id == 110) checkedWhenNotified = isDlgButtonChecked(110);
                // Reading the selection here, not after the action, catches a notification sent
                // before the list has changed.
                if (id == 131 && code == ui::Notify::SelChange) listSelections.push_back(curSel(131));
            });
        }
        std::vector<std::pair<int, ui::Notify>> events;
        int checkedWhenNotified = -1;
        std::vector<int> listSelections;  // list 131's selection as each notification saw it
    } set{&host, kTemplate};
};

TEST(DialogUnits, ConvertWithTheOriginalRounding) {
    const ui::DialogBaseUnits units{7, 17};
    EXPECT_EQ(ui::dluToPixelsX(4, units), 7);
    EXPECT_EQ(ui::dluToPixelsY(8, units), 17);
    EXPECT_EQ(ui::dluToPixelsX(187, units), 327);  // 187 * 7 / 4 = 327.25
    EXPECT_EQ(ui::dluToPixelsY(94, units), 200);   // 94 * 17 / 8 = 199.75
    // Edges are converted, so neighbours meet without gaps or overlaps.
    const QRect a = ui::dluToPixels(ui::DluRect{7, 7, 29, 13}, units);
    const QRect b = ui::dluToPixels(ui::DluRect{36, 7, 10, 13}, units);
    // QRect::right() is the last pixel inside the rectangle, left + width - 1, hence the + 1. The
    // shared edge is unit 36: 36 * 7 / 4 = 63, so a ends at pixel 62 and b starts at 63.
    EXPECT_EQ(a.right() + 1, b.left());
}

TEST(DialogUnits, BaseUnitsComeFromTheDialogFontWhichIsACjkFont) {
    const QFont font = ui::dialogFont("宋体", 9);
    EXPECT_EQ(font.pixelSize(), 12);
    // QFontInfo reports the font really in use after matching, while QFont only repeats the
    // request. The check therefore needs a font with CJK in its family name on the machine.
    EXPECT_TRUE(QFontInfo(font).family().contains(QStringLiteral("CJK")))
        << QFontInfo(font).family().toStdString();
    const ui::DialogBaseUnits units = ui::baseUnits(font);
    EXPECT_EQ(units.y, QFontMetrics(font).height());
    EXPECT_GT(units.x, 3);
    EXPECT_LT(units.x, 12);
    Panel panel;
    // kTemplate names no font, so this shows that a control set is laid out with the units of 宋体
    // at 9 points.
    EXPECT_EQ(panel.set.itemRect(100), ui::dluToPixels(ui::DluRect{40, 7, 60, 12}, units));
}

TEST(DialogTemplate, ProblemsAreFound) {
    constexpr ui::ControlTemplate bad[] = {
        {5, ControlKind::Edit, "", {0, 0, 10, 10}},
        {5, ControlKind::Static, "", {0, 0, 10, 10}},
        {6, ControlKind::Static, "", {90, 0, 20, 10}, ui::kDefault},
        {7, ControlKind::Static, "", {0, 0, 10, 10}, ui::kPassword},
        {-1, ControlKind::Edit, "", {0, 0, 10, 10}},
        {8, ControlKind::DropList, "", {0, 0, 10, 300}},  // the open list may reach past the dialog
    };
    // The dialog is 100 by 50 units. Control 6 spans 90 to 110 and so ends outside, and it also
    // carries kDefault without being a button: one row gives two problems.
    const auto problems = ui::templateProblems(ui::DialogTemplate{1, "", 100, 50, bad});
    // Six rows give five problems: one for the repeated 5, two for 6, one for 7, one for the edit
    // without an id, none for the drop list. They come in table order, which the indexes below
    // rely on.
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_NE(problems[0].find("duplicate"), std::string::npos);
    EXPECT_NE(problems[1].find("outside"), std::string::npos);
    EXPECT_NE(problems[2].find("default"), std::string::npos);
    EXPECT_NE(problems[3].find("edit styles"), std::string::npos);
    EXPECT_NE(problems[4].find("anonymous"), std::string::npos);
    EXPECT_TRUE(ui::templateProblems(kTemplate).empty());
}

TEST(ControlSet, EveryKindIsTheRightWidgetFoundById) {
    Panel panel;
    ui::ControlSet& s = panel.set;
    // qobject_cast gives null both for a null pointer and for another class, so one check covers
    // the lookup and the widget type together.
    EXPECT_NE(qobject_cast<QLineEdit*>(s.item(100)), nullptr);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(s.item(102)), nullptr);
    EXPECT_NE(qobject_cast<QRadioButton*>(s.item(110)), nullptr);
    EXPECT_NE(qobject_cast<QCheckBox*>(s.item(120)), nullptr);
    EXPECT_NE(qobject_cast<QComboBox*>(s.item(130)), nullptr);
    EXPECT_NE(qobject_cast<QListWidget*>(s.item(131)), nullptr);
    EXPECT_NE(qobject_cast<ui::IpAddressEdit*>(s.item(140)), nullptr);
    EXPECT_NE(qobject_cast<QDateEdit*>(s.item(141)), nullptr);
    EXPECT_NE(qobject_cast<QTimeEdit*>(s.item(142)), nullptr);
    EXPECT_NE(s.item(150), nullptr);
    auto* ok = qobject_cast<QPushButton*>(s.item(1));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(panel.host.findChildren<QGroupBox*>().size(), 1);
    // The static's "&N" shows as N.
    bool found = false;
    for (const QLabel* label : panel.host.findChildren<QLabel*>()) found = found || label->text() == "Name:";
    EXPECT_TRUE(found);
    EXPECT_TRUE(s.bindingProblems().empty());
    // A mistyped id or a call that does not fit the kind is recorded, not obeyed.
    EXPECT_EQ(s.item(9999), nullptr);
    s.checkDlgButton(100, ui::kChecked);
    // Problems accumulate in call order: the unknown id first, then the check call on 100, which
    // is an edit. That is why the list is checked for being empty before these two calls.
    ASSERT_EQ(s.bindingProblems().size(), 2u);
    EXPECT_NE(s.bindingProblems()[0].find("item(9999)"), std::string::npos);
    EXPECT_NE(s.bindingProblems()[1].find("is a edit"), std::string::npos);
}

TEST(ControlSet, RadioGroupsFollowTheOriginalRules) {
    Panel panel;
    ui::ControlSet& s = panel.set;
    // Nothing checked is a valid state.
    EXPECT_EQ(s.checkedRadio(110), 0);
    // Setting one radio from the program touches that one only.
    s.checkDlgButton(110, ui::kChecked);
    // 110 stays checked here, which leaves two checked radios in one group; the click below then
    // has something to clear.
    s.checkDlgButton(111, ui::kChecked);
    EXPECT_EQ(s.isDlgButtonChecked(110), ui::kChecked);
    EXPECT_EQ(s.isDlgButtonChecked(111), ui::kChecked);
    // A user click checks the radio and clears the rest of its group only (112 starts a group).
    s.checkDlgButton(113, ui::kChecked);
    ASSERT_TRUE(s.userClick(110));
    EXPECT_EQ(s.isDlgButtonChecked(110), ui::kChecked);
    EXPECT_EQ(s.isDlgButtonChecked(111), ui::kUnchecked);
    EXPECT_EQ(s.isDlgButtonChecked(113), ui::kChecked);
    EXPECT_EQ(panel.set.checkedWhenNotified, ui::kChecked);
    // Clicking a checked automatic radio leaves it checked.
    ASSERT_TRUE(s.userClick(110));
    EXPECT_EQ(s.isDlgButtonChecked(110), ui::kChecked);
    // checkRadioButton checks one of a range and clears the others of the range.
    s.checkRadioButton(110, 113, 112);
    // The range 110 to 113 crosses the group border. 110 is cleared, so its group has no checked
    // radio and the answer is 0; 112 is checked, and asking through 113 finds it, since the id
    // passed only has to belong to the group.
    EXPECT_EQ(s.checkedRadio(110), 0);
    EXPECT_EQ(s.checkedRadio(113), 112);
    EXPECT_EQ(s.isDlgButtonChecked(113), ui::kUnchecked);
}

TEST(ControlSet, CheckBoxesListsAndNotifications) {
    Panel panel;
    ui::ControlSet& s = panel.set;
    ASSERT_TRUE(s.userClick(120));
    EXPECT_EQ(s.isDlgButtonChecked(120), ui::kChecked);
    ASSERT_TRUE(s.userClick(120));
    EXPECT_EQ(s.isDlgButtonChecked(120), ui::kUnchecked);
    // Three states in the original order: unchecked, checked, indeterminate.
    ASSERT_TRUE(s.userClick(121));
    EXPECT_EQ(s.isDlgButtonChecked(121), ui::kChecked);
    ASSERT_TRUE(s.userClick(121));
    EXPECT_EQ(s.isDlgButtonChecked(121), ui::kIndeterminate);

    for (const char* rate : {"9600", "19200", "38400"}) s.addString(130, rate);
    EXPECT_EQ(s.curSel(130), -1);  // adding selects nothing
    s.setCurSel(130, 1);
    EXPECT_EQ(s.curSel(130), 1);
    s.setCurSel(130, 3);  // outside: no selection
    EXPECT_EQ(s.curSel(130), -1);
    // addString() returns the index the entry got. "b" enters an empty list at 0; "a" sorts before
    // it, takes 0 and pushes "b" to 1.
    EXPECT_EQ(s.addString(131, "b"), 0);
    EXPECT_EQ(s.addString(131, "a"), 0);  // sorted list
    EXPECT_EQ(s.itemString(131, 1), "b");
    s.setCurSel(131, 1);
    EXPECT_EQ(s.curSel(131), 1);
    s.setCurSel(131, -1);
    EXPECT_EQ(s.curSel(131), -1);

    panel.set.events.clear();
    ASSERT_TRUE(s.userSelect(130, 2));
    EXPECT_EQ(s.curSel(130), 2);
    // Setting an edit's text from the program does notify, unlike setting a list's selection from
    // the program.
    s.setItemText(100, "x");
    const std::vector<std::pair<int, ui::Notify>> expected = {{130, ui::Notify::SelChange},
                                                              {100, ui::Notify::EditChange}};
    EXPECT_EQ(panel.set.events, expected);
}

// A real click: the focus makes row 0 current without selecting it, and a press moves the
// current row before it selects; the notification must still see the clicked row selected.
TEST(ControlSet, AClickOrAKeyOnAListRowNotifiesWithTheRowSelected) {
    Panel panel;
    ui::ControlSet& s = panel.set;
    for (const char* name : {"a", "b", "c"}) s.addString(131, name);
    auto* list = qobject_cast<QListWidget*>(s.item(131));
    ASSERT_NE(list, nullptr);
    panel.host.resize(s.dialogPixelSize());
    panel.host.show();
    // Keyboard focus needs an active window, so the test waits until the host has become active
    // before it sets the focus.
    QApplication::setActiveWindow(&panel.host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel.host));
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), 0);  // focus alone: current, not selected
    EXPECT_EQ(s.curSel(131), -1);

    // visualItemRect() is in viewport coordinates, so the press is sent to the viewport and not to
    // the list itself.
    const auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    };
    // Row 0 is already the current row, so this click changes the selection but not the current
    // row; a handler tied to the current row alone would miss it.
    click(0);
    EXPECT_EQ(s.curSel(131), 0);
    click(2);
    click(2);  // the entry already selected: no change, no notification
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Down);
    // click(0) gives 0, the first click(2) gives 2, the second nothing, Up gives 1 and Down gives
    // 2 again.
    EXPECT_EQ(panel.set.listSelections, (std::vector<int>{0, 2, 1, 2}));
    EXPECT_EQ(s.itemText(131), "c");

    // The scripted user clicks the same way.
    panel.set.listSelections.clear();
    ASSERT_TRUE(s.userSelect(131, 1));
    ASSERT_TRUE(s.userSelect(131, 1));
    EXPECT_EQ(panel.set.listSelections, std::vector<int>{1});
    EXPECT_EQ(list->currentRow(), 1);
    // Programmatic changes stay silent.
    s.setCurSel(131, 0);
    s.setCurSel(131, -1);
    EXPECT_EQ(panel.set.listSelections, std::vector<int>{1});
    EXPECT_EQ(s.curSel(131), -1);
    panel.host.hide();
}

TEST(ControlSet, TypingObeysGbkByteLimitAndFiltersProgramTextDoesNot) {
    Panel panel;
    ui::ControlSet& s = panel.set;
    s.limitText(100, 5);
    // Each Chinese character is two GBK bytes: the third does not fit in 5 bytes.
    EXPECT_FALSE(s.userType(100, "中文字"));
    EXPECT_EQ(s.itemText(100), "中文");
    // 2 + 2 + 1 = 5 bytes, exactly the limit. It succeeds although the edit already held four
    // bytes, so userType() replaces the content rather than appending to it.
    EXPECT_TRUE(s.userType(100, "中文a"));
    // A character that GBK cannot hold is refused.
    EXPECT_FALSE(s.userType(100, "a😀"));
    EXPECT_EQ(s.itemText(100), "a");
    // Digits only.
    EXPECT_FALSE(s.userType(101, "12a3"));
    EXPECT_EQ(s.itemText(101), "123");
    // The program is not limited.
    s.setItemText(100, "中文字中文字");
    EXPECT_EQ(s.itemText(100), "中文字中文字");
    s.setItemText(101, "-1");
    EXPECT_EQ(s.itemText(101), "-1");
}

TEST(ControlSet, UserActionsOnUnreachableControlsAreRefused) {
    Panel panel;
    ui::ControlSet& s = panel.set;
    EXPECT_FALSE(s.userType(160, "x"));
    EXPECT_NE(s.userError().find("disabled"), std::string::npos);
    EXPECT_FALSE(s.userType(161, "x"));
    EXPECT_NE(s.userError().find("hidden"), std::string::npos);
    EXPECT_FALSE(s.userType(162, "x"));
    EXPECT_NE(s.userError().find("read-only"), std::string::npos);
    s.enableItem(1, false);
    EXPECT_FALSE(s.userClick(1));
    s.enableItem(1, true);
    s.showItem(1, false);
    EXPECT_FALSE(s.userClick(1));
    EXPECT_FALSE(s.isItemVisible(1));
    s.showItem(1, true);
    EXPECT_TRUE(s.userClick(1));
    EXPECT_FALSE(s.userSelect(130, 0));  // empty list
    EXPECT_FALSE(s.userClick(4242));
}

TEST(ControlSet, IpAddressFieldsAndPickers) {
    Panel panel;
    ui::ControlSet& s = panel.set;
    EXPECT_TRUE(s.isAddressBlank(140));
    EXPECT_EQ(s.address(140), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    s.setAddress(140, {192, 168, 1, 10});
    EXPECT_FALSE(s.isAddressBlank(140));
    EXPECT_EQ(s.address(140), (std::array<std::uint8_t, 4>{192, 168, 1, 10}));
    EXPECT_FALSE(s.userTypeAddress(140, {"10", "300", "", "1"}));  // 300 is refused
    // The field given 300 reads as 0, just like the one given ""; 10 and 1 are kept although the
    // call as a whole returned false.
    EXPECT_EQ(s.address(140), (std::array<std::uint8_t, 4>{10, 0, 0, 1}));
    s.clearAddress(140);
    EXPECT_TRUE(s.isAddressBlank(140));

    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 7));
    s.setDateTime(141, when);
    s.setDateTime(142, when);
    EXPECT_EQ(s.dateTime(141).date(), when.date());
    EXPECT_EQ(s.dateTime(142).time(), when.time());
}

TEST(ControlSet, MultiLineEditCountsAndScrollsLines) {
    Panel panel;
    ui::ControlSet& s = panel.set;
    EXPECT_EQ(s.lineCount(102), 1);  // an empty edit has one line
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    s.setItemText(102, text);
    EXPECT_EQ(s.lineCount(102), 61);
    // The host gets its real size and is shown, so the edit has a visible area to scroll; 61 lines
    // are more than its 40 units of height can hold.
    panel.host.resize(s.dialogPixelSize());
    panel.host.show();
    s.lineScroll(102, 7);
    EXPECT_EQ(s.firstVisibleLine(102), 7);
}

}  // namespace
