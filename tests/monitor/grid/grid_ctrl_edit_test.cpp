// In-place editing on real Qt widgets (offscreen), inside a dialog as the monitor's dialogs use
// the grid: typing opens an editor with the typed text, Enter stores it, Esc cancels, Tab moves
// on, and neither Enter nor Esc closes the dialog.
#include <QComboBox>
#include <QSignalSpy>
#include <memory>

#include "monitor/grid/in_place_edit.h"
#include "monitor/grid/in_place_list.h"
#include "tests/monitor/grid/grid_test_support.h"

namespace {

using gridtest::centre;
using gridtest::click;
using gridtest::DialogHost;
using gridtest::type;

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new gridtest::QtEnvironment);

CInPlaceEdit* openEditor(const CGridCtrl& g) {
    return g.viewport()->findChild<CInPlaceEdit*>();
}

// The editor that has the focus now (a closed one may still await deletion).
template <typename Editor>
Editor* focusedEditor() {
    return qobject_cast<Editor*>(QApplication::focusWidget());
}

bool dialogStillOpen(const QDialog& d) {
    return d.isVisible() && d.result() == 0;
}

TEST(GridEdit, TypingOpensAnEditorWithTheTypedText) {
    struct Case {
        const char* typed;
        QString expected;
    };
    // Space and the punctuation that share codes with navigation keys are typed as well.
    const Case cases[] = {
        {"7", "7"}, {" ", " "}, {"!", "!"}, {"(", "("}, {"%", "%"}, {"&", "&"}, {"'", "'"},
    };
    for (const auto& c : cases) {
        DialogHost<> h;
        CGridCtrl& g = h.grid;
        gridtest::fillFormatGrid(g);
        click(g, 1, 3);
        type(QString::fromUtf8(c.typed));
        CInPlaceEdit* e = focusedEditor<CInPlaceEdit>();
        ASSERT_NE(e, nullptr) << c.typed;
        EXPECT_EQ(e->text(), c.expected) << c.typed;
        EXPECT_EQ(e->Row(), 1);
        EXPECT_EQ(e->Col(), 3);
        // Further typing goes on in the editor.
        QTest::keyClicks(e, "5");
        EXPECT_EQ(e->text(), c.expected + "5");
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(g.CellText(1, 3), c.expected + "5") << c.typed;
    }
}

TEST(GridEdit, EnterStoresTheTextAndDoesNotCloseTheDialog) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    QSignalSpy notes(&g, &CGridCtrl::cellNotify);
    click(g, 2, 3);
    notes.clear();
    type("40");
    CInPlaceEdit* e = focusedEditor<CInPlaceEdit>();
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(dialogStillOpen(h.dialog));
    EXPECT_EQ(g.CellText(2, 3), "40");
    EXPECT_TRUE(g.IsModified(2, 3));
    EXPECT_TRUE(g.IsModified());
    EXPECT_TRUE(g.hasFocus());
    EXPECT_EQ(g.FocusCell(), GridCellId(2, 3));
    QTest::qWait(0);
    EXPECT_EQ(openEditor(g), nullptr) << "the editor deletes itself";
    ASSERT_EQ(notes.count(), 2);
    EXPECT_EQ(notes[0][0].toInt(), static_cast<int>(GridNotifyCode::BeginLabelEdit));
    EXPECT_EQ(notes[1][0].toInt(), static_cast<int>(GridNotifyCode::EndLabelEdit));

    // The keypad's Enter as well.
    type("9");
    QTest::keyClick(focusedEditor<CInPlaceEdit>(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialogStillOpen(h.dialog));
    EXPECT_EQ(g.CellText(2, 3), "9");

    // Enter on the grid itself (no editor) is the dialog's default button.
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_FALSE(h.dialog.isVisible());
    EXPECT_EQ(h.dialog.result(), QDialog::Accepted);
}

