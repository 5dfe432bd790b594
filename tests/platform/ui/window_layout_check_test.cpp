// The layout check finds what it is there to find: a control outside its window, two controls
// on top of each other, a text its control cuts, a drop-down entry wider than its box, a column
// heading wider than its column, a list whose rows cannot be scrolled to, a window larger than
// the screen (a maximized one held to its least and normal sizes), a text cut once the
// application's font is larger, a control across its group box's frame, an edit too narrow for
// its longest text without a tip; and it passes a window without any of them.
#include "support/window_layout_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "platform/ui/dialog.h"
#include "support/qt_test_app.h"

namespace {

using ui::ControlKind;

bool mentions(const std::vector<std::string>& faults, const std::string& what) {
    for (const std::string& fault : faults) {
        if (fault.find(what) != std::string::npos) return true;
    }
    return false;
}

std::string joined(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& fault : faults) out += fault + "\n";
    return out;
}

constexpr ui::ControlTemplate kSoundControls[] = {
    {ui::kStaticId, ControlKind::GroupBox, "组", {4, 4, 120, 40}},
    {1001, ControlKind::Static, "名称：", {10, 19, 40, 10}},
    {1002, ControlKind::Edit, "", {54, 17, 60, 12}},
    {1003, ControlKind::DropList, "", {10, 50, 100, 60}},
    {1004, ControlKind::ListBox, "", {10, 68, 100, 30}},
    {ui::IDOK, ControlKind::PushButton, "确定", {130, 4, 40, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {130, 22, 40, 14}},
};
constexpr ui::DialogTemplate kSound{900, "完好", 180, 104, kSoundControls};

// One control outside (the button's right half lies past the window), one overlap (1002 over
// 1001) and one cut text (the static 1003 holds a sentence in one short line).
constexpr ui::ControlTemplate kFaultyControls[] = {
    {1001, ControlKind::Edit, "", {10, 10, 60, 12}},
    {1002, ControlKind::Edit, "", {40, 14, 60, 12}},
    {1003, ControlKind::Static, "全部地震计进行综合判定", {10, 40, 30, 8}},
    {ui::IDOK, ControlKind::PushButton, "确定", {150, 60, 40, 14}, ui::kDefault},
};
constexpr ui::DialogTemplate kFaulty{901, "有错", 170, 80, kFaultyControls};

TEST(WindowLayoutCheck, PassesAWindowThatFits) {
    ui::Dialog dlg(kSound);
    static_cast<QComboBox*>(dlg.item(1003))->addItem(QStringLiteral("全部"));
    auto* list = static_cast<QListWidget*>(dlg.item(1004));
    for (int row = 0; row < 30; ++row) list->addItem(QString::number(row));
    dlg.show();
    const std::vector<std::string> faults = testsupport::layoutFaults(dlg, "dialog 900");
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(WindowLayoutCheck, NamesTheWindowTheControlAndTheFaultOfEach) {
    ui::Dialog dlg(kFaulty);
    dlg.show();
    const std::vector<std::string> faults = testsupport::layoutFaults(dlg, "dialog 901");
    EXPECT_EQ(faults.size(), 3u) << joined(faults);
    EXPECT_TRUE(mentions(faults, "dialog 901: control 1 \"确定\": outside the window's client area"))
        << joined(faults);
    EXPECT_TRUE(mentions(faults, "dialog 901: control 1001: overlaps control 1002")) << joined(faults);
    EXPECT_TRUE(mentions(
        faults,
        "dialog 901: control 1003 \"全部地震计进行综合判定\": text \"全部地震计进行综合判定\" is cut"))
        << joined(faults);
}

TEST(WindowLayoutCheck, FindsCutEntriesHeadersAndListsThatCannotScroll) {
    ui::Dialog dlg(kSound);
    auto* combo = static_cast<QComboBox*>(dlg.item(1003));
    combo->addItem(QStringLiteral("全部"));
    combo->addItem(QStringLiteral("全部地震计进行综合判定，全部地震计进行综合判定"));
    auto* list = static_cast<QListWidget*>(dlg.item(1004));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dlg.show();
    // A second list, with a column too narrow for its heading, in place of the edit.
    auto* tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("文件大小(KB)"), QStringLiteral("名称")});
    dlg.replaceItem(1002, tree);
    tree->setColumnWidth(0, 40);
    const std::vector<std::string> faults = testsupport::layoutFaults(dlg, "dialog 900");
    EXPECT_EQ(faults.size(), 3u) << joined(faults);
    EXPECT_TRUE(mentions(faults, "control 1002: column 0 header \"文件大小(KB)\" is cut")) << joined(faults);
    EXPECT_TRUE(
        mentions(faults, "control 1003: entry 1 \"全部地震计进行综合判定，全部地震计进行综合判定\" is cut"))
        << joined(faults);
    EXPECT_TRUE(mentions(faults, "control 1004: has no vertical scroll bar")) << joined(faults);
}

TEST(WindowLayoutCheck, FindsAWindowLargerThanTheScreen) {
    // The largest window that fits, with the room its frame takes, and one a pixel taller.
    const QSize fits = testsupport::layoutScreenArea().shrunkBy(ui::kWindowFrameAllowance);
    QWidget window;
    window.resize(fits);
    EXPECT_TRUE(testsupport::layoutFaults(window, "window").empty());
    window.resize(fits + QSize(0, 1));
    const std::vector<std::string> faults = testsupport::layoutFaults(window, "window");
    ASSERT_EQ(faults.size(), 1u) << joined(faults);
    EXPECT_TRUE(mentions(faults, "larger than the screen's available area")) << joined(faults);
    EXPECT_TRUE(testsupport::layoutFaults(window, "window", {}, testsupport::kScreenAreaRule).empty());
}

