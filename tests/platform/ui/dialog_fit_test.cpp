// A dialog opens within the screen: a template that fits opens as drawn; one taller or wider than
// the screen's available area opens within it, its form in a scroll area that reaches every
// control and its button strip in view at the bottom (or on the right).
#include "platform/ui/dialog_fit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/ui/dialog.h"
#include "support/qt_test_app.h"

namespace {

using ui::ControlKind;

// A tall form with a row of buttons under it.
constexpr ui::ControlTemplate kTallControls[] = {
    {ui::kStaticId, ControlKind::GroupBox, "参数", {7, 7, 200, 380}},
    {1001, ControlKind::Edit, "", {20, 20, 80, 12}},
    {1002, ControlKind::Edit, "", {20, 360, 80, 12}},
    {ui::IDOK, ControlKind::PushButton, "确定", {60, 400, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {120, 400, 50, 14}},
};
constexpr ui::DialogTemplate kTall{903, "高", 214, 420, kTallControls};

// The same with its buttons in a column on the right.
constexpr ui::ControlTemplate kColumnControls[] = {
    {1001, ControlKind::Edit, "", {7, 7, 80, 12}},
    {1002, ControlKind::Edit, "", {7, 400, 80, 12}},
    {ui::IDOK, ControlKind::PushButton, "确定", {100, 7, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {100, 25, 50, 14}},
};
constexpr ui::DialogTemplate kColumn{904, "列", 157, 420, kColumnControls};

QRect inDialog(const ui::Dialog& dlg, int id) {
    const QWidget* w = dlg.item(id);
    return QRect(w->mapTo(&dlg, QPoint(0, 0)), w->size());
}

TEST(DialogFit, ATemplateThatFitsOpensAsDrawn) {
    ui::Dialog dlg(kTall);
    const QSize drawn = dlg.dialogPixelSize();
    dlg.fitToArea(drawn);
    EXPECT_FALSE(dlg.formScrolled());
    EXPECT_EQ(dlg.size(), drawn);
    EXPECT_EQ(dlg.item(ui::IDOK)->parentWidget(), &dlg);
}

TEST(DialogFit, ATallTemplateScrollsItsFormAndKeepsItsButtonsInView) {
    ui::Dialog dlg(kTall);
    const QSize drawn = dlg.dialogPixelSize();
    const QSize area(drawn.width() + 200, drawn.height() / 2);
    dlg.fitToArea(area);
    dlg.show();
    QApplication::processEvents();
    ASSERT_TRUE(dlg.formScrolled());
    EXPECT_LE(dlg.height(), area.height());
    EXPECT_LE(dlg.width(), area.width());
    // The buttons stand whole inside the dialog, below the form, in their row.
    for (const int id : {ui::IDOK, ui::IDCANCEL}) {
        EXPECT_TRUE(dlg.rect().contains(inDialog(dlg, id))) << id;
        EXPECT_GE(inDialog(dlg, id).top(), dlg.formScrollArea()->geometry().bottom()) << id;
    }
    EXPECT_EQ(inDialog(dlg, ui::IDOK).top(), inDialog(dlg, ui::IDCANCEL).top());
    // Tab goes through the controls in the template's order still.
    std::vector<QWidget*> order;
    for (QWidget* w = dlg.item(1001); w != nullptr && order.size() < 4; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{dlg.item(1001), dlg.item(1002), dlg.item(ui::IDOK),
                                            dlg.item(ui::IDCANCEL)}));
    // The form scrolls down, not sideways, to its last control, which keeps its place in it.
    QScrollArea* form = dlg.formScrollArea();
    EXPECT_TRUE(form->verticalScrollBar()->isVisible());
    EXPECT_FALSE(form->horizontalScrollBar()->isVisible());
    EXPECT_EQ(dlg.item(1002)->geometry(), dlg.itemRect(1002));
    form->ensureWidgetVisible(dlg.item(1002));
    const QRect last(dlg.item(1002)->mapTo(form->viewport(), QPoint(0, 0)), dlg.item(1002)->size());
    EXPECT_TRUE(form->viewport()->rect().contains(last));
    // The buttons still work.
    bool clicked = false;
    dlg.onCommand(ui::IDCANCEL, [&] { clicked = true; });
    static_cast<QPushButton*>(dlg.item(ui::IDCANCEL))->click();
    EXPECT_TRUE(clicked);
    // On a screen large enough it opens as drawn again, every control back in its place.
    dlg.fitToArea(drawn);
    EXPECT_FALSE(dlg.formScrolled());
    EXPECT_EQ(dlg.size(), drawn);
    EXPECT_EQ(dlg.item(1002)->parentWidget(), &dlg);
    EXPECT_EQ(dlg.item(ui::IDOK)->geometry(), ui::dluToPixels(kTallControls[3].rect, dlg.dialogBaseUnits()));
}

TEST(DialogFit, AColumnOfButtonsStaysInViewOnTheRight) {
    ui::Dialog dlg(kColumn);
    const QSize drawn = dlg.dialogPixelSize();
    dlg.fitToArea(QSize(drawn.width(), drawn.height() / 3));
    dlg.show();
    ASSERT_TRUE(dlg.formScrolled());
    for (const int id : {ui::IDOK, ui::IDCANCEL}) {
        EXPECT_TRUE(dlg.rect().contains(inDialog(dlg, id))) << id;
        EXPECT_GE(inDialog(dlg, id).left(), dlg.formScrollArea()->geometry().right()) << id;
    }
}

// Far taller than the test's screen.
constexpr ui::ControlTemplate kHugeControls[] = {
    {1001, ControlKind::Edit, "", {7, 7, 80, 12}},
    {ui::IDOK, ControlKind::PushButton, "确定", {7, 2000, 50, 14}, ui::kDefault},
};
constexpr ui::DialogTemplate kHuge{905, "大", 100, 2020, kHugeControls};

TEST(DialogFit, ADialogOpensWithinTheScreenItIsShownOn) {
    ui::Dialog dlg(kHuge);
    dlg.show();
    const QSize area = ui::clientAreaOf(dlg.screen()->availableGeometry().size());
    EXPECT_TRUE(dlg.formScrolled());
    EXPECT_LE(dlg.height(), area.height());
    EXPECT_TRUE(dlg.rect().contains(inDialog(dlg, ui::IDOK)));
}

TEST(DialogFit, TheStripIsTheRunOfButtonsBeyondEveryOtherControl) {
    const QSize size(300, 400);
    // Buttons below everything: a bottom strip from half-way between the form and the buttons.
    const ui::ButtonStrip bottom =
        ui::findButtonStrip({{QRect(10, 10, 100, 300), false}, {QRect(10, 340, 60, 20), true}}, size);
    EXPECT_EQ(bottom.side, ui::StripSide::Bottom);
    EXPECT_EQ(bottom.region, QRect(0, 325, 300, 75));
    // A button inside the form and one beside it on the right: a right strip.
    const ui::ButtonStrip right = ui::findButtonStrip(
        {{QRect(10, 10, 100, 300), false}, {QRect(10, 320, 60, 20), false}, {QRect(200, 10, 60, 20), true}},
        size);
    EXPECT_EQ(right.side, ui::StripSide::Right);
    EXPECT_EQ(right.region.left(), 155);
    // Buttons among the controls: none.
    EXPECT_EQ(
        ui::findButtonStrip({{QRect(10, 10, 100, 300), false}, {QRect(50, 100, 60, 20), true}}, size).side,
        ui::StripSide::None);
}

}  // namespace