TEST(GridEdit, EscCancelsTheEditOnly) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    QSignalSpy notes(&g, &CGridCtrl::cellNotify);
    click(g, 1, 1);
    type("123");
    CInPlaceEdit* e = focusedEditor<CInPlaceEdit>();
    ASSERT_NE(e, nullptr);
    notes.clear();
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_TRUE(dialogStillOpen(h.dialog));
    EXPECT_EQ(g.CellText(1, 1), "100");
    EXPECT_FALSE(g.IsModified(1, 1));
    EXPECT_FALSE(g.IsModified());
    ASSERT_EQ(notes.count(), 1) << "the end is still reported";
    EXPECT_EQ(notes[0][0].toInt(), static_cast<int>(GridNotifyCode::EndLabelEdit));
    EXPECT_TRUE(g.hasFocus());
}

TEST(GridEdit, FirstKeyDecidesTheCaretAndSelection) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);

    // A click on the focus cell: caret at the end, nothing selected.
    click(g, 1, 1);
    click(g, 1, 1);
    CInPlaceEdit* e = focusedEditor<CInPlaceEdit>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), "100");
    EXPECT_FALSE(e->hasSelectedText());
    EXPECT_EQ(e->cursorPosition(), 3);
    // Opened by the mouse, the arrows move the caret...
    QTest::keyClick(e, Qt::Key_Left);
    EXPECT_EQ(focusedEditor<CInPlaceEdit>(), e);
    EXPECT_EQ(e->cursorPosition(), 2);
    // ...and with Ctrl they end the edit and go on in the next cell, its text selected.
    QTest::keyClick(e, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(g.FocusCell(), GridCellId(1, 2));
    CInPlaceEdit* next = focusedEditor<CInPlaceEdit>();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, e);
    EXPECT_EQ(next->selectedText(), QString::fromUtf8("最小相位"));
    // Opened by a navigation key, a plain arrow ends it and moves on.
    QTest::keyClick(next, Qt::Key_Down);
    EXPECT_EQ(g.FocusCell(), GridCellId(2, 2));
    QTest::keyClick(focusedEditor<CInPlaceEdit>(), Qt::Key_Escape);

    // Backspace: the last character goes.
    click(g, 3, 3);
    QTest::keyClick(&g, Qt::Key_Backspace);
    e = focusedEditor<CInPlaceEdit>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), "2");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(g.CellText(3, 3), "2");
}

TEST(GridEdit, TabStoresAndOpensTheNextCell) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    click(g, 1, 3);
    type("50");
    QTest::keyClick(focusedEditor<CInPlaceEdit>(), Qt::Key_Tab);
    EXPECT_EQ(g.CellText(1, 3), "50");
    EXPECT_EQ(g.FocusCell(), GridCellId(2, 1)) << "wrapped to the next row";
    CInPlaceEdit* e = focusedEditor<CInPlaceEdit>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Row(), 2);
    EXPECT_EQ(e->Col(), 1);
    EXPECT_EQ(e->selectedText(), "100");
    EXPECT_TRUE(dialogStillOpen(h.dialog));

    // Shift+Tab goes back.
    QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g.FocusCell(), GridCellId(1, 3));
    QTest::keyClick(focusedEditor<CInPlaceEdit>(), Qt::Key_Escape);

    // In the last cell Tab stores the text and reopens the same cell.
    click(g, 3, 3);
    type("8");
    QTest::keyClick(focusedEditor<CInPlaceEdit>(), Qt::Key_Tab);
    EXPECT_EQ(g.CellText(3, 3), "8");
    EXPECT_EQ(g.FocusCell(), GridCellId(3, 3));
    e = focusedEditor<CInPlaceEdit>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Row(), 3);
    EXPECT_EQ(e->selectedText(), "8");
    EXPECT_FALSE(e->text().contains('\t'));
}

TEST(GridEdit, ClickingElsewhereStoresTheEdit) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    click(g, 1, 1);
    type("200");
    ASSERT_NE(focusedEditor<CInPlaceEdit>(), nullptr);
    // The dialog's other control takes the focus (as a click on OK would).
    h.first->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(g.CellText(1, 1), "200");
    EXPECT_TRUE(h.first->hasFocus());
    // A click on another cell stores the edit as well.
    click(g, 2, 2);
    type("x");
    click(g, 3, 3);
    EXPECT_EQ(g.CellText(2, 2), "x");
    EXPECT_EQ(g.FocusCell(), GridCellId(3, 3));
}