// A maximized window takes the area the window system gives it, its frame included (this
// platform makes it larger than the check's room for a frame allows): the check holds the
// window's least size and its normal size to the screen instead.
TEST(WindowLayoutCheck, HoldsAMaximizedWindowToItsLeastAndNormalSizes) {
    const QSize fits = testsupport::layoutScreenArea().shrunkBy(ui::kWindowFrameAllowance);
    QWidget window;
    window.resize(fits);
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(window.isMaximized());
    ASSERT_GT(window.height(), fits.height());
    EXPECT_TRUE(testsupport::layoutFaults(window, "window").empty())
        << joined(testsupport::layoutFaults(window, "window"));

    window.setMinimumSize(fits + QSize(1, 0));
    std::vector<std::string> faults = testsupport::layoutFaults(window, "window");
    ASSERT_EQ(faults.size(), 1u) << joined(faults);
    EXPECT_TRUE(mentions(faults, "window: the maximized window's least size is")) << joined(faults);
    EXPECT_TRUE(mentions(faults, "larger than the screen's available area")) << joined(faults);
    window.setMinimumSize(0, 0);

    window.showNormal();
    window.resize(fits + QSize(0, 1));
    window.showMaximized();
    QApplication::processEvents();
    faults = testsupport::layoutFaults(window, "window");
    ASSERT_EQ(faults.size(), 1u) << joined(faults);
    EXPECT_TRUE(mentions(faults, "window: the maximized window's normal size is")) << joined(faults);
}

// A text that just fits at the application's font is cut when the font is a quarter larger, where
// its control keeps its pixels; a dialog built then grows with the font and shows it whole.
TEST(WindowLayoutCheck, FindsTextsCutByALargerFont) {
    const QFont normal = QApplication::font();
    QWidget window;
    window.resize(400, 80);
    auto* label = new QLabel(QStringLiteral("全部地震计进行综合判定"), &window);
    const QFontMetrics metrics(label->font());
    label->setGeometry(10, 10, metrics.horizontalAdvance(label->text()) + 1, metrics.height() + 1);
    const ui::Dialog before(kSound);
    window.show();
    EXPECT_TRUE(testsupport::layoutFaults(window, "window").empty());

    QFont larger = normal;
    larger.setPointSizeF(normal.pointSizeF() * 1.25);
    QApplication::setFont(larger);
    const std::vector<std::string> faults = testsupport::layoutFaults(window, "window");
    EXPECT_TRUE(mentions(faults, "\"全部地震计进行综合判定\" is cut")) << joined(faults);
    ui::Dialog grown(kSound);
    EXPECT_GT(grown.width(), before.width());
    grown.show();
    EXPECT_TRUE(testsupport::layoutFaults(grown, "dialog 900").empty())
        << joined(testsupport::layoutFaults(grown, "dialog 900"));
    QApplication::setFont(normal);
}

// A control inside a group box across the line the box draws (here under its title), or over its
// title.
constexpr ui::ControlTemplate kAcrossFrameControls[] = {
    {ui::kStaticId, ControlKind::GroupBox, "组", {4, 4, 120, 40}},
    {1001, ControlKind::Edit, "", {10, 9, 60, 12}},
    {1002, ControlKind::Edit, "", {80, 18, 30, 12}},
    {ui::kStaticId, ControlKind::GroupBox, "第二组", {4, 50, 120, 30}},
    {1003, ControlKind::Edit, "", {6, 50, 60, 7}},
};
constexpr ui::DialogTemplate kAcrossFrame{906, "跨线", 130, 90, kAcrossFrameControls};

TEST(WindowLayoutCheck, FindsAControlAcrossItsGroupBoxsFrame) {
    ui::Dialog dlg(kAcrossFrame);
    dlg.show();
    const std::vector<std::string> faults = testsupport::layoutFaults(dlg, "dialog 906");
    EXPECT_EQ(faults.size(), 2u) << joined(faults);
    EXPECT_TRUE(mentions(faults, "control 1001: crosses the frame line of group box QGroupBox \"组\""))
        << joined(faults);
    EXPECT_TRUE(mentions(faults, "control 1003: covers the title of group box QGroupBox \"第二组\""))
        << joined(faults);
    EXPECT_TRUE(testsupport::layoutFaults(dlg, "dialog 906", {}, testsupport::kGroupFrameRule).empty());
}

// An edit too narrow for the longest text it may hold: the dialogs' own edits offer the whole
// text as their tip and pass; a plain edit cuts it.
TEST(WindowLayoutCheck, FindsAnEditThatCutsItsLongestTextWithoutATip) {
    ui::Dialog dlg(kSound);
    dlg.limitText(1002, 40);
    dlg.setItemText(1002, "BJT");
    dlg.show();
    EXPECT_TRUE(testsupport::layoutFaults(dlg, "dialog 900").empty())
        << joined(testsupport::layoutFaults(dlg, "dialog 900"));
    EXPECT_EQ(dlg.itemText(1002), "BJT") << "the check puts the edit's text back";

    auto* plain = new QLineEdit;
    plain->setMaxLength(40);
    dlg.replaceItem(1002, plain);
    const std::vector<std::string> faults = testsupport::layoutFaults(dlg, "dialog 900");
    ASSERT_EQ(faults.size(), 1u) << joined(faults);
    EXPECT_TRUE(mentions(faults, "control 1002: cuts its longest text")) << joined(faults);
    EXPECT_TRUE(mentions(faults, "(40 characters) without an ellipsis or a tip")) << joined(faults);
    EXPECT_TRUE(testsupport::layoutFaults(dlg, "dialog 900", {}, testsupport::kLongTextRule).empty());
}

}  // namespace
