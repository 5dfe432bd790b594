// The layout check finds what it is there to find: a control outside its window, two controls
// on top of each other, a text its control cuts, a drop-down entry wider than its box, a column
// heading wider than its column, a list whose rows cannot be scrolled to; and it passes a window
// without any of them.
#include "support/window_layout_check.h"

#include <gtest/gtest.h>

#include <QComboBox>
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
    {1001, ControlKind::Static, "名称：", {10, 16, 40, 10}},
    {1002, ControlKind::Edit, "", {54, 14, 60, 12}},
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

}  // namespace