TEST(GridEdit, ReadOnlyCellsAndDisabledEditingOpenNoEditor) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    g.SetCellState(1, 1, GridStateReadOnly);
    click(g, 1, 1);
    type("5");
    EXPECT_EQ(focusedEditor<CInPlaceEdit>(), nullptr);
    EXPECT_EQ(g.CellText(1, 1), "100");
    g.SetEditEnabled(false);
    click(g, 2, 1);
    type("5");
    click(g, 2, 1);
    EXPECT_EQ(focusedEditor<CInPlaceEdit>(), nullptr);
    EXPECT_EQ(g.CellText(2, 1), "100");
}

TEST(GridEdit, EditorGrowsWithItsTextUpToTheGridEdge) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    click(g, 1, 2);
    type("a");
    CInPlaceEdit* e = focusedEditor<CInPlaceEdit>();
    ASSERT_NE(e, nullptr);
    const QRect start = e->geometry();
    QTest::keyClicks(e, QString(20, QChar('w')));
    EXPECT_GT(e->width(), start.width());
    EXPECT_EQ(e->x(), start.x());
    EXPECT_LE(e->geometry().right() + 1, g.viewport()->width());
    QTest::keyClicks(e, QString(200, QChar('w')));
    EXPECT_EQ(e->geometry().right() + 1, g.viewport()->width()) << "capped at the grid's right edge";
    QTest::keyClick(e, Qt::Key_Escape);
}

TEST(GridEdit, NoCharacterWithoutAFocusCellOpensAnEditor) {
    DialogHost<> h(QSize(200, 80));
    CGridCtrl& g = h.grid;
    ASSERT_TRUE(g.SetRows(30));
    ASSERT_TRUE(g.SetCols(10));
    ASSERT_TRUE(g.SetFixedRows(1));
    ASSERT_TRUE(g.SetFixedCols(1));
    g.SetScrollPosition(Qt::Vertical, 100);
    g.SetScrollPosition(Qt::Horizontal, 100);
    g.setFocus();
    type("k");
    EXPECT_EQ(focusedEditor<CInPlaceEdit>(), nullptr);
    EXPECT_EQ(g.ScrollPos(Qt::Vertical), 0) << "scrolled to the first non-fixed row";
    EXPECT_EQ(g.ScrollPos(Qt::Horizontal), 0);
}

// The connection manager's grid: drop-down lists for the sample rate and phase columns.
class FormatGrid : public CGridCtrl {
  public:
    void CreateInPlaceEdit(const QRect& rect, std::uint32_t style, int controlId, int row, int col,
                           const QString& text, const GridFirstKey& firstKey) override {
        if (col == 1) {
            new CInPlaceList(this, rect, GridComboDropDown, controlId, row, col, {"50", "100", "200", "500"},
                             text, firstKey);
        } else if (col == 2) {
            new CInPlaceList(this, rect, GridComboDropDown, controlId, row, col,
                             {QString::fromUtf8("线性相位"), QString::fromUtf8("最小相位")}, text, firstKey);
        } else {
            CGridCtrl::CreateInPlaceEdit(rect, style, controlId, row, col, text, firstKey);
        }
    }
};

TEST(GridEdit, DropDownListEditsAChoice) {
    DialogHost<FormatGrid> h;
    FormatGrid& g = h.grid;
    gridtest::fillFormatGrid(g);
    click(g, 1, 1);
    click(g, 1, 1);  // on the focus cell: the list opens
    auto* list = focusedEditor<CInPlaceList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), "100");
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->maxVisibleItems(), CInPlaceList::kDropDownRows);
    const QFontMetrics fm(g.font());
    EXPECT_GE(list->DropWidth(), fm.horizontalAdvance("500") + 2 * fm.horizontalAdvance(' '));
    EXPECT_GE(list->width(), list->DropWidth());
    QRect cell;
    ASSERT_TRUE(g.CellRect(1, 1, &cell));
    EXPECT_EQ(list->height(), cell.height() - 1);

    QTest::keyClick(list, Qt::Key_Down);  // the arrows move through the list
    EXPECT_EQ(list->currentText(), "200");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(dialogStillOpen(h.dialog));
    EXPECT_EQ(g.CellText(1, 1), "200");

    // Esc puts the text it opened with back.
    click(g, 1, 1);
    list = focusedEditor<CInPlaceList>();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(dialogStillOpen(h.dialog));
    EXPECT_EQ(g.CellText(1, 1), "200");

    // Typing into the editable list.
    type("5");
    list = focusedEditor<CInPlaceList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), "5");
    QTest::keyClicks(list, "00");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(g.CellText(1, 1), "500");
}

TEST(GridEdit, TabIntoADropDownListTypesNoTab) {
    DialogHost<FormatGrid> h;
    FormatGrid& g = h.grid;
    gridtest::fillFormatGrid(g);
    click(g, 1, 3);
    type("25");
    QTest::keyClick(focusedEditor<CInPlaceEdit>(), Qt::Key_Tab);  // wraps to (2, 1): a list
    auto* list = focusedEditor<CInPlaceList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), "100");
    ASSERT_NE(list->lineEdit(), nullptr);
    EXPECT_EQ(list->lineEdit()->selectedText(), "100");
    // Tab on from the list into the phase column.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(g.CellText(2, 1), "100");
    EXPECT_FALSE(g.IsModified(2, 1)) << "an unchanged text marks nothing";
    list = focusedEditor<CInPlaceList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Col(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(g.CellText(2, 2), QString::fromUtf8("线性相位"));
    EXPECT_TRUE(dialogStillOpen(h.dialog));
}

// A dialog creates the grid over a placeholder control, fills it, the user edits it with the
// mouse and the keyboard, and the dialog reads the cells back on OK.
TEST(GridEdit, DialogRoundTrip) {
    QDialog dialog;
    dialog.resize(420, 300);
    QWidget placeholder(&dialog);
    placeholder.setGeometry(30, 40, 350, 160);
    FormatGrid grid;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setGeometry(300, 250, 80, 24);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    ASSERT_TRUE(grid.CreateGrid(placeholder.geometry(), &dialog, 104, GridStyleDialog));
    grid.SetEditEnabled(true);
    grid.SetDragDropEnabled(true);
    gridtest::fillFormatGrid(grid);
    EXPECT_EQ(grid.geometry(), placeholder.geometry());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    click(grid, 1, 3);
    type("25");
    QTest::keyClick(focusedEditor<CInPlaceEdit>(), Qt::Key_Return);
    click(grid, 3, 1);
    click(grid, 3, 1);
    auto* list = focusedEditor<CInPlaceList>();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(dialogStillOpen(dialog));
    QTest::keyClick(&grid, Qt::Key_Return);  // OK
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    QStringList rows;
    for (int r = 1; r < grid.RowCount(); ++r)
        rows << grid.CellText(r, 1) + "/" + grid.CellText(r, 2) + "/" + grid.CellText(r, 3);
    EXPECT_EQ(rows, (QStringList{QString::fromUtf8("100/最小相位/25"), QString::fromUtf8("100/最小相位/20"),
                                 QString::fromUtf8("50/最小相位/20")}));
}

}  // namespace

namespace {

TEST(GridEditLifetime, ResizeEndsTheEditorAndKeepsItsText) {
    DialogHost<> h;
    CGridCtrl& g = h.grid;
    gridtest::fillFormatGrid(g);
    click(g, 2, 1);
    type("77");
    ASSERT_NE(focusedEditor<CInPlaceEdit>(), nullptr);
    g.resize(g.width() - 40, g.height());
    QTest::qWait(0);
    EXPECT_EQ(focusedEditor<CInPlaceEdit>(), nullptr);
    EXPECT_EQ(g.CellText(2, 1), "77");
    EXPECT_TRUE(g.hasFocus()) << "the editor had the focus, so the grid takes it back";
}

TEST(GridEditLifetime, DestroyingTheGridWithAnOpenEditor) {
    for (const bool list : {false, true}) {
        auto h = std::make_unique<DialogHost<FormatGrid>>();
        FormatGrid& g = h->grid;
        gridtest::fillFormatGrid(g);
        click(g, 1, list ? 1 : 3);
        click(g, 1, list ? 1 : 3);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_TRUE(g.viewport()->isAncestorOf(QApplication::focusWidget())) << list;
        QSignalSpy notes(&g, &CGridCtrl::cellNotify);
        h.reset();  // the grid goes first, then the dialog
        QTest::qWait(0);
        EXPECT_EQ(notes.count(), 0) << "the editor does not report to a grid being destroyed";
    }
}

}  // namespace
